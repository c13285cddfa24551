/*
 * Runs the banner, the interstitials of two networks and a plain video behind one manager that
 * outlives scene loads. Once awake has settled which copy stays, start prepares the second
 * network, the video service and the banner. After that, callbacks of the ad handles drive the
 * state: isLoaded and didClose follow the interstitial from load to close, and closing one loads
 * the next. Each frame update fits the manager's rectangle to the screen, which leads a turn of
 * the screen to onRectSizeChanged and so to a new place for the banner.
 */
#include "shell/FBAdsManager.h"

#include "platform/ads/Ads.h"
#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"

using mt::Ads;
using mt::BannerPosition;
using mt::Debug;
using mt::InterstitialNetwork;

mt::Ref<FBAdsManager> FBAdsManager::instance;

namespace {

mt::ScreenOrientation screenOrientation() {
  return mt::Runtime::current().screen().orientation();
}

}  // namespace

void FBAdsManager::awake() {
  if (instance && instance.get() != this) {
    // A scene that holds an ad manager was opened again: the first one stays in charge.
    mt::destroy(*this);
  } else {
    instance = *this;
    // Without this, loading a scene would destroy the manager, and onDestroy would take the banner
    // down with it.
    mt::keepAcrossLoads(object());
  }
  // A later copy reaches this line too; the test keeps the network from being initialized a second
  // time.
  if (!Ads::network().isInitialized()) Ads::network().initialize();
}

// Has the second network cache an interstitial, so that the first ShowCB can find one ready. The
// first network gets no such request here: its first load starts when ShowInterstitial finds
// nothing loaded.
void FBAdsManager::start() {
  InterstitialNetwork& second = Ads::secondNetwork();
  if (!second.hasInterstitial(InterstitialNetwork::kDefaultLocation))
    second.cacheInterstitial(InterstitialNetwork::kDefaultLocation);
  if (!Ads::video().isInitialized()) Ads::video().initialize(VideoAdID);
  if (BannerAdPosition != BannerPosition::None) LoadBanner();
}

void FBAdsManager::update() {
  // The manager's rectangle covers the screen, so a resize of the window reaches
  // onRectSizeChanged the frame it happens.
  if (auto* rect = object().get<mt::RectTransform>()) {
    const mt::Screen& screen = mt::Runtime::current().screen();
    rect->setSize({float(screen.width), float(screen.height)});
  }
}

void FBAdsManager::LoadBanner() {
  // A repeated call replaces the banner, so the old one is disposed while adView still points to
  // it.
  if (adView && adView->alive()) adView->dispose();
  adView = Ads::network().createBanner(BANNER_ID, mt::BannerSize{50});
  adView->registerWith(object());
  currentAdViewPosition = BannerPosition::Custom;

  // The callback holds a Ref and not `this`, and tests it first, so a load that finishes after the
  // manager is gone changes nothing.
  mt::Ref<FBAdsManager> self(*this);
  adView->onLoaded = [self] {
    FBAdsManager* m = self.get();
    if (!m || !m->adView) return;
    // onRectSizeChanged compares against this value, so a later resize that keeps the orientation
    // leaves the banner where it was shown.
    m->currentScreenOrientation = screenOrientation();
    // Shown where the designer asked; currentAdViewPosition keeps saying custom, so a turn of
    // the screen moves the banner to the custom offset (the HUD makes room wherever it is).
    m->adView->show(m->BannerAdPosition);
    (void)m->adView->isValid();
  };
  adView->onFailed = [](const std::string&) {};
  adView->onImpression = [] {};
  adView->onClicked = [] {};
  adView->load();
}

std::optional<FBAdsManager::Strip> FBAdsManager::bannerStrip() {
  // The network's screen is 640 points tall, whatever its pixels.
  constexpr float kScreenPoints = 640;
  FBAdsManager* ads = instance.get();
  if (!ads || !ads->adView || !mt::Runtime::exists()) return std::nullopt;
  // The place is measured in points down from the top, the strip in reference pixels up from the
  // bottom. On a canvas 1920 high a point is 3 pixels: a banner with top 590 and height 50 gives
  // low = 1920 - 640 * 3 = 0 and high = 1920 - 590 * 3 = 150.
  std::optional<mt::BannerPlace> place = ads->adView->place();
  if (!place) return std::nullopt;
  const mt::Screen& screen = mt::Runtime::current().screen();
  const float height = mt::screenCanvasSize(screen.width, screen.height).y;
  const float perPoint = height / kScreenPoints;
  return Strip{height - (place->top + place->height) * perPoint, height - place->top * perPoint};
}

void FBAdsManager::onRectSizeChanged() {
  if (!adView || !adView->alive()) return;
  mt::ScreenOrientation now = screenOrientation();
  // Only a change of orientation moves the banner. A window that goes from 1080 x 1920 to 540 x
  // 960 stays portrait and stops here; one that goes to 1920 x 1080 continues.
  if (currentScreenOrientation == now) return;
  SetAdViewPosition(currentAdViewPosition);
  currentScreenOrientation = now;
}

// Each case that shows the banner also records its position, because the next turn of the screen
// applies the recorded one again. After a call with Top, for example, a turn keeps the banner at
// the top.
void FBAdsManager::SetAdViewPosition(BannerPosition adPosition) {
  if (!adView) return;
  switch (adPosition) {
    case BannerPosition::Custom:
      adView->show(100.0f);  // points below the top of the screen
      currentAdViewPosition = BannerPosition::Custom;
      break;
    case BannerPosition::Bottom:
      adView->show(BannerPosition::Bottom);
      currentAdViewPosition = BannerPosition::Bottom;
      break;
    case BannerPosition::Top:
      adView->show(BannerPosition::Top);
      currentAdViewPosition = BannerPosition::Top;
      break;
    case BannerPosition::None:
      break;
  }
}

// Called by ShowInterstitial when nothing is loaded and by onClosed for the following ad. The
// callbacks are attached before load(), so that no result of the load can be missed.
void FBAdsManager::LoadInterstitial() {
  // A handle stored before is not disposed here; the network lets it go when it is done.
  interstitialAd = Ads::network().createInterstitial(INSTERTIAL_ID);
  interstitialAd->registerWith(object());

  mt::Ref<FBAdsManager> self(*this);
  interstitialAd->onLoaded = [self] {
    FBAdsManager* m = self.get();
    if (!m) return;
    Debug::log("Interstitial ad loaded.");
    // From here on ShowInterstitial shows the ad instead of loading one. didClose starts afresh,
    // since it still tells of the ad before.
    m->isLoaded = true;
    m->didClose = false;
    if (m->interstitialAd) (void)m->interstitialAd->isValid();
  };
  // A failure starts no new attempt by itself: while isLoaded is false, the next ShowInterstitial
  // loads again.
  interstitialAd->onFailed = [](const std::string& error) {
    Debug::log("Interstitial ad failed to load with error: " + error);
  };
  interstitialAd->onImpression = [] { Debug::log("Interstitial ad logged impression."); };
  interstitialAd->onClicked = [] { Debug::log("Interstitial ad clicked."); };
  interstitialAd->onClosed = [self] {
    FBAdsManager* m = self.get();
    if (!m) return;
    Debug::log("Interstitial ad did close.");
    m->didClose = true;
    // The dispose has to come before LoadInterstitial, which puts the new handle in
    // interstitialAd; in the other order the new ad would be disposed.
    if (m->interstitialAd) m->interstitialAd->dispose();
    m->LoadInterstitial();  // the next one is ready by the next request
  };
  interstitialAd->onActivityDestroyed = [self] {
    FBAdsManager* m = self.get();
    // After a normal close didClose is already true, and the end of the activity needs no message.
    if (!m || m->didClose) return;
    Debug::log("Interstitial activity destroyed without being closed first.");
    Debug::log("Game should resume.");
  };
  interstitialAd->load();
}

void FBAdsManager::ShowInterstitial() {
  if (!isLoaded) {
    LoadInterstitial();
    return;
  }
  interstitialAd->show();
  // A loaded ad serves one show. The flag rises again when onLoaded runs for the next ad.
  isLoaded = false;
}

// With nothing cached, the second network is asked to cache for a later call and the first one
// gets its turn now. If that one has nothing loaded either, this call shows no ad but has started
// a load on both.
void FBAdsManager::ShowCB() {
  InterstitialNetwork& second = Ads::secondNetwork();
  if (second.hasInterstitial(InterstitialNetwork::kDefaultLocation)) {
    second.showInterstitial(InterstitialNetwork::kDefaultLocation);
  } else {
    second.cacheInterstitial(InterstitialNetwork::kDefaultLocation);
    ShowInterstitial();
  }
}

void FBAdsManager::ShowVideoAd() {
  // Normally start has done this already; the test makes the call work before that as well.
  if (!Ads::video().isInitialized()) Ads::video().initialize(VideoAdID);
  if (Ads::video().isReady()) Ads::video().show();
}

void FBAdsManager::onDestroy() {
  // The banner may already have been disposed, so it is asked whether it is alive; either handle
  // is null if its load was never started.
  if (adView && adView->alive()) adView->dispose();
  Debug::log("AdViewTest was destroyed!");
  if (interstitialAd) interstitialAd->dispose();
  Debug::log("InterstitialAdTest was destroyed!");
}

// --- Published fields ----------------------------------------------------------------------------

const mt::inspect::ClassInfo& FBAdsManager::describe() {
  using mt::inspect::Value;
  // Built once, on the first call, and shared by all later ones; the setter added below is
  // therefore part of the description from the start.
  static const mt::inspect::ClassInfo info = [] {
    auto built =
        mt::inspect::ClassBuilder<FBAdsManager>("FBAdsManager")
            .staticField("instance", &FBAdsManager::instance)
            .computed("adView",
                      [](const FBAdsManager& m) { return Value::ofBool(m.adView && m.adView->alive()); })
            .computed("currentAdViewPosition",
                      [](const FBAdsManager& m) {
                        return Value::ofString(mt::bannerPositionName(m.currentAdViewPosition));
                      })
            .computed("currentScreenOrientation",
                      [](const FBAdsManager& m) {
                        // Null until a banner has loaded or a resize has placed one.
                        if (!m.currentScreenOrientation) return Value::null();
                        return Value::ofString(*m.currentScreenOrientation == mt::ScreenOrientation::Landscape
                                                   ? "landscape"
                                                   : "portrait");
                      })
            .computed("interstitialAd",
                      [](const FBAdsManager& m) { return Value::ofBool(m.interstitialAd != nullptr); })
            .field("isLoaded", &FBAdsManager::isLoaded)
            .field("didClose", &FBAdsManager::didClose)
            .field("BANNER_ID", &FBAdsManager::BANNER_ID)
            .computed("BannerAdPosition",
                      [](const FBAdsManager& m) {
                        return Value::ofString(mt::bannerPositionName(m.BannerAdPosition));
                      })
            .field("INSTERTIAL_ID", &FBAdsManager::INSTERTIAL_ID)
            .field("VideoAdID", &FBAdsManager::VideoAdID)
            .op("ShowInterstitial", &FBAdsManager::ShowInterstitial)
            .op("ShowCB", &FBAdsManager::ShowCB)
            .op("ShowVideoAd", &FBAdsManager::ShowVideoAd)
            .op("LoadBanner", &FBAdsManager::LoadBanner)
            .op("LoadInterstitial", &FBAdsManager::LoadInterstitial)
            .build();
    // The banner position reads and writes by name (custom, top, bottom, none).
    for (mt::inspect::Field& f : built.fields)
      if (f.name == "BannerAdPosition") {
        f.writable = true;
        // Anything but a string, or a name that stands for no position, returns false and leaves
        // the field alone. A valid name changes only the field: the banner itself follows when the
        // next one loads, as onLoaded reads the field then.
        f.set = [](mt::Behaviour* self, const Value& v) {
          if (v.kind() != mt::inspect::Kind::String) return false;
          auto* m = dynamic_cast<FBAdsManager*>(self);
          std::optional<BannerPosition> p = mt::bannerPositionNamed(v.asString());
          if (!p) return false;
          m->BannerAdPosition = *p;
          return true;
        };
      }
    return built;
  }();
  return info;
}
