/*
 * Checks that recorded match results come out as the expected table, summary, report page,
 * percentiles and limit verdicts. The table, report and verdict tests start from the same two
 * hand-written outcomes, built afresh in each test, so one test can edit its copy without touching
 * another. Their expected strings are worked out from those numbers, so a change to the fixture
 * reaches several tests at once. Limits take two steps: a text is parsed into a limit, then judged
 * against tallies kept per bot. The histogram and parsing tests need no match at all.
 */
#include <gtest/gtest.h>

#include "automation/BalanceReport.h"
#include "automation/Simulation.h"
#include "scenes/TownData.h"

using namespace automation;
using nlohmann::json;

namespace {

/// A town with four levels, and two matches' statistics as the match statistics give them.
struct TwoMatches {
  // Three thresholds make four levels, as level 1 needs no points: 10, 30 and 60 open levels 2, 3
  // and 4. Points and level must agree in the entries below: 35 lies between 30 and 60, so level
  // 3.
  town::TownData town = [] {
    town::TownData t = town::defaults();
    t.pointslevel = {10, 30, 60};
    t.matchTime = 60;
    return t;
  }();
  std::vector<MatchOutcome> outcomes;

  TwoMatches() {
    // levelTimes holds the second each level was reached, with 0 for level 1, so its length equals
    // the level: {0, 20.5, 41.25} goes with level 3.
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
               {"buildingsStanding", 23},
               {"animals",
                {animal(true, 3, 35, 1, {0, 20.5, 41.25}), animal(false, 1, 5, 3, {0}),
                 animal(false, 2, 12, 2, {0, 30}), animal(false, 4, 61, 4, {0, 5, 9, 50})}}};
    // Each series ends on the final points: 35 for the player, and 12, the middle of the
    // opponents' 5, 12 and 61.
    a.playerPoints = {0, 10, 35};
    a.opponentPoints = {0, 5, 12};
    MatchOutcome b;
    b.seed = 8;
    // No buildingsStanding here, unlike the first match, so the table's last cell must be empty
    // and not 0.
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
  // In match 7 the player never reached level 4, so level4_s is empty; the opponents ended on
  // levels 1, 2 and 4, which gives 1, 2.0 and 4.
  EXPECT_EQ(
      matchesCsv(m.outcomes, m.town),
      "seed,place,points,level,level2_s,level3_s,level4_s,eaten_villagers,eaten_pickups,eaten_buildings,"
      "eaten_animals,stalled_s,opponents,opponent_level_min,opponent_level_median,opponent_level_max,"
      "villagers_alive,died_s,eaten_by,eater_level,bot,variant,buildings_standing\n"
      "7,1,35,3,20.50,41.25,,4,1,2,0,1.25,3,1,2.0,4,12,,,,greedy,,23\n"
      "8,2,4,1,,,,4,1,2,0,1.25,1,2,2.0,2,3,,,,greedy,,\n");
}

TEST(Simulation, SummaryAndReportSayHowFarThePointsTableIsClimbed) {
  TwoMatches m;
  std::string summary = summaryTable(m.outcomes, m.town);
  // Place 1 is a win: match 7 is won, match 8 is lost in place 2.
  EXPECT_NE(summary.find("player wins 50% of the matches"), std::string::npos) << summary;
  // Level 3 (30 points): the player reached it in one match of two, at 41.25 s; one of
  // the four opponents ended there or above.
  EXPECT_NE(summary.find("    3      30              50%         41.2 s                25%"),
            std::string::npos)
      << summary;

  SimulationOptions o;
  o.seed = 7;
  // Without escaping, a browser would read the angle brackets as a tag.
  o.townLabel = "tiny <town>.json";
  o.command = "munchtown simulate --matches 2";
  std::string page = reportHtml(m.outcomes, m.town, o);
  EXPECT_NE(page.find("tiny &lt;town&gt;.json"), std::string::npos);
  EXPECT_NE(page.find(m.town.digest), std::string::npos);
  EXPECT_NE(page.find("munchtown simulate --matches 2"), std::string::npos);
  EXPECT_NE(page.find("level 3 (30)"), std::string::npos) << "the thresholds across the points chart";
  // A plain text search, so the label and command above must not hold these letters themselves.
  EXPECT_EQ(page.find("http"), std::string::npos) << "nothing outside the page";
}

TEST(Simulation, TheTableNamesWhoAteThePlayerAndQuotesOddNames) {
  TwoMatches m;
  // A reference, so the lines below edit the fixture's own statistics. Entry 0 is the player in
  // both matches.
  json& me = m.outcomes[1].stats["animals"][0];
  me["diedAt"] = 37.5;
  me["eatenBy"] = "Mr \"Big\", the bear";
  me["eaterLevel"] = 4;
  me["levelAtDeath"] = 1;
  m.outcomes[1].bot = BotKind::Cautious;
  std::string table = matchesCsv(m.outcomes, m.town, "soft, short");
  // The name holds quotes and a comma, so its cell is quoted and the inner quotes doubled; the
  // variant is quoted for its comma alone.
  EXPECT_NE(table.find(",3,37.50,\"Mr \"\"Big\"\", the bear\",4,cautious,\"soft, short\",\n"),
            std::string::npos)
      << table;
  // The variant is given once and shows in both rows, while the bot comes from each outcome.
  EXPECT_NE(table.find(",12,,,,greedy,\"soft, short\",23\n"), std::string::npos)
      << "alive: empty death cells";
}

TEST(Simulation, HistogramGivesTheSameMedianAndPercentilesAsTheSortedValues) {
  struct Case {
    std::vector<long long> values;
    double median, p10, p90;
  };
  // The percentiles are values from the list, not blends: p90 of the ten values is the ninth, 9.
  // The median does average a middle pair, so {4, 1} gives 2.5.
  const Case cases[] = {
      {{}, 0, 0, 0},
      {{5}, 5, 5, 5},
      {{4, 1}, 2.5, 1, 4},
      {{3, 3, 3, 9}, 3, 3, 9},
      {{10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 5.5, 1, 9},
      {{70000, -3, 5}, 5, -3, 70000},  // beyond the counted range on both sides, in order still
  };
  for (const Case& c : cases) {
    Histogram h;
    for (long long v : c.values) h.add(v);
    EXPECT_EQ(h.count(), c.values.size());
    EXPECT_DOUBLE_EQ(h.median(), c.median) << c.values.size() << " values";
    EXPECT_DOUBLE_EQ(h.percentile(0.1), c.p10) << c.values.size() << " values";
    EXPECT_DOUBLE_EQ(h.percentile(0.9), c.p90) << c.values.size() << " values";
  }
  Histogram h;
  // The second argument is a repeat count: three 2s and one 7 make 13 over 4.
  h.add(2, 3);
  h.add(7);
  EXPECT_EQ(h.countAtLeast(3), 1u);
  EXPECT_EQ(h.countAtMost(2), 3u);
  EXPECT_DOUBLE_EQ(h.mean(), 13.0 / 4);
}

TEST(Simulation, VerdictsHoldEachBotAgainstEachLimit) {
  TwoMatches m;
  // This leaves one match per bot, so each share is 0 or 100 %: greedy has the win, cautious the
  // loss.
  m.outcomes[1].bot = BotKind::Cautious;
  const Tallies tallies = tally(m.outcomes, m.town);
  struct Case {
    std::string limit;
    std::vector<std::pair<std::string, bool>> verdicts;
  };
  // A limit on a named level gives each bot a verdict, passed or not. Without a level, reach-min
  // looks at level 2 upwards and lists only the walls, so greedy, who ended on level 3, gets a
  // line for level 4 alone.
  const Case cases[] = {
      {"wins-max=0.8",
       {{"greedy wins 100 %: above the 80 % limit", true},
        {"cautious wins 0 %: within the 80 % limit", false}}},
      {"wins-min=0.1",
       {{"greedy wins 100 %: within the 10 % limit", false},
        {"cautious wins 0 %: below the 10 % limit", true}}},
      {"reach-min@3=0.5",
       {{"greedy: level 3 reached in 100 % of matches: within the 50 % limit", false},
        {"cautious: level 3 reached in 0 % of matches: a wall (the limit is 50 %)", true}}},
      {"reach-min=0.05",
       {{"greedy: level 4 reached in 0 % of matches: a wall (the limit is 5 %)", true},
        {"cautious: level 2 reached in 0 % of matches: a wall (the limit is 5 %)", true},
        {"cautious: level 3 reached in 0 % of matches: a wall (the limit is 5 %)", true},
        {"cautious: level 4 reached in 0 % of matches: a wall (the limit is 5 %)", true}}},
      {"alive-min=0.5",
       {{"greedy lives to the end in 100 % of matches: within the 50 % limit", false},
        {"cautious lives to the end in 100 % of matches: within the 50 % limit", false}}},
  };
  for (const Case& c : cases) {
    Limit limit;
    std::string error;
    ASSERT_TRUE(parseLimit(c.limit, limit, error)) << error;
    Verdicts got = judge(tallies, {limit});
    // Stops on a different count, since the loop indexes both lists together.
    ASSERT_EQ(got.size(), c.verdicts.size()) << c.limit;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.verdicts[i].first) << c.limit;
      EXPECT_EQ(got[i].breached, c.verdicts[i].second) << c.limit;
    }
  }
}

TEST(Simulation, ALimitThatCannotBeReadIsRefusedInOneLine) {
  for (const char* text : {"wins-max", "wins-max=", "wins-max=1.5", "wins-max=-0.1", "wins-max=lots",
                           "reach-min@1=0.1", "wins-max@3=0.1", "fun-max=1", "death-p50-min=5000"}) {
    Limit limit;
    std::string error;
    EXPECT_FALSE(parseLimit(text, limit, error)) << text;
    EXPECT_NE(error.find(text), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  Limits limits;
  std::string error;
  // Parsing is given no town, so level 9 is accepted.
  EXPECT_TRUE(limitsFromJson(json{{"wins-max", 0.8}, {"reach-min@9", 0.05}}, limits, error)) << error;
  EXPECT_EQ(limits.size(), 2u);
  EXPECT_FALSE(limitsFromJson(json{{"wins-max", "high"}}, limits, error));
  EXPECT_NE(error.find("wins-max"), std::string::npos) << error;
}
