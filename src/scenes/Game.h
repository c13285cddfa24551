#pragma once
// Puts the game into a runtime: the town, the scene builders by build index (0 the splash,
// 1 the game scene) and the published behaviour classes.
#include <span>

#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"
#include "scenes/TownData.h"

namespace game {

/// Build index of the splash scene and of the game scene.
inline constexpr int kSplashScene = 0;
inline constexpr int kGameScene = 1;

/// Publishes the game's classes (registerClasses), keeps `town` in the runtime and registers
/// the scene builders for it and the camera brain. Installing again replaces the town.
void install(mt::Runtime& runtime, town::TownData town);

/// Every behaviour class the game publishes to automation and inspection, in one list.
std::span<const mt::inspect::ClassInfo* const> publishedClasses();
/// Adds every published class to the inspection registry; calling it again changes nothing.
void registerClasses();

/// Builds the splash scene, which moves on to the game scene after a moment.
void buildSplashScene(mt::Scene& scene);

/// Builds the game scene from the town data, as a scene designer would lay it out.
void buildGameScene(mt::Scene& scene, const town::TownData& town);

/// Adds the menu's economy screens to the game scene's canvas: experience and rank, wallet,
/// bottles, store links and the skin shop with its camera. `mainMenu` is the menu panel.
void buildMenuScreens(mt::Scene& scene, mt::Object& canvas, mt::Object& mainMenu, const town::TownData& town);

/// Adds the ad manager's object (the first one of a run survives every load) and hands the
/// town's ad settings to the ad networks.
void buildAdManager(mt::Scene& scene, const town::TownData& town);

}  // namespace game
