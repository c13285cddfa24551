#pragma once
// What the simulator keeps of its matches: one table row per match, written as it comes in, and
// running tallies for the report. Tallies count values rather than keep them, so a run of a
// million matches needs no more memory than a run of a thousand.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/BotKind.h"

namespace town {
struct TownData;
}

namespace automation {

/// What one match left behind.
struct MatchOutcome {
  uint64_t seed = 0;
  BotKind bot = BotKind::Greedy;  ///< who played the player's animal
  nlohmann::json stats;           ///< the match statistics document
  /// Points at each whole match second (index 0 the start): the player's, and the median of the
  /// opponents'.
  std::vector<int> playerPoints, opponentPoints;
};

/// How often each whole value came up: exact medians and percentiles in memory that grows with
/// the range of the values, not with the number of matches. Small non-negative values (points,
/// seconds, levels) are counted in a plain array, the rare others in a map.
class Histogram {
 public:
  void add(long long value, uint64_t times = 1);
  uint64_t count() const { return total_; }
  /// The middle value (the mean of the two middle ones for an even count); 0 when empty.
  double median() const;
  /// The value below which `share` of the values lie (nearest rank); 0 when empty.
  double percentile(double share) const;
  double mean() const;
  uint64_t countOf(long long value) const;
  uint64_t countAtLeast(long long value) const;
  uint64_t countAtMost(long long value) const;
  long long max() const;
  /// Calls `f(value, times)` for every value that came up, smallest first.
  template <class F>
  void forEach(F f) const {
    auto it = others_.begin();
    for (; it != others_.end() && it->first < 0; ++it) f(it->first, it->second);
    for (size_t v = 0; v < dense_.size(); ++v)
      if (dense_[v]) f((long long)v, dense_[v]);
    for (; it != others_.end(); ++it) f(it->first, it->second);
  }

 private:
  static constexpr long long kDense = 1 << 16;  // values in [0, kDense) go in the array
  /// The value at 0-based rank `rank` in sorted order.
  long long atRank(uint64_t rank) const;
  std::vector<uint64_t> dense_;
  std::map<long long, uint64_t> others_;
  uint64_t total_ = 0;
  long double sum_ = 0;
  long long max_ = 0;
};

/// The figures of one bot's matches on one town, folded in one match at a time.
class Tally {
 public:
  explicit Tally(const town::TownData& town);
  void add(const MatchOutcome& outcome);

  int levelCount() const { return levels_; }
  uint64_t matches = 0;
  uint64_t wins = 0;
  Histogram places, points, finalLevels, opponentFinalLevels, stalledSeconds;  // seconds rounded
  /// Per level (index: the level, from 2): when the player reached it, in hundredths of a second.
  std::vector<Histogram> reachedAt;
  /// The player's deaths: when (whole match seconds), the eater's level above the player's, and
  /// who ate it (by name).
  Histogram deathSecond, deathGap;
  std::map<std::string, uint64_t> eaters;
  /// What the player ate, per match and kind.
  Histogram eatenVillagers, eatenPickups, eatenBuildings, eatenAnimals;
  /// Per whole match second: the player's points and the opponents' median; a match that stops
  /// early (the player eaten) holds its last points.
  std::vector<Histogram> playerPointsAt, opponentPointsAt;

 private:
  int levels_ = 1;
};

/// One bot's tally beside its name, in the order the bots played.
using Tallies = std::vector<std::pair<BotKind, Tally>>;

/// The table's first line: the column names.
std::string csvHeader(const town::TownData& town);
/// One match's line of the table (the columns of csvHeader), `variant` naming the sweep's variant.
std::string csvRow(const MatchOutcome& outcome, const town::TownData& town, const std::string& variant = "");
/// One row per match after the header: the player's place, points, level, level times, meals by
/// kind and stalled seconds, the opponents' count and final levels, the villagers alive at the
/// end, the player's death, the bot, the variant and the edible buildings still standing.
std::string matchesCsv(const std::vector<MatchOutcome>& outcomes, const town::TownData& town,
                       const std::string& variant = "");

/// One line of JSON for an outcome, as a worker sends it to the process that writes the table.
std::string outcomeLine(const MatchOutcome& outcome);
/// Reads a line of outcomeLine; false with one line in `error` when it is not one.
bool outcomeFromLine(const std::string& line, MatchOutcome& outcome, std::string& error);

}  // namespace automation
