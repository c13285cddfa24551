#pragma once
// The bottle shop of the menu: the coin balance and both bottle counts, bottles bought for
// coins, and the two boosts armed for the next match (arming spends a bottle at once, disarming
// gives it back). It also carries the rate-us and more-games links to the store.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/Ui.h"

namespace mt::inspect {
struct ClassInfo;
}

class PowerupManager : public mt::Behaviour {
 public:
  /// Price of a speed bottle and of a damage bottle (coins).
  static constexpr int kSpeedBottlePrice = 50;
  static constexpr int kDmgBottlePrice = 100;

  /// Damage bottle count.
  mt::Ref<mt::Text> _dmgBottlestext;
  /// Speed bottle count.
  mt::Ref<mt::Text> _speedBottlestext;
  /// Coin balance.
  mt::Ref<mt::Text> _coinstext;
  /// Second displays of the two bottle counts.
  mt::Ref<mt::Text> _dmgBottlestext2;
  mt::Ref<mt::Text> _speedBottlestext2;
  /// Markers shown while the damage or the speed boost is armed.
  mt::Ref<mt::Object> _dmgHint;
  mt::Ref<mt::Object> _speedHint;
  /// Notices that no bottle of that kind is left, each shown for 1.5 s.
  mt::Ref<mt::Object> _noDmgBoost;
  mt::Ref<mt::Object> _noSpeedBoost;
  /// The damage bottle is armed for the next match start. False at program start; kept across
  /// scene loads.
  static bool _dmgBoost;
  /// The speed bottle is armed for the next match start. False at program start; kept across
  /// scene loads.
  static bool _speedBoost;
  /// Arm or disarm a boost; interactable only while a bottle of that kind is owned.
  mt::Ref<mt::Button> _useSpeedBtn;
  mt::Ref<mt::Button> _useDmgBtn;
  /// Buy a bottle; interactable only while the balance is strictly above the price.
  mt::Ref<mt::Button> _buySpeedBtn;
  mt::Ref<mt::Button> _buyDmgBtn;
  /// Hint that points the player at the bottle toggles.
  mt::Ref<mt::Object> _Hint;
  /// True while the matching no-bottle notice is shown.
  bool nodmgshowing = false;
  bool nospeedshowing = false;

  /// Store settings: the application-page address to which `appId` is appended, and the
  /// maker's developer page.
  std::string appPageAddress;
  std::string appId;
  std::string developerPageAddress;

  /// Clears both boosts, fills the labels and shows the hint from the second opening on.
  void start() override;

  /// Buys one bottle when the balance covers its price; otherwise nothing happens.
  void BuySpeedBottle();
  void BuyDmgBottle();
  /// Arms the boost (spending a bottle) or disarms it (giving the bottle back).
  void ToggleSpeedPowerUp();
  void ToggleDmgPowerUp();
  /// Opens this application's page in the store.
  void RateUs();
  /// Opens the maker's page in the store.
  void MoreGames();
  /// Refreshes labels, buttons and markers from the profile and the boosts.
  void UpdateUI();
  /// Show the matching no-bottle notice for 1.5 s.
  mt::Routine NODMG();
  mt::Routine NOSPEED();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// What tells the two bottles apart: profile key, price, boost flag and notice routine.
  struct Bottle;
  static const Bottle kSpeed, kDmg;
  void buy(const Bottle& bottle);
  void toggle(const Bottle& bottle);
  mt::Routine showNotice(mt::Ref<mt::Object> notice, bool& showing);
};
