#pragma once
// The ad manager: the game's one way to the ad services. It places the banner on its first
// frame, loads interstitials of the first network on demand (and the next one after each
// close), and offers three show operations: ShowInterstitial, ShowCB and ShowVideoAd. One
// instance lives for the whole run, kept across scene loads; a later copy removes itself.
//
// Callers use it without testing that it exists: FBAdsManager::instance->ShowCB();
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Pointer.h"

namespace mt::inspect {
struct ClassInfo;
}

class FBAdsManager : public mt::Behaviour {
 public:
  /// A turn of the screen moves the banner at once, also while the match is paused.
  FBAdsManager() { layoutWhilePaused = true; }
  // --- Fields in the designer's order. ---------------------------------------------------------
  /// The one live ad manager; set when the first one is created.
  static mt::Ref<FBAdsManager> instance;
  /// The current banner; none until LoadBanner.
  std::shared_ptr<mt::BannerAd> adView;
  /// The position this manager last applied to the banner.
  mt::BannerPosition currentAdViewPosition = mt::BannerPosition::Custom;
  /// Orientation seen when the banner was last placed; none before that.
  std::optional<mt::ScreenOrientation> currentScreenOrientation;
  /// The interstitial being loaded or shown.
  std::shared_ptr<mt::InterstitialAd> interstitialAd;
  /// An interstitial has loaded and has not been shown yet.
  bool isLoaded = false;
  /// The current interstitial was closed by the player.
  bool didClose = false;
  /// Banner placement identifier of the first network (a setting).
  std::string BANNER_ID;
  /// Where the banner is shown; None means no banner at all.
  mt::BannerPosition BannerAdPosition = mt::BannerPosition::Bottom;
  /// Interstitial placement identifier of the first network (a setting).
  std::string INSTERTIAL_ID;
  /// Game identifier of the video ad service (a setting).
  std::string VideoAdID;

  // --- Operations. -----------------------------------------------------------------------------
  /// Shows the loaded interstitial of the first network; with none loaded, starts a load and
  /// shows nothing.
  void ShowInterstitial();
  /// Shows the second network's cached interstitial; with none cached, asks it to cache one and
  /// falls back to ShowInterstitial.
  void ShowCB();
  /// Shows a plain video if the video service has one ready; otherwise nothing.
  void ShowVideoAd();
  /// Creates and loads the banner; it shows at BannerAdPosition once loaded.
  void LoadBanner();
  /// Creates and loads an interstitial of the first network.
  void LoadInterstitial();
  /// Moves the banner to `adPosition` (custom: 100 points below the top).
  void SetAdViewPosition(mt::BannerPosition adPosition);

  /// Where the banner is on the screen canvas: its lower and upper edge, reference pixels from
  /// the canvas's bottom; nothing while no banner is on the screen.
  struct Strip {
    float low, high;
  };
  static std::optional<Strip> bannerStrip();

  void awake() override;
  void start() override;
  void update() override;
  void onRectSizeChanged() override;
  void onDestroy() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
