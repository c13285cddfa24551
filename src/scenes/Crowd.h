#pragma once
// A crowd of villagers spread over the town's streets at once, as a long match fills them: for
// measuring how the frame copes with many (the benchmarks, the page's `?villagers=N`).
#include <cstdint>

#include "platform/core/Scene.h"
#include "scenes/TownData.h"

namespace game {

/// Adds villager groups of the scene's spawner on random spots of the town's roads until at least
/// `count` villagers are added; nothing when the scene has no spawner. The spots follow `seed`.
int spreadVillagers(mt::Scene& scene, const town::TownData& town, int count, uint64_t seed = 11);

}  // namespace game
