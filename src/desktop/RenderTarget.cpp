/*
 * Keeps one offscreen framebuffer whose storage is made on the first bind() and remade only when
 * the size or sample count changes. width_, height_ and samples_ record what the storage holds,
 * with zeros meaning none usable. Drawing goes between bind() and resolveToWindow(), which copies
 * by those recorded sizes.
 */
#include "desktop/RenderTarget.h"

namespace mt::desktop {

void RenderTarget::release() {
  if (!fbo_) return;
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  // Zeroed sizes make the next bind() allocate storage for its new objects instead of taking the
  // early return.
  width_ = height_ = samples_ = 0;
}

bool RenderTarget::bind(int width, int height, int samples, std::string& error) {
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // Checked only when it changes: in a browser the check waits for the GPU's own process.
  if (width == width_ && height == height_ && samples == samples_) return true;
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat_, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  width_ = width;
  height_ = height;
  samples_ = samples;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Forgetting the size makes a repeat of the same request try again rather than report success
  // from the early return.
  width_ = height_ = samples_ = 0;
  error = "a framebuffer of " + std::to_string(width) + "x" + std::to_string(height) +
          (samples > 0 ? " with " + std::to_string(samples) + " samples a pixel" : std::string()) +
          " is not supported by the driver";
  return false;
}

void RenderTarget::resolveToWindow() {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source and destination rectangles are equal because a multisampled blit cannot scale.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Nothing drawn here is read again: a tiled GPU need not write it back to memory.
  const GLenum drawn[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
  glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, drawn);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace mt::desktop
