#pragma once
// The skin shop: browses the skins on the player's animal, buys locked ones with coins and
// keeps the chosen one. It switches between the menu view and the shop view by raising one of
// two virtual cameras above the other; leaving the shop and choosing a skin request ads.
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Behaviour.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

namespace mt::inspect {
struct ClassInfo;
}

class SelectionManager : public mt::Behaviour {
 public:
  /// Camera priorities of the two views: the raised one drives the view (the match camera goes
  /// to 15 at match start, above both).
  static constexpr int kRaised = 12;
  static constexpr int kLowered = 8;

  /// Index of the skin on show, from 0.
  int CarNum = 0;
  /// One material per skin; its length is the number of skins.
  std::vector<mt::MaterialRef> _character;
  /// Mesh of each skin's animal by index ("animal.fox"). Skins may be different animals, so
  /// dressing the model sets the mesh too; a missing or empty entry keeps the model's mesh.
  std::vector<std::string> _characterMesh;
  /// Price in coins of each skin, by index; at least as long as `_character`.
  std::vector<int> Price;
  /// The model the skins dress: an object with a skinned mesh renderer.
  mt::Ref<mt::Object> _skin;
  /// View of the skin shop and of the main menu.
  mt::Ref<mt::VirtualCamera> SelectionCam;
  mt::Ref<mt::VirtualCamera> MenuCam;
  /// Price of the skin on show ("$ 150").
  mt::Ref<mt::Text> _PriceText;
  /// Shown for an unlocked skin that is not the chosen one.
  mt::Ref<mt::Object> selectbtn;
  /// Shown for a locked skin.
  mt::Ref<mt::Object> BuyBtn;
  /// Shown when the skin on show is the chosen one.
  mt::Ref<mt::Object> _selected;
  /// Dialog shown when the balance is below the price.
  mt::Ref<mt::Object> nocashD;
  /// Dialog shown after a purchase.
  mt::Ref<mt::Object> unlockedD;
  /// Main menu panel and skin shop panel.
  mt::Ref<mt::Object> menuPanel;
  mt::Ref<mt::Object> SelectionPanel;
  /// Coin balance shown in the shop.
  mt::Ref<mt::Text> T_Coins;
  /// The game scene has just been loaded: set by the match manager when it is created, cleared
  /// by the skin shop's first frame. False at program start; kept across scene loads.
  static bool firstTime;

  /// Unlocks the free skins, dresses the model in the chosen one and, on a fresh load of the
  /// game scene, returns to the menu view.
  void start() override;

  /// Hides the main menu and raises the shop camera.
  void OpenSkinsPanel();
  /// Next and previous skin, wrapping round at both ends.
  void NextCar();
  void PreCar();
  /// Buys the skin on show (it is not chosen by buying).
  void Buy();
  /// Chooses the skin on show.
  void OnSelectPlayer();
  /// Back to the main menu with the chosen skin on the model; requests an ad.
  void BackBtn();
  /// Shows the buttons, marker, price and balance for the skin on show.
  void updateStats();
  /// Dresses the model with the skin on show.
  void UpdateChrs();

  /// Number of skins (the length of `_character`).
  int skinCount() const { return int(_character.size()); }

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// The chosen skin from the profile, as a browsing index (0 when it names no skin).
  int chosenSkin() const;
};
