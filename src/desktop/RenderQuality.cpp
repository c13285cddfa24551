/*
 * Picks the render size and multisampling from how fast frames arrive. The constructor lists the
 * levels from finest to coarsest, frame() gathers intervals into stretches of about a second, and
 * judge() moves current_ by at most one level per stretch. retryAfter_ runs parallel to levels_,
 * so whatever removes a level must remove its wait too.
 */
#include "desktop/RenderQuality.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace mt::desktop {

RenderQuality::RenderQuality(double deviceRatio, int maxSamples) : deviceRatio_(std::max(deviceRatio, 0.1)) {
  // Smoothing goes first: on a dense screen it costs the most and shows the least.
  for (int samples : {4, 2})
    if (samples <= maxSamples) levels_.push_back({1.0, samples});
  levels_.push_back({1.0, 0});
  const double floor = std::min(1.0, 1.0 / deviceRatio_);
  // A ratio of 2.6 gives a floor of 0.385, so the steps are 0.85, 0.70 and 0.55; 0.40 is within
  // 0.02 of the floor and gives way to it.
  for (double scale = 0.85; scale > floor + 0.02; scale -= 0.15) levels_.push_back({scale, 0});
  if (floor < 1.0) levels_.push_back({floor, 0});
  retryAfter_.assign(levels_.size(), kFirstRetry);
}

void RenderQuality::frame(double intervalMs) {
  if (intervalMs <= 0 || intervalMs > kStallMs) return;
  stretch_.push_back(intervalMs);
  sumMs_ += intervalMs;
  if (sumMs_ < kStretchMs) return;
  judge();
  stretch_.clear();
  sumMs_ = 0;
}

void RenderQuality::judge() {
  fps_ = 1000.0 * double(stretch_.size()) / sumMs_;
  std::sort(stretch_.begin(), stretch_.end());
  // The dropped share is rounded up: 60 frames lose 3, 61 lose 4.
  size_t kept = stretch_.size() - size_t(double(stretch_.size()) * kHitchShare + 0.999);
  if (kept == 0) kept = stretch_.size();
  double meanMs = std::accumulate(stretch_.begin(), stretch_.begin() + long(kept), 0.0) / double(kept);
  if (meanMs > kSlowMs) {
    keptUp_ = 0;
    if (current_ + 1 >= levels_.size()) return;  // as coarse as it goes
    // The wait belongs to the level being left, so its repeated failures raise it from 3 to 6, 12,
    // 24, 48 and then 64.
    retryAfter_[current_] = std::min(retryAfter_[current_] * 2, kLongestRetry);
    ++current_;
    return;
  }
  if (meanMs > kKeepsUpMs) {
    keptUp_ = 0;  // close to the limit: stay
    return;
  }
  if (current_ == 0 || ++keptUp_ < retryAfter_[current_ - 1]) return;
  keptUp_ = 0;
  --current_;
}

// Levels are finest first, so the front one has smoothing if any does.
bool RenderQuality::smooths() const {
  return levels_.front().samples > 0;
}

std::string RenderQuality::note() const {
  RenderLevel l = level();
  char line[96];
  if (l.samples > 0)
    std::snprintf(line, sizeof line, "render %.0f%% of %.1fx, MSAA %dx", l.scale * 100, deviceRatio_,
                  l.samples);
  else
    std::snprintf(line, sizeof line, "render %.0f%% of %.1fx, %s", l.scale * 100, deviceRatio_,
                  smooths() ? "MSAA off" : "no MSAA");
  return line;
}

void RenderQuality::refuseSamples(int samples) {
  const RenderLevel now = level();
  size_t i = 0;
  while (i < levels_.size()) {
    if (levels_[i].samples >= samples && levels_[i].samples > 0) {
      levels_.erase(levels_.begin() + long(i));
      retryAfter_.erase(retryAfter_.begin() + long(i));
    } else {
      ++i;
    }
  }
  // The same size with the most smoothing left: the levels are finest first, and the full-size
  // level without smoothing is never refused.
  current_ = 0;
  while (current_ + 1 < levels_.size() && levels_[current_].scale > now.scale) ++current_;
  keptUp_ = 0;
}

}  // namespace mt::desktop
