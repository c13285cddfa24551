#pragma once
// What differs between the native window and the browser page; everything else in this folder
// serves both. The native half is in native/, the page's in web/, and each build takes one.
#include <filesystem>
#include <memory>

namespace mt::desktop {

/// Before SDL's video starts: whatever the GL driver needs to be quick.
void prepareVideo();

/// True when the context is desktop OpenGL rather than OpenGL ES (never in a browser).
bool desktopGl();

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
