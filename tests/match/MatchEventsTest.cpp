#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/health.h"
#include "hud/PointsPopups.h"
#include "match/MatchEvents.h"
#include "match/MatchStats.h"
#include "platform/ui/Ui.h"
#include "support/MatchFixture.h"

using namespace mt;
using fixture::Match;

namespace {

/// Pushes a countdown tick with each value of `ticks` on its next physics step.
class TickPusher : public Behaviour {
 public:
  std::vector<int> ticks;
  void fixedUpdate() override {
    for (int t : ticks) match::push(match::CountdownTick{t});
    ticks.clear();
  }
};

/// Writes down every tick it is told of, with whether a physics step was still running.
class TickReader : public Behaviour {
 public:
  std::vector<int> heard;
  bool duringFixedUpdates = false;
  std::function<void(int)> also;
  void awake() override {
    match::listen(*this, [this](const match::Event& e) {
      if (const auto* t = std::get_if<match::CountdownTick>(&e)) {
        heard.push_back(t->left);
        if (also) also(t->left);
      }
    });
  }
  void fixedUpdate() override { duringFixedUpdates = !heard.empty(); }
};

}  // namespace

TEST(MatchEvents, AStepsEventsReachTheReadersAfterItInPushOrder) {
  HeadlessRunner runner(1, 0.02);
  Scene& s = runner.scene();
  auto& early = s.create("early reader").add<TickReader>();
  auto& pusher = s.create("pusher").add<TickPusher>();
  auto& late = s.create("late reader").add<TickReader>();
  // A reader may push in turn: its news is delivered in the same round, after what came before.
  early.also = [](int t) {
    if (t == 2) match::push(match::CountdownTick{9});
  };
  runner.runFrames(1);
  pusher.ticks = {3, 2, 1};
  runner.runFrames(1);
  EXPECT_EQ(early.heard, (std::vector<int>{3, 2, 1, 9}));
  EXPECT_EQ(late.heard, early.heard);  // every reader hears every event
  EXPECT_FALSE(late.duringFixedUpdates) << "told during the step, not after it";

  destroy(early.object());
  runner.runFrames(1);
  pusher.ticks = {0};
  runner.runFrames(1);  // a destroyed reader is no longer told
  EXPECT_EQ(late.heard, (std::vector<int>{3, 2, 1, 9, 0}));
}

namespace {

/// Eats its target on the physics step of frame `atFrame`, as a bite's trigger would.
class Killer : public Behaviour {
 public:
  xpAnimal* eater = nullptr;
  xpAnimal* prey = nullptr;
  uint64_t atFrame = 0;
  void fixedUpdate() override {
    if (Time::frameCount() == atFrame) prey->TakeDamage(*eater);
  }
};

}  // namespace

TEST(MatchEvents, StatsOnTheFrameOfADeathGiveItsTime) {
  Match f{0.02};
  auto& stats = f.runner.scene().create("stats").add<MatchStats>();
  stats.manager = f.m();
  xpAnimal& rex = fixture::makeAnimal(f.runner.scene(), "Rex", "Enemy");
  rex._name = "Rex";
  rex.level = 3;
  f.firstFrame();
  f.m().scoreList.emplace_back(Ref<Object>(rex.object()), "Rex", 0);
  f.m().GameStart = f.m()._timeStart = true;
  auto& killer = f.runner.scene().create("killer").add<Killer>();
  killer.eater = &rex;
  killer.prey = &f.player();
  killer.atFrame = Time::frameCount() + 25;
  f.runner.runFrames(25);  // the death's own frame

  MatchStats::AnimalRow you = stats.report().animals.at(0);
  EXPECT_FALSE(you.alive);
  ASSERT_TRUE(you.diedAt.has_value()) << "dead, but with no time of death";
  EXPECT_NEAR(*you.diedAt, stats.matchSeconds(), 0.021);  // within the frame it died in
  EXPECT_EQ(you.eatenBy, "Rex");
  EXPECT_EQ(stats.report().animals.at(1).eaten.animals, 1);
}

namespace {

/// The player's pop-ups, counted with their texts.
struct Popups {
  Match f{0.02};
  std::vector<std::string> shown;
  Popups() {
    auto& p = f.player().object().add<PointsPopups>();
    p.popup = Template("Popup", [](Scene& s) -> Object& {
      Object& o = s.create("Popup");
      s.create("Label", &o).add<Text>();
      return o;
    });
    f.firstFrame();
    f.m()._timeStart = true;
  }
  void frame() {
    f.runner.runFrames(1);
    for (Object* o : f.runner.scene().objects())
      if (o->name.rfind("Popup", 0) == 0)
        if (Text* t = o->getInChildren<Text>(); t && !t->text.empty()) {
          shown.push_back(t->text);
          t->text.clear();  // counted once
        }
  }
};

}  // namespace

TEST(MatchEvents, PopupsShowWhatTheFramesMealsPaid) {
  struct Case {
    const char* what;
    std::vector<int> playerMeals;  // points of each meal in one frame
    bool byOpponent;
    bool timerRuns;
    std::vector<std::string> shown;
    bool watched = true;  // a pop-up is for the eye only
  } cases[] = {
      {"nothing eaten", {}, false, true, {}},
      {"one meal", {3}, false, true, {"+3"}},
      {"two meals in one frame", {3, 40}, false, true, {"+43"}},
      {"an opponent's meal", {5}, true, true, {}},
      {"before the timer runs", {5}, false, false, {}},
      {"nobody watching", {5}, false, true, {}, false},
  };
  for (const Case& c : cases) {
    Popups p;
    p.f.m()._timeStart = c.timerRuns;
    p.f.runner.runtime().setWatched(c.watched);
    xpAnimal& other = fixture::makeAnimal(p.f.runner.scene(), "Rex", "Enemy");
    Object& eater = c.byOpponent ? other.object() : p.f.player().object();
    Object& crate = p.f.runner.scene().create("crate");
    for (int points : c.playerMeals) match::push(match::meal(eater, crate, points));
    p.frame();
    EXPECT_EQ(p.shown, c.shown) << c.what;
    p.f.player().points = 500;  // points set outside a meal (a bottle, a designer) make no pop-up
    p.frame();
    EXPECT_EQ(p.shown, c.shown) << c.what;
  }
}

TEST(MatchEvents, QuickMealsGrowTheLastPopupInsteadOfStackingAnotherOnIt) {
  Popups p;
  Object& crate = p.f.runner.scene().create("crate");
  auto popups = [&] {
    int n = 0;
    for (Object* o : p.f.runner.scene().objects())
      n += o->name.rfind("Popup", 0) == 0 && !o->isBeingDestroyed();
    return n;
  };
  auto eat = [&](int points) { match::push(match::meal(p.f.player().object(), crate, points)); };
  auto text = [&] {
    std::string t;
    for (Object* o : p.f.runner.scene().objects())
      if (o->name.rfind("Popup", 0) == 0) t = o->getInChildren<Text>()->text;
    return t;
  };
  eat(29);
  p.f.runner.runFrames(1);
  p.f.runner.runFor(0.2);
  eat(25);
  p.f.runner.runFrames(1);
  EXPECT_EQ(popups(), 1);
  EXPECT_EQ(text(), "+54");
  // A meal well after the last one shows a pop-up of its own.
  p.f.runner.runFor(0.6);
  eat(7);
  p.f.runner.runFrames(1);
  EXPECT_EQ(text(), "+7");
}
