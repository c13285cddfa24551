#include <gtest/gtest.h>

#include "support/MatchStub.h"

using namespace mt;

namespace {

/// The player's animal on a 1080-pixel-high screen, the timer running, no drag yet.
struct Steering {
  fixture::MatchStub match;
  Object* animal = nullptr;
  InputManager* input = nullptr;

  explicit Steering(int screenHeight = 1080) {
    match.runtime().screen().height = screenHeight;
    animal = &match.player();
    input = animal->get<InputManager>();
    match.running(false);
    match.runner.runFrames(1);  // first frame: the threshold is fixed
  }
  void press(Vec2 at) {
    match.runtime().pointer().press(at);
    match.runner.runFrames(1);
  }
  void moveTo(Vec2 at) {
    match.runtime().pointer().move(at);
    match.runner.runFrames(1);
  }
  float dragDistance() const { return float(input->describe().field("dragDistance")->get(input).asReal()); }
};

}  // namespace

TEST(InputManager, ThresholdIsTwoPercentOfTheScreenHeightTruncated) {
  // A screen set straight to the largest int still gives its two percent, not a wrapped product.
  for (auto [height, expected] : {std::pair{1080, 21.f}, {1920, 38.f}, {49, 0.f}, {2147483647, 42949672.f}}) {
    Steering s(height);
    EXPECT_EQ(s.dragDistance(), expected) << height << " px high";
  }
}

TEST(InputManager, DragCountsOnlyStrictlyBeyondTheThresholdOnEitherAxis) {
  struct Case {
    Vec2 drag;
    bool steers;
  };
  // 21 px on a 1080-pixel-high screen; the dead zone is a square, not a circle.
  for (Case c : {Case{{21, 0}, false}, Case{{0, -21}, false}, Case{{21, 21}, false}, Case{{22, 0}, true},
                 Case{{0, -22}, true}, Case{{-22, 21}, true}, Case{{3, 21.5f}, true}}) {
    Steering s;
    s.press({500, 500});
    s.moveTo(Vec2(500, 500) + c.drag);
    EXPECT_EQ(s.match.manager->_canmove, c.steers) << c.drag.x << ", " << c.drag.y;
    Vec3 expected = c.steers ? glm::normalize(Vec3(c.drag.x, 0, c.drag.y)) : Vec3(0);
    EXPECT_NEAR(glm::distance(s.input->lookatdirection, expected), 0.f, 1e-5f);
    if (c.steers) {
      EXPECT_NEAR(glm::distance(s.animal->transform().forward(), expected), 0.f, 1e-5f);
    }
  }
}

TEST(InputManager, HeadingIsMeasuredFromTheAnchorAndHeldThroughTheDeadZoneAndRelease) {
  Steering s;
  s.press({100, 100});
  s.moveTo({100, 300});  // screen up is world +z
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), 0.f, 1e-3f);
  s.moveTo({300, 100});  // right is world +x, still from the same anchor
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), 90.f, 1e-3f);
  s.moveTo({110, 90});  // back inside the dead zone: nothing changes
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), 90.f, 1e-3f);
  EXPECT_EQ(s.input->lookatdirection, Vec3(1, 0, 0));
  s.moveTo({0, 0});  // out again, measured from the same anchor
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), -135.f, 1e-3f);
  s.match.runtime().pointer().release({0, 0});
  s.match.runner.runFrames(3);
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), -135.f, 1e-3f);
  EXPECT_NEAR(s.animal->transform().forward().y, 0.f, 1e-6f) << "the turn keeps the animal level";
}

TEST(InputManager, AFlickWithinOneFrameSteersFromWhereTheFingerWentDown) {
  // A quick finger: the press and its first moves arrive between two frames.
  Steering s;
  Pointer& pointer = s.match.runtime().pointer();
  pointer.press({500, 500});
  pointer.move({500, 560});
  pointer.move({500, 600});
  s.match.runner.runFrames(1);
  EXPECT_TRUE(s.match.manager->_canmove);
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), 0.f, 1e-3f);
  s.moveTo({600, 500});  // still from the press point: to the right
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), 90.f, 1e-3f);
}

TEST(InputManager, FirstDragSetsCanMoveOnlyWhileTheTimerRuns) {
  Steering s;
  s.match.countdown();
  s.press({500, 500});  // during the countdown: not even the anchor is taken
  s.moveTo({900, 500});
  EXPECT_FALSE(s.match.manager->_canmove);
  EXPECT_EQ(s.input->lookatdirection, Vec3(0));
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), 0.f, 1e-3f);

  // The gate opens with the finger still down: it anchors where the finger is then, so nothing
  // turns until it drags from there (it used to steer from the screen's corner at once).
  s.match.running(false);
  s.moveTo({900, 505});
  EXPECT_FALSE(s.match.manager->_canmove);
  EXPECT_EQ(s.input->lookatdirection, Vec3(0));
  s.moveTo({900, 600});
  EXPECT_TRUE(s.match.manager->_canmove);
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), 0.f, 1e-3f);
}

TEST(InputManager, DeadAnimalStopsSteeringInTheSameFrame) {
  Steering s;
  s.press({500, 500});
  s.moveTo({500, 700});
  s.animal->get<xpAnimal>()->_isdead = true;
  s.moveTo({900, 500});
  EXPECT_NEAR(fixture::headingDegrees(*s.animal), 0.f, 1e-3f);
  EXPECT_EQ(s.input->lookatdirection, Vec3(0, 0, 1));
}
