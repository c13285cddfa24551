// Bullet computes with the game's own maths in every build: its calls by the C library's names
// land in platform/core/Transcendental, not in the system's library (whose last bits differ from
// one system to the next). The hinge angle Bullet works out in its own library is atan2 of two
// numbers we choose.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/Transcendental.h"

namespace {

TEST(BulletMaths, TheHingeAngleBulletComputesIsOurAtan2BitForBit) {
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
  btRigidBody body(info);
  btHingeConstraint hinge(body, btTransform::getIdentity());
  // Points where this machine's C library gives another last bit than ours.
  const float points[][2] = {{0x1.eb851ep-6f, 0x1.666666p+0f},  {0x1.1eb852p-4f, 0x1.e66666p+0f},
                             {0x1.333332p-3f, -0x1.99999ap-2f}, {0x1.5c28f6p-3f, 0x1.99999ap-2f},
                             {0x1.c28f5cp-3f, 0x1.99999ap-3f},  {0x1.d70a3cp-3f, 0x1.333334p-1f},
                             {0x1.0a3d7p-2f, 0x1.666666p-1f},   {0x1.47ae14p-2f, -0x1.99999ap-3f}};
  for (const auto& [y, x] : points) {
    // The second body's basis turns the hinge's second axis to (y, x, 0) in the first's frame.
    btTransform turned(btMatrix3x3(0, y, 0, 0, x, 0, 0, 0, 1));
    const float bullets = hinge.getHingeAngle(btTransform::getIdentity(), turned);
    const float ours = mt::maths::atan2(y, x);
    EXPECT_EQ(std::memcmp(&bullets, &ours, sizeof ours), 0)
        << std::hexfloat << "atan2(" << y << ", " << x << "): Bullet " << bullets << ", ours " << ours;
  }
}

}  // namespace
