#pragma once
// The ad layer of the window: the banner strip, and over everything the interstitial or video on
// top of the screen, with its close or skip control and a progress bar. It is drawn from the
// simulated networks' state each frame; presses on it go to the ad and never to the game.
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"

namespace mt::desktop {

/// One shape or label of the ad layer, in window pixels (origin bottom-left, y up).
struct AdPiece {
  Vec2 min{0}, max{0};
  Color color = Color::white();
  Image::Shape shape = Image::Shape::Rounded;
  float corner = 0;  ///< pixels, for rounded shapes
  float fill = 1;    ///< share drawn from the left (the progress bar)
  std::string text;  ///< non-empty: a label centred in the box instead of a shape
  float fontPx = 0;  ///< label height in window pixels
  bool bold = false;
};

/// What a press on the ad layer lands on.
enum class AdTap { None, Banner, Close, Skip, Ad, Backdrop };

struct AdLayer {
  std::vector<AdPiece> pieces;  ///< in drawing order
  struct Zone {
    AdTap tap;
    Vec2 min, max;
  };
  std::vector<Zone> zones;  ///< in drawing order: the last one is on top
  /// The zone under `px` (window pixels), or None when the press belongs to the game.
  AdTap tapAt(Vec2 px) const;
};

/// The ad layer for a window of `width` x `height` pixels; empty when no ad shows.
AdLayer layoutAds(Runtime& runtime, int width, int height);
/// The player let go on `tap`: closes, skips or taps the ad on top (banner and backdrop: nothing).
void tapAd(Runtime& runtime, AdTap tap);
/// A video on top that has played its whole length ends as watched: the player waited for it.
void finishWatchedVideo(Runtime& runtime);

}  // namespace mt::desktop
