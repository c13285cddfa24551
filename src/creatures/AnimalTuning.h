#pragma once
// Body and volume sizes of everything that walks, shared by the scene builders and the behaviours
// so that they agree on how a bump plays out.
//
// How a bump into a building plays out. The contact starts a bite and a push-back together: the
// push-back stops the body and throws it back with an impulse of 800 for 0.1 s, then the drive
// walks it forward again; the bite opens the hit box from 0.25 s to 0.45 s. A touch that begins
// while the bite runs is ignored, and an animal that then stays pressed against the wall never
// begins another touch. So the throw must carry the animal far enough back that it walks into the
// wall again only just after 0.45 s, whatever its speed, and the hit box must reach the wall from
// there before it closes. The throw is 800 / mass units per second for 0.1 s: the body's mass is
// therefore worked out from the animal's speed and size (bodyMass below), a light quick animal
// flying further than a slow heavy one, and kept up to date by the AnimalBody behaviour.
#include "platform/core/Math.h"

namespace tuning {

/// Drive speed of an animal (world units per second): its base speed and a quarter of it more
/// for each level above 1.
constexpr float levelSpeed(float baseSpeed, int level) {
  return baseSpeed + baseSpeed * 0.25f * float(level - 1);
}

/// The bite and push-back timings both controllers follow (seconds): the hit box opens
/// kWindUpSeconds after the bite starts and stays open kHitSeconds; the push-back holds the drive
/// off for kPushSeconds.
inline constexpr float kWindUpSeconds = 0.25f;
inline constexpr float kHitSeconds = 0.2f;
inline constexpr float kBiteSeconds = kWindUpSeconds + kHitSeconds;
inline constexpr float kPushSeconds = 0.1f;
/// The push-back impulse (kg · world units / s), straight backwards.
inline constexpr float kPushImpulse = 800.f;

/// The animal's root object carries two collision volumes, in this order (dying removes the
/// first volume and a capsule one, which must leave the root with none):
///  1. the contact trigger, a box from the back of the body to kContactReach past its front;
///  2. the solid body: an upright capsule (the animal mesh is about 0.6 wide, 0.9 tall, 1.0 long).
/// Sizes are at level 1; the animal's scale grows them.
inline constexpr float kBodyRadius = 0.4f;
inline constexpr float kBodyHeight = 0.9f;
inline constexpr mt::Vec3 kBodyCenter{0.f, 0.45f, 0.f};
/// The top of the head with the leader's crown on it (world units at level 1), where the labels
/// stand, and the gap they keep above it on the screen (reference pixels of the screen canvas).
inline constexpr float kHeadTop = 1.6f;
inline constexpr float kLabelGap = 12;
/// Only a thin margin in front, so that the bounce off a pickup (kAnimalBounciness) carries the
/// contact box clear of it and the next touch can begin.
inline constexpr float kContactReach = 0.05f;
/// Wide to the sides (world units): an animal walking straight ahead still meets the villagers
/// and pickups beside its path, which is most of what a roaming opponent ever gets to eat.
inline constexpr float kContactWidth = 3.5f;
inline constexpr mt::Vec3 kContactSize{kContactWidth, 0.9f, 0.5f + kBodyRadius + kContactReach};
inline constexpr mt::Vec3 kContactCenter{0.f, 0.45f, (kBodyRadius + kContactReach - 0.5f) / 2};
/// The capsule's bounding box (full extents), for anything that needs the body's size. A box body
/// would survive the death of its animal (only the first volume and a capsule are removed), so
/// the solid volume itself must be the capsule.
inline constexpr mt::Vec3 kBodySize{2 * kBodyRadius, kBodyHeight, 2 * kBodyRadius};

/// How long after its bite ends the thrown animal touches the building again (seconds): a little
/// more than a frame and a step, so that the touch never lands while the bite is still closing.
inline constexpr float kRetouchSeconds = 0.06f;
/// The bite hit box, a trigger on the inactive child object that carries `hitBox`, a little wider
/// than the contact box (at level 1):
/// - kHitReach past the body's front: a thrown animal's hit box must reach the wall before the
///   bite ends, across the retouch walk and the extra fifth of a throw that a push-back lasting
///   into the next frame adds (about 1.5 at the fastest level 1); the rest catches the villagers
///   ahead;
/// - kHitBehind behind the body's middle: what the wide contact box meets beside the body has
///   slipped back along it by the time the bite opens.
inline constexpr float kHitReach = 2.0f;
inline constexpr float kHitBehind = 1.2f;
inline constexpr mt::Vec3 kHitBoxSize{kContactWidth + 0.2f, 1.0f, kHitBehind + kBodyRadius + kHitReach};
inline constexpr mt::Vec3 kHitBoxCenter{0.f, 0.45f, (kBodyRadius + kHitReach - kHitBehind) / 2};

/// How much longer the player's push-back lasts on average (seconds): its drive is set once per
/// frame, after that frame's physics steps, so the throw often carries on through one more step.
inline constexpr float kFrameDriveLag = 0.015f;

/// The mass (kg) at which the push-back lands an animal of drive speed `speed` (world units per
/// second) and scale `scale` back at the wall kRetouchSeconds after its bite ends: thrown back
/// for kPushSeconds (plus `driveLag`), it walks the way back in the rest of the bite and a
/// little more.
constexpr float bodyMass(float speed, float scale, float driveLag = 0) {
  float thrown = kPushSeconds + driveLag;
  float throwBack = speed * (kBiteSeconds - thrown + kRetouchSeconds) + kContactReach * scale;
  return kPushImpulse * thrown / throwBack;
}

/// Linear damping of an animal's body (unit: 1/s): the drive overwrites the velocity every
/// step, so this only takes a little off the throw and any drift of a body left to itself. Low,
/// so that the throw keeps close to what bodyMass works out.
inline constexpr float kBodyLinearDamping = 0.2f;
/// Animals rebound from pickups and from one another: a pressed animal keeps bouncing clear of
/// what it presses against, so that a touch begins again once its bite is over (pickups give no
/// push-back). Buildings and the town's edge do not bounce: the push-back does that job there.
inline constexpr float kAnimalBounciness = 1.f;

/// Villagers: light bodies that animals shove aside, a small upright box. Lighter than the
/// lightest animal (about 5.5 kg, the fastest at level 11), so that none ever holds one back.
inline constexpr float kVillagerMass = 1.f;
inline constexpr mt::Vec3 kVillagerSize{0.4f, 0.8f, 0.4f};
inline constexpr mt::Vec3 kVillagerCenter{0.f, 0.4f, 0.f};

/// Pickups (crates, barrels, cones) stand their ground (kinematic bodies that nothing moves) and
/// are bouncy, so that an animal running into one rebounds instead of shoving it along inside
/// its reach.
inline constexpr float kPickupBounciness = 1.f;
inline constexpr mt::Vec3 kPickupSize{0.7f, 0.8f, 0.7f};
inline constexpr mt::Vec3 kPickupCenter{0.f, 0.4f, 0.f};

}  // namespace tuning
