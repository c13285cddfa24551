#include "villagers/NpcSpawner.h"

#include "match/Manager.h"
#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"
#include "villagers/npcController.h"

using namespace mt;

void NpcSpawner::start() {
  startRoutine(Spawn());
}

void NpcSpawner::spawnAt(const Object& point) {
  instantiate(villigarGroup, point.transform().position(), point.transform().rotation());
}

bool NpcSpawner::menuTownFull() const {
  const Manager* m = Manager::Instance.get();
  if (!m || m->GameStart) return false;
  int alive = 0;
  for (const Behaviour* b : Runtime::current().scene().behaviours())
    if (b && !b->isBeingDestroyed() && dynamic_cast<const npcController*>(b)) ++alive;
  return alive >= menuVillagers;
}

bool NpcSpawner::spawnAtRandomPoint() {
  Debug::log("Spawning Villigars");
  int i = Random::range(0, int(SpawnPoints.size()));
  if (i >= int(SpawnPoints.size())) return false;  // no spawn points: nothing is ever created
  if (const Object* point = SpawnPoints[size_t(i)].get()) spawnAt(*point);
  return true;
}

Routine NpcSpawner::Spawn() {
  co_await seconds(1);
  // Opening wave: one group at each point, a second apart.
  for (size_t i = 0; i < SpawnPoints.size(); ++i) {
    if (const Object* point = SpawnPoints[i].get()) spawnAt(*point);
    Debug::log("Spawning Villigars");
    co_await seconds(1);
  }
  co_await seconds(10);
  // Early phase, menu time included (the match time stands still there): while more than a
  // minute is left. Each loop tests its condition once per pass, before the wait.
  while (Manager::Instance && Manager::Instance->_t > 60) {
    co_await seconds(float(Random::range(3, 6)));
    if (menuTownFull()) continue;  // the schedule goes on; the match start lets groups in again
    if (!spawnAtRandomPoint()) co_return;
  }
  co_await seconds(2);
  // Late phase: faster, until the match ends; at most one group follows the end.
  while (Manager::Instance && Manager::Instance->_timeStart) {
    co_await seconds(float(Random::range(2, 4)));
    if (!spawnAtRandomPoint()) co_return;
  }
}

const inspect::ClassInfo& NpcSpawner::describe() {
  static const inspect::ClassInfo info =
      inspect::ClassBuilder<NpcSpawner>("NpcSpawner")
          .computed("villigarGroup",
                    [](const NpcSpawner& s) { return inspect::Value::ofString(s.villigarGroup.name()); })
          .field("SpawnPoints", &NpcSpawner::SpawnPoints)
          .field("menuVillagers", &NpcSpawner::menuVillagers)
          .build();
  return info;
}
