// The menu's economy screens, laid out as a scene designer would: the account's experience and
// rank, the wallet, the two bottle cards, the skin shop with its own close-up camera, the store
// links and the notices with their OK buttons. Everything is wired to the three menu behaviours.
#include "platform/camera/Camera.h"
#include "platform/core/Runtime.h"
#include "platform/render/Render.h"
#include "progression/ExperienceManager.h"
#include "progression/PowerupManager.h"
#include "progression/SelectionManager.h"
#include "scenes/Game.h"
#include "scenes/LiveLabel.h"
#include "scenes/ShowCue.h"
#include "scenes/Sounds.h"
#include "scenes/UiKit.h"

using mt::Color;
using mt::Image;
using mt::Object;
using mt::Scene;
using mt::Text;
using ui::Place;

namespace game {

namespace {

constexpr Color kTrack{0, 0, 0, 0.45f};
constexpr Color kDialog{0.2f, 0.18f, 0.33f, 0.97f};
constexpr Color kShade{0.05f, 0.04f, 0.1f, 0.55f};  // the screen behind a dialog

/// A small button that hides `what` when tapped (the notices and dialogs).
mt::Button& okButton(Scene& s, Object& dialog, Object& what, const std::string& name, Place place) {
  auto& ok = ui::button(s, dialog, name, place, "OK", ui::kGo, 56);
  ok.onClick = [target = mt::Ref<Object>(what)] {
    if (Object* o = target.get()) o->setActive(false);
  };
  ok.boundTo = "hide " + what.name;
  return ok;
}

/// A centred dialog over a dimmed screen: a title, a line of text and an OK button that closes
/// it; what lies below (the shop's arrows and buttons) waits until OK. Hidden.
Object& dialog(Scene& s, Object& parent, const std::string& name, const std::string& title, Color titleColor,
               const std::string& line) {
  Object& d = ui::fullScreen(s, parent, name);
  d.add<Image>().color = kShade;
  Object& box = ui::panel(s, d, name + " Box", {{0.5f, 0.5f}, {0, 60}, {800, 460}}, kDialog);
  ui::turned(box, {{0.5f, 0}, {0, 420}, {800, 460}});
  ui::label(s, box, name + " Title", {{0.5f, 0.5f}, {0, 120}, {760, 110}}, title, 76, titleColor).bold = true;
  ui::label(s, box, name + " Text", {{0.5f, 0.5f}, {0, 20}, {760, 70}}, line, 42);
  okButton(s, box, d, name + " OK", {{0.5f, 0.5f}, {0, -125}, {260, 126}});
  d.setActive(false);
  return d;
}

/// An icon with a number beside it (the wallet at the top of the menu).
mt::Text& counter(Scene& s, Object& parent, const std::string& name, Place place, Image::Shape icon,
                  Color iconColor, const std::string& value) {
  Object& box = ui::group(s, parent, name, place);
  float h = place.size.y;
  ui::panel(s, box, name + " Icon", {{0, 0.5f}, {h * 0.45f, 0}, {h * 0.62f, h * 0.62f}}, iconColor, icon);
  return ui::label(s, box, name + " Value",
                   {{0, 0.5f}, {h * 0.9f + (place.size.x - h * 0.9f) / 2, 0}, {place.size.x - h * 0.9f, h}},
                   value, h * 0.5f, ui::kCream, mt::TextAlign::Left);
}

/// Experience and rank, top left: the rank name, the bar and "xp / needed" over it.
ExperienceManager& buildExperience(Scene& s, Object& menu) {
  Object& panel = ui::panel(s, menu, "ExperiencePanel", {{0, 1}, {265, -80}, {490, 124}}, ui::kPanel);
  ui::panel(s, panel, "RankIcon", {{0, 0.5f}, {62, 0}, {86, 86}}, ui::kSunny, Image::Shape::Star);
  Object& managerObject = s.create("ExperienceManager");
  auto& xp = managerObject.add<ExperienceManager>();
  xp.xpLevelText = ui::label(s, panel, "RankName", {{0, 0.5f}, {290, 26}, {360, 54}}, "", 42, ui::kSunny,
                             mt::TextAlign::Left);
  xp.xpLevelText->bold = true;
  ui::panel(s, panel, "XpTrack", {{0, 0.5f}, {290, -26}, {360, 38}}, kTrack);
  Object& bar = ui::panel(s, panel, "XpBar", {{0, 0.5f}, {290, -26}, {360, 38}}, ui::kSky);
  auto& fill = *bar.get<Image>();
  fill.fill = Image::Fill::Horizontal;
  fill.fillAmount = 0;
  xp.xpFillBar = fill;
  xp.xpText = ui::label(s, panel, "XpValue", {{0, 0.5f}, {225, -26}, {120, 38}}, "0", 30, ui::kCream,
                        mt::TextAlign::Right);
  ui::label(s, panel, "XpOf", {{0, 0.5f}, {297, -26}, {24, 38}}, "/", 30);
  xp.xpNeededText = ui::label(s, panel, "XpNeeded", {{0, 0.5f}, {370, -26}, {120, 38}}, "100", 30, ui::kCream,
                              mt::TextAlign::Left);

  return xp;
}

/// The rank-reached notice: over the menu until the player taps OK.
void buildRankNotice(Scene& s, Object& menu, ExperienceManager& xp) {
  // Over a dimmed screen: the menu below waits until the player taps OK.
  Object& notice = ui::fullScreen(s, menu, "RankAchieved");
  notice.add<Image>().color = kShade;
  Object& box = ui::panel(s, notice, "RankAchievedBox", {{0.5f, 0.5f}, {0, 120}, {820, 560}}, kDialog);
  ui::turned(box, {{0.5f, 0}, {0, 430}, {820, 560}});
  notice.add<ShowCue>().clip = sounds::rank;
  ui::panel(s, box, "RankAchievedStar", {{0.5f, 0.5f}, {0, 175}, {150, 150}}, ui::kSunny, Image::Shape::Star);
  ui::label(s, box, "RankAchievedTitle", {{0.5f, 0.5f}, {0, 40}, {780, 110}}, "NEW RANK!", 84, ui::kSunny)
      .bold = true;
  auto& rankName = notice.add<LiveLabel>();
  rankName.label = ui::label(s, box, "RankAchievedName", {{0.5f, 0.5f}, {0, -55}, {780, 80}}, "", 60);
  rankName.source = [from = xp.xpLevelText] { return from ? from->text : std::string(); };
  okButton(s, box, notice, "RankAchievedOK", {{0.5f, 0.5f}, {0, -185}, {260, 126}});
  notice.setActive(false);
  xp.RankAchieved = notice;
}

/// One bottle card at the side of the menu; fills the shop's fields for that bottle.
struct BottleCard {
  mt::Ref<Text> count;
  mt::Ref<mt::Button> use, buy;
  mt::Ref<Object> armed, empty;
};

BottleCard bottleCard(Scene& s, Object& menu, const std::string& kind, const std::string& title, Place place,
                      Place turned, Color color, int price) {
  BottleCard out;
  Object& card = ui::panel(s, menu, kind + "Card", place, ui::kPanel);
  ui::turned(card, turned);
  ui::label(s, card, kind + "Title", {{0.5f, 0.5f}, {0, 218}, {240, 60}}, title, 46, color).bold = true;
  ui::panel(s, card, kind + "Bottle", {{0.5f, 0.5f}, {-10, 110}, {104, 140}}, color, Image::Shape::Bottle);
  Object& badge = ui::panel(s, card, kind + "CountBadge", {{0.5f, 0.5f}, {62, 62}, {76, 76}}, ui::kInk,
                            Image::Shape::Circle);
  out.count = ui::label(s, badge, kind + "Count", {{0.5f, 0.5f}, {0, 0}, {76, 76}}, "0", 42);
  out.count->bold = true;
  out.use = ui::button(s, card, kind + "UseButton", {{0.5f, 0.5f}, {0, -42}, {214, 126}}, "USE", ui::kGo, 52);
  auto& buy = ui::button(s, card, kind + "BuyButton", {{0.5f, 0.5f}, {0, -186}, {214, 126}}, "", ui::kSunny);
  ui::label(s, buy.object(), kind + "BuyCaption", {{0.5f, 0.5f}, {-42, 0}, {110, 80}}, "BUY", 38, ui::kInk)
      .bold = true;
  ui::panel(s, buy.object(), kind + "BuyCoin", {{0.5f, 0.5f}, {28, 0}, {38, 38}},
            Color{0.93f, 0.55f, 0.1f, 1}, Image::Shape::Coin);
  ui::label(s, buy.object(), kind + "BuyPrice", {{0.5f, 0.5f}, {72, 0}, {70, 80}}, std::to_string(price), 38,
            ui::kInk)
      .bold = true;
  out.buy = buy;

  // Shown while the boost is armed: a ribbon over the card's top edge.
  Object& armed = ui::panel(s, card, kind + "Armed", {{0.5f, 1}, {0, 30}, {230, 64}}, ui::kSunny);
  ui::label(s, armed, kind + "ArmedText", {{0.5f, 0.5f}, {0, 0}, {230, 64}}, "ARMED!", 44, ui::kInk).bold =
      true;
  armed.setActive(false);
  out.armed = armed;

  // Shown for a moment when there is no bottle to arm.
  Object& empty = ui::panel(s, card, kind + "Empty", {{0.5f, 0.5f}, {0, 60}, {250, 130}}, ui::kCoral);
  ui::label(s, empty, kind + "EmptyText", {{0.5f, 0.5f}, {0, 22}, {240, 50}}, "NONE LEFT", 40).bold = true;
  ui::label(s, empty, kind + "EmptyHint", {{0.5f, 0.5f}, {0, -28}, {240, 44}}, "buy one first", 32);
  empty.setActive(false);
  out.empty = empty;
  return out;
}

/// The wallet, the two bottle cards, the bottle hint and the store links.
PowerupManager& buildBottles(Scene& s, Object& menu, const town::TownData& t) {
  Object& managerObject = s.create("PowerupManager");
  auto& p = managerObject.add<PowerupManager>();
  p.appPageAddress = t.store.appPageAddress;
  p.appId = t.store.appId;
  p.developerPageAddress = t.store.developerPageAddress;

  Object& wallet = ui::panel(s, menu, "Wallet", {{1, 1}, {-280, -80}, {520, 124}}, ui::kPanel);
  p._coinstext =
      counter(s, wallet, "Coins", {{0, 0.5f}, {130, 0}, {230, 90}}, Image::Shape::Coin, ui::kSunny, "100");
  p._coinstext->bold = true;
  p._speedBottlestext2 =
      counter(s, wallet, "SpeedStock", {{0, 0.5f}, {320, 0}, {130, 80}}, Image::Shape::Bottle, ui::kSky, "3");
  p._dmgBottlestext2 = counter(s, wallet, "DamageStock", {{0, 0.5f}, {450, 0}, {130, 80}},
                               Image::Shape::Bottle, ui::kCoral, "3");

  // Turned sideways, the cards stand on the bottom edge, at the sides of the middle column.
  BottleCard speed =
      bottleCard(s, menu, "Speed", "SPEED", {{0, 0.5f}, {152, -180}, {256, 520}},
                 {{0, 0}, {152, 366}, {256, 520}}, ui::kSky, PowerupManager::kSpeedBottlePrice);
  BottleCard dmg = bottleCard(s, menu, "Damage", "DAMAGE", {{1, 0.5f}, {-152, -180}, {256, 520}},
                              {{1, 0}, {-152, 366}, {256, 520}}, ui::kCoral, PowerupManager::kDmgBottlePrice);
  p._speedBottlestext = speed.count;
  p._useSpeedBtn = speed.use;
  p._buySpeedBtn = speed.buy;
  p._speedHint = speed.armed;
  p._noSpeedBoost = speed.empty;
  p._dmgBottlestext = dmg.count;
  p._useDmgBtn = dmg.use;
  p._buyDmgBtn = dmg.buy;
  p._dmgHint = dmg.armed;
  p._noDmgBoost = dmg.empty;
  speed.use->bind(p, &PowerupManager::ToggleSpeedPowerUp, "PowerupManager.ToggleSpeedPowerUp");
  speed.buy->bind(p, &PowerupManager::BuySpeedBottle, "PowerupManager.BuySpeedBottle");
  dmg.use->bind(p, &PowerupManager::ToggleDmgPowerUp, "PowerupManager.ToggleDmgPowerUp");
  dmg.buy->bind(p, &PowerupManager::BuyDmgBottle, "PowerupManager.BuyDmgBottle");

  Object& hint = ui::panel(s, menu, "BottleHint", {{0.5f, 0.5f}, {0, 148}, {760, 76}}, ui::kSky);
  ui::turned(hint, {{0.5f, 0}, {0, 355}, {760, 76}});
  ui::label(s, hint, "BottleHintText", {{0.5f, 0.5f}, {0, 0}, {740, 70}}, "Tap USE to boost your next match!",
            36)
      .bold = true;
  hint.setActive(false);
  p._Hint = hint;

  auto& rate =
      ui::button(s, menu, "RateUsButton", {{1, 0}, {-128, 424}, {196, 126}}, "RATE US", ui::kSky, 36);
  rate.bind(p, &PowerupManager::RateUs, "PowerupManager.RateUs");
  ui::turned(rate.object(), {{1, 0}, {-420, 500}, {196, 126}});
  auto& more =
      ui::button(s, menu, "MoreGamesButton", {{1, 0}, {-128, 286}, {196, 126}}, "MORE GAMES", ui::kSky, 30);
  more.bind(p, &PowerupManager::MoreGames, "PowerupManager.MoreGames");
  ui::turned(more.object(), {{1, 0}, {-420, 330}, {196, 126}});
  return p;
}

/// The skin shop: its panel over the close-up of the player's animal, and the menu's button.
void buildSkinShop(Scene& s, Object& canvas, Object& menu, PowerupManager& bottles, const town::TownData& t) {
  Object* player = s.findObject("Player");
  Object* body = player ? player->find("Body") : nullptr;

  // The shop's view: close in front of the animal, a little above its head.
  Object& camObject = s.create("SkinCamera");
  auto& cam = camObject.add<mt::VirtualCamera>();
  cam.priority = SelectionManager::kLowered;
  cam.fieldOfView = 40;
  if (player) {
    cam.follow = *player;
    cam.followOffset = {0, 1.7f, 4.2f};
  }
  camObject.transform().setRotation(mt::lookRotation({0, -1.2f, -4.2f}));

  Object& managerObject = s.create("SelectionManager");
  auto& shop = managerObject.add<SelectionManager>();
  for (const town::Skin& skin : t.skins) {
    shop._character.push_back(mt::makeMaterial(skin.name, skin.color));
    shop._characterMesh.push_back("animal." + skin.species);
    shop.Price.push_back(skin.price);
  }
  if (body) shop._skin = *body;
  shop.SelectionCam = cam;
  if (Object* menuCam = s.findObject("MenuCamera")) shop.MenuCam = menuCam->get<mt::VirtualCamera>();
  shop.menuPanel = menu;

  Object& panel = ui::fullScreen(s, canvas, "SelectionPanel");
  shop.SelectionPanel = panel;
  auto& back =
      ui::button(s, panel, "SkinsBackButton", {{0, 1}, {150, -96}, {240, 126}}, "BACK", ui::kCoral, 52);
  // Turned sideways, the top row keeps above the strip where the banner goes after a turn, and
  // the rest stands below it, the price beside the action at the bottom so the animal shows.
  ui::turned(back.object(), {{0, 1}, {150, -88}, {240, 126}});
  // Back in the menu, the wallet and the bottle buttons show what a skin purchase left.
  back.onClick = [from = mt::Ref<SelectionManager>(shop), wallet = mt::Ref<PowerupManager>(bottles)] {
    if (SelectionManager* m = from.get()) m->BackBtn();
    if (PowerupManager* p = wallet.get()) p->UpdateUI();
  };
  back.boundTo = "SelectionManager.BackBtn";
  auto& shopTitle =
      ui::label(s, panel, "SkinsTitle", {{0.5f, 1}, {0, -90}, {420, 120}}, "SKINS", 96, ui::kSunny);
  shopTitle.bold = true;
  ui::turned(shopTitle.object(), {{0.5f, 1}, {0, -88}, {420, 120}});
  Object& coins = ui::panel(s, panel, "SkinsCoins", {{1, 1}, {-170, -90}, {280, 110}}, ui::kPanel);
  ui::turned(coins, {{1, 1}, {-170, -88}, {280, 110}});
  shop.T_Coins = counter(s, coins, "SkinsBalance", {{0.5f, 0.5f}, {0, 0}, {250, 90}}, Image::Shape::Coin,
                         ui::kSunny, "100");
  shop.T_Coins->bold = true;

  auto& name = panel.add<LiveLabel>();
  name.label = ui::label(s, panel, "SkinName", {{0.5f, 1}, {0, -250}, {900, 110}}, "", 80, ui::kCream);
  name.label->bold = true;
  ui::turned(name.label->object(), {{0.5f, 0}, {0, 740}, {900, 100}});
  std::vector<std::string> names;
  for (const town::Skin& skin : t.skins) names.push_back(skin.name);
  name.source = [names, from = mt::Ref<SelectionManager>(shop)] {
    const SelectionManager* m = from.get();
    return m && m->CarNum >= 0 && size_t(m->CarNum) < names.size() ? names[size_t(m->CarNum)] : std::string();
  };

  // The arrow heads point outwards at the screen edges: previous on the left, next on the right.
  auto arrow = [&](const std::string& n, Place place, Place turned, void (SelectionManager::*op)(),
                   const std::string& opName) {
    Object& o = ui::panel(s, panel, n, place, ui::kSunny, Image::Shape::Arrow);
    ui::turned(o, turned);
    auto& b = o.add<mt::Button>();
    b.bind(shop, op, opName);
    b.pressSound = sounds::click;
  };
  arrow("PrevSkinButton", {{0, 0.5f}, {110, -40}, {190, 190}}, {{0, 0}, {150, 450}, {190, 190}},
        &SelectionManager::PreCar, "SelectionManager.PreCar");
  arrow("NextSkinButton", {{1, 0.5f}, {-110, -40}, {190, 190}}, {{1, 0}, {-150, 450}, {190, 190}},
        &SelectionManager::NextCar, "SelectionManager.NextCar");

  Object& tag = ui::panel(s, panel, "PriceTag", {{0.5f, 0}, {0, 520}, {340, 110}}, ui::kPanel);
  ui::turned(tag, {{0.5f, 0}, {-450, 190}, {340, 110}});
  shop._PriceText = ui::label(s, tag, "SkinPrice", {{0.5f, 0.5f}, {0, 0}, {320, 100}}, "$ 0", 68, ui::kSunny);
  shop._PriceText->bold = true;

  Place action{{0.5f, 0}, {0, 350}, {520, 160}};
  Place actionTurned{{0.5f, 0}, {0, 190}, action.size};
  auto& select = ui::button(s, panel, "SelectSkinButton", action, "SELECT", ui::kSky, 80);
  ui::turned(select.object(), actionTurned);
  select.bind(shop, &SelectionManager::OnSelectPlayer, "SelectionManager.OnSelectPlayer");
  shop.selectbtn = select.object();
  auto& buy = ui::button(s, panel, "BuySkinButton", action, "BUY", ui::kGo, 80);
  ui::turned(buy.object(), actionTurned);
  buy.bind(shop, &SelectionManager::Buy, "SelectionManager.Buy");
  shop.BuyBtn = buy.object();
  Object& chosen = ui::panel(s, panel, "SelectedSkin", action, Color{1, 1, 1, 0.16f});
  ui::turned(chosen, actionTurned);
  ui::label(s, chosen, "SelectedSkinText", {{0.5f, 0.5f}, {0, 0}, action.size}, "SELECTED", 72, ui::kSunny)
      .bold = true;
  shop._selected = chosen;

  shop.nocashD =
      dialog(s, panel, "NoCashDialog", "NOT ENOUGH COINS", ui::kCoral, "Win matches to earn more.");
  shop.unlockedD = dialog(s, panel, "UnlockedDialog", "UNLOCKED!", ui::kSunny, "Tap SELECT to wear it.");
  panel.setActive(false);

  // The menu's way in: the shop opens on the skin being worn, its buttons and price set.
  auto& open = ui::button(s, menu, "SkinsButton", {{0, 0}, {128, 330}, {196, 190}}, "SKINS", ui::kSky, 52);
  ui::turned(open.object(), {{0, 0}, {420, 500}, {196, 190}});
  open.onClick = [from = mt::Ref<SelectionManager>(shop), shown = mt::Ref<Object>(panel)] {
    SelectionManager* m = from.get();
    if (!m) return;
    m->OpenSkinsPanel();
    if (Object* p = shown.get()) p->setActive(true);
    m->updateStats();
  };
  open.boundTo = "SelectionManager.OpenSkinsPanel";
}

}  // namespace

void buildMenuScreens(Scene& s, Object& canvas, Object& mainMenu, const town::TownData& t) {
  // The shop view hides the whole menu, PLAY included, so the start button joins the menu panel
  // (the match start hides both anyway).
  if (Object* start = canvas.find("StartButton")) start->setParent(&mainMenu, false);
  ExperienceManager& xp = buildExperience(s, mainMenu);
  PowerupManager& bottles = buildBottles(s, mainMenu, t);
  buildSkinShop(s, canvas, mainMenu, bottles, t);
  buildRankNotice(s, mainMenu, xp);  // last, so it draws over the rest of the menu
}

}  // namespace game
