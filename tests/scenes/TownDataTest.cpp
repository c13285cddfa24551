#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "scenes/TownData.h"

namespace town {
extern const std::string_view embeddedTownJson;
}

using nlohmann::json;

namespace {
json shipped() {
  return json::parse(town::embeddedTownJson);
}
}  // namespace

TEST(TownData, ShippedTownMeetsEveryRuleAndTheDesignersTargets) {
  const town::TownData& t = town::defaults();
  EXPECT_EQ(t.matchTime, 120);
  ASSERT_GE(t.pointslevel.size(), 7u);
  EXPECT_EQ(t.pointslevel[0], 50);
  EXPECT_EQ(t.pointslevel[1], 120);
  EXPECT_GE(t.spawnPoints.size(), 20u);
  EXPECT_GE(t.playerSpawns.size(), 4u);
  EXPECT_GE(t.enemyNames.size(), t.spawnPoints.size() - 1);
  EXPECT_EQ(t.buildings.size(), 60u);
  EXPECT_GE(t.skins.size(), 4u);
}

TEST(TownData, RefusesEachBrokenRuleWithOneLineNamingTheFieldAndTheRule) {
  struct Case {
    const char* what;
    std::function<void(json&)> breakIt;
    std::string message;
  };
  const Case cases[] = {
      {"too few spawn points",
       [](json& j) {
         j["spawnPoints"] = json::array({{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5}});
       },
       "town.json: spawnPoints: need more than 8, found 6"},
      {"too few names",
       [](json& j) {
         j["enemyNames"] = json::array({"A", "B"});
       },
       "town.json: enemyNames: need at least 21 (one fewer than spawnPoints), found 2"},
      {"points table not increasing",
       [](json& j) {
         j["pointslevel"] = json::array({50, 120, 120});
       },
       "town.json: pointslevel[2]: must be greater than the entry before it (120), found 120"},
      {"empty points table", [](json& j) { j["pointslevel"] = json::array(); },
       "town.json: pointslevel: need at least 1 entry, found 0"},
      {"building health below 1", [](json& j) { j["buildings"][3]["health"] = 0; },
       "town.json: buildings[3].health: must be at least 1, found 0"},
      {"wrong type", [](json& j) { j["buildings"][0]["health"] = "lots"; },
       "town.json: buildings[0].health: must be a whole number, found a string"},
      {"missing field", [](json& j) { j["buildings"][1].erase("position"); },
       "town.json: buildings[1].position: missing"},
      {"no player spawn", [](json& j) { j["playerSpawns"] = json::array(); },
       "town.json: playerSpawns: need at least 1, found 0"},
      {"bad vector",
       [](json& j) {
         j["spawnPoints"][0] = json::array({1, 2});
       },
       "town.json: spawnPoints[0]: must be an array of 3 numbers [x, y, z]"},
      {"negative match time", [](json& j) { j["matchTime"] = -5; },
       "town.json: matchTime: must be above 0 seconds"},
  };
  for (const Case& c : cases) {
    json j = shipped();
    c.breakIt(j);
    std::string error;
    auto t = town::parse(j.dump(), "town.json", error);
    EXPECT_FALSE(t) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(TownData, RefusesTextThatIsNotJsonOnOneLine) {
  std::string error;
  EXPECT_FALSE(town::parse("{\"pointslevel\": [50,\n", "mytown.json", error));
  EXPECT_EQ(error.rfind("mytown.json: not valid JSON", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(TownData, MissingFileIsNamedWithAHint) {
  std::string error;
  EXPECT_FALSE(town::load("/nonexistent/dir/town.json", error));
  EXPECT_EQ(error, "/nonexistent/dir/town.json: cannot be opened (check the path and its read permission)");
  EXPECT_FALSE(town::load("/", error));
  EXPECT_EQ(error, "/: is a folder; give the path of a town file (.json)");
}
