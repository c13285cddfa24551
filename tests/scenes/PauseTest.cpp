/*
 * Drives the pause menu in the real game scene through its buttons and through direct calls. The
 * tests check that a pause stops the match and a resume carries it on, that pausing has no effect
 * in the main menu, that a restart ends in a running menu, and that the steering hint gives way to
 * the panel. The fixture stops at the main menu, so each test starts its own match before it can
 * pause. While paused, the runner still steps frames and buttons still answer, but the runtime's
 * own clock stands still.
 */
#include <gtest/gtest.h>

#include "hud/PauseMenu.h"
#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/ui/Ui.h"
#include "progression/PowerupManager.h"
#include "scenes/Game.h"

namespace {

class Pause : public ::testing::Test {
 protected:
  void SetUp() override {
    PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
    game::install(runner.runtime(), town::defaults());
    runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
    runner.runFrames(3);
  }
  mt::Object& named(const std::string& n) {
    mt::Object* o = runner.scene().findObject(n);
    EXPECT_NE(o, nullptr) << n;
    return *o;
  }
  bool click(const std::string& n) { return named(n).get<mt::Button>()->click(); }
  // Starts a match and steers once, so that the player runs.
  void startRunning() {
    ASSERT_TRUE(click("StartButton"));
    // Long enough for the countdown to finish, so that the drag below falls in the running match.
    runner.runFor(4.5);
    mt::Pointer& p = runner.runtime().pointer();
    p.press({540, 900});
    // A frame between press and move lets the press be read first, so that the move counts as a
    // drag of 400 from it. The pointer is never released, so the steering stays held.
    runner.runFrames(1);
    p.move({540, 1300});
    runner.runFor(0.5);
    ASSERT_TRUE(Manager::Instance->_canmove);
  }
  mt::HeadlessRunner runner{3};
};

}  // namespace

TEST_F(Pause, FreezesTheTimerPhysicsAndRoutinesAndResumesThem) {
  startRunning();
  Manager* m = Manager::Instance.get();
  ASSERT_TRUE(click("PauseButton"));
  EXPECT_TRUE(runner.runtime().paused());
  EXPECT_TRUE(named("PausePanel").activeInHierarchy());
  EXPECT_FALSE(named("PauseButton").activeInHierarchy());

  // The values are taken after the pause and compared exactly below, since not even one step may
  // slip through.
  float t = m->_t;
  mt::Vec3 at = named("Player").transform().position();
  double clock = runner.runtime().time();
  // Counts all objects in the scene, not just villagers, so anything spawned during the pause
  // changes it.
  size_t villagers = runner.scene().objects().size();
  runner.runFor(5.0);
  EXPECT_EQ(m->_t, t) << "the timer stands still";
  EXPECT_EQ(named("Player").transform().position(), at) << "the player's animal stands still";
  EXPECT_EQ(runner.runtime().time(), clock) << "game time stands still";
  EXPECT_EQ(runner.scene().objects().size(), villagers) << "nothing spawns";

  ASSERT_TRUE(click("ResumeButton"));
  EXPECT_FALSE(runner.runtime().paused());
  EXPECT_FALSE(named("PausePanel").activeInHierarchy());
  runner.runFor(1.0);
  // One second of play takes one second off the timer, with none of the five paused seconds: from
  // 100 it must read 98.95 to 99.05.
  EXPECT_NEAR(m->_t, t - 1.0f, 0.05f);
  EXPECT_NE(named("Player").transform().position(), at);
}

TEST_F(Pause, OnlyInAMatchAndRestartLeavesForAFreshMenu) {
  // In the menu there is nothing to pause: Back does nothing there.
  PauseMenu* menu = named("MatchCanvas").get<PauseMenu>();
  ASSERT_NE(menu, nullptr);
  menu->Toggle();
  // One check covers both calls: had Toggle paused the game, this Pause would not undo it.
  menu->Pause();
  EXPECT_FALSE(runner.runtime().paused());

  startRunning();
  menu->Toggle();  // Back in a match pauses it, and again resumes it
  EXPECT_TRUE(runner.runtime().paused());
  menu->Toggle();
  EXPECT_FALSE(runner.runtime().paused());
  ASSERT_TRUE(click("PauseButton"));
  // Restart is pressed while the game is paused, so the pause has to be lifted along with the
  // scene change, or the new menu would stand frozen.
  ASSERT_TRUE(click("RestartButton"));
  runner.runFrames(2);
  EXPECT_FALSE(runner.runtime().paused()) << "the new scene runs";
  EXPECT_TRUE(named("MainMenu").activeInHierarchy());
  // Instance is read afresh here, as the restart has replaced the scene.
  EXPECT_FALSE(Manager::Instance->GameStart);
  EXPECT_FALSE(named("PausePanel").activeInHierarchy());
}

TEST_F(Pause, TheSteeringHintStepsAsideForThePausePanelAndStaysUntilTheFirstDrag) {
  ASSERT_TRUE(click("StartButton"));
  runner.runFor(4.5);
  ASSERT_TRUE(named("SteeringHint").activeInHierarchy());
  struct Step {
    const char* what;
    const char* button;
    bool paused, hint;
  } steps[] = {
      {"paused before the first drag", "PauseButton", true, false},
      {"resumed", "ResumeButton", false, true},
      {"paused again", "PauseButton", true, false},
      {"resumed again", "ResumeButton", false, true},
  };
  // The rows build on each other: each click starts from the state the one before left. The second
  // round catches a hint that comes back only once.
  for (const Step& s : steps) {
    ASSERT_TRUE(click(s.button)) << s.what;
    runner.runFor(0.5);
    EXPECT_EQ(runner.runtime().paused(), s.paused) << s.what;
    EXPECT_EQ(named("SteeringHint").activeInHierarchy(), s.hint) << s.what;
  }
  // The hint still waits for the first drag, then goes, and a later pause brings nothing back.
  runner.runFor(3);
  // After three more seconds without a drag the hint is still there, so time alone does not remove
  // it this soon.
  EXPECT_TRUE(named("SteeringHint").activeInHierarchy());
  mt::Pointer& p = runner.runtime().pointer();
  p.press({540, 900});
  runner.runFrames(1);
  p.move({540, 1300});
  runner.runFor(0.5);
  EXPECT_FALSE(named("SteeringHint").activeInHierarchy());
  ASSERT_TRUE(click("PauseButton"));
  runner.runFor(0.2);
  ASSERT_TRUE(click("ResumeButton"));
  runner.runFor(0.5);
  EXPECT_FALSE(named("SteeringHint").activeInHierarchy());
}
