/*
 * Measures frame intervals for an on-screen line and a log file, and works out the wait that evens
 * frames out. The readout trims its queue on each add, while the log also keeps the intervals of
 * every part in memory, because the summary written on closing has to sort them. The pacer shares
 * no state with either.
 */
#include "desktop/FrameTimes.h"

#include <algorithm>
#include <cstdio>

namespace mt::desktop {

void FrameTimes::add(double seconds, double busySeconds) {
  // Keeps total_ a sum of positive intervals, since readout divides by it.
  if (seconds <= 0) return;
  recent_.push_back({seconds, std::min(busySeconds, seconds)});
  total_ += seconds;
  // Keep the frames that make up the last second (at least one).
  while (recent_.size() > 1 && total_ - recent_.front().seconds >= kSpan) {
    // Intervals of 0.5, 0.4, 0.3 and 0.6 s sum to 1.8: dropping 0.5 leaves 1.3, dropping 0.4 would
    // leave 0.9, under the span, so 0.4 stays.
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

bool FrameLog::open(const std::string& path, std::string& error) {
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = "cannot write the frame log " + path + ": check that its folder exists and may be written";
    return false;
  }
  std::fprintf(file_, "# frame  game_s  part  interval_ms  busy_ms\n");
  return true;
}

void FrameLog::add(uint64_t frame, double gameSeconds, const std::string& part, double seconds,
                   double busySeconds) {
  if (!file_) return;
  std::fprintf(file_, "%llu %.3f %s %.2f %.2f\n", static_cast<unsigned long long>(frame), gameSeconds,
               part.c_str(), 1000 * seconds, 1000 * std::min(busySeconds, seconds));
  auto [it, fresh] = intervals_.try_emplace(part);
  // The map sorts by name, so first-seen order is kept separately for the summary.
  if (fresh) order_.push_back(part);
  it->second.push_back(float(seconds));
}

void FrameLog::close() {
  if (!file_) return;
  std::fprintf(file_, "# part  frames  worst_ms  p99_ms  mean_ms  over_50ms\n");
  for (const std::string& part : order_) {
    std::vector<float> v = intervals_[part];
    std::sort(v.begin(), v.end());
    double sum = 0;
    size_t hitches = 0;
    for (float f : v) {
      sum += f;
      hitches += f > kHitch;
    }
    // The 99th percentile by the nearest rank: the frame that 99 % of the part's frames do not exceed.
    size_t rank = (99 * v.size() + 99) / 100;
    // The rank counts from 1: 200 frames give 19899 / 100 = 198, so index 197.
    std::fprintf(file_, "# %s %zu %.2f %.2f %.2f %zu\n", part.c_str(), v.size(), 1000 * v.back(),
                 1000 * v[std::max<size_t>(rank, 1) - 1], 1000 * sum / double(v.size()), hitches);
  }
  std::fclose(file_);
  file_ = nullptr;
}

double FramePacer::waitAfter(double now) {
  double next = due_ + period_;
  // With a 10 ms period and 100 due last, a frame ending at 115 waits 0 and keeps 110 as due; one
  // ending at 118 then waits 2. From 120 on, the first would have restarted at now.
  if (!started_ || now >= next + period_) next = now;
  started_ = true;
  due_ = next;
  return std::max(0.0, next - now);
}

}  // namespace mt::desktop
