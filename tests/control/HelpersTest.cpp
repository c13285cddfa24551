/*
 * Steps a camera-facing sign and a position follower through real frames of a headless runner and
 * checks where they end up. The sign's turn is measured as the angle still left to its goal after
 * each step, the follower's by comparing positions exactly. Each test sets up its objects first
 * and then runs frames, since the behaviours act only while frames run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/LookatCamera.h"
#include "control/followRef.h"
#include "platform/camera/Camera.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/physics/Physics.h"

using namespace mt;

namespace {

/// Angle between two rotations, degrees.
double angleBetween(Quat a, Quat b) {
  // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
  // push the product just above 1, where acos would give NaN, hence the limit.
  double d = std::min(1.0, std::abs(double(glm::dot(a, b))));
  // The product is the cosine of half the angle, so the result is doubled.
  return glm::degrees(2 * std::acos(d));
}

/// A main camera and a sign that faces it; one physics step per frame.
struct SignScene {
  HeadlessRunner runner{1, 0.02};
  Object* camera = nullptr;
  Object* sign = nullptr;

  SignScene(Vec3 cameraAt, Quat signRotation) {
    camera = &runner.scene().create("Main Camera");
    camera->add<Camera>();
    camera->transform().setPosition(cameraAt);
    sign = &runner.scene().create("sign");
    sign->transform().setPosition({0, 0, 0});
    sign->transform().setRotation(signRotation);
    sign->add<LookatCamera>();
  }
  Quat rotation() const { return sign->transform().rotation(); }
};

}  // namespace

TEST(LookatCamera, ClosesAFifthOfTheAngleEachStepAndEndsUprightFacingTheCamerasDirection) {
  // The camera stands high above and off to the right: the sign turns about the vertical only.
  const Vec3 cameraAt{10, 50, 0};
  // Without its height the camera's offset (10, 50, 0) is (10, 0, 0), which gives the direction
  // (1, 0, 0).
  const Quat goal = lookRotation({1, 0, 0});
  struct Case {
    const char* name;
    Quat start;
  };
  for (Case c : {Case{"upright facing up the street", identityRotation()},
                 Case{"upright facing away", lookRotation({-1, 0, -1})},
                 Case{"tilted and rolled", glm::angleAxis(glm::radians(40.f), kRight) *
                                               glm::angleAxis(glm::radians(25.f), kForward)}}) {
    SCOPED_TRACE(c.name);
    SignScene s(cameraAt, c.start);
    // Taken before any step. The tilted start is left out of the level check below, because it has
    // to swing upright on its way.
    bool upright = std::abs(glm::dot(s.rotation() * kUp, kUp) - 1) < 1e-6f;
    double left = angleBetween(s.rotation(), goal);
    for (int step = 1; step <= 12; ++step) {
      s.runner.runFrames(1);
      double now = angleBetween(s.rotation(), goal);
      // Each step leaves four fifths of the angle: 90 degrees become 72, then 57.6.
      EXPECT_NEAR(now, left * 0.8, 0.02) << "step " << step;
      left = now;
      // A sign that starts upright never tilts toward the camera on the way.
      if (upright) {
        EXPECT_NEAR((s.rotation() * kForward).y, 0, 1e-5) << "step " << step;
      }
    }
    // After 72 steps in all, 0.8 to the power 72 leaves about a ten-millionth of the starting
    // angle.
    s.runner.runFrames(60);
    EXPECT_LT(glm::distance(s.rotation() * kUp, kUp), 1e-3f);
    EXPECT_LT(glm::distance(s.rotation() * kForward, Vec3(1, 0, 0)), 1e-3f);
  }
}

// The offset (0, 30, 0) has no horizontal part, so there is no direction to turn to and the sign
// must keep its own.
TEST(LookatCamera, CameraStraightAboveKeepsTheRotation) {
  const Quat start = lookRotation({1, 0, 1});
  SignScene s({0, 30, 0}, start);
  s.runner.runFrames(20);
  EXPECT_LT(angleBetween(s.rotation(), start), 1e-3);
}

TEST(followRef, FollowsThePositionOnlyAndKeepsFollowingAnAnimalThatDied) {
  HeadlessRunner runner{1, 0.02};
  Object& animal = runner.scene().create("Player");
  RigidBody& body = animal.add<RigidBody>();
  // Kinematic, so that physics leaves the animal where the test puts it.
  body.setKinematic(true);
  Collider& volume = addCollider(animal, {.shape = Shape::Sphere, .radius = 0.5f});
  Object& ring = runner.scene().create("ring");
  const Quat turned = lookRotation({1, 0, 1});
  ring.transform().setRotation(turned);
  ring.add<followRef>()._player = animal;

  animal.transform().setPosition({3, 0, 4});
  runner.runFrames(1);
  EXPECT_EQ(ring.transform().position(), Vec3(3, 0, 4));
  EXPECT_LT(angleBetween(ring.transform().rotation(), turned), 1e-3);

  // Death takes the body and the volumes, not the animal's object.
  destroy(body);
  destroy(volume);
  // A frame between the removal and the move, so that the follower also runs once with the body
  // and volume gone.
  runner.runFrames(1);
  animal.transform().setPosition({-2, 0, 7});
  runner.runFrames(1);
  EXPECT_EQ(ring.transform().position(), Vec3(-2, 0, 7));
}

TEST(followRef, WithNoTargetStaysWhereItWasLastPlaced) {
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "target destroyed" : "target never set");
    HeadlessRunner runner{1, 0.02};
    Object& ring = runner.scene().create("ring");
    auto& follow = ring.add<followRef>();
    if (destroyed) {
      Object& animal = runner.scene().create("Player");
      // Follows a live target for a frame first, which proves that the link worked before it is
      // cut.
      animal.transform().setPosition({5, 0, 5});
      follow._player = animal;
      runner.runFrames(1);
      ASSERT_EQ(ring.transform().position(), Vec3(5, 0, 5));
      destroy(animal);
      runner.runFrames(1);
    }
    // Differs from both the origin and the target's last place (5, 0, 5), so a jump to either
    // would show.
    ring.transform().setPosition({1, 2, 3});
    runner.runFrames(5);
    EXPECT_EQ(ring.transform().position(), Vec3(1, 2, 3));
  }
}
