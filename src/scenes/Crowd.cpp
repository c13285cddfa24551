/*
 * Copies the scene's villager group onto random road spots until the requested number is reached.
 */
#include "scenes/Crowd.h"

#include "platform/core/Random.h"
#include "villagers/NpcSpawner.h"

namespace game {

int spreadVillagers(mt::Scene& scene, const town::TownData& town, int count, uint64_t seed) {
  mt::Template group;
  for (mt::Object* o : scene.objects())
    if (auto* s = o ? o->get<NpcSpawner>() : nullptr) group = s->villigarGroup;
  if (!group || town.roads.empty()) return 0;
  mt::RandomSource random(seed);
  int made = 0;
  // Groups are added whole, so the total can pass `count`: with groups of 4 and a count of 10,
  // three copies are made and 12 is returned.
  while (made < count) {
    const town::Road& road = town.roads[size_t(random.range(0, int(town.roads.size())))];
    mt::Vec3 at = road.position + mt::Vec3(random.range(-0.5f, 0.5f) * road.size.x, 0,
                                           random.range(-0.5f, 0.5f) * road.size.y);
    mt::Object& g = scene.instantiate(group, at, mt::identityRotation());
    made += int(g.children().size());
  }
  return made;
}

}  // namespace game
