#pragma once
// The match's HUD keeps off the ad banner wherever the banner stands: the panels that hang from
// the top edge move down, as one, below a banner in the upper half of the screen (at the top, or
// at its custom offset after the screen turned), and those that stand on the bottom edge move up
// above one in the lower half.
#include <optional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

/// Moves its panels by their layout offset only; their own positions stay as designed.
class BannerRoom : public mt::Behaviour {
 public:
  /// Panels hung from the top edge; moved together, so they keep their places among themselves.
  std::vector<mt::Ref<mt::Object>> fromTop;
  /// Panels standing on the bottom edge; moved together.
  std::vector<mt::Ref<mt::Object>> fromBottom;
  /// Gap kept between the banner and the panels, reference pixels.
  float margin = 12;

  void update() override;

  /// The banner's strip on the screen canvas: its lower and upper edges, reference pixels from
  /// the canvas's bottom; nothing while no banner is on the screen.
  struct Strip {
    float low, high;
  };
  static std::optional<Strip> bannerStrip();
};
