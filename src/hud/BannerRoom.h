#pragma once
// A screen keeps off the ad banner wherever the banner stands (at the top, at the bottom, or at
// its custom offset after the screen turned): the screen is laid out in bands, horizontal slices
// from top to bottom, and each band moves up or down as one, as little as it can, so that none
// lies under the banner's strip and none runs into a band above or below it. Bands that share
// no stretch of the width (a leaderboard on the left, a timer in the middle) stand side by side
// and need not make way for each other. Bands above the strip stay above it and those below
// stay below; which go where is what moves them least.
#include <optional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

/// Moves its bands' panels by their layout offset only; their own positions stay as designed.
class BannerRoom : public mt::Behaviour {
 public:
  BannerRoom() { layoutWhilePaused = true; }  // the panels make room for a banner a turn moved while paused
  /// The screen's bands from top to bottom, each a list of panels moved together, so that they
  /// keep their places among themselves. A band's extent is that of its panels as designed,
  /// shown or not, so nothing jumps when one of them shows.
  std::vector<std::vector<mt::Ref<mt::Object>>> bands;
  /// The bands of a turned screen, where its layout differs from the upright one; empty: the
  /// upright bands.
  std::vector<std::vector<mt::Ref<mt::Object>>> turnedBands;
  /// Gap kept between the banner and the bands, and between two bands where they must close up
  /// (closer ones keep their designed gap), reference pixels.
  float margin = 12;

  void update() override;

  /// A stretch of the screen canvas's height: lower and upper edge, reference pixels from the
  /// canvas's bottom (or of its width: left and right edge, from its left).
  struct Span {
    float low, high;
  };
  /// A band as designed: its stretch of the height, and the stretches of the width its panels
  /// take (none: the whole width).
  struct Band {
    float low, high;
    std::vector<Span> across{};
  };
  /// The banner's strip on the screen canvas; nothing while no banner is on the screen.
  static std::optional<Span> bannerStrip();

  /// How far each band moves up (reference pixels, negative down) for the banner's `strip` on a
  /// canvas `height` high: `bands` as designed, top to bottom. Bands keep their order (among
  /// those that share a stretch of the width) and their
  /// designed gaps (up to a few thumbs wide) where the canvas has room for them, else gaps of at
  /// most `gap`, and they keep `gap` off the strip and within the canvas. All zero when the bands clear the
  /// strip as designed, or when there is no room.
  static std::vector<float> shifts(const std::vector<Band>& bands, Span strip, float height, float gap);
};
