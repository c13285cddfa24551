#pragma once
// Vector, rotation and colour types of the engine. The world is y-up with +z forward and +x
// right (a left-handed frame, as the match camera sees it: x to the right, z up the screen).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace mt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// A colour as red, green, blue and alpha reals in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

/// Identity rotation.
inline Quat identityRotation() {
  return Quat(1, 0, 0, 0);
}

/// The rotation whose forward (+z) axis points along `forward` with `up` as up. A zero forward,
/// or one parallel to up, keeps `fallback`.
Quat lookRotation(Vec3 forward, Vec3 up = kUp, Quat fallback = Quat(1, 0, 0, 0));

/// Spherical interpolation of rotations, t clamped to [0, 1].
Quat slerpClamped(Quat a, Quat b, float t);

/// Unit vector, or zero when the length is 1e-5 or less.
Vec3 normalizedOrZero(Vec3 v);

inline float clampf(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline int clampi(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float lerpf(float a, float b, float t) {
  return a + (b - a) * clampf(t, 0.f, 1.f);
}

}  // namespace mt
