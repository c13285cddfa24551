/*
 * Checks how ads cover the game window: which zones layoutAds reports for whatever is showing, and
 * what a press routed through InputRouter does to them. The fixture's runtime is shared by the
 * simulated networks, the router and the layout, so an ad shown through the networks turns up in
 * the next layout. A test first loads an ad, runs the clock for the load time, shows it, and only
 * then looks up a zone to tap. Window pixels count upwards from the bottom edge.
 */
#include <gtest/gtest.h>

#include "desktop/AdOverlay.h"
#include "desktop/InputRouter.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/HeadlessRunner.h"

using namespace mt;
using namespace mt::desktop;
using Result = VideoAdService::ShowResult;

namespace {

/// A 540 x 960 window over simulated networks whose ads stay until the player ends them.
struct Window : ::testing::Test {
  // Half a second, the load time set below, is exactly 32 of these frames.
  HeadlessRunner runner{3, 1.0 / 64.0};
  Runtime& rt = runner.runtime();
  SimulatedAds& ads = rt.service<SimulatedAds>();
  UiState ui;
  InputRouter input{rt, ui, nullptr};
  std::vector<Result> results;

  Window() {
    ads.settings.loadSeconds = 0.5f;
    ads.settings.fillRate = 1;
    ads.settings.autoClose = false;
    input.setWindowSize(540, 960, 540, 960);
  }
  /// The centre of the zone a tap lands on, in window pixels.
  Vec2 centreOf(AdTap tap) {
    // The layout is made afresh on each call, as the zones change with what is on screen.
    for (const AdLayer::Zone& z : layoutAds(rt, 540, 960).zones)
      if (z.tap == tap) return (z.min + z.max) * 0.5f;
    ADD_FAILURE() << "no zone for that tap";
    return Vec2(-1);
  }
  void tap(Vec2 at) {
    // Both halves of the tap reach the router before the one frame that follows.
    input.press(at);
    input.release(at);
    runner.runFrames(1);
  }
  void showVideo() {
    ads.video().initialize("game");
    runner.runFor(0.5);
    // Results pile up across calls, so a second video adds to the list instead of replacing it.
    ads.video().show(VideoAdService::kDefaultPlacement, [this](Result r) { results.push_back(r); });
  }
};

}  // namespace

TEST_F(Window, ShownAdTakesEveryPressAndItsCloseButtonClosesIt) {
  auto ad = ads.network().createInterstitial("p");
  bool closed = false, clicked = false;
  ad->onClosed = [&] { closed = true; };
  ad->onClicked = [&] { clicked = true; };
  ad->load();
  runner.runFor(0.5);
  ad->show();

  input.press({20, 20});  // the backdrop: nothing for the game
  runner.runFrames(1);
  EXPECT_FALSE(rt.pointer().held());
  input.release({20, 20});
  tap(centreOf(AdTap::Ad));
  EXPECT_TRUE(clicked);
  // Clicking the ad must not close it.
  EXPECT_EQ(ads.onScreen().size(), 1u);

  tap(centreOf(AdTap::Close));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ads.onScreen().empty());
  input.press({20, 20});  // with the ad gone the press steers again
  runner.runFrames(1);
  EXPECT_TRUE(rt.pointer().held());
}

TEST_F(Window, VideoOffersSkipAfterTwoSecondsAndEndsWatchedAtItsEnd) {
  showVideo();
  EXPECT_EQ(layoutAds(rt, 540, 960).tapAt(Vec2(-1)), AdTap::None);
  for (const AdLayer::Zone& z : layoutAds(rt, 540, 960).zones) EXPECT_NE(z.tap, AdTap::Skip);
  runner.runFor(2);
  tap(centreOf(AdTap::Skip));
  EXPECT_EQ(results, std::vector<Result>{Result::Skipped});

  showVideo();
  runner.runFor(ads.settings.videoSeconds);
  finishWatchedVideo(rt);
  runner.runFrames(1);
  EXPECT_EQ(results, (std::vector<Result>{Result::Skipped, Result::Finished}));
}

TEST_F(Window, CloseAndSkipAreThumbSizedUprightAndTurned) {
  auto ad = ads.network().createInterstitial("p");
  ad->load();
  runner.runFor(0.5);
  ad->show();
  // Phones of 420 dots an inch, upright and turned: 48 dp is 126 pixels.
  struct Screen {
    int w, h;
  } screens[] = {{1080, 1920}, {1080, 2340}, {1920, 1080}, {2340, 1080}};
  auto expectThumbSized = [&](AdTap tap, const char* what) {
    for (const Screen& sc : screens) {
      int found = 0;
      for (const AdLayer::Zone& z : layoutAds(rt, sc.w, sc.h).zones)
        if (z.tap == tap) {
          // The shorter side is measured, so a zone that is long but thin fails.
          EXPECT_GE(std::min(z.max.x - z.min.x, z.max.y - z.min.y), 126.f)
              << what << ", " << sc.w << "x" << sc.h;
          ++found;
        }
      // Without this count a missing button would pass, as the loop would have compared nothing.
      EXPECT_EQ(found, 1) << what << ", " << sc.w << "x" << sc.h;
    }
  };
  expectThumbSized(AdTap::Close, "close");
  // The router still works in a 540 x 960 window; the other sizes were only laid out.
  tap(centreOf(AdTap::Close));
  showVideo();
  runner.runFor(2);
  expectThumbSized(AdTap::Skip, "skip");
}

TEST_F(Window, BannerStripSitsWhereTheNetworkPlacedItAndKeepsItsPresses) {
  auto banner = ads.network().createBanner("b", BannerSize{50});
  banner->load();
  runner.runFor(0.5);
  struct Case {
    BannerPosition where;
    float offset;
    float top;  // window pixels: 960 tall is 1.5 pixels per point
  };
  // The strip is 50 points, 75 pixels, tall. A custom offset counts down from the top: 100 points
  // are 150 pixels, and 960 - 150 = 810.
  for (const Case& c : {Case{BannerPosition::Bottom, 0, 75}, Case{BannerPosition::Top, 0, 960},
                        Case{BannerPosition::Custom, 100, 810}}) {
    if (c.where == BannerPosition::Custom)
      banner->show(c.offset);
    else
      banner->show(c.where);
    AdLayer layer = layoutAds(rt, 540, 960);
    ASSERT_EQ(layer.zones.size(), 1u);
    EXPECT_FLOAT_EQ(layer.zones[0].max.y, c.top);
    EXPECT_FLOAT_EQ(layer.zones[0].max.y - layer.zones[0].min.y, 75);
    EXPECT_EQ(layer.tapAt({270, c.top - 10}), AdTap::Banner);
    // 85 below the top edge is 10 pixels past the 75 pixel strip.
    EXPECT_EQ(layer.tapAt({270, c.top - 85}), AdTap::None);
  }
}
