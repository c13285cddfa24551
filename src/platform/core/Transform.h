#pragma once
#include "platform/core/Math.h"

namespace mt {

class Object;

/// Position, rotation and per-axis scale of an object, local to its parent; world values are
/// derived through the parent chain on request.
class Transform {
 public:
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
  }
  void setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    touch();
  }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
  }

  /// World position (world units).
  Vec3 position() const;
  void setPosition(Vec3 world);
  /// World rotation (defined in Object.h, which sees the parent chain).
  inline Quat rotation() const;
  void setRotation(Quat world);
  /// Product of the scales up the parent chain (ignores rotation shear).
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  /// Turns so that the forward axis points at `worldPoint`, with `worldUp` as up.
  void lookAt(Vec3 worldPoint, Vec3 worldUp = kUp);

  /// Local-to-world matrix.
  Mat4 localToWorld() const;
  Mat4 localMatrix() const;

  /// Bumped on every change to this transform (or a re-parenting); physics and the renderer
  /// compare it to notice teleports made by game code.
  uint64_t changeCount() const { return changeCount_; }
  void touch() { ++changeCount_; }

 private:
  friend class Object;  // an object's transform is made only as a part of it
  Transform() = default;
  Transform(const Transform&) = delete;
  /// The object this transform is part of (defined in Object.h, which knows where it stands).
  inline const Object& owner() const;

  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  uint64_t changeCount_ = 0;
};

}  // namespace mt
