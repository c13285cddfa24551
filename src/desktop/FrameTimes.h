#pragma once
// The frame-time readout of the window (F3, or --show-fps from the start): frames a second, and
// the mean and worst frame over the last second.
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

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

/// The readout's log (--frame-log FILE): every frame on a line of its own, with the part of the
/// game it belonged to, and when the window closes each part's frame count, worst frame, 99th
/// percentile and mean, so that a whole session can be judged frame by frame:
///   # frame  game_s  part  interval_ms  busy_ms
///   1 0.000 menu 16.67 2.10
///   # part  frames  worst_ms  p99_ms  mean_ms  over_50ms
///   # match 7212 18.40 15.02 16.67 0
class FrameLog {
 public:
  FrameLog() = default;
  FrameLog(const FrameLog&) = delete;
  ~FrameLog() { close(); }
  /// Starts the log at `path`, replacing what was there; false with the reason in `error`.
  bool open(const std::string& path, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  /// One frame: its number, the game time after it (seconds), the part of the game it belonged
  /// to (one word), its interval and the time spent running and drawing it (seconds).
  void add(uint64_t frame, double gameSeconds, const std::string& part, double seconds, double busySeconds);
  /// The summary of every part, then the file is closed; nothing happens once it is.
  void close();

  /// Frames above this count as hitches in the summary (seconds).
  static constexpr double kHitch = 0.050;

 private:
  std::FILE* file_ = nullptr;
  std::vector<std::string> order_;                       // parts as first seen
  std::map<std::string, std::vector<float>> intervals_;  // per part, seconds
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
