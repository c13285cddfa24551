#pragma once
// Small helpers the scene builders lay out the world with: collision layers, a heading turn,
// a drawn mesh and a short-lived effect.
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/render/Render.h"

namespace world {

/// Collision layers: sweeps of the occlusion camera look at scenery only.
inline constexpr int kLayerScenery = 1;
inline constexpr int kLayerAnimals = 2;
inline constexpr int kLayerVillagers = 3;
/// The menu showcase's guard ring: only villagers meet it.
inline constexpr int kLayerShowcase = 4;

/// A turn about the up axis (degrees, positive turns from +z towards +x).
mt::Quat yaw(float degrees);

/// Draws `mesh` on `o` in its own material of `color`.
mt::MeshRenderer& addMesh(mt::Object& o, const std::string& mesh, mt::Color color, bool shadow = false);
/// Draws `mesh` on `o` in `look`, shared with whatever else holds it until written.
mt::MeshRenderer& addMesh(mt::Object& o, const std::string& mesh, mt::MaterialRef look, bool shadow = false);

/// An effect that plays `sound` (none when empty) and removes itself after `lifetime` seconds.
mt::Template effectTemplate(const std::string& name, const std::string& mesh, const mt::AudioClip& sound,
                            float lifetime);

}  // namespace world
