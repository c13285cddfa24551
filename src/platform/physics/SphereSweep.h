#pragma once
// Sweeping a sphere through the world. Only files in platform/physics include this header.
#include <btBulletDynamicsCommon.h>

namespace mt::physics_internal {

/// Where a sphere of `radius` whose centre moves from `from` by `travel` first touches a box of
/// half sizes `half` standing at `frame`: the fraction of the travel, the touching point on the box
/// and the box's outward normal there (world). False when it never touches within the travel, and
/// also when it already overlaps the box at `from`.
bool sweepSphereAtBox(const btVector3& from, const btVector3& travel, btScalar radius, const btVector3& half,
                      const btTransform& frame, btScalar& fraction, btVector3& point, btVector3& normal);

/// Bullet's convex sweep for a sphere, with boxes met through sweepSphereAtBox (exact, without
/// the rounding of a box's corners by its margin) and every other volume through Bullet's own
/// cast. Every volume whose bounds the swept sphere crosses and that `results` asks for is tried.
void sweepSphere(btBroadphaseInterface& broadphase, const btSphereShape& sphere, const btTransform& from,
                 const btTransform& to, btCollisionWorld::ConvexResultCallback& results);

}  // namespace mt::physics_internal
