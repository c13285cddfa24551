#pragma once
// Small menu scenes for the progression behaviours: a runner with a fixed seed and frame time
// over a profile store that keeps a journal of its writes and saves, and helpers to lay out the
// labels, markers and buttons a behaviour is wired to.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/HeadlessRunner.h"
#include "platform/core/PreferenceStore.h"
#include "platform/ui/Ui.h"
#include "progression/PowerupManager.h"
#include "progression/SelectionManager.h"

namespace fixture {

/// Frame time that adds up exactly in binary: 64 frames are one second.
inline constexpr double kFrame = 1.0 / 64.0;

/// An in-memory store whose journal lists every write ("Xp=150") and save ("save") in order.
class JournalStore : public mt::MemoryPreferenceStore {
 public:
  std::vector<std::string> journal;
  void setInt(const std::string& key, int value) override {
    journal.push_back(key + "=" + std::to_string(value));
    MemoryPreferenceStore::setInt(key, value);
  }
  void setString(const std::string& key, const std::string& value) override {
    journal.push_back(key + "=" + value);
    MemoryPreferenceStore::setString(key, value);
  }
  bool save() override {
    journal.push_back("save");
    return MemoryPreferenceStore::save();
  }
  /// Journal entries that write `key`.
  std::vector<std::string> writesOf(const std::string& key) const {
    std::vector<std::string> out;
    for (const std::string& e : journal)
      if (e.rfind(key + "=", 0) == 0) out.push_back(e);
    return out;
  }
};

/// A runner over a journal store; class-wide menu flags start and end cleared.
struct Runner {
  mt::HeadlessRunner runner{7, kFrame};
  JournalStore* store;
  Runner() {
    clearFlags();
    auto s = std::make_unique<JournalStore>();
    store = s.get();
    runner.runtime().setPrefs(std::move(s));
  }
  ~Runner() { clearFlags(); }
  static void clearFlags() {
    PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
    SelectionManager::firstTime = false;
  }
  mt::Scene& scene() { return runner.scene(); }
  /// Writes a profile value before the scene starts, then forgets the journal so far.
  void preset(const std::string& key, int value) {
    store->setInt(key, value);
    store->journal.clear();
  }
  int read(const std::string& key, int fallback) { return store->getInt(key, fallback); }
  const std::vector<std::string>& log() { return runner.runtime().log().lines(); }
};

inline mt::Object& element(mt::Scene& s, mt::Object& parent, const std::string& name, bool shown = true) {
  mt::Object& o = s.create(name, &parent);
  o.setActive(shown);
  return o;
}
inline mt::Ref<mt::Text> text(mt::Scene& s, mt::Object& parent, const std::string& name) {
  return mt::Ref<mt::Text>(element(s, parent, name).add<mt::Text>());
}
inline mt::Ref<mt::Button> button(mt::Scene& s, mt::Object& parent, const std::string& name) {
  return mt::Ref<mt::Button>(element(s, parent, name).add<mt::Button>());
}
inline mt::Ref<mt::Object> hidden(mt::Scene& s, mt::Object& parent, const std::string& name) {
  return mt::Ref<mt::Object>(element(s, parent, name, false));
}

}  // namespace fixture
