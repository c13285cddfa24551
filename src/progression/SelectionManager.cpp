#include "progression/SelectionManager.h"

#include "platform/inspect/Inspect.h"
#include "progression/Profile.h"
#include "shell/FBAdsManager.h"

using namespace mt;

bool SelectionManager::firstTime = false;

namespace {

/// The first four skins are free: unlocked again at every opening of the shop.
constexpr int kFreeSkins = 4;

// The ad manager lives across loads and is normally there; small scenes without one (tests,
// tools) still get a working shop, so its absence only skips the ad request.
void showInterstitial() {
  if (FBAdsManager::instance) FBAdsManager::instance->ShowInterstitial();
}
void showVideoAd() {
  if (FBAdsManager::instance) FBAdsManager::instance->ShowVideoAd();
}
void showCB() {
  if (FBAdsManager::instance) FBAdsManager::instance->ShowCB();
}

/// The skinned mesh of the model: on the object itself or the first below it.
MeshRenderer* skinnedMesh(const Object& model) {
  for (MeshRenderer* r : model.getAll<MeshRenderer>())
    if (r->skinned) return r;
  for (const Object* c : model.children())
    if (MeshRenderer* r = skinnedMesh(*c)) return r;
  return nullptr;
}

}  // namespace

int SelectionManager::chosenSkin() const {
  int a = profile::selectedSkin.read();
  if (a >= 0 && a < skinCount()) return a;
  Debug::log("selectedSkin " + std::to_string(a) + " names no skin (there are " +
             std::to_string(skinCount()) + "): showing skin 0");
  return 0;
}

void SelectionManager::start() {
  mt::setActive(menuPanel, false);
  for (int i = 0; i < kFreeSkins; ++i) profile::skinKey(i).write(1);
  profile::save();
  CarNum = chosenSkin();
  T_Coins->text = std::to_string(profile::coins.read());
  UpdateChrs();
  SelectionCam->priority = kRaised;
  // The match manager raises this on every load of the game scene, so each opening ends here:
  // an ad request and the menu view.
  if (firstTime) {
    firstTime = false;
    BackBtn();
  }
}

void SelectionManager::UpdateChrs() {
  if (CarNum < 0 || CarNum >= skinCount()) return;
  MeshRenderer* body = skinnedMesh(*_skin);
  if (!body) return;
  body->material = _character[size_t(CarNum)];
  if (size_t(CarNum) < _characterMesh.size() && !_characterMesh[size_t(CarNum)].empty())
    body->mesh = _characterMesh[size_t(CarNum)];
}

void SelectionManager::OpenSkinsPanel() {
  mt::setActive(menuPanel, false);
  MenuCam->priority = kLowered;
  SelectionCam->priority = kRaised;
}

void SelectionManager::NextCar() {
  CarNum = CarNum < skinCount() - 1 ? CarNum + 1 : 0;
  UpdateChrs();
  updateStats();
}

void SelectionManager::PreCar() {
  CarNum = CarNum >= 1 ? CarNum - 1 : skinCount() - 1;
  UpdateChrs();
  updateStats();
}

void SelectionManager::updateStats() {
  if (!profile::isSet(profile::skinKey(CarNum).read())) {
    mt::setActive(selectbtn, false);
    mt::setActive(BuyBtn, true);
    mt::setActive(_selected, false);
  } else if (CarNum == profile::selectedSkin.read()) {
    mt::setActive(_selected, true);
    mt::setActive(selectbtn, false);
    mt::setActive(BuyBtn, false);
  } else {
    mt::setActive(selectbtn, true);
    mt::setActive(_selected, false);
    mt::setActive(BuyBtn, false);
  }
  // Every skin shows its price, the free and the bought ones too.
  if (CarNum >= 0 && size_t(CarNum) < Price.size())
    _PriceText->text = "$ " + std::to_string(Price[size_t(CarNum)]);
  T_Coins->text = std::to_string(profile::coins.read());
}

void SelectionManager::Buy() {
  if (CarNum < 0 || size_t(CarNum) >= Price.size()) {
    Debug::log("skin " + std::to_string(CarNum) + " has no price: not sold");
    return;
  }
  int c = profile::coins.read();
  int p = Price[size_t(CarNum)];
  if (c < p) {
    // Hidden and shown again at once, so the dialog appears afresh even while it shows.
    mt::setActive(nocashD, false);
    mt::setActive(nocashD, true);
    updateStats();
    return;
  }
  profile::skinKey(CarNum).write(1);
  profile::save();
  profile::coins.write(profile::saturatingAdd(c, -int64_t(p)));
  profile::save();
  mt::setActive(unlockedD, true);
  updateStats();
}

void SelectionManager::OnSelectPlayer() {
  profile::selectedSkin.write(CarNum);
  profile::save();
  if (Random::range(0, 2) == 1) showCB();
  updateStats();
}

void SelectionManager::BackBtn() {
  if (Random::range(0, 2) == 0)
    showInterstitial();
  else
    showVideoAd();
  // A skin browsed but not chosen comes off the model again.
  CarNum = chosenSkin();
  UpdateChrs();
  mt::setActive(menuPanel, true);
  SelectionCam->priority = kLowered;
  MenuCam->priority = kRaised;
  mt::setActive(SelectionPanel, false);
}

const inspect::ClassInfo& SelectionManager::describe() {
  using S = SelectionManager;
  static const auto info =
      inspect::ClassBuilder<S>("SelectionManager")
          .field("CarNum", &S::CarNum)
          .computed("_character",
                    [](const S& s) {
                      std::vector<inspect::Value> names;
                      for (const MaterialRef& m : s._character)
                        names.push_back(m ? inspect::Value::ofString(m->name) : inspect::Value::null());
                      return inspect::Value::ofList(std::move(names));
                    })
          .field("_characterMesh", &S::_characterMesh)
          .field("Price", &S::Price)
          .field("_skin", &S::_skin)
          .field("SelectionCam", &S::SelectionCam)
          .field("MenuCam", &S::MenuCam)
          .field("_PriceText", &S::_PriceText)
          .field("selectbtn", &S::selectbtn)
          .field("BuyBtn", &S::BuyBtn)
          .field("_selected", &S::_selected)
          .field("nocashD", &S::nocashD)
          .field("unlockedD", &S::unlockedD)
          .field("menuPanel", &S::menuPanel)
          .field("SelectionPanel", &S::SelectionPanel)
          .field("T_Coins", &S::T_Coins)
          .staticField("firstTime", &S::firstTime)
          .op("OpenSkinsPanel", &S::OpenSkinsPanel)
          .op("NextCar", &S::NextCar)
          .op("PreCar", &S::PreCar)
          .op("Buy", &S::Buy)
          .op("OnSelectPlayer", &S::OnSelectPlayer)
          .op("BackBtn", &S::BackBtn)
          .op("updateStats", &S::updateStats)
          .op("UpdateChrs", &S::UpdateChrs)
          .build();
  return info;
}
