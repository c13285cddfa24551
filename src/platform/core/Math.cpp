/*
 * Rotation and vector helpers that test for degenerate input before they divide, giving too short
 * a vector or too small an angle its own result.
 */
#include "platform/core/Math.h"

#include <cmath>

#include "platform/core/Transcendental.h"

namespace mt {

Quat lookRotation(Vec3 forward, Vec3 up, Quat fallback) {
  float len = glm::length(forward);
  if (len <= 1e-6f) return fallback;
  Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  float xl = glm::length(x);
  if (xl <= 1e-6f) return fallback;
  x /= xl;
  Vec3 y = glm::cross(z, x);
  glm::mat3 basis(x, y, z);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(basis));
}

Quat slerpClamped(Quat a, Quat b, float t) {
  t = clampf(t, 0.f, 1.f);
  float cosine = glm::dot(a, b);
  // A quaternion and its negation are the same rotation, so flipping b changes the path and not
  // the end.
  if (cosine < 0) {  // the short way round
    b = -b;
    cosine = -cosine;
  }
  // For nearly equal rotations the sine below nears 0, so a straight blend avoids dividing by it.
  if (cosine > 1 - 1e-6f)
    return glm::normalize(
        Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
  const float angle = maths::acos(cosine), across = maths::sin(angle);
  const float wa = maths::sin((1 - t) * angle) / across, wb = maths::sin(t * angle) / across;
  return glm::normalize(a * wa + b * wb);
}

Vec3 normalizedOrZero(Vec3 v) {
  float len = glm::length(v);
  if (len <= 1e-5f) return Vec3(0);
  return v / len;
}

}  // namespace mt
