#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "desktop/MotionHistory.h"
#include "desktop/Pose.h"
#include "platform/anim/Animator.h"
#include "platform/core/HeadlessRunner.h"

using namespace mt;
using namespace mt::desktop;

namespace {

// Moves its object 0.1 units along x every physics step, as a rigid body would.
class StepMover : public Behaviour {
 public:
  void fixedUpdate() override { transform().setPosition(transform().position() + Vec3(0.1f, 0, 0)); }
};

// Turns its object every frame, as the steering does.
class FrameTurner : public Behaviour {
 public:
  void update() override { transform().setRotation(glm::angleAxis(float(Time::time()), kUp)); }
};

struct Moving : ::testing::Test {
  HeadlessRunner runner{1, 1.0 / 60.0};
  Runtime& rt = runner.runtime();
  MotionHistory& history = rt.service<MotionHistory>();
  Object& body = rt.scene().create("Body");
  Object& child = rt.scene().create("Label", &body);
  Moving() {
    body.add<StepMover>();
    child.transform().setLocalPosition({0, 2, 0});
  }
  float drawnX() { return history.renderMatrix(body)[3].x; }
};

}  // namespace

TEST_F(Moving, DrawnBetweenTheLastTwoStepsByTheStepLeftOver) {
  runner.runFrames(5);
  // 60 frames a second against 50 steps: some frames run no step, so the blend carries them.
  for (int frame = 0; frame < 30; ++frame) {
    runner.runFrames(1);
    float now = body.transform().position().x;
    float expected = now - 0.1f + 0.1f * rt.stepRemainder();
    EXPECT_NEAR(drawnX(), expected, 1e-4f) << "frame " << frame;
    // The whole tree moves with its root: the label over the body is drawn with it.
    Vec3 label = Vec3(history.correction(body) * glm::vec4(child.transform().position(), 1));
    EXPECT_NEAR(label.x, expected, 1e-4f);
    EXPECT_NEAR(label.y, 2, 1e-4f);
  }
  EXPECT_NEAR(history.speed(body), 0.1f / Runtime::kFixedStep, 1e-3f);
}

TEST_F(Moving, TeleportOrPerFrameTurnIsDrawnWhereItIs) {
  runner.runFrames(10);
  // Game code moves it between steps: drawn at the new place, and the next blend starts there.
  body.transform().setPosition({50, 0, 0});
  EXPECT_FLOAT_EQ(drawnX(), 50);
  runner.runFrames(3);
  float now = body.transform().position().x;
  EXPECT_GE(drawnX(), 50 - 1e-4f);
  EXPECT_LE(drawnX(), now + 1e-4f);

  // A rotation set every frame is shown as set, while the position still blends.
  body.add<FrameTurner>();
  runner.runFrames(2);
  Mat4 m = history.renderMatrix(body);
  Quat drawn = glm::quat_cast(glm::mat3(m));
  EXPECT_NEAR(std::abs(glm::dot(drawn, body.transform().rotation())), 1, 1e-4f);
  EXPECT_NEAR(m[3].x, body.transform().position().x - 0.1f + 0.1f * rt.stepRemainder(), 1e-4f);
}

TEST(Pose_FollowsTheAnimator, WalkBiteAndFall) {
  HeadlessRunner runner;
  Animator& a = runner.scene().create("Animal").add<Animator>();
  runner.runFor(1);
  double t0 = runner.runtime().time();
  EXPECT_FLOAT_EQ(poseFromAnimator(a, t0).walk, 0);
  a.setBool("Walking", true);
  EXPECT_NEAR(poseFromAnimator(a, t0 + 0.5).walk, 1, 1e-5f);
  EXPECT_NEAR(poseFromAnimator(a, t0 + 0.5).phase, 0.5f * kWalkCycle, 1e-3f);

  // The bite lunges forward as the hit box opens and is back by 0.7 s.
  a.setTrigger("Attack");
  EXPECT_LT(poseFromAnimator(a, t0 + 0.1).lunge, 0);  // winding up
  EXPECT_GT(poseFromAnimator(a, t0 + 0.3).lunge, 0.9f);
  EXPECT_FLOAT_EQ(poseFromAnimator(a, t0 + 0.75).lunge, 0);
  Vec3 snout = Vec3(poseMatrix(poseFromAnimator(a, t0 + 0.3)) * glm::vec4(0, 0.5f, 0.5f, 1));
  EXPECT_GT(snout.z, 0.6f);

  // Eaten: it stops walking and lies on its side within 0.35 s.
  a.setBool("Death", true);
  BodyPose fallen = poseFromAnimator(a, t0 + 0.4);
  EXPECT_FLOAT_EQ(fallen.walk, 0);
  EXPECT_FLOAT_EQ(fallen.fall, 1);
  Vec3 up = glm::mat3(poseMatrix(fallen)) * kUp;
  EXPECT_NEAR(up.y, 0, 1e-4f);
}

TEST(Pose_BodiesWithoutAnimatorWalkWhileTheyMove, Table) {
  struct Case {
    float speed, walk;
  } cases[] = {{0, 0}, {0.05f, 0}, {2, 1}};
  for (const Case& c : cases) EXPECT_NEAR(poseFromMotion(c.speed, 3.0, 0.2f).walk, c.walk, 1e-5f) << c.speed;
}
