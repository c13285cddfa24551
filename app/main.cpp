// munchtown: the game in a window, the headless match runner and the automation driver.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "automation/Automation.h"
#include "automation/Autoplay.h"
#include "automation/OutputFolder.h"
#include "automation/Replay.h"
#include "automation/ReplayCheck.h"
#include "automation/Simulation.h"
#include "automation/StatsReport.h"
#include "automation/Sweep.h"
#include "match/Standings.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"
#ifdef MUNCHTOWN_HAVE_DESKTOP
#include "desktop/DesktopApp.h"
#include "desktop/InputRouter.h"
#include "desktop/UiReport.h"
#endif

namespace {

constexpr int kExitBadInput = 2;

using cli::Mode;
using cli::Settings;

/// The town to play, or nullopt after one line on stderr naming what is wrong.
std::optional<town::TownData> loadTown(const Settings& s) {
  if (s.townFile.empty()) return town::defaults();
  std::string error;
  auto t = town::load(s.townFile, error);
  if (!t) std::cerr << error << "\n";
  return t;
}

/// The profile's own lines (a damaged file moved aside, a failed save): on stderr at once unless
/// the runtime's log echoes there already (--verbose), and into that log once there is one.
class ProfileLog {
 public:
  explicit ProfileLog(bool verbose) : state_(std::make_shared<State>(State{verbose, nullptr, {}})) {}
  /// The sink the store writes to; it lives as long as the store.
  mt::SqlitePreferenceStore::LogLine sink() const {
    return [state = state_](const std::string& line) {
      if (!state->runtime || !state->verbose) std::cerr << line << "\n";
      if (state->runtime)
        state->runtime->log().write(line);
      else
        state->early.push_back(line);
    };
  }
  /// From now on lines go to `rt`'s log, the ones so far first (already on stderr).
  void attach(mt::Runtime& rt) const {
    state_->runtime = &rt;
    const bool echo = std::exchange(rt.log().echoToStderr, false);
    for (const std::string& line : state_->early) rt.log().write(line);
    rt.log().echoToStderr = echo;
  }
  /// The last line written, for an answer that repeats it.
  std::string last() const { return state_->early.empty() ? std::string() : state_->early.back(); }

 private:
  struct State {
    bool verbose;
    mt::Runtime* runtime = nullptr;
    std::vector<std::string> early;
  };
  std::shared_ptr<State> state_;
};

/// The profile the mode plays: the one of --profile; else the player's own in the window, and a
/// fresh one in memory everywhere else, so tools never change the player's coins, XP or rank.
/// Null when another running game plays that profile (after one line saying so).
std::unique_ptr<mt::PreferenceStore> openProfile(const Settings& s, const ProfileLog& log) {
  if (s.profileDir.empty() && s.mode != Mode::Window) return std::make_unique<mt::MemoryPreferenceStore>();
  std::filesystem::path dir =
      s.profileDir.empty() ? mt::defaultProfileDir() : std::filesystem::path(s.profileDir);
  return mt::SqlitePreferenceStore::openProfile(dir, log.sink());
}

/// Hands the profile to a runtime and installs the game into it.
void setUp(mt::Runtime& rt, const Settings& s, const town::TownData& t,
           std::unique_ptr<mt::PreferenceStore> store, const ProfileLog& log) {
  rt.log().echoToStderr = s.verbose;
  log.attach(rt);
  rt.setPrefs(std::move(store));
  game::install(rt, t);
}

/// The exit code of a run whose profile writes may be lost: 0 once everything is saved, else 1
/// after one line on stderr.
int savedOrFailed(mt::Runtime& rt, const std::string& what) {
  if (rt.prefs().save()) return 0;
  std::cerr << what << " could not be saved: " << rt.prefs().saveError() << "\n";
  return 1;
}

/// Checks up front that a recording can be written where asked, so a match is not played for nothing.
bool canWrite(const std::string& path) {
  if (path.empty() || path == cli::kStandardOutput) return true;
  std::ofstream probe(path, std::ios::app);
  if (probe) return true;
  std::cerr << "cannot write the recording " << path << " (does its folder exist and is it writable?)\n";
  return false;
}

/// Where words for the person go: standard error when standard output carries a file ("-").
std::ostream& talk(const Settings& s) {
  const bool taken = s.statsFile == cli::kStandardOutput || s.recordPath == cli::kStandardOutput;
  return taken ? std::cerr : std::cout;
}

/// Where the match statistics go: a file begun beside its place before the match and put there
/// whole after it (a reader never sees half of it), or standard output.
class StatsOutput {
 public:
  /// False after one line on stderr when the file cannot be written.
  bool open(const std::string& path) {
    path_ = path;
    if (path.empty() || path == cli::kStandardOutput) return true;
    const std::filesystem::path p(path);
    std::string error;
    if (file_.open(p.has_parent_path() ? p.parent_path() : ".", p.filename().string(), error)) return true;
    return cannotWrite();
  }
  bool write(const nlohmann::json& stats) {
    if (path_.empty()) return true;
    if (path_ == cli::kStandardOutput) {
      std::cout << stats.dump(1) << "\n";
      return std::cout.flush() || cannotWrite();
    }
    file_.write(stats.dump(1) + "\n");
    std::string error;
    return file_.commit(error) || cannotWrite();
  }

 private:
  bool cannotWrite() {
    std::cerr << "--stats: cannot write the file " << path_ << "\n";
    return false;
  }
  std::string path_;
  automation::AtomicFile file_;
};

/// One whole match with the bot at the controls; prints the final standings and, with
/// --stats, writes the match statistics.
int playHeadless(const Settings& s, const town::TownData& t) {
  // A file that cannot be written is refused before the match, not after two minutes of it.
  StatsOutput stats;
  if (!stats.open(s.statsFile)) return kExitBadInput;
  ProfileLog log(s.verbose);
  auto store = openProfile(s, log);
  if (!store) return kExitBadInput;
  std::ostream& talk = ::talk(s);
  mt::HeadlessRunner runner(s.seed);
  mt::Runtime& rt = runner.runtime();
  setUp(rt, s, t, std::move(store), log);
  std::optional<automation::Recorder> recorder;
  std::string error;
  if (!s.recordPath.empty()) {
    // The recording grows on disk as the match goes: a run that is killed leaves what it played.
    recorder.emplace(rt, t, s.seed, runner.frameTime(), game::kGameScene);
    if (!recorder->streamTo(s.recordPath, error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  if (!s.autoplay) talk << "Headless play needs a player: the autoplay bot takes over.\n";
  talk << "Playing one match headless; the autoplay bot steers the player's animal.\n";
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  // Menu, countdown, the match and the match-end screens; stop well after any sane match.
  automation::playToTheEnd(rt, runner.frameTime(), t.matchTime + 120, s.bot, {}, s.seed);
  const int saved = savedOrFailed(rt, "the match's rewards");
  automation::printStandings(talk, game::currentStandings());
  if (!stats.write(automation::statsReport(s.seed))) return kExitBadInput;
  if (recorder && !recorder->close(error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return saved;
}

/// The recording at `path` for `t`, or nullopt after one line on stderr.
std::optional<automation::Recording> loadRecording(const std::string& path, const town::TownData& t) {
  std::string error;
  auto recording = automation::loadRecording(path, error);
  if (recording && automation::sameTown(*recording, t, path, error)) return recording;
  std::cerr << error << "\n";
  return std::nullopt;
}

/// Replays a recording headless: `munchtown replay FILE`.
int replay(const Settings& s, const town::TownData& t) {
  auto recording = loadRecording(s.replayFile, t);
  if (!recording) return kExitBadInput;
  std::cout << "Replaying " << s.replayFile << " headless (seed " << recording->seed << ").\n";
  return automation::replayHeadless(*recording, t, std::cout, std::cerr, s.replayFile);
}

/// Records and replays a range of seeds: `munchtown replay --check`.
int replayCheck(const Settings& s) {
  automation::ReplayCheckOptions o;
  o.firstSeed = s.seed;
  o.seeds = s.matches > 0 ? s.matches : 100;
  o.jobs = s.jobs;
  o.townFile = s.townFile;
  o.bot = s.bot;
  return automation::replayCheck(o, std::cout, std::cerr);
}

/// Many bot matches on worker processes: `munchtown simulate`.
int simulate(const Settings& s, const town::TownData& t) {
  std::vector<const char*> words;
  for (const std::string& a : s.arguments) words.push_back(a.c_str());
  automation::SimulationOptions sim{
      .matches = s.matches,
      .jobs = s.jobs,
      .seed = s.seed,
      .bots = s.bots,
      .outDir = s.outDir,
      .force = s.force,
      .townLabel =
          s.townFile.empty() ? "town.json (built in)" : s.townFile.substr(s.townFile.find_last_of('/') + 1),
      .command = automation::commandForReport(int(words.size()), words.data()),
      .variant = {},
      .limits = s.limits,
      .failOnVerdict = s.failOn,
  };
  return automation::simulate(t, sim, std::cout, std::cerr);
}

bool given(const Settings& s, std::string_view option) {
  return std::find(s.given.begin(), s.given.end(), option) != s.given.end();
}

/// A simulator run per variant of a town, compared: `munchtown sweep GRID --out DIR`. The
/// command line's --matches, --seed, --bot and --limit win over the grid's own.
int sweep(const Settings& s) {
  std::string error;
  auto grid = automation::loadGrid(s.gridFile, error);
  if (!grid) {
    std::cerr << error << "\n";
    return kExitBadInput;
  }
  if (given(s, "--town")) {
    std::cerr << "munchtown: --town does nothing in sweep; the grid names its base town (\"town\": FILE)\n";
    return kExitBadInput;
  }
  const int matches = given(s, "--matches") ? s.matches : grid->matches;
  if (matches < 1) {
    std::cerr << "munchtown: sweep needs --matches N, or \"matches\" in the grid\n";
    return kExitBadInput;
  }
  std::vector<const char*> words;
  for (const std::string& a : s.arguments) words.push_back(a.c_str());
  automation::SweepOptions o;
  o.gridPath = s.gridFile;
  o.scheduler = s.scheduler;
  o.run.matches = matches;
  o.run.jobs = s.jobs;
  o.run.seed = given(s, "--seed") ? s.seed : grid->seed.value_or(1);
  o.run.bots = given(s, "--bot") || grid->bots.empty() ? s.bots : grid->bots;
  o.run.outDir = s.outDir;
  o.run.force = s.force;
  o.run.command = automation::commandForReport(int(words.size()), words.data());
  o.run.limits = given(s, "--limit") ? s.limits : grid->limits;
  o.run.failOnVerdict = s.failOn;
  o.run.quiet = false;
  return automation::sweep(*grid, o, std::cout, std::cerr);
}

/// A cluster's task: `munchtown shard --matches N --seed S --bot B --town FILE`.
int shard(const Settings& s, const town::TownData& t) {
  automation::SimulationOptions o;
  o.matches = s.matches;
  o.jobs = s.jobs;
  o.seed = s.seed;
  o.bots = {s.bot};
  return automation::playShard(t, o, std::cout, std::cerr);
}

/// Hands the window's drawing to the automation driver: screenshots, the `ui` answer and buttons
/// under a finger.
void connectWindowParts([[maybe_unused]] automation::Driver& driver) {
#ifdef MUNCHTOWN_HAVE_DESKTOP
  driver.setScreenshot([](mt::Runtime& r, const std::string& path, std::string& error) {
    // Pictures of the current screen, halved while their long side is above 1280 pixels (the
    // default 1080 x 1920 screen gives 540 x 960).
    int w = r.screen().width, h = r.screen().height;
    while (std::max(w, h) > 1280) w /= 2, h /= 2;
    return desktop::renderToPng(r, path, std::max(w, 1), std::max(h, 1), error);
  });
  driver.setUiReport([](mt::Runtime& r) { return mt::desktop::uiAnswer(r); });
  driver.setButtonAt([](mt::Runtime& r, mt::Vec2 px) {
    return mt::desktop::buttonUnder(r, r.screen().width, r.screen().height, px);
  });
#endif
}

/// JSON lines on standard input drive the game: `munchtown automate`.
int automate(const Settings& s, const town::TownData& t) {
  ProfileLog log(s.verbose);
  auto store = openProfile(s, log);
  if (!store) {
    // A script reads answers: the refusal is one, for the first line it would have sent.
    std::cout << nlohmann::json{{"ok", false}, {"error", log.last()}}.dump() << std::endl;
    return kExitBadInput;
  }
  mt::HeadlessRunner runner(s.seed, s.frameTime);
  mt::Runtime& rt = runner.runtime();
  setUp(rt, s, t, std::move(store), log);
  if (!rt.scenes().hasBuilder(s.scene)) {
    std::cerr << "--scene: no scene with build index " << s.scene << "\n";
    return kExitBadInput;
  }
  rt.scenes().loadNow(rt.scene(), s.scene);
  automation::Driver driver(rt, s.frameTime);
  driver.setSeed(s.seed);
  driver.setAutoplayFactory([](mt::Runtime& r) -> automation::Driver::FrameHook {
    auto bot = std::make_shared<automation::Autoplay>(r);
    return [bot] { bot->beforeFrame(); };
  });
  connectWindowParts(driver);
  int code = automation::runSession(std::cin, std::cout, driver);
  const int saved = savedOrFailed(rt, "the profile");
  return code != 0 ? code : saved;
}

#ifdef MUNCHTOWN_HAVE_DESKTOP
/// False after one line on stderr when there is nothing to open a window on.
bool displayFound() {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER")) return true;
  std::cerr << "munchtown: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
               "play --headless plays a match without one\n";
  return false;
}

/// The window's options from the command line.
desktop::Options windowOptions(const Settings& s) {
  desktop::Options win;
  win.fullscreen = s.fullscreen;
  win.screenshotPath = s.screenshotPath;
  win.screenshotAfter = s.screenshotAfter;
  win.msaa = s.msaa;
  win.showFps = s.showFps;
  win.frameLogPath = s.frameLogPath;
  win.framePart = [](mt::Runtime&) { return game::matchPart(); };
  win.unpaced = s.unpaced;
  win.title = cli::versionLine();
  return win;
}

/// The game in its window, from the splash; with a record path, in fixed frames and recorded;
/// with --autoplay, the bot plays (the player may still press and steer).
int playWindow(const Settings& s, const town::TownData& t) {
  if (!canWrite(s.recordPath)) return 1;
  ProfileLog log(s.verbose);
  auto store = openProfile(s, log);
  if (!store) return kExitBadInput;
  desktop::Options win = windowOptions(s);
  std::optional<automation::Recorder> recorder;
  std::optional<automation::Autoplay> autoplay;
  if (s.autoplay)
    win.beforeFrame = [&](mt::Runtime&) {
      autoplay->beforeFrame();
      return true;
    };
  std::string error;
  if (!s.recordPath.empty()) {
    win.fixedFrameTime = 1.0 / 60.0;
    win.beforeClose = [&](mt::Runtime&) {
      if (!recorder->close(error)) std::cerr << error << "\n";
      recorder.reset();
    };
  }
  int code = desktop::run(win, [&](mt::Runtime& rt) {
    rt.random().reseed(s.seed);
    setUp(rt, s, t, std::move(store), log);
    const int first = rt.scenes().hasBuilder(game::kSplashScene) ? game::kSplashScene : game::kGameScene;
    if (!s.recordPath.empty()) {
      recorder.emplace(rt, t, s.seed, win.fixedFrameTime, first);
      if (!recorder->streamTo(s.recordPath, error)) std::cerr << error << "\n";
    }
    rt.scenes().loadNow(rt.scene(), first);
    if (s.autoplay) autoplay.emplace(rt, s.bot, s.seed);
  });
  return code == 0 && !error.empty() ? 1 : code;
}

/// A recording played in the window; the window's own input is left out.
int showReplay(const Settings& s, const town::TownData& t) {
  auto recording = loadRecording(s.replayFile, t);
  if (!recording) return kExitBadInput;
  desktop::Options win = windowOptions(s);
  std::optional<automation::Playback> playback;
  std::string error;
  win.fixedFrameTime = recording->frameTime;
  win.ignoreInput = true;
  win.title += " (replay of " + s.replayFile.substr(s.replayFile.find_last_of('/') + 1) + ")";
  win.beforeClose = [&](mt::Runtime&) { playback.reset(); };  // it leaves the runtime before it goes
  win.beforeFrame = [&](mt::Runtime&) {
    if (playback->beforeFrame(error)) return true;
    if (!playback->drift().empty()) error = playback->drift();
    std::cerr << (error.empty() ? "The replay has ended; Ctrl+Q closes the window."
                                : "The replay parted from the recording at " + error)
              << "\n";
    return false;
  };
  // The playback is one of the runtime's services: it leaves while the runtime is still there.
  win.beforeClose = [&](mt::Runtime&) { playback.reset(); };
  int code = desktop::run(win, [&](mt::Runtime& rt) {
    rt.random().reseed(recording->seed);
    rt.log().echoToStderr = s.verbose;
    automation::prepare(rt, *recording);
    game::install(rt, t);
    rt.scenes().loadNow(rt.scene(), recording->scene);
    automation::afterFirstLoad(rt, *recording);
    playback.emplace(rt, *recording);
  });
  return code == 0 && !error.empty() ? 1 : code;
}
#endif

/// The window modes, where this build and this machine have a window.
int runWindow(const Settings& s, const town::TownData& t) {
#ifdef MUNCHTOWN_HAVE_DESKTOP
  if (!displayFound()) return kExitBadInput;
  return s.mode == Mode::ShowReplay ? showReplay(s, t) : playWindow(s, t);
#else
  (void)s, (void)t;
  std::cerr << "munchtown: this build has no window; play --headless plays a match without one\n";
  return kExitBadInput;
#endif
}

int run(const Settings& s, const town::TownData& t) {
  switch (s.mode) {
    case Mode::Window:
    case Mode::ShowReplay:
      return runWindow(s, t);
    case Mode::Headless:
      return playHeadless(s, t);
    case Mode::HeadlessReplay:
    case Mode::Replay:
      return replay(s, t);
    case Mode::Simulate:
      return simulate(s, t);
    case Mode::Automate:
      return automate(s, t);
    case Mode::Sweep:
      return sweep(s);
    case Mode::Shard:
      return shard(s, t);
    case Mode::ReplayCheck:
      return replayCheck(s);
  }
  return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  switch (cli::parse(argc, argv, settings, std::cout, std::cerr)) {
    case cli::Parsed::Done:
      return 0;
    case cli::Parsed::Refused:
      return kExitBadInput;
    case cli::Parsed::Run:
      break;
  }
  auto town = loadTown(settings);  // a bad town is refused here, before any match or worker starts
  if (!town) return kExitBadInput;
  return run(settings, *town);
}
