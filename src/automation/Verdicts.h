#pragma once
// Verdicts: the figures of a run held against the limits a designer set, one plain line each
// ("level 9 reached in 0 % of matches: a wall"), so that a data change can be gated like a build.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/MatchTable.h"

namespace automation {

/// One threshold, by the name designers write it in: `wins-max`, `wins-min` (share of first
/// places), `reach-min` (every level reached in at least this share of matches; `reach-min@L` for
/// level L alone), `alive-min` (share of matches the player lives through), `death-p50-min`
/// (median seconds before the player is eaten, over the matches it is eaten in).
struct Limit {
  std::string name;
  int level = 0;  ///< for reach-min@L; 0: every level
  double value = 0;
};
using Limits = std::vector<Limit>;

/// Reads "NAME=VALUE"; false with one line in `error`.
bool parseLimit(const std::string& text, Limit& limit, std::string& error);
/// Reads a grid's "limits" object ({"wins-max": 0.8, "reach-min@9": 0.05}); false with one line.
bool limitsFromJson(const nlohmann::json& j, Limits& limits, std::string& error);

struct Verdict {
  std::string text;       ///< "greedy wins 92 %: above the 80 % limit"
  bool breached = false;  ///< the limit is broken
};
using Verdicts = std::vector<Verdict>;

/// Every limit held against every bot's figures, in the limits' order.
Verdicts judge(const Tallies& tallies, const Limits& limits);

}  // namespace automation
