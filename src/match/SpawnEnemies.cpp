// Opponent spawning: fills the town with opponents when the match starts, one per frame.
#include "creatures/EnemyController.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/render/Render.h"

using namespace mt;

namespace {

/// The opponent's own material of its skinned body mesh, or nullptr when it has none.
Material* bodyMaterial(const Object& opponent) {
  const EnemyController* controller = opponent.get<EnemyController>();
  const Object* body = controller ? controller->_body.get() : nullptr;
  if (!body) return nullptr;
  MeshRenderer* renderer = body->get<MeshRenderer>();
  if (!renderer) renderer = body->getInChildren<MeshRenderer>();
  return renderer ? renderer->ownMaterial() : nullptr;
}

}  // namespace

Routine Manager::SpawnEnemies() {
  // At least 8 opponents and at most one fewer than the spawn points.
  int n = Random::range(8, int(_spawnPoints.size()));
  while (n > 0) {
    if (_spawnPoints.empty()) co_return;  // a scene with too few points; nothing left to use
    int i = Random::range(0, int(_spawnPoints.size()));
    const Object* point = _spawnPoints[size_t(i)].get();
    Vec3 at = point ? point->transform().position() : Vec3(0);
    // The spawn point's own rotation is not used.
    Object& copy = instantiate(enemy, at, identityRotation());
    _spawnPoints.erase(_spawnPoints.begin() + i);
    copy.setParent(nullptr);

    // Colour and name come before the opponent's first frame, so its labels show them at once.
    float r = Random::value();
    float g = Random::value();
    float b = Random::value();
    Color color{r, g, b, 1};
    xpAnimal* record = copy.get<xpAnimal>();
    if (record) record->_myColor = color;
    if (Material* material = bodyMaterial(copy)) material->color = color;

    int j = Random::range(0, int(_EnemyNames.size()));
    if (j < int(_EnemyNames.size())) {
      if (record) record->_name = _EnemyNames[size_t(j)];
      _EnemyNames.erase(_EnemyNames.begin() + j);
    }
    scoreList.emplace_back(Ref<Object>(copy), record ? record->_name : std::string(), 0);

    co_await endOfFrame();
    n = n - 1;
  }
}
