/*
 * Drives the simulated ad service without a window and checks what interstitials, videos and
 * banners report, and when. An ad is loaded, shown, then ended by the test or by its own length;
 * callbacks append words to `events`, whose content and order are compared. Showing and ending
 * change the screen at once, but the callbacks come only when a later frame runs, so tests run
 * frames before they compare. The service belongs to the runner, so settings last for one test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/AdSimulator.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/inspect/Inspect.h"

using mt::SimulatedAds;
using Ending = SimulatedAds::Ending;
using Result = mt::VideoAdService::ShowResult;
using Events = std::vector<std::string>;

namespace {

/// 64 frames are exactly one second.
constexpr double kFrame = 1.0 / 64.0;

// A frame of 1/64 second is exact in binary, so sums of frames carry no rounding and a delay of
// 0.5 seconds is exactly 32 frames.
struct Ads : ::testing::Test {
  mt::HeadlessRunner runner{3, kFrame};
  SimulatedAds& ads = runner.runtime().service<SimulatedAds>();
  Events events;

  // These settings make the outcome certain: each load is filled, and a shown ad stays until the
  // test ends it. Tests that need chance, failure or automatic closing change them first.
  Ads() {
    ads.settings.loadSeconds = 0.5f;
    ads.settings.fillRate = 1;
    ads.settings.autoClose = false;
    ads.settings.videoPlacements = {"bonus"};
  }
  double now() { return runner.runtime().time(); }

  /// An interstitial of the first network that records its callbacks in `events`.
  std::shared_ptr<mt::InterstitialAd> interstitial() {
    auto ad = ads.network().createInterstitial("placement");
    ad->onLoaded = [this] { events.push_back("loaded"); };
    ad->onFailed = [this](const std::string& e) { events.push_back("failed: " + e); };
    ad->onImpression = [this] { events.push_back("impression"); };
    ad->onClicked = [this] { events.push_back("clicked"); };
    ad->onClosed = [this] { events.push_back("closed"); };
    ad->onActivityDestroyed = [this] { events.push_back("destroyed"); };
    return ad;
  }
  std::shared_ptr<mt::InterstitialAd> loadedInterstitial() {
    auto ad = interstitial();
    ad->load();
    // Runs for exactly the load delay, then forgets "loaded", so that callers see only what
    // happens from the show onwards.
    runner.runFor(0.5);
    events.clear();
    return ad;
  }
  /// Shows a video of `placement` and records its result in `events`.
  void showVideo(const std::string& placement) {
    ads.video().show(placement, [this](Result r) {
      events.push_back(r == Result::Finished ? "finished" : r == Result::Skipped ? "skipped" : "failed");
    });
  }
};

}  // namespace

TEST_F(Ads, LoadAnswersAfterItsDelayFilledByTheRateOrFailedOnRequest) {
  struct Case {
    float fillRate;
    bool failNext;
    std::string answer;
  };
  for (const Case& c : {Case{1, false, "loaded"}, Case{0, false, "failed: No fill"},
                        Case{1, true, "failed: Simulated load failure"}}) {
    SCOPED_TRACE(c.answer);
    events.clear();
    ads.settings.fillRate = c.fillRate;
    // The fill rate is 1 in this case, so the failure can only come from the request.
    if (c.failNext) ads.failNextLoads();
    auto ad = interstitial();
    double asked = now();
    ad->load();
    // After 31 frames there must be no answer yet; frame 32 brings it.
    runner.runFor(0.5 - kFrame);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ad->isValid());
    runner.runFrames(1);
    EXPECT_DOUBLE_EQ(now() - asked, 0.5);
    EXPECT_EQ(events, Events{c.answer});
    EXPECT_EQ(ad->isValid(), c.answer == "loaded");
  }
}

TEST(AdFills, DrawFromTheEngineRandomSoASeedReplaysThem) {
  // Turns one seed into a string with a character per answer. No load delay and one frame per ad
  // let each answer arrive while its ad, a local of the loop, still exists.
  auto fills = [](uint64_t seed) {
    mt::HeadlessRunner r(seed, kFrame);
    auto& sim = r.runtime().service<SimulatedAds>();
    sim.settings.fillRate = 0.5f;
    sim.settings.loadSeconds = 0;
    std::string out;
    for (int i = 0; i < 64; ++i) {
      auto ad = sim.network().createInterstitial("p");
      ad->onLoaded = [&] { out += '1'; };
      ad->onFailed = [&](const std::string&) { out += '0'; };
      ad->load();
      r.runFrames(1);
    }
    return out;
  };
  std::string a = fills(11);
  EXPECT_EQ(a, fills(11));
  EXPECT_NE(a, fills(12));
  long filled = std::count(a.begin(), a.end(), '1');
  // At a rate of 0.5 the expected count is 32 of 64 with a standard deviation of 4, so the limits
  // lie four deviations away. The seed is fixed, so the result does not vary between runs.
  EXPECT_GT(filled, 16);
  EXPECT_LT(filled, 48);
}

TEST_F(Ads, ShownInterstitialStaysUntilThePlayerEndsItAndReportsFromTheNextFrame) {
  struct Case {
    std::string name;
    std::function<void()> act;
    Events after;
  };
  const std::vector<Case> cases = {
      {"closed", [&] { ads.end(Ending::Close); }, {"closed", "destroyed"}},
      {"tapped, then closed",
       [&] {
         ads.click();
         ads.end(Ending::Close);
       },
       {"clicked", "closed", "destroyed"}},
      {"torn down without a close", [&] { ads.tearDown(); }, {"destroyed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new ad, because one that has been shown cannot be shown again.
    auto ad = loadedInterstitial();
    ad->show();
    EXPECT_FALSE(ad->isValid());  // shown at most once
    ASSERT_EQ(ads.onScreen().size(), 1u);
    EXPECT_EQ(ads.onScreen()[0].kind, SimulatedAds::OnScreen::Kind::Interstitial);
    // The ad is on screen already, but its impression is reported only once a frame runs.
    EXPECT_TRUE(events.empty());
    runner.runFor(30);  // nobody closes it: it stays
    EXPECT_EQ(events, Events{"impression"});
    ASSERT_EQ(ads.onScreen().size(), 1u);

    events.clear();
    c.act();
    EXPECT_TRUE(ads.onScreen().empty());
    // Ending clears the screen inside the call and leaves the callbacks for the next frame, so
    // calling code is not re-entered.
    EXPECT_TRUE(events.empty());
    runner.runFrames(1);
    // A tap does not close the ad, and a teardown reports "destroyed" without "closed".
    EXPECT_EQ(events, c.after);
    events.clear();
    ad->show();
    EXPECT_TRUE(ads.onScreen().empty());
  }
}

TEST_F(Ads, WithoutAWindowShownAdsEndByThemselvesAfterTheirLength) {
  ads.settings.autoClose = true;
  // Must come before loadedInterstitial(): the half second that one runs is also the time the
  // video needs to load.
  ads.video().initialize("game");
  auto ad = loadedInterstitial();
  ad->show();
  showVideo("bonus");
  ASSERT_EQ(ads.onScreen().size(), 2u);
  runner.runFor(5 - kFrame);
  EXPECT_EQ(events, Events{"impression"});
  // The frame before was one short of five seconds. Two frames leave room to reach the end and to
  // deliver the callbacks. The video was shown last and is expected to report first.
  runner.runFrames(2);
  EXPECT_EQ(events, (Events{"impression", "finished", "closed", "destroyed"}));
  EXPECT_TRUE(ads.onScreen().empty());
}

TEST_F(Ads, VideoResultFollowsHowItEnds) {
  struct Case {
    std::string name;
    std::function<void()> act;
    std::string result;
  };
  // A plain close counts as a skip, while a teardown counts as a failure, so only Finish yields
  // "finished".
  const std::vector<Case> cases = {
      {"finished", [&] { ads.end(Ending::Finish); }, "finished"},
      {"skipped", [&] { ads.end(Ending::Skip); }, "skipped"},
      {"closed", [&] { ads.end(Ending::Close); }, "skipped"},
      {"torn down", [&] { ads.tearDown(); }, "failed"},
  };
  ads.video().initialize("game");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    runner.runFor(0.5);  // the next video of the placement has loaded
    ASSERT_TRUE(ads.video().isReady("bonus"));
    showVideo("bonus");
    // Showing uses up the loaded video, which is why each pass of the loop waits again before it
    // asks for one.
    EXPECT_FALSE(ads.video().isReady("bonus"));
    ASSERT_EQ(ads.onScreen().size(), 1u);
    EXPECT_EQ(ads.onScreen()[0].label, "Video bonus");
    EXPECT_FLOAT_EQ(ads.onScreen()[0].skipAfter, 2.f);
    // One second is less than the two of skipAfter, yet the Skip case must still report "skipped":
    // end() does not wait for that delay.
    runner.runFor(1);
    c.act();
    runner.runFrames(1);
    EXPECT_EQ(events, Events{c.result});
  }
}

TEST_F(Ads, VideoNotReadyFailsOnTheNextFrameAndReadiesOnceLoaded) {
  showVideo("bonus");  // not initialized
  // Even an immediate failure is not reported from inside show(), so callers can rely on the
  // result coming later.
  EXPECT_TRUE(events.empty());
  runner.runFrames(1);
  EXPECT_EQ(events, Events{"failed"});
  EXPECT_TRUE(ads.onScreen().empty());

  ads.video().initialize("game");
  // Initializing only starts the load; readiness follows after the delay of half a second.
  EXPECT_FALSE(ads.video().isReady());
  runner.runFor(0.5);
  EXPECT_TRUE(ads.video().isReady());
  EXPECT_TRUE(ads.video().isReady("bonus"));
  // A placement that is not in videoPlacements does not become ready, even when another one is.
  EXPECT_FALSE(ads.video().isReady("unknown"));
}

TEST_F(Ads, CallbacksStopWhenTheAdIsDisposedOrItsObjectIsGone) {
  mt::Object& owner = runner.scene().create("owner");
  auto registered = interstitial();
  registered->registerWith(owner);
  registered->load();
  auto disposed = interstitial();
  disposed->load();
  disposed->dispose();
  // Both loads are still pending here. The `registered` pointer keeps its ad in existence, so its
  // silence must come from the destroyed owner and not from a freed ad.
  mt::destroy(owner);
  runner.runFor(1);
  EXPECT_TRUE(events.empty());
}

TEST_F(Ads, BannerShowsOnceLoadedWhereItWasLastPlaced) {
  auto banner = ads.network().createBanner("banner", mt::BannerSize{50});
  int impressions = 0;
  banner->onImpression = [&] { ++impressions; };
  // The callback captures the pointer by reference. A copy would make the banner own itself
  // through its own callback.
  banner->onLoaded = [&] { banner->show(mt::BannerPosition::Bottom); };
  banner->load();
  EXPECT_EQ(ads.banner(), nullptr);
  runner.runFor(0.5);
  ASSERT_NE(ads.banner(), nullptr);
  EXPECT_EQ(ads.banner()->position, mt::BannerPosition::Bottom);
  EXPECT_EQ(ads.banner()->height, 50);
  // A number instead of a named position switches the banner to Custom and is kept as its offset.
  banner->show(100.f);
  EXPECT_EQ(ads.banner()->position, mt::BannerPosition::Custom);
  EXPECT_FLOAT_EQ(ads.banner()->offset, 100.f);
  runner.runFrames(1);
  EXPECT_EQ(impressions, 1);  // moving it is not a new impression
  banner->dispose();
  EXPECT_FALSE(banner->alive());
  EXPECT_EQ(ads.banner(), nullptr);
}

TEST_F(Ads, SimulatorPublishesTheSettingsAndEndsTheAdOnTop) {
  mt::inspect::Registry::instance().add(mt::AdSimulator::describe());  // as the game's install step does
  const auto* info = mt::inspect::Registry::instance().find("AdSimulator");
  ASSERT_NE(info, nullptr);
  auto& sim = runner.scene().create("sim").add<mt::AdSimulator>();
  // Sets a field by its published name and returns whether the value was accepted. The name must
  // exist, since the lookup result is used unchecked.
  auto set = [&](const char* field, mt::inspect::Value v) { return info->field(field)->set(&sim, v); };
  EXPECT_TRUE(set("fillRate", mt::inspect::Value::ofReal(0.25)));
  EXPECT_FLOAT_EQ(ads.settings.fillRate, 0.25f);
  // Values outside a field's range are refused: 1.5 is above a rate's limit of 1, and -1 is below
  // the least load time.
  EXPECT_FALSE(set("fillRate", mt::inspect::Value::ofReal(1.5)));
  EXPECT_FALSE(set("loadSeconds", mt::inspect::Value::ofReal(-1)));
  EXPECT_TRUE(set("autoClose", mt::inspect::Value::ofBool(false)));
  EXPECT_FALSE(ads.settings.autoClose);
  // A whole number is accepted for a real field. It also restores the rate to 1; with the 0.25 set
  // above, the video below might not load.
  EXPECT_TRUE(set("fillRate", mt::inspect::Value::ofInt(1)));

  ads.video().initialize("game");
  runner.runFor(0.5);
  showVideo("bonus");
  // Read without an object, so the getter has to take the list from the running service and not
  // from a component.
  mt::inspect::Value onScreen = info->field("onScreen")->get(nullptr);
  ASSERT_EQ(onScreen.asList().size(), 1u);
  EXPECT_EQ(onScreen.asList()[0].asString(), "Video bonus");
  EXPECT_EQ(info->field("banner")->get(nullptr).kind(), mt::inspect::Kind::Null);
  info->operation("SkipAd")->call(&sim);
  runner.runFrames(1);
  EXPECT_EQ(events, Events{"skipped"});

  info->operation("FailNextLoad")->call(&sim);
  // The rate is 1 again, so only the requested failure can stop this load. Checking the last event
  // is enough because "skipped" is still in the list.
  auto ad = interstitial();
  ad->load();
  runner.runFor(0.5);
  EXPECT_EQ(events.back(), "failed: Simulated load failure");
}
