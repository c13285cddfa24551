#pragma once
// The command line of munchtown: its sub-commands, the modes they run in and every option,
// declared once in the tables of CommandLine.cpp. The parser, `--help` and the README's
// command-line section (a test holds it to `--help`) all follow those tables.
//
// A new option is one row of kOptions (its value, help, the modes where it does something and
// how its value is read into Settings); a new sub-command is one row of kCommands and a Mode.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "automation/BotKind.h"
#include "automation/Verdicts.h"

namespace cli {

/// What the program was asked to do; each option does something in some modes only.
enum class Mode : unsigned {
  Window = 1u << 0,          ///< `play`: the game in its window
  Headless = 1u << 1,        ///< `play --headless`: one bot match, standings printed
  ShowReplay = 1u << 2,      ///< `play --replay FILE`: a recording shown in the window
  HeadlessReplay = 1u << 3,  ///< `play --headless --replay FILE`: as `replay FILE`
  Replay = 1u << 4,          ///< `replay FILE`: a recording re-run headless and checked
  Simulate = 1u << 5,        ///< `simulate`: many bot matches, a table and a report
  Automate = 1u << 6,        ///< `automate`: JSON lines on standard input drive the game
  Sweep = 1u << 7,           ///< `sweep GRID`: a simulator run per variant of a town, compared
  Shard = 1u << 8,           ///< `shard`: matches played, one outcome line each (a cluster's task)
  ReplayCheck = 1u << 9,     ///< `replay --check`: seeds recorded and replayed, mismatches named
};

/// The file name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

/// Everything the command line said, each value read and within its range.
struct Settings {
  Mode mode = Mode::Window;
  uint64_t seed = 1;
  std::string profileDir;  ///< empty: the window plays the player's own, every other mode a fresh one
  std::string townFile;    ///< empty: the built-in town
  bool verbose = false;    ///< the game's log lines on standard error

  bool fullscreen = false;
  std::string screenshotPath;
  double screenshotAfter = 0;  ///< game seconds
  int msaa = -1;               ///< samples per pixel; -1: chosen by the renderer
  bool showFps = false;
  std::string frameLogPath;  ///< empty: no frame log
  bool unpaced = false;      ///< frames as fast as they come where no vsync paces them

  bool autoplay = false;
  automation::BotKind bot = automation::BotKind::Greedy;
  std::string statsFile;   ///< "-": standard output
  std::string recordPath;  ///< empty: not recorded
  std::string replayFile;  ///< the recording of the replay modes

  int matches = 0;
  int jobs = 0;  ///< 0: one per core
  std::string outDir = "simulation";
  std::vector<automation::BotKind> bots{automation::BotKind::Greedy};  ///< simulate: each plays every seed
  bool force = false;                                                  ///< write into a folder of other files
  automation::Limits limits;                                           ///< the verdicts' thresholds
  bool failOn = false;                                                 ///< a broken limit is exit 3
  std::string gridFile;                                                ///< sweep's grid
  std::string scheduler;           ///< sweep: the Dask scheduler's address; empty: this machine's workers
  std::vector<std::string> given;  ///< the options given, by name

  double frameTime = 1.0 / 60.0;  ///< seconds per automation frame
  int scene = 1;                  ///< build index automation loads first

  std::vector<std::string> arguments;  ///< the command line as given, program name first
};

enum class Parsed {
  Run,      ///< Settings are complete: run the mode
  Done,     ///< `--help` or `--version` was answered
  Refused,  ///< one line on `err` said what is wrong (exit code 2)
};

/// Reads the command line into `settings`; answers `--help` and `--version` on `out`.
Parsed parse(int argc, const char* const* argv, Settings& settings, std::ostream& out, std::ostream& err);

/// The text of `--help`: the sub-commands and every option with the modes it works in.
std::string helpText();

/// "Munch Town 1.2.3", as `--version` prints it.
std::string versionLine();

}  // namespace cli
