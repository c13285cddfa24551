#pragma once
// A framebuffer of the renderer's own (colour and depth renderbuffers), optionally multisampled:
// the offscreen pictures are drawn into one, and a page that chooses its smoothing frame by frame
// draws into a multisampled one and resolves it into the canvas.
#include <string>

#include "desktop/Gl.h"

namespace mt::desktop {

/// Its GL objects go with the context they were made in, or earlier by release().
class RenderTarget {
 public:
  /// `colorFormat` is the colour renderbuffer's: a target resolved into the window matches the
  /// window's own framebuffer (which has no alpha where the context was made without).
  explicit RenderTarget(GLenum colorFormat = GL_RGBA8) : colorFormat_(colorFormat) {}
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  /// Binds it for drawing at `width` x `height` pixels and `samples` per pixel (0: none), sized
  /// anew when either changed; false with the reason in `error` when the driver refuses it (the
  /// window's own framebuffer is bound again then).
  bool bind(int width, int height, int samples, std::string& error);
  /// Copies what was drawn into the window's own framebuffer (averaging the samples) and binds
  /// that again; what was drawn here is then discarded.
  void resolveToWindow();
  /// The GL objects go (needs the context they were made in to be current).
  void release();

  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }

 private:
  GLenum colorFormat_;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
};

}  // namespace mt::desktop
