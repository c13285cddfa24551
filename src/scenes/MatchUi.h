#pragma once
// The match's user interface on its own canvas: the main menu, the in-match display, the live
// leaderboard, the two boxes that end a match, the match-end panel and the rewards panel, each
// wired to the manager fields that show and fill it.
#include "platform/core/Scene.h"
#include "scenes/TownData.h"

class Manager;

namespace game {

/// Builds the "MatchCanvas" with every panel of the match and hands them to `manager`.
void buildMatchUi(mt::Scene& scene, Manager& manager, const town::TownData& town);

}  // namespace game
