#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace mt {

/// Every layer.
inline constexpr uint32_t kAllLayers = ~0u;
/// The layer a collider has unless its desc names another.
inline constexpr int kDefaultLayer = 0;
/// The mask bit of one layer (0..31).
constexpr uint32_t layerBit(int layer) {
  return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
/// The mask of several layers: layerMask({kDefaultLayer, 5}).
constexpr uint32_t layerMask(std::initializer_list<int> layers) {
  uint32_t m = 0;
  for (int l : layers) m |= layerBit(l);
  return m;
}

/// One hit of a sweep. The collider pointer is good for the current frame only: keep a
/// Ref<Collider> (or Ref<Object>) to hold on to it.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0};       ///< where the swept volume first touches the collider (world)
  float distance = 0;  ///< how far along the direction the sphere travelled (world units)
};

/// The rigid-body world: one simulation step per engine step, trigger-enter delivery after it, and
/// sweeps. Created on first use through Runtime::service<PhysicsWorld>() (colliders and bodies do
/// that themselves); PhysicsWorld::current() is the short form.
class PhysicsWorld : public FrameService {
 public:
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;
  static PhysicsWorld& current() { return Runtime::current().service<PhysicsWorld>(); }

  /// Gravity (world units / s²). Default (0, -9.81, 0).
  Vec3 gravity() const;
  void setGravity(Vec3 g);

  /// Whether volumes on layers `a` and `b` (0..31) meet: solids push each other and triggers
  /// report them. Every pair of layers meets until switched off here; pairs that do not meet never
  /// reach the narrow phase. A body's solid volumes count together: its body meets a layer when any
  /// of them does. A change applies at once to volumes already in the world.
  void setLayersMeet(int a, int b, bool meet);
  bool layersMeet(int a, int b) const;

  /// One step of `dt` seconds: places bodies moved by code, simulates, writes transforms back,
  /// then delivers the trigger enters that began in this step. Overlaps are judged where everything
  /// stands as the step begins (moves by code included), so a body that the simulation carries into
  /// a trigger is reported on the following step.
  void physicsStep(float dt) override;
  /// Puts the volumes and bodies added, switched or destroyed since the last frame into the world
  /// as the sweeps and the bounds query do, so a query between frames (the bot's look around) does
  /// not decide when they join it.
  void beginFrame() override;

  /// Sweeps a sphere of `radius` from `origin` along `direction` over `distance` and returns
  /// every collider it touches on the layers in `layerMask`, triggers included, nearest first.
  /// A collider the sphere already overlaps at `origin` is not reported. Bodies are where the last
  /// step left them; volumes added, switched or destroyed since count at once, static volumes moved
  /// by code from the next step.
  std::vector<RaycastHit> sphereCastAll(Vec3 origin, float radius, Vec3 direction, float distance,
                                        uint32_t layerMask = kAllLayers);

  /// Every collider on the layers in `layerMask` whose bounds overlap the box from `low` to
  /// `high` (world), each once, in creation order. A solid volume of a body counts by its body's
  /// bounds; bodies are where the last step left them. Cheap: it walks the broadphase tree only.
  std::vector<Collider*> overlapBounds(Vec3 low, Vec3 high, uint32_t layerMask = kAllLayers);

  /// Simulation steps run so far.
  uint64_t stepCount() const;

 private:
  // Bodies and colliders join and leave the hidden world through it.
  friend class RigidBody;
  friend class Collider;
  struct Impl;
  Impl& impl() { return *impl_; }
  friend Impl& internalsOf(PhysicsWorld& world);
  std::unique_ptr<Impl> impl_;
};

/// The sweep of the current world (see PhysicsWorld::sphereCastAll).
inline std::vector<RaycastHit> sphereCastAll(Vec3 origin, float radius, Vec3 direction, float distance,
                                             uint32_t layerMask = kAllLayers) {
  return PhysicsWorld::current().sphereCastAll(origin, radius, direction, distance, layerMask);
}

}  // namespace mt
