#pragma once
// Where the window's F12 pictures go: the player's pictures folder, never over an earlier one.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace mt::desktop {

/// Reads an environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

/// The process's own environment.
std::optional<std::string> processEnv(const char* name);

/// The pictures folder: $XDG_PICTURES_DIR, else the one named in the user's
/// $XDG_CONFIG_HOME/user-dirs.dirs (when it exists and is not the home folder itself), else
/// $XDG_DATA_HOME/munchtown/screenshots (~/.local/share/munchtown/screenshots).
std::filesystem::path picturesFolder(const EnvLookup& env = processEnv);

/// A file made afresh in `folder` for a picture taken at `stamp` (such as "2027-01-03-020512"):
/// munchtown-STAMP.png, or munchtown-STAMP-2.png and on when that exists. The folder is made if
/// need be. The open file (to be closed by the caller) and its path, or nullptr with the reason
/// in `error`.
std::FILE* newPictureFile(const std::filesystem::path& folder, const std::string& stamp,
                          std::filesystem::path& path, std::string& error);

/// The local time as a picture's stamp: "YYYY-MM-DD-HHMMSS".
std::string pictureStamp();

}  // namespace mt::desktop
