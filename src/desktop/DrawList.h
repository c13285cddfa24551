#pragma once
// What the 3D pass draws this frame, collected from the scene's mesh renderers with no GPU in
// sight: instances by mesh, the see-through ones ordered far to near, and the soft shadows.
// The scene pass submits it; tests read it directly.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/MeshBuilder.h"

namespace mt::desktop {

class MotionHistory;

/// Per-instance data, as the vertex shader reads it.
struct Instance {
  Mat4 model;
  glm::vec4 color;
  glm::vec4 anim;  // walk phase, walk amount, effect age (0..1), variant (0..255)
};

/// What drawing needs to know of a mesh besides its triangles.
struct MeshInfo {
  std::string name;
  Vec3 boundsCenter{0};
  float boundsRadius = 1;  ///< model units
  float shadowRadius = 0;  ///< model units; 0: no shadow
  Shading shading = Shading::Lit;
  bool moves = false;   ///< has limbs or effect particles (parts the vertex shader moves)
  bool posed = false;   ///< an animal or villager body, posed from its animator or motion
  bool effect = false;  ///< animates by its age and is drawn see-through
};

/// The meshes by index, in the order they were first named. Unknown names get the mesh
/// library's grey cube, once per name.
class MeshCatalog {
 public:
  /// Index of `name`, built by the mesh library and added the first time it is asked for.
  int index(const std::string& name);
  /// Adds a mesh that is not in the library (the shadow blob); its index.
  int add(const std::string& name, MeshData data);
  /// Index of the outline of mesh `index` (see MeshEdges.h), added the first time it is asked for.
  int outlineOf(int index);
  /// Index of the cracks that damage shows on mesh `index`, added the first time it is asked
  /// for; -1 for a mesh that shows none.
  int cracksOf(int index);
  const MeshInfo& info(int index) const { return infos_[size_t(index)]; }
  size_t size() const { return infos_.size(); }
  /// The triangles of every mesh added since the last call, with their indices, for upload.
  std::vector<std::pair<int, MeshData>> takeNew() { return std::exchange(new_, {}); }

 private:
  /// Index of the companion `kind` of mesh `index` (" (outline)", " (cracks)"), made by `make`
  /// from the mesh's name the first time; -1 when it makes no triangles.
  int companion(int index, const char* kind, MeshData (*make)(const std::string& name));

  std::vector<MeshInfo> infos_;
  std::unordered_map<std::string, int> byName_;
  std::unordered_map<std::string, int> companions_;  // by companion name; -1: none
  std::vector<std::pair<int, MeshData>> new_;
};

/// One frame's draw list.
struct DrawList {
  /// Opaque instances by mesh index, each mesh's near to far (by their origins).
  std::vector<std::vector<Instance>> opaque;
  /// The meshes with opaque instances, the one whose nearest instance is nearest first: drawn in
  /// this order, what stands behind fails the depth test instead of being shaded and then hidden.
  std::vector<int> nearFirst;
  /// See-through instances as (mesh index, instances far to near); meshes far to near by their
  /// farthest instance.
  std::vector<std::pair<int, std::vector<Instance>>> clear;
  /// Soft shadow blobs on the ground (drawn with the catalog's shadow mesh).
  std::vector<Instance> shadows;
  /// Outlines of see-through things whose material asks for them, as (outline mesh index,
  /// instances): drawn over everything see-through.
  std::vector<std::pair<int, std::vector<Instance>>> outlines;
};

/// Collects draw lists; remembers for every renderer which mesh it draws and its palette pick.
class DrawListBuilder {
 public:
  /// The active renderers of the scene seen by `view` at the runtime's time. With a motion
  /// history, bodies are placed where they are drawn between physics steps.
  void collect(Runtime& runtime, const CameraView& view, MotionHistory* history, MeshCatalog& meshes,
               DrawList& out);

 private:
  struct RendererCache {
    uint32_t generation = 0;
    int mesh = -1;
    int cracks = -1;   // the mesh's cracks, -1 for none
    int outline = -2;  // the mesh's outline, -1 for none, -2 until it is first asked for
    std::string meshName;
    float variant = 0;
  };
  std::vector<RendererCache> cache_;                            // by MeshRenderer handle index
  std::vector<std::vector<std::pair<float, Instance>>> clear_;  // by mesh, with view depth
};

}  // namespace mt::desktop
