#pragma once
// The 3D pass: every MeshRenderer of the scene, one instanced draw per mesh (all colours of a
// mesh go in one draw), the small meshes first and the wide ground last (so that what stands on
// the ground hides it before it is shaded), then the soft shadows, then the see-through pass and
// the outlines of what is faded. What to draw comes from the draw list; this pass owns the GPU side.
#include <string>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/DrawList.h"
#include "desktop/Gl.h"
#include "desktop/Renderer.h"

namespace mt::desktop {

class ScenePass {
 public:
  bool init(std::string& error);
  ~ScenePass();
  /// Collects this frame's draw list and submits it: opaque meshes, the shadows, then the
  /// see-through pass and the outlines.
  void draw(Runtime& runtime, const CameraView& view, MotionHistory* history, RenderStats& stats);
  /// Draws with every program in each state the pass draws in (solid, the shadows', see-through),
  /// into the bottom-left pixel of the bound framebuffer (see Renderer::init).
  void warmUp();

 private:
  /// A mesh's corners, each once, and its triangles as indices into them: the software driver
  /// then runs the vertex shader once per corner, not once per triangle's corner.
  struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
    size_t instanceCapacity = 0;
    int indexCount = 0;
    /// For cracks: the share of damage each triangle shows from, in their (rising) order.
    std::vector<float> shownFrom;
  };
  /// The shader's uniform locations, looked up once.
  struct Uniforms {
    GLint viewProj = -1, time = -1, accent = -1, skin = -1, hair = -1, eye = -1, sunDir = -1, sun = -1,
          skyAmbient = -1, groundAmbient = -1, fog = -1, fogRange = -1, viewport = -1, edgeWidth = -1;
  };
  // One program per Shading, and one for lit meshes with moving parts.
  static constexpr int kMoving = 6, kPrograms = 7;
  /// Width of an outline (pixels): a fixed share of the window's narrower side.
  static float edgeWidth(const CameraView& view);
  /// GPU buffers for every mesh the catalog has added since the last upload.
  void uploadNew();
  /// The frame's uniforms, on every program.
  void setUniforms(const CameraView& view, double now);
  void use(const MeshInfo& mesh);
  /// Depth-tested and written, back faces culled, no blending: the opaque meshes' state.
  static void solidState();
  /// Blended over what is drawn, depth tested but not written: see-through meshes' state.
  static void seeThroughState();
  /// Switches on or off the depth offset that keeps the shadows above the ground they lie on.
  static void shadowOffset(bool on);
  void drawBatch(GpuMesh& m, const Instance* data, size_t count, RenderStats& stats);
  /// The indices of `m` to draw for these instances: all of them, but for cracks only those
  /// the most damaged instance shows (the rest would only meet in a point).
  static int indicesToDraw(const GpuMesh& m, const Instance* data, size_t count);

  GLuint programs_[kPrograms] = {};
  Uniforms uniforms_[kPrograms];
  int using_ = -1;  // the program in use
  MeshCatalog catalog_;
  std::vector<GpuMesh> meshes_;  // by catalog index
  int blob_ = -1;
  DrawListBuilder builder_;
  DrawList list_;
};

}  // namespace mt::desktop
