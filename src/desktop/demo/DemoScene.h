#pragma once
// A stand-in town for developing the desktop front end before the game scene exists: streets,
// buildings, wandering animals and villagers, effects, and a match-like UI. Not the game.
#include "platform/core/Scene.h"

namespace mt::desktop {

/// Builds the demo into `scene`. `villagers` people wander the streets.
void buildDemoScene(Scene& scene, int villagers = 40);

}  // namespace mt::desktop
