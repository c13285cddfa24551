/*
 * Trades coins for bottles and bottles for boost flags, with the stored profile as the single
 * source of every count. The two kinds of bottle share one path: the public operations pass a
 * Bottle record to buy or toggle, which change the profile, save it and call UpdateUI to redraw
 * from what was stored. The flags are static, so they outlive the scene's object, and start clears
 * them before its first redraw.
 */
#include "progression/PowerupManager.h"

#include "platform/core/AddressOpener.h"
#include "platform/inspect/Inspect.h"
#include "progression/Profile.h"

using namespace mt;

bool PowerupManager::_dmgBoost = false;
bool PowerupManager::_speedBoost = false;

// Holds references, not copies, so toggle changes the static flag itself through the record. The
// notice is a member pointer and needs an instance to be called on.
struct PowerupManager::Bottle {
  const profile::IntKey& key;
  int price;
  bool& boost;
  Routine (PowerupManager::*notice)();
};

const PowerupManager::Bottle PowerupManager::kSpeed{profile::speedbottles, kSpeedBottlePrice,
                                                    PowerupManager::_speedBoost, &PowerupManager::NOSPEED};
const PowerupManager::Bottle PowerupManager::kDmg{profile::dmgbottles, kDmgBottlePrice,
                                                  PowerupManager::_dmgBoost, &PowerupManager::NODMG};

void PowerupManager::start() {
  // A boost armed before this opening was spent by the match it was armed for (or lost with the
  // last session): clearing the flags gives no bottle back.
  _dmgBoost = false;
  _speedBoost = false;
  // Runs after the flags are cleared, so both armed markers start hidden.
  UpdateUI();
  // The hint shows from the second opening on, until either toggle has been pressed once.
  if (profile::FirstTime.read() >= 1 && !profile::isSet(profile::Hint.read())) _Hint->setActive(true);
  // Written only after the hint test above: the first opening still reads the default 0 and shows
  // no hint, the second reads 1.
  profile::FirstTime.write(1);
  profile::save();
}

// Works from stored values only, so callers write to the profile first. The labels, buttons and
// markers are used without a check and must all be assigned.
void PowerupManager::UpdateUI() {
  int coins = profile::coins.read();
  int dmg = profile::dmgbottles.read();
  int speed = profile::speedbottles.read();
  _coinstext->text = std::to_string(coins);
  _dmgBottlestext->text = std::to_string(dmg);
  _speedBottlestext->text = std::to_string(speed);
  _useSpeedBtn->interactable = speed > 0;
  _useDmgBtn->interactable = dmg > 0;
  // Strictly above the price, although a purchase itself accepts exactly the price.
  _buySpeedBtn->interactable = coins > kSpeedBottlePrice;
  // With 100 coins the speed button is on and this one off; 101 coins turn both on.
  _buyDmgBtn->interactable = coins > kDmgBottlePrice;
  _dmgBottlestext2->text = std::to_string(dmg);
  _speedBottlestext2->text = std::to_string(speed);
  _dmgHint->setActive(_dmgBoost);
  _speedHint->setActive(_speedBoost);
}

void PowerupManager::buy(const Bottle& bottle) {
  int c = profile::coins.read();
  // A balance short of the price ends the purchase silently. For a speed bottle 49 coins are
  // refused, while 50 pass and leave 0, so the balance never goes negative here.
  if (c < bottle.price) return;
  bottle.key.add(1);
  profile::save();
  profile::coins.write(c - bottle.price);
  profile::save();
  UpdateUI();
}

void PowerupManager::BuySpeedBottle() {
  buy(kSpeed);
}

void PowerupManager::BuyDmgBottle() {
  buy(kDmg);
}

// The flag is tested before the count, so an armed boost can be taken back even when its bottle
// was the last: a count of 1 goes to 0 on arming and back to 1 on the next call.
void PowerupManager::toggle(const Bottle& bottle) {
  // Recorded before the outcome is known, so a press without any bottle retires the hint too.
  profile::Hint.write(1);
  profile::save();
  _Hint->setActive(false);
  int a = bottle.key.read();
  if (bottle.boost) {
    bottle.boost = false;
    bottle.key.write(profile::saturatingAdd(a, 1));  // the bottle comes back
  } else if (a <= 0) {
    // Neither the count nor the flag changes here; the notice runs on as a routine while this call
    // finishes.
    startRoutine((this->*bottle.notice)());
  } else {
    bottle.boost = true;
    bottle.key.write(a - 1);  // spent now, used by the next match
  }
  profile::save();  // also when nothing was written
  UpdateUI();
}

void PowerupManager::ToggleSpeedPowerUp() {
  toggle(kSpeed);
}

void PowerupManager::ToggleDmgPowerUp() {
  toggle(kDmg);
}

// The flag is taken by reference and written again after the wait, so the behaviour that owns it
// has to live until the routine ends.
Routine PowerupManager::showNotice(Ref<Object> notice, bool& showing) {
  showing = true;
  notice->setActive(true);
  co_await seconds(1.5f);
  // A second notice routine may have started meanwhile; each one hides the notice at its end.
  notice->setActive(false);
  showing = false;
}

Routine PowerupManager::NODMG() {
  return showNotice(_noDmgBoost, nodmgshowing);
}

Routine PowerupManager::NOSPEED() {
  return showNotice(_noSpeedBoost, nospeedshowing);
}

void PowerupManager::RateUs() {
  // The two parts are joined with nothing between them, so the address must already end with
  // whatever precedes the id.
  AddressOpener::open(appPageAddress + appId);
}

void PowerupManager::MoreGames() {
  AddressOpener::open(developerPageAddress);
}

const inspect::ClassInfo& PowerupManager::describe() {
  using P = PowerupManager;
  // Built once, on the first call, and shared by all instances; the boost flags need staticField
  // because they belong to the class.
  static const auto info = inspect::ClassBuilder<P>("PowerupManager")
                               .field("_dmgBottlestext", &P::_dmgBottlestext)
                               .field("_speedBottlestext", &P::_speedBottlestext)
                               .field("_coinstext", &P::_coinstext)
                               .field("_dmgBottlestext2", &P::_dmgBottlestext2)
                               .field("_speedBottlestext2", &P::_speedBottlestext2)
                               .field("_dmgHint", &P::_dmgHint)
                               .field("_speedHint", &P::_speedHint)
                               .field("_noDmgBoost", &P::_noDmgBoost)
                               .field("_noSpeedBoost", &P::_noSpeedBoost)
                               .staticField("_dmgBoost", &P::_dmgBoost)
                               .staticField("_speedBoost", &P::_speedBoost)
                               .field("_useSpeedBtn", &P::_useSpeedBtn)
                               .field("_useDmgBtn", &P::_useDmgBtn)
                               .field("_buySpeedBtn", &P::_buySpeedBtn)
                               .field("_buyDmgBtn", &P::_buyDmgBtn)
                               .field("_Hint", &P::_Hint)
                               .field("nodmgshowing", &P::nodmgshowing)
                               .field("nospeedshowing", &P::nospeedshowing)
                               .field("appPageAddress", &P::appPageAddress)
                               .field("appId", &P::appId)
                               .field("developerPageAddress", &P::developerPageAddress)
                               .op("BuySpeedBottle", &P::BuySpeedBottle)
                               .op("BuyDmgBottle", &P::BuyDmgBottle)
                               .op("ToggleSpeedPowerUp", &P::ToggleSpeedPowerUp)
                               .op("ToggleDmgPowerUp", &P::ToggleDmgPowerUp)
                               .op("RateUs", &P::RateUs)
                               .op("MoreGames", &P::MoreGames)
                               .op("UpdateUI", &P::UpdateUI)
                               .build();
  return info;
}
