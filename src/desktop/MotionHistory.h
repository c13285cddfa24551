#pragma once
// Smooth motion between physics steps: the placement of every root object is kept at the end
// of each of the last two steps, and the renderer draws the blend of the two by the fraction of a
// step left over (Runtime::stepRemainder()). A position, rotation or scale that game code changed
// outside the physics steps (a teleport, a per-frame turn) is drawn as it is.
#include <cstdint>
#include <vector>

#include "platform/core/Runtime.h"

namespace mt::desktop {

class MotionHistory : public FrameService {
 public:
  explicit MotionHistory(Runtime& runtime) : runtime_(runtime) {}

  /// After each physics step: keep where every root object stands.
  void physicsStep(float dt) override;
  /// Stays the last service of the runtime, so that it sees each step after the physics
  /// simulation has placed the bodies.
  void lateFrame() override;

  /// The placement to draw a root object with this frame.
  Mat4 renderMatrix(const Object& root);
  /// Maps a descendant's current world matrix to where it is drawn: the root's blend applied to
  /// the whole tree. Identity when the root is drawn where it is.
  Mat4 correction(const Object& root);
  /// How fast the root moved over the last step (world units per second).
  float speed(const Object& root) const;

 private:
  struct Pose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
  };
  struct Record {
    uint32_t generation = 0;
    uint64_t step = 0;  // step at which `current` was taken
    Pose previous, current;
  };
  Record* find(const Object& root);
  const Record* find(const Object& root) const;

  Runtime& runtime_;
  std::vector<Record> records_;  // by handle index
};

/// The root of an object's tree.
inline const Object& rootOf(const Object& o) {
  const Object* r = &o;
  while (r->parent()) r = r->parent();
  return *r;
}

}  // namespace mt::desktop
