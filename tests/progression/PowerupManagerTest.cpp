/*
 * Exercises the bottle shop's buying, arming and disarming through its own methods, then checks
 * the labels, buttons, markers and the exact order of writes to the profile. A speed bottle costs
 * 50 coins and a dmg bottle 100, while a profile without the keys counts as 100 coins and three
 * bottles of each kind. The armed flags are static, so shops share them; coins and bottle counts
 * are kept in the profile. Tests preset keys before the shop opens, and clear the journal after it
 * when only later writes matter.
 */
#include <gtest/gtest.h>

#include "platform/core/AddressOpener.h"
#include "progression/PowerupManager.h"
#include "support/ProgressionFixture.h"

using fixture::Runner;

namespace {

/// One bottle shop with everything it shows; markers, notices and the hint start hidden.
PowerupManager& buildShop(mt::Scene& s, const std::string& name) {
  using namespace fixture;
  mt::Scene::BuildScope scope(s);
  mt::Object& root = s.create(name);
  auto& p = root.add<PowerupManager>();
  p._dmgBottlestext = text(s, root, "dmg count");
  p._speedBottlestext = text(s, root, "speed count");
  p._coinstext = text(s, root, "coins");
  p._dmgBottlestext2 = text(s, root, "dmg count 2");
  p._speedBottlestext2 = text(s, root, "speed count 2");
  p._dmgHint = hidden(s, root, "dmg armed");
  p._speedHint = hidden(s, root, "speed armed");
  p._noDmgBoost = hidden(s, root, "no dmg");
  p._noSpeedBoost = hidden(s, root, "no speed");
  p._useSpeedBtn = button(s, root, "use speed");
  p._useDmgBtn = button(s, root, "use dmg");
  p._buySpeedBtn = button(s, root, "buy speed");
  p._buyDmgBtn = button(s, root, "buy dmg");
  p._Hint = hidden(s, root, "hint");
  // The app id is joined straight onto this address, so it has to end with its own slash.
  p.appPageAddress = "https://store.test/app/";
  p.appId = "town.munch.game";
  p.developerPageAddress = "https://store.test/dev/munch";
  return p;
}

struct Shop {
  Runner r;
  PowerupManager* p = nullptr;
  /// Opens a shop over the profile as preset so far (its first frame runs).
  void open() {
    // Each opening builds another shop under a new name and points `p` at it; shops opened earlier
    // stay in the scene, over the same profile.
    p = &buildShop(r.scene(), "Bottles " + std::to_string(++openings));
    r.runner.runFrames(1);
  }
  int openings = 0;
};

}  // namespace

TEST(Bottles, FreshProfileShowsTheBalanceAndThreeOfEachAndOnlyTheSpeedBuyIsOpen) {
  Shop s;
  s.open();
  PowerupManager& p = *s.p;
  EXPECT_EQ(p._coinstext->text, "100");
  for (const mt::Ref<mt::Text>& t :
       {p._dmgBottlestext, p._speedBottlestext, p._dmgBottlestext2, p._speedBottlestext2})
    EXPECT_EQ(t->text, "3") << t->object().name;
  EXPECT_TRUE(p._useSpeedBtn->interactable);
  EXPECT_TRUE(p._useDmgBtn->interactable);
  EXPECT_TRUE(p._buySpeedBtn->interactable);
  EXPECT_FALSE(p._buyDmgBtn->interactable);  // 100 is not above 100
  EXPECT_FALSE(p._dmgHint->activeSelf());
  EXPECT_FALSE(p._speedHint->activeSelf());
  // Opening writes only the first-visit mark: the 100 coins and three bottles shown are read
  // defaults, not stored values.
  EXPECT_EQ(s.r.store->journal, (std::vector<std::string>{"FirstTime=1", "save"}));
}

TEST(Bottles, BuyButtonsOpenOnlyStrictlyAboveThePrice) {
  struct Case {
    int coins;
    bool speed, dmg;
  };
  for (Case c : {Case{0, false, false}, Case{50, false, false}, Case{51, true, false}, Case{100, true, false},
                 Case{101, true, true}}) {
    Shop s;
    s.r.preset("coins", c.coins);
    s.open();
    EXPECT_EQ(s.p->_buySpeedBtn->interactable, c.speed) << c.coins;
    EXPECT_EQ(s.p->_buyDmgBtn->interactable, c.dmg) << c.coins;
  }
}

TEST(Bottles, APurchaseAcceptsExactlyThePriceAndOneCoinLessChangesNothing) {
  struct Case {
    bool speed;
    int coins;
    int coinsAfter, bottlesAfter;
  };
  for (Case c :
       {Case{true, 50, 0, 4}, Case{true, 49, 49, 3}, Case{false, 100, 0, 4}, Case{false, 99, 99, 3}}) {
    Shop s;
    s.r.preset("coins", c.coins);
    s.open();
    // Drops the opening's own writes so that the journal holds the purchase alone.
    s.r.store->journal.clear();
    const char* key = c.speed ? "speedbottles" : "dmgbottles";
    // Calls the purchase directly. At exactly 50 or 100 coins the button is shut, yet the method
    // itself sells, so the two limits differ by one coin.
    if (c.speed)
      s.p->BuySpeedBottle();
    else
      s.p->BuyDmgBottle();
    std::string where = std::string(key) + " at " + std::to_string(c.coins);
    EXPECT_EQ(s.r.read("coins", 100), c.coinsAfter) << where;
    EXPECT_EQ(s.r.read(key, 3), c.bottlesAfter) << where;
    EXPECT_EQ(s.p->_coinstext->text, std::to_string(c.coinsAfter)) << where;
    if (c.coinsAfter == 0) {
      // The bottle is written and saved before the coins are taken, each with its own save.
      EXPECT_EQ(s.r.store->journal,
                (std::vector<std::string>{std::string(key) + "=4", "save", "coins=0", "save"}))
          << where;
      EXPECT_FALSE(s.p->_buyDmgBtn->interactable) << where;  // a balance of 100 also kept it shut
    } else {
      EXPECT_TRUE(s.r.store->journal.empty()) << where;
    }
  }
}

TEST(Bottles, CountsAtTheIntegerLimitStopThereInsteadOfWrapping) {
  constexpr int kMax = 2147483647;
  Shop s;
  s.r.preset("coins", kMax);
  s.r.preset("speedbottles", kMax);
  s.open();
  s.p->BuySpeedBottle();
  EXPECT_EQ(s.r.read("speedbottles", 3), kMax);
  // The 50 coins are still charged although the full count can't grow.
  EXPECT_EQ(s.r.read("coins", 100), kMax - 50);
  s.p->ToggleSpeedPowerUp();  // armed: one bottle spent
  EXPECT_EQ(s.r.read("speedbottles", 3), kMax - 1);
  // Refills the count while the boost is armed; without this the returned bottle would only bring
  // it from kMax - 1 to kMax and never meet the limit.
  s.r.preset("speedbottles", kMax);
  s.p->ToggleSpeedPowerUp();  // disarmed: the bottle comes back to a full count
  EXPECT_EQ(s.r.read("speedbottles", 3), kMax);
  EXPECT_EQ(s.p->_speedBottlestext->text, "2147483647");
}

TEST(Bottles, ArmingTheLastBottleSpendsItAndLocksItsToggle) {
  Shop s;
  s.r.preset("speedbottles", 1);
  s.open();
  s.p->ToggleSpeedPowerUp();
  EXPECT_TRUE(PowerupManager::_speedBoost);
  EXPECT_EQ(s.r.read("speedbottles", 3), 0);
  EXPECT_EQ(s.p->_speedBottlestext->text, "0");
  EXPECT_EQ(s.p->_speedBottlestext2->text, "0");
  EXPECT_TRUE(s.p->_speedHint->activeSelf());
  EXPECT_FALSE(s.p->_useSpeedBtn->interactable);
  EXPECT_FALSE(s.p->_useSpeedBtn->click());  // so it can no longer be disarmed from there
  EXPECT_TRUE(PowerupManager::_speedBoost);
  EXPECT_FALSE(PowerupManager::_dmgBoost);
}

TEST(Bottles, DisarmingGivesTheBottleBackAndHidesTheMarker) {
  Shop s;
  s.open();
  s.r.store->journal.clear();
  s.p->ToggleDmgPowerUp();
  EXPECT_EQ(s.r.read("dmgbottles", 3), 2);
  EXPECT_TRUE(s.p->_dmgHint->activeSelf());
  s.p->ToggleDmgPowerUp();
  EXPECT_FALSE(PowerupManager::_dmgBoost);
  EXPECT_EQ(s.r.read("dmgbottles", 3), 3);
  EXPECT_EQ(s.p->_dmgBottlestext->text, "3");
  EXPECT_FALSE(s.p->_dmgHint->activeSelf());
  // Each press first records Hint=1 with a save, then the new count with another, so two presses
  // make four saves.
  EXPECT_EQ(s.r.store->journal, (std::vector<std::string>{"Hint=1", "save", "dmgbottles=2", "save", "Hint=1",
                                                          "save", "dmgbottles=3", "save"}));
}

TEST(Bottles, ArmingWithNoBottleShowsItsNoticeForOneAndAHalfSecondsAndSpendsNothing) {
  Shop s;
  s.r.preset("dmgbottles", 0);
  s.open();
  s.r.store->journal.clear();
  s.p->ToggleDmgPowerUp();
  EXPECT_FALSE(PowerupManager::_dmgBoost);
  EXPECT_TRUE(s.p->_noDmgBoost->activeSelf());
  EXPECT_TRUE(s.p->nodmgshowing);
  EXPECT_FALSE(s.p->_noSpeedBoost->activeSelf());
  // The last save has no write before it, since no bottle count changed.
  EXPECT_EQ(s.r.store->journal, (std::vector<std::string>{"Hint=1", "save", "save"}));
  // 1.4 s is just short of the 1.5 s showing time, and the further 0.2 s passes it, at 1.6 s.
  s.r.runner.runFor(1.4);
  EXPECT_TRUE(s.p->_noDmgBoost->activeSelf());
  s.r.runner.runFor(0.2);
  EXPECT_FALSE(s.p->_noDmgBoost->activeSelf());
  EXPECT_FALSE(s.p->nodmgshowing);
}

TEST(Bottles, TheHintShowsFromTheSecondOpeningUntilEitherToggleIsPressed) {
  Shop s;
  s.open();
  EXPECT_FALSE(s.p->_Hint->activeSelf()) << "first opening";
  // A new shop starts with its hint hidden, so what makes it show here has to come from the
  // earlier opening, not from the object.
  s.open();
  EXPECT_TRUE(s.p->_Hint->activeSelf()) << "second opening";
  s.p->ToggleSpeedPowerUp();
  EXPECT_FALSE(s.p->_Hint->activeSelf());
  s.open();
  EXPECT_FALSE(s.p->_Hint->activeSelf()) << "after a toggle";
}

TEST(Bottles, OpeningTheShopClearsArmedBoostsWithoutReturningTheirBottles) {
  Shop s;
  s.r.preset("speedbottles", 2);  // one of three already spent on the armed boost
  // Sets the shared flags as if an earlier shop had left them armed. The count of 2 must stay 2:
  // opening clears the flags and gives nothing back.
  PowerupManager::_speedBoost = PowerupManager::_dmgBoost = true;
  s.open();
  EXPECT_FALSE(PowerupManager::_speedBoost);
  EXPECT_FALSE(PowerupManager::_dmgBoost);
  EXPECT_EQ(s.r.read("speedbottles", 3), 2);
  EXPECT_FALSE(s.p->_speedHint->activeSelf());
}

TEST(Bottles, StoreLinksOpenTheAppPageAndTheMakersPage) {
  Shop s;
  s.open();
  s.p->RateUs();
  s.p->MoreGames();
  EXPECT_EQ(
      mt::AddressOpener::current().opened(),
      (std::vector<std::string>{"https://store.test/app/town.munch.game", "https://store.test/dev/munch"}));
}
