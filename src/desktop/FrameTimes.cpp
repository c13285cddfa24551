/*
 * Keeps a running sum beside the queue of recent frames, so the mean needs no second pass, and
 * works out frame waits from due times instead of measured lengths.
 */
#include "desktop/FrameTimes.h"

#include <algorithm>
#include <cstdio>

namespace mt::desktop {

void FrameTimes::add(double seconds, double busySeconds) {
  if (seconds <= 0) return;
  recent_.push_back({seconds, std::min(busySeconds, seconds)});
  total_ += seconds;
  // Keep the frames that make up the last second (at least one).
  while (recent_.size() > 1 && total_ - recent_.front().seconds >= kSpan) {
    total_ -= recent_.front().seconds;
    recent_.pop_front();
  }
}

std::string FrameTimes::readout() const {
  if (recent_.empty()) return "-- fps";
  double worst = 0, busy = 0;
  for (const Frame& f : recent_) {
    worst = std::max(worst, f.seconds);
    busy += f.busy;
  }
  double n = double(recent_.size());
  char line[96];
  std::snprintf(line, sizeof line, "%.0f fps  %.1f ms  worst %.1f ms  busy %.1f ms", n / total_,
                1000 * total_ / n, 1000 * worst, 1000 * busy / n);
  return line;
}

// With a period of 16 and the last due time 100, a call at 110 waits 6. A call at 120 waits 0 but
// still records 116, so the next frame can catch up; from 132 on, the count restarts at now.
double FramePacer::waitAfter(double now) {
  double next = due_ + period_;
  if (!started_ || now >= next + period_) next = now;
  started_ = true;
  due_ = next;
  return std::max(0.0, next - now);
}

}  // namespace mt::desktop
