#include "desktop/DesktopApp.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

#include "desktop/AdOverlay.h"
#include "desktop/AudioOut.h"
#include "desktop/FrameTimes.h"
#include "desktop/Gl.h"
#include "desktop/GlContext.h"
#include "desktop/InputRouter.h"
#include "desktop/MotionHistory.h"
#include "desktop/PicturePath.h"
#include "desktop/Platform.h"
#include "desktop/RenderTarget.h"
#include "desktop/Renderer.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/audio/Audio.h"
#include "platform/core/AddressOpener.h"

namespace desktop {

using namespace mt::desktop;

namespace {

/// The picture as PNG bytes; false with the reason in `error`.
bool encodePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgbaTopFirst,
               std::vector<uint8_t>& png, std::string& error) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
    for (int k = 0; k < 3; ++k) rgb[i * 3 + size_t(k)] = rgbaTopFirst[i * 4 + size_t(k)];
  // Encoded in memory and written by us: the encoder's own file writing ignores write errors,
  // so a full disk would leave an empty file behind a reported success.
  // One filter for every row: trying all five on each row doubles the encoding time for a file
  // a few per cent smaller.
  stbi_write_force_png_filter = 1;
  auto append = [](void* out, void* data, int size) {
    auto* bytes = static_cast<uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(out)->insert(static_cast<std::vector<uint8_t>*>(out)->end(), bytes,
                                                    bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, w, h, 3, rgb.data(), w * 3)) return true;
  error = "cannot encode the picture for " + path;
  return false;
}

/// Writes the bytes into the open file and closes it; a failed write leaves no partial picture.
bool writeAndClose(std::FILE* f, const std::string& path, const std::vector<uint8_t>& png,
                   std::string& error) {
  bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  int writeErrno = errno;
  if (std::fclose(f) != 0 && written) {
    written = false;
    writeErrno = errno;
  }
  if (!written) {
    error = "cannot write " + path + " (" + std::strerror(writeErrno) + ")";
    // No partial picture left to be taken for a good one (a device or pipe is left alone).
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    return false;
  }
  return true;
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgbaTopFirst,
              std::string& error) {
  std::vector<uint8_t> png;
  if (!encodePng(path, w, h, rgbaTopFirst, png, error)) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error =
        "cannot write " + path + " (" + std::strerror(errno) + "; does its folder exist and is it writable?)";
    return false;
  }
  return writeAndClose(f, path, png, error);
}

/// An F12 picture, in the pictures folder under a name of its own; its path, or empty.
std::string savePicture(int w, int h, const std::vector<uint8_t>& rgbaTopFirst, std::string& error) {
  std::vector<uint8_t> png;
  std::filesystem::path path;
  if (!encodePng("the F12 picture", w, h, rgbaTopFirst, png, error)) return {};
  std::FILE* f = newPictureFile(picturesFolder(), pictureStamp(), path, error);
  if (!f || !writeAndClose(f, path.string(), png, error)) return {};
  return path.string();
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

// The renderer's place in the frame loop (step 7). A frame is shown at the next frame's drawing,
// not at once: a software driver shades it on its own threads meanwhile, while the game runs
// the next frame, instead of the two taking turns.
class DrawHook : public mt::FrameService {
 public:
  DrawHook(mt::Runtime& rt, Renderer& r, MotionHistory& h, UiState& ui, SDL_Window* window)
      : rt_(rt), renderer_(r), history_(h), ui_(ui), window_(window) {}
  void render() override {
    if (ownFrame) draw();
  }
  /// Draws the runtime as it stands now.
  void draw() {
    present();
    bool own = bindOwnTarget();
    renderer_.draw(rt_, width, height, &history_, &ui_);
    if (own) target_.resolveToWindow();
    glFlush();  // start shading it now
    pending_ = true;
  }
  /// Shows the frame drawn last, unless it is shown already.
  void present() {
    if (!pending_) return;
    Uint64 start = SDL_GetPerformanceCounter();
    SDL_GL_SwapWindow(window_);
    waited_ += SDL_GetPerformanceCounter() - start;
    pending_ = false;
  }
  /// Seconds spent waiting on the display (or the driver) since the last call.
  double takeWaited() { return double(std::exchange(waited_, 0)) / double(SDL_GetPerformanceFrequency()); }
  int width = 1, height = 1;
  /// True while the window's loop runs its own frame: frames others run (the page's automation)
  /// are not drawn, and the next frame of the loop shows where they got to.
  bool ownFrame = false;

 private:
  /// Where the platform smooths the frame itself, binds the framebuffer it is drawn into; false
  /// when it is drawn straight into the window's. Smoothing the driver refuses is said once and
  /// handed back to the platform, which asks for less from then on (the readout says so).
  bool bindOwnTarget() {
    int samples = frameSamples();
    if (samples <= 0) return false;
    std::string error;
    if (target_.bind(width, height, samples, error)) return true;
    std::fprintf(stderr, "munchtown: %s; frames are drawn with less smoothing\n", error.c_str());
    target_.release();
    refuseSamples(samples);
    return false;
  }

  mt::Runtime& rt_;
  Renderer& renderer_;
  MotionHistory& history_;
  UiState& ui_;
  SDL_Window* window_;
  RenderTarget target_{GL_RGB8};  // the frame while the platform smooths it itself (the window has no alpha)
  bool pending_ = false;          // drawn, not shown yet
  Uint64 waited_ = 0;             // performance counter ticks
};

// The hidden context behind renderToPng, made on first use and kept for the process's life
// (it is cheap, and tearing it down at exit would race SDL's own shutdown).
struct Offscreen {
  GlSurface surface;
  Renderer renderer;
  RenderTarget target;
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
  if (!o->target.bind(width, height, 0, error)) return false;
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

namespace {

/// Time given to making the songs after each frame, until they are all made, where the platform
/// has no idle time to offer (s): about 3 s of frames, the menu's song first (ready before the
/// splash ends).
constexpr double kSongSliceSeconds = 0.003;

/// SDL's video for as long as the window lives; SDL quits on every way out of run().
struct SdlVideo {
  SdlVideo() = default;
  SdlVideo(const SdlVideo&) = delete;
  ~SdlVideo() { SDL_Quit(); }
};

/// A window with its GL context, destroyed with its owner.
struct OwnedSurface {
  GlSurface surface;
  OwnedSurface() = default;
  OwnedSurface(const OwnedSurface&) = delete;
  ~OwnedSurface() { destroyGlSurface(surface); }
};

/// Seconds between two refreshes of the display the window is on (1/60 where it does not say).
double displayPeriod(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) return 1.0 / mode.refresh_rate;
  return 1.0 / 60.0;
}

int fail(const std::string& error) {
  std::fprintf(stderr, "munchtown: %s\n", error.c_str());
  return 1;
}

/// One run of the game in a window: the runtime and everything around it that talks to SDL,
/// built after the window and gone before it.
class WindowSession {
 public:
  WindowSession(const Options& options, SDL_Window* window, bool vsync)
      : options_(options),
        window_(window),
        vsync_(vsync),
        screenshotMode_(!options.screenshotPath.empty()),
        runtime_(options.seed),
        history_(runtime_.service<MotionHistory>()),
        input_(runtime_, ui_, &history_),
        hook_(runtime_, renderer_, history_, ui_, window),
        pacer_(displayPeriod(window)) {
    runtime_.log().echoToStderr = true;
  }
  WindowSession(const WindowSession&) = delete;

  /// The renderer, the sound and the rumble; false (with the reason) when nothing can be drawn.
  bool open(std::string& error) {
    std::string warning;
    if (!options_.frameLogPath.empty() && !frameLog_.open(options_.frameLogPath, error)) return false;
    if (!renderer_.init(error, warning)) return false;
    if (!warning.empty()) std::fprintf(stderr, "munchtown: %s\n", warning.c_str());
    std::string audioError;
    if (!screenshotMode_ && !audio_.open(audioError))
      std::fprintf(stderr, "munchtown: %s\n", audioError.c_str());
    songsWhenIdle_ = runWhenIdle([this](double seconds) { return audio_.bakeSongs(seconds); });
    if (!screenshotMode_) rumble_.open();
    input_.openControllers();
    return true;
  }

  /// Sets the game up before the first frame.
  void begin(const std::function<void(mt::Runtime&)>& setup) {
    measure();
    setup(runtime_);
    runtime_.service<mt::AddressOpener>().opener = [](const std::string& address) {
      SDL_OpenURL(address.c_str());
    };
    runtime_.addService(hook_);
    // In the window the player closes the ads; they do not go by themselves. A replay does as
    // its recording did.
    if (!options_.ignoreInput) runtime_.service<mt::SimulatedAds>().settings.autoClose = false;
    last_ = SDL_GetPerformanceCounter();
  }

  /// One turn of the loop: a frame, or a wait while paused; false once the window is closing.
  bool turn() {
    if (paused_) {
      waitWhilePaused();
      return !quit_;
    }
    pollEvents();
    if (quit_ || paused_) return !quit_;
    Uint64 frameStart = step();
    takePictures();
    double busy = double(SDL_GetPerformanceCounter() - frameStart) * tick_ - hook_.takeWaited();
    frameTimes_.add(interval_, busy);
    logFrameTimes();
    if (frameLog_.isOpen())
      frameLog_.add(runtime_.frameCount(), runtime_.time(),
                    options_.framePart ? options_.framePart(runtime_) : std::string("game"), interval_, busy);
    if (!songsWhenIdle_) audio_.bakeSongs(kSongSliceSeconds);
    pace();
    return !quit_;
  }

  /// After the last turn: the profile saved; the exit code.
  int finish() {
    if (songsWhenIdle_) runWhenIdle({});
    if (options_.beforeClose) options_.beforeClose(runtime_);
    runtime_.removeService(hook_);
    runtime_.prefs().save();
    frameLog_.close();
    return exitCode_;
  }

 private:
  /// The window's size in points and pixels, told to the input, the screen and the renderer.
  void measure() {
    int ww, wh, pw, ph;
    SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(window_, pw, ph);
    input_.setWindowSize(ww, wh, pw, ph);
    if (!options_.ignoreInput) {
      runtime_.screen().resize(pw, ph);
    }
    hook_.width = pw;
    hook_.height = ph;
  }

  /// While hidden or in the background the game waits, and its clock stands still.
  void waitWhilePaused() {
    hook_.present();
    SDL_Event e;
    bool waited = false;
    while (paused_ && !quit_ && !screenshotMode_ && SDL_WaitEventTimeout(&e, pausedWaitMs())) {
      waited = true;
      if (e.type == SDL_QUIT) quit_ = true;
      if (!bringsBack(e)) continue;
      paused_ = false;
      // A tap on the window in the background is a tap like any other, however short: its
      // release, read next, clicks what it went down on.
      if (!options_.ignoreInput) input_.handle(e);
    }
    if (waited) last_ = SDL_GetPerformanceCounter();
  }

  /// F11 and Alt+Enter: a window becomes fullscreen on its display, and back.
  void toggleFullscreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    measure();
  }

  /// This frame's events: quitting, the F12 picture, the F3 readout, fullscreen, going away and
  /// resizing; the rest is input.
  void pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) quit_ = true;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL)) quit_ = true;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) snapshotAsked_ = true;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) showFps_ = !showFps_;
      if (e.type == SDL_KEYDOWN && !e.key.repeat &&
          (e.key.keysym.sym == SDLK_F11 ||
           ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)))) {
        toggleFullscreen();
        continue;  // Alt+Enter is not also a confirm of the name being typed
      }
      if (e.type == SDL_WINDOWEVENT) {
        auto ev = e.window.event;
        bool away = ev == SDL_WINDOWEVENT_FOCUS_LOST || ev == SDL_WINDOWEVENT_HIDDEN ||
                    ev == SDL_WINDOWEVENT_MINIMIZED;
        if (away && !screenshotMode_) {
          paused_ = true;
          if (!options_.ignoreInput) input_.letGo();
          if (!options_.ignoreInput) input_.pauseMatch();
        }
        if (ev == SDL_WINDOWEVENT_SIZE_CHANGED || ev == SDL_WINDOWEVENT_RESIZED) measure();
      }
      if (!options_.ignoreInput) input_.handle(e);
    }
  }

  /// One frame of the game (fixed 1/60 s while a screenshot is due, or the options' fixed frame
  /// time), then its sounds and rumbles. Returns when the frame began.
  Uint64 step() {
    measure();
    Uint64 now = SDL_GetPerformanceCounter();
    interval_ = double(now - last_) * tick_;
    double dt = screenshotMode_ ? 1.0 / 60.0 : interval_;
    if (options_.fixedFrameTime > 0) dt = options_.fixedFrameTime;
    last_ = now;
    ui_.readout = showFps_ ? frameTimes_.readout() + renderNote() : std::string();
    if (!held_ && options_.beforeFrame && !options_.beforeFrame(runtime_)) held_ = true;
    if (held_) {
      // Nothing more to play: keep showing the game as it stands.
      hook_.draw();
      return now;
    }
    if (!options_.ignoreInput) input_.steerFrame();
    hook_.ownFrame = true;
    runtime_.frame(dt);
    hook_.ownFrame = false;
    // Watched to its end, a video goes; in a replay the recording says when.
    if (!options_.ignoreInput) finishWatchedVideo(runtime_);
    if (auto* sound = runtime_.findService<mt::AudioSystem>()) {
      for (const auto& p : sound->takePending()) audio_.play(p.voice, p.clip, p.volume, p.pan);
      for (uint32_t voice : sound->takeStopped()) audio_.stop(voice);
      auto music = sound->music();
      audio_.setMusic(music.clip, music.volume);
      for (int n = sound->takePendingVibrations(); n > 0; --n) rumble_.vibrate();
    }
    return now;
  }

  /// The asked-for screenshot once its time has come, and the F12 picture.
  void takePictures() {
    std::string error;
    if (screenshotMode_ && (held_ || runtime_.time() + 1e-9 >= options_.screenshotAfter)) {
      std::vector<uint8_t> pixels = readPixels(hook_.width, hook_.height);
      if (!writePng(options_.screenshotPath, hook_.width, hook_.height, pixels, error)) {
        std::fprintf(stderr, "munchtown: %s\n", error.c_str());
        exitCode_ = 1;
      }
      screenshotMode_ = false;
      if (options_.quitAfterScreenshot) quit_ = true;
    }
    if (snapshotAsked_) {
      // F12: a picture of the window, in the player's pictures folder.
      snapshotAsked_ = false;
      std::string path = savePicture(hook_.width, hook_.height, readPixels(hook_.width, hook_.height), error);
      if (!path.empty())
        std::fprintf(stderr, "munchtown: saved %s\n", path.c_str());
      else
        std::fprintf(stderr, "munchtown: %s\n", error.c_str());
    }
  }

  /// With --show-fps the readout also goes to the terminal, once a second, for timing runs.
  void logFrameTimes() {
    if (!options_.showFps || screenshotMode_) return;
    sinceLogged_ += interval_;
    if (sinceLogged_ < 1.0) return;
    sinceLogged_ = 0;
    std::fprintf(stderr, "munchtown: %s\n", frameTimes_.readout().c_str());
  }

  /// No vsync (offscreen or a driver without it): keep to the display's rate, asleep between
  /// frames, unless asked to run unpaced.
  void pace() {
    if (vsync_ || screenshotMode_ || options_.unpaced) return;
    double wait = pacer_.waitAfter(double(SDL_GetPerformanceCounter()) * tick_);
    if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
  }

  const Options options_;  // its own copy: in a browser the session outlives run()
  SDL_Window* window_;
  const bool vsync_;
  bool screenshotMode_;
  mt::Runtime runtime_;
  MotionHistory& history_;
  Renderer renderer_;
  AudioOut audio_;
  Rumble rumble_;
  UiState ui_;
  InputRouter input_;
  DrawHook hook_;
  bool quit_ = false, paused_ = false, snapshotAsked_ = false;
  bool held_ = false;  // the options' beforeFrame said there is nothing more to play
  FrameTimes frameTimes_;
  FrameLog frameLog_;
  FramePacer pacer_;
  bool showFps_ = options_.showFps;  // F3 flips it
  double interval_ = 0;              // seconds since the previous frame began
  double sinceLogged_ = 0;           // seconds since the readout last went to the terminal
  bool songsWhenIdle_ = false;       // the platform makes the songs in its idle time, not the frames
  int exitCode_ = 0;
  Uint64 last_ = 0;
  const double tick_ = 1.0 / double(SDL_GetPerformanceFrequency());
};

}  // namespace

namespace {

/// Everything a game in a window holds, owned in one place: the loop may outlive run().
class WindowApp : public LoopBody {
 public:
  /// SDL, the window and the session; false (with the reason) when there is no window to play in.
  bool open(const Options& options, std::string& error) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is the mouse; fingers come as fingers
    if (!initVideo(error)) return false;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!createGlSurface(options.title.c_str(), std::max(options.width, 64), std::max(options.height, 64),
                         flags, window_.surface, error, options.msaa))
      return false;
    bool vsync = syncToDisplay();
    int samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    std::fprintf(stderr, "munchtown: %s on %s, %dx multisampling\n",
                 reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)), samples);
    if (options.msaa > 1 && samples != options.msaa)
      std::fprintf(stderr, "munchtown: --msaa %d was asked for; the driver granted %dx multisampling\n",
                   options.msaa, samples);
    session_ = std::make_unique<WindowSession>(options, window_.surface.window, vsync);
    return session_->open(error);
  }
  WindowSession& session() { return *session_; }
  bool turn() override { return session_->turn(); }
  int finish() override { return session_->finish(); }

 private:
  SdlVideo video_;  // declared first: SDL quits after the session and the window are gone
  OwnedSurface window_;
  std::unique_ptr<WindowSession> session_;
};

}  // namespace

int run(const Options& options, const std::function<void(mt::Runtime&)>& setup) {
  std::string error;
  auto app = std::make_unique<WindowApp>();
  if (!app->open(options, error)) return fail(error);
  app->session().begin(setup);
  return driveLoop(std::move(app));
}

}  // namespace desktop
