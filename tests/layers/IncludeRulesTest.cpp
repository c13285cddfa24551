// The layers hold because the build checks them twice. Each library compiles against an include
// root of its own and of the libraries below it, so a header from above is simply not found; and
// this test reads the dependency file the compiler wrote for every object of the real build (the
// headers it actually opened, however they were reached) and fails on one from the wrong layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool startsWith(const std::string& s, const std::string& prefix) {
  // Searching backwards from position 0 can match only at the start, so the rest of the string is
  // not scanned.
  return s.rfind(prefix, 0) == 0;
}

/// The trees the rules are read against: the sources, and the build that compiled them.
struct Roots {
  fs::path source;
  fs::path build;
};

/// What a file the compiler opened is, for the rules: a header of ours by its path under src/
/// ("match/Manager.h", whether it came through a library's include root or not), a fixture of the
/// tests ("tests/support/X.h"), one of the outside libraries the layers fence in ("<SDL>", "<GL>",
/// "<Bullet>", "<SQLite>"), or "" for anything else (the standard library, glm, json...).
std::string classify(const std::string& opened, const Roots& roots) {
  const std::string path = fs::path(opened).lexically_normal().generic_string();
  const std::string src = (roots.source / "src").generic_string() + "/";
  const std::string tests = (roots.source / "tests").generic_string() + "/";
  const std::string includes = (roots.build / "include").generic_string() + "/";
  if (startsWith(path, src)) return path.substr(src.size());
  if (startsWith(path, tests)) return "tests/" + path.substr(tests.size());
  if (startsWith(path, includes)) {
    std::string rest = path.substr(includes.size());  // "<library>/match/Manager.h"
    size_t cut = rest.find('/');
    return cut == std::string::npos ? "" : rest.substr(cut + 1);
  }
  static const std::vector<std::pair<std::string, std::string>> outside = {
      {"/SDL2/", "<SDL>"},
      {"/GL/", "<GL>"},
      {"/GLES", "<GL>"},
      {"/EGL/", "<GL>"},
      {"/KHR/", "<GL>"},
      {"/epoxy/", "<GL>"},
      // The browser's own calls (emscripten.h, emscripten/html5.h); the standard library that
      // also lives under emscripten's folder is no library of the layers.
      {"/include/emscripten", "<GL>"},
      {"/bullet/", "<Bullet>"},
      {"/sqlite3.h", "<SQLite>"},
      {"/sqlite3ext.h", "<SQLite>"},
  };
  for (const auto& [mark, name] : outside)
    if (path.find(mark) != std::string::npos) return name;
  return "";
}

/// The folder a source or header belongs to: "platform/physics" for the engine's modules, the
/// top folder under src/ for the rest ("match", "desktop"); "app", "bench", "fuzz" and "tests/..."
/// for what sits outside src/. A test file gives the folder it tests, prefixed: "tests/match".
std::string folderOf(const std::string& file) {
  std::string rest = file;
  std::string prefix;
  if (startsWith(rest, "src/")) rest = rest.substr(4);
  if (startsWith(rest, "tests/")) {
    prefix = "tests/";
    rest = rest.substr(6);
  }
  size_t cut = rest.find('/');
  if (cut == std::string::npos) return prefix + rest;
  std::string top = rest.substr(0, cut);
  if (top != "platform") return prefix + top;
  size_t next = rest.find('/', cut + 1);
  return prefix + (next == std::string::npos ? top : rest.substr(0, next));
}

/// The game's levels, lowest first; a folder may read its own headers and those of lower levels.
const std::map<std::string, int> kLevel = {
    {"platform", 0}, {"shell", 1}, {"progression", 2}, {"creatures", 3}, {"villagers", 3},
    {"control", 3},  {"match", 3}, {"hud", 4},         {"scenes", 4},    {"automation", 5},
    {"desktop", 6},  {"web", 6},   {"app", 7},
};
/// Within the match's level the four folders stand in this order too, and each may also reach
/// the match's hub and its events, which are what the four meet through.
const std::vector<std::string> kMatchOrder = {"creatures", "villagers", "control", "match"};
const std::vector<std::string> kMatchMeetingPoints = {"match/Manager.h", "match/MatchEvents.h"};

int levelOf(const std::string& folder) {
  std::string top = startsWith(folder, "platform") ? "platform" : folder;
  auto it = kLevel.find(top);
  return it == kLevel.end() ? -1 : it->second;
}

int matchRank(const std::string& folder) {
  for (size_t i = 0; i < kMatchOrder.size(); ++i)
    if (kMatchOrder[i] == folder) return int(i);
  return -1;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
  for (const std::string& item : list)
    if (item == s) return true;
  return false;
}

/// Why the outside library `lib` may not be read by a file of `folder`, or "".
std::string outsideFault(const std::string& folder, const std::string& lib) {
  const bool backend = folder == "desktop" || folder == "web" || folder == "tests/desktop";
  if (lib == "<SDL>" || lib == "<GL>")
    return backend || folder == "app" || folder == "bench" ? ""
                                                           : "SDL and OpenGL belong to the backends only";
  if (lib == "<Bullet>")
    return folder == "platform/physics" || folder == "tests/platform/physics" || folder == "bench"
               ? ""
               : "Bullet belongs to src/platform/physics only";
  if (lib == "<SQLite>")
    return folder == "platform/prefs" || folder == "tests/platform/prefs"
               ? ""
               : "SQLite belongs to src/platform/prefs only";
  return "";
}

/// Why a file of the engine (`folder` is "platform/<module>") may not read `header`, or "".
std::string engineFault(const std::string& folder, const std::string& header) {
  const std::string to = folderOf(header);
  if (!startsWith(to, "platform")) return "the engine reads no game or window header";
  if (folder == "platform/core" && to != "platform/core")
    return "the engine's core is its floor: it reads only core";
  return "";
}

/// Why a file of the game or above (`folder` like "match") may not read `header`, or "".
std::string gameFault(const std::string& folder, const std::string& header) {
  const std::string to = folderOf(header);
  const int from = levelOf(folder), at = levelOf(to);
  if (from < 0 || at < 0 || to == folder || at < from) return "";
  if (at > from) return "reads " + to + "/, a layer above " + folder + "/";
  if (from != 3) return "";  // scenes and the HUD, or the two backends, may share
  if (contains(kMatchMeetingPoints, header)) return "";
  if (matchRank(to) < matchRank(folder)) return "";
  return "reads " + to + "/ beside it, not through Manager::Instance or the match events";
}

/// Why the object compiled from `source` may not have read `opened` (already classified), or "".
std::string fault(const std::string& source, const std::string& opened) {
  if (opened.empty()) return "";
  const std::string folder = folderOf(source);
  if (opened.front() == '<') return outsideFault(folder, opened);
  if (startsWith(opened, "tests/"))
    return startsWith(source, "tests/") ? "" : "only tests read the tests' fixtures";
  // An engine module's internals (its *Internal.h) are for that module, its tests and benchmarks.
  if (opened.ends_with("Internal.h")) {
    const std::string owner = folderOf(opened);
    if (folder != owner && folder != "tests/" + owner && folder != "bench")
      return "a module's internals are for the module alone";
  }
  if (startsWith(folder, "platform")) return engineFault(folder, opened);
  if (startsWith(folder, "tests/platform")) return engineFault("platform", opened);
  if (startsWith(folder, "tests/") && folder != "tests/desktop" && folderOf(opened) == "desktop")
    return "the game's tests read nothing of the window";
  return gameFault(folder, opened);
}

/// The files one dependency file names (the object's own source first).
std::vector<std::string> readDepfile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  std::vector<std::string> out;
  std::string word;
  bool target = true;  // before the first "object:" there is the object itself
  for (size_t i = 0; i <= all.size(); ++i) {
    char c = i < all.size() ? all[i] : ' ';
    if (c == '\\' && i + 1 < all.size() && all[i + 1] == ' ') {  // an escaped space
      word += ' ';
      ++i;
    } else if (c == '\\' && i + 1 < all.size() && all[i + 1] == '\n') {
      ++i;
    } else if (c == ' ' || c == '\n' || c == '\t') {
      if (!word.empty() && !target) out.push_back(word);
      if (!word.empty() && target && word.back() == ':') target = false;
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

struct CompiledObject {
  std::string source;  ///< relative to the source root, such as "src/match/Manager.cpp"
  fs::path directory;  ///< where the compiler ran
  fs::path depfile;
  std::string command;
};

Roots roots() {
  const char* source = std::getenv("MUNCHTOWN_SOURCE");
  return {source ? source : MUNCHTOWN_SOURCE_DIR, MUNCHTOWN_BUILD_DIR};
}

/// Every object of the build this test belongs to, from its compile database.
std::vector<CompiledObject> compiledObjects(const Roots& r) {
  std::ifstream in(r.build / "compile_commands.json");
  std::vector<CompiledObject> out;
  if (!in) return out;
  for (const auto& entry : nlohmann::json::parse(in)) {
    fs::path dir = entry.at("directory").get<std::string>();
    fs::path file = entry.at("file").get<std::string>();
    std::string command = entry.at("command").get<std::string>();
    size_t o = command.find(" -o ");
    if (o == std::string::npos) continue;
    fs::path object = command.substr(o + 4, command.find(' ', o + 4) - (o + 4));
    std::string rel = file.lexically_normal().lexically_relative(r.source).generic_string();
    if (startsWith(rel, "..")) continue;  // generated sources
    out.push_back({rel, dir, (dir / object).concat(".d"), command});
  }
  return out;
}

}  // namespace

TEST(IncludeRules, EveryObjectReadsOnlyItsLayerAndThoseBelow) {
  const Roots r = roots();
  std::vector<CompiledObject> objects = compiledObjects(r);
  ASSERT_GT(objects.size(), 100u) << "no compile database in " << r.build;
  int read = 0;
  for (const CompiledObject& obj : objects) {
    if (!fs::exists(obj.depfile)) continue;  // not built in this build (a target left out)
    ++read;
    for (const std::string& opened : readDepfile(obj.depfile)) {
      fs::path path = fs::path(opened).is_absolute() ? fs::path(opened) : obj.directory / opened;
      std::string why = fault(obj.source, classify(path.generic_string(), r));
      EXPECT_EQ(why, "") << obj.source << " reads " << path.lexically_normal().generic_string();
    }
  }
  EXPECT_GT(read, 100) << "the build's dependency files were not found beside its objects";
}

TEST(IncludeRules, TheRulesCatchWhatTheyAreFor) {
  const Roots r{"/s", "/b"};
  struct Case {
    const char* source;
    const char* opened;  ///< as a dependency file names it
    bool breaks;
  } cases[] = {
      // The engine knows nothing of the game, however the path is spelled; core is its floor.
      {"src/platform/core/Log.cpp", "/s/src/platform/../match/Manager.h", true},
      {"src/platform/ui/Ui.cpp", "/b/include/munchtown_match/match/Manager.h", true},
      {"src/platform/ui/Ui.cpp", "/b/include/munchtown_platform/platform/core/Object.h", false},
      {"src/platform/core/Runtime.cpp", "/b/include/munchtown_platform/platform/input/Touch.h", true},
      {"src/platform/core/AddressOpener.cpp", "/s/src/platform/ui/Ui.h", true},
      {"tests/platform/core/SceneTest.cpp", "/s/tests/support/PhysicsScene.h", false},
      {"tests/platform/core/SceneTest.cpp", "/s/src/scenes/Game.h", true},
      // Outside libraries stay in their one folder.
      {"src/match/MatchStats.cpp", "/usr/include/sqlite3.h", true},
      {"src/platform/prefs/SqlitePreferenceStore.cpp", "/usr/include/sqlite3.h", false},
      {"src/match/Manager.cpp", "/usr/include/bullet/btBulletDynamicsCommon.h", true},
      {"src/platform/physics/PhysicsWorld.cpp", "/usr/include/bullet/btBulletDynamicsCommon.h", false},
      {"tests/platform/physics/SweepTest.cpp", "/usr/include/bullet/btBulletDynamicsCommon.h", false},
      {"src/scenes/Town.cpp", "/usr/include/SDL2/SDL.h", true},
      {"src/platform/core/Log.cpp", "/usr/include/GL/gl.h", true},
      {"src/desktop/Gl.cpp", "/usr/include/epoxy/gl.h", false},
      // A module's internals are its own.
      {"src/platform/physics/RigidBody.cpp", "/s/src/platform/physics/PhysicsInternal.h", false},
      {"src/creatures/Bite.cpp", "/s/src/platform/physics/PhysicsInternal.h", true},
      // The game's folders in order.
      {"src/shell/Splash.cpp", "/s/src/progression/Profile.h", true},
      {"src/progression/PowerupManager.cpp", "/s/src/shell/FBAdsManager.h", false},
      {"src/creatures/Bite.cpp", "/b/include/munchtown_automation/automation/Autoplay.h", true},
      {"src/creatures/health.cpp", "/s/src/match/Manager.h", false},
      {"src/villagers/npcController.cpp", "/s/src/match/MatchEvents.h", false},
      {"src/creatures/health.cpp", "/s/src/match/Standings.h", true},
      {"src/creatures/health.cpp", "/s/src/match/MatchStats.h", true},
      {"src/creatures/xpAnimal.cpp", "/s/src/control/PlayerController.h", true},
      {"src/control/PlayerController.cpp", "/s/src/creatures/Bite.h", false},
      {"src/match/SpawnEnemies.cpp", "/s/src/creatures/EnemyController.h", false},
      {"src/match/Manager.cpp", "/s/src/scenes/Town.h", true},
      {"src/scenes/GameScene.cpp", "/s/src/automation/Autoplay.h", true},
      {"src/automation/Automation.cpp", "/s/src/desktop/DesktopApp.h", true},
      {"src/desktop/Synth.cpp", "/s/src/scenes/Sounds.h", false},
      {"app/main.cpp", "/s/src/desktop/DesktopApp.h", false},
      {"tests/match/ManagerTest.cpp", "/s/src/desktop/DesktopApp.h", true},
      {"src/match/Manager.cpp", "/s/tests/support/GameScene.h", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fault(c.source, classify(c.opened, r)) != "", c.breaks) << c.source << " reading " << c.opened;
}

TEST(IncludeRules, DependencyFilesAreReadAsTheCompilerWritesThem) {
  const fs::path file = fs::path(MUNCHTOWN_BUILD_DIR) / "CMakeFiles" / "layers-depfile-sample.d";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "CMakeFiles/x.dir/src/a.cpp.o: /s/src/a.cpp /s/src/a\\ b.h \\\n"
                         " ../include/lib/match/Manager.h\n";
  EXPECT_EQ(readDepfile(file),
            (std::vector<std::string>{"/s/src/a.cpp", "/s/src/a b.h", "../include/lib/match/Manager.h"}));
  fs::remove(file);
}

// A library's own include root holds nothing from above it: the compiler itself refuses the
// header, with the very flags the build gives that library's sources.
TEST(IncludeRules, AHeaderFromAboveIsNotFound) {
  const Roots r = roots();
  std::vector<CompiledObject> objects = compiledObjects(r);
  auto commandFor = [&](const std::string& source) -> std::string {
    for (const CompiledObject& obj : objects)
      if (obj.source == source) return obj.command;
    return "";
  };
  struct Case {
    const char* compiledAs;
    const char* include;
    bool compiles;
  } cases[] = {
      {"src/platform/core/Log.cpp", "platform/core/Handle.h", true},
      {"src/platform/core/Log.cpp", "platform/../match/Manager.h", false},
      {"src/platform/ui/Ui.cpp", "match/Manager.h", false},
      {"src/creatures/Bite.cpp", "match/Manager.h", true},
      {"src/creatures/Bite.cpp", "automation/Autoplay.h", false},
      {"src/match/Manager.cpp", "scenes/Town.h", false},
      {"src/automation/Automation.cpp", "desktop/DesktopApp.h", false},
  };
  const fs::path dir = r.build / "CMakeFiles" / "layers-probe";
  fs::create_directories(dir);
  int n = 0;
  for (const Case& c : cases) {
    std::string command = commandFor(c.compiledAs);
    ASSERT_NE(command, "") << c.compiledAs << " is not in the compile database";
    const fs::path probe = dir / ("probe" + std::to_string(n++) + ".cpp");
    std::ofstream(probe) << "#include \"" << c.include << "\"\n";
    // The library's own flags, compiling the probe for its syntax only.
    size_t out = command.find(" -o ");
    ASSERT_NE(out, std::string::npos);
    std::string flags = command.substr(0, out);
    const std::string run =
        "cd '" + dir.string() + "' && " + flags + " -fsyntax-only '" + probe.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(run.c_str()) == 0, c.compiles)
        << c.compiledAs << "'s flags including " << c.include;
  }
  fs::remove_all(dir);
}
