/*
 * Holds a bounded run of lines and counts those let go, so a take can tell how many it missed.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace mt {

void Log::write(std::string line) {
  if (echoToStderr) std::fprintf(stderr, "%s\n", line.c_str());
  if (lines_.size() >= 2 * kKeptLines) {
    lines_.erase(lines_.begin(), lines_.begin() + long(kKeptLines));
    first_ += kKeptLines;
  }
  lines_.push_back(std::move(line));
}

Log::Taken Log::takeNew() {
  Taken out;
  // With taken_ 500 and first_ 1000, 500 are dropped and copying starts at lines_[0].
  const uint64_t from = std::max(taken_, first_);
  out.dropped = from - taken_;
  out.lines.assign(lines_.begin() + long(from - first_), lines_.end());
  taken_ = first_ + lines_.size();
  return out;
}

}  // namespace mt
