/*
 * Drives virtual cameras through whole headless frames and reads the result from the real camera,
 * which takes its position and field of view from the live virtual one. One test covers following
 * a target at an offset captured from placement, the other a timed blend after a priority change.
 * CameraBrain::current() is called in both before any frame runs.
 */
#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/core/HeadlessRunner.h"

using namespace mt;

namespace {

// Places its camera behind a target on its first frame, as the match manager does.
struct PlaceBehind : Behaviour {
  Ref<Object> camera, target;
  void start() override {
    Vec3 p = target->transform().position();
    camera->transform().setPosition({p.x, 18, p.z - 14});
  }
};

}  // namespace

TEST(CameraRig, FollowKeepsTheOffsetOfTheFirstFramePlacement) {
  HeadlessRunner runner;
  Scene& s = runner.scene();
  CameraBrain::current();
  s.create("main").add<Camera>();
  Object& target = s.create("animal");
  target.transform().setPosition({5, 0, 7});
  Object& cam = s.create("vcam");
  VirtualCamera& v = cam.add<VirtualCamera>();
  v.follow = Ref<Object>(target);
  v.offsetFromPlacement = true;
  PlaceBehind& place = s.create("placer").add<PlaceBehind>();
  // Both refs must be set before the first frame, because start() dereferences them unchecked.
  place.camera = Ref<Object>(cam);
  place.target = Ref<Object>(target);

  // start() puts the camera at (5, 18, -7) during this frame, so the offset from the target is (0,
  // 18, -14). Added to the later target (-3, 0, 20), it gives (-3, 18, 6).
  runner.runFrames(1);
  EXPECT_EQ(cam.transform().position(), Vec3(5, 18, -7));
  target.transform().setPosition({-3, 0, 20});
  runner.runFrames(1);
  EXPECT_EQ(cam.transform().position(), Vec3(-3, 18, 6));
  EXPECT_EQ(Camera::main()->transform().position(), Vec3(-3, 18, 6));
}

TEST(CameraRig, RaisingAPriorityEasesTheViewOverToTheNewCamera) {
  HeadlessRunner runner(1, 0.1);
  Scene& s = runner.scene();
  CameraBrain& brain = CameraBrain::current();
  brain.blendSeconds = 0.8f;
  Camera& main = s.create("main").add<Camera>();
  Object& menuCam = s.create("menu");
  VirtualCamera& menu = menuCam.add<VirtualCamera>();
  menu.priority = 12;
  menu.fieldOfView = 40;
  Object& matchCam = s.create("match");
  matchCam.transform().setPosition({8, 0, 0});
  VirtualCamera& match = matchCam.add<VirtualCamera>();
  match.priority = 10;
  match.fieldOfView = 60;

  runner.runFrames(1);  // the first driving camera is taken at once, with no blend
  EXPECT_EQ(brain.live(), &menu);
  EXPECT_EQ(main.transform().position(), Vec3(0));

  match.priority = 15;
  runner.runFrames(1);  // the switch is seen: the blend starts from the menu view
  runner.runFrames(1);  // a quarter of the way in time
  EXPECT_EQ(brain.live(), &match);
  EXPECT_TRUE(brain.blending());
  // A straight move would be at 8 * 0.2 / 0.8 = 2 by now.
  float quarter = main.transform().position().x;
  EXPECT_GT(quarter, 0.f);
  EXPECT_LT(quarter, 2.f) << "eased: slower than a straight move at the start";
  // Now 0.4 s of 0.8 s: the easing is symmetric, so position and field of view are both at their
  // midpoints.
  runner.runFrames(2);
  EXPECT_NEAR(main.transform().position().x, 4.f, 1e-4f);
  EXPECT_NEAR(main.fieldOfView, 50.f, 1e-3f);
  runner.runFrames(4);
  EXPECT_FALSE(brain.blending());
  EXPECT_EQ(main.transform().position(), Vec3(8, 0, 0));
  EXPECT_EQ(main.fieldOfView, 60.f);
}
