/*
 * Rotation and vector helpers that check for lengths near zero before dividing, so degenerate
 * input gives a fallback instead of NaN.
 */
#include "platform/core/Math.h"

#include <cmath>

namespace mt {

Quat lookRotation(Vec3 forward, Vec3 up, Quat fallback) {
  float len = glm::length(forward);
  if (len <= 1e-6f) return fallback;
  Vec3 z = forward / len;
  // This order makes +x the right: up (0,1,0) cross forward (0,0,1) is (1,0,0).
  Vec3 x = glm::cross(up, z);
  float xl = glm::length(x);
  if (xl <= 1e-6f) return fallback;
  x /= xl;
  Vec3 y = glm::cross(z, x);
  glm::mat3 basis(x, y, z);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(basis));
}

Quat slerpClamped(Quat a, Quat b, float t) {
  return glm::normalize(glm::slerp(a, b, clampf(t, 0.f, 1.f)));
}

Vec3 normalizedOrZero(Vec3 v) {
  float len = glm::length(v);
  if (len <= 1e-5f) return Vec3(0);
  return v / len;
}

}  // namespace mt
