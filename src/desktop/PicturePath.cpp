#include "desktop/PicturePath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace mt::desktop {

namespace fs = std::filesystem;

std::optional<std::string> processEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

namespace {

/// An absolute folder from the variable, or nullopt (XDG ignores relative paths).
std::optional<fs::path> absoluteFrom(const EnvLookup& env, const char* name) {
  auto value = env(name);
  if (!value || value->empty() || !fs::path(*value).is_absolute()) return std::nullopt;
  return fs::path(*value);
}

/// XDG_PICTURES_DIR="$HOME/Pictures" as the user's user-dirs.dirs names it, $HOME expanded.
std::optional<fs::path> userDirsEntry(const EnvLookup& env, const fs::path& home) {
  fs::path config = absoluteFrom(env, "XDG_CONFIG_HOME").value_or(home / ".config");
  std::ifstream in(config / "user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    if (fs::path(value).is_absolute()) return fs::path(value);
  }
  return std::nullopt;
}

}  // namespace

fs::path picturesFolder(const EnvLookup& env) {
  if (auto set = absoluteFrom(env, "XDG_PICTURES_DIR")) return *set;
  fs::path home = absoluteFrom(env, "HOME").value_or(fs::current_path());
  std::error_code ec;
  // A folder the user turned off is named as the home folder itself: pictures are not dropped there.
  if (auto named = userDirsEntry(env, home);
      named && fs::is_directory(*named, ec) && !fs::equivalent(*named, home, ec))
    return *named;
  fs::path data = absoluteFrom(env, "XDG_DATA_HOME").value_or(home / ".local" / "share");
  return data / "munchtown" / "screenshots";
}

std::FILE* newPictureFile(const fs::path& folder, const std::string& stamp, fs::path& path,
                          std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (int n = 1; n < 1000; ++n) {
    path = folder / ("munchtown-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
    // "x": made here or not at all, so an earlier picture is never written over.
    if (std::FILE* f = std::fopen(path.c_str(), "wbx")) return f;
    if (errno != EEXIST) break;
  }
  error = "cannot save a picture in " + folder.string() + " (" + std::strerror(errno) + ")";
  return nullptr;
}

std::string pictureStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
  return text;
}

}  // namespace mt::desktop
