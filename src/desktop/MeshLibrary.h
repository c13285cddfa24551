#pragma once
// The renderer's library of meshes, built in code from the names in platform/render/MeshNames.h.
#include <string>
#include <string_view>
#include <vector>

#include "desktop/MeshBuilder.h"

namespace mt::desktop {

/// Builds the named mesh. A name the library does not know gives a grey unit cube centred on the
/// object, and `known` (when given) is set false.
MeshData buildMesh(std::string_view name, bool* known = nullptr);

/// The cracks that damage shows on the mesh `name` (strokes of Part::Crack over a building's
/// walls and roof, in the order they show), none (no vertices) for a mesh that shows no damage.
MeshData buildCracksOf(std::string_view name);

/// Every name the library builds.
const std::vector<std::string>& libraryMeshNames();

/// Animals and villagers: bodies that the renderer poses (walk, bite, fall).
bool isPosedBody(std::string_view name);
/// Effects that play once by their age.
bool isEffect(std::string_view name);
/// Seconds an effect plays.
inline constexpr float kEffectSeconds = 1.0f;

}  // namespace mt::desktop
