// The driver's waits, object ids, find and fingers, over a small scene whose behaviour changes
// things on known frames.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "automation/Automation.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"

using nlohmann::json;

namespace {

/// Counts its frames and, on fixed ones, flips a flag, shows, hides, creates and destroys objects.
class Clockwork : public mt::Behaviour {
 public:
  // After frame n, ticks is n and left is 20 - n. The tests derive their expected frames from
  // this: left first drops below 5 on frame 16, where it is 4.
  int ticks = 0;
  int left = 20;
  bool ready = false;
  std::string phase = "idle";
  // SetUp fills both before the first frame; lamp has to be set by frame 3, when update uses it.
  mt::Ref<mt::Object> lamp, doomed;

  void update() override {
    // Counted before the checks, so they compare with the number of the frame now running,
    // starting at 1.
    ++ticks;
    --left;
    if (ticks == 7) ready = true;
    if (ticks == 3) mt::setActive(lamp, true);
    if (ticks == 4) object().scene().create("Late");
    if (ticks == 5 && doomed) mt::destroy(*doomed);
    if (ticks == 8) phase = "done";
  }

  static const mt::inspect::ClassInfo& describe() {
    // Built once and kept until the program ends, since classInfo hands out its address. The
    // strings are the names that requests give as "field", so renaming one here breaks the request
    // lines below.
    static const auto info = mt::inspect::ClassBuilder<Clockwork>("Clockwork")
                                 .field("ticks", &Clockwork::ticks)
                                 .field("left", &Clockwork::left)
                                 .field("ready", &Clockwork::ready)
                                 .field("phase", &Clockwork::phase)
                                 .build();
    return info;
  }
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};

// Runs a driver on a scene of Clock, Lamp, Doomed and Go, built anew for each test with no frame
// run yet. The tests run frames only by sending requests, so the frame number is known at each
// step.
class Automation : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests name the class as text, and a name that is not registered, such as Nope, is
    // answered with an error.
    mt::inspect::Registry::instance().add(Clockwork::describe());
    mt::Scene& s = runner.scene();
    clock = &s.create("Clock").add<Clockwork>();
    clock->object().tag = "Gear";
    mt::Object& lamp = s.create("Lamp");
    // Hidden from the start, so a wait for it to show has to run until Clockwork shows it on frame
    // 3.
    lamp.setActive(false);
    clock->lamp = lamp;
    clock->doomed = s.create("Doomed");
    mt::Object& go = s.create("Go");
    go.add<mt::Button>().onClick = [this] { ++clicks; };
  }
  // Sends one request line and parses the reply. A reply that is not valid JSON throws, which
  // fails the test.
  json ask(const std::string& line) { return json::parse(driver.handle(line)); }

  // The driver is built from the runner's runtime, so the runner must stay declared above it. Both
  // get the same step of 0.02 s, by which the tests turn seconds into frames: 0.5 s is 25 frames.
  mt::HeadlessRunner runner{1, 0.02};
  automation::Driver driver{runner.runtime(), 0.02};
  // The behaviour belongs to the Clock object in the scene; the pointer holds because no test
  // destroys Clock.
  Clockwork* clock = nullptr;
  int clicks = 0;
};

}  // namespace

TEST_F(Automation, WaitIsMetOnTheFrameTheConditionFirstHolds) {
  // One timeline: each wait goes on from where the one before it stopped.
  struct Case {
    std::string line;
    int frame;
    json value;
  };
  // The cases must stay in the order of their frames. A condition that already holds is answered
  // on the current frame, so with "ready" placed after "phase" it would report frame 8 instead of
  // 7.
  for (
      const Case& c : {
          // Doomed is waited on until it is no longer active, which its destruction satisfies; no
          // object is left to report, so the value is null. "above" and "below" are both strict:
          // between 11 and 13 only 12 fits.
          Case{R"({"cmd":"wait","object":"Lamp","active":true,"timeout":5})", 3, true},
          Case{R"({"cmd":"wait","object":"Late","active":true,"timeout":5})", 4, true},
          Case{R"({"cmd":"wait","object":"Doomed","active":false,"timeout":5})", 5, nullptr},
          Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ready","equals":true,"timeout":5})", 7,
               true},
          Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"phase","equals":"done","timeout":5})", 8,
               "done"},
          Case{R"({"cmd":"wait","behaviour":"Clockwork","tag":"Gear","field":"ticks","above":9,"timeout":5})",
               10, 10},
          Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ticks","above":11,"below":13,"timeout":5})",
               12, 12},
          Case{
              R"({"cmd":"wait","behaviour":"Clockwork","object":"Clock","field":"left","below":5,"timeout":5})",
              16, 4},
      }) {
    json a = ask(c.line);
    EXPECT_EQ(a["ok"], true) << c.line << a;
    EXPECT_EQ(a["met"], true) << c.line;
    EXPECT_EQ(a["frame"], c.frame) << c.line;
    EXPECT_NEAR(a["time"].get<double>(), c.frame * 0.02, 1e-9) << c.line;
    EXPECT_EQ(a["value"], c.value) << c.line;
  }
  // Already true: answered at once, with no frame run.
  json again = ask(R"({"cmd":"wait","behaviour":"Clockwork","field":"ready","equals":true,"timeout":5})");
  EXPECT_EQ(again["met"], true);
  EXPECT_EQ(again["frame"], 16);
  // An object that shows is named by its id.
  EXPECT_EQ(ask(R"({"cmd":"wait","object":"Lamp","active":true,"timeout":1})")["id"], clock->lamp->id());
}

TEST_F(Automation, TimeoutIsAnAnswerAfterExactlyItsSeconds) {
  // Moves off frame 0, so that the checks have to measure each timeout from where its wait began
  // and not from the start of the run.
  ask(R"({"cmd":"frames","count":2})");
  // A name that matches nothing is no error in a wait, since the object may still appear, as Late
  // does on frame 4. The wait runs its full 0.5 s instead.
  for (const char* line :
       {R"({"cmd":"wait","behaviour":"Clockwork","field":"phase","equals":"never","timeout":0.5})",
        R"({"cmd":"wait","behaviour":"Clockwork","object":"Nobody","field":"ticks","above":0,"timeout":0.5})",
        R"({"cmd":"wait","object":"Ghost","active":true,"timeout":0.5})"}) {
    double before = runner.runtime().time();
    uint64_t frame = runner.runtime().frameCount();
    json a = ask(line);
    EXPECT_EQ(a["ok"], true) << line << a;
    EXPECT_EQ(a["met"], false) << line;
    EXPECT_NEAR(a["time"].get<double>() - before, 0.5, 1e-9) << line;
    EXPECT_EQ(a["frame"].get<uint64_t>() - frame, 25u) << line;
  }
  // The last value seen comes back with the timeout.
  json a = ask(R"({"cmd":"wait","behaviour":"Clockwork","field":"left","below":-1000,"timeout":0.1})");
  EXPECT_EQ(a["met"], false);
  EXPECT_EQ(a["value"], clock->left);
}

TEST_F(Automation, WaitWhilePausedCountsItsTimeoutInFrames) {
  // Nothing a wait looks at moves while the match is paused, so its timeout counts frame times,
  // as advance does: the answer comes after the frames the seconds hold, the clock standing still.
  ask(R"({"cmd":"frames","count":2})");
  // Stopped after frame 2, before Lamp shows on frame 3 and phase changes on frame 8, so the waits
  // for those can only time out.
  runner.runtime().setPaused(true);
  struct Case {
    std::string line;
    bool met;
    uint64_t frames;
  };
  for (const Case& c : {
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ticks","above":2,"timeout":0.5})", false,
                25},
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"phase","equals":"done","timeout":1})",
                false, 50},
           Case{R"({"cmd":"wait","object":"Lamp","active":true,"timeout":0.5})", false, 25},
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ticks","equals":2,"timeout":5})", true, 0},
           Case{R"({"cmd":"advance","seconds":0.5})", false, 25},
       }) {
    uint64_t frame = runner.runtime().frameCount();
    json a = ask(c.line);
    EXPECT_EQ(a["ok"], true) << c.line << a;
    // A missing "met" reads as false, which lets advance share the table although it waits for no
    // condition.
    EXPECT_EQ(a.value("met", false), c.met) << c.line;
    EXPECT_EQ(a["frame"].get<uint64_t>() - frame, c.frames) << c.line;
    EXPECT_NEAR(a["time"].get<double>(), 0.04, 1e-9) << c.line;
  }
  EXPECT_EQ(clock->ticks, 2);
}

TEST_F(Automation, LinesNestedTooDeepAreRefusedWithAnAnswer) {
  // Wraps core in depth pairs of brackets. Inside a request, the outer braces add one level more.
  auto nested = [](int depth, const std::string& core) {
    return std::string(size_t(depth), '[') + core + std::string(size_t(depth), ']');
  };
  const std::string tooDeep = "the line nests arrays and objects more than 32 deep";
  struct Case {
    std::string line, error;  // no error: answered as the command says
  };
  for (const Case& c : {
           // The outer object counts towards the 32: with 32 brackets the line is 33 deep and
           // refused, with 31 it is exactly 32 and answered. That last wait compares phase with an
           // array, so it times out after one frame, which is still an "ok" answer.
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"phase","equals":)" + nested(100000, "1") +
                    R"(,"timeout":1})",
                tooDeep},
           Case{R"({"cmd":"find","name":"x","tag":)" + nested(32, "") + "}", tooDeep},
           Case{nested(40, R"({"cmd":"quit"})"), tooDeep},
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"phase","equals":)" + nested(31, "1") +
                    R"(,"timeout":0.02})",
                ""},
       }) {
    json a = ask(c.line);
    if (c.error.empty()) {
      EXPECT_EQ(a["ok"], true) << a;
    } else {
      EXPECT_EQ(a, (json{{"ok", false}, {"error", c.error}}));
    }
  }
  // The quit wrapped in 40 brackets must not have been carried out.
  EXPECT_FALSE(driver.quitRequested());
}

TEST_F(Automation, BadWaitsAreRefused) {
  struct Case {
    std::string line, error;
  };
  for (const Case& c : {
           // Each line carries one mistake, and the whole reply is compared. The negative and the
           // huge timeout share a message because both fall outside the same range.
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ready","equals":true})",
                "missing \"timeout\""},
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ready","timeout":1})",
                "wait needs \"equals\", \"above\" or \"below\" (or \"active\" for an object)"},
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"phase","above":1,"timeout":1})",
                "Clockwork.phase is not a number: wait on it with \"equals\""},
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ticks","equals":1,"below":2,"timeout":1})",
                "give \"equals\", or \"above\"/\"below\", not both"},
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ticks","above":1,"timeout":-1})",
                "\"timeout\" must be from 0 to 86400 seconds in one command (split longer waits)"},
           Case{R"({"cmd":"wait","behaviour":"Clockwork","field":"ticks","above":1,"timeout":1e12})",
                "\"timeout\" must be from 0 to 86400 seconds in one command (split longer waits)"},
           Case{R"({"cmd":"wait","active":true,"timeout":1})",
                "wait on \"active\" needs \"object\" or \"id\""},
           Case{R"({"cmd":"wait","object":"Lamp","active":1,"timeout":1})",
                "\"active\" must be true or false"},
       }) {
    EXPECT_EQ(ask(c.line), (json{{"ok", false}, {"error", c.error}})) << c.line;
  }
  // Still 0, so each line was refused before a frame was run for it.
  EXPECT_EQ(runner.runtime().frameCount(), 0u);
}

TEST_F(Automation, IdsStayForAnObjectsLifeAndAreNeverGivenAgain) {
  // An empty "contains" fits every name, so this lists the whole scene, the hidden Lamp included.
  json listed = ask(R"({"cmd":"find","contains":""})")["objects"];
  ASSERT_EQ(listed.size(), 4u);  // Clock, Lamp, Doomed, Go
  // Read now, because the object is gone once the frames below have run.
  uint64_t doomedId = clock->doomed->id();
  ask(R"({"cmd":"frames","count":6})");  // Late is made, Doomed destroyed
  json after = ask(R"({"cmd":"find","contains":""})")["objects"];
  ASSERT_EQ(after.size(), 4u);  // Late in, Doomed out
  for (const json& o : after) {
    // Late was not in the first list, so it has no earlier id to compare with.
    if (o["name"] == "Late") continue;
    auto was =
        std::find_if(listed.begin(), listed.end(), [&](const json& w) { return w["name"] == o["name"]; });
    ASSERT_NE(was, listed.end());
    EXPECT_EQ((*was)["id"], o["id"]) << o;
  }
  uint64_t lateId = ask(R"({"cmd":"find","name":"Late"})")["objects"][0]["id"];
  // Takes the destroyed object's name again. Its id must still be higher than Late's, and the old
  // id must stay refused although a Doomed exists once more.
  mt::Object& reborn = runner.scene().create("Doomed");
  EXPECT_GT(lateId, doomedId);
  EXPECT_GT(reborn.id(), lateId);
  EXPECT_EQ(ask(R"({"cmd":"object","id":)" + std::to_string(doomedId) + "}")["error"],
            "no object with id " + std::to_string(doomedId) + " (it was destroyed, or never existed)");

  // Everything that takes "object" takes "id".
  std::string clockId = std::to_string(clock->object().id());
  std::string goId = std::to_string(runner.scene().findObject("Go")->id());
  // Six frames have run by now, hence 6.
  EXPECT_EQ(ask(R"({"cmd":"get","behaviour":"Clockwork","field":"ticks","id":)" + clockId + "}")["value"], 6);
  EXPECT_EQ(ask(R"({"cmd":"object","id":)" + clockId + "}")["name"], "Clock");
  EXPECT_EQ(ask(R"({"cmd":"click","id":)" + goId + "}")["ok"], true);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ask(R"({"cmd":"list","behaviour":"Clockwork"})")["objects"][0]["id"], clock->object().id());
  // Refused even though both name the same object.
  EXPECT_EQ(ask(R"({"cmd":"click","object":"Go","id":)" + goId + "}")["error"],
            "give \"object\" or \"id\", not both");
}

TEST_F(Automation, FindFiltersByNameTagAndBehaviour) {
  struct Case {
    std::string line;
    std::vector<std::string> names;
  };
  for (const Case& c : {
           // "name" must match in full, so La finds nothing, and that is an empty list, not an
           // error. Filters given together must all hold: "o" fits three names, and the Gear tag
           // leaves only Clock. The names are expected in the order SetUp created the objects.
           Case{R"({"cmd":"find","name":"Lamp"})", {"Lamp"}},
           Case{R"({"cmd":"find","name":"La"})", {}},
           Case{R"({"cmd":"find","contains":"o"})", {"Clock", "Doomed", "Go"}},
           Case{R"({"cmd":"find","contains":"o","tag":"Gear"})", {"Clock"}},
           Case{R"({"cmd":"find","behaviour":"Clockwork"})", {"Clock"}},
       }) {
    std::vector<std::string> got;
    // Kept in a variable because the loop refers into it; looping over the reply directly could
    // read a temporary already destroyed.
    json found = ask(c.line);
    for (const json& o : found["objects"]) got.push_back(o["name"]);
    EXPECT_EQ(got, c.names) << c.line;
  }
  json lamp = ask(R"({"cmd":"find","name":"Lamp"})")["objects"][0];
  // Compared whole, so a key added to the reply fails here too. Being hidden does not keep Lamp
  // out of the results.
  EXPECT_EQ(lamp, (json{{"name", "Lamp"}, {"id", clock->lamp->id()}, {"tag", ""}, {"active", false}}));
  EXPECT_EQ(ask(R"({"cmd":"find"})")["error"], "find needs \"name\", \"contains\", \"tag\" or \"behaviour\"");
  EXPECT_EQ(ask(R"({"cmd":"find","behaviour":"Nope"})")["error"], "unknown behaviour class \"Nope\"");
}

TEST_F(Automation, OnlyTheFirstFingerSteersAndAPressOnAButtonClicks) {
  mt::Button* go = runner.scene().findObject("Go")->get<mt::Button>();
  // The button covers the screen's lower half here.
  driver.setButtonAt([&](mt::Runtime&, mt::Vec2 px) { return px.y < 960 ? go : nullptr; });
  // A reference to the runtime's own pointer, so each check below reads its current state.
  const mt::Pointer& pointer = runner.runtime().pointer();
  // The checks on the pointer come after a frame, when the game has taken in the finger commands
  // sent before it.
  auto frame = [&] { ask(R"({"cmd":"frames","count":1})"); };

  EXPECT_EQ(ask(R"({"cmd":"pointer","action":"down","x":100,"y":1500})")["primary"], true);
  frame();
  EXPECT_TRUE(pointer.wentDown());
  // A second finger goes down, moves and lifts: nothing the game sees changes.
  EXPECT_EQ(ask(R"({"cmd":"pointer","action":"down","finger":1,"x":900,"y":1800})")["primary"], false);
  EXPECT_EQ(ask(R"({"cmd":"pointer","action":"move","finger":1,"x":950,"y":1850})")["primary"], false);
  frame();
  // Still where the first finger went down, not at the second finger's 950, 1850.
  EXPECT_EQ(pointer.position(), mt::Vec2(100, 1500));
  EXPECT_EQ(ask(R"({"cmd":"pointer","action":"up","finger":1,"x":950,"y":1850})")["primary"], false);
  frame();
  // Lifting finger 1 must not let go of the pointer, as the first finger is still down.
  EXPECT_TRUE(pointer.held());
  ask(R"({"cmd":"pointer","action":"move","x":140,"y":1400})");
  frame();
  EXPECT_EQ(pointer.position(), mt::Vec2(140, 1400));
  ask(R"({"cmd":"pointer","action":"up","x":140,"y":1400})");
  frame();
  EXPECT_FALSE(pointer.held());

  // On the button: held, not steering; a click when let go over it.
  json down = ask(R"({"cmd":"pointer","action":"down","finger":2,"x":300,"y":400})");
  EXPECT_EQ(down["pressed"], (json{{"name", "Go"}, {"id", go->object().id()}}));
  frame();
  EXPECT_FALSE(pointer.wentDown());
  // Finger 0 is not primary here, because it too lands on the button. It stays down to the end and
  // adds no click.
  EXPECT_EQ(ask(R"({"cmd":"pointer","action":"down","finger":0,"x":300,"y":400})")["primary"], false);
  // The finger has slid by 10 and 20 pixels since its press, but y 420 is still on the button, so
  // letting go clicks it.
  json up = ask(R"({"cmd":"pointer","action":"up","finger":2,"x":310,"y":420})");
  EXPECT_EQ(up["clicked"], (json{{"name", "Go"}, {"id", go->object().id()}}));
  EXPECT_EQ(clicks, 1);

  EXPECT_EQ(ask(R"({"cmd":"pointer","action":"down","finger":10,"x":1,"y":1})")["error"],
            "\"finger\" must be a whole number from 0 to 9");
}
