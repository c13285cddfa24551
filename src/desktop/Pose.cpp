#include "desktop/Pose.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "creatures/ContentNames.h"
#include "platform/anim/Animator.h"

namespace mt::desktop {

namespace {
float smooth(float t) {
  t = clampf(t, 0, 1);
  return t * t * (3 - 2 * t);
}

// The bite: wind up, snap forward as the hit box opens (0.25 s after the trigger), settle back.
float lungeAt(float t) {
  if (t < 0 || t > 0.7f) return 0;
  if (t < 0.18f) return -0.3f * smooth(t / 0.18f);
  if (t < 0.3f) return lerpf(-0.3f, 1.f, smooth((t - 0.18f) / 0.12f));
  return 1.f - smooth((t - 0.3f) / 0.4f);
}
}  // namespace

BodyPose poseFromAnimator(const Animator& a, double now) {
  BodyPose p;
  if (a.getBool(content::kAnimWalking)) {
    float since = float(now - a.boolSince("Walking"));
    p.walk = smooth(since / 0.15f);
    p.phase = since * kWalkCycle;
  }
  double attack = a.lastTriggerTime("Attack");
  if (attack >= 0) p.lunge = lungeAt(float(now - attack));
  if (a.getBool(content::kAnimDeath)) {
    p.fall = smooth(float(now - a.boolSince("Death")) / 0.35f);
    p.walk = 0;
    p.lunge = 0;
  }
  return p;
}

BodyPose poseFromMotion(float speed, double now, float offset) {
  BodyPose p;
  p.walk = smooth((speed - 0.1f) / 0.4f);
  p.phase = float(std::fmod(now * kWalkCycle + offset * 6.2832, 6.2832 * 64));
  return p;
}

Mat4 poseMatrix(const BodyPose& pose) {
  Mat4 m(1);
  if (pose.fall > 0) {
    // Tip over onto the left side, about the left feet.
    m = glm::translate(m, Vec3(-0.3f, 0, 0));
    m = glm::rotate(m, pose.fall * 1.5708f, Vec3(0, 0, 1));
    m = glm::translate(m, Vec3(0.3f, 0, 0));
  }
  if (pose.lunge != 0) {
    // Forward and nose down, pivoting on the hind feet.
    m = glm::translate(m, Vec3(0, 0.04f * std::max(pose.lunge, 0.f), 0.22f * pose.lunge - 0.3f));
    m = glm::rotate(m, 0.3f * pose.lunge, Vec3(1, 0, 0));
    m = glm::translate(m, Vec3(0, 0, 0.3f));
  }
  float bob = std::abs(std::cos(pose.phase)) * 0.05f * pose.walk;
  return glm::translate(Mat4(1), Vec3(0, bob, 0)) * m;
}

}  // namespace mt::desktop
