#include "desktop/Platform.h"

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

// 46 ms at 44.1 kHz: a frame of the game several times over, so a slow one is not heard.
int audioBufferFrames() {
  return 2048;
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

/// The share of the screen's device pixels the page renders, chosen from the measured frame
/// interval: lowered while frames come slower than 60 a second, raised again while they come
/// at 60 with time to spare, never below one pixel per CSS pixel (text stays readable there).
class RenderScale {
 public:
  void frame(double nowMs) {
    if (lastMs_ > 0) {
      double interval = std::min(nowMs - lastMs_, 100.0);
      sumMs_ += interval;
      ++frames_;
    }
    lastMs_ = nowMs;
    if (frames_ < 60) return;  // about a second of frames for each choice
    double mean = sumMs_ / frames_;
    sumMs_ = 0;
    frames_ = 0;
    if (mean > 18.5) scale_ = std::max(floor(), scale_ - 0.15);
    if (mean < 16.0 && scale_ < 1.0) scale_ = std::min(1.0, scale_ + 0.05);
  }
  /// Sizes the canvas's drawing buffer to its CSS size times the device pixel ratio times the
  /// scale; SDL reads the size back as the window's drawable size.
  void apply() const {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return;
    double s = emscripten_get_device_pixel_ratio() * scale_;
    int w = std::max(1, int(cssW * s + 0.5)), h = std::max(1, int(cssH * s + 0.5));
    int haveW = 0, haveH = 0;
    emscripten_get_canvas_element_size("#canvas", &haveW, &haveH);
    if (w != haveW || h != haveH) emscripten_set_canvas_element_size("#canvas", w, h);
  }
  double floor() const { return std::min(1.0, 1.0 / emscripten_get_device_pixel_ratio()); }
  std::string note() const {
    char line[96];
    std::snprintf(line, sizeof line, "  render %.0f%% of %.1fx", scale_ * 100,
                  emscripten_get_device_pixel_ratio());
    return line;
  }

 private:
  double scale_ = 1.0;
  double lastMs_ = 0, sumMs_ = 0;  // ms
  int frames_ = 0;
};

RenderScale renderScale;

}  // namespace

std::string renderNote() {
  return renderScale.note();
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
  renderScale.frame(emscripten_get_now());
  renderScale.apply();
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
