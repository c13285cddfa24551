#pragma once
// The SDL window and its OpenGL context: ES 3.0 first, desktop 3.3 core when ES is missing.
#include <SDL2/SDL.h>

#include <string>

namespace mt::desktop {

/// Starts SDL's video; with no display to talk to, falls back to the offscreen driver (Mesa
/// through EGL), so screenshots work on machines without one.
bool initVideo(std::string& error);

struct GlSurface {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool es = true;
};

/// A window with a current context; `flags` are added to SDL_WINDOW_OPENGL. `samples` is the
/// multisampling to ask for (falls back to none where the driver has none); -1 chooses: 4 unless
/// the renderer is a software one, where smoothing would cost more than the rest of the frame.
bool createGlSurface(const char* title, int width, int height, Uint32 flags, GlSurface& out,
                     std::string& error, int samples = -1);

/// True when the current context draws on the CPU (llvmpipe, softpipe, swrast).
bool softwareRenderer();
void destroyGlSurface(GlSurface& s);

}  // namespace mt::desktop
