#pragma once
// The balance simulator: many headless bot matches on a town, each in a worker process of its
// own, gathered into a table of matches, a report page with charts and a summary.
//
// Every match runs in a fresh child of the one process that loaded the town, so no match sees
// anything an earlier one left behind (class-wide flags, the ad manager, the profile): the same
// seeds give the same rows however many workers share them.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/BotKind.h"

namespace town {
struct TownData;
}

namespace automation {

struct SimulationOptions {
  int matches = 100;
  int jobs = 0;  ///< worker processes; 0: one per core
  uint64_t seed = 1;
  BotKind bot = BotKind::Greedy;
  std::string outDir = "simulation";
  std::string townLabel = "town.json (built in)";  ///< the town file's name, for the report
  std::string command;                             ///< the command line that made it, for the report
};

/// What one match left behind.
struct MatchOutcome {
  uint64_t seed = 0;
  nlohmann::json stats;  ///< the match statistics document
  /// Points at each whole match second (index 0 the start): the player's, and the median of the
  /// opponents'.
  std::vector<int> playerPoints, opponentPoints;
};

/// One headless match with a fresh in-memory profile, played in this process. Call it in a
/// process that has run no match before (a worker) for the row the simulator would give.
MatchOutcome playSimulatedMatch(const town::TownData& town, uint64_t seed, BotKind bot);

/// Plays seeds seed … seed+matches−1 on `jobs` worker processes; the outcomes in seed order.
/// `progress` is told each finished match. False with one line in `error` when a worker fails.
bool playMatches(const town::TownData& town, const SimulationOptions& options,
                 std::vector<MatchOutcome>& outcomes, std::string& error,
                 const std::function<void(int done, int total)>& progress = {});

/// One row per match: the player's place, points, level, level times, meals by kind and stalled
/// seconds, the opponents' count and final levels, the villagers alive at the end.
std::string matchesCsv(const std::vector<MatchOutcome>& outcomes, const town::TownData& town);
/// A self-contained page (no network) with SVG charts of the matches.
std::string reportHtml(const std::vector<MatchOutcome>& outcomes, const town::TownData& town,
                       const SimulationOptions& options);
/// The figures a designer looks at first, as a plain-text table.
std::string summaryTable(const std::vector<MatchOutcome>& outcomes, const town::TownData& town);

/// The whole `simulate` command: plays, writes DIR/matches.csv and DIR/report.html, prints the
/// summary. Returns the exit code.
int simulate(const town::TownData& town, const SimulationOptions& options, std::ostream& out,
             std::ostream& err);

}  // namespace automation
