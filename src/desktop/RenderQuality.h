#pragma once
// How finely a frame is rendered where the frame rate is not a given (a phone's browser): the
// share of the screen's device pixels drawn and the multisampling, chosen from the measured frame
// interval so that frames keep up with 60 a second.
#include <cstddef>
#include <string>
#include <vector>

namespace mt::desktop {

/// One way of rendering a frame.
struct RenderLevel {
  /// Share of the screen's device pixels drawn in each direction (1 = every device pixel).
  double scale = 1.0;
  /// Samples per pixel (0: no multisampling).
  int samples = 0;
  bool operator==(const RenderLevel&) const = default;
};

/// Starts at the finest level and steps down one level at a time while frames come slower than
/// about 55 a second. While they keep up it tries the next finer level now and then; a level
/// that was too slow is tried again only after a wait that doubles each time it fails.
class RenderQuality {
 public:
  /// `deviceRatio` device pixels per CSS pixel; `maxSamples` the most samples the context can
  /// draw with (0 or 1: none). The coarsest level draws one pixel per CSS pixel, so that text
  /// stays as sharp as the page's own.
  RenderQuality(double deviceRatio, int maxSamples);

  /// One frame's interval since the previous frame began (ms). A longer gap than a stall of the
  /// page (the tab in the background) is left out, and so are the longest few of each stretch:
  /// a lone hitch (a collection, a shader built) is not the render size's doing.
  void frame(double intervalMs);

  /// The level frames are rendered at now.
  RenderLevel level() const { return levels_[current_]; }
  /// Every level, finest first.
  const std::vector<RenderLevel>& levels() const { return levels_; }
  /// Frames a second over the last judged stretch (0 before the first).
  double fps() const { return fps_; }
  /// For the frame-time readout: "render 77% of 2.6x, MSAA 2x"; "MSAA off" while smoothing
  /// is given up for speed, "no MSAA" where the context has none to give.
  std::string note() const;

  /// The driver refused a framebuffer of `samples` samples a pixel: that smoothing and every
  /// finer one go from the levels, and frames go on at the same render size with what is left.
  void refuseSamples(int samples);

  /// Frames are judged a stretch at a time, once their intervals add up to this (ms).
  static constexpr double kStretchMs = 1000.0;
  /// A judged stretch whose mean interval is above this is too slow (ms; about 55 a second).
  static constexpr double kSlowMs = 18.2;
  /// A stretch whose mean interval is at most this keeps up (ms; a 60 Hz display's own rate).
  static constexpr double kKeepsUpMs = 17.2;
  /// Stretches that must keep up before a finer level is tried, the first time.
  static constexpr int kFirstRetry = 3;
  /// The longest wait before a failed level is tried again (judged stretches).
  static constexpr int kLongestRetry = 64;
  /// A gap longer than this is the page stalled or hidden, not a slow frame (ms).
  static constexpr double kStallMs = 400.0;
  /// Share of each stretch's frames, the longest, left out of its judgement.
  static constexpr double kHitchShare = 0.05;

 private:
  void judge();
  bool smooths() const;

  double deviceRatio_;
  std::vector<RenderLevel> levels_;  // finest first
  std::vector<int> retryAfter_;      // per level: stretches that must keep up before it is tried again
  size_t current_ = 0;
  int keptUp_ = 0;               // judged stretches in a row that kept up
  std::vector<double> stretch_;  // the intervals of the stretch being measured (ms)
  double sumMs_ = 0;             // ms in the stretch being measured
  double fps_ = 0;
};

}  // namespace mt::desktop
