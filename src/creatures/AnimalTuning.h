#pragma once
// Body and volume sizes shared by the player's animal and the opponents, so that a scene builder
// and the controllers agree on how far a bump into a building throws an animal.
//
// The push-back from a building is an impulse of 800 backwards, held for 0.1 s before the drive
// takes over again. With kBodyMass 80 that is 10 units/s backwards for a little over 0.1 s (the
// drive resumes on the frame after the wait ends): the animal lands about 1.1 units back, one
// body length of a level-1 animal (its mesh is about 1.0 long), and nowhere near across the town.
// Low damping keeps the throw close to that figure; ground friction takes a little more off.
#include "platform/core/Math.h"

namespace tuning {

/// Drive speed of an animal (world units per second): its base speed and a quarter of it more
/// for each level above 1.
constexpr float levelSpeed(float baseSpeed, int level) {
  return baseSpeed + baseSpeed * 0.25f * float(level - 1);
}

/// Mass of every animal's rigid body (unit: kg).
inline constexpr float kBodyMass = 80.f;
/// Linear damping of an animal's body (unit: 1/s): the drive overwrites the velocity every
/// frame, so this only shapes the push-back and any drift while a body is left to itself.
inline constexpr float kBodyLinearDamping = 0.2f;

/// The animal's root object carries two collision volumes, in this order (dying removes the
/// first volume and a capsule one, which must leave the root with none):
///  1. the contact trigger: a box a little larger than the body, so touching something starts a
///     bite before the solid volumes meet;
///  2. the solid body: an upright capsule (the animal mesh is about 0.6 wide, 0.9 tall, 1.0 long).
inline constexpr mt::Vec3 kContactSize{0.9f, 0.9f, 1.3f};
inline constexpr mt::Vec3 kContactCenter{0.f, 0.45f, 0.05f};
inline constexpr float kBodyRadius = 0.4f;
inline constexpr float kBodyHeight = 0.9f;
inline constexpr mt::Vec3 kBodyCenter{0.f, 0.45f, 0.f};
/// The capsule's bounding box (full extents), for anything that needs the body's size. A box body
/// would survive the death of its animal (only the first volume and a capsule are removed), so
/// the solid volume itself must be the capsule.
inline constexpr mt::Vec3 kBodySize{2 * kBodyRadius, kBodyHeight, 2 * kBodyRadius};

/// The bite hit box, a trigger on the inactive child object that carries `hitBox`: it reaches
/// about a unit past the snout, enough to catch a building the animal has bounced back from or a
/// villager pushed ahead of it.
inline constexpr mt::Vec3 kHitBoxSize{1.0f, 1.0f, 1.3f};
inline constexpr mt::Vec3 kHitBoxCenter{0.f, 0.45f, 0.85f};

/// Villagers: light bodies that animals shove aside, a small upright box.
inline constexpr float kVillagerMass = 10.f;
inline constexpr mt::Vec3 kVillagerSize{0.4f, 0.8f, 0.4f};
inline constexpr mt::Vec3 kVillagerCenter{0.f, 0.4f, 0.f};

}  // namespace tuning
