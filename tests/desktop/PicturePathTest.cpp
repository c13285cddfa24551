// F12 pictures: which folder they go to, and that a new one never replaces an earlier one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "desktop/PicturePath.h"

namespace fs = std::filesystem;
using mt::desktop::newPictureFile;
using mt::desktop::picturesFolder;

namespace {

// Holds a directory tree under the system's temp folder for one test. The process id in the name
// keeps test processes that run at once apart, but two instances in one process would share the
// same root, so only one may live at a time.
struct ScratchHome {
  fs::path root = fs::temp_directory_path() / ("munchtown-pictures-" + std::to_string(::getpid()));
  ;
  ScratchHome() {
    // Clears what an earlier run that ended before its destructor may have left under the same
    // process id.
    fs::remove_all(root);
    fs::create_directories(root / "home");
  }
  ~ScratchHome() { fs::remove_all(root); }
  fs::path home() const { return root / "home"; }
  void userDirs(const std::string& line) {
    fs::create_directories(home() / ".config");
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read right after. The leading comment line makes the reader skip a line that is
    // no setting.
    std::ofstream(home() / ".config" / "user-dirs.dirs") << "# written by the desktop's setup\n"
                                                         << line << "\n";
  }
};

// The lambda keeps its own copy of the map, so the lookup stays valid after the argument is gone.
// A name not in the map gives nullopt, whatever the real environment holds.
mt::desktop::EnvLookup envOf(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto at = vars.find(name);
    if (at == vars.end()) return std::nullopt;
    return at->second;
  };
}

}  // namespace

TEST(PicturePath, FolderFollowsThePlayersDesktopSettings) {
  ScratchHome s;
  const std::string home = s.home().string();
  // Bilder exists while Pictures is never made, which is what separates the second case from the
  // third.
  fs::create_directories(s.home() / "Bilder");
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string userDirs;  // the line of user-dirs.dirs, if any
    fs::path expected;
  };
  const Case cases[] = {
      {"the variable wins",
       {{"HOME", home}, {"XDG_PICTURES_DIR", "/srv/pics"}},
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
       "/srv/pics"},
      {"user-dirs.dirs names it", {{"HOME", home}}, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", s.home() / "Bilder"},
      {"a named folder that is missing",
       {{"HOME", home}},
       "XDG_PICTURES_DIR=\"$HOME/Pictures\"",
       s.home() / ".local/share/munchtown/screenshots"},
      {"a folder turned off is the home",
       {{"HOME", home}},
       "XDG_PICTURES_DIR=\"$HOME/\"",
       s.home() / ".local/share/munchtown/screenshots"},
      {"no desktop settings", {{"HOME", home}}, "", s.home() / ".local/share/munchtown/screenshots"},
      {"the data folder moved",
       {{"HOME", home}, {"XDG_DATA_HOME", "/data"}},
       "",
       "/data/munchtown/screenshots"},
      {"relative paths are ignored",
       {{"HOME", home}, {"XDG_PICTURES_DIR", "pics"}, {"XDG_DATA_HOME", "data"}},
       "",
       s.home() / ".local/share/munchtown/screenshots"},
  };
  for (const Case& c : cases) {
    std::error_code ec;  // no folder of settings yet is not an error
    // Without this, a case with an empty userDirs would read the line the case before it wrote.
    fs::remove(s.home() / ".config" / "user-dirs.dirs", ec);
    if (!c.userDirs.empty()) s.userDirs(c.userDirs);
    // Normalising works on the path's text alone, so /srv/pics and /data need not exist on the
    // machine.
    EXPECT_EQ(picturesFolder(envOf(c.env)).lexically_normal(), c.expected.lexically_normal()) << c.what;
  }
}

TEST(PicturePath, NewPictureNeverReplacesAnEarlierOne) {
  ScratchHome s;
  // Neither level exists yet, so the first call has to create both.
  fs::path folder = s.root / "made" / "here";
  std::vector<fs::path> made;
  // The same time stamp three times forces a name clash: the first file gets the plain name, the
  // next ones -2 and -3.
  for (int i = 0; i < 3; ++i) {
    fs::path path;
    std::string error;
    std::FILE* f = newPictureFile(folder, "2027-01-03-020512", path, error);
    ASSERT_NE(f, nullptr) << error;
    std::fputs("picture", f);
    std::fclose(f);
    made.push_back(path.filename());
  }
  EXPECT_EQ(made,
            (std::vector<fs::path>{"munchtown-2027-01-03-020512.png", "munchtown-2027-01-03-020512-2.png",
                                   "munchtown-2027-01-03-020512-3.png"}));
  std::ifstream first(folder / made[0]);
  std::string content;
  first >> content;
  EXPECT_EQ(content, "picture");
}
