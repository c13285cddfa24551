#include "desktop/Platform.h"

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "desktop/Gl.h"
#include "desktop/RenderQuality.h"

namespace mt::desktop {

void prepareVideo() {}

void prepareAudio() {}

bool desktopGl() {
  return false;
}

// The canvas's own size: the render scale sets it below the device pixels when frames are slow.
void drawableSize(SDL_Window*, int& width, int& height) {
  emscripten_get_canvas_element_size("#canvas", &width, &height);
}

// One canvas: its context goes with the first window.
bool canReopenWindow() {
  return false;
}

// The page draws on the browser's animation frames, which follow the display.
bool syncToDisplay() {
  return true;
}

// The page's thread is the browser's: it never waits inside a frame.
int pausedWaitMs() {
  return 0;
}

// 93 ms at 44.1 kHz: the page's main thread mixes it, and at a quarter of a phone's speed (with
// its busiest frames and the browser's own pauses) 46 ms left a gap every few seconds.
int audioBufferFrames() {
  return 4096;
}

bool vibrateDevice(int ms) {
  EM_ASM(
      {
        if (navigator.vibrate) navigator.vibrate($0);
      },
      ms);
  return true;
}

// The page's input element over the canvas (page.js): the phone's keyboard comes with it. With no
// page around (the tests under node) typing arrives as SDL's text events, as natively.
void startTextEntry(const std::string& text, int characterLimit, const float area[4]) {
  int onPage = EM_ASM_INT(
      {
        if (!Module.startTextEntry) return 0;
        Module.startTextEntry(UTF8ToString($0), $1, $2, $3, $4, $5);
        return 1;
      },
      text.c_str(), characterLimit, area[0], area[1], area[2], area[3]);
  if (!onPage) SDL_StartTextInput();
}

void moveTextEntry(const float area[4]) {
  EM_ASM(
      {
        if (Module.moveTextEntry) Module.moveTextEntry($0, $1, $2, $3);
      },
      area[0], area[1], area[2], area[3]);
}

void stopTextEntry() {
  EM_ASM({
    if (Module.stopTextEntry) Module.stopTextEntry();
  });
  SDL_StopTextInput();
}

EM_JS(char*, takePageText, (int* confirmed), {
  const entry = Module.textEntry;
  if (!entry || !entry.changed) return 0;
  entry.changed = false;
  HEAP32[confirmed >> 2] = entry.confirmed ? 1 : 0;
  const size = lengthBytesUTF8(entry.value) + 1;
  const text = _malloc(size);
  stringToUTF8(entry.value, text, size);
  return text;
});

bool takeTextEntry(std::string& text, bool& confirmed) {
  int done = 0;
  char* typed = takePageText(&done);
  if (!typed) return false;
  text = typed;
  std::free(typed);
  confirmed = done != 0;
  return true;
}

namespace {

EM_JS(void, showRenderLevel, (double scale, int samples, double fps), {
  if (window.munchtown) window.munchtown.render = {scale : scale, samples : samples, fps : fps};
});

/// How the page renders, chosen from the measured frame interval (see RenderQuality); made on the
/// first frame, when the canvas has its context, and again when the device pixel ratio changes
/// (the page moved to another screen, or was zoomed).
class PageRendering {
 public:
  void frame(double nowMs) {
    double ratio = emscripten_get_device_pixel_ratio();
    if (!quality_ || ratio != ratio_) {
      GLint maxSamples = 0;
      glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
      quality_.emplace(ratio, std::min(int(maxSamples), refusedAt_ - 1));
      ratio_ = ratio;
      shown_ = {-1, -1};
    } else if (lastMs_ > 0) {
      quality_->frame(nowMs - lastMs_);
    }
    lastMs_ = nowMs;
    sizeCanvas();
    tellPage();
  }
  int samples() const { return quality_ ? quality_->level().samples : 0; }
  /// The driver would not draw with `samples` a pixel: neither that nor more is asked for again.
  void refuse(int samples) {
    refusedAt_ = std::min(refusedAt_, samples);
    if (!quality_) return;
    quality_->refuseSamples(samples);
    tellPage();
  }
  std::string note() const { return quality_ ? "\n" + quality_->note() : std::string(); }

 private:
  /// The canvas's drawing buffer is its CSS size times the device pixel ratio times the scale;
  /// SDL reads the size back as the window's drawable size.
  void sizeCanvas() const {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return;
    double s = ratio_ * quality_->level().scale;
    int w = std::max(1, int(cssW * s + 0.5)), h = std::max(1, int(cssH * s + 0.5));
    int haveW = 0, haveH = 0;
    emscripten_get_canvas_element_size("#canvas", &haveW, &haveH);
    if (w != haveW || h != haveH) emscripten_set_canvas_element_size("#canvas", w, h);
  }
  /// The page's script (and its tests) see the level and the frame rate it was chosen from.
  void tellPage() {
    RenderLevel level = quality_->level();
    if (level == shown_ && quality_->fps() == shownFps_) return;
    shown_ = level;
    shownFps_ = quality_->fps();
    showRenderLevel(level.scale, level.samples, shownFps_);
  }

  std::optional<RenderQuality> quality_;
  double ratio_ = 0;                                 // device pixels per CSS pixel the levels were made for
  int refusedAt_ = std::numeric_limits<int>::max();  // the fewest samples a pixel the driver refused
  double lastMs_ = 0;                                // when the previous frame began (ms)
  RenderLevel shown_{-1, -1};
  double shownFps_ = -1;
};

PageRendering rendering;

}  // namespace

int frameSamples() {
  return rendering.samples();
}

void refuseSamples(int samples) {
  rendering.refuse(samples);
}

std::string renderNote() {
  return rendering.note();
}

namespace {
std::function<bool(double)>& idleWork() {
  static std::function<bool(double)> work;
  return work;
}
}  // namespace

// The page runs it from the browser's idle callbacks; with no page around (the tests under node)
// it is the caller's.
bool runWhenIdle(std::function<bool(double)> work) {
  idleWork() = std::move(work);
  if (!idleWork()) return true;
  int taken = EM_ASM_INT({
    if (!Module.workWhenIdle) return 0;
    Module.workWhenIdle();
    return 1;
  });
  if (!taken) idleWork() = nullptr;
  return taken != 0;
}

std::filesystem::path shippedAssetsDir() {
  // The page packs them at /assets; the tests, run by node on the real file system, find them in
  // the build folder they run in.
  std::error_code ec;
  if (std::filesystem::is_directory("/assets/fonts", ec)) return "/assets";
  return std::filesystem::current_path(ec) / "assets";
}

namespace {
LoopBody* running = nullptr;  // the game of this page, from its first frame to its last

void onAnimationFrame() {
  rendering.frame(emscripten_get_now());
  if (running->turn()) return;
  emscripten_cancel_main_loop();
  running->finish();
  delete running;
  running = nullptr;
}
}  // namespace

int driveLoop(std::unique_ptr<LoopBody> body) {
  running = body.release();
  // No simulated endless loop: the caller returns, and main with it, while the frames go on.
  emscripten_set_main_loop(onAnimationFrame, 0, 0);
  return 0;
}

}  // namespace mt::desktop

// Called by the page's script when the browser is idle.
extern "C" {

/// Runs about `seconds` of the work left for idle time; 1 while more is left.
EMSCRIPTEN_KEEPALIVE int munchtown_idle(double seconds) {
  auto& work = mt::desktop::idleWork();
  if (!work) return 0;
  if (work(seconds)) return 1;
  work = nullptr;
  return 0;
}
}
