#pragma once
// Draws a runtime's scene and UI into the current OpenGL framebuffer. Needs a current context
// (the window's, or the offscreen one of renderOffscreen).
#include <memory>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"

namespace mt::desktop {

class MotionHistory;

/// What the last frame cost.
struct RenderStats {
  int drawCalls = 0;  ///< draw calls of the scene and UI together
  int instances = 0;  ///< mesh instances drawn (after culling)
  long triangles = 0;
};

/// The UI's interactive state, owned by the input side and shown by the renderer.
struct UiState {
  Ref<Button> pressed;      ///< held down under the pointer
  Ref<Button> focused;      ///< the gamepad's focus
  bool padFocus = false;    ///< the pad is in use: the focus is drawn with a halo
  Ref<InputField> editing;  ///< has the keyboard
  std::string editText;     ///< the text being typed
  std::string composition;  ///< an input method's text not yet confirmed, shown after editText
  double caretSince = 0;    ///< game time of the last edit (the caret blinks from there)
  std::string readout;      ///< the frame-time line, where it covers no HUD (empty: none)
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  /// Creates the GPU resources; false with the reason. Text is left out (and said so in
  /// `warning`) when no font can be found.
  bool init(std::string& error, std::string& warning);
  /// Draws one frame of `width` x `height` pixels into the bound framebuffer.
  void draw(Runtime& runtime, int width, int height, MotionHistory* history, const UiState* ui);
  const RenderStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mt::desktop
