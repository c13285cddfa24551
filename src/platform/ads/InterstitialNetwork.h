#pragma once
// The second interstitial network: one cached interstitial per named location.
#include <string>

namespace mt {

class InterstitialNetwork {
 public:
  /// The network's predefined location.
  static constexpr const char* kDefaultLocation = "Default";

  virtual ~InterstitialNetwork() = default;
  /// An interstitial is cached at `location` and ready to show.
  virtual bool hasInterstitial(const std::string& location) const = 0;
  /// Asks for an interstitial to be cached at `location` (nothing if one is cached or coming).
  virtual void cacheInterstitial(const std::string& location) = 0;
  /// Shows the interstitial cached at `location`, which uses it up; nothing if none is cached.
  virtual void showInterstitial(const std::string& location) = 0;
};

}  // namespace mt
