#pragma once
// The Bullet side of the physics layer. Only files in platform/physics include this header.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Transcendental.h"
#include "platform/physics/CollisionSetup.h"
#include "platform/physics/ContactSolver.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/Physics.h"

namespace mt::physics_internal {

struct BodyRecord;

/// Bullet's damping is the fraction lost per second; ours is an exponential rate.
inline float bulletDamping(float ratePerSecond) {
  return 1.f - maths::exp(-ratePerSecond);
}

/// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kKindBody = 1, kKindCollider = 2 };

/// A volume's Bullet form and its sizes, bit for bit: volumes with equal keys share one shape.
using ShapeKey = std::array<uint32_t, 4>;

/// The world's view of one Collider. A crowd has one per member: kept small.
struct ColliderRecord {
  Collider* collider = nullptr;
  BodyRecord* owner = nullptr;                // its body while in the world; nullptr = static
  std::shared_ptr<btCollisionShape> shape;    // shared by every volume of the same form and size
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers of bodies
  std::unique_ptr<btTransform> carried;       // a trigger of a body: its frame in the body's
  uint64_t stamp = 0;                         // change counts up the parent chain when last placed
  Vec3 builtScale{1};                         // the object's lossyScale the shape was built for
  uint32_t registeredIndex = 0;               // in Impl::colliders
  uint32_t dirtyIndex = 0;                    // in Impl::dirtyColliders, while queued
  uint32_t staticIndex = 0;                   // in Impl::statics
  uint32_t epoch = 0;                         // bumped each time the collider stops being enabled
  bool inWorld = false;                       // enabled: part of a body or a collision object of its own
  bool queued = false;                        // waiting in Impl::dirtyColliders
  bool stale = false;                         // moved or re-scaled by code: put in afresh

  /// Where a trigger of a body sits in the body's frame (kept only for those).
  btTransform& localToBody() {
    if (!carried) carried = std::make_unique<btTransform>(btTransform::getIdentity());
    return *carried;
  }
};

/// Room for Bullet's bodies, handed out from blocks of many: a body on a heap block of its own
/// costs the allocator's bookkeeping besides, and lies among the rest of its villager. A body's
/// room is given back for the next one made, in any world; the blocks stay for the next bodies.
class BodyRoom {
 public:
  /// The one room of the process (the game runs on one thread).
  static BodyRoom& shared();
  /// Room for one btRigidBody (16-byte aligned).
  void* take();
  /// Gives back room from take(), its body already destroyed.
  void give(void* room);

  /// Destroys a body made in the shared room and gives its room back (a unique_ptr's deleter).
  struct Release {
    void operator()(btRigidBody* body) const;
  };

 private:
  static constexpr size_t kSlot = (sizeof(btRigidBody) + 15) / 16 * 16;
  static constexpr size_t kPerBlock = 64;
  std::vector<void*> blocks_;  // every block, kept for the life of the process
  void* free_ = nullptr;       // rooms given back, each holding the next
};

/// A short list that holds a lone element in place: most bodies have one solid volume and no
/// trigger, and a heap block for one pointer would cost as much again as the record's own room.
template <class T>
class FewList {
 public:
  T* begin() { return size_ <= 1 ? &one_ : more_->data(); }
  T* end() { return begin() + size_; }
  const T* begin() const { return size_ <= 1 ? &one_ : more_->data(); }
  const T* end() const { return begin() + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return begin()[i]; }
  const T& operator[](size_t i) const { return begin()[i]; }

  void push_back(T item) {
    if (size_ == 0) {
      one_ = item;
    } else {
      if (size_ == 1) more_ = std::make_unique<std::vector<T>>(1, one_);
      more_->push_back(item);
    }
    ++size_;
  }
  /// Takes out every `item`, the rest keeping their order.
  void remove(T item) {
    if (size_ <= 1) {
      if (size_ == 1 && one_ == item) size_ = 0;
      return;
    }
    std::erase(*more_, item);
    size_ = uint32_t(more_->size());
    if (size_ > 1) return;
    if (size_ == 1) one_ = (*more_)[0];
    more_.reset();
  }
  void clear() {
    size_ = 0;
    more_.reset();
  }

 private:
  T one_{};
  uint32_t size_ = 0;
  std::unique_ptr<std::vector<T>> more_;  // every element, while there are two or more
};

/// The world's view of one RigidBody. A crowd has one per member: kept small.
struct BodyRecord {
  RigidBody* body = nullptr;
  Object* object = nullptr;  // the body's object, set when it enters the simulation
  std::unique_ptr<btRigidBody, BodyRoom::Release> rb;
  std::unique_ptr<btCompoundShape> compound;  // two or more solid colliders
  // The simulated body's frame relative to the object: with a single solid collider the body sits
  // at that collider's centre, otherwise at the object's origin.
  btTransform shapeOffset = btTransform::getIdentity();
  FewList<ColliderRecord*> solids;  // compound child order
  FewList<ColliderRecord*> triggers;
  uint32_t registeredIndex = 0;  // in Impl::bodies
  uint32_t liveIndex = 0;        // in Impl::live, while in the simulation
  uint32_t dirtyIndex = 0;       // in Impl::dirtyBodies, while queued
  Vec3 builtScale{1};
  Vec3 heldVelocity{0};       // world units per second, while the body holds its velocity
  int id = 0;                 // non-zero; colliders of one body share it (user index 2)
  bool kinematic = false;     // as last applied to the simulated body
  bool turns = true;          // the simulation turns it (rotation not frozen)
  bool childVolumes = false;  // some volume sits on an object below the body's own
  bool inWorld = false;       // in the simulation (Impl::live)
  bool added = false;         // the Bullet body is in the Bullet world
  bool queued = false;        // waiting in Impl::dirtyBodies
  bool shapeDirty = true;
};

/// The shape of a body with no solid collider: one for all of them (it has nothing of its own).
btCollisionShape& noShape();

/// What every step reads and writes of one body in the simulation, kept in a packed array so
/// that the passes over all bodies walk memory in order (a copy of the record's flags).
struct LiveBody {
  btRigidBody* rb = nullptr;
  Object* object = nullptr;
  BodyRecord* record = nullptr;
  uint64_t placedStamp = 0;         // change counts up the object's chain when physics last placed it
  btVector3 objectOrigin{0, 0, 0};  // the object's origin in the simulated body's frame
  Vec3 heldVelocity{0};             // put back before every step while holdsVelocity
  // Flags in bits, so that an entry keeps to one cache line.
  bool kinematic : 1 = false;
  bool turns : 1 = true;
  bool triggers : 1 = false;  // it carries triggers, placed before every step
  bool childVolumes : 1 = false;
  bool holdsVelocity : 1 = false;
};
static_assert(sizeof(LiveBody) <= 64, "one body's entry in the step's walks fits a cache line");

/// A trigger contact that began in the last step, keyed by creation order (not pointers).
struct PairKey {
  uint64_t lo = 0, hi = 0;  // (creationIndex << 16 | epoch), lo < hi
  auto operator<=>(const PairKey&) const = default;
};
struct Overlap {
  PairKey key;
  Collider* a = nullptr;  // side with the lower creation index
  Collider* b = nullptr;
  bool operator<(const Overlap& o) const { return key < o.key; }
};
struct TriggerEvent {
  Ref<Collider> a, b;
  Ref<RigidBody> bodyA, bodyB;  // bodies the colliders belonged to when the contact began
  Ref<Object> objectA, objectB;
};

}  // namespace mt::physics_internal

namespace mt {

struct PhysicsWorld::Impl {
  explicit Impl(Runtime& runtime);
  ~Impl();

  // Registration, from the components.
  void registerBody(RigidBody& body);
  void unregisterBody(RigidBody& body);
  void registerCollider(Collider& collider);
  void unregisterCollider(Collider& collider);
  void queue(physics_internal::BodyRecord& b);
  void queue(physics_internal::ColliderRecord& c);

  /// Applies additions, removals, activation changes and re-homing: the world matches the scene.
  void sync();
  void step(float dt);
  std::vector<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float distance,
                                     uint32_t layerMask);
  std::vector<Collider*> overlapBounds(Vec3 low, Vec3 high, uint32_t layerMask);

  // Body state changes made while the simulated body exists.
  void applyKinematic(physics_internal::BodyRecord& b);
  void applyMassProps(physics_internal::BodyRecord& b);
  void applyGravity(physics_internal::BodyRecord& b);
  void holdVelocity(physics_internal::BodyRecord& b, Vec3 velocity);

  // Internals.
  void reconcile(physics_internal::BodyRecord& b);
  void reconcile(physics_internal::ColliderRecord& c);
  void takeOut(physics_internal::ColliderRecord& c);
  void putIn(physics_internal::ColliderRecord& c, physics_internal::BodyRecord* owner);
  void rebuild(physics_internal::BodyRecord& b);
  /// Makes the volume's shape afresh for scale `s` unless it has one of that scale; true if it did.
  bool refreshShape(physics_internal::ColliderRecord& c, Vec3 s);
  /// Gives a body that only changed size its new shapes where it is; false if it needs rebuilding.
  bool resizeInPlace(physics_internal::BodyRecord& b);
  /// Swaps a volume in the world to `shape` of the same kind, keeping its pairs, and re-bounds it.
  void reshape(btCollisionObject& object, btCollisionShape& shape);
  void addBodyToWorld(physics_internal::BodyRecord& b);
  void removeBodyFromWorld(physics_internal::BodyRecord& b);
  void detachShape(physics_internal::BodyRecord& b);
  std::shared_ptr<btCollisionShape> shapeFor(const ColliderDesc& d, Vec3 scale);
  void refreshLive(const physics_internal::BodyRecord& b);
  void pollForChanges();
  void placeBodies();
  void writeBack();
  void collectOverlaps();
  void deliverEvents();
  Collider* colliderOf(const btCollisionObject* o, int childIndex) const;

  // Layers.
  struct Filter {
    int group = 0, mask = 0;  // the proxy's layer bits and the layers they meet
  };
  uint32_t layersOf(const physics_internal::BodyRecord& b) const;  // of its solid volumes
  Filter filterFor(uint32_t layers) const;
  void addObject(btCollisionObject& o, uint32_t layers);
  void setLayersMeet(int a, int b, bool meet);

  Runtime& runtime;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  physics_internal::Broadphase broadphase;
  physics_internal::ContactSolver solver;
  physics_internal::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btOverlapFilterCallback> filter;
  uint32_t meets[32];  // per layer: the layers its volumes meet

  std::vector<physics_internal::BodyRecord*> bodies;         // every registered body
  std::vector<physics_internal::ColliderRecord*> colliders;  // every registered collider
  std::vector<physics_internal::LiveBody> live;              // bodies in the simulation
  // Inverse world matrices of the bodies' parents, while their chains stay put: two places for
  // each object id, and a place for every fourth body in the simulation, so that a crowd's
  // spawn groups (a parent to every few villagers) keep theirs from one step to the next.
  struct ParentInverse {
    uint64_t id = 0, stamp = 0;  // the object and its chainStamp when worked out
    uint64_t used = 0;           // the step that last read it
    Mat4 inverse{1};
  };
  std::vector<ParentInverse> parentInverses;  // sized by the write-back for the bodies it has
  /// The inverse of `parent`'s world matrix while its chainStamp is `stamp`, kept or worked out.
  const Mat4& parentInverseOf(const Object& parent, uint64_t stamp);
  // Static colliders in the world, with what the step polls of them packed in order: whether
  // code moved one is the only question asked of each of them every step.
  struct StaticVolume {
    const Object* object = nullptr;  // the collider's object
    uint64_t stamp = 0;              // its chainStamp when put in
    physics_internal::ColliderRecord* record = nullptr;
  };
  std::vector<StaticVolume> statics;
  std::vector<physics_internal::BodyRecord*> dirtyBodies;
  std::vector<physics_internal::ColliderRecord*> dirtyColliders;
  std::vector<physics_internal::Overlap> overlaps, previous;  // trigger contacts this / last step
  std::vector<physics_internal::TriggerEvent> events;
  // What overlapBounds gathers, kept between calls so that a query allocates only its answer.
  std::vector<const btCollisionObject*> overlapFound;
  std::vector<std::pair<uint64_t, Collider*>> overlapTaken, overlapSpare;  // creation number, collider
  std::map<physics_internal::ShapeKey, std::weak_ptr<btCollisionShape>> shapes;
  size_t sweepShapesAt = 64;
  uint64_t nextColliderIndex = 1;
  int nextBodyId = 1;
  uint64_t steps = 0;
};

/// The hidden world of `world`, for code that includes this header on purpose (the physics
/// benchmark times the Bullet part of a step with it).
inline PhysicsWorld::Impl& internalsOf(PhysicsWorld& world) {
  return world.impl();
}

}  // namespace mt
