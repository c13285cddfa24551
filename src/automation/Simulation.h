#pragma once
// The balance simulator: many headless bot matches on a town, each in a worker process of its
// own, streamed into a table of matches, a report page with charts and a summary.
//
// Every match runs in a fresh child of the one process that loaded the town, so no match sees
// anything an earlier one left behind (class-wide flags, the ad manager, the profile): the same
// seeds give the same rows however many workers share them, and whichever machine plays them.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "automation/BotKind.h"
#include "automation/MatchTable.h"
#include "automation/Verdicts.h"

namespace town {
struct TownData;
}

namespace automation {

struct SimulationOptions {
  int matches = 100;  ///< per bot
  int jobs = 0;       ///< worker processes; 0: one per core
  uint64_t seed = 1;
  std::vector<BotKind> bots{BotKind::Greedy};  ///< each plays the same seeds, in this order
  std::string outDir = "simulation";
  bool force = false;                              ///< write into a folder of someone else's files
  std::string townLabel = "town.json (built in)";  ///< the town file's name, for the report
  std::string command;                             ///< the command line that made it, for the report
  std::string variant;                             ///< the sweep variant's name, for the table
  Limits limits;                                   ///< the verdicts' thresholds
  bool failOnVerdict = false;                      ///< exit 3 when a verdict breaks a limit
  bool quiet = false;                              ///< no progress lines
};

/// One match to play: the seed and who plays.
struct MatchTask {
  uint64_t seed = 0;
  BotKind bot = BotKind::Greedy;
};
/// The matches of a run in table order: every bot's seeds in turn.
std::vector<MatchTask> tasksOf(const SimulationOptions& options);

/// One headless match with a fresh in-memory profile, played in this process. Call it in a
/// process that has run no match before (a worker) for the row the simulator would give.
MatchOutcome playSimulatedMatch(const town::TownData& town, uint64_t seed, BotKind bot);

enum class PlayEnd { Done, Failed, Interrupted };

/// Plays `tasks` on `jobs` worker processes and hands each outcome to `take` in the tasks' order,
/// holding back only the few that finish early. `progress` is told each finished match. Failed
/// with one line in `error` when a worker fails; Interrupted on SIGINT, SIGTERM or SIGHUP (the
/// workers are stopped).
PlayEnd playMatches(const town::TownData& town, const std::vector<MatchTask>& tasks, int jobs,
                    const std::function<void(const MatchOutcome&)>& take, std::string& error,
                    const std::function<void(int done, int total)>& progress = {});

/// The output folder of one run while its matches come in: the table grows row by row under a
/// temporary name, and only a finished run puts the table and the report in place.
class RunOutput {
 public:
  RunOutput(const town::TownData& town, const SimulationOptions& options);
  ~RunOutput();
  /// Claims the folder (see claimFolder), marks it running and opens the table; false with one line.
  bool begin(std::string& error);
  /// Writes the match's row and counts it in.
  void take(const MatchOutcome& outcome);
  /// Writes the report, puts both files in place and marks the folder complete.
  bool finish(std::string& error);
  /// Keeps the rows so far as matches.partial.csv and marks the folder interrupted.
  void interrupted();
  /// Marks the folder failed (`why` goes into the note); nothing is put in place.
  void failed(const std::string& why);
  const Tallies& tallies() const { return tallies_; }
  uint64_t rows() const { return rows_; }
  Verdicts verdicts() const;

 private:
  struct Files;
  const town::TownData& town_;
  SimulationOptions options_;
  std::unique_ptr<Files> files_;
  Tallies tallies_;
  uint64_t rows_ = 0;
};

/// The command line for the report: how it ran (--jobs, --scheduler, --out, --force) left out,
/// so that the same run gives the same page wherever it ran.
std::string commandForReport(int argc, const char* const* argv);

/// A progress line or bar on stderr: a bar that redraws itself on a terminal, elsewhere a line at
/// every tenth.
std::function<void(int done, int total)> progressPrinter(const std::string& what);

/// The whole `simulate` command: plays, writes DIR/matches.csv and DIR/report.html, prints the
/// summary and the verdicts. Returns the exit code.
int simulate(const town::TownData& town, const SimulationOptions& options, std::ostream& out,
             std::ostream& err);

/// The hidden `shard` command: plays the tasks on `jobs` workers and writes one outcome line per
/// match on `out`, in order (what a cluster worker sends back). Returns the exit code.
int playShard(const town::TownData& town, const SimulationOptions& options, std::ostream& out,
              std::ostream& err);

}  // namespace automation
