#pragma once
// The real game scene with a match under way, for tests that read what a player would see.
#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/ui/Ui.h"
#include "progression/PowerupManager.h"
#include "scenes/Game.h"

namespace fixture {

/// Loads the game scene with the built-in town, presses PLAY and runs through the countdown;
/// the match's manager, or null when there is none.
inline Manager* startGameMatch(mt::HeadlessRunner& runner) {
  PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
  game::install(runner.runtime(), town::defaults());
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  runner.runFrames(2);
  runner.scene().findObject("StartButton")->get<mt::Button>()->click();
  runner.runFor(4.5);
  return Manager::Instance.get();
}

}  // namespace fixture
