#include "desktop/Platform.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace mt::desktop {

void prepareVideo() {
  // The GL function loader asks whether a GLX context is current the first time each function
  // is called, by looking for libGL and letting it go again: some two hundred library searches
  // before the first frame. Held open once, each of them finds it at once.
  static void* const keepGl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  (void)keepGl;
  // The software driver shades on one thread per core unless told otherwise; past a handful,
  // more threads only add their upkeep to every frame (at 540 x 960 and 60 fps, 15 threads
  // took about 15 % more CPU than 6). Left as it is when the player has set it.
  setenv("LP_NUM_THREADS", "6", 0);
}

namespace {

void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void prepareAudio() {
  // On a machine without a sound card, ALSA's library prints a dozen lines of its own search for
  // one on stderr; SDL reports the failure anyway, in one line. Those lines are left unsaid.
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return;
  // The library SDL's ALSA output loads: opened first here, SDL gets this very copy.
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
    setHandler(quiet);
}

bool desktopGl() {
  return epoxy_is_desktop_gl();
}

void drawableSize(SDL_Window* window, int& width, int& height) {
  SDL_GL_GetDrawableSize(window, &width, &height);
}

bool canReopenWindow() {
  return true;
}

bool syncToDisplay() {
  // The offscreen driver takes a swap interval, but it has no display to wait for: nothing would
  // pace the frames.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "offscreen") return false;
  return SDL_GL_SetSwapInterval(1) == 0;
}

int pausedWaitMs() {
  return 250;
}

bool vibrateDevice(int) {
  return false;
}

void startTextEntry(const std::string&, int, const float*) {
  SDL_StartTextInput();
}

void moveTextEntry(const float*) {}  // SDL's text events go with no input of their own

void stopTextEntry() {
  SDL_StopTextInput();
}

bool takeTextEntry(std::string&, bool&) {
  return false;
}  // typing arrives as SDL's text events

// The window's own multisampling, chosen when it opens (--msaa), smooths every frame.
int frameSamples() {
  return 0;
}

void refuseSamples(int) {}

std::string renderNote() {
  return {};
}

int audioBufferFrames() {
  return 512;
}  // 11.6 ms at 44.1 kHz

// The window's own frames leave the time: they pace themselves to the display.
bool runWhenIdle(std::function<bool(double)>) {
  return false;
}

std::filesystem::path shippedAssetsDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "assets";
  // A build keeps them beside the executable; an installed game under share/munchtown/.
  fs::path beside = exe.parent_path() / "assets";
  if (fs::is_directory(beside, ec)) return beside;
  return exe.parent_path().parent_path() / "share" / "munchtown";
}

int driveLoop(std::unique_ptr<LoopBody> body) {
  while (body->turn()) {
  }
  return body->finish();
}

}  // namespace mt::desktop
