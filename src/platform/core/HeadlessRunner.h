#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/core/Runtime.h"

namespace mt {

/// Runs the engine without a window: whole frames of a fixed duration, so that a seed plus a
/// script of inputs replays exactly.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(uint64_t seed = 1, double frameTime = 1.0 / 60.0)
      : runtime_(seed), frameTime_(frameTime) {}

  Runtime& runtime() { return runtime_; }
  Scene& scene() { return runtime_.scene(); }
  double frameTime() const { return frameTime_; }
  void setFrameTime(double s) { frameTime_ = s; }

  void runFrames(int n) {
    for (int i = 0; i < n; ++i) runtime_.frame(frameTime_);
  }
  /// Runs whole frames until at least `seconds` more of game time have passed.
  /// Runs frames for `seconds` of frame time; paused frames count their frame time too, though
  /// the game clock stands still in them.
  void runFor(double seconds) {
    for (double left = seconds - 1e-9; left > 0;) left -= frame();
  }
  /// One frame; the seconds it stood for.
  double frame() {
    bool paused = runtime_.paused();
    double before = runtime_.time();
    runtime_.frame(frameTime_);
    return paused ? std::min(frameTime_, Runtime::kMaxFrameTime) : runtime_.time() - before;
  }

 private:
  Runtime runtime_;
  double frameTime_;
};

}  // namespace mt
