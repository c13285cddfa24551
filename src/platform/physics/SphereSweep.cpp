#include "platform/physics/SphereSweep.h"

#include <algorithm>
#include <cmath>

namespace mt::physics_internal {

namespace {

constexpr btScalar kNever = BT_LARGE_FLOAT;

/// The earliest t >= 0 at which p + d t comes within `radius` of the point `c` (kNever if never).
btScalar reachPoint(const btVector3& p, const btVector3& d, const btVector3& c, btScalar radius) {
  const btVector3 m = p - c;
  const btScalar b = m.dot(d), a = d.dot(d), k = m.dot(m) - radius * radius;
  if (k <= 0) return 0;
  if (b >= 0 || a == 0) return kNever;  // moving away, or not moving
  const btScalar disc = b * b - a * k;
  if (disc < 0) return kNever;
  return (-b - std::sqrt(disc)) / a;
}

/// The earliest t >= 0 at which p + d t comes within `radius` of the segment from `a` to `b`.
btScalar reachSegment(const btVector3& p, const btVector3& d, const btVector3& a, const btVector3& b,
                      btScalar radius) {
  const btVector3 axis = b - a;
  const btScalar length = axis.length();
  btScalar best = std::min(reachPoint(p, d, a, radius), reachPoint(p, d, b, radius));
  if (length == 0) return best;
  // The round side of the capsule: the motion seen across the segment's direction.
  const btVector3 w = axis / length;
  const btVector3 m = p - a;
  const btVector3 across = m - w * m.dot(w);
  const btVector3 motion = d - w * d.dot(w);
  const btScalar A = motion.dot(motion), B = across.dot(motion), C = across.dot(across) - radius * radius;
  if (A > 0) {
    const btScalar disc = B * B - A * C;
    if (disc >= 0) {
      const btScalar t = std::max<btScalar>((-B - std::sqrt(disc)) / A, 0);
      const btScalar along = (m + d * t).dot(w);
      if (along >= 0 && along <= length) best = std::min(best, t);
    }
  }
  return best;
}

}  // namespace

bool sweepSphereAtBox(const btVector3& from, const btVector3& travel, btScalar radius, const btVector3& half,
                      const btTransform& frame, btScalar& fraction, btVector3& point, btVector3& normal) {
  // In the box's own frame the box is centred and square to the axes.
  const btVector3 p = frame.invXform(from);
  const btVector3 d = travel * frame.getBasis();  // the basis's transpose applied to the travel
  auto outside = [&](const btVector3& q) {
    btVector3 gap;
    for (int i = 0; i < 3; ++i) gap[i] = std::max<btScalar>(std::fabs(q[i]) - half[i], 0);
    return gap;
  };
  if (outside(p).length2() < radius * radius) return false;  // already overlapping

  // The box grown by the radius on every side: the sphere can touch the box only inside it.
  btScalar enter = 0, leave = 1;
  for (int i = 0; i < 3; ++i) {
    const btScalar reach = half[i] + radius;
    if (std::fabs(d[i]) < SIMD_EPSILON) {
      if (std::fabs(p[i]) > reach) return false;
      continue;
    }
    btScalar t0 = (-reach - p[i]) / d[i], t1 = (reach - p[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }

  // Where the grown box is entered decides what is touched: a face (at most one axis beyond the
  // box), an edge (two) or a corner (three), whose rounded parts are a capsule along each edge.
  const btVector3 q = p + d * enter;
  int beyond = 0, along = 0;
  btVector3 corner;
  for (int i = 0; i < 3; ++i) {
    corner[i] = q[i] < 0 ? -half[i] : half[i];
    if (std::fabs(q[i]) > half[i])
      ++beyond;
    else
      along = i;
  }
  btScalar t = enter;
  if (beyond >= 2) {
    t = kNever;
    for (int i = 0; i < 3; ++i) {
      if (beyond == 2 && i != along) continue;  // an edge: only the one along the axis inside
      btVector3 end = corner;
      end[i] = -corner[i];
      t = std::min(t, reachSegment(p, d, corner, end, radius));
    }
    if (t > leave) return false;
  }
  if (t >= 1) return false;

  const btVector3 centre = p + d * t;
  btVector3 touch;
  for (int i = 0; i < 3; ++i) touch[i] = std::clamp(centre[i], -half[i], half[i]);
  const btVector3 out = centre - touch;
  fraction = t;
  point = frame(touch);
  normal = frame.getBasis() * (out.length2() > 0 ? out.normalized() : btVector3(0, 1, 0));
  return true;
}

void sweepSphere(btBroadphaseInterface& broadphase, const btSphereShape& sphere, const btTransform& from,
                 const btTransform& to, btCollisionWorld::ConvexResultCallback& results) {
  struct Visit : btBroadphaseRayCallback {
    const btSphereShape& sphere;
    const btTransform &from, &to;
    btCollisionWorld::ConvexResultCallback& results;
    Visit(const btSphereShape& s, const btTransform& f, const btTransform& t,
          btCollisionWorld::ConvexResultCallback& r)
        : sphere(s), from(f), to(t), results(r) {
      // What the broadphase's ray walk needs: the inverse of the direction and its signs.
      const btVector3 travel = to.getOrigin() - from.getOrigin();
      const btVector3 dir = travel.fuzzyZero() ? btVector3(0, 0, 0) : travel.normalized();
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = dir.dot(travel);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (results.m_closestHitFraction == 0) return false;
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!results.needsCollision(object->getBroadphaseHandle())) return true;
      const btCollisionShape* shape = object->getCollisionShape();
      if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        btCollisionWorld::objectQuerySingle(&sphere, from, to, object, shape, object->getWorldTransform(),
                                            results, 0);
        return true;
      }
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      btScalar fraction;
      btVector3 point, normal;
      if (sweepSphereAtBox(from.getOrigin(), to.getOrigin() - from.getOrigin(), sphere.getRadius(), half,
                           object->getWorldTransform(), fraction, point, normal) &&
          fraction < results.m_closestHitFraction) {
        btCollisionWorld::LocalConvexResult hit(object, nullptr, normal, point, fraction);
        results.addSingleResult(hit, true);
      }
      return true;
    }
  } visit(sphere, from, to, results);
  const btVector3 reach(sphere.getRadius(), sphere.getRadius(), sphere.getRadius());
  broadphase.rayTest(from.getOrigin(), to.getOrigin(), visit, -reach, reach);
}

}  // namespace mt::physics_internal
