#include <gtest/gtest.h>

#include "creatures/xpAnimal.h"
#include "desktop/UiPass.h"
#include "desktop/UiReport.h"
#include "hud/BannerRoom.h"
#include "hud/PointsPopups.h"
#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/HeadlessRunner.h"
#include "progression/PowerupManager.h"
#include "scenes/Game.h"
#include "shell/FBAdsManager.h"
#include "shell/SaveNotice.h"
#include "support/NeedsFont.h"

using namespace mt;
using namespace mt::desktop;

namespace {

// The screens the game is laid out for, each upright and turned: phones of 9:16 (turned, the
// 16:9 of a desktop window), 9:19.5 and 9:21, and a 3:4 tablet.
struct Shape {
  const char* name;
  int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) {
  *os << s.name;
}
constexpr Shape kShapes[] = {
    {"9:16", 1080, 1920}, {"9:19.5", 1080, 2340}, {"9:21", 1080, 2520}, {"3:4", 1536, 2048},
    {"16:9", 1920, 1080}, {"19.5:9", 2340, 1080}, {"21:9", 2520, 1080}, {"4:3", 2048, 1536},
};

// A fourteen-character name, the longest the name field takes, and a balance of seven figures.
const std::string kLongName = "Maximilianusab";
constexpr int kManyCoins = 8888888;

class HudLayout : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    MT_NEEDS_FONT(sharedGlyphs().ready(), "no font installed (scripts/setup installs fonts-quicksand)");
    PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
    rt.screen().width = GetParam().width;
    rt.screen().height = GetParam().height;
    game::install(rt, town::defaults());
    rt.prefs().setString("PlayerName", kLongName);
    rt.prefs().setInt("coins", kManyCoins);
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
    runner.runFrames(3);
  }
  Object& named(const std::string& n) {
    Object* o = rt.scene().findObject(n);
    EXPECT_NE(o, nullptr) << n;
    return *o;
  }
  bool shown(const std::string& n) { return named(n).activeInHierarchy(); }
  void expectClean(const char* moment) {
    std::vector<UiElement> elements = describeUi(rt, rt.screen().width, rt.screen().height, sharedGlyphs());
    std::vector<std::string> problems = layoutProblems(elements, rt.screen().width, rt.screen().height);
    for (const std::string& p : problems) ADD_FAILURE() << GetParam().name << ", " << moment << ": " << p;
    // Text set on a panel reads on the panel: the panels under it hide the town behind, where a
    // see-through one lets road lines and labels read as strokes through the text.
    for (const UiElement& e : elements)
      if (!e.world && !e.shown.empty()) {
        float through = 1;
        for (const Object* p = e.object; p; p = p->parent()) {
          if (const Image* img = p->get<Image>()) through *= 1 - img->color.a;
        }
        if (through < 1) {
          EXPECT_LE(through, 0.05f) << moment << ": the town shows through under " << e.name;
        }
      }
    // A number is never cut: drawn smaller if it must, but every digit shown.
    for (const UiElement& e : elements)
      if (!e.shown.empty() && e.text.find_first_not_of(" x0123456789:/+") == std::string::npos) {
        EXPECT_EQ(e.shown, e.text) << moment << ": " << e.name;
      }
    // The frame-time readout finds a place that covers none of the HUD.
    {
      CameraView view = cameraView(rt, rt.screen().width, rt.screen().height, nullptr);
      std::vector<UiItem> items =
          collectUi(rt.scene(), rt.screen().width, rt.screen().height, view.projector(nullptr));
      PixelBox strip = placeReadout(sharedGlyphs(), "888 fps  88.8 ms  worst 88.8 ms  busy 88.8 ms", rt,
                                    items, rt.screen().width, rt.screen().height, nullptr)
                           .box;
      const float screen = float(rt.screen().width * rt.screen().height);
      for (const UiElement& e : elements) {
        if (e.world || !e.visible || e.size.x * e.size.y >= 0.9f * screen) continue;
        EXPECT_FALSE(strip.overlaps({e.min, e.size})) << moment << ": the readout covers " << e.name;
      }
    }
    // Every control is thumb-sized: 48 dp or more each way, the screen taken as a 420-dpi phone,
    // upright or turned.
    const float dp = dpPerPixel();
    for (const UiElement& e : elements)
      if (!e.world && (e.kind == "button" || e.kind == "input")) {
        EXPECT_GE(std::min(e.size.x, e.size.y) * dp, 48.f - 0.05f) << moment << ": " << e.name;
      }
    // Everything shown on the screen stays on it.
    for (const UiElement& e : elements)
      if (!e.world && e.visible) {
        EXPECT_GE(e.min.x, -1) << moment << ": " << e.name;
        EXPECT_GE(e.min.y, -1) << moment << ": " << e.name;
        EXPECT_LE(e.min.x + e.size.x, float(rt.screen().width) + 1) << moment << ": " << e.name;
        EXPECT_LE(e.min.y + e.size.y, float(rt.screen().height) + 1) << moment << ": " << e.name;
      }
  }
  /// Nothing shown lies under the banner's strip as the window draws it: 50 of the network's 640
  /// points of screen height, at the top, the bottom or the custom offset.
  void expectClearOfBanner(const char* moment) {
    const SimulatedAds::BannerView* b = rt.service<SimulatedAds>().banner();
    ASSERT_NE(b, nullptr) << moment;
    const float pt = float(rt.screen().height) / 640.f, h = 50 * pt;
    const float top = b->position == BannerPosition::Top      ? float(rt.screen().height)
                      : b->position == BannerPosition::Bottom ? h
                                                              : float(rt.screen().height) - b->offset * pt;
    PixelBox strip{{0, top - h}, {float(rt.screen().width), h}};
    std::vector<UiElement> elements = describeUi(rt, rt.screen().width, rt.screen().height, sharedGlyphs());
    const float screen = float(rt.screen().width * rt.screen().height);
    for (const UiElement& e : elements) {
      if (e.world || !e.visible || e.size.x * e.size.y >= 0.9f * screen) continue;
      EXPECT_FALSE(strip.overlaps({e.min, e.size}))
          << moment << ", banner " << bannerPositionName(b->position) << ": " << e.name
          << " under the banner";
    }
    for (const std::string& p : layoutProblems(elements, rt.screen().width, rt.screen().height))
      ADD_FAILURE() << moment << ", banner " << bannerPositionName(b->position) << ": " << p;
  }
  /// The check above with the banner at the bottom, at the top and at the custom offset.
  void expectClearOfBannerEverywhere(const char* moment) {
    FBAdsManager* ads = FBAdsManager::instance.get();
    ASSERT_TRUE(ads && ads->adView);
    for (BannerPosition where : {BannerPosition::Bottom, BannerPosition::Top, BannerPosition::Custom}) {
      ads->SetAdViewPosition(where);
      runner.runFrames(2);
      expectClearOfBanner(moment);
    }
    ads->SetAdViewPosition(BannerPosition::Bottom);
    runner.runFrames(2);
  }
  /// With the banner at the bottom, the top and the custom offset: the "Progress not saved"
  /// notice and its text cover nothing else shown on the screen but the edge arrows (they come
  /// and go with the rivals), nor the banner's strip.
  void expectNoticeCoversNothing(const char* moment) {
    FBAdsManager* ads = FBAdsManager::instance.get();
    ASSERT_TRUE(ads && ads->adView);
    const int w = rt.screen().width, h = rt.screen().height;
    const float pt = float(h) / 640.f;
    for (BannerPosition where : {BannerPosition::Bottom, BannerPosition::Top, BannerPosition::Custom}) {
      ads->SetAdViewPosition(where);
      runner.runFrames(2);
      std::vector<UiElement> elements = describeUi(rt, w, h, sharedGlyphs());
      std::vector<const UiElement*> notice, rest;
      for (const UiElement& e : elements) {
        if (e.world || !e.visible || e.size.x * e.size.y >= 0.9f * float(w * h)) continue;
        bool inNotice = false, arrow = false;
        for (const Object* o = e.object; o; o = o->parent()) {
          inNotice = inNotice || o->name == "SaveNoticeBox";
          arrow = arrow || o->name == "Arrows";
        }
        if (!arrow) (inNotice ? notice : rest).push_back(&e);
      }
      ASSERT_EQ(notice.size(), 2u) << moment;
      const float top = where == BannerPosition::Top      ? float(h)
                        : where == BannerPosition::Bottom ? 50 * pt
                                                          : h - 100 * pt;
      const PixelBox strip{{0, top - 50 * pt}, {float(w), 50 * pt}};
      for (const UiElement* n : notice) {
        const PixelBox box{n->min, n->size};
        EXPECT_FALSE(strip.overlaps(box)) << moment << ", banner " << bannerPositionName(where);
        for (const UiElement* e : rest)
          EXPECT_FALSE(box.overlaps({e->min, e->size})) << moment << ", banner " << bannerPositionName(where)
                                                        << ": " << n->name << " covers " << e->name;
      }
    }
    ads->SetAdViewPosition(BannerPosition::Bottom);
    runner.runFrames(2);
  }
  int shownArrows() {
    int n = 0;
    for (const Ref<Object>& a : Manager::Instance->_arrows) n += a && a->activeInHierarchy();
    return n;
  }

  HeadlessRunner runner{11};
  Runtime& rt = runner.runtime();
};

}  // namespace

TEST_P(HudLayout, MenuMatchAndFinalStandingsKeepEveryElementApartAndEveryTextInItsBox) {
  expectClean("the menu");

  // The skin shop, a skin bought: its dialog over the shop.
  ASSERT_TRUE(named("SkinsButton").get<Button>()->click());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(named("NextSkinButton").get<Button>()->click());
  ASSERT_TRUE(named("BuySkinButton").get<Button>()->click());
  runner.runFrames(2);
  ASSERT_TRUE(shown("UnlockedDialog"));
  expectClean("a skin bought");
  ASSERT_TRUE(named("UnlockedDialog OK").get<Button>()->click());
  ASSERT_TRUE(named("SkinsBackButton").get<Button>()->click());
  runner.runFrames(2);

  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(4.5);
  Manager* m = Manager::Instance.get();
  ASSERT_TRUE(m && m->_timeStart);
  // Steer, and send the opponents far off in every direction so that arrows show on each edge.
  rt.pointer().press({float(rt.screen().width) / 2, float(rt.screen().height) / 2});
  runner.runFrames(1);
  rt.pointer().move({float(rt.screen().width) / 2, float(rt.screen().height) / 2 + 200});
  runner.runFrames(1);
  Vec3 player = m->_Player->transform().position();
  for (size_t i = 1; i < m->scoreList.size(); ++i) {
    float turn = 6.2831853f * float(i) / float(m->scoreList.size() - 1);
    m->scoreList[i]._animal->transform().setPosition(player +
                                                     Vec3(40 * std::cos(turn), 0, 40 * std::sin(turn)));
  }
  // Two opponents in one corner: their arrows must not pile up.
  m->scoreList[1]._animal->transform().setPosition(player + Vec3(-40, 0, 40));
  m->scoreList[2]._animal->transform().setPosition(player + Vec3(-45, 0, 45));
  // Five-figure scores in the leaderboard, the player's and a rival's.
  m->_Player->get<xpAnimal>()->points = 99999;
  m->scoreList[3]._animal->get<xpAnimal>()->points = 88888;
  // A long-named kill in the feed and the player's level-up notice.
  m->ShowKillStats(kLongName, "Bartholomewsen");
  m->_Player->get<xpAnimal>()->LevelUp();
  runner.runFor(0.4);
  ASSERT_TRUE(shown("KillFeed"));
  ASSERT_TRUE(shown("LevelUpNotice"));
  ASSERT_TRUE(shown("Leaderboard"));
  ASSERT_GE(shownArrows(), 4);
  expectClean("a running match");
  // No arrow dips under the banner, 50 of the ad network's 640 points of screen height.
  float banner = float(rt.screen().height) * 50.f / 640.f;
  for (const Ref<Object>& a : m->_arrows)
    if (a && a->activeInHierarchy()) {
      RectTransform::Rect r = a->get<RectTransform>()->canvasRect();
      float bottomPx =
          r.min.y * float(rt.screen().width) / screenCanvasSize(rt.screen().width, rt.screen().height).x;
      EXPECT_GE(bottomPx, banner) << a->name << " under the banner";
    }

  ASSERT_TRUE(named("PauseButton").get<Button>()->click());
  runner.runFrames(2);
  expectClean("the pause panel");
  ASSERT_TRUE(named("ResumeButton").get<Button>()->click());

  // A new best, then the final standings revealed row by row.
  m->_Player->get<xpAnimal>()->points = 5000;
  runner.runFor(0.5);
  m->PlayerKilledContinue();
  runner.runFor(5.0);
  ASSERT_TRUE(shown("NewHighScore"));
  ASSERT_TRUE(shown("Final Row 10"));
  ASSERT_TRUE(shown("ContinueButton"));
  expectClean("the final standings");

  ASSERT_TRUE(named("ContinueButton").get<Button>()->click());
  runner.runFor(2.0);
  expectClean("the rewards");

  // The double-coins video played to its end: the bonus notice with its number.
  auto& networks = rt.service<SimulatedAds>();
  networks.settings.fillRate = 1;
  ASSERT_TRUE(named("DoubleCoinsButton").get<Button>()->click());
  runner.runFor(networks.settings.videoSeconds + 0.5);
  ASSERT_TRUE(shown("RewardNotice"));
  expectClean("the bonus paid");
}

TEST_P(HudLayout, EatenThenOutOfTimeShowsBothBoxesSideBySideEachWithItsContinue) {
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(4.5);
  Manager* m = Manager::Instance.get();
  ASSERT_TRUE(m && m->_timeStart);
  m->PlayerKilled();
  runner.runFor(0.5);
  expectClean("eaten");
  m->_t = 0.01f;
  runner.runFor(0.5);
  ASSERT_TRUE(shown("YouDiedBox"));
  ASSERT_TRUE(shown("TimeUpBox"));
  expectClean("eaten, then the time up");
  // Every caption shown whole, and each continue control takes presses where it is drawn.
  std::vector<UiElement> elements = describeUi(rt, rt.screen().width, rt.screen().height, sharedGlyphs());
  for (const UiElement& e : elements)
    if (e.name == "YouDiedBox Title" || e.name == "TimeUpBox Title") {
      EXPECT_EQ(e.shown, e.text) << e.name;
    }
  CameraView view = cameraView(rt, rt.screen().width, rt.screen().height, nullptr);
  std::vector<UiItem> items =
      collectUi(rt.scene(), rt.screen().width, rt.screen().height, view.projector(nullptr));
  for (const char* name : {"YouDiedContinue", "TimeUpContinue"}) {
    const UiItem* it = nullptr;
    for (const UiItem& i : items)
      if (i.object->name == name) it = &i;
    ASSERT_NE(it, nullptr) << name;
    EXPECT_EQ(buttonAt(items, it->min + it->size * 0.5f), it->object->get<Button>()) << name;
  }
  // Either leads on to the match end, and both boxes go.
  ASSERT_TRUE(named("TimeUpContinue").get<Button>()->click());
  runner.runFrames(2);
  EXPECT_FALSE(shown("YouDiedBox"));
  EXPECT_FALSE(shown("TimeUpBox"));
  EXPECT_TRUE(shown("MatchEndPanel"));
}

TEST_P(HudLayout, TheHudKeepsOffTheBannerAtTheTopAtTheBottomAndWhereATurnMovedIt) {
  auto& networks = rt.service<SimulatedAds>();
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(5.5);
  Manager* m = Manager::Instance.get();
  ASSERT_TRUE(m && m->_timeStart);
  m->ShowKillStats(kLongName, "Bartholomewsen");
  runner.runFor(0.2);
  ASSERT_TRUE(shown("SteeringHint"));
  ASSERT_TRUE(shown("KillFeed"));
  FBAdsManager* ads = FBAdsManager::instance.get();
  ASSERT_TRUE(ads && ads->adView);
  for (BannerPosition where : {BannerPosition::Bottom, BannerPosition::Top, BannerPosition::Custom}) {
    SCOPED_TRACE(bannerPositionName(where));
    ads->SetAdViewPosition(where);
    runner.runFrames(2);
    const SimulatedAds::BannerView* b = networks.banner();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->position, where);
    expectClearOfBanner("a running match");
  }
}

TEST_P(HudLayout, MenuShopSettingsAndMatchEndPanelsKeepOffTheBannerWhereverItStands) {
  runner.runFor(2.0);  // the banner has loaded
  expectClearOfBannerEverywhere("the menu");
  ASSERT_TRUE(named("BottleHint").get<RectTransform>());
  named("BottleHint").setActive(true);  // the bottle hint shown over the menu
  expectClearOfBannerEverywhere("the menu with its bottle hint");
  named("BottleHint").setActive(false);
  ASSERT_TRUE(named("SettingsButton").get<Button>()->click());
  runner.runFrames(2);
  expectClearOfBannerEverywhere("the settings");
  ASSERT_TRUE(named("SettingsBack").get<Button>()->click());
  ASSERT_TRUE(named("SkinsButton").get<Button>()->click());
  runner.runFrames(2);
  expectClearOfBannerEverywhere("the skin shop");
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(named("NextSkinButton").get<Button>()->click());
  ASSERT_TRUE(named("BuySkinButton").get<Button>()->click());
  runner.runFrames(2);
  ASSERT_TRUE(shown("UnlockedDialog"));
  expectClearOfBannerEverywhere("a skin bought");
  ASSERT_TRUE(named("UnlockedDialog OK").get<Button>()->click());
  ASSERT_TRUE(named("SkinsBackButton").get<Button>()->click());
  named("RankAchieved").setActive(true);  // a new rank reached
  expectClearOfBannerEverywhere("the rank notice");
  ASSERT_TRUE(named("RankAchievedOK").get<Button>()->click());

  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(4.5);
  Manager* m = Manager::Instance.get();
  ASSERT_TRUE(m && m->_timeStart);
  // The match stands still while paused, so the banner moves before the pause.
  FBAdsManager* ads = FBAdsManager::instance.get();
  for (BannerPosition where : {BannerPosition::Bottom, BannerPosition::Top, BannerPosition::Custom}) {
    ads->SetAdViewPosition(where);
    runner.runFrames(2);
    ASSERT_TRUE(named("PauseButton").get<Button>()->click());
    runner.runFrames(2);
    expectClearOfBanner("the pause panel");
    ASSERT_TRUE(named("PauseSettingsButton").get<Button>()->click());
    runner.runFrames(2);
    expectClearOfBanner("the settings over the pause panel");
    ASSERT_TRUE(named("SettingsBack").get<Button>()->click());
    ASSERT_TRUE(named("ResumeButton").get<Button>()->click());
  }
  m->PlayerKilled();
  m->_t = 0.01f;
  runner.runFor(0.5);
  ASSERT_TRUE(shown("YouDiedBox") && shown("TimeUpBox"));
  expectClearOfBannerEverywhere("both end boxes");
  m->_Player->get<xpAnimal>()->points = 5000;
  m->PlayerKilledContinue();
  runner.runFor(5.0);
  ASSERT_TRUE(shown("Final Row 10"));
  expectClearOfBannerEverywhere("the final standings");
  ASSERT_TRUE(named("ContinueButton").get<Button>()->click());
  runner.runFor(2.0);
  expectClearOfBannerEverywhere("the rewards");
  auto& networks = rt.service<SimulatedAds>();
  networks.settings.fillRate = 1;
  ASSERT_TRUE(named("DoubleCoinsButton").get<Button>()->click());
  runner.runFor(networks.settings.videoSeconds + 0.5);
  ASSERT_TRUE(shown("RewardNotice"));
  expectClearOfBannerEverywhere("the bonus paid");
}

TEST_P(HudLayout, TurningTheScreenMovesTheBannerAndTheMenuAndTheMatchMakeRoom) {
  runner.runFor(2.0);  // the banner has loaded, at the bottom
  const SimulatedAds::BannerView* b = rt.service<SimulatedAds>().banner();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->position, BannerPosition::Bottom);
  const int w = rt.screen().width, h = rt.screen().height;
  auto turn = [&](int width, int height) {
    rt.screen().width = width;
    rt.screen().height = height;
    runner.runFrames(2);
  };
  // A turn moves the banner to its custom offset, and it stays there on the turn back.
  turn(h, w);
  EXPECT_EQ(b->position, BannerPosition::Custom);
  expectClearOfBanner("the menu turned");
  turn(w, h);
  EXPECT_EQ(b->position, BannerPosition::Custom);
  expectClearOfBanner("the menu turned back");
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(5.5);
  ASSERT_TRUE(Manager::Instance && Manager::Instance->_timeStart);
  turn(h, w);
  expectClearOfBanner("a match turned");
  turn(w, h);
  expectClearOfBanner("a match turned back");
}

TEST_P(HudLayout, WithTheBannerAtTheTopTheLeaderboardStandsRightBelowIt) {
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(5.5);
  ASSERT_TRUE(Manager::Instance && Manager::Instance->_timeStart);
  FBAdsManager* ads = FBAdsManager::instance.get();
  ASSERT_TRUE(ads && ads->adView);
  ads->SetAdViewPosition(BannerPosition::Top);
  runner.runFrames(2);
  std::optional<BannerRoom::Span> strip = BannerRoom::bannerStrip();
  ASSERT_TRUE(strip.has_value());
  // The leaderboard and the timer share no stretch of the width: turned or not, the board
  // keeps only the room's margin below the banner instead of waiting below the timer.
  const float margin = named("HudBannerRoom").get<BannerRoom>()->margin;
  for (const char* panel : {"Leaderboard", "Timer"}) {
    RectTransform::Rect r = named(panel).get<RectTransform>()->canvasRect();
    EXPECT_NEAR(r.min.y + r.size.y, strip->low - margin, 0.5f) << panel;
  }
  expectClearOfBanner("a running match, the banner at the top");
}

TEST_P(HudLayout, TurnedTheLeaderboardShowsTheLongestNamesAtTheirFullSize) {
  if (GetParam().width < GetParam().height) GTEST_SKIP() << "upright, the board has no width to spare";
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(4.5);
  Manager* m = Manager::Instance.get();
  ASSERT_TRUE(m && m->_timeStart);
  // The town's longest rival name beside the player's own fourteen letters.
  for (size_t i = 1; i < m->scoreList.size(); ++i) m->scoreList[i].name = "Marshmallow";
  runner.runFor(0.3);  // a standings refresh fills the rows
  std::vector<UiElement> elements = describeUi(rt, rt.screen().width, rt.screen().height, sharedGlyphs());
  float full = 0;
  for (const UiElement& e : elements)
    if (e.name == "Leader Place 1") full = e.fontPx;
  ASSERT_GT(full, 0.f);
  int names = 0;
  for (const UiElement& e : elements)
    if (e.name.rfind("Leader Name ", 0) == 0) {
      EXPECT_EQ(e.shown, e.text) << e.name;
      EXPECT_NEAR(e.fontPx, full, 0.01f) << e.name << " " << e.text << " drawn smaller";
      names += e.text == kLongName || e.text == "Marshmallow";
    }
  EXPECT_EQ(names, 5);
  expectClean("the longest names on the board");
}

TEST_P(HudLayout, TurningTheScreenWhilePausedMovesTheBannerAndEveryPanelAtOnce) {
  runner.runFor(2.0);  // the banner has loaded, at the bottom
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(5.5);
  ASSERT_TRUE(Manager::Instance && Manager::Instance->_timeStart);
  ASSERT_TRUE(named("PauseButton").get<Button>()->click());
  runner.runFrames(2);
  ASSERT_TRUE(rt.paused());
  const SimulatedAds::BannerView* b = rt.service<SimulatedAds>().banner();
  ASSERT_NE(b, nullptr);
  const int w = rt.screen().width, h = rt.screen().height;
  // Turned and turned back while paused: the banner goes to its custom offset on the turn, and
  // the pause panel with the match beneath it makes room for it (as in a running match, the
  // arrows settle a frame after the panels).
  for (auto [width, height] : {std::pair{h, w}, std::pair{w, h}}) {
    rt.screen().width = width;
    rt.screen().height = height;
    runner.runFrames(2);
    EXPECT_EQ(b->position, BannerPosition::Custom);
    EXPECT_TRUE(shown("PauseBox"));
    expectClearOfBanner(width > height ? "paused and turned" : "paused and turned back");
  }
  EXPECT_TRUE(rt.paused());
}

TEST_P(HudLayout, TurnedTheMenuAndTheMatchEndStandInTheMiddleNotOnTheBottomEdge) {
  if (GetParam().width < GetParam().height) GTEST_SKIP() << "upright, panels hang from both edges";
  runner.runFor(2.0);  // the banner has loaded, at the bottom
  auto rectOf = [&](const char* n) { return named(n).get<RectTransform>()->canvasRect(); };
  // The menu: the room left under its lowest control is not all gone to an empty middle
  // between the top row and the rest (a 4:3 tablet has 360 reference pixels more than 16:9).
  const float topRowBottom = rectOf("ExperiencePanel").min.y;
  const float columnTop = rectOf("Tagline").min.y + rectOf("Tagline").size.y;
  float lowest = INFINITY;
  for (const char* n : {"StartButton", "SpeedCard", "DamageCard", "SkinsButton", "SettingsButton"})
    lowest = std::min(lowest, rectOf(n).min.y);
  EXPECT_GE(lowest, 0.5f * (topRowBottom - columnTop))
      << "under the menu " << lowest << ", above it " << topRowBottom - columnTop;
  // The match end panel stands about the middle of the screen, as on a 16:9 one.
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(4.5);
  ASSERT_TRUE(Manager::Instance && Manager::Instance->_timeStart);
  Manager::Instance->PlayerKilledContinue();
  runner.runFrames(2);
  ASSERT_TRUE(shown("MatchEndPanel"));
  const RectTransform::Rect end = rectOf("MatchEndPanel");
  const float canvasHeight = screenCanvasSize(rt.screen().width, rt.screen().height).y;
  EXPECT_NEAR(end.min.y + end.size.y / 2, canvasHeight / 2, 100.f);
  expectClean("the match end turned");
}

TEST_P(HudLayout, TheProgressNotSavedNoticeCoversNothingOfARunningMatchNorOfAMenuWithRoomForIt) {
  // A profile that cannot be kept: the notice shows, and stays for the whole check.
  SaveNotice::told = false;
  rt.setPrefs(std::make_unique<MemoryPreferenceStore>("cannot save to /p/profile.db (disk I/O error)"));
  rt.prefs().setString("PlayerName", kLongName);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  rt.scene().findObject("SaveNoticeCanvas")->get<SaveNotice>()->showSeconds = 60;
  runner.runFor(2.0);  // the banner has loaded, at the bottom
  ASSERT_TRUE(shown("SaveNoticeBox"));
  // The menu turned on a screen 16:9 or wider is full from its top row to its bottom row: there
  // the notice takes the place where it covers least.
  const bool wideTurned = GetParam().width * 9 >= GetParam().height * 16;
  if (!wideTurned) expectNoticeCoversNothing("the menu");
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(5.5);
  ASSERT_TRUE(Manager::Instance && Manager::Instance->_timeStart);
  Manager::Instance->ShowKillStats(kLongName, "Bartholomewsen");
  runner.runFor(0.2);
  ASSERT_TRUE(shown("SaveNoticeBox") && shown("KillFeed") && shown("Leaderboard"));
  expectNoticeCoversNothing("a running match");
  SaveNotice::told = false;
}

TEST_P(HudLayout, LevelUpNoticeNeverCoversThePlayersOwnLabel) {
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(4.5);
  Manager* m = Manager::Instance.get();
  ASSERT_TRUE(m && m->_timeStart);
  Object* player = m->_Player.get();
  ASSERT_NE(player, nullptr);
  // Level by level, as the animal grows and the camera draws back: the notice while it shows,
  // and the name, level and bar over the animal's head.
  for (int level = 2; level <= 10; ++level) {
    player->get<xpAnimal>()->LevelUp();
    for (double wait : {0.4, 1.2}) {
      runner.runFor(wait - (wait > 1 ? 0.4 : 0));
      ASSERT_TRUE(shown("LevelUpNotice")) << "level " << level;
      std::vector<UiElement> elements = describeUi(rt, rt.screen().width, rt.screen().height, sharedGlyphs());
      const UiElement* notice = nullptr;
      std::vector<const UiElement*> own;
      for (const UiElement& e : elements) {
        if (e.name == "LevelUpNotice") notice = &e;
        bool onPlayer = false;
        for (const Object* o = e.object; o; o = o->parent()) onPlayer = onPlayer || o == player;
        if (onPlayer && e.world && e.visible) own.push_back(&e);
      }
      ASSERT_NE(notice, nullptr);
      ASSERT_FALSE(own.empty()) << "level " << level;
      for (const UiElement* e : own) {
        bool apart =
            e->min.x >= notice->textMin.x + notice->textSize.x || notice->textMin.x >= e->min.x + e->size.x ||
            e->min.y >= notice->textMin.y + notice->textSize.y || notice->textMin.y >= e->min.y + e->size.y;
        EXPECT_TRUE(apart) << "level " << level << ": LEVEL UP! covers the player's " << e->name;
      }
    }
    runner.runFor(1.0);  // the notice goes before the next level
  }
}

TEST_P(HudLayout, MealPopupsNeverCoverThePlayersOwnLevelAndPointsNorEachOther) {
  ASSERT_TRUE(named("StartButton").get<Button>()->click());
  runner.runFor(4.5);
  Manager* m = Manager::Instance.get();
  ASSERT_TRUE(m && m->_timeStart);
  Object* player = m->_Player.get();
  ASSERT_NE(player, nullptr);
  // Running up the screen: a pop-up left standing in the town would slide down onto the labels.
  const float w = float(rt.screen().width), h = float(rt.screen().height);
  rt.pointer().press({w / 2, h * 0.45f});
  runner.runFrames(1);
  rt.pointer().move({w / 2, h * 0.7f});
  Object& crate = rt.scene().create("Crate");
  auto apart = [](Vec2 aMin, Vec2 aSize, Vec2 bMin, Vec2 bSize) {
    return aMin.x >= bMin.x + bSize.x || bMin.x >= aMin.x + aSize.x || aMin.y >= bMin.y + bSize.y ||
           bMin.y >= aMin.y + aSize.y;
  };
  int seen = 0, together = 0;
  for (int level = 1; level <= 10; ++level) {
    if (level > 1) player->get<xpAnimal>()->LevelUp();
    runner.runFor(1.2);  // it grows, and the camera draws back
    // Meals half a second apart: each shows a pop-up of its own while the last still rises.
    for (int meal = 0; meal < 3; ++meal) {
      match::push(match::meal(*player, crate, 5 * level));
      for (int frame = 0; frame < 30; frame += 3) {
        runner.runFrames(3);
        std::vector<UiElement> elements =
            describeUi(rt, rt.screen().width, rt.screen().height, sharedGlyphs());
        std::vector<const UiElement*> popups, own;
        for (const UiElement& e : elements) {
          if (!e.world || !e.visible) continue;
          bool onPlayer = false, popup = false;
          for (const Object* o = e.object; o; o = o->parent()) {
            onPlayer = onPlayer || o == player;
            popup = popup || o->get<RisingLabel>();
          }
          if (popup && !e.shown.empty()) popups.push_back(&e);
          if (onPlayer && e.object->parent()->name != "LevelUp") own.push_back(&e);
        }
        ASSERT_FALSE(own.empty()) << "level " << level;
        seen += !popups.empty();
        together += popups.size() > 1;
        for (size_t i = 0; i < popups.size(); ++i) {
          const UiElement& p = *popups[i];
          for (const UiElement* e : own) {
            const bool text = !e->shown.empty();
            EXPECT_TRUE(
                apart(p.textMin, p.textSize, text ? e->textMin : e->min, text ? e->textSize : e->size))
                << "level " << level << ": " << p.shown << " covers the player's " << e->name;
          }
          for (size_t j = i + 1; j < popups.size(); ++j)
            EXPECT_TRUE(apart(p.textMin, p.textSize, popups[j]->textMin, popups[j]->textSize))
                << "level " << level << ": " << p.shown << " stands on " << popups[j]->shown;
        }
      }
    }
  }
  EXPECT_GT(seen, 100);
  EXPECT_GT(together, 10);
}

TEST_P(HudLayout, NamesInLatinExtendedGreekAndCyrillicAreDrawnInTheNameField) {
  const char* names[] = {
      "\xC5\x81ukasz Dvo\xC5\x99\xC3\xA1k",                        // Łukasz Dvořák
      "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7",                  // Ελένη
      "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9",  // Дмитрий
  };
  for (const char* name : names) {
    rt.prefs().setString("PlayerName", name);
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
    runner.runFrames(3);
    int drawn = 0;
    for (const UiElement& e : describeUi(rt, rt.screen().width, rt.screen().height, sharedGlyphs()))
      if (e.text == name) {
        EXPECT_EQ(e.shown, name) << e.name << " draws " << e.shown;
        ++drawn;
      }
    EXPECT_GE(drawn, 1) << name << " is shown in the name field";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, HudLayout, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == ':' || c == '.') c = '_';
                           return n;
                         });

namespace {
/// A match on a small phone, 540 x 960 pixels, started and running.
struct SmallPhone : ::testing::Test {
  void SetUp() override {
    if (!sharedGlyphs().ready()) GTEST_SKIP() << "no font installed (scripts/setup installs fonts-quicksand)";
    PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
    rt.screen().width = 540;
    rt.screen().height = 960;
    game::install(rt, town::defaults());
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
    runner.runFrames(3);
    rt.scene().findObject("StartButton")->get<Button>()->click();
    runner.runFor(4.5);
    ASSERT_TRUE(Manager::Instance && Manager::Instance->_timeStart);
  }
  /// The screen gap (pixels) from the top of the player's head to the bottom of its labels.
  float labelGap() {
    Object& player = *Manager::Instance->_Player;
    Object& labels = *player.find("Labels");
    CameraView view = cameraView(rt, 540, 960, nullptr);
    std::vector<UiItem> items = collectUi(rt.scene(), 540, 960, view.projector(nullptr));
    const UiItem* canvas = nullptr;
    for (const UiItem& it : items)
      if (it.object == &labels) canvas = &it;
    EXPECT_NE(canvas, nullptr);
    // The head's top, where the body has grown to: the animal's own scale times its height there.
    Object& probe = rt.scene().create("probe");
    probe.transform().setPosition(labels.transform().position());
    Vec2 head;
    float perUnit = 0;
    EXPECT_TRUE(view.projector(nullptr)(probe, head, perUnit));
    destroy(probe);
    return canvas ? canvas->min.y - head.y : 0;
  }
  HeadlessRunner runner{11};
  Runtime& rt = runner.runtime();
};
}  // namespace

TEST_F(SmallPhone, ThePlayersOwnLevelAndPointsReadAtSixteenPixelsOrMore) {
  std::vector<UiElement> elements = describeUi(rt, 540, 960, sharedGlyphs());
  Object* player = Manager::Instance->_Player.get();
  int checked = 0;
  for (const UiElement& e : elements) {
    bool own = false;
    for (const Object* o = e.object; o; o = o->parent()) own = own || o == player;
    if (!own || e.shown.empty() || !(e.name == "Level" || e.name == "Points" || e.name == "Needed")) continue;
    EXPECT_GE(e.fontPx, 16.f) << e.name;
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

TEST_F(SmallPhone, NameLabelsKeepOneScreenGapAboveTheHeadAtEveryLevel) {
  xpAnimal& you = *Manager::Instance->_Player->get<xpAnimal>();
  // The head's top, as the body grows: the labels stand on it, whatever the animal's size.
  const float headTop = Manager::Instance->_Player->find("Labels")->transform().localPosition().y;
  const float gapAtOne = labelGap();
  EXPECT_GT(gapAtOne, 0.f);
  EXPECT_LT(gapAtOne, 12.f);
  for (int level = 2; level <= 8; ++level) {
    you.LevelUp();
    runner.runFor(1.5);  // it grows, and the camera draws back
  }
  ASSERT_EQ(you.level, 8);
  EXPECT_GT(Manager::Instance->_Player->transform().lossyScale().y, 1.5f);
  EXPECT_EQ(Manager::Instance->_Player->find("Labels")->transform().localPosition().y, headTop);
  EXPECT_NEAR(labelGap(), gapAtOne, 1.f);
}
