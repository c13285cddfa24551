/*
 * Drives the automation protocol as a client would: a JSON command goes in as one line of text,
 * and the tests check the JSON answer and then the state it left behind. Most tests share a
 * fixture with a small scene of two Gadgets, a title, a button and an input field; the last ones
 * install the real game and go through scene loads. The clock moves only when a command or a test
 * runs frames. Some answers depend on earlier asks, since the log and the sounds report what is
 * new since the previous one, so the order of commands within a test matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "automation/Automation.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

using nlohmann::json;

namespace {

/// A small published behaviour standing in for the game's classes.
class Gadget : public mt::Behaviour {
 public:
  int count = 3;
  // 0.3 has no exact float form and widens to about 0.300000012 as a double, so reading this field
  // back as 0.3 shows that the answer carries the short decimal.
  float speed = 0.3f;
  bool on = false;
  std::string label = "hi";
  mt::Color tint{1, 0, 0, 1};
  std::vector<int> table{50, 120};
  mt::Ref<mt::Text> title;
  // Stays empty in the fixture, so that reading it shows how a reference to nothing is answered:
  // as null.
  mt::Ref<mt::Object> box;
  static inline bool shared = false;
  void Bump() { ++count; }

  // The quoted names are what commands use to address the members. The description is built once,
  // on the first call, and the registry and classInfo() are handed the same object.
  static const mt::inspect::ClassInfo& describe() {
    static const auto info = mt::inspect::ClassBuilder<Gadget>("Gadget")
                                 .field("count", &Gadget::count)
                                 .field("speed", &Gadget::speed)
                                 .field("on", &Gadget::on)
                                 .field("label", &Gadget::label)
                                 .field("tint", &Gadget::tint)
                                 .field("table", &Gadget::table)
                                 .field("title", &Gadget::title)
                                 .field("box", &Gadget::box)
                                 .staticField("shared", &Gadget::shared)
                                 .op("Bump", &Gadget::Bump)
                                 .build();
    return info;
  }
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};

// In these tests the bare name Driver means this fixture, so the class under test has to be
// written automation::Driver. Each test gets a fresh fixture, hence a new scene, clock and driver.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::inspect::Registry::instance().add(Gadget::describe());
    // Class-wide state outlives a fixture, so a test that sets it would otherwise leak into the
    // next one.
    Gadget::shared = false;
    mt::Scene& s = runner.scene();
    mt::Object& a = s.create("First");
    // Created before the second Gadget; the tests rely on this one being picked when a command
    // names neither object nor tag.
    first = &a.add<Gadget>();
    mt::Object& b = s.create("Second");
    b.tag = "Special";
    second = &b.add<Gadget>();
    mt::Object& t = s.create("Title");
    first->title = t.add<mt::Text>();
    first->title->text = "MUNCH";
    mt::Object& btn = s.create("Go");
    auto& button = btn.add<mt::Button>();
    button.onClick = [this] { ++clicks; };
    mt::Object& field = s.create("Name");
    field.add<mt::InputField>().onEndEdit = [this] { ++confirms; };
  }
  // An answer that is not JSON throws in the parse and fails the calling test.
  json ask(const std::string& line) { return json::parse(driver.handle(line)); }

  // The runner must stay declared before the driver: members are initialised in order, and the
  // driver is built from the runner's runtime. At 0.02 s a frame, 0.1 s is five frames.
  mt::HeadlessRunner runner{1, 0.02};
  automation::Driver driver{runner.runtime(), 0.02};
  Gadget* first = nullptr;
  Gadget* second = nullptr;
  int clicks = 0, confirms = 0;
};

}  // namespace

// The cases run from text that does not parse, through missing and mistyped arguments, to names
// that do not exist. One driver takes them all, so each case also shows that the bad line before
// it did no lasting harm.
TEST_F(Driver, BadLinesAreAnsweredNeverFatal) {
  struct Case {
    std::string line, error;
  };
  for (const Case& c :
       {Case{"not json", "not a JSON object: not json"},
        Case{"[1,2]", "each line must be a JSON object with a \"cmd\""},
        Case{R"({"cmd":"dance"})", "unknown command \"dance\""},
        Case{R"({"cmd":"advance"})", "missing \"seconds\""},
        Case{R"({"cmd":"advance","seconds":"1"})", "\"seconds\" must be a number"},
        Case{R"({"cmd":"get","behaviour":"Nope","field":"x"})", "unknown behaviour class \"Nope\""},
        Case{R"({"cmd":"get","behaviour":"Gadget","field":"nope"})", "Gadget has no field \"nope\""},
        Case{R"({"cmd":"set","behaviour":"Gadget","field":"count","value":"x"})",
             "field Gadget.count holds a whole number"},
        Case{R"({"cmd":"set","behaviour":"Gadget","field":"title","value":1})",
             "Gadget.title is not a plain value and cannot be set"},
        Case{R"({"cmd":"object","name":"Ghost"})", "no object named \"Ghost\""}}) {
    json a = ask(c.line);
    // The whole answer is compared, so a refusal may carry nothing besides ok and error.
    EXPECT_EQ(a, (json{{"ok", false}, {"error", c.error}})) << c.line;
  }
}

TEST_F(Driver, AdvanceRunsWholeFramesAndReportsTheClock) {
  json a = ask(R"({"cmd":"advance","seconds":0.1})");
  EXPECT_EQ(a["ok"], true);
  EXPECT_EQ(a["frame"], 5);
  EXPECT_NEAR(a["time"].get<double>(), 0.1, 1e-9);
  // The frame number is a running total, not the count of this command: 5 frames from the advance
  // plus 3 gives 8.
  a = ask(R"({"cmd":"frames","count":3})");
  EXPECT_EQ(a["frame"], 8);
}

TEST_F(Driver, GetSetAndCallPickTheRightInstance) {
  EXPECT_EQ(ask(R"({"cmd":"get","behaviour":"Gadget","field":"count"})")["value"], 3);
  // The tag selects the second Gadget here, and the object name does so in the call below; the
  // first one's count must stay at 3.
  EXPECT_EQ(ask(R"({"cmd":"set","behaviour":"Gadget","tag":"Special","field":"count","value":9})")["ok"],
            true);
  EXPECT_EQ(second->count, 9);
  EXPECT_EQ(first->count, 3);
  EXPECT_EQ(ask(R"({"cmd":"call","behaviour":"Gadget","object":"Second","op":"Bump"})")["ok"], true);
  EXPECT_EQ(second->count, 10);
  EXPECT_EQ(ask(R"({"cmd":"get","behaviour":"Gadget","field":"speed"})")["value"], 0.3);
  EXPECT_EQ(ask(R"({"cmd":"get","behaviour":"Gadget","field":"tint"})")["value"], json::array({1, 0, 0, 1}));
  // Three numbers replace two, so a list is written as a whole and may change its length.
  ask(R"({"cmd":"set","behaviour":"Gadget","field":"table","value":[10,20,30]})");
  EXPECT_EQ(first->table, (std::vector<int>{10, 20, 30}));
  // A reference is answered with a description of the object it points to, including the text and
  // color of its Text.
  json title = ask(R"({"cmd":"get","behaviour":"Gadget","field":"title"})")["value"];
  EXPECT_EQ(title, (json{{"name", "Title"},
                         {"id", first->title->object().id()},
                         {"active", true},
                         {"activeInHierarchy", true},
                         {"text", "MUNCH"},
                         {"color", {1, 1, 1, 1}}}));
  EXPECT_EQ(ask(R"({"cmd":"get","behaviour":"Gadget","field":"box"})")["value"], nullptr);
}

TEST_F(Driver, ClassWideFieldsNeedNoInstance) {
  mt::destroy(first->object());
  mt::destroy(second->object());
  // The frame lets the destruction go through; from here on first and second must not be used.
  runner.runFrames(1);
  EXPECT_EQ(ask(R"({"cmd":"set","behaviour":"Gadget","field":"shared","value":true})")["ok"], true);
  EXPECT_TRUE(Gadget::shared);
  // An ordinary field of the same class fails at this point, which shows that the write above
  // worked without an instance.
  EXPECT_EQ(ask(R"({"cmd":"get","behaviour":"Gadget","field":"count"})")["error"], "no live Gadget");
}

TEST_F(Driver, ClickIsRefusedUnlessShownAndInteractable) {
  mt::Object& go = *runner.scene().findObject("Go");
  EXPECT_EQ(ask(R"({"cmd":"click","object":"Go"})")["ok"], true);
  go.get<mt::Button>()->interactable = false;
  EXPECT_EQ(ask(R"({"cmd":"click","object":"Go"})")["error"], "button \"Go\" is not interactable");
  // Made interactable again before the object is hidden, so that the next refusal can only come
  // from the hiding.
  go.get<mt::Button>()->interactable = true;
  go.setActive(false);
  EXPECT_EQ(ask(R"({"cmd":"click","object":"Go"})")["error"], "button \"Go\" is not shown");
  EXPECT_EQ(ask(R"({"cmd":"click","object":"Title"})")["error"], "object \"Title\" is not a button");
  // Of the four click commands only the first may reach the handler; a refused click must not run
  // it.
  EXPECT_EQ(clicks, 1);
  // Typing an empty text still ends the edit, so the confirm handler runs once.
  EXPECT_EQ(ask(R"({"cmd":"type","object":"Name","text":""})")["ok"], true);
  EXPECT_EQ(confirms, 1);
}

TEST_F(Driver, PrefsReadNullWhenAbsentAndSaveOnWrite) {
  EXPECT_EQ(ask(R"({"cmd":"prefs.get","key":"coins","kind":"int"})")["value"], nullptr);
  EXPECT_EQ(ask(R"({"cmd":"prefs.set","key":"coins","kind":"int","value":250})")["ok"], true);
  EXPECT_EQ(ask(R"({"cmd":"prefs.get","key":"coins","kind":"int"})")["value"], 250);
  // The key holds an int, so asking for it as a string gives null, the same answer as for an
  // absent key. A stored empty string, below, is told apart from that.
  EXPECT_EQ(ask(R"({"cmd":"prefs.get","key":"coins","kind":"string"})")["value"], nullptr);
  ask(R"({"cmd":"prefs.set","key":"PlayerName","kind":"string","value":""})");
  EXPECT_EQ(ask(R"({"cmd":"prefs.get","key":"PlayerName","kind":"string"})")["value"], "");
  // The cast is unchecked and holds only while the headless runner uses the in-memory store. Two
  // writes give two saves; the reads in between add none.
  auto& store = static_cast<mt::MemoryPreferenceStore&>(runner.runtime().prefs());
  EXPECT_EQ(store.saves, 2);
}

TEST_F(Driver, LogGivesOnlyNewLinesAndObjectReportsPlacement) {
  mt::Debug::log("Spawning Villigars");
  EXPECT_EQ(ask(R"({"cmd":"log"})")["lines"], json::array({"Spawning Villigars"}));
  // The ask before this one used up the line, so nothing is left to report.
  EXPECT_EQ(ask(R"({"cmd":"log"})")["lines"], json::array());
  ask(R"({"cmd":"move","name":"First","position":[1,2,3]})");
  json o = ask(R"({"cmd":"object","name":"First"})");
  EXPECT_EQ(o["position"], json::array({1, 2, 3}));
  // The identity rotation, with w last: moving the object leaves its rotation alone.
  EXPECT_EQ(o["rotation"], json::array({0, 0, 0, 1}));
  json l = ask(R"({"cmd":"list","behaviour":"Gadget"})");
  EXPECT_EQ(l["objects"].size(), 2u);
  EXPECT_EQ(l["objects"][1],
            (json{{"name", "Second"}, {"id", second->object().id()}, {"tag", "Special"}, {"active", true}}));
}

TEST_F(Driver, LogSaysHowManyLinesWentBeforeItWasAsked) {
  // A long run keeps only the latest lines: the answer lists those and counts the rest.
  for (int i = 0; i < 5000; ++i) mt::Debug::log("line " + std::to_string(i));
  json a = ask(R"({"cmd":"log"})");
  ASSERT_FALSE(a["lines"].empty());
  EXPECT_EQ(a["lines"].size() + a["dropped"].get<size_t>(), 5000u);
  EXPECT_EQ(a["lines"].back(), "line 4999");
  EXPECT_EQ(a["lines"].front(), "line " + a["dropped"].dump());
  // The dropped count is left out altogether when no line was lost since the last ask.
  EXPECT_EQ(ask(R"({"cmd":"log"})"), (json{{"ok", true}, {"lines", json::array()}})) << "none went since";
}

TEST_F(Driver, SessionAnswersEveryLineAndStopsAtQuit) {
  std::istringstream in(
      "{\"cmd\":\"frames\",\"count\":1}\nnonsense\n{\"cmd\":\"quit\"}\n{\"cmd\":\"frames\",\"count\":1}\n");
  std::ostringstream out;
  EXPECT_EQ(automation::runSession(in, out, driver), 0);
  std::istringstream lines(out.str());
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) ++n;
  // Three answers to four lines: the frames, the error for the nonsense and the quit. The last
  // line is not run, so the frame count stays at 1.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(runner.runtime().frameCount(), 1u);
}

// Several values are chosen so that a narrowing conversion would turn them into something
// plausible. 4294967297 is 2^32 + 1 and would wrap to 1, a valid width or index;
// 18446744073709551615 is 2^64 - 1 and would become -1 as a signed number. 1e39 fits a double but
// exceeds the largest float.
TEST_F(Driver, NumbersOutOfRangeAreRefusedWithTheirRangeNeverWrapped) {
  struct Case {
    std::string line, error;
  };
  const std::string int32 = "a whole number from -2147483648 to 2147483647";
  for (const Case& c : {
           Case{R"({"cmd":"advance","seconds":1e12})",
                "\"seconds\" must be at most 86400 in one command (split longer runs)"},
           Case{R"({"cmd":"advance","seconds":1e308})",
                "\"seconds\" must be at most 86400 in one command (split longer runs)"},
           Case{R"({"cmd":"frames","count":1000000000000})",
                "\"count\" must be a whole number from 0 to 10000000"},
           Case{R"({"cmd":"frames","count":18446744073709551615})",
                "\"count\" must be a whole number from 0 to 10000000"},
           Case{R"({"cmd":"screen","width":4294967297,"height":100})",
                "\"width\" must be a whole number from 1 to 16384"},
           Case{R"({"cmd":"screen","width":100,"height":2147483647})",
                "\"height\" must be a whole number from 1 to 16384"},
           Case{R"({"cmd":"load","index":4294967297})", "\"index\" must be " + int32},
           Case{R"({"cmd":"set","behaviour":"Gadget","field":"count","value":4294967297})",
                "field Gadget.count must be " + int32},
           Case{R"({"cmd":"set","behaviour":"Gadget","field":"speed","value":1e300})",
                "field Gadget.speed must be a finite number within -3.402823e+38 to 3.402823e+38"},
           Case{R"({"cmd":"set","behaviour":"Gadget","field":"tint","value":[1,0,1e39]})",
                "field Gadget.tint[2] must be a finite number within -3.402823e+38 to 3.402823e+38"},
           Case{R"({"cmd":"prefs.set","key":"coins","kind":"int","value":4294967297})",
                "\"value\" of kind int must be " + int32},
           Case{R"({"cmd":"move","name":"First","position":[0,1e39,0]})",
                "\"position\" components must lie in [-100000, 100000]"},
           Case{R"({"cmd":"pointer","action":"down","x":1e300,"y":0})",
                "\"x\" must lie in [-1000000, 1000000]"},
       }) {
    EXPECT_EQ(ask(c.line), (json{{"ok", false}, {"error", c.error}})) << c.line;
  }
  // A refused command must change nothing: the fields, the clock, the screen and the stored values
  // are as they were at the start.
  EXPECT_EQ(first->count, 3);
  EXPECT_FLOAT_EQ(first->speed, 0.3f);
  EXPECT_EQ(runner.runtime().frameCount(), 0u);
  EXPECT_EQ(runner.runtime().screen().width, mt::Screen{}.width);
  EXPECT_EQ(ask(R"({"cmd":"prefs.get","key":"coins","kind":"int"})")["value"], nullptr);
}

TEST_F(Driver, LimitsCapOneCommandAndFollowTheFrameTime) {
  // The stricter limit counts: 100 frames of 0.02 s make 2 s, less than the 10 s allowed, so the
  // message names 2. Exactly 2 s is still accepted and runs all 100 frames.
  driver.setLimits({.seconds = 10, .frames = 100});
  EXPECT_EQ(ask(R"({"cmd":"advance","seconds":2.5})")["error"],
            "\"seconds\" must be at most 2 in one command (split longer runs)");
  EXPECT_EQ(ask(R"({"cmd":"advance","seconds":2})")["frame"], 100);
  EXPECT_EQ(ask(R"({"cmd":"frames","count":101})")["error"],
            "\"count\" must be a whole number from 0 to 100");
}

namespace {

/// A store whose saves fail, as on a full disk.
class FullDisk : public mt::MemoryPreferenceStore {
 public:
  // Only saving fails; setting and reading still work in memory, which is why the value can be
  // kept for the run.
  bool save() override { return false; }
  std::string saveError() const override { return "cannot save to /p/profile.db (database or disk is full)"; }
};

}  // namespace

TEST_F(Driver, PrefsSetSaysWhenTheSaveFailedAndKeepsTheValue) {
  // The store is swapped after the driver was built, so the driver has to ask the runtime for the
  // current store at each command.
  runner.runtime().setPrefs(std::make_unique<FullDisk>());
  EXPECT_EQ(
      ask(R"({"cmd":"prefs.set","key":"coins","kind":"int","value":7})"),
      (json{
          {"ok", false},
          {"error",
           "the value is kept for this run but not saved: cannot save to /p/profile.db (database or disk is "
           "full)"}}));
  EXPECT_EQ(ask(R"({"cmd":"prefs.get","key":"coins","kind":"int"})")["value"], 7);
}

TEST_F(Driver, TypedTextKeepsTheFieldsLimitBetweenCharacters) {
  mt::InputField& field = *runner.scene().findObject("Name")->get<mt::InputField>();
  field.characterLimit = 14;
  // The raw string stops inside the JSON text value; the last piece adds the closing quote and
  // brace.
  ask(R"({"cmd":"type","object":"Name","text":")" + std::string(10000, 'W') + "\"}");
  EXPECT_EQ(field.text, std::string(14, 'W'));
  std::string accents;
  for (int i = 0; i < 20; ++i) accents += "\u00e9";
  ask(R"({"cmd":"type","object":"Name","text":")" + accents + "\"}");
  // The limit counts characters, not bytes: 14 characters of two bytes are 28 bytes, where a cut
  // at 14 bytes would leave seven. The new text also replaces the W's instead of being added to
  // them.
  EXPECT_EQ(field.text, accents.substr(0, 28)) << "fourteen two-byte characters";
  EXPECT_EQ(confirms, 2);
}

TEST(DriverOnTheGame, KeptManagerWaitsQuietlyInASceneWithoutAMatch) {
  mt::HeadlessRunner runner(1);
  mt::Runtime& rt = runner.runtime();
  game::install(rt, town::defaults());
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  automation::Driver driver(rt, runner.frameTime());
  runner.runFrames(2);
  // The match is started and its scene then left, so whatever StartGame set going has 300 frames
  // to run on in a scene without a match before the game scene returns.
  for (const char* line :
       {R"({"cmd":"call","behaviour":"Manager","op":"StartGame"})", R"({"cmd":"load","index":0})",
        R"({"cmd":"frames","count":300})", R"({"cmd":"load","index":1})", R"({"cmd":"frames","count":30})"})
    EXPECT_EQ(json::parse(driver.handle(line))["ok"], true) << line;
  EXPECT_EQ(json::parse(driver.handle(R"({"cmd":"load","index":0})"))["ok"], true);
  // The kept manager is still found, but the operation is refused with a reason that tells the
  // caller what to do.
  EXPECT_EQ(json::parse(driver.handle(R"({"cmd":"call","behaviour":"Manager","op":"SaveName"})")),
            (json{{"ok", false},
                  {"error", "Manager.SaveName: this manager's scene is gone; load the game scene first"}}));
}

TEST(DriverOnTheGame, StoredLongNameFillsTheFieldToItsLimitAndStaysWhole) {
  mt::HeadlessRunner runner(1);
  mt::Runtime& rt = runner.runtime();
  game::install(rt, town::defaults());
  const std::string longName(10000, 'n');
  // Stored before the scene loads, so that the game finds the name when it fills the field.
  rt.prefs().setString("PlayerName", longName);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  runner.runFrames(2);
  automation::Driver driver(rt, runner.frameTime());
  json field = json::parse(driver.handle(R"({"cmd":"get","behaviour":"Manager","field":"_nameField"})"));
  EXPECT_EQ(field["value"]["text"], std::string(14, 'n'));
  // The field shows 14 characters, but the cut text must not be written back over the stored name.
  EXPECT_EQ(rt.prefs().getString("PlayerName", ""), longName);
}

TEST(DriverOnTheGame, PlayPressedRightAfterALoadLeavesTheMenuForTheMatch) {
  mt::HeadlessRunner runner(1);
  mt::Runtime& rt = runner.runtime();
  game::install(rt, town::defaults());
  automation::Driver driver(rt, runner.frameTime());
  // The click follows the load with no frames asked for in between; the 5 s after it must be long
  // enough for the match timer to be running.
  for (const char* line : {R"({"cmd":"load","index":1})", R"({"cmd":"click","object":"StartButton"})",
                           R"({"cmd":"advance","seconds":5})"})
    EXPECT_EQ(json::parse(driver.handle(line))["ok"], true) << line;
  json menu = json::parse(driver.handle(R"({"cmd":"find","name":"MainMenu"})"));
  EXPECT_EQ(menu["objects"][0]["active"], false) << "the menu stays over the match";
  EXPECT_EQ(
      json::parse(driver.handle(R"({"cmd":"get","behaviour":"Manager","field":"_timeStart"})"))["value"],
      true);
}

TEST(DriverOnTheGame, ManagerFromBeforeALoadIsNeverAddressed) {
  mt::HeadlessRunner runner(1);
  mt::Runtime& rt = runner.runtime();
  game::install(rt, town::defaults());
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  automation::Driver driver(rt, runner.frameTime());
  runner.runFrames(2);  // the first manager is kept across loads now
  // Each pass loads the scene again, so each operation is called while a manager from an earlier
  // load could still be about. The call must succeed and the list must hold exactly one manager;
  // the three frames then let the effects of the call show before the next load.
  for (const char* op : {"SaveName", "StartGame", "PlayerKilledContinue"}) {
    SCOPED_TRACE(op);
    EXPECT_EQ(json::parse(driver.handle(R"({"cmd":"load","index":1})"))["ok"], true);
    json a =
        json::parse(driver.handle(std::string(R"({"cmd":"call","behaviour":"Manager","op":")") + op + "\"}"));
    EXPECT_EQ(a["ok"], true) << a;
    json list = json::parse(driver.handle(R"({"cmd":"list","behaviour":"Manager"})"));
    EXPECT_EQ(list["objects"].size(), 1u) << list;
    EXPECT_EQ(json::parse(driver.handle(R"({"cmd":"frames","count":3})"))["ok"], true);
  }
}

TEST_F(Driver, SoundsGivesWhatStartedSinceThePreviousAskAsHeard) {
  mt::Scene& s = runner.scene();
  mt::Object& me = s.create("Player");
  me.add<mt::AudioListener>();
  mt::Object& rex = s.create("Rex");
  // Ten units to the left of the listener: near enough to be heard, far enough to be quieter than
  // full volume, and fully on the left at pan -1.
  rex.transform().setPosition({-10, 0, 0});
  rex.add<mt::AudioSource>().playOneShot(mt::AudioClip{"crunch"});
  me.add<mt::AudioSource>().playOneShot(mt::AudioClip{"death"});

  json a = ask(R"({"cmd":"sounds"})");
  ASSERT_EQ(a["sounds"].size(), 2u);
  EXPECT_EQ(a["sounds"][0]["clip"], "crunch");
  EXPECT_EQ(a["sounds"][0]["source"], "Rex");
  EXPECT_GT(a["sounds"][0]["volume"].get<double>(), 0);
  EXPECT_LT(a["sounds"][0]["volume"].get<double>(), 1);
  EXPECT_EQ(a["sounds"][0]["pan"], -1);  // no camera: the listener's own right is the right
  // The player's own sound starts where the listener is, so it has full volume and no pan.
  EXPECT_EQ(a["sounds"][1], (json{{"clip", "death"}, {"source", "Player"}, {"volume", 1}, {"pan", 0}}));
  EXPECT_EQ(ask(R"({"cmd":"sounds"})")["sounds"], json::array());
}
