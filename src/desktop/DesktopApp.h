#pragma once
// The desktop front end: a window that plays the game with a mouse or a touch screen, and
// screenshots of a running engine with or without a display.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"

namespace desktop {

struct Options {
  int width = 540, height = 960;  ///< window size in points (portrait)
  bool fullscreen = false;
  /// When set, a PNG of the window is written after `screenshotAfter` seconds of game time. Game
  /// time then advances in fixed 1/60 s frames, so the picture is the same on every machine.
  std::string screenshotPath;
  double screenshotAfter = 0;  ///< game seconds
  bool quitAfterScreenshot = true;
  uint64_t seed = 1;  ///< the runtime's random seed
  /// Above 0: every frame advances the game by this many seconds, whatever the real time (the
  /// frames of a recording or a replay); otherwise by the real time since the last frame.
  double fixedFrameTime = 0;
  /// Replays: the window's own pointer, keys and size never reach the game (Ctrl+Q still quits).
  bool ignoreInput = false;
  /// Runs before every frame; false holds the last picture and runs no more frames.
  std::function<bool(mt::Runtime&)> beforeFrame;
  /// Runs once when the window closes, before the runtime goes.
  std::function<void(mt::Runtime&)> beforeClose;
  std::string title = "Munch Town";
  /// Multisampling of the window: samples per pixel, or -1 to choose by what the renderer
  /// affords (4 on a graphics card, none under a software driver).
  int msaa = -1;
  bool showFps = false;  ///< the frame-time readout from the start (F3 toggles it)
  /// When set, every frame's times go to this file, and each part's summary when the window
  /// closes (see FrameLog in desktop/FrameTimes.h); a file that cannot be written stops the start.
  std::string frameLogPath;
  /// The part of the game a frame belongs to, one word (such as "menu" or "match"), for the frame
  /// log; empty: every frame is of one part, "game".
  std::function<std::string(mt::Runtime&)> framePart;
  /// Where no vsync paces the window (the offscreen driver, a driver without it), frames follow
  /// one another as fast as they are made instead of at the display's rate.
  bool unpaced = false;
};

/// Opens the window, creates the runtime, calls `setup` (register scene builders and load the
/// first scene there) and runs the frame loop until the window closes or Ctrl+Q. Saves the
/// profile store before it returns. Returns the process exit code (0 on a clean close). In a
/// browser it returns 0 once `setup` has run, and the page's animation frames play the loop;
/// whatever `options`' functions use must then outlive the call.
int run(const Options& options, const std::function<void(mt::Runtime&)>& setup);

/// Renders the runtime's current state (no frame is run) to a PNG of width x height pixels
/// (0 or less: the runtime's screen size). Creates a hidden context on first use; works with
/// SDL_VIDEODRIVER=offscreen and no display at all. False with the reason in `error`.
bool renderToPng(mt::Runtime& runtime, const std::string& path, int width, int height, std::string& error);

/// What one offscreen frame cost (for benchmarks).
struct FrameCost {
  int drawCalls = 0;
  int instances = 0;
  long triangles = 0;
};
/// Renders offscreen like renderToPng and waits for the GPU to finish; `rgba` (when given)
/// receives the pixels, top row first.
bool renderOffscreen(mt::Runtime& runtime, int width, int height, std::vector<uint8_t>* rgba, FrameCost* cost,
                     std::string& error);

}  // namespace desktop
