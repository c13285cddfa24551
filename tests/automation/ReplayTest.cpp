/*
 * Records whole bot matches headlessly and checks that a recording survives its text form and
 * replays to the same standings. The main path runs from recordBotMatch through format and
 * parseRecording to replayHeadless, whose return code and two streams are then compared. Other
 * cases skip the match: they feed hand-built recordings, towns or broken texts straight to the
 * parser, the town check and the standings printer. Recording and replay must be given the same
 * town, which is why both take shortTown().
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "automation/Autoplay.h"
#include "automation/Replay.h"
#include "platform/core/HeadlessRunner.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

using namespace automation;

namespace town {
// A const at namespace scope has internal linkage by default; extern makes this name refer to the
// definition in another translation unit.
extern const std::string_view embeddedTownJson;
}

namespace {

/// The built-in town with a short match, so that a whole match takes a moment.
const town::TownData& shortTown() {
  // Built on the first call and then shared, so the returned reference stays valid for the whole
  // run.
  static const town::TownData t = [] {
    town::TownData d = town::defaults();
    // Only this field changes after defaults() returns; the digest keeps the value it was given
    // there.
    d.matchTime = 8;
    return d;
  }();
  return t;
}

/// A whole bot match on `town`, recorded as play --headless --record records it.
Recording recordBotMatch(uint64_t seed, const town::TownData& town) {
  // The order matters: the preferences are set before the recorder is built, so that it can take
  // them as the recorded profile, and the recorder exists before the scene loads, so that it
  // misses no input from the first frame on.
  mt::HeadlessRunner runner(seed);
  mt::Runtime& rt = runner.runtime();
  rt.prefs().setString("PlayerName", "Tester \"T\"");  // quotes survive the file
  rt.prefs().setInt("coins", 450);
  game::install(rt, town);
  Recorder recorder(rt, town, seed, runner.frameTime(), game::kGameScene);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  // The last argument leaves 120 beyond the match time, so 8 + 120 = 128 for the short town.
  playToTheEnd(rt, runner.frameTime(), town.matchTime + 120);
  return recorder.finish();
}

}  // namespace

TEST(Replay, RecordedBotMatchReplaysThroughItsFileToTheSameStandings) {
  Recording recorded = recordBotMatch(5, shortTown());
  // Fatal, because front() on an empty vector below would be undefined.
  ASSERT_FALSE(recorded.standings.empty());
  ASSERT_TRUE(recorded.standings.front().isPlayer || recorded.standings.size() > 1);
  EXPECT_GT(recorded.inputs.size(), 3u) << "the start press and the bot's drags";

  std::string error;
  auto read = parseRecording(format(recorded), "match.replay", error);
  ASSERT_TRUE(read) << error;
  // Comparing the two texts covers every field that format writes, without needing an equality
  // operator on Recording.
  EXPECT_EQ(format(*read), format(recorded));

  std::ostringstream out, err;
  EXPECT_EQ(replayHeadless(*read, shortTown(), out, err), 0) << err.str();
  std::ostringstream expected;
  printStandings(expected, recorded.standings);
  // The whole output is compared, so a replay may print nothing to out besides the standings
  // table.
  EXPECT_EQ(out.str(), expected.str());
  EXPECT_NE(out.str().find("Tester \"T\""), std::string::npos) << "the recorded profile's name";
}

TEST(Replay, AReplayThatDriftsFromItsRecordingSaysSo) {
  Recording r = recordBotMatch(5, shortTown());
  std::ostringstream out, err;

  // Each variant is a copy with one change, so the recording r itself stays intact for the next
  // one.
  Recording otherSeed = r;
  otherSeed.seed = 6;
  EXPECT_EQ(replayHeadless(otherSeed, shortTown(), out, err), 1);
  EXPECT_NE(err.str().find("other standings"), std::string::npos) << err.str();

  Recording lostButton = r;
  // Inputs must stay in frame order, and frame 0 can only go at the front.
  lostButton.inputs.insert(lostButton.inputs.begin(),
                           Recording::Input{0, mt::InputEvent::Kind::Click, {}, "Nowhere/Start", 0, {}});
  // Empties the text of the first replay, so that the search below can only find a message from
  // this one.
  err.str("");
  EXPECT_EQ(replayHeadless(lostButton, shortTown(), out, err), 1);
  EXPECT_NE(err.str().find("frame 0: no button \"Nowhere/Start\""), std::string::npos) << err.str();
}

TEST(Replay, IsRefusedOnAnotherTownButNotOnTheSameTownLaidOutDifferently) {
  nlohmann::json doc = nlohmann::json::parse(town::embeddedTownJson);
  std::string error;
  auto a = town::parse(doc.dump(), "a.json", error);
  auto b = town::parse(doc.dump(4), "b.json", error);
  // Changed after a and b were parsed, so only c differs in content; a and b differ in whitespace
  // alone, one compact and one indented by four.
  doc["matchTime"] = 61;
  auto c = town::parse(doc.dump(), "c.json", error);
  ASSERT_TRUE(a && b && c) << error;
  EXPECT_EQ(a->digest, town::defaults().digest);
  EXPECT_EQ(a->digest.size(), 16u);
  EXPECT_EQ(a->digest, b->digest);
  EXPECT_NE(a->digest, c->digest);

  // The town check needs only the digest, so the rest of the recording stays at its defaults.
  Recording r;
  r.townDigest = a->digest;
  EXPECT_TRUE(sameTown(r, *b, "m.replay", error));
  EXPECT_FALSE(sameTown(r, *c, "m.replay", error));
  EXPECT_EQ(error, "m.replay: recorded on the town with digest " + a->digest +
                       ", but this town's digest is " + c->digest +
                       "; give the recording's town with --town");
}

TEST(Replay, EveryKindOfInputSurvivesTheFile) {
  using K = mt::InputEvent::Kind;
  Recording r;
  r.seed = 12;
  r.townDigest = "00112233aabbccdd";
  // One thirtieth has no finite decimal form, so the text can only hold a rounded value.
  r.frameTime = 1.0 / 30.0;
  r.scene = game::kSplashScene;
  r.screenWidth = 540;
  r.screenHeight = 960;
  r.adsEndThemselves = false;
  // The quote marks and the hash inside the name must come back as plain characters of the text.
  r.profile = {{"coins", false, -5, {}}, {"Bronze 1", false, 1, {}}, {"PlayerName", true, 0, "a \"b\" #c"}};
  // Frames may repeat but not go back: 1, 1, 2, 2, 3, then four inputs on 4, then 5 and 6.
  r.inputs = {{1, K::PointerDown, {540.25f, 960.5f}, {}, 0, {}},
              {1, K::PointerMove, {0.1f, 1e-7f}, {}, 0, {}},
              {2, K::PointerUp, {3, 4}, {}, 0, {}},
              {2, K::Click, {}, "Canvas/Shop/Buy", 2, {}},
              {3, K::Submit, {}, "Canvas/Menu/Name", 0, "#1"},
              {4, K::AdClose, {}, {}, 0, {}},
              {4, K::AdSkip, {}, {}, 0, {}},
              {4, K::AdFinish, {}, {}, 0, {}},
              {5, K::AdTap, {}, {}, 0, {}},
              {6, K::Screen, {720, 1280}, {}, 0, {}}};
  r.endFrame = 9;
  r.standings = {{1, "a \"b\" #c", 40, 3, true}, {2, "Toast", 12, 1, false}};
  std::string error;
  auto back = parseRecording(format(r), "r.replay", error);
  ASSERT_TRUE(back) << error;
  // Equal texts cannot reveal something that format leaves out or rounds the same way twice, so
  // the checks below read the parsed fields directly.
  EXPECT_EQ(format(*back), format(r));
  EXPECT_EQ(back->inputs[1].position.y, 1e-7f);
  EXPECT_EQ(back->inputs[3].ordinal, 2);
  EXPECT_EQ(back->inputs[4].text, "#1");
  EXPECT_TRUE(back->profile[2].isText);
  EXPECT_FALSE(back->adsEndThemselves);
  EXPECT_TRUE(sameStandings(back->standings, r.standings));
}

TEST(Replay, ABrokenFileIsRefusedWithItsLine) {
  const std::string head = "munchtown-replay 1\nseed 3\ntown 00112233aabbccdd\n";
  struct Case {
    std::string text, error;
  };
  // Faults tied to a line carry its number after the file name; those of the whole text, such as a
  // missing end line, do not.
  const Case cases[] = {
      {"", "m.replay: empty; not a Munch Town recording"},
      {"seed 3\n", "m.replay:1: not a Munch Town recording (it must begin with munchtown-replay)"},
      {"munchtown-replay 2\n", "m.replay:1: recording format 2 is not known; this game reads format 1"},
      {"munchtown-replay 1\nseed x\n", "m.replay:2: seed needs one whole number"},
      {head + "frame-time 0\n", "m.replay:4: frame-time needs seconds above 0 and at most 0.1"},
      {head + "10 down 5\n", "m.replay:4: down needs x and y in pixels"},
      {head + "10 click Start\nend 20\n", "m.replay:4: click needs the quoted path of a button"},
      {head + "10 type \"A/B\"\n",
       "m.replay:4: type needs the quoted path of a text field and the quoted text"},
      {head + "10 ad open\n", "m.replay:4: ad needs close, skip, finish or tap"},
      {head + "10 jump\n", "m.replay:4: \"jump\" is not a known input"},
      {head + "10 up 1 1\n5 up 1 1\n", "m.replay:5: inputs must come in frame order"},
      {head + "10 click \"A\n", "m.replay:4: a quoted text has no closing quote"},
      {head + "wind 3\n", "m.replay:4: \"wind\" is not a known line"},
      {head, "m.replay: incomplete recording: needs an end line"},
      {head + "30 up 1 1\nend 20\n", "m.replay: an input comes after the end frame"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseRecording(c.text, "m.replay", error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(Standings, NamesAreCutBetweenCharactersAndTheirControlsEscaped) {
  struct Case {
    std::string name, column;
  };
  // The column is 20 characters wide, counted in code points rather than bytes: 21 bears become 19
  // and an ellipsis. Escapes count as they are printed, so the last name takes 3 + 2 + 4 + 3 + 4 =
  // 16 places and gets 4 spaces.
  const Case cases[] = {
      {"Bea", "Bea                 "},
      {"\u00c9l\u00e9onore-Be\u00e4trice von Hohenzollern", "\u00c9l\u00e9onore-Be\u00e4trice v\u2026"},
      {std::string(10000, 'z'), std::string(19, 'z') + "\u2026"},
      {"\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B"
       "\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B"
       "\U0001F43B",
       "\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B"
       "\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\U0001F43B\u2026"},
      {"Rex\n\x1b[2Jwins", "Rex\\n\\x1b[2Jwins    "},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    printStandings(out, {{1, c.name, 12, 2, false}});
    EXPECT_EQ(out.str(), "Place  Name                 Points  Level\n    1  " + c.column + "     12      2\n")
        << c.name;
  }
}
