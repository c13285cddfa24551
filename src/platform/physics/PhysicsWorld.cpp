#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/physics/CollisionSetup.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/SphereSweep.h"

namespace mt {

using physics_internal::BodyRecord;
using physics_internal::ColliderRecord;
using physics_internal::kKindBody;
using physics_internal::kKindCollider;
using physics_internal::LiveBody;
using physics_internal::Overlap;
using physics_internal::PairKey;
using physics_internal::TriggerEvent;

namespace {

btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Vec3 toVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Quat toQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

/// World frame of an object (position and rotation; scale goes into the shapes).
btTransform frameOf(const Object& o) {
  const Transform& t = o.transform();
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

/// Sum of the change counts from `o` up to, not including, `stop`: it moves whenever any of those
/// transforms changes, which is all a collider needs to notice that it was moved or re-scaled.
uint64_t chainStamp(const Object* o, const Object* stop) {
  uint64_t s = 0;
  for (; o && o != stop; o = o->parent()) s += o->transform().changeCount() + 1;
  return s;
}

/// The Bullet form and sizes of a collider's volume at `scale`: a box's half extents, a sphere's
/// radius, a capsule's radius and cylinder length.
physics_internal::ShapeKey shapeKeyOf(const ColliderDesc& d, Vec3 scale) {
  Vec3 s = glm::abs(scale);
  Shape form = d.shape;
  Vec3 size{0};
  switch (d.shape) {
    case Shape::Sphere:
      size.x = std::max(d.radius * std::max({s.x, s.y, s.z}), 1e-3f);
      break;
    case Shape::Capsule:
      size.x = std::max(d.radius * std::max(s.x, s.z), 1e-3f);
      size.y = std::max(d.height * s.y - 2 * size.x, 0.f);
      break;
    case Shape::Box:
    default:
      form = Shape::Box;
      size = glm::max(d.size * s * 0.5f, Vec3(1e-3f));
      break;
  }
  physics_internal::ShapeKey key{uint32_t(form)};
  std::memcpy(&key[1], &size, sizeof size);  // the exact bits: equal sizes, one shape
  return key;
}

std::unique_ptr<btCollisionShape> makeShape(const physics_internal::ShapeKey& key) {
  Vec3 size;
  std::memcpy(&size, &key[1], sizeof size);
  switch (Shape(key[0])) {
    case Shape::Sphere:
      return std::make_unique<btSphereShape>(size.x);
    case Shape::Capsule:
      return std::make_unique<btCapsuleShape>(size.x, size.y);
    case Shape::Box:
    default: {
      auto box = std::make_unique<btBoxShape>(toBt(size));
      // Bullet rounds box corners by the margin; keep it small next to thin boxes.
      box->setMargin(std::min(0.04f, 0.2f * std::min({size.x, size.y, size.z})));
      return box;
    }
  }
}

/// The collider's volume relative to `frameObject` (its own object or its body's).
btTransform localFrame(const Collider& c, const Object& frameObject, Vec3 colliderScale) {
  btTransform centre(btQuaternion::getIdentity(), toBt(c.desc().center * colliderScale));
  const Object& own = c.object();
  if (&own == &frameObject) return centre;
  return frameOf(frameObject).inverse() * frameOf(own) * centre;
}

uint64_t keyOf(const Collider& c, const ColliderRecord& r) {
  return (c.creationIndex() << 16) | (r.epoch & 0xffffu);
}

/// Which pairs of volumes the broadphase hands on. A proxy's group holds the layer bits of its
/// volumes and its mask the layers those meet; both sides must accept. Statics never meet
/// statics, and the volumes of one body never meet each other.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (o0->isStaticObject() && o1->isStaticObject()) return false;
    int a = o0->getUserIndex2(), b = o1->getUserIndex2();
    return a == 0 || a != b;
  }
};

void tellBehaviours(Object& object, Collider& other) {
  // Index loop: a handler may add components to this object.
  const auto& comps = object.components();
  size_t n = comps.size();
  for (size_t i = 0; i < n && i < comps.size(); ++i) {
    auto* b = componentCast<Behaviour>(comps[i].get());
    if (!b || b->isBeingDestroyed() || !b->isActiveAndEnabled()) continue;
    b->onTriggerEnter(other);
  }
}

/// One side of a trigger event, told only while its collider, object and body still exist.
void tellSide(const Ref<Collider>& self, const Ref<RigidBody>& body, const Ref<Collider>& other) {
  Collider* s = self.get();
  Collider* o = other.get();
  if (!s || !o || s->isBeingDestroyed()) return;
  Object& own = s->object();
  if (own.isBeingDestroyed() || !own.activeInHierarchy()) return;
  RigidBody* rb = body.get();
  if (body.wasSet() && (!rb || rb->isBeingDestroyed())) return;
  tellBehaviours(own, *o);
  if (rb && &rb->object() != &own && !rb->object().isBeingDestroyed()) tellBehaviours(rb->object(), *o);
}

/// The passes over every body ask for the memory of the body a few places ahead, so that it is
/// on its way while they work on this one (objects and Bullet's bodies lie all over the heap).
constexpr size_t kLookAhead = 8;
void prefetchLines(const void* p) {
  __builtin_prefetch(p);
  __builtin_prefetch(static_cast<const char*>(p) + 64);
}

/// Sorts colliders by their creation numbers, which are unique. A look-up in a crowd finds
/// thousands: those are sorted by the number's digits, 11 bits at a time and only as many digits
/// as the largest number has, in place of a sort by comparisons. Each pass of digits reads a
/// table of 2,048 runs, so a few hundred or fewer (a match's look-ups find a few dozen) sort
/// faster by comparisons.
void sortByNumber(std::vector<std::pair<uint64_t, Collider*>>& v,
                  std::vector<std::pair<uint64_t, Collider*>>& spare) {
  constexpr size_t kFewForComparisons = 256;
  if (v.size() < kFewForComparisons) {
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return;
  }
  uint64_t largest = 0;
  for (const auto& e : v) largest = std::max(largest, e.first);
  constexpr int kDigit = 11;
  constexpr uint64_t kMask = (uint64_t(1) << kDigit) - 1;
  spare.resize(v.size());
  for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += kDigit) {
    std::array<uint32_t, kMask + 1> start{};  // where each digit's run begins
    for (const auto& e : v) ++start[(e.first >> shift) & kMask];
    uint32_t at = 0;
    for (uint32_t& s : start) at += std::exchange(s, at);
    for (const auto& e : v) spare[start[(e.first >> shift) & kMask]++] = e;
    v.swap(spare);
  }
}

template <class T>
void swapRemove(std::vector<T*>& list, T* item, uint32_t T::*index) {
  const uint32_t i = item->*index;
  T* last = list.back();
  list[i] = last;
  last->*index = i;
  list.pop_back();
}

/// Appends to a list with an entry for every body or collider: it grows by an eighth at a time,
/// so that a crowd's lists keep little spare room (doubling keeps up to as much again unused).
template <class T>
void appendToCrowdList(std::vector<T>& list, T item) {
  if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 8 + 64);
  list.push_back(std::move(item));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// World set-up

namespace {
// Rooms given back are out of bounds to the address checker until handed out again, as freed
// heap blocks are.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MT_CHECKS_ADDRESSES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(MT_CHECKS_ADDRESSES)
extern "C" void __asan_poison_memory_region(void const volatile* at, size_t bytes);
extern "C" void __asan_unpoison_memory_region(void const volatile* at, size_t bytes);
void fence(void* at, size_t bytes) {
  __asan_poison_memory_region(at, bytes);
}
void unfence(void* at, size_t bytes) {
  __asan_unpoison_memory_region(at, bytes);
}
#else
void fence(void*, size_t) {}
void unfence(void*, size_t) {}
#endif
}  // namespace

physics_internal::BodyRoom& physics_internal::BodyRoom::shared() {
  static BodyRoom& room = *new BodyRoom;  // never destroyed: bodies may go after static destructors
  return room;
}

void* physics_internal::BodyRoom::take() {
  if (!free_) {
    auto* block = static_cast<char*>(::operator new(kSlot* kPerBlock, std::align_val_t(16)));
    blocks_.push_back(block);
    for (size_t i = kPerBlock; i-- > 0;) give(block + i * kSlot);  // handed out from the front
  }
  void* room = free_;
  unfence(room, kSlot);
  free_ = *static_cast<void**>(room);
  return room;
}

void physics_internal::BodyRoom::give(void* room) {
  *static_cast<void**>(room) = free_;
  free_ = room;
  fence(room, kSlot);
}

void physics_internal::BodyRoom::Release::operator()(btRigidBody* body) const {
  body->~btRigidBody();
  shared().give(body);
}

btCollisionShape& physics_internal::noShape() {
  static btEmptyShape shape;
  return shape;
}

PhysicsWorld::Impl::Impl(Runtime& rt) : runtime(rt), filter(std::make_unique<PairFilter>()) {
  std::fill(std::begin(meets), std::end(meets), kAllLayers);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.getPairCache()->setOverlapFilterCallback(filter.get());
  physics_internal::setUpCollision(broadphase, dispatcher, world.getDispatchInfo());
}

PhysicsWorld::Impl::~Impl() {
  // The components outlive no world: detach them and take every object out before Bullet goes.
  for (BodyRecord* b : bodies) {
    if (b->added) world.removeRigidBody(b->rb.get());
    b->body->record_ = nullptr;
    b->body->simulated_ = nullptr;
    b->body->world_ = nullptr;
  }
  for (ColliderRecord* c : colliders) {
    if (c->object && c->object->getBroadphaseHandle()) world.removeCollisionObject(c->object.get());
    c->collider->record_ = nullptr;
    c->collider->world_ = nullptr;
  }
  for (BodyRecord* b : bodies) delete b;
  for (ColliderRecord* c : colliders) delete c;
}

void PhysicsWorld::Impl::queue(BodyRecord& b) {
  if (b.queued) return;
  b.queued = true;
  b.dirtyIndex = uint32_t(dirtyBodies.size());
  dirtyBodies.push_back(&b);
}

void PhysicsWorld::Impl::queue(ColliderRecord& c) {
  if (c.queued) return;
  c.queued = true;
  c.dirtyIndex = uint32_t(dirtyColliders.size());
  dirtyColliders.push_back(&c);
}

void PhysicsWorld::Impl::registerBody(RigidBody& body) {
  auto* r = new BodyRecord;
  r->body = &body;
  r->id = nextBodyId++;
  r->registeredIndex = uint32_t(bodies.size());
  appendToCrowdList(bodies, r);
  body.record_ = r;
  queue(*r);
}

void PhysicsWorld::Impl::unregisterBody(RigidBody& body) {
  BodyRecord* r = body.record_;
  if (!r) return;
  if (r->inWorld) removeBodyFromWorld(*r);
  if (r->queued) dirtyBodies[r->dirtyIndex] = nullptr;  // a whole scene may go at once: no searching
  swapRemove(bodies, r, &BodyRecord::registeredIndex);
  body.record_ = nullptr;
  body.simulated_ = nullptr;
  delete r;
}

void PhysicsWorld::Impl::registerCollider(Collider& collider) {
  auto* r = new ColliderRecord;
  r->collider = &collider;
  r->registeredIndex = uint32_t(colliders.size());
  appendToCrowdList(colliders, r);
  collider.creationIndex_ = nextColliderIndex++;
  collider.record_ = r;
  queue(*r);
}

void PhysicsWorld::Impl::unregisterCollider(Collider& collider) {
  ColliderRecord* r = collider.record_;
  if (!r) return;
  if (r->inWorld) takeOut(*r);
  if (r->queued) dirtyColliders[r->dirtyIndex] = nullptr;
  swapRemove(colliders, r, &ColliderRecord::registeredIndex);
  collider.record_ = nullptr;
  delete r;
}

// ---------------------------------------------------------------------------------------------
// Keeping the world in step with the scene

void PhysicsWorld::Impl::sync() {
  if (dirtyBodies.empty() && dirtyColliders.empty()) return;
  // Bodies first, so that colliders find the body they now belong to.
  for (size_t i = 0; i < dirtyBodies.size(); ++i)
    if (dirtyBodies[i]) reconcile(*dirtyBodies[i]);
  for (size_t i = 0; i < dirtyColliders.size(); ++i) {
    ColliderRecord* c = dirtyColliders[i];
    if (!c) continue;
    c->queued = false;
    reconcile(*c);
  }
  dirtyColliders.clear();
  // Colliders may have queued more bodies whose shape changed.
  for (size_t i = 0; i < dirtyBodies.size(); ++i) {
    BodyRecord* b = dirtyBodies[i];
    if (!b) continue;
    b->queued = false;
    if (b->inWorld && b->shapeDirty) rebuild(*b);
  }
  dirtyBodies.clear();
}

void PhysicsWorld::Impl::reconcile(BodyRecord& b) {
  RigidBody& body = *b.body;
  bool want = !body.isBeingDestroyed() && body.object().activeInHierarchy();
  if (want == b.inWorld) return;
  if (!want) {
    removeBodyFromWorld(b);
    return;
  }
  if (!b.rb) {
    btRigidBody::btRigidBodyConstructionInfo info(body.mass_, nullptr, &physics_internal::noShape(),
                                                  btVector3(0, 0, 0));
    info.m_friction = 0;  // bodies are steered by velocity: nothing should brake them
    info.m_rollingFriction = 0;
    info.m_restitution = body.bounciness_;
    info.m_linearDamping = physics_internal::bulletDamping(body.linearDamping_);
    b.rb.reset(new (physics_internal::BodyRoom::shared().take()) btRigidBody(info));
    b.rb->setUserPointer(&b);
    b.rb->setUserIndex(kKindBody);
    b.rb->setUserIndex2(b.id);
    b.rb->setLinearVelocity(toBt(body.pendingVelocity_));
    body.pendingVelocity_ = Vec3(0);
    body.simulated_ = b.rb.get();
  }
  b.object = &body.object();
  b.inWorld = true;
  b.liveIndex = live.size();
  appendToCrowdList(live, LiveBody{.rb = b.rb.get(), .object = b.object, .record = &b});
  refreshLive(b);
  b.shapeDirty = true;
  queue(b);
  // Colliders below (until the next body down) belong to this body from now on.
  auto visit = [&](auto& self, Object& o) -> void {
    for (const auto& comp : o.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->record_) queue(*c->record_);
    for (Object* child : o.children()) self(self, *child);
  };
  visit(visit, body.object());
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRecord& b) {
  detachShape(b);
  live[b.liveIndex] = live.back();
  live[b.liveIndex].record->liveIndex = b.liveIndex;
  live.pop_back();
  b.inWorld = false;
  // Its colliders join the next body up or become static (or go, if they are going too).
  for (ColliderRecord* c : b.solids) {
    c->owner = nullptr;
    c->inWorld = false;
    queue(*c);
  }
  for (ColliderRecord* c : b.triggers) {
    world.removeCollisionObject(c->object.get());
    c->owner = nullptr;
    c->inWorld = false;
    queue(*c);
  }
  b.solids.clear();
  b.triggers.clear();
  b.shapeDirty = true;
}

void PhysicsWorld::Impl::reconcile(ColliderRecord& c) {
  Collider& col = *c.collider;
  bool want = !col.isBeingDestroyed() && col.object().activeInHierarchy();
  BodyRecord* owner = nullptr;
  if (want)
    if (RigidBody* rb = col.object().getInParent<RigidBody>(); rb && rb->record_ && rb->record_->inWorld)
      owner = rb->record_;
  if (c.inWorld && (!want || owner != c.owner || c.stale)) takeOut(c);
  c.stale = false;
  if (want && !c.inWorld) putIn(c, owner);
}

void PhysicsWorld::Impl::takeOut(ColliderRecord& c) {
  if (!c.owner) {
    world.removeCollisionObject(c.object.get());
    statics[c.staticIndex] = statics.back();
    statics[c.staticIndex].record->staticIndex = c.staticIndex;
    statics.pop_back();
  } else if (c.collider->isTrigger()) {
    world.removeCollisionObject(c.object.get());
    c.owner->triggers.remove(&c);
    refreshLive(*c.owner);
  } else {
    c.owner->solids.remove(&c);
    detachShape(*c.owner);  // the body's shape still points at this collider's: let go of it now
    c.owner->shapeDirty = true;
    queue(*c.owner);
  }
  c.owner = nullptr;
  c.inWorld = false;
}

std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::shapeFor(const ColliderDesc& d, Vec3 scale) {
  physics_internal::ShapeKey key = shapeKeyOf(d, scale);
  std::weak_ptr<btCollisionShape>& slot = shapes[key];
  if (std::shared_ptr<btCollisionShape> shared = slot.lock()) return shared;
  std::shared_ptr<btCollisionShape> made = makeShape(key);
  slot = made;
  // Sizes that nothing uses any more (a growing animal leaves one behind per size) go now and then.
  if (shapes.size() >= sweepShapesAt) {
    std::erase_if(shapes, [](const auto& entry) { return entry.second.expired(); });
    sweepShapesAt = std::max<size_t>(64, 2 * shapes.size());
  }
  return made;
}

void PhysicsWorld::Impl::detachShape(BodyRecord& b) {
  if (b.added) world.removeRigidBody(b.rb.get());
  b.added = false;
  b.rb->setCollisionShape(&physics_internal::noShape());
  b.compound.reset();
}

void PhysicsWorld::Impl::putIn(ColliderRecord& c, BodyRecord* owner) {
  Collider& col = *c.collider;
  Object& o = col.object();
  Vec3 scale = o.transform().lossyScale();
  if (!c.shape || c.builtScale != scale) {
    c.shape = shapeFor(col.desc(), scale);
    c.builtScale = scale;
  }
  c.inWorld = true;
  c.owner = owner;
  if (owner && !col.isTrigger()) {
    // A solid collider becomes part of its body's shape.
    owner->solids.push_back(&c);
    owner->shapeDirty = true;
    queue(*owner);
    return;
  }
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserPointer(&c);
    c.object->setUserIndex(kKindCollider);
    c.object->setFriction(0);
    c.object->setRestitution(0);
  }
  c.object->setCollisionShape(c.shape.get());
  c.object->setRestitution(col.desc().bounciness);
  int response = col.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (!owner) {
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | response);
    c.object->setUserIndex2(0);
    c.object->setWorldTransform(frameOf(o) * localFrame(col, o, scale));
    c.stamp = chainStamp(&o, nullptr);
    addObject(*c.object, layerBit(col.layer()));
    c.staticIndex = uint32_t(statics.size());
    statics.push_back({&o, c.stamp, &c});
  } else {
    // A trigger of a body follows it as an object of its own, placed before every step.
    Object& bodyObject = owner->body->object();
    c.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | response);
    c.object->setActivationState(DISABLE_DEACTIVATION);
    c.object->setUserIndex2(owner->id);
    c.localToBody() = localFrame(col, bodyObject, scale);
    c.stamp = chainStamp(&o, &bodyObject);
    c.object->setWorldTransform(frameOf(bodyObject) * c.localToBody());
    addObject(*c.object, layerBit(c.collider->layer()));
    owner->triggers.push_back(&c);
    if (&o != &bodyObject) owner->childVolumes = true;
    refreshLive(*owner);
  }
}

void PhysicsWorld::Impl::rebuild(BodyRecord& b) {
  if (resizeInPlace(b)) return;
  if (b.added) world.removeRigidBody(b.rb.get());
  b.added = false;
  Object& o = b.body->object();
  Vec3 scale = o.transform().lossyScale();
  btTransform frame = frameOf(o);

  auto scaleOf = [&](const Collider& c) {
    return &c.object() == &o ? scale : c.object().transform().lossyScale();
  };

  btCollisionShape* shape = &physics_internal::noShape();
  std::unique_ptr<btCompoundShape> compound;
  b.shapeOffset = btTransform::getIdentity();
  if (b.solids.size() == 1) {
    // One volume: the simulated body sits at its centre, no compound needed.
    ColliderRecord& c = *b.solids[0];
    Vec3 s = scaleOf(*c.collider);
    refreshShape(c, s);
    b.shapeOffset = localFrame(*c.collider, o, s);
    c.stamp = chainStamp(&c.collider->object(), &o);
    shape = c.shape.get();
  } else if (b.solids.size() > 1) {
    compound = std::make_unique<btCompoundShape>(false, int(b.solids.size()));
    for (ColliderRecord* c : b.solids) {
      Vec3 s = scaleOf(*c->collider);
      refreshShape(*c, s);
      compound->addChildShape(localFrame(*c->collider, o, s), c->shape.get());
      c->stamp = chainStamp(&c->collider->object(), &o);
    }
    shape = compound.get();
  }
  b.childVolumes = false;
  for (const auto* list : {&b.solids, &b.triggers})
    for (const ColliderRecord* c : *list) b.childVolumes = b.childVolumes || &c->collider->object() != &o;
  b.rb->setCollisionShape(shape);
  b.compound = std::move(compound);
  b.builtScale = scale;

  for (ColliderRecord* c : b.triggers) {
    Vec3 s = scaleOf(*c->collider);
    c->localToBody() = localFrame(*c->collider, o, s);
    c->stamp = chainStamp(&c->collider->object(), &o);
    if (refreshShape(*c, s)) {
      world.removeCollisionObject(c->object.get());
      c->object->setCollisionShape(c->shape.get());
      addObject(*c->object, layerBit(c->collider->layer()));
    }
    world.place(*c->object, frame * c->localToBody());
  }

  btTransform xf = frame * b.shapeOffset;
  b.rb->setWorldTransform(xf);
  b.rb->setInterpolationWorldTransform(xf);
  live[b.liveIndex].placedStamp = chainStamp(&o, nullptr);
  addBodyToWorld(b);  // refreshes the live copy
  b.shapeDirty = false;
}

bool PhysicsWorld::Impl::refreshShape(ColliderRecord& c, Vec3 s) {
  if (c.shape && c.builtScale == s) return false;
  c.shape = shapeFor(c.collider->desc(), s);
  c.builtScale = s;
  return true;
}

bool PhysicsWorld::Impl::resizeInPlace(BodyRecord& b) {
  // A body in the world whose one solid volume and triggers are the ones it was built with, and
  // only their object's size changed (an animal growing): each volume takes a shape of the new
  // size where it is. Taking the body out and putting it in again would drop and find afresh
  // every pair it is in, and a big animal in a crowd is in hundreds.
  if (!b.added || b.solids.size() != 1 || b.compound) return false;
  ColliderRecord& solid = *b.solids[0];
  if (b.rb->getCollisionShape() != solid.shape.get()) return false;  // a volume joined or left
  for (const ColliderRecord* c : b.triggers)
    if (!c->object || !c->object->getBroadphaseHandle()) return false;
  Object& o = b.body->object();
  const Vec3 scale = o.transform().lossyScale();
  auto scaleOf = [&](const Collider& c) {
    return &c.object() == &o ? scale : c.object().transform().lossyScale();
  };
  const btTransform frame = frameOf(o);

  const Vec3 solidScale = scaleOf(*solid.collider);
  std::shared_ptr<btCollisionShape> shape = shapeFor(solid.collider->desc(), solidScale);
  if (shape->getShapeType() != solid.shape->getShapeType()) return false;
  solid.shape = std::move(shape);
  solid.builtScale = solidScale;
  solid.stamp = chainStamp(&solid.collider->object(), &o);
  b.shapeOffset = localFrame(*solid.collider, o, solidScale);
  b.builtScale = scale;
  const btTransform xf = frame * b.shapeOffset;
  b.rb->setWorldTransform(xf);
  b.rb->setInterpolationWorldTransform(xf);
  reshape(*b.rb, *solid.shape);
  applyMassProps(b);  // the inertia of the new size; refreshes the live copy
  live[b.liveIndex].placedStamp = chainStamp(&o, nullptr);

  for (ColliderRecord* c : b.triggers) {
    const Vec3 s = scaleOf(*c->collider);
    c->localToBody() = localFrame(*c->collider, o, s);
    c->stamp = chainStamp(&c->collider->object(), &o);
    c->object->setWorldTransform(frame * c->localToBody());
    refreshShape(*c, s);
    reshape(*c->object, *c->shape);
  }
  b.shapeDirty = false;
  return true;
}

void PhysicsWorld::Impl::reshape(btCollisionObject& object, btCollisionShape& shape) {
  // The pairs it is in and their contact algorithms stay (they go by the kinds of shape, not their
  // sizes); contacts worked out for the old size do not, and the bounds are those of the new size.
  if (object.getCollisionShape() != &shape) {
    object.setCollisionShape(&shape);
    static_cast<physics_internal::PairCache&>(*broadphase.getOverlappingPairCache())
        .forgetContactsOf(object.getBroadphaseHandle(), dispatcher);
  }
  world.refreshBounds(object);
}

void PhysicsWorld::Impl::refreshLive(const BodyRecord& b) {
  if (!b.inWorld) return;
  LiveBody& l = live[b.liveIndex];
  l.objectOrigin = b.shapeOffset.inverse().getOrigin();
  l.kinematic = b.kinematic;
  l.turns = b.turns;
  l.triggers = !b.triggers.empty();
  l.childVolumes = b.childVolumes;
  l.holdsVelocity = b.body->holdsVelocity_;
  l.heldVelocity = b.heldVelocity;
}

void PhysicsWorld::Impl::holdVelocity(BodyRecord& b, Vec3 velocity) {
  b.heldVelocity = velocity;
  refreshLive(b);
}

void PhysicsWorld::Impl::addBodyToWorld(BodyRecord& b) {
  applyMassProps(b);
  Filter f = filterFor(layersOf(b));
  world.addRigidBody(b.rb.get(), f.group, f.mask);
  b.added = true;
  applyGravity(b);  // after adding: the world hands its gravity to every body it takes in
  b.rb->setActivationState(DISABLE_DEACTIVATION);  // steered bodies must never fall asleep
}

void PhysicsWorld::Impl::applyMassProps(BodyRecord& b) {
  RigidBody& body = *b.body;
  btRigidBody& rb = *b.rb;
  int flags = rb.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  b.kinematic = body.kinematic_;
  b.turns = !body.freezeRotation_ && !body.flat_;
  if (body.kinematic_) {
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    if (b.solids.empty())
      inertia = btVector3(1, 1, 1) * (0.4f * body.mass_ * 0.25f);  // a ball of radius 0.5
    else
      rb.getCollisionShape()->calculateLocalInertia(body.mass_, inertia);
    rb.setCollisionFlags(flags);
    rb.setMassProps(body.mass_, inertia);
    rb.updateInertiaTensor();
  }
  const bool noTurning = body.freezeRotation_ || body.flat_;
  rb.setAngularFactor(noTurning ? 0.f : 1.f);
  if (noTurning) rb.setAngularVelocity(btVector3(0, 0, 0));
  // Bullet works out a spinning body's gyroscopic push every step; one that never turns has none.
  const int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  rb.setFlags(noTurning ? rb.getFlags() & ~gyroscopic : rb.getFlags() | gyroscopic);
  rb.setLinearFactor(btVector3(1, body.flat_ ? 0.f : 1.f, 1));
  if (body.flat_) {
    btVector3 v = rb.getLinearVelocity();
    rb.setLinearVelocity(btVector3(v.x(), 0, v.z()));
  }
  refreshLive(b);
}

void PhysicsWorld::Impl::applyKinematic(BodyRecord& b) {
  // Bullet wants a body out of the world while it changes between kinematic and dynamic.
  if (!b.added) {
    applyMassProps(b);
    return;
  }
  world.removeRigidBody(b.rb.get());
  b.added = false;
  addBodyToWorld(b);
}

void PhysicsWorld::Impl::applyGravity(BodyRecord& b) {
  btRigidBody& rb = *b.rb;
  if (b.body->useGravity_ && !b.body->flat_) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(world.getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

// ---------------------------------------------------------------------------------------------
// Layers

uint32_t PhysicsWorld::Impl::layersOf(const BodyRecord& b) const {
  uint32_t layers = 0;
  for (const ColliderRecord* c : b.solids) layers |= layerBit(c->collider->layer());
  return layers;
}

PhysicsWorld::Impl::Filter PhysicsWorld::Impl::filterFor(uint32_t layers) const {
  uint32_t mask = 0;
  for (int l = 0; l < 32; ++l)
    if (layers & layerBit(l)) mask |= meets[l];
  return {int(layers), int(mask)};
}

void PhysicsWorld::Impl::addObject(btCollisionObject& o, uint32_t layers) {
  Filter f = filterFor(layers);
  world.addCollisionObject(&o, f.group, f.mask);
}

void PhysicsWorld::Impl::setLayersMeet(int a, int b, bool meet) {
  if (!layerBit(a) || !layerBit(b)) return;
  uint32_t before = meets[a];
  auto set = [&](int l, int other) {
    meets[l] = meet ? meets[l] | layerBit(other) : meets[l] & ~layerBit(other);
  };
  set(a, b);
  set(b, a);
  if (meets[a] == before) return;
  // Volumes already in the world take the new rule at once: their proxies are made afresh, which
  // drops the pairs that no longer meet and finds the ones that now do.
  btCollisionObjectArray& all = world.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    btCollisionObject* o = all[i];
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!proxy || !o->getUserPointer()) continue;
    uint32_t layers =
        o->getUserIndex() == kKindBody
            ? layersOf(*static_cast<const BodyRecord*>(o->getUserPointer()))
            : layerBit(static_cast<const ColliderRecord*>(o->getUserPointer())->collider->layer());
    Filter f = filterFor(layers);
    if (proxy->m_collisionFilterGroup == f.group && proxy->m_collisionFilterMask == f.mask) continue;
    proxy->m_collisionFilterGroup = f.group;
    proxy->m_collisionFilterMask = f.mask;
    world.refreshBroadphaseProxy(o);
    world.updateSingleAabb(o);
  }
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::pollForChanges() {
  // Destroys queue their bodies and volumes as they are asked for (onDestroyRequested); what is
  // left to look for is a volume that code moved: one on an object below its body's, or a static.
  for (const LiveBody& l : live) {
    if (!l.childVolumes) continue;
    BodyRecord* b = l.record;
    if (b->body->isBeingDestroyed()) continue;
    const Object& bodyObject = *l.object;
    auto poll = [&](ColliderRecord* c) {
      const Object& own = c->collider->object();
      if (c->collider->isBeingDestroyed()) {
        queue(*c);
      } else if (&own != &bodyObject && chainStamp(&own, &bodyObject) != c->stamp) {
        c->stale = true;  // a child volume was moved, re-scaled or re-parented by code
        queue(*c);
      }
    };
    for (ColliderRecord* c : b->solids) poll(c);
    for (ColliderRecord* c : b->triggers) poll(c);
  }
  // A static that is being destroyed queued itself when the destroy was asked for. Statics of one
  // building or block share a parent: its chain is read once for all of them.
  const Object* parent = nullptr;
  uint64_t parentStamp = 0;
  for (size_t i = 0; i < statics.size(); ++i) {
    if (i + kLookAhead < statics.size()) prefetchLines(&statics[i + kLookAhead].object->transform());
    const StaticVolume& s = statics[i];
    const Object& o = *s.object;
    if (o.parent() != parent) {
      parent = o.parent();
      parentStamp = chainStamp(parent, nullptr);
    }
    if (parentStamp + o.transform().changeCount() + 1 != s.stamp) {
      s.record->stale = true;  // code moved a static volume
      queue(*s.record);
    }
  }
}

void PhysicsWorld::Impl::placeBodies() {
  for (size_t i = 0; i < live.size(); ++i) {
    if (i + kLookAhead < live.size()) prefetchLines(&live[i + kLookAhead].object->transform());
    LiveBody& l = live[i];
    Object& o = *l.object;
    uint64_t stamp = chainStamp(&o, nullptr);
    if (stamp != l.placedStamp) {
      // Game code moved, turned or re-scaled the object (or a parent): its placement wins.
      BodyRecord& b = *l.record;
      if (o.transform().lossyScale() != b.builtScale) {
        rebuild(b);
      } else {
        btTransform xf = frameOf(o) * b.shapeOffset;
        l.rb->setInterpolationWorldTransform(xf);
        if (l.kinematic)
          world.place(*l.rb, xf);  // the step refreshes the bounds of dynamic bodies only
        else
          l.rb->setWorldTransform(xf);
        l.placedStamp = stamp;
      }
    }
    if (l.triggers) {
      const BodyRecord& b = *l.record;
      btTransform frame = l.rb->getWorldTransform() * b.shapeOffset.inverse();
      for (ColliderRecord* c : b.triggers) world.place(*c->object, frame * c->localToBody());
    }
    if (l.holdsVelocity) l.rb->setLinearVelocity(toBt(l.heldVelocity));
  }
}

void PhysicsWorld::Impl::writeBack() {
  // Bodies of one spawned group share a parent, which hardly ever moves: its inverse is worked
  // out once and kept until the parent's chain changes.
  const Object* parent = nullptr;
  uint64_t parentStamp = 0;
  const Mat4* parentInverse = nullptr;
  const size_t places = std::bit_ceil(std::max<size_t>(1024, live.size() / 4));
  if (parentInverses.size() < places) parentInverses.assign(places, {});
  for (size_t i = 0; i < live.size(); ++i) {
    if (i + kLookAhead < live.size()) {
      const LiveBody& ahead = live[i + kLookAhead];
      prefetchLines(&ahead.rb->getWorldTransform());
      prefetchLines(&ahead.object->transform());
    }
    LiveBody& l = live[i];
    if (l.kinematic) continue;  // it holds still
    const btTransform& w = l.rb->getWorldTransform();
    Vec3 position = toVec(w(l.objectOrigin));
    Object& o = *l.object;
    Transform& t = o.transform();
    uint64_t above = 0;  // change counts of the parents
    if (const Object* p = o.parent()) {
      above = chainStamp(p, nullptr);
      if (p != parent || above != parentStamp) {
        parent = p;
        parentStamp = above;
        parentInverse = &parentInverseOf(*p, above);
      }
      position = Vec3(*parentInverse * glm::vec4(position, 1));
    }
    t.setLocalPosition(position);
    if (l.turns) t.setRotation(toQuat((w * l.record->shapeOffset.inverse()).getRotation()));
    l.placedStamp = above + t.changeCount() + 1;  // what chainStamp(&o) reads now
  }
}

const Mat4& PhysicsWorld::Impl::parentInverseOf(const Object& parent, uint64_t stamp) {
  ParentInverse* ways = &parentInverses[parent.id() % (parentInverses.size() / 2) * 2];
  for (int w = 0; w < 2; ++w) {
    if (ways[w].id == parent.id() && ways[w].stamp == stamp) {
      ways[w].used = steps;
      return ways[w].inverse;
    }
  }
  ParentInverse& out = ways[0].used <= ways[1].used ? ways[0] : ways[1];  // the one read longer ago
  out = {parent.id(), stamp, steps, glm::inverse(parent.transform().localToWorld())};
  return out.inverse;
}

Collider* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == kKindCollider)
    return static_cast<const ColliderRecord*>(o->getUserPointer())->collider;
  if (o->getUserIndex() != kKindBody) return nullptr;
  const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
  if (b->solids.size() == 1) return b->solids[0]->collider;
  if (childIndex >= 0 && size_t(childIndex) < b->solids.size())
    return b->solids[size_t(childIndex)]->collider;
  return nullptr;
}

void PhysicsWorld::Impl::collectOverlaps() {
  overlaps.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (o0->hasContactResponse() && o1->hasContactResponse()) continue;  // two solids: no trigger
    int touching = -1;
    for (int p = 0; p < points && touching < 0; ++p)
      if (m->getContactPoint(p).getDistance() <= 0) touching = p;
    if (touching < 0) continue;
    const btManifoldPoint& pt = m->getContactPoint(touching);
    Collider* c0 = colliderOf(o0, pt.m_index0);
    Collider* c1 = colliderOf(o1, pt.m_index1);
    if (!c0 || !c1) continue;
    if (c0->creationIndex() > c1->creationIndex()) std::swap(c0, c1);
    overlaps.push_back({PairKey{keyOf(*c0, *c0->record_), keyOf(*c1, *c1->record_)}, c0, c1});
  }
  std::sort(overlaps.begin(), overlaps.end());
  overlaps.erase(std::unique(overlaps.begin(), overlaps.end(),
                             [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
                 overlaps.end());

  // What overlaps now and did not after the last step began in this step.
  events.clear();
  auto prev = previous.begin();
  for (const Overlap& o : overlaps) {
    while (prev != previous.end() && prev->key < o.key) ++prev;
    if (prev != previous.end() && prev->key == o.key) continue;
    TriggerEvent e;
    e.a = Ref<Collider>(o.a);
    e.b = Ref<Collider>(o.b);
    if (BodyRecord* owner = o.a->record_->owner) e.bodyA = Ref<RigidBody>(owner->body);
    if (BodyRecord* owner = o.b->record_->owner) e.bodyB = Ref<RigidBody>(owner->body);
    events.push_back(e);
  }
  previous.swap(overlaps);
}

void PhysicsWorld::Impl::deliverEvents() {
  // Handlers may destroy objects or switch colliders off: every side is checked as it comes up.
  for (size_t i = 0; i < events.size(); ++i) {
    TriggerEvent e = events[i];
    tellSide(e.a, e.bodyA, e.b);
    tellSide(e.b, e.bodyB, e.a);
  }
  events.clear();
}

void PhysicsWorld::Impl::step(float dt) {
  pollForChanges();
  sync();
  placeBodies();
  // Exactly one Bullet step per engine step: our loop owns the fixed step, Bullet accumulates nothing.
  world.stepSimulation(dt, 0, dt);
  ++steps;
  writeBack();
  collectOverlaps();
  deliverEvents();
}

// ---------------------------------------------------------------------------------------------
// Sweeps

namespace {
struct AllHits : btCollisionWorld::ConvexResultCallback {
  struct Hit {
    const btCollisionObject* object;
    int child;
    float fraction;
    btVector3 point;
  };
  std::vector<Hit> hits;
  uint32_t layerMask = ~0u;
  /// A proxy's group holds the layer bits of its volumes, so one that has none of the asked
  /// layers is passed over before the sweep's narrow phase ever meets it.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!(uint32_t(proxy->m_collisionFilterGroup) & layerMask)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex() == kKindBody || o->getUserIndex() == kKindCollider;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    hits.push_back({r.m_hitCollisionObject, child, float(r.m_hitFraction), r.m_hitPointLocal});
    return m_closestHitFraction;  // keep 1: every hit along the way counts, not only the nearest
  }
};
}  // namespace

std::vector<RaycastHit> PhysicsWorld::Impl::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                       float distance, uint32_t layerMask) {
  std::vector<RaycastHit> out;
  Vec3 dir = normalizedOrZero(direction);
  if (radius <= 0 || distance <= 0 || dir == Vec3(0)) return out;
  sync();
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), toBt(origin));
  btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * distance));
  AllHits cb;
  cb.layerMask = layerMask;
  physics_internal::sweepSphere(broadphase, sphere, from, to, cb);
  for (const AllHits::Hit& h : cb.hits) {
    Collider* c = colliderOf(h.object, h.child);
    if (!c || c->isBeingDestroyed() || !(layerBit(c->layer()) & layerMask)) continue;
    if (BodyRecord* owner = c->record_->owner; owner && owner->body->isBeingDestroyed()) continue;
    out.push_back({c, toVec(h.point), h.fraction * distance});
  }
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->creationIndex() < b.collider->creationIndex();
  });
  return out;
}

std::vector<Collider*> PhysicsWorld::Impl::overlapBounds(Vec3 low, Vec3 high, uint32_t layerMask) {
  sync();
  struct Gather : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& found;
    explicit Gather(std::vector<const btCollisionObject*>& into) : found(into) {}
    bool process(const btBroadphaseProxy* proxy) override {
      found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } gather(overlapFound);
  overlapFound.clear();
  broadphase.aabbTest(toBt(glm::min(low, high)), toBt(glm::max(low, high)), gather);
  // Sorted by creation order with each one's number beside it: the sort reads no collider.
  overlapTaken.clear();
  auto take = [&](const ColliderRecord& c) {
    Collider* col = c.collider;
    if (col->isBeingDestroyed() || !(layerBit(col->layer()) & layerMask)) return;
    if (c.owner && c.owner->body->isBeingDestroyed()) return;
    overlapTaken.emplace_back(col->creationIndex(), col);
  };
  for (const btCollisionObject* o : overlapFound) {
    if (o->getUserIndex() == kKindCollider) {
      take(*static_cast<const ColliderRecord*>(o->getUserPointer()));
    } else if (o->getUserIndex() == kKindBody) {
      for (const ColliderRecord* c : static_cast<const BodyRecord*>(o->getUserPointer())->solids) take(*c);
    }
  }
  sortByNumber(overlapTaken, overlapSpare);
  std::vector<Collider*> out;
  out.reserve(overlapTaken.size());
  for (const auto& [index, col] : overlapTaken) out.push_back(col);
  return out;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
  return toVec(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
  impl_->world.setGravity(toBt(g));
  for (const LiveBody& l : impl_->live)
    if (l.record->added) impl_->applyGravity(*l.record);
}

void PhysicsWorld::setLayersMeet(int a, int b, bool meet) {
  impl_->setLayersMeet(a, b, meet);
}

bool PhysicsWorld::layersMeet(int a, int b) const {
  return layerBit(a) && layerBit(b) && (impl_->meets[a] & layerBit(b));
}

void PhysicsWorld::physicsStep(float dt) {
  impl_->step(dt);
}

void PhysicsWorld::beginFrame() {
  impl_->sync();
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(Vec3 origin, float radius, Vec3 direction, float distance,
                                                    uint32_t layerMask) {
  return impl_->sphereCast(origin, radius, direction, distance, layerMask);
}

std::vector<Collider*> PhysicsWorld::overlapBounds(Vec3 low, Vec3 high, uint32_t layerMask) {
  return impl_->overlapBounds(low, high, layerMask);
}

uint64_t PhysicsWorld::stepCount() const {
  return impl_->steps;
}

}  // namespace mt
