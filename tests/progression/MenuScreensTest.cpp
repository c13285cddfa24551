/*
 * Plays the installed game scene headless through its named buttons and checks what a player would
 * then see: panels, labels, the live camera and the model's skin. Each test stores any preferences
 * it needs, calls open() to load the scene, then clicks and reads objects by name. Preferences
 * have to be set before open(), because the screens take their starting values from them. Boost
 * flags and manager instances are static, so they are cleared on both sides of each test.
 */
#include <gtest/gtest.h>

#include "match/Manager.h"
#include "platform/camera/Camera.h"
#include "platform/core/AddressOpener.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "progression/ExperienceManager.h"
#include "progression/PowerupManager.h"
#include "progression/SelectionManager.h"
#include "scenes/Game.h"
#include "shell/FBAdsManager.h"

namespace {

/// The real game scene from the shipped town, driven through its menu controls.
class MenuScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    clear();
    game::install(runner.runtime(), town::defaults());
  }
  void TearDown() override { clear(); }
  static void clear() {
    PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
    SelectionManager::firstTime = false;
    Manager::Instance.reset();
    FBAdsManager::instance.reset();
  }
  // Loads the scene at once and runs two frames, so the components have started before a test
  // reads labels or cameras.
  void open() {
    runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
    runner.runFrames(2);
  }
  mt::Object& named(const std::string& n) {
    mt::Object* o = runner.scene().findObject(n);
    if (!o) ADD_FAILURE() << "no object " << n;
    return *o;
  }
  bool shown(const std::string& n) { return named(n).activeInHierarchy(); }
  // Fails unless the button exists and accepts the click, so each use also proves that the control
  // was usable at that point. The assertions leave only this helper; the calling test carries on.
  void click(const std::string& n) {
    mt::Button* b = named(n).get<mt::Button>();
    ASSERT_NE(b, nullptr) << n;
    ASSERT_TRUE(b->click()) << n << " could not be clicked";
  }
  int priority(const std::string& camera) { return named(camera).get<mt::VirtualCamera>()->priority; }
  mt::VirtualCamera* live() { return mt::CameraBrain::current().live(); }
  mt::PreferenceStore& prefs() { return runner.runtime().prefs(); }

  mt::HeadlessRunner runner{5, 1.0 / 64.0};
};

}  // namespace

TEST_F(MenuScreens, TheSceneOpensOnTheMenuViewWithTheShopClosed) {
  open();
  EXPECT_TRUE(shown("MainMenu"));
  EXPECT_TRUE(shown("StartButton"));
  EXPECT_FALSE(shown("SelectionPanel"));
  EXPECT_FALSE(shown("RankAchieved"));
  EXPECT_EQ(priority("MenuCamera"), 12);
  EXPECT_EQ(priority("SkinCamera"), 8);
  // The live camera is the one with the higher priority, here 12 against 8.
  EXPECT_EQ(live(), named("MenuCamera").get<mt::VirtualCamera>());
  EXPECT_EQ(named("RankName").get<mt::Text>()->text, "Unranked");
  EXPECT_EQ(named("Coins Value").get<mt::Text>()->text, "100");
}

TEST_F(MenuScreens, TheSkinsButtonOpensTheShopOnTheWornSkinAndBackReturns) {
  prefs().setInt("selectedSkin", 1);
  open();
  click("SkinsButton");
  runner.runFrames(1);
  EXPECT_TRUE(shown("SelectionPanel"));
  EXPECT_FALSE(shown("MainMenu"));
  EXPECT_FALSE(shown("StartButton"));  // no match can start from the shop
  EXPECT_EQ(live(), named("SkinCamera").get<mt::VirtualCamera>());
  EXPECT_EQ(named("SkinName").get<mt::Text>()->text, town::defaults().skins[1].name);
  EXPECT_TRUE(shown("SelectedSkin"));
  EXPECT_EQ(named("SkinPrice").get<mt::Text>()->text, "$ 0");

  // Two steps from worn skin 1 reach skin 3, which is only tried on: it is not selected, so
  // leaving must restore skin 1.
  click("NextSkinButton");
  click("NextSkinButton");
  mt::MeshRenderer* body = named("Player").find("Body")->get<mt::MeshRenderer>();
  EXPECT_EQ(body->mesh, "animal." + town::defaults().skins[3].species);
  click("SkinsBackButton");
  runner.runFrames(1);
  EXPECT_TRUE(shown("MainMenu"));
  EXPECT_FALSE(shown("SelectionPanel"));
  EXPECT_EQ(live(), named("MenuCamera").get<mt::VirtualCamera>());
  EXPECT_EQ(body->mesh, "animal." + town::defaults().skins[1].species);
  EXPECT_EQ(body->material->color, town::defaults().skins[1].color);
}

TEST_F(MenuScreens, ASkinBoughtInTheShopLeavesTheMenuWalletUpToDate) {
  const town::Skin& dog = town::defaults().skins[4];
  prefs().setInt("coins", dog.price);
  open();
  click("SkinsButton");
  // With no stored choice the shop opens on skin 0, so four steps reach skin 4.
  for (int i = 0; i < 4; ++i) click("NextSkinButton");
  click("BuySkinButton");
  EXPECT_TRUE(shown("UnlockedDialog"));
  click("UnlockedDialog OK");
  EXPECT_FALSE(shown("UnlockedDialog"));
  EXPECT_TRUE(shown("SelectSkinButton"));
  click("SkinsBackButton");
  EXPECT_EQ(named("Coins Value").get<mt::Text>()->text, "0");
  // The balance is now 0, and the speed bottle's button opens only above its price of 50.
  EXPECT_FALSE(named("SpeedBuyButton").get<mt::Button>()->interactable);
}

TEST_F(MenuScreens, BottleControlsArmTheBoostsAndTheStoreLinksOpenTheTownsAddresses) {
  open();
  click("SpeedUseButton");
  EXPECT_TRUE(PowerupManager::_speedBoost);
  EXPECT_TRUE(shown("SpeedArmed"));
  // A fresh profile has three speed bottles; arming takes one, and both count labels must follow.
  EXPECT_EQ(named("SpeedCount").get<mt::Text>()->text, "2");
  EXPECT_EQ(named("SpeedStock Value").get<mt::Text>()->text, "2");
  click("SpeedBuyButton");
  EXPECT_EQ(named("Coins Value").get<mt::Text>()->text, "50");
  click("RateUsButton");
  click("MoreGamesButton");
  // Addresses are listed in click order, and the app page is the base address with the app id
  // appended directly.
  const town::StoreSettings& store = town::defaults().store;
  EXPECT_EQ(mt::AddressOpener::current().opened(),
            (std::vector<std::string>{store.appPageAddress + store.appId, store.developerPageAddress}));
}

TEST_F(MenuScreens, ANewRankShowsItsNoticeUntilOk) {
  prefs().setInt("Xp", 100);
  open();
  EXPECT_TRUE(shown("RankAchieved"));
  EXPECT_EQ(named("RankAchievedName").get<mt::Text>()->text, "Bronze 1");
  click("RankAchievedOK");
  EXPECT_FALSE(shown("RankAchieved"));
}
