#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace mt {

/// Surface look of a mesh. A write goes through MeshRenderer::ownMaterial, so tinting one opponent
/// leaves the others alone.
struct Material {
  std::string name;
  Color color = Color::white();
  bool transparent = false;  ///< drawn in the blended pass with color.a
  bool outlined = false;     ///< when transparent, its mesh's edges are drawn over it so its shape reads
};
/// A material as renderers hold it: read-only, since several may share one.
using MaterialRef = std::shared_ptr<const Material>;
inline MaterialRef makeMaterial(std::string name, Color color, bool transparent = false,
                                bool outlined = false) {
  return std::make_shared<Material>(Material{std::move(name), color, transparent, outlined});
}

/// Draws a named mesh of the renderer's library with a material. `skinned` marks the animated
/// body meshes of animals (the renderer poses them from the animator's parameters).
class MeshRenderer : public Component {
 public:
  /// Name of the mesh in the renderer's library (see MeshNames.h); empty draws nothing.
  SharedText mesh;
  /// The look it is drawn with. Copies of a template share the template's until one of them
  /// writes its own through ownMaterial: a crowd costs one material per look, not one each.
  MaterialRef material;
  bool skinned = false;
  bool castsShadow = false;  ///< soft blob shadow on the ground under it
  /// Share (0 to 1) of the mesh's damage marks shown, such as a bitten building's cracks; 0 shows none.
  float damage = 0;
  /// Game time at which the renderer was created; effect meshes animate by their age.
  double createdAt = 0;
  MeshRenderer();
  ~MeshRenderer() override;
  /// Every renderer that exists, in creation order (the renderer walks these, not the scene).
  static const std::vector<MeshRenderer*>& all();
  /// The material to write, or nullptr when it has none: made this renderer's alone first when
  /// anything else holds it too, so that a write changes only what this renderer draws.
  Material* ownMaterial();

 private:
  friend class RendererRegistry;
  size_t slot_ = 0;  // its place in the registry's list, holes included
};

}  // namespace mt
