#pragma once
// The banner and interstitial ad network (the first network). Ads are handles created by the
// network; their callbacks arrive on the main thread from the frame loop, never from inside a
// call the game makes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mt {

class Object;

/// Where the network places a banner: at a vertical offset (custom), the top, the bottom, or
/// nowhere at all (none).
enum class BannerPosition { Custom, Top, Bottom, None };

/// "custom", "top", "bottom" or "none", as settings write them.
inline const char* bannerPositionName(BannerPosition p) {
  switch (p) {
    case BannerPosition::Custom:
      return "custom";
    case BannerPosition::Top:
      return "top";
    case BannerPosition::Bottom:
      return "bottom";
    case BannerPosition::None:
      break;
  }
  return "none";
}
/// The position a setting names; nothing for a name that is none of the four.
inline std::optional<BannerPosition> bannerPositionNamed(std::string_view name) {
  for (BannerPosition p :
       {BannerPosition::Custom, BannerPosition::Top, BannerPosition::Bottom, BannerPosition::None})
    if (name == bannerPositionName(p)) return p;
  return std::nullopt;
}

/// The network's banner size: full width, `height` in the network's own unit (a point; the
/// screen is taken as 640 points tall).
struct BannerSize {
  int height = 50;
};

/// Where a banner stands on the screen, in the network's points (the screen is 640 points tall).
struct BannerPlace {
  float top = 0;      ///< its top edge, points below the top of the screen
  float height = 50;  ///< points
};

/// A banner of the first network.
class BannerAd {
 public:
  virtual ~BannerAd() = default;

  std::function<void()> onLoaded;
  std::function<void(const std::string& error)> onFailed;
  std::function<void()> onImpression;
  std::function<void()> onClicked;

  /// Ties the callbacks to `owner`: none is delivered once that object is gone.
  virtual void registerWith(Object& owner) = 0;
  /// Starts loading; onLoaded or onFailed follows.
  virtual void load() = 0;
  /// Shows the banner at the top or the bottom (Custom and None are ignored here).
  virtual void show(BannerPosition position) = 0;
  /// Shows the banner `offset` points below the top of the screen.
  virtual void show(float offset) = 0;
  /// Loaded and not disposed.
  virtual bool isValid() const = 0;
  /// Takes the banner off the screen for good; no callback follows.
  virtual void dispose() = 0;
  /// Not disposed yet.
  virtual bool alive() const = 0;
  /// Where the banner stands now; nothing while it is not on the screen.
  virtual std::optional<BannerPlace> place() const = 0;
};

/// A full-screen interstitial of the first network; shown at most once.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;

  std::function<void()> onLoaded;
  std::function<void(const std::string& error)> onFailed;
  std::function<void()> onImpression;
  std::function<void()> onClicked;
  /// The player closed the ad.
  std::function<void()> onClosed;
  /// The ad's screen went away (after a close, or torn down without one).
  std::function<void()> onActivityDestroyed;

  /// Ties the callbacks to `owner`: none is delivered once that object is gone.
  virtual void registerWith(Object& owner) = 0;
  /// Starts loading; onLoaded or onFailed follows.
  virtual void load() = 0;
  /// Puts the ad on screen if it has loaded and was not shown before; otherwise nothing.
  virtual void show() = 0;
  /// Loaded, not shown yet and not disposed.
  virtual bool isValid() const = 0;
  /// Lets go of the ad; no callback follows.
  virtual void dispose() = 0;
};

/// The first network: banners and interstitials by placement identifier.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual bool isInitialized() const = 0;
  virtual void initialize() = 0;
  /// A new banner for `placementId`; the caller holds the handle.
  virtual std::shared_ptr<BannerAd> createBanner(const std::string& placementId, BannerSize size) = 0;
  /// A new interstitial for `placementId`; the caller holds the handle.
  virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& placementId) = 0;
};

}  // namespace mt
