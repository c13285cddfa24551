/*
 * Runs the ad manager against simulated ad networks in a headless engine and checks the ads on
 * screen, the log and the manager's own state. A test builds a World, creates the manager, runs
 * frames so that it starts and loads finish, then shows, clicks or ends ads. Reading the log
 * empties it, so a comparison covers just the lines written since the previous read. The last two
 * tests work with scene loading: one manager must survive reloads, and a restart must put up one
 * ad before the next scene is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/SimulatedAds.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/ui/Ui.h"
#include "scenes/Game.h"
#include "shell/FBAdsManager.h"
#include "support/MatchFixture.h"

using mt::BannerPosition;
using mt::SimulatedAds;
using Lines = std::vector<std::string>;

namespace {

// At 64 frames a second a half-second load takes exactly 32 frames, so running for 0.5 reaches its
// end without rounding error.
constexpr double kFrame = fixture::kExactFrame;

/// An engine with simulated networks that answer in half a second and always fill, whose ads
/// stay on screen until the test ends them.
struct World {
  explicit World(uint64_t seed = 5)
      : runner(seed, kFrame), networks(runner.runtime().service<SimulatedAds>()) {
    networks.settings.loadSeconds = 0.5f;
    networks.settings.fillRate = 1;
    networks.settings.autoClose = false;
  }
  // Must stay declared before networks: members are initialised in declaration order, and that
  // reference is obtained from this runner.
  mt::HeadlessRunner runner;
  SimulatedAds& networks;

  /// The ad manager's object as the game scene lays it out: a screen-sized rectangle and the
  /// manager with its settings.
  FBAdsManager& make(BannerPosition position) {
    // No frame runs in here, so the settings below are in place before the manager's first frame,
    // and a test can still act before that frame.
    mt::Scene::BuildScope scope(runner.scene());
    mt::Object& o = runner.scene().create("AdManager");
    o.add<mt::RectTransform>().setSize({1080, 1920});
    FBAdsManager& m = o.add<FBAdsManager>();
    m.BANNER_ID = "banner-id";
    m.BannerAdPosition = position;
    m.INSTERTIAL_ID = "inter";
    m.VideoAdID = "game-id";
    return m;
  }
  // Takes the lines out of the log. Tests also call it just to discard what earlier steps wrote.
  Lines log() { return runner.runtime().log().takeNew().lines; }
  // Changes the dimensions alone; the manager reacts when a later frame runs.
  void screen(int width, int height) {
    runner.runtime().screen().width = width;
    runner.runtime().screen().height = height;
  }
  std::vector<std::string> onScreen() {
    std::vector<std::string> labels;
    for (const auto& ad : networks.onScreen()) labels.push_back(ad.label);
    return labels;
  }
};

}  // namespace

TEST(FBAdsManager, NoBannerAtPositionNoneAndScreenChangesDoNothing) {
  World w;
  FBAdsManager& m = w.make(BannerPosition::None);
  w.runner.runFor(1);
  w.screen(1920, 1080);
  w.runner.runFrames(2);
  EXPECT_EQ(m.adView, nullptr);
  EXPECT_EQ(w.networks.banner(), nullptr);
  // The screen went from portrait to landscape, yet no orientation was recorded, because there is
  // no banner to follow it.
  EXPECT_FALSE(m.currentScreenOrientation.has_value());
  // With no banner requested this is merely the field's resting value, not a sign that something
  // moved.
  EXPECT_EQ(m.currentAdViewPosition, BannerPosition::Custom);
}

TEST(FBAdsManager, BannerShowsWhereAskedOnceLoadedAndATurnMovesItToTheCustomOffset) {
  for (BannerPosition asked : {BannerPosition::Top, BannerPosition::Bottom}) {
    SCOPED_TRACE(mt::bannerPositionName(asked));
    World w;
    FBAdsManager& m = w.make(asked);
    // This frame creates the banner view and starts its load, which needs another half second to
    // finish.
    w.runner.runFrames(1);
    ASSERT_NE(m.adView, nullptr);
    EXPECT_EQ(w.networks.banner(), nullptr);  // still loading
    w.runner.runFor(0.5);
    ASSERT_NE(w.networks.banner(), nullptr);
    EXPECT_EQ(w.networks.banner()->position, asked);
    EXPECT_EQ(w.networks.banner()->height, 50);
    EXPECT_EQ(m.currentAdViewPosition, BannerPosition::Custom);  // the load does not record it
    EXPECT_EQ(m.currentScreenOrientation, mt::ScreenOrientation::Portrait);

    w.screen(1000, 1800);  // a resize that keeps the orientation
    w.runner.runFrames(1);
    EXPECT_EQ(w.networks.banner()->position, asked);

    // A turn moves it to the custom offset, and the turn back keeps it there.
    w.screen(1920, 1080);
    w.runner.runFrames(1);
    EXPECT_EQ(w.networks.banner()->position, BannerPosition::Custom);
    EXPECT_FLOAT_EQ(w.networks.banner()->offset, 100.f);
    EXPECT_EQ(m.currentScreenOrientation, mt::ScreenOrientation::Landscape);
    w.screen(1080, 1920);
    w.runner.runFrames(1);
    EXPECT_EQ(w.networks.banner()->position, BannerPosition::Custom);
    EXPECT_FLOAT_EQ(w.networks.banner()->offset, 100.f);
    EXPECT_EQ(m.currentScreenOrientation, mt::ScreenOrientation::Portrait);
    // Loading and moving a banner leaves no log lines, unlike the interstitial events tested
    // below.
    EXPECT_TRUE(w.log().empty());
  }
}

// Follows one interstitial through its whole cycle: request, load, show, close and the automatic
// request for its successor. isLoaded is true only between a finished load and the show that uses
// it up.
TEST(FBAdsManager, FirstShowStartsALoadTheNextShowsItAndACloseLoadsTheNextAtOnce) {
  World w;
  FBAdsManager& m = w.make(BannerPosition::None);
  w.runner.runFrames(1);

  // Nothing is loaded yet, so this call requests an ad and puts nothing on screen.
  m.ShowInterstitial();
  EXPECT_TRUE(w.onScreen().empty());
  EXPECT_FALSE(m.isLoaded);
  w.runner.runFor(0.5);
  EXPECT_EQ(w.log(), Lines{"Interstitial ad loaded."});
  EXPECT_TRUE(m.isLoaded);

  m.ShowInterstitial();
  EXPECT_EQ(w.onScreen(), Lines{"Interstitial inter"});
  EXPECT_FALSE(m.isLoaded);
  w.networks.click();
  w.runner.runFrames(1);
  EXPECT_EQ(w.log(), (Lines{"Interstitial ad logged impression.", "Interstitial ad clicked."}));

  // Remembered so that the check after the close can tell a new ad object from the one just shown.
  auto shown = m.interstitialAd;
  w.networks.end(SimulatedAds::Ending::Close);
  w.runner.runFrames(1);
  EXPECT_EQ(w.log(), Lines{"Interstitial ad did close."});
  EXPECT_TRUE(m.didClose);
  EXPECT_NE(m.interstitialAd, shown);  // the next one is on its way
  w.runner.runFor(0.5);
  EXPECT_EQ(w.log(), Lines{"Interstitial ad loaded."});
  EXPECT_TRUE(m.isLoaded);
  // The flag set by the close is cleared again by the time the replacement has loaded, ready for
  // the next cycle.
  EXPECT_FALSE(m.didClose);
}

TEST(FBAdsManager, FailedLoadIsLoggedAndTheNextShowStartsAnother) {
  World w;
  FBAdsManager& m = w.make(BannerPosition::None);
  w.runner.runFrames(1);
  // Called after the first frame, so it meets the load requested by the next line and not the
  // cache request that the first frame makes.
  w.networks.failNextLoads();
  m.ShowInterstitial();
  w.runner.runFor(0.5);
  EXPECT_EQ(w.log(), Lines{"Interstitial ad failed to load with error: Simulated load failure"});
  EXPECT_FALSE(m.isLoaded);

  // isLoaded is still false after the failure, so this starts a new load instead of showing an ad.
  m.ShowInterstitial();
  EXPECT_TRUE(w.onScreen().empty());
  w.runner.runFor(0.5);
  EXPECT_EQ(w.log(), Lines{"Interstitial ad loaded."});
}

TEST(FBAdsManager, AdScreenGoneWithoutACloseAsksTheGameToResume) {
  World w;
  FBAdsManager& m = w.make(BannerPosition::None);
  w.runner.runFrames(1);
  m.ShowInterstitial();
  w.runner.runFor(0.5);
  m.ShowInterstitial();
  w.runner.runFrames(1);
  // Drops the lines from loading and showing, leaving the teardown messages alone for the
  // comparison.
  w.log();
  // Removes the ad without a close event, unlike end(Ending::Close). The manager has to notice the
  // difference and log that the game should resume.
  w.networks.tearDown();
  w.runner.runFrames(1);
  EXPECT_EQ(w.log(),
            (Lines{"Interstitial activity destroyed without being closed first.", "Game should resume."}));
}

TEST(FBAdsManager, ShowCBFallsBackToTheFirstNetworkWhileTheSecondCachesOne) {
  World w;
  FBAdsManager& m = w.make(BannerPosition::None);
  mt::InterstitialNetwork& second = w.networks.secondNetwork();
  const std::string where = mt::InterstitialNetwork::kDefaultLocation;
  w.networks.failNextLoads();  // the first frame's cache request comes back empty
  w.runner.runFrames(1);
  m.ShowInterstitial();
  w.runner.runFor(0.5);
  ASSERT_FALSE(second.hasInterstitial(where));
  ASSERT_TRUE(m.isLoaded);

  // The second network has nothing cached, so the loaded ad of the first is shown, and the same
  // call makes the second network fetch one for next time.
  m.ShowCB();
  EXPECT_EQ(w.onScreen(), Lines{"Interstitial inter"});
  w.runner.runFor(0.5);
  EXPECT_TRUE(second.hasInterstitial(where));

  // Ending the fallback ad clears the screen and sets off the reload, so both networks hold an ad
  // before the second ShowCB.
  w.networks.end(SimulatedAds::Ending::Close);
  w.runner.runFrames(1);  // the close arrives, and the next load starts
  w.runner.runFor(0.5);
  ASSERT_TRUE(m.isLoaded);
  m.ShowCB();  // now the second network has one
  EXPECT_EQ(w.onScreen(), Lines{"Interstitial at Default"});
  // Showing used up the cached ad of the second network, while the first network's ad stays loaded
  // for a later fallback.
  EXPECT_FALSE(second.hasInterstitial(where));
  EXPECT_TRUE(m.isLoaded);
}

TEST(FBAdsManager, ShowVideoAdShowsOnlyAReadyVideoAndTellsNobodyOtherwise) {
  World w;
  // Overrides the World default so that video requests go unfilled until the rate is raised again
  // below.
  w.networks.settings.fillRate = 0;
  FBAdsManager& m = w.make(BannerPosition::None);
  m.ShowVideoAd();  // before its first frame: it starts the service itself
  EXPECT_TRUE(w.networks.video().isInitialized());
  w.runner.runFor(2);
  // Two seconds of unfilled requests have left no video ready, so the call must be silent: no ad
  // and no log line.
  m.ShowVideoAd();
  w.runner.runFrames(1);
  EXPECT_TRUE(w.onScreen().empty());
  EXPECT_TRUE(w.log().empty());

  w.networks.settings.fillRate = 1;
  w.runner.runFor(0.5);  // the service tries again on its own
  m.ShowVideoAd();
  EXPECT_EQ(w.onScreen(), Lines{"Video video"});
}

// The reloaded scene brings a manager of its own, which must give way to the one already
// registered in instance, leaving that one's banner untouched.
TEST(FBAdsManager, EveryGameSceneBringsOneAndTheFirstStaysWhileLaterCopiesRemoveThemselves) {
  World w;
  game::install(w.runner.runtime(), town::defaults());
  w.runner.runtime().scenes().loadNow(w.runner.scene(), game::kGameScene);
  w.networks.settings.fillRate = 1;  // over the town's rate: the banner loads whatever the draws
  w.runner.runFor(2);
  FBAdsManager* first = FBAdsManager::instance.get();
  ASSERT_NE(first, nullptr);
  // Kept to check that reloads leave the same banner object in place.
  auto banner = first->adView;
  ASSERT_NE(banner, nullptr);
  w.log();

  for (int load = 0; load < 2; ++load) {
    w.runner.runtime().scenes().loadNow(w.runner.scene(), game::kGameScene);
    // Gives the newcomer a frame in which to find the registered manager and remove itself.
    w.runner.runFrames(1);
    EXPECT_EQ(FBAdsManager::instance.get(), first);
    EXPECT_EQ(first->adView, banner);  // no second banner
    int managers = 0;
    for (mt::Behaviour* b : w.runner.scene().behaviours())
      managers += dynamic_cast<FBAdsManager*>(b) != nullptr;
    EXPECT_EQ(managers, 1);
    // Read once into a variable, since a second read would come back without these lines.
    Lines lines = w.log();
    // One such line per reload, written by the copy that removed itself; a second would mean the
    // surviving manager went too.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "AdViewTest was destroyed!"), 1);
    auto gone = std::find(lines.begin(), lines.end(), "AdViewTest was destroyed!");
    // Has to come before the next check, because stepping past end() is undefined. That check in
    // turn protects the dereference of the following line.
    ASSERT_NE(gone, lines.end());
    ASSERT_NE(gone + 1, lines.end());
    EXPECT_EQ(*(gone + 1), "InterstitialAdTest was destroyed!");
  }
  EXPECT_NE(w.networks.banner(), nullptr);
}

// The kind of ad depends on the seed, so twelve seeds are tried and the labels gathered to show
// that both kinds occur. A fixed seed repeats its choice, which keeps the test stable.
TEST(FBAdsManager, EveryRestartAsksForExactlyOneAdBeforeTheSceneLoads) {
  std::set<std::string> seen;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    fixture::Match f(kFrame, seed);
    auto& networks = f.runner.runtime().service<SimulatedAds>();
    networks.settings.loadSeconds = 0.5f;
    networks.settings.fillRate = 1;
    networks.settings.autoClose = false;
    {
      mt::Scene::BuildScope scope(f.runner.scene());
      // Added before the first frame, so the second network's cache request and the video service
      // start with the match.
      f.runner.scene().create("AdManager").add<FBAdsManager>().BannerAdPosition = BannerPosition::None;
    }
    f.firstFrame();
    f.runner.runFor(1);  // the second network has cached one and a video is ready
    std::vector<std::string> atLoad;
    bool loaded = false;
    // Stands in for the builder of scene 1 and records the ads on screen at the moment the scene
    // is built. An ad requested after the load would be missing from the list. It captures locals
    // by reference, so it must not run beyond this iteration.
    f.runner.runtime().scenes().registerBuilder(1, [&](mt::Scene&) {
      loaded = true;
      for (const auto& ad : networks.onScreen()) atLoad.push_back(ad.label);
    });
    f.m().RestartGame();
    f.runner.runFrames(1);
    // Separates a restart that loaded no scene from one that loaded it without an ad; both would
    // leave atLoad empty.
    ASSERT_TRUE(loaded);
    ASSERT_EQ(atLoad.size(), 1u);
    // The second network has an ad cached, so the fallback to the first network is not expected,
    // and its label would fail here.
    EXPECT_TRUE(atLoad[0] == "Interstitial at Default" || atLoad[0] == "Video video") << atLoad[0];
    seen.insert(atLoad[0]);
  }
  EXPECT_EQ(seen.size(), 2u);  // both kinds come up
}
