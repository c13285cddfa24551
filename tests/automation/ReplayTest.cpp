/*
 * Checks that a match recorded in a headless run can be written to text, read back and played
 * again to the same standings, and that damaged or foreign recordings are refused with exact
 * messages. The match tests share one path: a runner and its runtime are set up from a seed, the
 * game is installed, a Recorder is attached before the scene loads, frames run, and finish() gives
 * the Recording that format(), parseRecording() and replayHeadless() then work on. Town, seed and
 * frame time must agree between the two runs, so the recordings here use one shared short town.
 * The later tests run no game: they feed hand-written recordings to the parser, compare its line
 * table with the README and check the layout of the standings.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "automation/Autoplay.h"
#include "automation/Replay.h"
#include "hud/PauseMenu.h"
#include "platform/core/HeadlessRunner.h"
#include "progression/Profile.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

using namespace automation;

namespace town {
// Declared here by hand; the town digest test needs the raw JSON text so that it can lay it out
// anew and change one value.
extern const std::string_view embeddedTownJson;
}

namespace {

/// The built-in town with a short match, so that a whole match takes a moment.
const town::TownData& shortTown() {
  // Built once, on the first call, so the reference handed out stays valid for the whole program
  // and recording and replay see the same town.
  static const town::TownData t = [] {
    town::TownData d = town::defaults();
    // Only this member of the copy changes. The digest copied along with it stays the one
    // defaults() gave, so that digest alone does not tell this town from the default one.
    d.matchTime = 8;
    return d;
  }();
  return t;
}

/// A whole bot match on `town`, recorded as play --headless --record records it.
Recording recordBotMatch(uint64_t seed, const town::TownData& town, BotKind bot = BotKind::Greedy) {
  // One seed goes to the runner, the Recorder and the bot's run, so a call with the same arguments
  // sets up the same match. The runner is declared before the Recorder and so outlives it; the
  // Recorder was given the runner's runtime.
  mt::HeadlessRunner runner(seed);
  mt::Runtime& rt = runner.runtime();
  // The profile is filled before the game is installed and the Recorder is made, so both start
  // from these values rather than from an empty profile.
  rt.prefs().setString("PlayerName", "Tester \"T\"");  // quotes survive the file
  rt.prefs().setInt("coins", 450);
  game::install(rt, town);
  // Made before the scene is loaded, so that the recording covers the run from its first frame.
  Recorder recorder(rt, town, seed, runner.frameTime(), game::kGameScene);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  // The run is given 120 seconds on top of the match time, 128 for the short town, which leaves
  // room for what comes before and after the match itself.
  playToTheEnd(rt, runner.frameTime(), town.matchTime + 120, bot, {}, seed);
  return recorder.finish();
}

}  // namespace

// Goes the whole way through the text form: the recording that is replayed is the one parsed back,
// not the one held in memory.
TEST(Replay, RecordedBotMatchReplaysThroughItsFileToTheSameStandings) {
  Recording recorded = recordBotMatch(5, shortTown());
  // Must stop the test when it fails, since front() on an empty list is undefined.
  ASSERT_FALSE(recorded.standings.empty());
  ASSERT_TRUE(recorded.standings.front().isPlayer || recorded.standings.size() > 1);
  EXPECT_GT(recorded.inputs.size(), 3u) << "the start press and the bot's drags";

  std::string error;
  auto read = parseRecording(format(recorded), "match.replay", error);
  ASSERT_TRUE(read) << error;
  // Comparing the two texts covers whatever format() writes without needing an equality operator
  // for Recording.
  EXPECT_EQ(format(*read), format(recorded));

  std::ostringstream out, err;
  // On success the replay writes just the standings table to its output stream, which is why the
  // whole of it can be compared with printStandings() below.
  EXPECT_EQ(replayHeadless(*read, shortTown(), out, err), 0) << err.str();
  std::ostringstream expected;
  printStandings(expected, recorded.standings);
  EXPECT_EQ(out.str(), expected.str());
  EXPECT_NE(out.str().find("Tester \"T\""), std::string::npos) << "the recorded profile's name";
}

TEST(Replay, APlayerTierMatchReplaysWithoutItsBot) {
  // The tiers' lapses come from a random source of their own: the game's draws are the same
  // with the bot or without it, so the recording alone replays the match.
  for (BotKind bot : {BotKind::Novice, BotKind::Expert}) {
    // The kind of bot is not handed to replayHeadless(); it gets the recorded inputs and the town,
    // and must reach the same table from those.
    Recording recorded = recordBotMatch(7, shortTown(), bot);
    std::ostringstream out, err, expected;
    EXPECT_EQ(replayHeadless(recorded, shortTown(), out, err), 0) << nameOf(bot) << ": " << err.str();
    printStandings(expected, recorded.standings);
    EXPECT_EQ(out.str(), expected.str()) << nameOf(bot);
  }
}

TEST(Replay, AReplayThatDriftsFromItsRecordingSaysSo) {
  Recording r = recordBotMatch(5, shortTown());
  std::ostringstream out, err;

  // The inputs and digests stay those of seed 5 while the game runs on seed 6, so the very first
  // digest, taken at frame 1, already disagrees.
  Recording otherSeed = r;
  otherSeed.seed = 6;
  EXPECT_EQ(replayHeadless(otherSeed, shortTown(), out, err), 1);
  EXPECT_NE(err.str().find("parted from the recording at second 0 (frame 1): "), std::string::npos)
      << err.str();

  // Without digests (an older recording) only the end result can tell.
  Recording noDigests = otherSeed;
  noDigests.digests.clear();
  // The stream gathers text over several replays; emptied here, it holds only what the next replay
  // says.
  err.str("");
  EXPECT_EQ(replayHeadless(noDigests, shortTown(), out, err), 1);
  EXPECT_NE(err.str().find("other standings"), std::string::npos) << err.str();

  Recording lostButton = r;
  // Put at the front with frame 0 so that the inputs stay in frame order. No button has this path,
  // so the replay must stop there and name it instead of passing over the press.
  lostButton.inputs.insert(lostButton.inputs.begin(),
                           Recording::Input{0, mt::InputEvent::Kind::Click, {}, "Nowhere/Start", 0, {}});
  err.str("");
  EXPECT_EQ(replayHeadless(lostButton, shortTown(), out, err), 1);
  EXPECT_NE(err.str().find("frame 0: no button \"Nowhere/Start\""), std::string::npos) << err.str();
}

// One recording is made and then altered in one digest at a time. The inputs stay untouched, so
// the replayed game is the true one and the altered digest is what it parts from.
TEST(Replay, TheFirstDigestThatDiffersNamesItsSecondAndWhatDiffers) {
  const Recording r = recordBotMatch(5, shortTown());
  // Guards the indexes used below, the highest of which is 7. Index and second are the same
  // number, because the first digest is for second 0.
  ASSERT_GT(r.digests.size(), 8u);
  struct Case {
    const char* name;
    std::function<void(Recording&)> change;
    std::string said;  // the drift, as the replay words it
  };
  // At 60 frames a second the digest of second s falls on frame 60 * s + 1, so second 7 is frame
  // 421 and second 3 is frame 181. Flipping the lowest bit with ^= 1 is sure to change a value,
  // whatever it was. The level message names the replay's own level first and the recorded one,
  // here the altered 9, second.
  const Case cases[] = {
      {"one animal's points", [](Recording& c) { c.digests[6].animals[1].points += 5; }, "second 6 (frame"},
      {"the player's place", [](Recording& c) { c.digests[7].animals[0].place ^= 1; },
       "second 7 (frame 421): the player's animal (Tester \"T\") stands elsewhere than in the recording"},
      {"the random source", [](Recording& c) { c.digests[3].random ^= 1; },
       "second 3 (frame 181): the random source has drawn otherwise than in the recording"},
      {"the villagers", [](Recording& c) { c.digests[4].bodies ^= 1; },
       "second 4 (frame 241): a villager or another body stands elsewhere than in the recording"},
      {"a level", [](Recording& c) { c.digests[2].animals[0].level = 9; },
       "second 2 (frame 121): the player's animal (Tester \"T\") is at level 1 where the recording had level "
       "9"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that an earlier change cannot be the first difference found
    // in a later one.
    Recording changed = r;
    c.change(changed);
    std::ostringstream out, err;
    EXPECT_EQ(replayHeadless(changed, shortTown(), out, err), 1) << c.name;
    EXPECT_NE(err.str().find("parted from the recording at " + c.said), std::string::npos)
        << c.name << ": " << err.str();
  }
}

// Runs the frames by hand instead of through playToTheEnd(), because the pause has to fall on
// known frames.
TEST(Replay, TheBackKeyAndLeavingTheWindowAreRecordedAndReplayed) {
  using K = mt::InputEvent::Kind;
  for (K kind : {K::Back, K::Away}) {
    // Lives outside the inner block, so the recording runner and its Recorder are gone before the
    // replay starts.
    Recording recorded;
    {
      mt::HeadlessRunner runner(9);
      mt::Runtime& rt = runner.runtime();
      game::install(rt, shortTown());
      Recorder recorder(rt, shortTown(), 9, runner.frameTime(), game::kGameScene);
      rt.scenes().loadNow(rt.scene(), game::kGameScene);
      Autoplay bot(rt);
      // Frames 0 to 299 are played by the bot, 300 to 339 pass in the pause, and from 340 on the
      // bot plays again.
      for (int f = 0; f < 400; ++f) {
        // In the match, the key (or the window going away) pauses it for a while; the key then
        // resumes, as the window's own input would.
        if (f == 300) (kind == K::Back ? PauseMenu::backKey : PauseMenu::windowAway)(rt);
        if (f == 340) PauseMenu::backKey(rt);
        // The bot acts before the frame is run, so its input belongs to that frame. It is held
        // back during the pause, so that the key at frame 340 is what ends it.
        if (f < 300 || f >= 340) bot.beforeFrame();
        rt.frame(runner.frameTime());
      }
      // 400 frames are about 6.67 seconds, but the 40 paused ones add nothing to the game's time,
      // which ends near 6.0. That is below the limit of about 6.17; without a working pause it
      // would be 6.67 and fail.
      ASSERT_LT(rt.time(), 400 * runner.frameTime() - 0.5) << "the match stood still while paused";
      recorded = recorder.finish();
    }
    // Counts only the kind under test. The resuming key is a Back in both rounds, so in the Away
    // round it must not be taken for the window leaving.
    size_t kept = 0;
    for (const Recording::Input& in : recorded.inputs) kept += in.kind == kind ? 1 : 0;
    EXPECT_GE(kept, 1u);
    std::string error;
    auto read = parseRecording(format(recorded), "p.replay", error);
    ASSERT_TRUE(read) << error;
    std::ostringstream out, err;
    EXPECT_EQ(replayHeadless(*read, shortTown(), out, err), 0) << err.str();
  }
}

TEST(Replay, TheSettingsTheMatchWasRecordedWithComeBackInTheReplay) {
  // Each switch set away from its default: the replay must not fall back to the default.
  const profile::IntKey settings[] = {profile::SoundOn, profile::MusicOn, profile::VibrationOn,
                                      profile::ReducedMotion};
  Recording recorded;
  {
    mt::HeadlessRunner runner(4);
    mt::Runtime& rt = runner.runtime();
    // Picks the opposite of the default: a setting with fallback 1 is stored as 0, one with
    // fallback 0 as 1. It has to happen before the Recorder is made.
    for (const profile::IntKey& k : settings) rt.prefs().setInt(k.key, k.fallback > 0 ? 0 : 1);
    game::install(rt, shortTown());
    Recorder recorder(rt, shortTown(), 4, runner.frameTime(), game::kGameScene);
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
    // Half a second is enough here: the settings are under test, and no match has to end.
    runner.runFrames(30);
    recorded = recorder.finish();
  }
  std::string error;
  auto read = parseRecording(format(recorded), "settings.replay", error);
  ASSERT_TRUE(read) << error;
  // A new runner without the changed settings. Only prepare() is called on it, so what is read
  // below can come from nowhere but the recording.
  mt::HeadlessRunner replay(4);
  prepare(replay.runtime(), *read);
  // A setting missing from the recording would read as its fallback, which by construction differs
  // from the expected value, so a lost setting cannot pass unnoticed.
  for (const profile::IntKey& k : settings)
    EXPECT_EQ(replay.runtime().prefs().getInt(k.key, k.fallback), k.fallback > 0 ? 0 : 1) << k.key;
}

TEST(Replay, AStreamedRecordingIsReadableAsCutWhileItsRunGoesOn) {
  const std::string path = ::testing::TempDir() + "streamed.replay";
  // Opens the file anew on each call, so it sees what has really reached the file and not what the
  // Recorder still holds.
  auto contents = [&] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::string error, midway;
  {
    mt::HeadlessRunner runner(5);
    mt::Runtime& rt = runner.runtime();
    game::install(rt, shortTown());
    Recorder recorder(rt, shortTown(), 5, runner.frameTime(), game::kGameScene);
    // Streaming starts before the scene loads, so the file begins with the run's first frame.
    ASSERT_TRUE(recorder.streamTo(path, error)) << error;
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
    Autoplay bot(rt);
    // 500 frames are a little over 8 seconds, so the run stops between two digests: the last is at
    // frame 481 and the next would be at 541.
    for (int f = 0; f < 500; ++f) {
      bot.beforeFrame();
      rt.frame(runner.frameTime());
    }
    midway = contents();  // what a kill now would leave: everything up to the last whole second
    // Closed, it is the whole recording, the same as finish() gives.
    ASSERT_TRUE(recorder.close(error)) << error;
    EXPECT_EQ(contents(), format(recorder.finish()));
  }
  // The text taken midway has no end line. The parser must accept it and mark it as cut instead of
  // refusing it.
  auto cut = parseRecording(midway, "streamed.replay", error);
  ASSERT_TRUE(cut) << error;
  EXPECT_TRUE(cut->cut);
  // Seconds 0 to 8, at frames 1, 61 and so on up to 481. The stream ends with a whole second, so
  // that last digest's frame is also the end frame.
  EXPECT_EQ(cut->digests.size(), 9u);
  EXPECT_EQ(cut->endFrame, cut->digests.back().frame);
  std::ostringstream out, err;
  // A cut recording has no standings to compare with, so even a replay that agrees up to the cut
  // must not report success.
  EXPECT_EQ(replayHeadless(*cut, shortTown(), out, err, "streamed.replay"), kReplayBroken);
  EXPECT_NE(err.str().find("streamed.replay: cut at frame " + std::to_string(cut->endFrame)),
            std::string::npos)
      << err.str();
}

TEST(Replay, IsRefusedOnAnotherTownButNotOnTheSameTownLaidOutDifferently) {
  nlohmann::json doc = nlohmann::json::parse(town::embeddedTownJson);
  std::string error;
  auto a = town::parse(doc.dump(), "a.json", error);
  // The same document, indented by four instead of compact: the digest must depend on the content
  // and not on the white space.
  auto b = town::parse(doc.dump(4), "b.json", error);
  // Changed only after the first two towns were parsed, so this one value is all that sets the
  // third apart.
  doc["matchTime"] = 61;
  auto c = town::parse(doc.dump(), "c.json", error);
  ASSERT_TRUE(a && b && c) << error;
  EXPECT_EQ(a->digest, town::defaults().digest);
  EXPECT_EQ(a->digest.size(), 16u);
  EXPECT_EQ(a->digest, b->digest);
  EXPECT_NE(a->digest, c->digest);

  // Only the digest is filled in, since the comparison of towns is meant to rest on it.
  Recording r;
  r.townDigest = a->digest;
  EXPECT_TRUE(sameTown(r, *b, "m.replay", error));
  EXPECT_FALSE(sameTown(r, *c, "m.replay", error));
  EXPECT_EQ(error, "m.replay: recorded on the town with digest " + a->digest +
                       ", but this town's digest is " + c->digest +
                       "; give the recording's town with --town");
}

// Filled in by hand, because a bot match would not produce all these kinds of input. The values
// are chosen to be awkward to write as text.
TEST(Replay, EveryKindOfInputSurvivesTheFile) {
  using K = mt::InputEvent::Kind;
  Recording r;
  r.seed = 12;
  r.townDigest = "00112233aabbccdd";
  r.frameTime = 1.0 / 30.0;
  r.scene = game::kSplashScene;
  r.screenWidth = 540;
  r.screenHeight = 960;
  r.adsEndThemselves = false;
  // The fields are key, whether it is a text, number and text. A key with a space and a text with
  // quotes and a # must each come back as one piece.
  r.profile = {{"coins", false, -5, {}}, {"Bronze 1", false, 1, {}}, {"PlayerName", true, 0, "a \"b\" #c"}};
  // The fields are frame, kind, position, path, ordinal and text. Several inputs share a frame, so
  // their order within it has to survive as well.
  r.inputs = {{1, K::PointerDown, {540.25f, 960.5f}, {}, 0, {}},
              {1, K::PointerMove, {0.1f, 1e-7f}, {}, 0, {}},
              {2, K::PointerUp, {3, 4}, {}, 0, {}},
              {2, K::Click, {}, "Canvas/Shop/Buy", 2, {}},
              {3, K::Submit, {}, "Canvas/Menu/Name", 0, "#1"},
              {4, K::AdClose, {}, {}, 0, {}},
              {4, K::AdSkip, {}, {}, 0, {}},
              {4, K::AdFinish, {}, {}, 0, {}},
              {5, K::AdTap, {}, {}, 0, {}},
              {6, K::Screen, {720, 1280}, {}, 0, {}},
              {7, K::Back, {}, {}, 0, {}},
              {8, K::Away, {}, {}, 0, {}}};
  SecondDigest second;
  second.second = 1;
  second.frame = 6;
  second.random = 0xdeadbeef;
  second.bodies = 7;
  second.bodyCount = 12;
  second.animals = {{40, 3, 0x12345678}, {0, 1, 0}};
  r.digests = {second};
  // Must not lie before the last input, at frame 8, or the parser would refuse the file.
  r.endFrame = 9;
  r.standings = {{1, "a \"b\" #c", 40, 3, true}, {2, "Toast", 12, 1, false}};
  std::string error;
  auto back = parseRecording(format(r), "r.replay", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(format(*back), format(r));
  // The text comparison above cannot notice a field that format() leaves out, as it would be
  // missing from both texts. So single fields are checked too, this one for exact equality: the
  // number must be written with enough digits to give the same float back.
  EXPECT_EQ(back->inputs[1].position.y, 1e-7f);
  EXPECT_EQ(back->inputs[3].ordinal, 2);
  EXPECT_EQ(back->inputs[4].text, "#1");
  EXPECT_TRUE(back->profile[2].isText);
  EXPECT_FALSE(back->adsEndThemselves);
  EXPECT_TRUE(sameStandings(back->standings, r.standings));
  EXPECT_EQ(back->inputs[10].kind, K::Back);
  EXPECT_EQ(back->inputs[11].kind, K::Away);
  ASSERT_EQ(back->digests.size(), 1u);
  EXPECT_EQ(back->digests[0], second);
}

TEST(Replay, ABrokenFileIsRefusedWithItsLine) {
  const std::string head = "munchtown-replay 1\nseed 3\ntown 00112233aabbccdd\n";
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"", "m.replay: empty; not a Munch Town recording"},
      {"seed 3\n", "m.replay:1: not a Munch Town recording (it must begin with munchtown-replay)"},
      {"munchtown-replay 3\n", "m.replay:1: recording format 3 is not known; this game reads formats 1 to 2"},
      {"munchtown-replay 1\nseed x\n", "m.replay:2: seed needs one whole number"},
      {head + "frame-time 0\n", "m.replay:4: frame-time needs seconds above 0 and at most 0.1"},
      {head + "10 down 5\n", "m.replay:4: down needs x and y in pixels, each within 1000000 of the origin"},
      {head + "10 click Start\nend 20\n", "m.replay:4: click needs the quoted path of a button"},
      {head + "10 type \"A/B\"\n",
       "m.replay:4: type needs the quoted path of a text field and the quoted text"},
      {head + "10 ad open\n", "m.replay:4: ad needs close, skip, finish or tap"},
      {head + "10 jump\n", "m.replay:4: \"jump\" is not a known input"},
      {head + "10 up 1 1\n5 up 1 1\n", "m.replay:5: inputs must come in frame order"},
      {head + "10 click \"A\n", "m.replay:4: a quoted text has no closing quote"},
      {head + "wind 3\n", "m.replay:4: \"wind\" is not a known line"},
      {head, "m.replay: incomplete recording: needs an end line"},
      {head + "30 up 1 1\nend 20\n", "m.replay:5: an input comes after the end frame"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseRecording(c.text, "m.replay", error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // A long word of bytes that are no UTF-8 (no characters to count) still makes a short line.
  std::string error;
  EXPECT_FALSE(parseRecording(head + "to" + std::string(5000, '\xA7') + " 3\n", "m.replay", error));
  // rfind() with position 0 can match only at the start, so this asks whether the message begins
  // with these words.
  EXPECT_EQ(error.rfind("m.replay:4: \"to", 0), 0u) << error;
  EXPECT_LT(error.size(), 240u);
}

TEST(Replay, RecordingsOutOfBoundsOrCutShortAreBrokenFiles) {
  // In format 2 the end line also gives the number of standings, which lets the parser tell a
  // complete list from one that was cut.
  const std::string v2 = "munchtown-replay 2\nseed 3\ntown 00112233aabbccdd\n";
  const std::string ended = v2 + "end 20 2\nstanding 1 5 1 \"You\" you\n";
  struct Case {
    std::string text, error;
  };
  // The large numbers sit where a narrower type would wrap: 18446744073709551615 is the largest
  // unsigned 64-bit value, 10000000000 does not fit in 32 bits, and 2147483648 is one more than a
  // signed 32-bit integer holds. A nan compares false with everything, so a range check must be
  // worded to refuse it.
  const Case cases[] = {
      {v2 + "end 18446744073709551615 0\n",
       "m.replay:4: end frame 18446744073709551615 is past the most a recording runs (1000000 frames)"},
      {v2 + "end 10000000000 0\n",
       "m.replay:4: end frame 10000000000 is past the most a recording runs (1000000 frames)"},
      {v2 + "end -1 0\n", "m.replay:4: end needs the number of frames and of standings"},
      {v2 + "20000000 up 1 1\n",
       "m.replay:4: an input at frame 20000000, past the most a recording runs (1000000)"},
      {v2 + "screen 2147483647 2147483647\n",
       "m.replay:4: screen needs a width and a height from 1 to 16384 pixels"},
      {v2 + "400 screen 1e30 1e30\n", "m.replay:4: screen needs a width and a height from 1 to 16384 pixels"},
      {v2 + "400 screen 0 700\n", "m.replay:4: screen needs a width and a height from 1 to 16384 pixels"},
      {v2 + "400 move 1e30 5\n",
       "m.replay:4: move needs x and y in pixels, each within 1000000 of the origin"},
      {v2 + "400 move nan 5\n",
       "m.replay:4: move needs x and y in pixels, each within 1000000 of the origin"},
      {v2 + "frame-time nan\n", "m.replay:4: frame-time needs seconds above 0 and at most 0.1"},
      {v2 + "seed -1\n", "m.replay:4: seed needs one whole number"},
      {v2 + "scene 2147483648\n", "m.replay:4: scene needs a build index"},
      {v2 + "400 back now\n", "m.replay:4: back takes nothing after it"},
      // A word of the file shown in the line is cut to 40 characters, its controls escaped.
      {v2 + "profile \"" + std::string(300, 'k') + "\" x\n",
       "m.replay:4: profile value of " + std::string(39, 'k') +
           "\u2026 must be a whole number or a quoted text"},
      {v2 + "wind\x1b[2J 3\n", "m.replay:4: \"wind\\x1b[2J\" is not a known line"},
      {v2 + "digest 1 60 xyz 0 0\n",
       "m.replay:4: digest needs second, frame, random, bodies, count and points:level:place per animal"},
      {v2 + "end 20 0\n20 up 1 1\n", "m.replay:5: only standings may follow the end line"},
      {v2 + "standing 1 5 1 \"You\"\n", "m.replay:4: standings come after the end line"},
      // Cut just after the end line, or inside the standings.
      {v2 + "end 20 2\n", "m.replay: cut short: the end line announces 2 standings and 0 follow"},
      {ended, "m.replay: cut short: the end line announces 2 standings and 1 follow"},
      {ended + "standing 3 4 1 \"Toast\"\n", "m.replay:6: standings must run from place 1 on, one by one"},
      {ended + "standing 2 4 1 \"Toast\"\nstanding 3 1 1 \"Taco\"\n",
       "m.replay:7: more standings than the end line announces"},
      {"munchtown-replay 1\nseed 3\ntown 00112233aabbccdd\nend 20\n",
       "m.replay: cut short: no standings follow the end line"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseRecording(c.text, "m.replay", error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // A run that stopped before its end line left a recording that plays as far as it reaches.
  std::string error;
  // Format 2 without an end line is accepted as a cut recording, while format 1 is refused for the
  // same lack. The end frame is then the last one seen: the input at 30, not the digest at 1.
  auto cut =
      parseRecording(v2 + "5 down 1 1\ndigest 0 1 00000000 00000000 0\n30 up 1 1\n", "m.replay", error);
  ASSERT_TRUE(cut) << error;
  EXPECT_TRUE(cut->cut);
  EXPECT_EQ(cut->endFrame, 30u);
}

TEST(Replay, CarriageReturnsAtALinesEndAreNoPartOfItsWords) {
  // A file cut after its town line, which ends in more carriage returns than one line end has.
  std::string error;
  auto read = parseRecording("munchtown-replay 2\nseed 2\ntown c717766\r\r\r", "cut.replay", error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->townDigest, "c717766");
  // Writing and reading once more shows that no carriage return was carried along in the digest,
  // and that a cut recording can itself be written out again.
  auto again = parseRecording(format(*read), "cut.replay", error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(format(*again), format(*read));
}

TEST(Replay, TheFileFormatIsDescribedInTheReadmeLineForLine) {
  std::ifstream in(std::string(MUNCHTOWN_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  // The opening fence is followed directly by the format's first line, which tells this block from
  // others in the README.
  const size_t from = readme.find("```\nmunchtown-replay ");
  ASSERT_NE(from, std::string::npos);
  // The 4 skips the three backticks and the line break. The length runs from there to the closing
  // fence, so neither fence is read as a line.
  std::istringstream block(readme.substr(from + 4, readme.find("```", from + 4) - from - 4));
  std::set<std::string> described;
  for (std::string line; std::getline(block, line);) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    // An input line starts with its frame number and has its key second, as in "10 up 1 1"; other
    // lines start with the key. The cast is needed because isdigit() is undefined for negative
    // char values.
    const bool input = !first.empty() && std::isdigit(static_cast<unsigned char>(first[0]));
    const std::string key = input ? second : first;
    bool known = false;
    for (const RecordingLine& l : kRecordingLines) known = known || (l.input == input && key == l.key);
    EXPECT_TRUE(known) << "the README describes a line the game does not read: " << line;
    // The prefix keeps apart words used both ways: "screen" is a line of its own and also an input
    // after a frame number.
    described.insert((input ? "input " : "") + key);
  }
  // The other direction: a line added to the parser's table must also appear in the README's
  // example.
  for (const RecordingLine& l : kRecordingLines)
    EXPECT_TRUE(described.count((l.input ? "input " : "") + std::string(l.key)))
        << "the README's example has no " << l.key << " line";
}

TEST(Standings, NamesAreCutBetweenCharactersAndTheirControlsEscaped) {
  struct Case {
    std::string name, column;
  };
  // The name column is 20 characters wide, counted in characters and not bytes. Shorter names are
  // padded; longer ones keep 19 characters and end in an ellipsis, so 21 bears become 19 and the
  // mark. Controls are escaped before the width is counted: the last name takes 16 characters and
  // gets 4 spaces.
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
