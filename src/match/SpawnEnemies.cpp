// The opponent spawning arrives with its own change; until then a match has no opponents.
#include "match/Manager.h"

mt::Routine Manager::SpawnEnemies() {
  co_return;
}
