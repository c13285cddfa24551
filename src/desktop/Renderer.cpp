#include "desktop/Renderer.h"

#include "desktop/CameraView.h"
#include "desktop/Gl.h"
#include "desktop/ScenePass.h"
#include "desktop/UiPass.h"

namespace mt::desktop {

struct Renderer::Impl {
  ScenePass scene;
  UiPass ui;
  RenderStats stats;
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(std::string& error, std::string& warning) {
  if (!impl_->scene.init(error) || !impl_->ui.init(error, warning)) return false;
  // A software driver builds a program's machine code for each state the first time it draws
  // with them: the first animal, shadow or new kind of HUD shape would wait for it in the middle
  // of the match. Everything is drawn once now, into one pixel the first frame clears.
  glViewport(0, 0, 1, 1);
  impl_->scene.warmUp();
  impl_->ui.warmUp();
  glFinish();
  return true;
}

void Renderer::draw(Runtime& runtime, int width, int height, MotionHistory* history, const UiState* ui) {
  // The passes add to these counters, so they start each frame at zero.
  impl_->stats = {};
  CameraView view = cameraView(runtime, width, height, history);
  glViewport(0, 0, width, height);
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  impl_->ui.build(runtime, view, history, ui);
  if (view.valid) {
    impl_->ui.occlude(view, impl_->stats);
    impl_->scene.draw(runtime, view, history, impl_->stats);
  }
  impl_->ui.submit(view, impl_->stats);
}

const RenderStats& Renderer::stats() const {
  return impl_->stats;
}

}  // namespace mt::desktop
