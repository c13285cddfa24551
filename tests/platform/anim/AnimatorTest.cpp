// An animator's booleans and triggers, read back as the renderer and the game's tests read them.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/HeadlessRunner.h"

namespace {

using namespace mt;

// A boolean and a trigger of the same name stay apart; a boolean's phase starts when it turns
// true and is kept while it stays true; a trigger counts its firings and keeps the last time.
TEST(Animator, BooleansAndTriggersKeepTheirOwnValuesAndTimes) {
  constexpr double kFrame = 0.1;  // seconds of game time each frame
  HeadlessRunner runner(1, kFrame);
  Animator& a = runner.scene().create("walker").add<Animator>();
  EXPECT_FALSE(a.getBool("Walking"));
  EXPECT_LT(a.boolSince("Walking"), 0) << "never true";
  EXPECT_EQ(a.triggerCount("Attack"), 0);
  EXPECT_LT(a.lastTriggerTime("Attack"), 0) << "never fired";

  a.setBool("Walking", false);
  EXPECT_LT(a.boolSince("Walking"), 0) << "set, but never true";
  runner.runFrames(2);
  a.setBool("Walking", true);
  const double walkingFrom = a.boolSince("Walking");
  EXPECT_NEAR(walkingFrom, 2 * kFrame, 1e-9);
  runner.runFrames(2);
  a.setBool("Walking", true);
  EXPECT_DOUBLE_EQ(a.boolSince("Walking"), walkingFrom) << "still walking: the phase goes on";

  a.setTrigger("Walking");  // a trigger that shares the boolean's name
  a.setTrigger("Attack");
  runner.runFrames(1);
  a.setTrigger("Attack");
  EXPECT_TRUE(a.getBool("Walking"));
  EXPECT_EQ(a.triggerCount("Walking"), 1);
  EXPECT_EQ(a.triggerCount("Attack"), 2);
  EXPECT_NEAR(a.lastTriggerTime("Attack"), 5 * kFrame, 1e-9);
  EXPECT_FALSE(a.getBool("Attack")) << "a trigger is no boolean";

  a.setBool("Walking", false);
  runner.runFrames(1);
  a.setBool("Walking", true);
  EXPECT_NEAR(a.boolSince("Walking"), 6 * kFrame, 1e-9) << "walking again: a new phase";
}

}  // namespace
