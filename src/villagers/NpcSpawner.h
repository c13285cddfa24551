#pragma once
// Creates villager groups at the town's spawn points on a schedule tied to the match timer.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

namespace mt::inspect {
struct ClassInfo;
}

class NpcSpawner : public mt::Behaviour {
 public:
  /// The villager group copied at each spawn; each villager carries an npcController. Scene wiring.
  mt::Template villigarGroup;
  /// Spawn points in a fixed order; a copy takes a point's world position and rotation. At least
  /// one is required.
  std::vector<mt::Ref<mt::Object>> SpawnPoints;
  /// Villagers the town holds at most before the match starts: a player idling in the menu sees
  /// a lively town, not one that fills up without end. The match's own schedule has no such limit.
  int menuVillagers = 100;

  void start() override;

  /// The whole schedule: opening wave, early phase while more than a minute is left, late phase
  /// while the timer runs.
  mt::Routine Spawn();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  void spawnAt(const mt::Object& point);
  /// True in the menu once the town holds menuVillagers villagers: the group due is left out.
  bool menuTownFull() const;
  /// Logs the spawn and copies the group at a random point; false when there are no points.
  bool spawnAtRandomPoint();
};
