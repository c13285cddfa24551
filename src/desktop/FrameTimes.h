#pragma once
// The frame-time readout of the window (F3, or --show-fps from the start): frames a second, and
// the mean and worst frame over the last second.
#include <deque>
#include <string>

namespace mt::desktop {

class FrameTimes {
 public:
  /// One frame: `seconds` from the previous frame's start to this one's, `busySeconds` of them
  /// spent running and drawing the game (the rest waits for the display or the frame pacing).
  void add(double seconds, double busySeconds);
  /// Over the last second of frames: "60 fps  16.7 ms  worst 18.0 ms  busy 9.1 ms".
  std::string readout() const;

  /// How much history the readout covers (seconds).
  static constexpr double kSpan = 1.0;

 private:
  struct Frame {
    double seconds, busy;
  };
  std::deque<Frame> recent_;
  double total_ = 0;  // seconds in recent_
};

/// Keeps the window to a steady frame rate where the display does not (no vsync): each frame is
/// due one period after the one before, so a slow frame is made up by shorter waits after it,
/// and a frame more than a period late starts the count afresh.
class FramePacer {
 public:
  explicit FramePacer(double periodSeconds) : period_(periodSeconds) {}
  /// A frame has ended at `now` (seconds on any steady clock): how long to sleep before the
  /// next one begins (0: begin at once).
  double waitAfter(double now);

 private:
  double period_;
  double due_ = 0;  // when the next frame is due to begin
  bool started_ = false;
};

}  // namespace mt::desktop
