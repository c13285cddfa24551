#include "desktop/Platform.h"

#include <emscripten.h>

namespace mt::desktop {

void prepareVideo() {}

bool desktopGl() {
  return false;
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
