#pragma once
// The animals of a match as a scene designer builds them: the body, its volumes, the labels over
// the head, the crown, the ring, the level-up notice and the bite. The player's animal is built
// once into the game scene; the opponent is a template the spawning copies.
#include <string>

#include "platform/core/Scene.h"
#include "scenes/TownData.h"

class xpAnimal;

namespace game {

/// The parts of a built animal that its controller is wired to.
struct AnimalParts {
  mt::Object* root;
  xpAnimal* record;
  mt::Object* body;
  mt::Object* hitBoxObject;
};

/// Builds an animal named `name` with tag `tag`: a `species` body tinted `bodyColor`, its record
/// and its bite. `showPoints` adds the points-so-far labels (the player's animal has them).
AnimalParts buildAnimal(mt::Scene& scene, const std::string& name, const std::string& tag,
                        const std::string& species, mt::Color bodyColor, bool showPoints);

/// The skin the profile has chosen; an index out of the town's range means the first skin.
const town::Skin& chosenSkin(const town::TownData& town);

/// The opponent template: each copy picks one of the town's opponent species at random and
/// carries an EnemyController; spawning tints its body afterwards.
mt::Template opponentTemplate(const town::TownData& town);

}  // namespace game
