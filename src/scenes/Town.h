#pragma once
// The town as a scene designer lays it out from the town data: the ground and its walls, the
// roads, the buildings and pickups that can be eaten, the props, the spawn points and the
// villager groups that walk the streets.
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "scenes/TownData.h"

namespace game {

/// Builds the ground, the invisible walls, the roads, the buildings, the pickups and the props.
void buildTown(mt::Scene& scene, const town::TownData& town);

/// The town's edge: low invisible walls around a ground of `groundSize` (x by z) centred on the
/// origin, its corners rounded to `cornerRadius`, and the fence and lake that show it.
void buildTownEdge(mt::Scene& scene, mt::Vec2 groundSize, float cornerRadius);

/// One edible pickup named `name`: a body that stands its ground, with its health;
/// `debris` (may be empty) plays where it is eaten.
mt::Object& buildPickup(mt::Scene& scene, const town::Pickup& pickup, const std::string& name,
                        const mt::Template& debris);

/// The spawn points under one "SpawnPoints" object, each list in the town data's order.
struct SpawnPoints {
  std::vector<mt::Ref<mt::Object>> opponents;
  std::vector<mt::Ref<mt::Object>> player;
  std::vector<mt::Ref<mt::Object>> villagers;
};
SpawnPoints buildSpawnPoints(mt::Scene& scene, const town::TownData& town);

/// The villager group: a few villagers, each a small walking body that pays its health when eaten.
mt::Template villagerGroupTemplate(const town::VillagerGroup& group);

}  // namespace game
