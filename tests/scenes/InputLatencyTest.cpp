// How soon the player's animal answers a finger, in the real game scene: a drag turns and drives
// the body on the very next physics step.
#include <gtest/gtest.h>

#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Ui.h"
#include "progression/PowerupManager.h"
#include "scenes/Game.h"

TEST(InputLatency, ADragMovesTheBodyOnTheNextPhysicsStep) {
  PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
  mt::HeadlessRunner runner(5, 0.02);  // one physics step per frame
  game::install(runner.runtime(), town::defaults());
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  runner.runFrames(2);
  mt::Object* start = runner.scene().findObject("StartButton");
  ASSERT_TRUE(start && start->get<mt::Button>() && start->get<mt::Button>()->click());
  for (int frame = 0; frame < 500 && !(Manager::Instance && Manager::Instance->_timeStart); ++frame)
    runner.runFrames(1);
  ASSERT_TRUE(Manager::Instance && Manager::Instance->_timeStart);
  mt::Object& player = *runner.scene().findObject("Player");
  ASSERT_FALSE(Manager::Instance->_canmove) << "the animal waits for the first drag";

  mt::Pointer& pointer = runner.runtime().pointer();
  pointer.press({540, 900});
  runner.runFrames(1);
  pointer.move({540 + 300, 900});  // a drag to the right: world +x
  const mt::Vec3 before = player.transform().position();
  runner.runFrames(1);  // the drag's own frame: read, turned and driven, not yet stepped
  EXPECT_EQ(player.transform().position(), before) << "moved before a physics step could carry it";
  runner.runFrames(1);  // the next step carries it
  const mt::Vec3 moved = player.transform().position() - before;
  EXPECT_GT(moved.x, 0.01f) << "the body did not follow the finger on the next physics step";
  EXPECT_NEAR(moved.z, 0.f, 0.01f);
}
