#include "desktop/DesktopApp.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <memory>

#include "desktop/AdOverlay.h"
#include "desktop/AudioOut.h"
#include "desktop/Gl.h"
#include "desktop/GlContext.h"
#include "desktop/InputRouter.h"
#include "desktop/MotionHistory.h"
#include "desktop/Renderer.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/audio/Audio.h"
#include "platform/core/AddressOpener.h"

namespace desktop {

using namespace mt::desktop;

namespace {

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgbaTopFirst,
              std::string& error) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
    for (int k = 0; k < 3; ++k) rgb[i * 3 + size_t(k)] = rgbaTopFirst[i * 4 + size_t(k)];
  if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) {
    error = "cannot write " + path + " (does its folder exist and is it writable?)";
    return false;
  }
  return true;
}

// Reads the bound framebuffer, top row first.
std::vector<uint8_t> readPixels(int w, int h) {
  std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> out(bottomUp.size());
  size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(bottomUp.begin() + long(size_t(h - 1 - y) * row), row, out.begin() + long(size_t(y) * row));
  return out;
}

// The renderer's place in the frame loop (step 7).
class DrawHook : public mt::FrameService {
 public:
  DrawHook(mt::Runtime& rt, Renderer& r, MotionHistory& h, UiState& ui)
      : rt_(rt), renderer_(r), history_(h), ui_(ui) {}
  void render() override { renderer_.draw(rt_, width, height, &history_, &ui_); }
  int width = 1, height = 1;

 private:
  mt::Runtime& rt_;
  Renderer& renderer_;
  MotionHistory& history_;
  UiState& ui_;
};

// The hidden context behind renderToPng, made on first use and kept for the process's life
// (it is cheap, and tearing it down at exit would race SDL's own shutdown).
struct Offscreen {
  GlSurface surface;
  Renderer renderer;
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
};

Offscreen* offscreen(std::string& error) {
  static Offscreen* made = nullptr;
  static std::string failure;
  if (made) return made;
  if (!failure.empty()) {
    error = failure;
    return nullptr;
  }
  auto o = std::make_unique<Offscreen>();
  std::string warning;
  if (!initVideo(error) ||
      !createGlSurface("Munch Town (offscreen)", 16, 16, SDL_WINDOW_HIDDEN, o->surface, error) ||
      !o->renderer.init(error, warning)) {
    failure = error;
    return nullptr;
  }
  if (!warning.empty()) std::fprintf(stderr, "munchtown: %s\n", warning.c_str());
  made = o.release();
  return made;
}

}  // namespace

bool renderOffscreen(mt::Runtime& runtime, int width, int height, std::vector<uint8_t>* rgba, FrameCost* cost,
                     std::string& error) {
  if (width <= 0 || height <= 0) {
    width = runtime.screen().width;
    height = runtime.screen().height;
  }
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    error = "screenshot size " + std::to_string(width) + "x" + std::to_string(height) +
            " is out of range (1..8192)";
    return false;
  }
  Offscreen* o = offscreen(error);
  if (!o) return false;
  SDL_GL_MakeCurrent(o->surface.window, o->surface.context);
  if (!o->fbo) {
    glGenFramebuffers(1, &o->fbo);
    glGenRenderbuffers(1, &o->color);
    glGenRenderbuffers(1, &o->depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, o->fbo);
  if (o->w != width || o->h != height) {
    glBindRenderbuffer(GL_RENDERBUFFER, o->color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, o->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o->color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, o->depth);
    o->w = width;
    o->h = height;
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    o->w = o->h = 0;
    error = "offscreen framebuffer of " + std::to_string(width) + "x" + std::to_string(height) +
            " is not supported";
    return false;
  }
  o->renderer.draw(runtime, width, height, runtime.findService<MotionHistory>(), nullptr);
  if (rgba) *rgba = readPixels(width, height);
  glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (cost) {
    const RenderStats& s = o->renderer.stats();
    *cost = {s.drawCalls, s.instances, s.triangles};
  }
  return true;
}

bool renderToPng(mt::Runtime& runtime, const std::string& path, int width, int height, std::string& error) {
  std::vector<uint8_t> pixels;
  if (width <= 0 || height <= 0) {
    width = runtime.screen().width;
    height = runtime.screen().height;
  }
  if (!renderOffscreen(runtime, width, height, &pixels, nullptr, error)) return false;
  return writePng(path, width, height, pixels, error);
}

int run(const Options& options, const std::function<void(mt::Runtime&)>& setup) {
  std::string error;
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is the mouse; fingers come as fingers
  if (!initVideo(error)) {
    std::fprintf(stderr, "munchtown: %s\n", error.c_str());
    return 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  GlSurface surface;
  if (!createGlSurface(options.title.c_str(), std::max(options.width, 64), std::max(options.height, 64),
                       flags, surface, error)) {
    std::fprintf(stderr, "munchtown: %s\n", error.c_str());
    SDL_Quit();
    return 1;
  }
  bool vsync = SDL_GL_SetSwapInterval(1) == 0;
  std::fprintf(stderr, "munchtown: %s on %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  bool screenshotMode = !options.screenshotPath.empty();
  int exitCode = 0;
  {
    mt::Runtime runtime(options.seed);
    runtime.log().echoToStderr = true;
    auto& history = runtime.service<MotionHistory>();
    Renderer renderer;
    std::string warning;
    if (!renderer.init(error, warning)) {
      std::fprintf(stderr, "munchtown: %s\n", error.c_str());
      destroyGlSurface(surface);
      SDL_Quit();
      return 1;
    }
    if (!warning.empty()) std::fprintf(stderr, "munchtown: %s\n", warning.c_str());
    AudioOut audio;
    std::string audioError;
    if (!screenshotMode && !audio.open(audioError))
      std::fprintf(stderr, "munchtown: %s\n", audioError.c_str());
    Rumble rumble;
    if (!screenshotMode) rumble.open();
    UiState ui;
    InputRouter input(runtime, ui, &history, [&](const char* clip) { audio.play(clip, 0.7f); });
    DrawHook hook(runtime, renderer, history, ui);

    auto measure = [&] {
      int ww, wh, pw, ph;
      SDL_GetWindowSize(surface.window, &ww, &wh);
      SDL_GL_GetDrawableSize(surface.window, &pw, &ph);
      input.setWindowSize(ww, wh, pw, ph);
      runtime.screen().width = pw;
      runtime.screen().height = ph;
      hook.width = pw;
      hook.height = ph;
    };
    measure();
    setup(runtime);
    runtime.service<mt::AddressOpener>().opener = [](const std::string& address) {
      SDL_OpenURL(address.c_str());
    };
    runtime.addService(hook);
    // In the window the player closes the ads; they do not go by themselves.
    runtime.service<mt::SimulatedAds>().settings.autoClose = false;

    bool quit = false, paused = false, snapshotAsked = false;
    int snapshots = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double tick = 1.0 / double(SDL_GetPerformanceFrequency());
    while (!quit) {
      SDL_Event e;
      // While hidden or in the background the game waits (and its clock stands still).
      bool waited = false;
      while (paused && !quit && !screenshotMode && SDL_WaitEventTimeout(&e, 250)) {
        waited = true;
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
             e.window.event == SDL_WINDOWEVENT_SHOWN))
          paused = false;
      }
      if (waited) last = SDL_GetPerformanceCounter();
      if (paused) continue;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL))
          quit = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) snapshotAsked = true;
        if (e.type == SDL_WINDOWEVENT) {
          auto ev = e.window.event;
          bool away = ev == SDL_WINDOWEVENT_FOCUS_LOST || ev == SDL_WINDOWEVENT_HIDDEN ||
                      ev == SDL_WINDOWEVENT_MINIMIZED;
          if (away && !screenshotMode) {
            paused = true;
            input.letGo();
          }
          if (ev == SDL_WINDOWEVENT_SIZE_CHANGED || ev == SDL_WINDOWEVENT_RESIZED) measure();
        }
        input.handle(e);
      }
      if (quit || paused) continue;
      measure();
      Uint64 now = SDL_GetPerformanceCounter();
      double dt = screenshotMode ? 1.0 / 60.0 : double(now - last) * tick;
      last = now;
      runtime.frame(dt);
      finishWatchedVideo(runtime);

      if (auto* sound = runtime.findService<mt::AudioSystem>()) {
        for (const auto& p : sound->takePending()) audio.play(p.clip, p.volume);
        for (int n = sound->takePendingVibrations(); n > 0; --n) rumble.vibrate();
      }
      if (screenshotMode && runtime.time() + 1e-9 >= options.screenshotAfter) {
        std::vector<uint8_t> pixels = readPixels(hook.width, hook.height);
        if (!writePng(options.screenshotPath, hook.width, hook.height, pixels, error)) {
          std::fprintf(stderr, "munchtown: %s\n", error.c_str());
          exitCode = 1;
        }
        screenshotMode = false;
        if (options.quitAfterScreenshot) quit = true;
      }
      if (snapshotAsked) {
        // F12: a picture of the window, next to where the game was started.
        snapshotAsked = false;
        std::string path = "munchtown-" + std::to_string(++snapshots) + ".png";
        if (writePng(path, hook.width, hook.height, readPixels(hook.width, hook.height), error))
          runtime.log().write("saved " + path);
        else
          std::fprintf(stderr, "munchtown: %s\n", error.c_str());
      }
      SDL_GL_SwapWindow(surface.window);
      if (!vsync && !screenshotMode) {
        // No vsync (offscreen or a driver without it): keep to about 60 frames a second.
        double spent = double(SDL_GetPerformanceCounter() - now) * tick;
        if (spent < 1.0 / 60.0) SDL_Delay(Uint32((1.0 / 60.0 - spent) * 1000.0));
      }
    }
    runtime.removeService(hook);
    runtime.prefs().save();
  }
  destroyGlSurface(surface);
  SDL_Quit();
  return exitCode;
}

}  // namespace desktop
