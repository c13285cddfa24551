#pragma once
// Contacts between two boxes that stand upright. Only files in platform/physics include this header.
#include <btBulletDynamicsCommon.h>

namespace mt::physics_internal {

/// The contact of two boxes that both stand upright (turned about the vertical axis only), as a
/// box-box narrow phase finds it: the axis of least overlap among the boxes' face normals gives
/// the normal (pointing from `a` to `b`) and the depth, and the incident face clipped to the
/// reference face gives up to four points. Returns true when this settles the pair (no points:
/// the boxes are apart). Returns false when the least overlap is vertical: then `out` holds the
/// normal, the depth and one point on `b` in the middle of the overlap, and the general box-box
/// test gives the full set of points.
struct UprightContact {
  btVector3 normal{0, 0, 0};  ///< from the first box toward the second
  int points = 0;
  btVector3 onB[4];        ///< contact points on the second box (world)
  btScalar depth[4] = {};  ///< how deep each point lies inside the first box (>= 0)
  bool vertical = false;   ///< the least overlap is up or down
};
bool uprightBoxContact(const btBoxShape& a, const btTransform& frameA, const btBoxShape& b,
                       const btTransform& frameB, UprightContact& out);

/// Whether a frame turns only about the vertical axis (within rounding).
bool standsUpright(const btTransform& frame);

/// The narrow phase for box-box pairs: two upright boxes take the flat test above, any other pair
/// (a tilted box, two solids meeting from above or below) Bullet's general box-box test. A trigger
/// meeting a box from above or below only needs to know that they touch: it takes the one point.
/// Contacts persist in the pair's manifold exactly as with Bullet's own box-box algorithm.
class UprightBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  UprightBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* a,
                      const btCollisionObjectWrapper* b);
  ~UprightBoxAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // boxes have no swept test of their own
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override;
  };

 private:
  btPersistentManifold* manifold_ = nullptr;  // owned; none when the pair never needs contacts
};

}  // namespace mt::physics_internal
