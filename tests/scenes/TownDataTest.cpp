/*
 * Feeds town descriptions to the town reader and checks that the built-in one is accepted and that
 * broken ones are refused with a precise one-line message. The table tests parse the embedded JSON
 * afresh, break one thing in it, dump it back to text and hand it to town::parse, so the message
 * can be traced to that single change. Other tests pass raw text that a JSON object could not
 * hold, or give paths to town::load. Both functions report a refusal through a false result and
 * put the reason in the caller's error string.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "scenes/TownData.h"

namespace town {
// Declared here by hand, so its type and namespace must match the definition or the tests will not
// link.
extern const std::string_view embeddedTownJson;
}

using nlohmann::json;

namespace {
// Parses anew on every call, so a caller may damage its copy freely. Malformed embedded text makes
// json::parse throw, which fails the calling test.
json shipped() {
  return json::parse(town::embeddedTownJson);
}
}  // namespace

TEST(TownData, ShippedTownMeetsEveryRuleAndTheDesignersTargets) {
  const town::TownData& t = town::defaults();
  EXPECT_EQ(t.matchTime, 120);
  // An assertion rather than an expectation, because the next lines index the table and must not
  // run on a short one.
  ASSERT_GE(t.pointslevel.size(), 7u);
  EXPECT_EQ(t.pointslevel[0], 14);
  EXPECT_EQ(t.pointslevel[1], 30);
  EXPECT_GE(t.spawnPoints.size(), 20u);
  EXPECT_GE(t.playerSpawns.size(), 4u);
  // One spawn point needs no opponent name, so 22 points are served by 21 names.
  EXPECT_GE(t.enemyNames.size(), t.spawnPoints.size() - 1);
  EXPECT_EQ(t.buildings.size(), 112u);
  EXPECT_GE(t.skins.size(), 4u);
}

// Some expected messages quote figures taken from the shipped town, such as 21 names for its 22
// spawn points. Changing that town can therefore require new text here.
TEST(TownData, RefusesEachBrokenRuleWithOneLineNamingTheFieldAndTheRule) {
  struct Case {
    const char* what;
    // Edits the parsed copy in place. The non-const operator[] of the JSON library adds absent
    // keys and pads short arrays with null, so a case aimed at an entry the town lacks would break
    // some other rule instead.
    std::function<void(json&)> breakIt;
    std::string message;
  };
  const Case cases[] = {
      {"too few spawn points",
       [](json& j) {
         // Six well-formed vectors, for which the shipped names are more than enough, so the
         // minimum count is the one rule broken.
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
         // The step from 50 to 120 is fine and the repeated 120 is not: the table must rise
         // strictly, and the message names the later entry, index 2.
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
         // With a component missing, the message names the whole vector rather than one
         // coordinate.
         j["spawnPoints"][0] = json::array({1, 2});
       },
       "town.json: spawnPoints[0]: must be an array of 3 numbers [x, y, z]"},
      {"negative match time", [](json& j) { j["matchTime"] = -5; },
       "town.json: matchTime: must be above 0 seconds"},
      {"corners rounded past the middle", [](json& j) { j["ground"]["cornerRadius"] = 60; },
       "town.json: ground.cornerRadius: must lie in [0, 56], found 60"},
      // A misspelt or unknown key would be passed over and its default played; a species the game
      // does not draw would play as a bare box.
      {"misspelt top-level key", [](json& j) { j["matchTlme"] = 30; },
       "town.json: matchTlme: is not a town field (did you mean matchTime?)"},
      {"unknown key in a building", [](json& j) { j["buildings"][3]["colour"] = "red"; },
       "town.json: buildings[3].colour: is not a town field"},
      {"misspelt key in the ads", [](json& j) { j["ads"]["fillRat"] = 1; },
       "town.json: ads.fillRat: is not a town field (did you mean fillRate?)"},
      {"misspelt key in a spawn", [](json& j) { j["playerSpawns"][0]["rotaton"] = 90; },
       "town.json: playerSpawns[0].rotaton: is not a town field (did you mean rotation?)"},
      {"unknown skin species", [](json& j) { j["skins"][1]["species"] = "foxx"; },
       "town.json: skins[1].species: must be one of bear, fox, pig, cat, dog, bunny, found \"foxx\""},
      {"unknown opponent species", [](json& j) { j["opponentSpecies"][2] = "dragon"; },
       "town.json: opponentSpecies[2]: must be one of bear, fox, pig, cat, dog, bunny, found \"dragon\""},
  };
  for (const Case& c : cases) {
    json j = shipped();
    c.breakIt(j);
    std::string error;
    // Dumping to text sends the case through the same entry point as a real file's contents.
    auto t = town::parse(j.dump(), "town.json", error);
    EXPECT_FALSE(t) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(TownData, RefusesTextThatIsNotJsonOnOneLine) {
  std::string error;
  EXPECT_FALSE(town::parse("{\"pointslevel\": [50,\n", "mytown.json", error));
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // message is left open because it may carry the JSON library's own wording.
  EXPECT_EQ(error.rfind("mytown.json: not valid JSON", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(TownData, MissingFileIsNamedWithAHint) {
  std::string error;
  EXPECT_FALSE(town::load("/nonexistent/dir/town.json", error));
  EXPECT_EQ(error, "/nonexistent/dir/town.json: cannot be opened (check the path and its read permission)");
  // The error string still holds the previous message, so load has to replace it, not append to
  // it.
  EXPECT_FALSE(town::load("/", error));
  EXPECT_EQ(error, "/: is a folder; give the path of a town file (.json)");
}

TEST(TownData, RefusesValuesPastTheirBoundsNamingTheBound) {
  struct Case {
    const char* what;
    std::function<void(json&)> breakIt;
    std::string message;
  };
  // The large values are picked to catch a conversion made before the range check. 4294967297 is
  // 2^32 + 1 and would shrink to a valid health of 1 in 32 bits; 18446744073709551615 would turn
  // into -1 as a signed 64-bit number; 1e39 is beyond the largest float, about 3.4e38. The last
  // case expects control characters to be written as escapes and the long value to be cut short.
  const Case cases[] = {
      {"endless match", [](json& j) { j["matchTime"] = 1e30; },
       "town.json: matchTime: must lie in [0, 3600], found 1e+30"},
      {"huge villager groups", [](json& j) { j["villagerGroup"]["count"] = 2000000000; },
       "town.json: villagerGroup.count: must be at most 20, found 2000000000"},
      {"health past 32 bits", [](json& j) { j["buildings"][0]["health"] = 4294967297LL; },
       "town.json: buildings[0].health: must be at most 1000000, found 4294967297"},
      {"health past 64 bits", [](json& j) { j["buildings"][0]["health"] = 18446744073709551615ULL; },
       "town.json: buildings[0].health: must be at most 1000000, found 18446744073709551615"},
      {"negative price", [](json& j) { j["skins"][0]["price"] = -1; },
       "town.json: skins[0].price: must be at least 0, found -1"},
      {"position past a float", [](json& j) { j["spawnPoints"][2][0] = 1e39; },
       "town.json: spawnPoints[2][0]: must lie in [-5000, 5000], found 1e+39"},
      {"building wider than the world", [](json& j) { j["buildings"][1]["size"][0] = 1e9; },
       "town.json: buildings[1].size[0]: must lie in [0, 2000], found 1e+09"},
      {"ad that takes a day to load", [](json& j) { j["ads"]["loadSeconds"] = 86400; },
       "town.json: ads.loadSeconds: must lie in [0, 60], found 86400"},
      {"too many buildings",
       [](json& j) {
         // A copy, taken before the next line empties the array it comes from.
         json b = j["buildings"][0];
         j["buildings"] = json::array();
         // 1001 is one past the limit, and the entries repeat a valid building, so the count alone
         // is at fault.
         for (int i = 0; i < 1001; ++i) j["buildings"].push_back(b);
       },
       "town.json: buildings: must have at most 1000 entries, found 1001"},
      {"hostile banner position",
       [](json& j) { j["ads"]["bannerPosition"] = "left\n\x1b[2J" + std::string(200, 'x'); },
       "town.json: ads.bannerPosition: must be top, bottom, custom or none, found "
       "\"left\\n\\x1b[2Jxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026\""},
  };
  for (const Case& c : cases) {
    json j = shipped();
    c.breakIt(j);
    std::string error;
    EXPECT_FALSE(town::parse(j.dump(), "town.json", error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(TownData, RefusesHostileTextEarlyOnOneShortLine) {
  std::string shippedText(town::embeddedTownJson);
  struct Case {
    const char* what;
    // Raw text instead of an edit to a JSON object, since these inputs cannot be produced by
    // dumping one.
    std::string text;
    std::string start;
  };
  std::string overflow = shippedText;
  // 16 is the length of the text being replaced, quotes included. If the shipped town no longer
  // contains exactly that text, find returns npos and replace throws.
  overflow.replace(overflow.find("\"matchTime\": 120"), 16, "\"matchTime\": 1e400");
  // In the nesting case the brackets at bytes 0 to 31 reach the permitted depth of 32, and the one
  // at byte 32 exceeds it. The size case is 5 * 1048576 = 5242880 bytes against a limit of 4 *
  // 1048576 = 4194304.
  const Case cases[] = {
      {"number beyond a double", overflow, "town.json: not valid JSON ("},
      {"deep nesting", std::string(1'000'000, '['),
       "town.json: nests arrays and objects more than 32 deep (at byte 32)"},
      {"too large", std::string(5u << 20, ' '),
       "town.json: is 5242880 bytes; a town file holds at most 4194304 bytes"},
      {"bad token a megabyte long", "{\"a\": \"" + std::string(1 << 20, 'x') + "\x01\"}",
       "town.json: not valid JSON ("},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(town::parse(c.text, "town.json", error)) << c.what;
    EXPECT_EQ(error.rfind(c.start, 0), 0u) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    // A parser message that quoted the megabyte-long token in full would fail here.
    EXPECT_LT(error.size(), 300u) << c.what;
  }
}

// This device yields zero bytes without end, so load has to stop reading by its own count; waiting
// for the end of the file would hang the test. The message gives no actual size, unlike the one
// from parse.
TEST(TownData, EndlessFileIsRefusedAfterTheSizeLimit) {
  std::string error;
  EXPECT_FALSE(town::load("/dev/zero", error));
  EXPECT_EQ(error, "/dev/zero: is larger than 4194304 bytes; a town file is far smaller");
}
