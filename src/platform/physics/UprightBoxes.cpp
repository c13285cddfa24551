#include "platform/physics/UprightBoxes.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace mt::physics_internal {

namespace {

/// How much of the vertical axis may leak into the horizontal ones (and back) for a frame to count
/// as upright: rounding only.
constexpr btScalar kLean = 1e-6f;

/// A direction or offset in the ground plane.
struct Plan {
  btScalar x = 0, z = 0;
};
btScalar dot(Plan p, Plan q) {
  return p.x * q.x + p.z * q.z;
}
Plan planOf(const btVector3& v) {
  return {v.x(), v.z()};
}

/// An upright box as the flat test sees it: its centre, its own x and z axes on the ground, its
/// half sizes along those and its half height.
struct Footprint {
  btVector3 centre;
  Plan axis[2];
  btScalar half[2];
  btScalar halfHeight;
};

Footprint footprintOf(const btBoxShape& box, const btTransform& frame) {
  const btMatrix3x3& m = frame.getBasis();
  const btVector3 h = box.getHalfExtentsWithMargin();  // the box's full size: the margin lies inside
  return {frame.getOrigin(), {{m[0][0], m[2][0]}, {m[0][2], m[2][2]}}, {h.x(), h.z()}, h.y()};
}

/// Whether contacts can turn the object: a body that is free to turn and can be moved at all.
bool turns(const btCollisionObject& o) {
  const btRigidBody* body = btRigidBody::upcast(&o);
  return body && body->getInvMass() != 0 && !body->getAngularFactor().isZero();
}

/// Leaves only the deepest of the contact's points (the first of equals).
void keepDeepest(UprightContact& contact) {
  int deepest = 0;
  for (int i = 1; i < contact.points; ++i)
    if (contact.depth[i] > contact.depth[deepest]) deepest = i;
  contact.onB[0] = contact.onB[deepest];
  contact.depth[0] = contact.depth[deepest];
  contact.points = std::min(contact.points, 1);
}

}  // namespace

bool standsUpright(const btTransform& frame) {
  const btMatrix3x3& m = frame.getBasis();
  return m[1][1] > 0 && std::fabs(m[0][1]) <= kLean && std::fabs(m[2][1]) <= kLean &&
         std::fabs(m[1][0]) <= kLean && std::fabs(m[1][2]) <= kLean;
}

bool uprightBoxContact(const btBoxShape& shapeA, const btTransform& frameA, const btBoxShape& shapeB,
                       const btTransform& frameB, UprightContact& out) {
  out.points = 0;
  const Footprint box[2] = {footprintOf(shapeA, frameA), footprintOf(shapeB, frameB)};
  const Footprint& a = box[0];
  const Footprint& b = box[1];
  const btVector3 between = b.centre - a.centre;
  const Plan d = planOf(between);
  // How far each of b's axes runs along each of a's.
  btScalar along[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) along[i][j] = std::fabs(dot(a.axis[i], b.axis[j]));

  // The separating-axis test over the face normals, in the general test's order (a's x, up, a's z,
  // b's x, b's z; b's up is the same axis as a's): the first axis of least overlap wins.
  btScalar best = -BT_LARGE_FLOAT;
  int owner = -1, index = 0;  // whose face normal (0: a, 1: b, -1: up) and which of its axes
  btScalar offset = 0;        // the centres' distance along it, signed
  auto test = [&](btScalar distance, btScalar reach, int whose, int which) {
    btScalar s = std::fabs(distance) - reach;
    if (s > 0) return false;  // a separating axis: the boxes are apart
    if (s > best) {
      best = s;
      owner = whose;
      index = which;
      offset = distance;
    }
    return true;
  };
  const btScalar upReach = a.halfHeight + b.halfHeight;
  if (!test(dot(d, a.axis[0]), a.half[0] + b.half[0] * along[0][0] + b.half[1] * along[0][1], 0, 0))
    return true;
  if (!test(between.y(), upReach, -1, 0)) return true;
  if (!test(dot(d, a.axis[1]), a.half[1] + b.half[0] * along[1][0] + b.half[1] * along[1][1], 0, 1))
    return true;
  if (!test(dot(d, b.axis[0]), a.half[0] * along[0][0] + a.half[1] * along[1][0] + b.half[0], 1, 0))
    return true;
  if (!test(dot(d, b.axis[1]), a.half[0] * along[0][1] + a.half[1] * along[1][1] + b.half[1], 1, 1))
    return true;
  if (owner < 0) {
    // Least overlap straight up or down: one point on b's face toward a, in the middle of where
    // their footprints' bounds overlap.
    out.vertical = true;
    out.normal = btVector3(0, between.y() < 0 ? -1.f : 1.f, 0);
    Plan lo = {-BT_LARGE_FLOAT, -BT_LARGE_FLOAT}, hi = {BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    for (const Footprint& f : box) {
      const btScalar reachX = f.half[0] * std::fabs(f.axis[0].x) + f.half[1] * std::fabs(f.axis[1].x);
      const btScalar reachZ = f.half[0] * std::fabs(f.axis[0].z) + f.half[1] * std::fabs(f.axis[1].z);
      lo = {std::max(lo.x, f.centre.x() - reachX), std::max(lo.z, f.centre.z() - reachZ)};
      hi = {std::min(hi.x, f.centre.x() + reachX), std::min(hi.z, f.centre.z() + reachZ)};
    }
    out.onB[0] =
        btVector3((lo.x + hi.x) / 2, b.centre.y() - out.normal.y() * b.halfHeight, (lo.z + hi.z) / 2);
    out.depth[0] = -best;
    out.points = 1;
    return false;
  }

  // The reference face is the winning face of its owner; the incident face is the other box's face
  // that looks most directly back at it.
  const Footprint& ref = box[owner];
  const Footprint& inc = box[1 - owner];
  const Plan axis = ref.axis[index];
  const btScalar sign = offset < 0 ? -1.f : 1.f;
  out.normal = btVector3(axis.x * sign, 0, axis.z * sign);
  const Plan towardInc{owner == 0 ? out.normal.x() : -out.normal.x(),
                       owner == 0 ? out.normal.z() : -out.normal.z()};
  const btScalar facing[2] = {dot(inc.axis[0], towardInc), dot(inc.axis[1], towardInc)};
  const int face = std::fabs(facing[0]) > std::fabs(facing[1]) ? 0 : 1;
  const int width = 1 - face;
  const btScalar out1 = facing[face] < 0 ? inc.half[face] : -inc.half[face];
  const Plan faceCentre{inc.centre.x() - ref.centre.x() + inc.axis[face].x * out1,
                        inc.centre.z() - ref.centre.z() + inc.axis[face].z * out1};
  const btScalar faceLift = inc.centre.y() - ref.centre.y();

  // In the reference face's own coordinates (across along its other axis, up along the vertical)
  // both faces are rectangles: the contact is their overlap.
  const Plan across = ref.axis[1 - index];
  const btScalar slant = dot(inc.axis[width], across);  // at least cos 45 degrees, never zero
  const btScalar centreAcross = dot(faceCentre, across);
  const btScalar reachAcross = std::fabs(slant) * inc.half[width];
  const btScalar lo[2] = {std::max(centreAcross - reachAcross, -ref.half[1 - index]),
                          std::max(faceLift - inc.halfHeight, -ref.halfHeight)};
  const btScalar hi[2] = {std::min(centreAcross + reachAcross, ref.half[1 - index]),
                          std::min(faceLift + inc.halfHeight, ref.halfHeight)};
  if (lo[0] > hi[0] || lo[1] > hi[1]) return true;

  // Each corner of the overlap, taken back onto the incident face; only corners that lie inside
  // the reference box count. A corner's depth depends on how far across it lies only.
  const int acrossCount = lo[0] < hi[0] ? 2 : 1;
  const int upCount = lo[1] < hi[1] ? 2 : 1;
  for (int i = 0; i < acrossCount; ++i) {
    const btScalar u = i == 0 ? lo[0] : hi[0];
    const btScalar k = (u - centreAcross) / slant;
    const Plan p{faceCentre.x + inc.axis[width].x * k, faceCentre.z + inc.axis[width].z * k};
    const btScalar depth = ref.half[index] - dot(p, towardInc);
    if (depth < 0) continue;
    // Points are reported on b: on its face when b is the incident box, else on its reference face.
    const btScalar lift = owner == 0 ? 0 : depth;
    for (int j = 0; j < upCount; ++j) {
      const btScalar v = (i == 0) == (j == 0) ? lo[1] : hi[1];  // round the rectangle, not across it
      out.onB[out.points] = ref.centre + btVector3(p.x + towardInc.x * lift, v, p.z + towardInc.z * lift);
      out.depth[out.points] = depth;
      ++out.points;
    }
  }
  return true;
}

UprightBoxAlgorithm::UprightBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                         const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
    : btActivatingCollisionAlgorithm(info, a, b) {
  if (m_dispatcher->needsCollision(a->getCollisionObject(), b->getCollisionObject()))
    manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
}

UprightBoxAlgorithm::~UprightBoxAlgorithm() {
  if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void UprightBoxAlgorithm::processCollision(const btCollisionObjectWrapper* a,
                                           const btCollisionObjectWrapper* b, const btDispatcherInfo& info,
                                           btManifoldResult* result) {
  if (!manifold_) return;
  const auto& boxA = static_cast<const btBoxShape&>(*a->getCollisionShape());
  const auto& boxB = static_cast<const btBoxShape&>(*b->getCollisionShape());
  const btTransform& frameA = a->getWorldTransform();
  const btTransform& frameB = b->getWorldTransform();
  result->setPersistentManifold(manifold_);
  UprightContact contact;
  const bool upright = standsUpright(frameA) && standsUpright(frameB);
  const bool settled = upright && uprightBoxContact(boxA, frameA, boxB, frameB, contact);
  // A trigger's contact only tells that the two touch: the one point of a vertical contact does.
  const bool trigger =
      !a->getCollisionObject()->hasContactResponse() || !b->getCollisionObject()->hasContactResponse();
  // Between two volumes that contacts cannot turn every point of a face contact pushes along the
  // same normal, so the deepest one alone moves the bodies as all of them would; a trigger only
  // needs to know that the two touch.
  if (settled && (trigger || (!turns(*a->getCollisionObject()) && !turns(*b->getCollisionObject()))))
    keepDeepest(contact);
  if (settled || (contact.vertical && trigger)) {
    for (int i = 0; i < contact.points; ++i)
      result->addContactPoint(-contact.normal, contact.onB[i], -contact.depth[i]);
  } else {
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    input.m_transformA = frameA;
    input.m_transformB = frameB;
    btBoxBoxDetector(&boxA, &boxB).getClosestPoints(input, *result, info.m_debugDraw);
  }
  // Points kept from earlier steps move with the boxes; those that no longer touch go.
  result->refreshContactPoints();
}

btCollisionAlgorithm* UprightBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* a,
    const btCollisionObjectWrapper* b) {
  // The dispatcher's pool holds algorithms up to the size of Bullet's own (its box-box one among them).
  static_assert(sizeof(UprightBoxAlgorithm) <= sizeof(btBoxBoxCollisionAlgorithm));
  void* place = info.m_dispatcher1->allocateCollisionAlgorithm(int(sizeof(UprightBoxAlgorithm)));
  return new (place) UprightBoxAlgorithm(info, a, b);
}

}  // namespace mt::physics_internal
