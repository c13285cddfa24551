#include <gtest/gtest.h>

#include <string>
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
  void awake() override { g_events.push_back(id + ".awake"); }
  void start() override {
    g_events.push_back(id + ".start");
    if (withRoutine) startRoutine(run());
  }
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

Recorder& addRecorder(Scene& scene, const std::string& id, bool withRoutine = false) {
  Object& o = scene.create(id);
  Scene::BuildScope scope(scene);
  Recorder& r = o.add<Recorder>();
  r.id = id;
  r.withRoutine = withRoutine;
  return r;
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
