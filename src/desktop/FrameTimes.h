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

}  // namespace mt::desktop
