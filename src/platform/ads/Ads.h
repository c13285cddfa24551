#pragma once
// The ad services of the running engine. They are the local simulated networks (see
// SimulatedAds.h); this is the one place that would hand out real ones instead.
#include "platform/ads/AdNetwork.h"
#include "platform/ads/InterstitialNetwork.h"
#include "platform/ads/VideoAdService.h"

namespace mt {

struct Ads {
  /// The banner and interstitial network.
  static AdNetwork& network();
  /// The second interstitial network.
  static InterstitialNetwork& secondNetwork();
  /// The video ad service (plain and rewarded placements).
  static VideoAdService& video();
};

}  // namespace mt
