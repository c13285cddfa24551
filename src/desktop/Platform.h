#pragma once
// What differs between the native window and the browser page; everything else in this folder
// serves both. The native half is in native/, the page's in web/, and each build takes one.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace mt::desktop {

/// Before SDL's video starts: whatever the GL driver needs to be quick.
void prepareVideo();

/// Before SDL's audio starts: whatever the sound library needs to stay quiet or be quick.
void prepareAudio();

/// True when the context is desktop OpenGL rather than OpenGL ES (never in a browser).
bool desktopGl();

/// The window's drawing buffer in pixels (a page may render below its device pixels).
void drawableSize(SDL_Window* window, int& width, int& height);

/// True when a second window may be opened and the first closed (a page has one canvas, whose
/// context goes with the first window).
bool canReopenWindow();

/// Asks the display to pace the frames; false when frames must be paced by the loop itself.
bool syncToDisplay();

/// Longest wait for an event while the game is paused, in milliseconds (0: never block).
int pausedWaitMs();

/// Frames of sound asked for at a time: a page's sound is mixed on its busy main thread, so it
/// asks for more at once than a native audio thread needs.
int audioBufferFrames();

/// Vibrates the device itself for `ms` milliseconds where the platform can (a phone's browser);
/// false where it cannot, and a rumbling controller is used instead.
bool vibrateDevice(int ms);

/// Where the platform's own text input is needed (a phone's keyboard comes only with a page's
/// input element): shows one over the field being edited, `area` being the field's box as
/// fractions of the window from its top-left corner (x, y, width, height). Natively it turns on
/// SDL's text events.
void startTextEntry(const std::string& text, int characterLimit, const float area[4]);
/// The field being edited is drawn somewhere else now (the screen turned or was resized): the
/// platform's own input moves with it.
void moveTextEntry(const float area[4]);
void stopTextEntry();
/// The text the platform's input holds, when it changed since the last call; `confirmed` once
/// the player finished (the keyboard's done key, or leaving the input). False when unchanged.
bool takeTextEntry(std::string& text, bool& confirmed);

/// Samples per pixel the frame is drawn with in a framebuffer of the window's session, then
/// resolved into the window's own; 0 draws straight into the window's, whose smoothing is fixed
/// when it opens. A page chooses it frame by frame, with its render scale.
int frameSamples();
/// The driver refused a framebuffer of `samples` samples a pixel: frameSamples() asks for fewer
/// from now on (none, if that was the least), and the render note says what is really drawn.
void refuseSamples(int samples);

/// A second line for the frame-time readout on how the frame is rendered, led by its line break
/// (empty where that is fixed).
std::string renderNote();

/// Work that can wait for the platform's own idle time (the songs being made): `work(seconds)`
/// does about that much of it and says whether more is left. Where the platform has idle time to
/// offer (a page: the browser's idle callbacks, between its frames) it runs the work there until
/// done and this returns true; elsewhere false, and the caller runs it itself. An empty `work`
/// stops what was given before.
bool runWhenIdle(std::function<bool(double seconds)> work);

/// The folder of the files shipped with the game (fonts): `assets/` beside the executable, the
/// installed `share/munchtown/`, or the page's packaged `/assets`.
std::filesystem::path shippedAssetsDir();

/// One turn of the frame loop after another until it is done.
class LoopBody {
 public:
  virtual ~LoopBody() = default;
  /// Plays one frame; false once the game should stop.
  virtual bool turn() = 0;
  /// After the last turn: saves and closes; the process exit code.
  virtual int finish() = 0;
};

/// Runs the loop. Natively it owns the thread and returns `finish()`'s code; in the browser it
/// hands the body to the page's animation frames and returns 0 at once.
int driveLoop(std::unique_ptr<LoopBody> body);

}  // namespace mt::desktop
