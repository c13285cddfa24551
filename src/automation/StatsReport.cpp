/*
 * Copies the current match's report into a JSON document, one object per animal plus the town's
 * totals and the seed it was given. Times pass through tidySeconds on the way, and facts that do
 * not apply to an animal become null.
 */
#include "automation/StatsReport.h"

#include <cmath>

#include "match/MatchStats.h"

namespace automation {

namespace {

/// Seconds to the millisecond: the figures are sums of 0.02 s steps.
double tidySeconds(double s) {
  // A sum such as 0.30000000000000004 rounds to 300 thousandths and comes out as 0.3.
  return std::round(s * 1000.0) / 1000.0;
}

}  // namespace

nlohmann::json statsReport(uint64_t seed) {
  using nlohmann::json;
  MatchStats::Report r;
  // Without a current MatchStats, r keeps its default values and the document still has the same
  // fields.
  if (MatchStats* stats = MatchStats::current()) r = stats->report();
  json animals = json::array();
  for (const MatchStats::AnimalRow& a : r.animals) {
    json levelTimes = json::array();
    for (double t : a.levelTimes) levelTimes.push_back(tidySeconds(t));
    // diedAt is null for an animal with no time of death, so a reader can tell that from a death
    // at second 0. An empty eatenBy becomes null as well.
    animals.push_back({{"name", a.name},
                       {"player", a.player},
                       {"level", a.level},
                       {"points", a.points},
                       {"place", a.place},
                       {"alive", a.alive},
                       {"diedAt", a.diedAt ? json(tidySeconds(*a.diedAt)) : json(nullptr)},
                       {"eatenBy", a.eatenBy.empty() ? json(nullptr) : json(a.eatenBy)},
                       {"eaterLevel", a.eaterLevel},
                       {"levelAtDeath", a.levelAtDeath},
                       {"bites", a.bites},
                       {"eaten",
                        {{"villagers", a.eaten.villagers},
                         {"pickups", a.eaten.pickups},
                         {"buildings", a.eaten.buildings},
                         {"animals", a.eaten.animals}}},
                       {"stalledSeconds", tidySeconds(a.stalledSeconds)},
                       {"levelTimes", levelTimes}});
  }
  return {{"seed", seed},
          {"matchSeconds", tidySeconds(r.matchSeconds)},
          {"villagersSpawned", r.villagersSpawned},
          {"villagersAlive", r.villagersAlive},
          {"buildingsStanding", r.buildingsStanding},
          {"animals", animals}};
}

}  // namespace automation
