#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/HeadlessRunner.h"

using namespace mt;

namespace {

class Waiter : public Behaviour {
 public:
  std::vector<uint64_t> resumedAtFrame;
  std::vector<double> resumedAtTime;
  int steps = 0;
  Routine waitOnce(float s) {
    ++steps;
    co_await seconds(s);
    ++steps;
    resumedAtFrame.push_back(Time::frameCount());
    resumedAtTime.push_back(Time::time());
  }
  Routine selfHide() {
    object().setActive(false);  // ends this routine at its next wait
    ++steps;
    co_await nextFrame();
    ++steps;
  }
};

}  // namespace

TEST(Routine, FirstStepRunsAtOnce) {
  HeadlessRunner runner;
  Waiter& w = runner.scene().create("w").add<Waiter>();
  w.startRoutine(w.waitOnce(1));
  EXPECT_EQ(w.steps, 1);
}

TEST(Routine, SecondsWaitResumesInFirstFrameWhoseTimeHasReachedIt) {
  struct Case {
    double frameTime;
    float wait;
    uint64_t expectedFrame;  // counted from the frame in which the routine started
  };
  for (Case c : {Case{1.0 / 60, 1.0f, 60}, Case{0.02, 0.1f, 5}, Case{0.03, 0.1f, 4}, Case{0.1, 1.0f, 10},
                 Case{0.5, 1.0f, 10} /* a 0.5 s frame counts as 0.1 s */}) {
    HeadlessRunner runner(1, c.frameTime);
    Waiter& w = runner.scene().create("w").add<Waiter>();
    runner.runFrames(1);  // start inside frame 1, at its game time
    w.startRoutine(w.waitOnce(c.wait));
    runner.runFor(2.0);
    ASSERT_EQ(w.resumedAtFrame.size(), 1u);
    EXPECT_EQ(w.resumedAtFrame[0], 1 + c.expectedFrame) << "frame time " << c.frameTime << " wait " << c.wait;
  }
}

TEST(Routine, NeverResumesOnDestroyedOrDeactivatedObject) {
  HeadlessRunner runner;
  Waiter& gone = runner.scene().create("gone").add<Waiter>();
  Waiter& hidden = runner.scene().create("hidden").add<Waiter>();
  gone.startRoutine(gone.waitOnce(0.1f));
  hidden.startRoutine(hidden.waitOnce(0.1f));
  destroy(gone.object());
  hidden.object().setActive(false);
  Ref<Waiter> goneRef(gone);
  EXPECT_TRUE(goneRef);  // still there until the frame ends
  runner.runFrames(1);
  EXPECT_FALSE(goneRef);
  hidden.object().setActive(true);  // showing again does not bring the routine back
  runner.runFor(1.0);
  EXPECT_EQ(hidden.steps, 1);
  EXPECT_EQ(runner.runtime().routines().liveCount(), 0u);
}

TEST(Routine, StoppingOneBehavioursRoutinesLeavesEveryOtherRunning) {
  HeadlessRunner runner(1, 0.1);
  Waiter& a = runner.scene().create("a").add<Waiter>();
  Waiter& b = runner.scene().create("b").add<Waiter>();
  a.startRoutine(a.waitOnce(0.1f));
  b.startRoutine(b.waitOnce(0.5f));
  runner.runFor(0.3);  // a's first routine has ended and been freed
  a.startRoutine(a.waitOnce(0.1f));
  a.startRoutine(a.waitOnce(0.2f));
  a.stopAllRoutines();
  a.startRoutine(a.waitOnce(0.1f));  // started after the stop: runs
  runner.runFor(1.0);
  EXPECT_EQ(a.resumedAtFrame.size(), 2u);
  EXPECT_EQ(b.resumedAtFrame.size(), 1u);
  EXPECT_EQ(runner.runtime().routines().liveCount(), 0u);
}

// A behaviour keeps track of its own routines: whichever of them finishes first (the newest, the
// oldest or one between), stopping it afterwards ends exactly the ones still waiting.
TEST(Routine, StoppingAfterOneFinishedEndsTheRestWhereverTheFinishedOneStood) {
  for (int first : {0, 1, 2}) {
    SCOPED_TRACE(first);
    HeadlessRunner runner(1, 0.1);
    Waiter& w = runner.scene().create("w").add<Waiter>();
    Waiter& other = runner.scene().create("other").add<Waiter>();
    for (int i = 0; i < 3; ++i) w.startRoutine(w.waitOnce(i == first ? 0.1f : 0.5f));
    other.startRoutine(other.waitOnce(0.5f));
    runner.runFor(0.3);
    ASSERT_EQ(w.resumedAtFrame.size(), 1u);
    w.stopAllRoutines();
    runner.runFor(1.0);
    EXPECT_EQ(w.resumedAtFrame.size(), 1u) << "the two still waiting ended with the stop";
    EXPECT_EQ(other.resumedAtFrame.size(), 1u) << "another behaviour's routine runs on";
    EXPECT_EQ(runner.runtime().routines().liveCount(), 0u);
  }
}

TEST(Routine, HidingItsOwnObjectEndsTheRoutineAtItsNextWait) {
  HeadlessRunner runner;
  Waiter& w = runner.scene().create("w").add<Waiter>();
  w.startRoutine(w.selfHide());
  EXPECT_EQ(w.steps, 1);
  w.object().setActive(true);
  runner.runFrames(3);
  EXPECT_EQ(w.steps, 1);
}

TEST(Routine, OverlappingRoutinesOfOneBehaviourInterleaveAtWaits) {
  HeadlessRunner runner(1, 0.1);
  Waiter& w = runner.scene().create("w").add<Waiter>();
  w.startRoutine(w.waitOnce(0.5f));
  runner.runFrames(2);
  w.startRoutine(w.waitOnce(0.2f));
  runner.runFor(1.0);
  ASSERT_EQ(w.resumedAtTime.size(), 2u);
  EXPECT_NEAR(w.resumedAtTime[0], 0.4, 1e-9);  // the later, shorter wait ends first
  EXPECT_NEAR(w.resumedAtTime[1], 0.5, 1e-9);
}

namespace {
std::vector<int> g_ticks;
class Ticker : public Behaviour {
 public:
  int id = 0;
  Routine tick() {
    while (true) {
      co_await nextFrame();
      g_ticks.push_back(id);
    }
  }
};
}  // namespace

// The scheduler leaves the places of ended routines empty and packs its lists now and then:
// whatever is freed, the rest resume in the order they started, and the ended never again.
TEST(Routine, RoutinesResumeInStartOrderWhileManyAroundThemEnd) {
  HeadlessRunner runner(1, 0.02);
  std::vector<Ticker*> t;
  for (int i = 0; i < 12; ++i) {
    t.push_back(&runner.scene().create("t").add<Ticker>());
    t.back()->id = i;
    t.back()->startRoutine(t.back()->tick());
  }
  auto ticksOfOneFrame = [&] {
    g_ticks.clear();
    runner.runFrames(1);
    return g_ticks;
  };
  EXPECT_EQ(ticksOfOneFrame(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  t[1]->stopAllRoutines();  // one: its place stays empty
  EXPECT_EQ(ticksOfOneFrame(), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  for (int i : {3, 4, 7, 9}) destroy(*t[size_t(i)]);  // more than a quarter: the lists are packed
  t[0]->startRoutine(t[0]->tick());                   // a second one of the first behaviour, last
  EXPECT_EQ(ticksOfOneFrame(), (std::vector<int>{0, 2, 5, 6, 8, 10, 11, 0}));
  EXPECT_EQ(ticksOfOneFrame(), (std::vector<int>{0, 2, 5, 6, 8, 10, 11, 0}));
  t[11]->stopAllRoutines();
  EXPECT_EQ(ticksOfOneFrame(), (std::vector<int>{0, 2, 5, 6, 8, 10, 0}));
  EXPECT_EQ(runner.runtime().routines().liveCount(), 7u);
}

namespace {
std::vector<std::pair<std::string, uint64_t>> g_log;  // what resumed, in the frame it did
class Chain : public Behaviour {
 public:
  std::string id;
  Routine wait(float s) {
    co_await seconds(s);
    g_log.emplace_back(id + " after " + std::to_string(s), Time::frameCount());
  }
  /// A timed wait, then the end of that frame, then the next frame, then the end of that one.
  Routine relay(float s) {
    co_await seconds(s);
    g_log.emplace_back(id + " timed", Time::frameCount());
    co_await endOfFrame();
    g_log.emplace_back(id + " end", Time::frameCount());
    co_await nextFrame();
    g_log.emplace_back(id + " next", Time::frameCount());
    co_await endOfFrame();
    g_log.emplace_back(id + " end again", Time::frameCount());
  }
  bool startsInUpdate = false;
  void update() override {
    if (std::exchange(startsInUpdate, false)) startRoutine(relay(0.05f));
  }
};
}  // namespace

// Most frames nothing is due and the scheduler's passes are skipped: a wait begun at any point,
// however soon it ends and whatever waits around it, still resumes in the frame it would.
TEST(Routine, EveryWaitResumesOnTimeThoughFramesWithNothingDueAreSkipped) {
  g_log.clear();
  HeadlessRunner runner(1, 0.1);
  Chain& a = runner.scene().create("a").add<Chain>();
  Chain& b = runner.scene().create("b").add<Chain>();
  a.id = "a";
  b.id = "b";
  runner.runFrames(1);            // frame 1 at 0.1 s
  a.startRoutine(a.wait(10));     // far off: the next pass is due only then
  runner.runFrames(3);            // frames 2 to 4 have nothing due
  b.startRoutine(b.wait(0.3f));   // at 0.4 s, due in frame 7 (0.7 s), well before a's
  b.startRoutine(b.relay(0.2f));  // due in frame 6, then that frame's end
  runner.runFrames(4);            // to frame 8
  a.startsInUpdate = true;        // begun in frame 9's update: timed in frame 10 (1.0 s)
  runner.runFrames(5);            // to frame 13
  using Log = std::vector<std::pair<std::string, uint64_t>>;
  EXPECT_EQ(g_log, (Log{{"b timed", 6},
                        {"b end", 6},
                        {"b after 0.300000", 7},
                        {"b next", 7},
                        {"b end again", 7},
                        {"a timed", 10},
                        {"a end", 10},
                        {"a next", 11},
                        {"a end again", 11}}));
  runner.runFor(9.0);
  ASSERT_EQ(g_log.size(), 10u);
  EXPECT_EQ(g_log.back(), (std::pair<std::string, uint64_t>{"a after 10.000000", 101}));
}

// Waits due in the same frame resume in the order their routines started, however their times
// compare and whatever was freed and packed since they began.
TEST(Routine, WaitsDueTogetherResumeInStartOrderAcrossPackedLists) {
  g_log.clear();
  HeadlessRunner runner(1, 0.1);
  std::vector<Chain*> c;
  for (int i = 0; i < 12; ++i) {
    c.push_back(&runner.scene().create("c").add<Chain>());
    c.back()->id = std::to_string(i);
  }
  runner.runFrames(1);
  // Later starters wait less, so they are due first by time but resume after the earlier ones.
  for (int i = 0; i < 12; ++i) c[size_t(i)]->startRoutine(c[size_t(i)]->wait(0.28f - 0.005f * float(i)));
  for (int i : {1, 4, 6, 9, 10}) destroy(*c[size_t(i)]);  // more than a quarter: the lists are packed
  runner.runFrames(2);
  EXPECT_TRUE(g_log.empty());
  runner.runFrames(2);  // waits of 0.225 to 0.28 s begun at 0.1 s: all due in frame 4 (0.4 s)
  std::vector<std::string> order;
  for (const auto& [what, frame] : g_log) {
    EXPECT_EQ(frame, 4u) << what;
    order.push_back(what.substr(0, what.find(' ')));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"0", "2", "3", "5", "7", "8", "11"}));
}
