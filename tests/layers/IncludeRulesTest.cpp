// The layers hold because the build checks them: every #include of the sources and tests is
// read, and a header from the wrong layer fails here with the file and line that includes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
  std::string file;  ///< relative to the source root, such as "src/match/Manager.cpp"
  int line;
  std::string header;  ///< as written, with its <> or ""
};

// Reads the files as plain text without preprocessing, so an include inside an inactive #if counts
// as well. A folder missing under root makes the directory iterator throw.
std::vector<Include> includesUnder(const fs::path& root, const std::vector<std::string>& folders) {
  // Only blanks may stand before the #, so a directive behind // is not matched. The group keeps
  // the delimiters, which fault needs to tell <x> from "x", and at least one character between
  // them.
  static const std::regex directive(R"(^\s*#\s*include\s*([<"][^>"]+[>"]))");
  std::vector<Include> out;
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(entry.path());
      std::string text;
      // Counts from 1, as editors do, so the reported position can be opened directly.
      for (int n = 1; std::getline(in, text); ++n) {
        std::smatch m;
        if (std::regex_search(text, m, directive))
          out.push_back({fs::relative(entry.path(), root).generic_string(), n, m[1].str()});
      }
    }
  }
  return out;
}

bool startsWith(const std::string& s, const std::string& prefix) {
  // Searching backwards from position 0 can match only at the start, so the rest of the string is
  // not scanned.
  return s.rfind(prefix, 0) == 0;
}

/// The folder of src/ a source or test file belongs to: "src/platform/physics/X.cpp" and
/// "tests/platform/physics/XTest.cpp" both give "platform/physics".
std::string layerOf(const std::string& file) {
  // A path outside src/ and tests/ keeps its first folder, so "app/main.cpp" gives "app". A file
  // directly in src/ has no slash left and gives "".
  std::string rest = startsWith(file, "src/")     ? file.substr(4)
                     : startsWith(file, "tests/") ? file.substr(6)
                                                  : file;
  size_t cut = rest.find('/');
  if (cut == std::string::npos) return "";
  std::string top = rest.substr(0, cut);
  // Only the engine is split by module: "src/match/Manager.cpp" gives "match", while
  // "src/platform/core/Log.cpp" goes on to give "platform/core".
  if (top != "platform") return top;
  size_t next = rest.find('/', cut + 1);
  return next == std::string::npos ? top : rest.substr(0, next);
}

const std::vector<std::string> kGameFolders = {"match",       "creatures", "control", "villagers",
                                               "progression", "shell",     "scenes",  "automation"};

/// Why `inc` breaks a layer rule, or "" when it keeps them.
std::string fault(const Include& inc) {
  // The rules run in order and the first one broken gives the answer. Library rules come first,
  // since they look at <> headers, and the path rules after them see quoted headers only.
  const std::string layer = layerOf(inc.file);
  const std::string& h = inc.header;
  // Matches by prefix after the opening <, so "SDL" covers <SDL2/SDL.h> and "bt" covers
  // <btBulletDynamicsCommon.h>. A quoted header never matches here.
  auto system = [&](std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
      if (startsWith(h, std::string("<") + p)) return true;
    return false;
  };
  if (system({"SDL", "GL/", "GLES", "epoxy/"}) && layer != "desktop")
    return "SDL and OpenGL belong to src/desktop only";
  if (system({"bt", "Bullet", "LinearMath/"}) && layer != "platform/physics")
    return "Bullet belongs to src/platform/physics only";
  if (system({"sqlite3"}) && layer != "platform/prefs") return "SQLite belongs to src/platform/prefs only";
  // Any other <> header is allowed everywhere. front() is valid because the pattern never yields
  // an empty header.
  if (h.front() != '"') return "";
  const std::string path = h.substr(1, h.size() - 2);
  const bool inPlatform = startsWith(layer, "platform");
  // Engine files must write the full path from the source root: a bare neighbour such as "Scene.h"
  // fails this test too. The "support/" exception serves the engine's tests, which share the layer
  // name of the module they test.
  if (inPlatform && !startsWith(path, "platform/") && !startsWith(path, "support/"))
    return "the engine includes no game or window header";
  // An engine module's internals (its *Internal.h) are for that module alone.
  if (startsWith(path, "platform/") && path.ends_with("Internal.h")) {
    // For "platform/physics/PhysicsInternal.h" the owner is "platform/physics", which is also the
    // layer of the files in tests/platform/physics, so a module's own tests may use its internals.
    std::string owner = path.substr(0, path.rfind('/'));
    if (layer != owner) return "a module's internals are for the module alone";
  }
  for (const std::string& game : kGameFolders)
    if (layer == game && startsWith(path, "desktop/")) return "the game includes nothing of the window";
  return "";
}

}  // namespace

TEST(IncludeRules, EveryIncludeStaysInItsLayer) {
  // The environment variable lets the same binary check a tree in another place.
  const char* source = std::getenv("MUNCHTOWN_SOURCE");
  if (!source) source = MUNCHTOWN_SOURCE_DIR;  // the tree this test was built from
  std::vector<Include> all = includesUnder(source, {"src", "app", "tests"});
  // Without a lower bound, a scan that found next to nothing would pass the loop below with
  // nothing checked.
  ASSERT_GT(all.size(), 100u) << "the sources were not found under " << source;
  for (const Include& inc : all) {
    std::string why = fault(inc);
    EXPECT_EQ(why, "") << inc.file << ":" << inc.line << " includes " << inc.header;
  }
}

TEST(IncludeRules, TheRulesCatchWhatTheyAreFor) {
  // fault looks only at the strings, so these files need not exist. Most rules appear with a
  // header that keeps them and one that breaks them, so a rule that rejects too much is noticed as
  // well as one that rejects too little.
  struct Case {
    const char* file;
    const char* header;
    bool breaks;
  } cases[] = {
      {"src/desktop/Gl.h", "<epoxy/gl.h>", false},
      {"src/scenes/Town.cpp", "<SDL2/SDL.h>", true},
      {"src/platform/core/Log.cpp", "<GL/gl.h>", true},
      {"src/platform/physics/PhysicsWorld.cpp", "<btBulletDynamicsCommon.h>", false},
      {"tests/platform/physics/SweepTest.cpp", "<btBulletDynamicsCommon.h>", false},
      {"src/match/Manager.cpp", "<btBulletDynamicsCommon.h>", true},
      {"src/platform/prefs/SqlitePreferenceStore.cpp", "<sqlite3.h>", false},
      {"src/progression/Profile.h", "<sqlite3.h>", true},
      {"src/platform/ui/Ui.cpp", "\"match/Manager.h\"", true},
      {"tests/platform/core/SceneTest.cpp", "\"support/PhysicsScene.h\"", false},
      {"src/platform/physics/RigidBody.cpp", "\"platform/physics/PhysicsInternal.h\"", false},
      {"src/creatures/Bite.cpp", "\"platform/physics/PhysicsInternal.h\"", true},
      {"src/automation/Automation.cpp", "\"desktop/DesktopApp.h\"", true},
      {"app/main.cpp", "\"desktop/DesktopApp.h\"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fault({c.file, 1, c.header}) != "", c.breaks) << c.file << " including " << c.header;
}
