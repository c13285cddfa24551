// The ad manager's object in the game scene. Every load of the game scene brings one; the first
// of the run stays for good and the later copies give up their ad manager when created.
#include "platform/ads/AdSimulator.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/ui/Ui.h"
#include "progression/Reward2x.h"
#include "scenes/Game.h"
#include "shell/FBAdsManager.h"

namespace game {

void buildAdManager(mt::Scene& s, const town::TownData& t) {
  mt::Runtime& rt = mt::Runtime::current();
  auto& networks = rt.service<mt::SimulatedAds>();
  // The town's settings reach the simulated networks with the first ad manager of the run;
  // what automation sets later stands through every restart.
  if (!FBAdsManager::instance) {
    networks.settings.loadSeconds = t.ads.loadSeconds;
    networks.settings.fillRate = t.ads.fillRate;
    networks.settings.videoPlacements = {Reward2x::kPlacement};
  }

  mt::Object& o = s.create("AdManager");
  // A rectangle the size of the screen: its size changes tell the manager of a resize.
  auto& rect = o.add<mt::RectTransform>();
  rect.setSize({float(rt.screen().width), float(rt.screen().height)});
  auto& ads = o.add<FBAdsManager>();
  ads.BANNER_ID = t.ads.bannerId;
  ads.BannerAdPosition = mt::bannerPositionNamed(t.ads.bannerPosition).value_or(mt::BannerPosition::Bottom);
  ads.INSTERTIAL_ID = t.ads.interstitialId;
  ads.VideoAdID = t.ads.videoGameId;
  o.add<mt::AdSimulator>();
}

}  // namespace game
