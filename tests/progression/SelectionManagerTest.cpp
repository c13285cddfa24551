/*
 * Checks the skin shop's browsing, buying, choosing and leaving, and the ads it shows on the last
 * two. ShopScene wires a shop to a model, two cameras and its panels; open() runs the first frame,
 * which reads the stored profile, and browse() then brings up the shop as a player would. CarNum
 * is the skin on view, while selectedSkin in the store is the chosen one, and browsing moves only
 * the first. ShopWithAds adds an ad manager over simulated networks and predicts each random draw,
 * so the ad tests know what must appear.
 */
#include <gtest/gtest.h>

#include "platform/ads/Ads.h"
#include "platform/ads/SimulatedAds.h"
#include "progression/SelectionManager.h"
#include "shell/FBAdsManager.h"
#include "support/ProgressionFixture.h"

using fixture::Runner;

namespace {

// Index i is the same skin in kPrices, kMeshes and the shop's own lists, so a new skin needs an
// entry in both tables.
const std::vector<int> kPrices = {0, 0, 0, 0, 150, 250};
const char* const kMeshes[] = {"animal.bear", "animal.fox", "animal.pig",
                               "animal.cat",  "animal.dog", "animal.bunny"};

/// Records every show and hide of its object.
class Flips : public mt::Component {
 public:
  std::vector<bool> seen;
  void onActiveChanged(bool active) override { seen.push_back(active); }
};

/// The skin shop over six skins (four free, then 150 and 250 coins), a model to dress, the two
/// cameras (menu raised, as the scene starts) and the menu and shop panels.
struct ShopScene {
  Runner r;
  SelectionManager* shop = nullptr;
  mt::MeshRenderer* body = nullptr;
  mt::VirtualCamera* menuCam = nullptr;
  mt::VirtualCamera* shopCam = nullptr;

  /// `firstTime`: the scene was loaded as the game scene is (the match manager's signal).
  void build(bool firstTime = false) {
    using namespace fixture;
    // Set before the first frame, in which the shop reads and clears the flag.
    SelectionManager::firstTime = firstTime;
    mt::Scene& s = r.scene();
    mt::Scene::BuildScope scope(s);
    mt::Object& model = s.create("Player");
    mt::Object& bodyObject = s.create("Body", &model);
    body = &bodyObject.add<mt::MeshRenderer>();
    body->mesh = "animal.bear";
    body->skinned = true;
    // The bear is also skin 0's mesh, so it is this separate start material that shows whether the
    // shop has dressed the model.
    body->material = mt::makeMaterial("start", mt::Color::white());
    menuCam = &s.create("MenuCamera").add<mt::VirtualCamera>();
    menuCam->priority = 12;
    shopCam = &s.create("SkinCamera").add<mt::VirtualCamera>();
    // Starts between the two values the shop sets, 12 raised and 8 lowered, so either change can
    // be seen.
    shopCam->priority = 10;

    mt::Object& root = s.create("Skins");
    auto& m = root.add<SelectionManager>();
    for (size_t i = 0; i < kPrices.size(); ++i) {
      m._character.push_back(mt::makeMaterial("skin " + std::to_string(i), mt::Color::white()));
      m._characterMesh.push_back(kMeshes[i]);
    }
    m.Price = kPrices;
    m._skin = model;  // the skinned body is found below it
    m.MenuCam = *menuCam;
    m.SelectionCam = *shopCam;
    mt::Object& menu = element(s, s.create("Canvas"), "menu");
    mt::Object& panel = element(s, *menu.parent(), "shop", false);
    m.menuPanel = menu;
    m.SelectionPanel = panel;
    m._PriceText = text(s, panel, "price");
    m.selectbtn = element(s, panel, "select");
    m.BuyBtn = element(s, panel, "buy");
    m._selected = element(s, panel, "chosen");
    m.nocashD = hidden(s, panel, "no cash");
    m.unlockedD = hidden(s, panel, "unlocked");
    m.T_Coins = text(s, panel, "coins");
    shop = &m;
  }
  void open(bool firstTime = false) {
    build(firstTime);
    r.runner.runFrames(1);
  }
  /// Opens the shop as the skins button does.
  void browse() {
    // OpenSkinsPanel switches the cameras and hides the menu but does not show the shop panel, so
    // that is done here before the price and controls are refreshed.
    shop->OpenSkinsPanel();
    shop->SelectionPanel->setActive(true);
    shop->updateStats();
  }
  /// Which of the three controls shows: "select", "buy" or "chosen" (or "" / "several").
  std::string control() const {
    std::string shown;
    // The first visible control gives its name and a second one turns it into "several", so a test
    // expecting one name also fails when two show.
    for (const mt::Ref<mt::Object>& o : {shop->selectbtn, shop->BuyBtn, shop->_selected})
      if (o->activeSelf()) shown = shown.empty() ? o->name : "several";
    return shown;
  }
  bool dressedIn(int skin) const {
    return body->material == shop->_character[size_t(skin)] && body->mesh == kMeshes[skin];
  }
};

}  // namespace

TEST(SkinShop, FirstFrameUnlocksTheFreeSkinsAndDressesTheModelInTheChosenOne) {
  ShopScene f;
  f.r.preset("selectedSkin", 2);
  f.r.preset("u1", 0);  // a free skin locked from outside the game comes back
  f.r.preset("coins", 75);
  f.open();
  // The four skins priced 0 are unlocked in the first frame and saved once; u4 and u5 are not
  // written, so paid skins stay as stored.
  EXPECT_EQ(f.r.store->journal, (std::vector<std::string>{"u0=1", "u1=1", "u2=1", "u3=1", "save"}));
  EXPECT_FALSE(f.shop->menuPanel->activeSelf());
  EXPECT_EQ(f.shop->CarNum, 2);
  EXPECT_TRUE(f.dressedIn(2));
  EXPECT_EQ(f.shop->T_Coins->text, "75");
  // Without the load signal the first frame goes to the shop view, raising its camera from 10 to
  // 12 and leaving the menu's alone.
  EXPECT_EQ(f.shopCam->priority, 12);
  EXPECT_EQ(f.menuCam->priority, 12);  // unchanged
}

TEST(SkinShop, ALoadOfTheGameSceneEndsTheFirstFrameOnTheMenuView) {
  ShopScene f;
  // With the signal set, the same frame ends on the menu instead: the shop camera drops from 10 to
  // 8, below the menu's 12.
  f.open(true);
  EXPECT_FALSE(SelectionManager::firstTime);
  EXPECT_TRUE(f.shop->menuPanel->activeSelf());
  EXPECT_FALSE(f.shop->SelectionPanel->activeSelf());
  EXPECT_EQ(f.menuCam->priority, 12);
  EXPECT_EQ(f.shopCam->priority, 8);
}

TEST(SkinShop, OpeningRaisesTheShopCameraAndHidesTheMenu) {
  ShopScene f;
  f.open(true);
  f.shop->OpenSkinsPanel();
  EXPECT_FALSE(f.shop->menuPanel->activeSelf());
  EXPECT_EQ(f.menuCam->priority, 8);
  EXPECT_EQ(f.shopCam->priority, 12);
  EXPECT_FALSE(f.shop->SelectionPanel->activeSelf());  // the skins button shows it
}

TEST(SkinShop, FreshProfileMarksSkinZeroChosenOffersTheFreeOnesAndSellsTheRest) {
  ShopScene f;
  f.open(true);
  f.browse();
  struct Case {
    const char* control;
    const char* price;
  };
  const Case cases[] = {{"chosen", "$ 0"}, {"select", "$ 0"}, {"select", "$ 0"},
                        {"select", "$ 0"}, {"buy", "$ 150"},  {"buy", "$ 250"}};
  for (int i = 0; i < 6; ++i) {
    if (i > 0) f.shop->NextCar();
    ASSERT_EQ(f.shop->CarNum, i);
    EXPECT_EQ(f.control(), cases[i].control) << "skin " << i;
    EXPECT_EQ(f.shop->_PriceText->text, cases[i].price) << "skin " << i;
    EXPECT_TRUE(f.dressedIn(i)) << "skin " << i;
  }
}

TEST(SkinShop, NextAndPreviousWrapRoundAtBothEnds) {
  ShopScene f;
  f.open(true);
  f.browse();
  f.shop->PreCar();
  EXPECT_EQ(f.shop->CarNum, 5);
  EXPECT_TRUE(f.dressedIn(5));
  EXPECT_EQ(f.control(), "buy");
  f.shop->NextCar();
  EXPECT_EQ(f.shop->CarNum, 0);
  EXPECT_TRUE(f.dressedIn(0));
  EXPECT_EQ(f.control(), "chosen");
}

TEST(SkinShop, ABalanceOfExactlyThePriceBuysTheSkinWithoutChoosingIt) {
  ShopScene f;
  f.r.preset("coins", 150);
  f.open(true);
  f.browse();
  for (int i = 0; i < 4; ++i) f.shop->NextCar();
  f.r.store->journal.clear();
  f.shop->Buy();
  // The unlock is stored and saved before the coins go from 150 to 0. selectedSkin is not among
  // the writes, so buying does not change the chosen skin.
  EXPECT_EQ(f.r.store->journal, (std::vector<std::string>{"u4=1", "save", "coins=0", "save"}));
  EXPECT_TRUE(f.shop->unlockedD->activeSelf());
  EXPECT_FALSE(f.shop->nocashD->activeSelf());
  EXPECT_EQ(f.control(), "select");  // unlocked, not yet chosen
  EXPECT_EQ(f.shop->T_Coins->text, "0");
  EXPECT_EQ(f.r.read("selectedSkin", 0), 0);
}

TEST(SkinShop, OneCoinShortShowsTheNoCashDialogAfreshAndChangesNothing) {
  ShopScene f;
  f.r.preset("coins", 149);
  f.open(true);
  f.browse();
  for (int i = 0; i < 4; ++i) f.shop->NextCar();
  // Added before the first purchase, so it sees the dialog appear once, then the second purchase
  // hide and show it: true, false, true.
  auto& flips = f.shop->nocashD->add<Flips>();
  f.r.store->journal.clear();
  f.shop->Buy();
  EXPECT_TRUE(f.shop->nocashD->activeSelf());
  f.shop->Buy();  // while it shows: hidden and shown again, so it appears anew
  EXPECT_EQ(flips.seen, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(f.r.store->journal.empty());
  EXPECT_EQ(f.control(), "buy");
  EXPECT_FALSE(f.shop->unlockedD->activeSelf());
}

TEST(SkinShop, ChoosingMarksTheSkinAndLeavingAfterBrowsingPutsTheChosenOneBack) {
  ShopScene f;
  f.open(true);
  f.browse();
  f.shop->NextCar();
  f.shop->OnSelectPlayer();
  EXPECT_EQ(f.r.read("selectedSkin", 0), 1);
  EXPECT_EQ(f.control(), "chosen");
  // Two more steps try on skin 3 without choosing it, so leaving must go back to skin 1.
  f.shop->NextCar();
  f.shop->NextCar();
  EXPECT_TRUE(f.dressedIn(3));
  f.shop->BackBtn();
  EXPECT_EQ(f.shop->CarNum, 1);
  EXPECT_TRUE(f.dressedIn(1));
  EXPECT_TRUE(f.shop->menuPanel->activeSelf());
  EXPECT_FALSE(f.shop->SelectionPanel->activeSelf());
  EXPECT_EQ(f.menuCam->priority, 12);
  EXPECT_EQ(f.shopCam->priority, 8);
}

TEST(SkinShop, AStoredSkinThatNamesNoSkinShowsSkinZeroAndSaysSo) {
  ShopScene f;
  f.r.preset("selectedSkin", 9);
  f.open(true);
  EXPECT_EQ(f.shop->CarNum, 0);
  EXPECT_TRUE(f.dressedIn(0));
  EXPECT_EQ(f.r.read("selectedSkin", 0), 9);  // nothing saved is lost
  EXPECT_NE(std::find(f.r.log().begin(), f.r.log().end(),
                      "selectedSkin 9 names no skin (there are 6): showing skin 0"),
            f.r.log().end());
}

namespace {

/// The shop next to a live ad manager over simulated networks that fill every load quickly.
struct ShopWithAds : ShopScene {
  FBAdsManager* ads = nullptr;
  mt::SimulatedAds* networks = nullptr;
  // Creates the ad manager in a scope that closes before open() builds the shop in another and
  // runs the first frame. Ads shown by that frame are closed before browsing starts.
  ShopWithAds() {
    networks = &r.runner.runtime().service<mt::SimulatedAds>();
    networks->settings.fillRate = 1;
    networks->settings.loadSeconds = 0.1f;
    networks->settings.autoClose = false;
    {
      mt::Scene::BuildScope scope(r.scene());
      ads = &r.scene().create("Ads").add<FBAdsManager>();
      ads->BannerAdPosition = mt::BannerPosition::None;
      ads->INSTERTIAL_ID = "first";
    }
    open(true);
    networks->end(mt::SimulatedAds::Ending::Close);  // whatever the opening showed
    browse();
  }
  // The instance is static and would outlive the scene. This body runs before the base's Runner is
  // destroyed, so the reference is dropped first.
  ~ShopWithAds() { FBAdsManager::instance.reset(); }
  /// Every network holds an ad ready to show, and nothing is on screen.
  void allReady() {
    // end() returns false once nothing is left to close, which stops the loop.
    while (networks->end(mt::SimulatedAds::Ending::Close)) {
    }
    if (!ads->isLoaded) ads->LoadInterstitial();
    mt::Ads::secondNetwork().cacheInterstitial(mt::InterstitialNetwork::kDefaultLocation);
    // Loads take 0.1 s here, so 0.3 s is enough for all three kinds of ad.
    r.runner.runFor(0.3);
    ASSERT_TRUE(ads->isLoaded);
    ASSERT_TRUE(mt::Ads::video().isReady());
    ASSERT_TRUE(mt::Ads::secondNetwork().hasInterstitial(mt::InterstitialNetwork::kDefaultLocation));
  }
  /// The labels of the ads on screen.
  std::vector<std::string> onScreen() const {
    std::vector<std::string> out;
    for (const auto& a : networks->onScreen()) out.push_back(a.label);
    return out;
  }
  /// The next draw of the engine's random source, without taking it.
  int nextCoin() {
    // Drawing from a copy leaves the engine's source where it was, so the shop's next draw gives
    // the same number. That holds only if nothing else draws in between, so call this right before
    // the shop method.
    mt::RandomSource copy = r.runner.runtime().random();
    return copy.range(0, 2);
  }
};

}  // namespace

TEST(SkinShop, ChoosingShowsTheSecondNetworksInterstitialOnAHeadsDraw) {
  ShopWithAds f;
  int shown = 0;
  for (int i = 0; i < 12; ++i) {
    f.allReady();
    int coin = f.nextCoin();
    f.shop->OnSelectPlayer();
    std::vector<std::string> want;
    if (coin == 1) want.push_back("Interstitial at Default");
    EXPECT_EQ(f.onScreen(), want) << "choice " << i;
    shown += coin;
  }
  // Both outcomes must have come up in the 12 rounds, or one branch went untested.
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 12);
}

TEST(SkinShop, LeavingAlwaysShowsAnInterstitialOrAVideoByTheDraw) {
  ShopWithAds f;
  int videos = 0;
  for (int i = 0; i < 12; ++i) {
    f.allReady();
    // BackBtn closed the shop in the round before, so it is opened again, and this comes before
    // the draw is predicted.
    f.browse();
    int coin = f.nextCoin();
    f.shop->BackBtn();
    EXPECT_EQ(f.onScreen(), std::vector<std::string>{coin == 0 ? "Interstitial first" : "Video video"})
        << "leaving " << i;
    videos += coin;
  }
  EXPECT_GT(videos, 0);
  EXPECT_LT(videos, 12);
}
