#pragma once
// The settings panel on the game scene's canvas: sound effects, music and vibration switches
// and a back control, wired to the SettingsManager that keeps them in the profile.
#include "platform/core/Scene.h"

class SettingsManager;

namespace game {

/// The object that keeps the settings; first, so the controls below can be bound to it.
SettingsManager& buildSettingsKeeper(mt::Scene& scene);
/// The menu's way in to the panel, beside the name field.
void buildSettingsButton(mt::Scene& scene, mt::Object& menu, SettingsManager& settings);
/// The hidden panel on `canvas`; built last so it draws over the menu and the match's panels.
void buildSettingsPanel(mt::Scene& scene, mt::Object& canvas, SettingsManager& settings);

}  // namespace game
