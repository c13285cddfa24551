// munchtown: the game in a window, the headless match runner and the automation driver.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>

#include "automation/Automation.h"
#include "automation/Autoplay.h"
#include "automation/Replay.h"
#include "automation/Simulation.h"
#include "automation/StatsReport.h"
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

struct CommonOptions {
  uint64_t seed = 1;
  std::string profileDir;
  std::string townFile;
};

void addCommon(CLI::App& app, CommonOptions& o) {
  app.add_option("--seed", o.seed, "Seed of the random source (the same seed and inputs replay a match)");
  app.add_option("--profile", o.profileDir,
                 "Directory of the player profile (default: the user's data directory)");
  app.add_option("--town", o.townFile, "Town data file to play instead of the built-in town");
}

/// The town to play, or nullopt after one line on stderr naming what is wrong.
std::optional<town::TownData> loadTown(const CommonOptions& o) {
  if (o.townFile.empty()) return town::defaults();
  std::string error;
  auto t = town::load(o.townFile, error);
  if (!t) std::cerr << error << "\n";
  return t;
}

/// Opens the profile and installs the game into a runtime.
void setUp(mt::Runtime& rt, const CommonOptions& o, const town::TownData& t) {
  std::filesystem::path dir =
      o.profileDir.empty() ? mt::defaultProfileDir() : std::filesystem::path(o.profileDir);
  // What became of the profile is the player's business in every front end: a window echoes the
  // log already, the others print the line on stderr (stdout carries standings or answers).
  rt.setPrefs(mt::SqlitePreferenceStore::openProfile(dir, [&rt](const std::string& line) {
    rt.log().write(line);
    if (!rt.log().echoToStderr) std::cerr << line << "\n";
  }));
  game::install(rt, t);
}

/// Checks up front that a recording can be written where asked, so a match is not played for nothing.
bool canWrite(const std::string& path) {
  if (path.empty()) return true;
  std::ofstream probe(path, std::ios::app);
  if (probe) return true;
  std::cerr << "cannot write the recording " << path << " (does its folder exist and is it writable?)\n";
  return false;
}

/// One whole match with the bot at the controls; prints the final standings and, with a
/// `statsFile`, writes the match statistics there.
int playHeadless(const CommonOptions& o, const town::TownData& t, const std::string& statsFile,
                 const std::string& recordPath, automation::BotKind botKind) {
  // A file that cannot be written is refused before the match, not after two minutes of it.
  std::ofstream stats;
  auto cannotWrite = [&] {
    std::cerr << "--stats: cannot write the file " << statsFile << "\n";
    return kExitBadInput;
  };
  if (!statsFile.empty()) {
    stats.open(statsFile);
    if (!stats) return cannotWrite();
  }
  if (!canWrite(recordPath)) return 1;
  std::cout << "Playing one match headless; the autoplay bot steers the player's animal.\n";
  mt::HeadlessRunner runner(o.seed);
  mt::Runtime& rt = runner.runtime();
  setUp(rt, o, t);
  std::optional<automation::Recorder> recorder;
  if (!recordPath.empty()) recorder.emplace(rt, t, o.seed, runner.frameTime(), game::kGameScene);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  // Menu, countdown, the match and the match-end screens; stop well after any sane match.
  automation::playToTheEnd(rt, runner.frameTime(), t.matchTime + 120, botKind);
  rt.prefs().save();
  automation::printStandings(std::cout, game::currentStandings());
  if (stats.is_open()) {
    stats << automation::statsReport(o.seed).dump(1) << "\n";
    if (!stats.flush()) return cannotWrite();
  }
  std::string error;
  if (recorder && !automation::saveRecording(recorder->finish(), recordPath, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}

/// Replays a recording headless: `munchtown replay FILE`.
int replay(const std::string& path, const town::TownData& t) {
  std::string error;
  auto recording = automation::loadRecording(path, error);
  if (!recording || !automation::sameTown(*recording, t, path, error)) {
    std::cerr << error << "\n";
    return kExitBadInput;
  }
  std::cout << "Replaying " << path << " headless (seed " << recording->seed << ").\n";
  return automation::replayHeadless(*recording, t, std::cout, std::cerr);
}

int automate(const CommonOptions& o, const town::TownData& t, double frameTime, int sceneIndex) {
  mt::HeadlessRunner runner(o.seed, frameTime);
  mt::Runtime& rt = runner.runtime();
  setUp(rt, o, t);
  if (!rt.scenes().hasBuilder(sceneIndex)) {
    std::cerr << "--scene: no scene with build index " << sceneIndex << "\n";
    return kExitBadInput;
  }
  rt.scenes().loadNow(rt.scene(), sceneIndex);
  automation::Driver driver(rt, frameTime);
  driver.setSeed(o.seed);
  driver.setAutoplayFactory([](mt::Runtime& r) -> automation::Driver::FrameHook {
    auto bot = std::make_shared<automation::Autoplay>(r);
    return [bot] { bot->beforeFrame(); };
  });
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
  int code = automation::runSession(std::cin, std::cout, driver);
  rt.prefs().save();
  return code;
}

#ifdef MUNCHTOWN_HAVE_DESKTOP
/// The game in its window, from the splash; with a record path, in fixed frames and recorded;
/// with a bot, the bot plays (the player may still press and steer).
int playWindow(desktop::Options win, const CommonOptions& o, const town::TownData& t,
               const std::string& recordPath, std::optional<automation::BotKind> bot) {
  std::optional<automation::Recorder> recorder;
  std::optional<automation::Autoplay> autoplay;
  if (bot)
    win.beforeFrame = [&](mt::Runtime&) {
      autoplay->beforeFrame();
      return true;
    };
  std::string error;
  if (!recordPath.empty()) {
    win.fixedFrameTime = 1.0 / 60.0;
    win.beforeClose = [&](mt::Runtime&) {
      if (!automation::saveRecording(recorder->finish(), recordPath, error)) std::cerr << error << "\n";
      recorder.reset();
    };
  }
  int code = desktop::run(win, [&](mt::Runtime& rt) {
    rt.random().reseed(o.seed);
    rt.log().echoToStderr = true;
    setUp(rt, o, t);
    const int first = rt.scenes().hasBuilder(game::kSplashScene) ? game::kSplashScene : game::kGameScene;
    if (!recordPath.empty()) recorder.emplace(rt, t, o.seed, win.fixedFrameTime, first);
    rt.scenes().loadNow(rt.scene(), first);
    if (bot) autoplay.emplace(rt, *bot);
  });
  return code == 0 && !error.empty() ? 1 : code;
}

/// A recording played in the window; the window's own input is left out.
int showReplay(desktop::Options win, const std::string& path, const town::TownData& t) {
  std::string error;
  auto recording = automation::loadRecording(path, error);
  if (!recording || !automation::sameTown(*recording, t, path, error)) {
    std::cerr << error << "\n";
    return kExitBadInput;
  }
  std::optional<automation::Playback> playback;
  win.fixedFrameTime = recording->frameTime;
  win.ignoreInput = true;
  win.title = "Munch Town (replay of " + path.substr(path.find_last_of('/') + 1) + ")";
  win.beforeFrame = [&](mt::Runtime&) {
    if (playback->beforeFrame(error)) return true;
    std::cerr << (error.empty() ? "The replay has ended; Ctrl+Q closes the window."
                                : "The replay stopped at " + error)
              << "\n";
    return false;
  };
  int code = desktop::run(win, [&](mt::Runtime& rt) {
    rt.random().reseed(recording->seed);
    rt.log().echoToStderr = true;
    automation::prepare(rt, *recording);
    game::install(rt, t);
    rt.scenes().loadNow(rt.scene(), recording->scene);
    automation::afterFirstLoad(rt, *recording);
    playback.emplace(rt, *recording);
  });
  return code == 0 && !error.empty() ? 1 : code;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Munch Town: eat the town, grow, and top the leaderboard."};
  app.require_subcommand(0, 1);

  CommonOptions common;
  addCommon(app, common);
  // The window's options belong to the program; `play` passes them up (fallthrough), so they
  // may stand before or after it.
  bool fullscreen = false;
  std::string screenshot;
  double after = 0;
  app.add_flag("--fullscreen", fullscreen, "Open the window full screen");
  app.add_option("--screenshot", screenshot, "Save a PNG of the window after --after seconds, then quit");
  app.add_option("--after", after, "Game seconds before the screenshot")->check(CLI::NonNegativeNumber);
  int msaa = -1;
  bool showFps = false;
  app.add_option("--msaa", msaa,
                 "Multisampling of the window: 0 (off), 2, 4 or 8 samples; by default 4 on a "
                 "graphics card and off under a software driver")
      ->check(CLI::IsMember({0, 1, 2, 4, 8, 16}));
  app.add_flag("--show-fps", showFps, "Show the frame-time readout from the start (F3 shows and hides it)");

  CLI::App* play = app.add_subcommand("play", "Play the game (in a window, or headless with the bot)");
  play->fallthrough();
  CommonOptions playOpts;
  addCommon(*play, playOpts);
  bool headless = false, autoplayOn = false;
  play->add_flag("--headless", headless, "Run without a window");
  play->add_flag("--autoplay", autoplayOn, "Let the bot play the player's animal");
  std::string statsFile;
  play->add_option("--stats", statsFile, "Headless: write the match statistics (JSON) to this file");
  std::string recordPath, replayPath, botName = "greedy";
  play->add_option("--record", recordPath, "Record the match (seed, town, inputs) to a replay file");
  play->add_option("--replay", replayPath, "Show a recorded match in the window");
  play->add_option("--bot", botName, "Headless: the bot that plays, greedy, cautious or idle");

  CLI::App* replayCmd =
      app.add_subcommand("replay", "Re-run a recorded match headless and print its standings");
  CommonOptions replayOpts;
  addCommon(*replayCmd, replayOpts);
  std::string replayFile;
  replayCmd->add_option("file", replayFile, "The recording (from play --record)")->required();

  CLI::App* simulateCmd = app.add_subcommand(
      "simulate", "Play many headless bot matches and write a table, a report and a summary");
  CommonOptions simOpts;
  addCommon(*simulateCmd, simOpts);
  automation::SimulationOptions sim;
  simulateCmd->add_option("--matches", sim.matches, "How many matches (seeds S to S+N-1)")
      ->required()
      ->check(CLI::PositiveNumber);
  simulateCmd->add_option("--jobs", sim.jobs, "Worker processes (default: one per core)")
      ->check(CLI::PositiveNumber);
  simulateCmd->add_option("--bot", botName, "Who plays the player's animal: greedy, cautious or idle");
  simulateCmd->add_option("--out", sim.outDir,
                          "Folder for matches.csv and report.html (default ./simulation)");

  CLI::App* automateCmd = app.add_subcommand("automate", "Drive the game with JSON lines on standard input");
  CommonOptions autoOpts;
  addCommon(*automateCmd, autoOpts);
  double frameTime = 1.0 / 60.0;
  int sceneIndex = game::kGameScene;
  automateCmd->add_option("--frame-time", frameTime, "Seconds per frame")->check(CLI::PositiveNumber);
  automateCmd->add_option("--scene", sceneIndex, "Build index of the scene to load (1: the game)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kExitBadInput;
  }

  // Options given to a sub-command win over the same options before it, whatever their value.
  auto merged = [&](const CLI::App& subcommand, const CommonOptions& sub) {
    CommonOptions o = common;
    if (subcommand.count("--seed")) o.seed = sub.seed;
    if (subcommand.count("--profile")) o.profileDir = sub.profileDir;
    if (subcommand.count("--town")) o.townFile = sub.townFile;
    return o;
  };

  auto bot = automation::botNamed(botName);
  if (!bot) {
    std::cerr << "--bot: no bot named \"" << botName << "\"; choose greedy, cautious or idle\n";
    return kExitBadInput;
  }

  if (*simulateCmd) {
    CommonOptions so = merged(*simulateCmd, simOpts);
    auto t = loadTown(so);  // a bad town is refused here, before any worker starts
    if (!t) return kExitBadInput;
    sim.seed = so.seed;
    sim.bot = *bot;
    sim.townLabel =
        so.townFile.empty() ? "town.json (built in)" : so.townFile.substr(so.townFile.find_last_of('/') + 1);
    for (int i = 0; i < argc; ++i) sim.command += (i ? " " : "") + std::string(i ? argv[i] : "munchtown");
    return automation::simulate(*t, sim, std::cout, std::cerr);
  }

  if (*replayCmd) {
    auto t = loadTown(merged(*replayCmd, replayOpts));
    if (!t) return kExitBadInput;
    return replay(replayFile, *t);
  }

  if (*automateCmd) {
    CommonOptions o = merged(*automateCmd, autoOpts);
    auto t = loadTown(o);
    if (!t) return kExitBadInput;
    return automate(o, *t, frameTime, sceneIndex);
  }

  CommonOptions o = *play ? merged(*play, playOpts) : common;
  auto t = loadTown(o);
  if (!t) return kExitBadInput;

#ifdef MUNCHTOWN_HAVE_DESKTOP
  // With no display to open a window on, play headless rather than fail.
  const bool display =
      std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
  if (!headless && !display) {
    std::cout << "No display found, so there is no window.\n";
    headless = true;
  }
  if (!headless) {
    desktop::Options win;
    win.fullscreen = fullscreen;
    win.screenshotPath = screenshot;
    win.screenshotAfter = after;
    win.msaa = msaa;
    win.showFps = showFps;
    if (!replayPath.empty()) return showReplay(win, replayPath, *t);
    if (!canWrite(recordPath)) return 1;
    return playWindow(win, o, *t, recordPath, autoplayOn ? bot : std::nullopt);
  }
#else
  if (!headless) std::cout << "This build has no window.\n";
#endif
  if (!replayPath.empty()) return replay(replayPath, *t);
  if (!autoplayOn) std::cout << "Headless play needs a player: the autoplay bot takes over.\n";
  return playHeadless(o, *t, statsFile, recordPath, *bot);
}
