#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/HeadlessRunner.h"

using namespace mt;

namespace {

std::vector<std::string> g_events;

/// Records every hook it sees, tagged with its name.
class Recorder : public Behaviour {
 public:
  std::string id;
  bool withRoutine = false;
  std::string spawns;  // a recorder this one makes when it starts
  void awake() override { g_events.push_back(id + ".awake"); }
  void start() override;
  void fixedUpdate() override { g_events.push_back(id + ".fixed"); }
  void update() override { g_events.push_back(id + ".update"); }
  void onDestroy() override { g_events.push_back(id + ".destroy"); }

  Routine run() {
    g_events.push_back(id + ".routine-begin");
    co_await nextFrame();
    g_events.push_back(id + ".routine-next");
    co_await endOfFrame();
    g_events.push_back(id + ".routine-eof");
  }
};

Recorder& addRecorder(Scene& scene, const std::string& id, bool withRoutine = false);

Recorder& addRecorder(Scene& scene, const std::string& id, bool withRoutine) {
  Object& o = scene.create(id);
  Scene::BuildScope scope(scene);
  Recorder& r = o.add<Recorder>();
  r.id = id;
  r.withRoutine = withRoutine;
  return r;
}

void Recorder::start() {
  g_events.push_back(id + ".start");
  if (withRoutine) startRoutine(run());
  if (!spawns.empty()) addRecorder(object().scene(), spawns);
}

/// The events of one hook ("start", "fixed", ...), in the order they came.
std::vector<std::string> eventsOf(const std::string& hook) {
  std::vector<std::string> out;
  for (const std::string& e : g_events)
    if (e.ends_with("." + hook)) out.push_back(e.substr(0, e.size() - hook.size() - 1));
  return out;
}

class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
};

}  // namespace

TEST_F(FrameLoop, RunsHooksInArchitectureOrderAndCreationOrder) {
  // A 0.02 s frame holds exactly one physics step.
  HeadlessRunner runner(1, 0.02);
  Recorder& a = addRecorder(runner.scene(), "a", true);
  addRecorder(runner.scene(), "b");
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "b.awake"}));

  g_events.clear();
  runner.runFrames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.start", "a.routine-begin", "b.start", "a.fixed", "b.fixed",
                                                "a.update", "b.update"}));

  g_events.clear();
  destroy(a.object());
  runner.runFrames(1);
  // a is being destroyed: no more hooks, its routine never resumes; onDestroy at the frame end.
  EXPECT_EQ(g_events, (std::vector<std::string>{"b.fixed", "b.update", "a.destroy"}));
}

TEST_F(FrameLoop, RoutineResumesNextFrameThenAtEndOfFrame) {
  HeadlessRunner runner(1, 0.02);
  addRecorder(runner.scene(), "a", true);
  runner.runFrames(2);
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"a.awake", "a.start", "a.routine-begin", "a.fixed", "a.update",
                                      "a.fixed", "a.update", "a.routine-next", "a.routine-eof"}));
}

TEST_F(FrameLoop, AccumulatesFrameTimeIntoWholeStepsAndClampsLongFrames) {
  HeadlessRunner runner(1, 1.0 / 60.0);
  addRecorder(runner.scene(), "a");
  runner.runFrames(60);
  EXPECT_EQ(runner.runtime().stepCount(), 50u);  // one second of 0.02 s steps
  runner.runtime().frame(5.0);                   // a stall counts as 0.1 s
  EXPECT_EQ(runner.runtime().stepCount(), 55u);
}

TEST_F(FrameLoop, DeltaTimeIsTheStepInsideFixedUpdateAndTheFrameElsewhere) {
  struct Probe : Behaviour {
    float fixedDt = 0, frameDt = 0;
    void fixedUpdate() override { fixedDt = Time::deltaTime(); }
    void update() override { frameDt = Time::deltaTime(); }
  };
  HeadlessRunner runner(1, 0.05);
  Probe& p = runner.scene().create("p").add<Probe>();
  runner.runFrames(2);
  EXPECT_FLOAT_EQ(p.fixedDt, 0.02f);
  EXPECT_FLOAT_EQ(p.frameDt, 0.05f);
}

TEST_F(FrameLoop, BehavioursStartWhenFirstActiveAndDestroyedOnesLeaveTheRestInCreationOrder) {
  // A crowd, so that the few that go are a small share of the scene's lists.
  HeadlessRunner runner(1, 0.02);
  Scene& scene = runner.scene();
  std::vector<Recorder*> r;
  for (int i = 0; i < 40; ++i) r.push_back(&addRecorder(scene, "r" + std::to_string(i)));
  r[1]->object().setActive(false);
  r[2]->enabled = false;
  r[3]->object().setActive(false);  // destroyed before it is ever shown
  r[4]->spawns = "late";
  auto expected = [&](std::initializer_list<int> skip, std::vector<std::string> tail = {}) {
    std::vector<std::string> out;
    for (int i = 0; i < 40; ++i)
      if (std::find(skip.begin(), skip.end(), i) == skip.end()) out.push_back("r" + std::to_string(i));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  runner.runFrames(1);
  // One made by a start starts in the same pass, after the rest, and steps at once.
  EXPECT_EQ(eventsOf("start"), expected({1, 2, 3}, {"late"}));
  EXPECT_EQ(eventsOf("fixed"), expected({1, 2, 3}, {"late"}));
  EXPECT_EQ(eventsOf("update"), expected({1, 2, 3}, {"late"}));

  g_events.clear();
  r[1]->object().setActive(true);
  r[2]->enabled = true;
  destroy(r[3]->object());
  destroy(r[20]->object());
  destroy(*r[30]);
  runner.runFrames(1);
  EXPECT_EQ(eventsOf("start"), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(eventsOf("fixed"), expected({3, 20, 30}, {"late"}));
  // Destroyed components go before destroyed objects; one that never started still had awake.
  EXPECT_EQ(eventsOf("destroy"), (std::vector<std::string>{"r30", "r3", "r20"}));

  g_events.clear();
  runner.runFrames(1);
  EXPECT_TRUE(eventsOf("start").empty());
  EXPECT_EQ(eventsOf("update"), expected({3, 20, 30}, {"late"}));
  EXPECT_EQ(scene.findObject("r20"), nullptr);
  EXPECT_EQ(scene.findObject("r21"), &r[21]->object());
  EXPECT_EQ(scene.behaviours().size(), 38u);
}

namespace {
/// Updates only while it wants to: it can turn its own updates off, or turn another's off and on.
class Dozer : public Behaviour {
 public:
  std::string id;
  bool dozeAfterUpdate = false;  // turns its updates off in its next update
  bool blinkInFixed = false;     // turns them off and straight back on in its next step
  Dozer* wakes = nullptr;        // in its update, turns this one's updates off and on again
  bool thenDestroysIt = false;   // and destroys it right after
  void fixedUpdate() override {
    if (!std::exchange(blinkInFixed, false)) return;
    setUpdating(false);
    setUpdating(true);
  }
  void update() override {
    g_events.push_back(id + ".update");
    if (std::exchange(dozeAfterUpdate, false)) setUpdating(false);
    if (Dozer* other = std::exchange(wakes, nullptr)) {
      other->setUpdating(false);
      other->setUpdating(true);
      if (thenDestroysIt) destroy(other->object());
    }
  }
};
}  // namespace

TEST_F(FrameLoop, ABehaviourWithItsUpdatesOffIsLeftOutUntilTheyAreOnAgainThenUpdatedInCreationOrder) {
  HeadlessRunner runner(1, 0.02);
  std::vector<Dozer*> d;
  for (const char* id : {"a", "b", "c", "d"}) {
    d.push_back(&runner.scene().create(id).add<Dozer>());
    d.back()->id = id;
  }
  auto updatesOfOneFrame = [&] {
    g_events.clear();
    runner.runFrames(1);
    return eventsOf("update");
  };
  using Names = std::vector<std::string>;
  d[1]->dozeAfterUpdate = d[3]->dozeAfterUpdate = true;
  EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "b", "c", "d"}));
  EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "c"}));
  // Back on between frames (as a physics step's contact would do it): in its old place.
  d[3]->setUpdating(true);
  d[1]->setUpdating(true);
  EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "b", "c", "d"}));
  // Off and on again before any pass could leave it out, or by another during the pass: once.
  d[2]->blinkInFixed = true;
  d[0]->wakes = d[1];
  EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "b", "c", "d"}));
  EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "b", "c", "d"}));
  // Turned on and then destroyed (and freed at the frame's end) before the next pass: never
  // updated again.
  d[2]->dozeAfterUpdate = true;
  EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "b", "c", "d"}));
  d[0]->wakes = d[2];
  d[0]->thenDestroysIt = true;
  EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "b", "d"}));
  EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "b", "d"}));
}

TEST_F(FrameLoop, APausedFrameRunsOnlyTheUpdatesOfWhatLaysOutTheScreen) {
  HeadlessRunner runner(1, 0.02);
  addRecorder(runner.scene(), "game", true);
  addRecorder(runner.scene(), "layout").layoutWhilePaused = true;
  runner.runFrames(1);
  g_events.clear();
  runner.runtime().setPaused(true);
  runner.runFrames(2);
  // No steps, no routines, no game updates: only the layout follows the screen.
  EXPECT_EQ(g_events, (std::vector<std::string>{"layout.update", "layout.update"}));
  g_events.clear();
  runner.runtime().setPaused(false);
  runner.runFrames(1);
  EXPECT_EQ(eventsOf("update"), (std::vector<std::string>{"game", "layout"}));
  EXPECT_EQ(eventsOf("fixed"), (std::vector<std::string>{"game", "layout"}));
}

namespace {
struct Clock : FrameService {
  explicit Clock(Runtime&) {}
  int frames = 0;
  void lateFrame() override { ++frames; }
};
struct Tally : FrameService {
  explicit Tally(Runtime&) {}
};
}  // namespace

TEST_F(FrameLoop, AServiceAskedForBeforeItExistsIsFoundOnceMadeAndStaysTheSame) {
  HeadlessRunner runner(1, 0.02);
  Runtime& rt = runner.runtime();
  EXPECT_EQ(rt.findService<Clock>(), nullptr);
  EXPECT_EQ(rt.findService<Clock>(), nullptr);
  Clock& clock = rt.service<Clock>();
  EXPECT_EQ(rt.findService<Clock>(), &clock);
  EXPECT_EQ(rt.findService<Tally>(), nullptr);
  Tally& tally = rt.service<Tally>();
  EXPECT_EQ(&rt.service<Clock>(), &clock);
  EXPECT_EQ(rt.findService<Tally>(), &tally);
  runner.runFrames(2);
  EXPECT_EQ(clock.frames, 2);
}
