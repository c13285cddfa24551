#include "desktop/GlContext.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "desktop/Gl.h"
#include "desktop/Platform.h"

namespace mt::desktop {

bool initVideo(std::string& error) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  prepareVideo();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  std::string first = SDL_GetError();
  // No display: the offscreen driver still gives a context.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked || !*asked) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  error = "cannot start video (" + first + "); with no display, run with SDL_VIDEODRIVER=offscreen";
  return false;
}

namespace {
bool tryContext(const char* title, int w, int h, Uint32 flags, bool es, int samples, GlSurface& out) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_Window* win = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     flags | SDL_WINDOW_OPENGL);
  if (!win) return false;
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    SDL_DestroyWindow(win);
    return false;
  }
  out = {win, ctx, es};
  return true;
}
}  // namespace

bool softwareRenderer() {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!r) return false;
  std::string name(r);
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

bool createGlSurface(const char* title, int w, int h, Uint32 flags, GlSurface& out, std::string& error,
                     int samples) {
  // MUNCHTOWN_GL=desktop skips GL ES (to try the fallback, or for a driver whose ES is poor).
  const char* pick = std::getenv("MUNCHTOWN_GL");
  bool esFirst = !(pick && std::string(pick) == "desktop");
  // A hidden window renders into its own framebuffers and needs no smoothing. Left to choose, the
  // window opens plain; on a graphics card it is opened again with 4x multisampling.
  bool choose = samples < 0;
  int smooth = (flags & SDL_WINDOW_HIDDEN) ? 0 : std::max(samples, 0);
  std::string esError = "skipped by MUNCHTOWN_GL";
  for (bool es : {true, false}) {
    if (es && !esFirst) continue;
    // Smoothing the driver cannot give is tried again at half the samples, down to none.
    for (int tried = smooth;; tried /= 2) {
      if (!tryContext(title, w, h, flags, es, tried, out)) {
        if (tried == 0) break;
        continue;
      }
      if (choose && !(flags & SDL_WINDOW_HIDDEN) && canReopenWindow() && !softwareRenderer()) {
        GlSurface plain = out;
        if (tryContext(title, w, h, flags, es, 4, out)) {
          destroyGlSurface(plain);
          SDL_GL_MakeCurrent(out.window, out.context);
        } else {
          out = plain;
          SDL_GL_MakeCurrent(out.window, out.context);
        }
      }
      return true;
    }
    if (es) esError = SDL_GetError();
  }
  error = "no OpenGL ES 3.0 or OpenGL 3.3 context (" + esError + "; " + SDL_GetError() +
          "); install libgl1-mesa-dri and libegl1";
  return false;
}

void destroyGlSurface(GlSurface& s) {
  if (s.context) SDL_GL_DeleteContext(s.context);
  if (s.window) SDL_DestroyWindow(s.window);
  s = {};
}

}  // namespace mt::desktop
