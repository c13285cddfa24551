/*
 * Runs two hand-made match outcomes through the CSV table, the text summary and the HTML report,
 * and compares the results with figures worked out by hand. TwoMatches supplies both the town,
 * whose thresholds name the level columns, and the outcomes, so no match is played. Each test
 * builds its own copy.
 */
#include <gtest/gtest.h>

#include "automation/Simulation.h"
#include "scenes/TownData.h"

using namespace automation;
using nlohmann::json;

namespace {

/// A town with four levels, and two matches' statistics as the match statistics give them.
struct TwoMatches {
  town::TownData town = [] {
    town::TownData t = town::defaults();
    // Three thresholds make four levels: 10 points reach level 2, 30 reach level 3 and 60 reach
    // level 4.
    t.pointslevel = {10, 30, 60};
    t.matchTime = 60;
    return t;
  }();
  std::vector<MatchOutcome> outcomes;

  TwoMatches() {
    // Entry n of levelTimes is the time level n + 1 was reached. Passing {0} makes a one-element
    // JSON array, not a number.
    auto animal = [](bool player, int level, int points, int place, json levelTimes) {
      return json{{"name", player ? "You" : "Fox"},
                  {"player", player},
                  {"level", level},
                  {"points", points},
                  {"place", place},
                  {"stalledSeconds", 1.25},
                  {"levelTimes", levelTimes},
                  {"eaten", {{"villagers", 4}, {"pickups", 1}, {"buildings", 2}, {"animals", 0}}}};
    };
    MatchOutcome a;
    a.seed = 7;
    a.stats = {{"seed", 7},
               {"villagersAlive", 12},
               {"animals",
                {animal(true, 3, 35, 1, {0, 20.5, 41.25}), animal(false, 1, 5, 3, {0}),
                 animal(false, 2, 12, 2, {0, 30}), animal(false, 4, 61, 4, {0, 5, 9, 50})}}};
    a.playerPoints = {0, 10, 35};
    a.opponentPoints = {0, 5, 12};
    MatchOutcome b;
    b.seed = 8;
    b.stats = {{"seed", 8},
               {"villagersAlive", 3},
               {"animals", {animal(true, 1, 4, 2, {0}), animal(false, 2, 20, 1, {0, 44})}}};
    b.playerPoints = {0, 4};
    b.opponentPoints = {0, 20};
    outcomes = {a, b};
  }
};

}  // namespace

TEST(Simulation, MatchesTableTakesEachColumnFromTheStatistics) {
  TwoMatches m;
  // In the first row the opponents ended on levels 1, 4 and 2, hence minimum 1, median 2.0 and
  // maximum 4. The player stopped at level 3, so level4_s stays empty rather than 0.
  EXPECT_EQ(
      matchesCsv(m.outcomes, m.town),
      "seed,place,points,level,level2_s,level3_s,level4_s,eaten_villagers,eaten_pickups,eaten_buildings,"
      "eaten_animals,stalled_s,opponents,opponent_level_min,opponent_level_median,opponent_level_max,"
      "villagers_alive\n"
      "7,1,35,3,20.50,41.25,,4,1,2,0,1.25,3,1,2.0,4,12\n"
      "8,2,4,1,,,,4,1,2,0,1.25,1,2,2.0,2,3\n");
}

TEST(Simulation, SummaryAndReportSayHowFarThePointsTableIsClimbed) {
  TwoMatches m;
  std::string summary = summaryTable(m.outcomes, m.town);
  // The player placed first in one match and second in the other, so 1 of 2 is 50%.
  EXPECT_NE(summary.find("player wins 50% of the matches"), std::string::npos) << summary;
  // Level 3 (30 points): the player reached it in one match of two, at 41.25 s; one of
  // the four opponents ended there or above.
  EXPECT_NE(summary.find("    3      30              50%         41.2 s                25%"),
            std::string::npos)
      << summary;

  SimulationOptions o;
  o.seed = 7;
  // The angle brackets are there to show that the label is escaped before it enters the page.
  o.townLabel = "tiny <town>.json";
  o.command = "munchtown simulate --matches 2";
  std::string page = reportHtml(m.outcomes, m.town, o);
  EXPECT_NE(page.find("tiny &lt;town&gt;.json"), std::string::npos);
  EXPECT_NE(page.find(m.town.digest), std::string::npos);
  EXPECT_NE(page.find("munchtown simulate --matches 2"), std::string::npos);
  EXPECT_NE(page.find("level 3 (30)"), std::string::npos) << "the thresholds across the points chart";
  // Holds only while the label and the command above contain no "http" themselves.
  EXPECT_EQ(page.find("http"), std::string::npos) << "nothing outside the page";
}
