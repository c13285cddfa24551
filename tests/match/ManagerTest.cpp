#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/inspect/Inspect.h"
#include "scenes/Game.h"
#include "support/MatchFixture.h"

using namespace mt;
using fixture::Match;

namespace {

std::string timer(Manager& m) {
  return m.mmText->text + " " + m.ssText->text;
}

}  // namespace

TEST(Manager, CreationMarksTheSceneAsFreshlyLoadedForTheSkinShop) {
  Match f;
  EXPECT_TRUE(SelectionManager::firstTime);
}

TEST(Manager, FirstFramePlacesPlayerAndCameraAndShowsBestScoreAndName) {
  Match f;
  f.runner.runtime().prefs().setInt("Best", 42);
  f.runner.runtime().prefs().setString("PlayerName", "Ada");
  f.firstFrame();
  Manager& m = f.m();
  EXPECT_EQ(m._HighscoreText->text, "42");
  EXPECT_EQ(m._nameField->text, "Ada");
  ASSERT_EQ(m.scoreList.size(), 1u);
  EXPECT_EQ(m.scoreList[0]._animal.get(), &f.player().object());
  EXPECT_EQ(m.scoreList[0].name, "Player");
  EXPECT_EQ(m.scoreList[0].points, 0);

  Transform& p = f.player().object().transform();
  EXPECT_EQ(p.position(), Vec3(4, 0, 6));
  EXPECT_NEAR(glm::dot(p.rotation(), f.scene.spawn->transform().rotation()), 1.f, 1e-5f);
  EXPECT_EQ(m.vcam->transform().position(), Vec3(4, 18, -8));
  EXPECT_EQ(Manager::Instance.get(), &m);
}

TEST(Manager, TimerLabelsShowWholeMinutesAndSeconds) {
  Match f;
  f.firstFrame();
  const std::pair<float, const char*> cases[] = {
      {120.f, "02 00"},
      {119.9f, "01 59"},
      {605.f, "10 05"},
      {61.f, "01 01"},
      {9.5f, "00 09"},
      {0.99f, "00 00"},
      {-0.01f, "00 00"},
      // Past the hour the minutes take three figures, as the formula gives them.
      {6000.f, "100 00"},
      {7000.f, "116 40"},
      // Beyond what an int holds, held at its largest float (2147483520 s).
      {1e12f, "35791392 00"},
  };
  for (auto [t, shown] : cases) {
    f.m()._t = t;
    f.m().UpdateTime();
    EXPECT_EQ(timer(f.m()), shown) << "t = " << t;
  }
}

TEST(Manager, TimerStandsInMenuAndCountdownThenRunsAndStopsTheMatchAtZero) {
  Match f;
  f.firstFrame();
  Manager& m = f.m();
  f.runner.runFor(3);
  EXPECT_EQ(timer(m), "02 00");
  EXPECT_FLOAT_EQ(m._t, 120.f);

  m.StartGame();
  f.runner.runFor(3.5);  // still counting down
  EXPECT_FALSE(m._timeStart);
  EXPECT_EQ(timer(m), "02 00");

  ASSERT_TRUE(f.runUntil([&] { return m._timeStart; }));
  f.runner.runFor(0.1);
  EXPECT_EQ(timer(m), "01 59");

  // The player's death does not stop the clock; running out shows both boxes.
  m.PlayerKilled();
  m._t = 0.05f;
  ASSERT_TRUE(f.runUntil([&] { return !m.GameStart; }, 1));
  EXPECT_FALSE(m._timeStart);
  EXPECT_TRUE(m._timeUpBox->activeSelf());
  EXPECT_TRUE(m._YouDiedBox->activeSelf());
  EXPECT_EQ(timer(m), "00 00");
  EXPECT_GT(m._t, -float(fixture::kExactFrame) - 1e-6f);  // at most one frame below zero
  float stopped = m._t;
  f.runner.runFor(1);
  EXPECT_EQ(m._t, stopped);
}

TEST(Manager, CountdownShowsEachNumberWithAOneFrameGapThenTheHintAndStartsTheTimerAfterFourSeconds) {
  Match f;
  f.firstFrame();
  Manager& m = f.m();
  // What the player sees in each frame: the countdown label (or "-" while hidden).
  std::vector<std::pair<std::string, int>> runs;  // label shown, frames in a row
  std::vector<bool> hint;
  fixture::RenderProbe probe;
  probe.sample = [&] {
    Object& label = m._startTimerText->object();
    std::string seen = label.activeSelf() ? m._startTimerText->text : "-";
    if (runs.empty() || runs.back().first != seen)
      runs.emplace_back(seen, 1);
    else
      ++runs.back().second;
    hint.push_back(m._tutorial->activeSelf());
  };
  f.runner.runtime().addService(probe);

  double started = f.now();
  m.StartGame();
  int framesToTimer = 0;
  while (!m._timeStart) {
    f.runner.runFrames(1);
    ++framesToTimer;
    ASSERT_LT(framesToTimer, 1000);
  }
  // 4 s of timed waits; the three end-of-frame waits end within the frame of their number.
  EXPECT_DOUBLE_EQ(f.now() - started, 4.0);
  EXPECT_TRUE(m._topScores->activeSelf());
  const std::vector<std::pair<std::string, int>> expected = {{"3", 63}, {"-", 1}, {"2", 63},  {"-", 1},
                                                             {"1", 63}, {"-", 1}, {"GO", 31}, {"-", 33}};
  EXPECT_EQ(runs, expected);
  // The hint shows with the label's hiding after "GO", 0.5 s before the timer.
  ASSERT_EQ(hint.size(), 256u);
  EXPECT_FALSE(hint[222]);
  EXPECT_TRUE(hint[223]);

  // It stays until the first drag, and goes within 0.1 s of it.
  f.runner.runFor(2);
  EXPECT_TRUE(m._tutorial->activeSelf());
  m._canmove = true;
  f.runner.runFor(0.1);
  EXPECT_FALSE(m._tutorial->activeSelf());
  f.runner.runtime().removeService(probe);
}

TEST(Manager, StartGameAppliesTheArmedBottlesToThePlayer) {
  struct Case {
    bool dmg, speed;
    int points, damage;
    float speedValue;
  };
  for (Case c : {Case{true, true, 10, 3, 5.f}, Case{true, false, 10, 3, 3.f}, Case{false, true, 7, 1, 5.f},
                 Case{false, false, 7, 1, 3.f}}) {
    Match f;
    f.runner.runtime().prefs().setString("PlayerName", "Ada");
    f.firstFrame();
    PowerupManager::_dmgBoost = c.dmg;
    PowerupManager::_speedBoost = c.speed;
    f.player().points = 7;  // the damage bottle replaces the points, it does not add
    f.m().StartGame();
    SCOPED_TRACE(testing::Message() << "damage bottle " << c.dmg << ", speed bottle " << c.speed);
    EXPECT_EQ(f.player().points, c.points);
    EXPECT_EQ(f.player()._damage, c.damage);
    EXPECT_FLOAT_EQ(f.player()._speed, c.speedValue);
    EXPECT_EQ(f.player()._name, "Ada");
    // The bottles are only read, never cleared, by the start.
    EXPECT_EQ(PowerupManager::_dmgBoost, c.dmg);
    EXPECT_EQ(PowerupManager::_speedBoost, c.speed);
  }
}

TEST(Manager, StartGameSwapsMenuForMatchDisplayAndRaisesTheMatchCamera) {
  Match f;
  f.firstFrame();
  Manager& m = f.m();
  Button& start = m._startbtn->add<Button>();
  start.bind(m, &Manager::StartGame, "Manager.StartGame");
  ASSERT_TRUE(start.click());
  EXPECT_TRUE(m.GameStart);
  EXPECT_FALSE(m._mainMenuUI->activeSelf());
  EXPECT_TRUE(m._GamePlayUI->activeSelf());
  EXPECT_EQ(m.vcam->priority, 15);
  EXPECT_TRUE(m._startTimerText->object().activeSelf());
  EXPECT_EQ(m._startTimerText->text, "3");
  // Pressed twice, one match: the control is hidden by the first press.
  EXPECT_FALSE(start.click());
}

TEST(Manager, KillFeedRoutinesOverlapWithoutAQueue) {
  Match f;
  f.firstFrame();
  Manager& m = f.m();
  auto shown = [&] { return m._killedbox->activeSelf(); };
  double t0 = f.now();
  m.ShowKillStats("Rex", "Ada");
  EXPECT_TRUE(shown());
  f.runner.runFor(1);
  m.ShowKillStats("Bo", "Rex");  // replaces the names at once
  EXPECT_EQ(m._killP1->text, "Bo");
  EXPECT_EQ(m._killP2->text, "Rex");
  ASSERT_TRUE(f.runUntil([&] { return !shown(); }));
  EXPECT_DOUBLE_EQ(f.now() - t0, 2.0);  // the first kill's routine hides it
  // A third kill half a second later is hidden again by the second kill's routine, at 3 s.
  f.runner.runFor(0.5);
  m.ShowKillStats("Cy", "Bo");
  ASSERT_TRUE(f.runUntil([&] { return !shown(); }));
  EXPECT_DOUBLE_EQ(f.now() - t0, 3.0);
}

TEST(Manager, ConfirmedNameIsStoredExactlyAsTypedEvenWhenEmpty) {
  for (std::string typed : {std::string(""), std::string("  Ada "), std::string("Bo")}) {
    Match f;
    f.firstFrame();
    auto& store = static_cast<MemoryPreferenceStore&>(f.runner.runtime().prefs());
    int savesBefore = store.saves;
    f.m()._nameField->submit(typed);
    EXPECT_EQ(store.getString("PlayerName", "You"), typed);
    EXPECT_EQ(store.saves, savesBefore + 1);
    EXPECT_EQ(f.m()._nameField->text, typed);
    f.m().StartGame();
    EXPECT_EQ(f.player()._name, typed);
  }
}

TEST(Manager, StandingsRefreshEveryElevenStepsOnlyDuringTheMatch) {
  Match f(0.02);  // one physics step per frame
  f.firstFrame();
  Manager& m = f.m();
  f.player().points = 5;
  f.runner.runFrames(30);
  EXPECT_EQ(m._scoresText[0]->text, "row");  // menu: nothing refreshed
  EXPECT_EQ(m.scoreList[0].points, 0);

  m.StartGame();
  f.runner.runFrames(1);  // the counter ran on in the menu: the first step refreshes
  EXPECT_EQ(m._scoresText[0]->text, " 5");
  EXPECT_EQ(m.scoreList[0].points, 5);
  f.player().points = 9;
  f.runner.runFrames(10);
  EXPECT_EQ(m._scoresText[0]->text, " 5");
  f.runner.runFrames(1);
  EXPECT_EQ(m._scoresText[0]->text, " 9");

  // Unwatched, the standings still refresh but the board (for the eye only) does not; watched
  // again, the next refresh shows them.
  f.runner.runtime().setWatched(false);
  f.player().points = 12;
  f.runner.runFrames(11);
  EXPECT_EQ(m.scoreList[0].points, 12);
  EXPECT_EQ(m._scoresText[0]->text, " 9");
  f.runner.runtime().setWatched(true);
  f.runner.runFrames(11);
  EXPECT_EQ(m._scoresText[0]->text, " 12");
}

TEST(Manager, ClassWideFlagsAndFieldsArePublishedByGameName) {
  game::registerClasses();
  const auto* pm = inspect::Registry::instance().find("PowerupManager");
  ASSERT_NE(pm, nullptr);
  ASSERT_NE(pm->field("_dmgBoost"), nullptr);
  PowerupManager::_dmgBoost = false;
  ASSERT_TRUE(pm->field("_dmgBoost")->set(nullptr, inspect::Value::ofBool(true)));
  EXPECT_TRUE(PowerupManager::_dmgBoost);
  PowerupManager::_dmgBoost = false;
  const auto* sm = inspect::Registry::instance().find("SelectionManager");
  ASSERT_NE(sm, nullptr);
  EXPECT_TRUE(sm->field("firstTime")->isStatic);
  const auto* mi = inspect::Registry::instance().find("Manager");
  ASSERT_NE(mi, nullptr);
  for (const char* name :
       {"GameStart", "_timeStart", "_canmove", "_t", "Instance", "pointslevel", "scoreList"})
    EXPECT_NE(mi->field(name), nullptr) << name;
  for (const char* op : {"StartGame", "PlayerKilledContinue", "SaveName"})
    EXPECT_NE(mi->operation(op), nullptr) << op;
  EXPECT_NE(inspect::Registry::instance().find("Reward2x"), nullptr);
}

// Each restart loads the game scene afresh; the registration passes from one manager to the
// next, and a kept manager goes with its whole object.
TEST(Manager, RegistrationPassesAcrossSceneLoadsWithoutLeavingObjectsBehind) {
  fixture::resetClassWideFlags();
  HeadlessRunner runner(3, fixture::kExactFrame);
  std::vector<Manager*> built;
  runner.runtime().scenes().registerBuilder(
      1, [&](Scene& s) { built.push_back(fixture::MatchScene::build(s).manager); });
  std::vector<size_t> objectCounts;
  std::vector<Ref<Object>> managerObjects;
  for (int load = 0; load < 5; ++load) {
    runner.runtime().scenes().load(1);
    runner.runFrames(2);  // the load at the end of one frame, the first frame in the next
    Manager* current = built.back();
    managerObjects.emplace_back(current->object());
    EXPECT_EQ(Manager::Instance.get(), current) << "load " << load;
    objectCounts.push_back(runner.scene().objects().size());
    int managers = 0;
    for (Object* o : runner.scene().objects())
      if (o->name == "Manager") ++managers;
    EXPECT_EQ(managers, 1) << "load " << load;
  }
  for (size_t i = 1; i < objectCounts.size(); ++i)
    EXPECT_EQ(objectCounts[i], objectCounts[0]) << "load " << i;
  // Kept on the first load, replaced (not kept) on the second, kept again on the third...
  EXPECT_TRUE(managerObjects[4]->keptAcrossLoads());
  EXPECT_FALSE(managerObjects[3]);
  Manager::Instance.reset();
}
