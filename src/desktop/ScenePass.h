#pragma once
// The 3D pass: every MeshRenderer of the scene, one instanced draw per mesh (all colours of a
// mesh go in one draw), then the soft shadows, then the see-through pass.
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/Gl.h"
#include "desktop/MeshBuilder.h"
#include "desktop/Renderer.h"

namespace mt::desktop {

class ScenePass {
 public:
  bool init(std::string& error);
  ~ScenePass();
  void draw(Runtime& runtime, const CameraView& view, MotionHistory* history, RenderStats& stats);

  /// Per-instance data, as the vertex shader reads it.
  struct Instance {
    Mat4 model;
    glm::vec4 color;
    glm::vec4 anim;  // walk phase, walk amount, effect age (0..1), variant (0..255)
  };

 private:
  struct GpuMesh {
    std::string name;
    GLuint vao = 0, vertices = 0, instances = 0;
    size_t instanceCapacity = 0;
    int vertexCount = 0;
    Vec3 boundsCenter{0};
    float boundsRadius = 1, shadowRadius = 0;
    bool posed = false, effect = false;
    std::vector<Instance> opaque;
    std::vector<std::pair<float, Instance>> clear;  // see-through, with view depth
  };
  struct ObjectCache {
    uint32_t generation = 0;
    int mesh = -1;
    std::string meshName;
    float variant = 0;
  };
  int meshIndex(const std::string& name);
  GpuMesh& upload(const std::string& name, const MeshData& data);
  void drawBatch(GpuMesh& m, const Instance* data, size_t count, RenderStats& stats);

  GLuint program_ = 0;
  std::vector<GpuMesh> meshes_;
  std::unordered_map<std::string, int> byName_;
  int blob_ = -1;
  std::vector<ObjectCache> cache_;  // by MeshRenderer handle index
};

}  // namespace mt::desktop
