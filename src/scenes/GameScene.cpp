// The game scene, laid out from the town data as a scene designer would: the town, the
// player's animal, the opponent template, the villager spawner, the cameras and the match's
// user interface, every element wired to the behaviours that show and fill it.
#include "control/InputManager.h"
#include "control/OccluderCamera.h"
#include "control/PlayerController.h"
#include "creatures/AnimalBody.h"
#include "creatures/AnimalTuning.h"
#include "creatures/xpAnimal.h"
#include "hud/MatchCues.h"
#include "hud/PointsPopups.h"
#include "match/Manager.h"
#include "match/MatchStats.h"
#include "platform/camera/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "scenes/AnimalTemplates.h"
#include "scenes/Game.h"
#include "scenes/MatchUi.h"
#include "scenes/ShowcaseGuard.h"
#include "scenes/Sounds.h"
#include "scenes/Town.h"
#include "scenes/UiKit.h"
#include "scenes/WorldKit.h"
#include "shell/SaveNotice.h"
#include "villagers/NpcSpawner.h"

using mt::Object;
using mt::Scene;

namespace game {

namespace {

/// Radius of the ring around the menu's showcase animal that villagers walk around (world units):
/// wide enough that none crosses the shop's close-up in front of the animal.
constexpr float kShowcaseGuardRadius = 4.5f;

void buildShowcaseGuard(Scene& s) {
  mt::PhysicsWorld::current().setLayersMeet(world::kLayerShowcase, world::kLayerAnimals, false);
  mt::PhysicsWorld::current().setLayersMeet(world::kLayerShowcase, world::kLayerScenery, false);
  Object& guard = s.create("ShowcaseGuard");
  guard.add<mt::RigidBody>().setKinematic(true);
  mt::addCollider(
      guard, {.shape = mt::Shape::Sphere, .radius = kShowcaseGuardRadius, .layer = world::kLayerShowcase});
  guard.add<ShowcaseGuard>();
}

/// The notice that progress is not being saved, over everything but the ads, near the top where
/// it covers nothing of the screen beneath (its own behaviour finds the place).
void buildSaveNotice(Scene& s) {
  Object& c = ui::canvas(s, "SaveNoticeCanvas", 50);
  Object& box = ui::panel(s, c, "SaveNoticeBox", {{0.5f, 1}, {0, -330}, {1000, 150}}, ui::kPanel);
  box.setActive(false);
  auto& notice = c.add<SaveNotice>();
  notice.box = box;
  notice.label = ui::label(s, box, "SaveNoticeText", {{0.5f, 0.5f}, {0, 0}, {940, 130}}, "", 38, ui::kCoral);
}

}  // namespace

void buildGameScene(Scene& s, const town::TownData& t) {
  buildAdManager(s, t);
  // The menu's song; the match's music takes over at the start (a restart keeps the menu's
  // song going where it was).
  mt::AudioSystem::current().playMusic(sounds::musicMenu);
  buildTown(s, t);

  // Cameras: the one that renders, the menu view and the match view that follows the player.
  Object& camObject = s.create("Main Camera");
  camObject.add<mt::Camera>();
  Object& menuCam = s.create("MenuCamera");
  auto& menuV = menuCam.add<mt::VirtualCamera>();
  menuV.priority = 12;
  menuV.fieldOfView = 40;
  Object& matchCam = s.create("MatchCamera");
  auto& vcam = matchCam.add<mt::VirtualCamera>();
  vcam.priority = 10;
  vcam.fieldOfView = 35;
  matchCam.transform().setRotation(mt::lookRotation({0, -18, 14}));

  // The player's animal, placed on a spawn point by the manager's first frame.
  const town::Skin& skin = chosenSkin(t);
  AnimalParts player = buildAnimal(s, "Player", "Player", skin.species, skin.color, true);
  // The steering before the drive: a frame's drag turns the animal before the drive reads its
  // heading, so the body follows the finger on the next physics step.
  player.root->add<InputManager>();
  auto& pc = player.root->add<PlayerController>();
  pc._hitBox = *player.hitBoxObject;
  pc.vcam = vcam;
  player.root->get<AnimalBody>()->driveLag = tuning::kFrameDriveLag;  // its drive runs once per frame
  // The town is heard from the player's animal.
  player.root->add<mt::AudioListener>();
  // "+N" over the head for each meal, above the animal's own labels.
  auto& popups = player.root->add<PointsPopups>();
  popups.popup = mt::Template("PointsPopup", [](Scene& scene) -> Object& {
    Object& p = scene.create("PointsPopup");
    auto& c = p.add<mt::Canvas>();
    c.mode = mt::Canvas::Mode::World;
    c.smallestScale = 0.7f;
    c.largestScale = 1.0f;
    auto& rect = p.add<mt::RectTransform>();
    rect.setSize({260, 110});
    rect.pivot = {0.5f, 0};  // it stands on its bottom edge, above the animal's labels
    p.add<RisingLabel>();
    ui::label(scene, p, "PointsPopupText", {{0.5f, 0.5f}, {0, 0}, {260, 110}}, "", 76, ui::kSunny).bold =
        true;
    return p;
  });
  // Buildings between the camera and the player's animal fade so that the animal stays in sight.
  auto& occluder = camObject.add<OccluderCamera>();
  occluder.m_player = *player.root;
  occluder.mask = mt::layerBit(world::kLayerScenery);
  // See-through with its edges drawn, so that a faded building still reads as walls and a roof.
  occluder.TransparentMaterial = mt::makeMaterial("faded", {1, 1, 1, 0.35f}, true, true);
  // The match camera keeps the offset its first-frame placement gives: 18 up, 14 behind.
  vcam.follow = *player.root;
  vcam.followOffset = {0, 18, -14};
  // The menu view looks at the animal from the front and a little above.
  menuV.follow = *player.root;
  menuV.followOffset = {0, 3.2f, 7.5f};
  menuCam.transform().setRotation(mt::lookRotation({0, -2.2f, -7.5f}));

  SpawnPoints points = buildSpawnPoints(s, t);

  // The match manager and everything it shows.
  Object& managerObject = s.create("Manager");
  auto& m = managerObject.add<Manager>();
  m._t = t.matchTime;
  m.pointslevel = t.pointslevel;
  m.enemy = opponentTemplate(t);
  m._spawnPoints = points.opponents;
  m._playerSapwns = points.player;
  m._Player = *player.root;
  m.vcam = vcam;
  m._EnemyNames = t.enemyNames;
  // The match's figures for balance work: automation's stats and the headless runner's --stats.
  managerObject.add<MatchStats>().manager = m;
  buildMatchUi(s, m, t);
  // The player's level-up notice is part of the HUD, where it never hides behind a panel (the
  // one over the animal's head stays unused).
  if (Object* notice = s.findObject("LevelUpNotice")) {
    player.record->_levelUpBox = *notice;
    if (auto* cues = s.findObject("MatchCanvas")->get<MatchCues>()) cues->levelUpNotice = *notice;
  }

  buildShowcaseGuard(s);

  Object& spawner = s.create("VillagerSpawner");
  auto& ns = spawner.add<NpcSpawner>();
  ns.villigarGroup = villagerGroupTemplate(t.villagerGroup);
  ns.SpawnPoints = points.villagers;

  buildSaveNotice(s);
}

}  // namespace game
