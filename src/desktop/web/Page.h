#pragma once
// The browser page around the game: its automation entry, the profile kept in the page's
// storage, and the page's own calls (vibration) that have no SDL counterpart.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/PreferenceStore.h"

namespace mt::desktop::web {

/// Where the page's storage is mounted (IndexedDB, loaded before the game starts).
inline constexpr const char* kProfileDir = "/profile";

/// Wraps the profile so that every save also writes the page's storage to IndexedDB.
std::unique_ptr<PreferenceStore> keptInPage(std::unique_ptr<PreferenceStore> store);

/// Answers the page's `munchtown.automate(line)`: one JSON command in, one JSON answer out.
void setAutomation(std::function<std::string(const std::string&)> answer);

/// Asks the page to save now (it also does so when hidden or closed).
void setSaver(std::function<void()> save);

}  // namespace mt::desktop::web
