// Putting the game into a runtime: the published behaviour classes, the scene builders and the
// services every scene expects.
#include <span>
#include <utility>

#include "control/BadPlayer.h"
#include "control/InputManager.h"
#include "control/LookatCamera.h"
#include "control/OccludeWhenPointed.h"
#include "control/OccluderCamera.h"
#include "control/PlayerController.h"
#include "control/followRef.h"
#include "creatures/AnimalBody.h"
#include "creatures/EnemyController.h"
#include "creatures/health.h"
#include "creatures/hitBox.h"
#include "creatures/xpAnimal.h"
#include "hud/PauseMenu.h"
#include "hud/ThreatMarks.h"
#include "match/Manager.h"
#include "platform/ads/AdSimulator.h"
#include "platform/camera/Camera.h"
#include "platform/inspect/Inspect.h"
#include "progression/ExperienceManager.h"
#include "progression/PowerupManager.h"
#include "progression/Reward2x.h"
#include "progression/SelectionManager.h"
#include "progression/SettingsManager.h"
#include "scenes/EffectLifetime.h"
#include "scenes/Game.h"
#include "scenes/LiveLabel.h"
#include "scenes/ProfileLabel.h"
#include "scenes/ShowcaseGuard.h"
#include "shell/FBAdsManager.h"
#include "shell/SaveNotice.h"
#include "shell/Splash.h"
#include "villagers/NpcSpawner.h"
#include "villagers/npcController.h"

using mt::Scene;

namespace game {

std::span<const mt::inspect::ClassInfo* const> publishedClasses() {
  // Every class automation and the debug overlay can name. A class left off this list does not
  // exist for them, however it is built.
  static const mt::inspect::ClassInfo* const classes[] = {
      &Manager::describe(),         &xpAnimal::describe(),         &health::describe(),
      &hitBox::describe(),          &EnemyController::describe(),  &PlayerController::describe(),
      &InputManager::describe(),    &BadPlayer::describe(),        &LookatCamera::describe(),
      &followRef::describe(),       &OccluderCamera::describe(),   &OccludeWhenPointed::describe(),
      &NpcSpawner::describe(),      &npcController::describe(),    &ExperienceManager::describe(),
      &PowerupManager::describe(),  &SelectionManager::describe(), &Reward2x::describe(),
      &FBAdsManager::describe(),    &Splash::describe(),           &EffectLifetime::describe(),
      &LiveLabel::describe(),       &ProfileLabel::describe(),     &mt::AdSimulator::describe(),
      &SettingsManager::describe(), &AnimalBody::describe(),       &PauseMenu::describe(),
      &ShowcaseGuard::describe(),   &SaveNotice::describe(),       &ThreatMarks::describe(),
  };
  return classes;
}

void registerClasses() {
  for (const mt::inspect::ClassInfo* info : publishedClasses()) mt::inspect::Registry::instance().add(*info);
}

namespace {

/// The installed town, kept by the runtime for as long as its scene builders may run.
struct InstalledTown : mt::FrameService {
  explicit InstalledTown(mt::Runtime&) {}
  town::TownData data;
};

}  // namespace

void install(mt::Runtime& runtime, town::TownData t) {
  registerClasses();
  const town::TownData* town = &(runtime.service<InstalledTown>().data = std::move(t));
  runtime.scenes().registerBuilder(kSplashScene, [](Scene& s) { buildSplashScene(s); });
  runtime.scenes().registerBuilder(kGameScene, [town](Scene& s) { buildGameScene(s, *town); });
  runtime.service<mt::CameraBrain>();
}

}  // namespace game
