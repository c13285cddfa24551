// The game scene, laid out from the town data as a scene designer would: the town, the
// player's animal, the opponent template, the villager spawner, the cameras and the match's
// user interface, every element wired to the behaviours that show and fill it.
#include <algorithm>
#include <cmath>

#include "control/InputManager.h"
#include "control/OccludeWhenPointed.h"
#include "control/OccluderCamera.h"
#include "control/PlayerController.h"
#include "creatures/AnimalTuning.h"
#include "creatures/EnemyController.h"
#include "creatures/health.h"
#include "creatures/hitBox.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/camera/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshNames.h"
#include "platform/render/Render.h"
#include "progression/Reward2x.h"
#include "scenes/EffectLifetime.h"
#include "scenes/Game.h"
#include "scenes/ProfileLabel.h"
#include "scenes/UiKit.h"
#include "villagers/NpcSpawner.h"
#include "villagers/npcController.h"

using mt::Color;
using mt::Object;
using mt::Scene;
using mt::Vec2;
using mt::Vec3;
using ui::Place;

namespace game {

namespace {

/// Collision layers: sweeps of the occlusion camera look at scenery only.
constexpr int kLayerScenery = 1;
constexpr int kLayerAnimals = 2;
constexpr int kLayerVillagers = 3;

mt::Quat yaw(float degrees) {
  return glm::angleAxis(glm::radians(degrees), mt::kUp);
}

std::string speciesMesh(const std::string& species) {
  return "animal." + species;
}

mt::MeshRenderer& addMesh(Object& o, const std::string& mesh, Color color, bool shadow = false) {
  auto& r = o.add<mt::MeshRenderer>();
  r.mesh = mesh;
  r.material = mt::makeMaterial(mesh, color);
  r.castsShadow = shadow;
  return r;
}

/// An effect that removes itself after `lifetime` seconds.
mt::Template effectTemplate(const std::string& name, const std::string& mesh, const std::string& sound,
                            float lifetime) {
  return mt::Template(name, [=](Scene& s) -> Object& {
    Object& o = s.create(name);
    addMesh(o, mesh, Color::white());
    o.add<mt::AudioSource>();
    auto& e = o.add<EffectLifetime>();
    e.lifetime = lifetime;
    e.sound = mt::AudioClip{sound};
    return o;
  });
}

/// A label that floats over an animal (a world canvas child).
mt::Text& worldLabel(Scene& s, Object& canvas, const std::string& name, Vec2 at, Vec2 size,
                     const std::string& text, float fontSize, Color color = ui::kCream) {
  return ui::label(s, canvas, name, {{0.5f, 0.5f}, at, size}, text, fontSize, color);
}

/// Everything both kinds of animal carry: the record, the body, the volumes, the labels, the
/// crown, the circle, the level-up notice and the bite hit box.
struct AnimalParts {
  Object* root;
  xpAnimal* record;
  Object* body;
  Object* hitBoxObject;
};

AnimalParts buildAnimal(Scene& s, const std::string& name, const std::string& tag, const std::string& species,
                        Color bodyColor, bool showPoints) {
  Object& root = s.create(name);
  root.tag = tag;
  auto& rb = root.add<mt::RigidBody>();
  rb.setMass(tuning::kBodyMass);
  rb.setFreezeRotation(true);
  rb.setLinearDamping(tuning::kBodyLinearDamping);
  rb.setKinematic(true);  // the controllers release it once the match runs
  // The contact trigger first, then the solid capsule: dying removes exactly these two.
  mt::addCollider(root, {.shape = mt::Shape::Box,
                         .size = tuning::kContactSize,
                         .center = tuning::kContactCenter,
                         .isTrigger = true,
                         .layer = kLayerAnimals});
  mt::addCollider(root, {.shape = mt::Shape::Capsule,
                         .radius = tuning::kBodyRadius,
                         .height = tuning::kBodyHeight,
                         .center = tuning::kBodyCenter,
                         .layer = kLayerAnimals});
  root.add<mt::Animator>();
  root.add<mt::AudioSource>();

  Object& body = s.create("Body", &root);
  auto& mesh = addMesh(body, speciesMesh(species), bodyColor, true);
  mesh.skinned = true;

  Object& circle = s.create("Circle", &root);
  circle.transform().setLocalPosition({0, 0.03f, 0});  // above the road surface
  addMesh(circle, mt::mesh::kCircle, Color::white());
  auto& circleImage = circle.add<mt::Image>();  // the creature record tints it; the ring shows the tint
  circleImage.shape = mt::Image::Shape::Ring;

  Object& crown = s.create("Crown", &root);
  crown.transform().setLocalPosition({0, 1.25f, 0});
  addMesh(crown, mt::mesh::kCrown, Color{1.0f, 0.84f, 0.2f, 1});
  crown.setActive(false);

  // Labels over the head, drawn in screen space at the canvas's world position.
  Object& labels = s.create("Labels", &root);
  labels.transform().setLocalPosition({0, 2.9f, 0});
  auto& lc = labels.add<mt::Canvas>();
  lc.mode = mt::Canvas::Mode::World;
  labels.add<mt::RectTransform>().setSize({360, 150});
  auto& record = root.add<xpAnimal>();
  record._nameText = worldLabel(s, labels, "Name", {0, 30}, {360, 56}, name, 40);
  record._nameText->bold = true;
  Object& badge = ui::panel(s, labels, "LevelBadge", {{0.5f, 0.5f}, {-150, -30}, {62, 62}}, ui::kInk,
                            mt::Image::Shape::Circle);
  record._levelText = worldLabel(s, badge, "Level", {0, 0}, {62, 62}, "1", 36);
  ui::panel(s, labels, "BarBack", {{0.5f, 0.5f}, {20, -30}, {250, 26}}, Color{0, 0, 0, 0.45f});
  Object& bar = ui::panel(s, labels, "Bar", {{0.5f, 0.5f}, {20, -30}, {250, 26}}, ui::kSunny);
  auto& fill = *bar.get<mt::Image>();
  fill.fill = mt::Image::Fill::Horizontal;
  fill.fillAmount = 0;
  record._fillBar = fill;
  if (showPoints) {
    record._pointsText = worldLabel(s, labels, "Points", {-40, -68}, {110, 40}, "0", 30);
    worldLabel(s, labels, "Of", {20, -68}, {40, 40}, "/", 30);
    record._pointsNeededText = worldLabel(s, labels, "Needed", {80, -68}, {110, 40}, "50", 30);
  }

  Object& levelUp = s.create("LevelUp", &root);
  levelUp.transform().setLocalPosition({0, 4.2f, 0});
  levelUp.add<mt::Canvas>().mode = mt::Canvas::Mode::World;
  levelUp.add<mt::RectTransform>().setSize({400, 90});
  worldLabel(s, levelUp, "LevelUpText", {0, 0}, {400, 90}, "LEVEL UP!", 56, ui::kSunny).bold = true;
  levelUp.setActive(false);

  record._canvas = labels;
  record._crown = crown;
  record._circle = circleImage;
  record._levelUpBox = levelUp;
  record.deathSound = mt::AudioClip{"death"};

  // The bite: a trigger ahead of the snout on an inactive child.
  Object& hb = s.create("HitBox", &root);
  mt::addCollider(hb, {.shape = mt::Shape::Box,
                       .size = tuning::kHitBoxSize,
                       .center = tuning::kHitBoxCenter,
                       .isTrigger = true,
                       .layer = kLayerAnimals});
  auto& bite = hb.add<hitBox>();
  bite._crunch = mt::AudioClip{"crunch"};
  bite._explosion = effectTemplate("Explosion", mt::mesh::kExplosion, "explosion", 1.2f);
  hb.setActive(false);

  return {&root, &record, &body, &hb};
}

const town::Skin& chosenSkin(const town::TownData& t) {
  int i = mt::Prefs::getInt("selectedSkin", 0);
  if (i < 0 || i >= int(t.skins.size())) i = 0;
  return t.skins[size_t(i)];
}

void buildTown(Scene& s, const town::TownData& t) {
  // Villagers and pickups never touch one another: animals shove them and buildings stop them.
  mt::PhysicsWorld::current().setLayersMeet(kLayerVillagers, kLayerVillagers, false);

  Object& ground = s.create("Ground");
  ground.transform().setLocalScale({t.groundSize.x, 1, t.groundSize.y});
  addMesh(ground, mt::mesh::kGround, Color{0.55f, 0.8f, 0.4f, 1});
  mt::addCollider(
      ground, {.shape = mt::Shape::Box, .size = {1, 1, 1}, .center = {0, -0.5f, 0}, .layer = kLayerScenery});

  // Low invisible walls keep everything inside the town.
  float hx = t.groundSize.x / 2, hz = t.groundSize.y / 2;
  struct Wall {
    const char* name;
    Vec3 at, size;
  };
  for (const Wall& w : {Wall{"Wall North", {0, 1, hz}, {t.groundSize.x, 2, 1}},
                        Wall{"Wall South", {0, 1, -hz}, {t.groundSize.x, 2, 1}},
                        Wall{"Wall East", {hx, 1, 0}, {1, 2, t.groundSize.y}},
                        Wall{"Wall West", {-hx, 1, 0}, {1, 2, t.groundSize.y}}}) {
    Object& o = s.create(w.name);
    o.transform().setPosition(w.at);
    mt::addCollider(o, {.shape = mt::Shape::Box, .size = w.size, .layer = kLayerScenery});
  }

  int n = 0;
  for (const town::Road& r : t.roads) {
    Object& o = s.create("Road " + std::to_string(++n));
    o.transform().setPosition(r.position + Vec3(0, 0.01f, 0));
    o.transform().setLocalScale({r.size.x, 1, r.size.y});
    addMesh(o, mt::mesh::kRoad, Color{0.36f, 0.37f, 0.42f, 1});
  }

  mt::Template debris = effectTemplate("Debris", mt::mesh::kDeathParticles, "", 1.2f);
  const std::map<std::string, Color> buildingColors = {{"house", {0.98f, 0.85f, 0.65f, 1}},
                                                       {"shop", {0.62f, 0.85f, 0.95f, 1}},
                                                       {"tower", {0.86f, 0.75f, 0.95f, 1}},
                                                       {"barn", {0.9f, 0.42f, 0.35f, 1}}};
  for (const town::Building& b : t.buildings) {
    Object& o = s.create(b.name);
    o.tag = "Buildings";
    o.transform().setPosition(b.position);
    o.transform().setRotation(yaw(b.rotation));
    Object& model = s.create("Model", &o);
    model.transform().setLocalScale(b.size);
    auto it = buildingColors.find(b.kind);
    addMesh(model, "building." + b.kind, it != buildingColors.end() ? it->second : Color::white());
    mt::addCollider(
        o, {.shape = mt::Shape::Box, .size = b.size, .center = {0, b.size.y / 2, 0}, .layer = kLayerScenery});
    auto& h = o.add<health>();
    h._totalhealth = b.health;
    h._deathParticle = debris;
    // Fades (its child "Model" draws it) while it stands between the camera and the player.
    o.add<OccludeWhenPointed>();
  }

  n = 0;
  for (const town::Pickup& p : t.pickups) {
    Object& o = s.create("Pickup " + std::to_string(++n));
    o.tag = "Pickups";
    o.transform().setPosition(p.position);
    auto& rb = o.add<mt::RigidBody>();
    rb.setMass(tuning::kVillagerMass);
    rb.setFreezeRotation(true);
    rb.setLinearDamping(2.0f);  // shoved, it slides a little and stops
    mt::addCollider(o, {.shape = mt::Shape::Box,
                        .size = {0.7f, 0.8f, 0.7f},
                        .center = {0, 0.4f, 0},
                        .layer = kLayerVillagers});
    addMesh(o, "pickup." + p.kind, Color{0.85f, 0.62f, 0.36f, 1}, true);
    auto& h = o.add<health>();
    h._totalhealth = p.health;
    h._deathParticle = debris;
  }

  n = 0;
  for (const town::Prop& p : t.props) {
    Object& o = s.create("Prop " + std::to_string(++n) + " " + p.kind);
    o.transform().setPosition(p.position);
    o.transform().setRotation(yaw(p.rotation));
    addMesh(o, p.kind, Color::white(), true);
  }
}

/// The villager group: a few villagers, each a small walking body that pays its health when eaten.
mt::Template villagerGroupTemplate(const town::VillagerGroup& g) {
  return mt::Template("Villagers", [g](Scene& s) -> Object& {
    Object& root = s.create("Villagers");
    mt::Template puff = effectTemplate("Puff", mt::mesh::kDeathParticles, "", 1.0f);
    static const Color shirts[] = {{0.95f, 0.4f, 0.4f, 1},
                                   {0.4f, 0.6f, 0.95f, 1},
                                   {0.98f, 0.8f, 0.3f, 1},
                                   {0.5f, 0.8f, 0.45f, 1},
                                   {0.75f, 0.5f, 0.9f, 1}};
    for (int i = 0; i < g.count; ++i) {
      Object& v = s.create("Villager " + std::to_string(i + 1), &root);
      v.tag = "Pickups";
      // A loose ring around the spawn point.
      float a = float(i) * 6.2831853f / float(g.count);
      v.transform().setLocalPosition({std::cos(a) * g.spread, 0, std::sin(a) * g.spread});
      auto& rb = v.add<mt::RigidBody>();
      rb.setMass(tuning::kVillagerMass);
      rb.setFreezeRotation(true);
      mt::addCollider(v, {.shape = mt::Shape::Box,
                          .size = tuning::kVillagerSize,
                          .center = tuning::kVillagerCenter,
                          .layer = kLayerVillagers});
      addMesh(v, mt::mesh::kVillager, shirts[i % 5], true);
      v.add<mt::Animator>();
      auto& h = v.add<health>();
      h._totalhealth = g.health;
      h._deathParticle = puff;
      v.add<npcController>()._playerSpeed = g.speed;
    }
    return root;
  });
}

mt::Template opponentTemplate(const town::TownData& t) {
  std::vector<std::string> species = t.opponentSpecies;
  return mt::Template("Opponent", [species](Scene& s) -> Object& {
    // Each copy picks its kind of animal; spawning tints its body afterwards.
    const std::string& kind = species[size_t(mt::Random::range(0, int(species.size())))];
    AnimalParts a = buildAnimal(s, "Opponent", "Enemy", kind, Color::white(), false);
    auto& ec = a.root->add<EnemyController>();
    ec._hitBox = *a.hitBoxObject;
    ec._body = *a.body;
    return *a.root;
  });
}

struct MatchUi {
  Object* root;
};

void buildMatchUi(Scene& s, Manager& m, const town::TownData& t) {
  using mt::Image;
  Object& c = ui::canvas(s, "MatchCanvas");

  // Main menu: title, best score, the name, the start control.
  Object& menu = ui::group(s, c, "MainMenu", {{0.5f, 0.5f}, {0, 0}, mt::kReferenceCanvas});
  ui::label(s, menu, "Title", {{0.5f, 1}, {0, -230}, {1000, 170}}, "MUNCH TOWN", 140, ui::kSunny).bold = true;
  ui::label(s, menu, "Tagline", {{0.5f, 1}, {0, -350}, {1000, 70}},
            "Eat the town. Grow. Rule the leaderboard!", 44);
  Object& best = ui::panel(s, menu, "BestPanel", {{0.5f, 1}, {0, -470}, {520, 100}}, ui::kPanel);
  ui::label(s, best, "BestCaption", {{0.5f, 0.5f}, {-110, 0}, {240, 90}}, "BEST", 48, ui::kSunny).bold = true;
  m._HighscoreText = ui::label(s, best, "BestScore", {{0.5f, 0.5f}, {110, 0}, {240, 90}}, "0", 56);
  Object& nameBox = ui::panel(s, menu, "NameField", {{0.5f, 1}, {0, -610}, {640, 110}}, ui::kCream);
  auto& field = nameBox.add<mt::InputField>();
  field.placeholder = "Your name";
  field.characterLimit = 14;
  ui::label(s, nameBox, "NameText", {{0.5f, 0.5f}, {0, 0}, {600, 100}}, "", 56, ui::kInk);
  field.onEndEdit = [mr = mt::Ref<Manager>(m)] {
    if (Manager* mm = mr.get()) mm->SaveName();
  };
  field.boundTo = "Manager.SaveName";
  m._nameField = field;
  ui::label(s, menu, "NameHint", {{0.5f, 1}, {0, -700}, {640, 50}}, "tap to change your name", 32,
            Color{1, 1, 1, 0.75f});

  auto& start = ui::button(s, c, "StartButton", {{0.5f, 0}, {0, 330}, {600, 190}}, "PLAY", ui::kGo, 96);
  start.bind(m, &Manager::StartGame, "Manager.StartGame");
  m._startbtn = start.object();
  m._mainMenuUI = menu;
  buildMenuScreens(s, c, menu, t);

  // The match display.
  Object& play = ui::group(s, c, "GamePlayUI", {{0.5f, 0.5f}, {0, 0}, mt::kReferenceCanvas});
  Object& timer = ui::panel(s, play, "Timer", {{0.5f, 1}, {0, -90}, {300, 110}}, ui::kPanel);
  m.mmText = ui::label(s, timer, "Minutes", {{0.5f, 0.5f}, {-62, 0}, {110, 100}}, "02", 72);
  ui::label(s, timer, "Separator", {{0.5f, 0.5f}, {0, 4}, {30, 100}}, ":", 72);
  m.ssText = ui::label(s, timer, "Seconds", {{0.5f, 0.5f}, {62, 0}, {110, 100}}, "00", 72);

  Object& arrows = ui::group(s, play, "Arrows", {{0.5f, 0.5f}, {0, 0}, mt::kReferenceCanvas});
  size_t arrowCount = t.spawnPoints.size() - 1;  // the most opponents a match can have
  for (size_t i = 0; i < arrowCount; ++i) {
    std::string n = "Arrow " + std::to_string(i + 1);
    Object& a =
        ui::panel(s, arrows, n, {{0.5f, 0.5f}, {0, 0}, {92, 92}}, Color::white(), Image::Shape::Arrow);
    m._arrowLevel.push_back(
        ui::label(s, a, n + " Level", {{0.5f, 0.5f}, {0, 0}, {80, 80}}, "1", 40, ui::kInk));
    m._arrowLevel.back()->bold = true;
    a.setActive(false);
    m._arrows.push_back(a);
  }

  Object& kill = ui::panel(s, play, "KillFeed", {{0.5f, 1}, {0, -230}, {820, 96}}, ui::kPanel);
  m._killP1 = ui::label(s, kill, "KillEater", {{0.5f, 0.5f}, {-230, 0}, {340, 90}}, "", 48, ui::kSunny,
                        mt::TextAlign::Right);
  ui::label(s, kill, "KillVerb", {{0.5f, 0.5f}, {0, 0}, {120, 90}}, "ate", 44);
  m._killP2 = ui::label(s, kill, "KillEaten", {{0.5f, 0.5f}, {230, 0}, {340, 90}}, "", 48, ui::kCoral,
                        mt::TextAlign::Left);
  kill.setActive(false);
  m._killedbox = kill;

  auto& countdown =
      ui::label(s, play, "Countdown", {{0.5f, 0.5f}, {0, 160}, {700, 360}}, "3", 300, ui::kSunny);
  countdown.bold = true;
  countdown.object().setActive(false);
  m._startTimerText = countdown;

  Object& hint = ui::panel(s, play, "SteeringHint", {{0.5f, 0}, {0, 520}, {760, 150}}, ui::kPanel);
  ui::label(s, hint, "SteeringHintText", {{0.5f, 0.5f}, {0, 0}, {740, 140}}, "Drag anywhere to steer", 60);
  hint.setActive(false);
  m._tutorial = hint;
  play.setActive(false);
  m._GamePlayUI = play;

  // The live leaderboard, top left.
  Object& board = ui::panel(s, c, "Leaderboard", {{0, 1}, {230, -250}, {420, 330}}, ui::kPanel);
  for (int i = 0; i < 5; ++i) {
    float y = 128 - 62.f * float(i);
    std::string n = std::to_string(i + 1);
    ui::label(s, board, "Leader Place " + n, {{0.5f, 0.5f}, {-175, y}, {50, 58}}, n, 40, ui::kSunny);
    m._namesText.push_back(ui::label(s, board, "Leader Name " + n, {{0.5f, 0.5f}, {-10, y}, {260, 58}}, "",
                                     40, ui::kCream, mt::TextAlign::Left));
    m._scoresText.push_back(ui::label(s, board, "Leader Points " + n, {{0.5f, 0.5f}, {150, y}, {110, 58}}, "",
                                      40, ui::kCream, mt::TextAlign::Right));
  }
  board.setActive(false);
  m._topScores = board;

  // The two boxes that end a match.
  auto box = [&](const std::string& name, const std::string& title, Color color,
                 const std::string& buttonName) {
    Object& b = ui::panel(s, c, name, {{0.5f, 0.5f}, {0, 60}, {860, 520}}, ui::kPanel);
    ui::label(s, b, name + " Title", {{0.5f, 0.5f}, {0, 120}, {820, 150}}, title, 104, color).bold = true;
    auto& go = ui::button(s, b, buttonName, {{0.5f, 0.5f}, {0, -120}, {500, 150}}, "CONTINUE", ui::kGo, 72);
    go.bind(m, &Manager::PlayerKilledContinue, "Manager.PlayerKilledContinue");
    b.setActive(false);
    return &b;
  };
  m._YouDiedBox = *box("YouDiedBox", "YOU GOT EATEN!", ui::kCoral, "YouDiedContinue");
  m._timeUpBox = *box("TimeUpBox", "TIME'S UP!", ui::kSunny, "TimeUpContinue");

  // Match end: place, reward, final standings, then on to the rewards.
  Object& end = ui::panel(s, c, "MatchEndPanel", {{0.5f, 0.5f}, {0, 0}, {960, 1600}}, ui::kPanel);
  ui::label(s, end, "MatchEndTitle", {{0.5f, 1}, {0, -90}, {900, 120}}, "MATCH OVER", 96, ui::kSunny).bold =
      true;
  m.playerPosText = ui::label(s, end, "Place", {{0.5f, 1}, {-180, -230}, {400, 140}}, "1st", 120, ui::kCream);
  m.playerPosText->bold = true;
  ui::label(s, end, "RewardCaption", {{0.5f, 1}, {200, -200}, {360, 60}}, "COINS", 44, ui::kSunny);
  m._rewardCoinsText = ui::label(s, end, "RewardCoins", {{0.5f, 1}, {200, -265}, {360, 80}}, "0", 72);
  for (int i = 0; i < 10; ++i) {
    std::string n = std::to_string(i + 1);
    float y = -390 - 92.f * float(i);
    Object& row = ui::panel(s, end, "Final Row " + n, {{0.5f, 1}, {0, y}, {860, 80}}, Color{1, 1, 1, 0.12f});
    ui::label(s, row, "Final Place " + n, {{0.5f, 0.5f}, {-380, 0}, {80, 70}}, n, 44, ui::kSunny);
    m._finalNamesText.push_back(ui::label(s, row, "Final Name " + n, {{0.5f, 0.5f}, {-60, 0}, {520, 70}}, "",
                                          44, ui::kCream, mt::TextAlign::Left));
    m._finalPointsText.push_back(ui::label(s, row, "Final Points " + n, {{0.5f, 0.5f}, {320, 0}, {180, 70}},
                                           "", 44, ui::kCream, mt::TextAlign::Right));
    row.setActive(false);
    m.finalscores.push_back(row);
  }
  Object& badge = ui::panel(s, end, "NewHighScore", {{0.5f, 0}, {0, 300}, {700, 110}}, ui::kSunny);
  ui::label(s, badge, "NewHighScoreCaption", {{0.5f, 0.5f}, {-110, 0}, {420, 100}}, "NEW BEST!", 60, ui::kInk)
      .bold = true;
  m._newHighscoreText =
      ui::label(s, badge, "NewHighScoreValue", {{0.5f, 0.5f}, {200, 0}, {220, 100}}, "0", 64, ui::kInk);
  badge.setActive(false);
  m._newHighScore = badge;
  auto& next = ui::button(s, end, "ContinueButton", {{0.5f, 0}, {0, 130}, {500, 150}}, "NEXT", ui::kGo, 72);
  next.bind(m, &Manager::ContinueBtn1, "Manager.ContinueBtn1");
  next.object().setActive(false);
  m.Btn1 = next.object();
  end.setActive(false);
  m._gameOverBox = end;

  // Rewards: the double-coins offer and the control that starts the next match.
  Object& rewards =
      ui::panel(s, c, "RewardsPanel", {{0.5f, 0.5f}, {0, 0}, {960, 1600}}, Color{0.2f, 0.18f, 0.33f, 1});
  ui::label(s, rewards, "RewardsTitle", {{0.5f, 1}, {0, -110}, {900, 120}}, "REWARDS", 96, ui::kSunny).bold =
      true;
  Object& balance = ui::panel(s, rewards, "CoinBalance", {{0.5f, 1}, {0, -300}, {640, 130}}, ui::kPanel);
  ui::label(s, balance, "CoinBalanceCaption", {{0.5f, 0.5f}, {-150, 0}, {300, 110}}, "COINS", 56, ui::kSunny)
      .bold = true;
  auto& coins = balance.add<ProfileLabel>();
  coins.key = "coins";
  coins.fallback = 100;
  coins.label = ui::label(s, balance, "CoinBalanceValue", {{0.5f, 0.5f}, {130, 0}, {320, 110}}, "100", 72);
  Object& offer = s.create("DoubleCoins", &rewards);
  auto& r2x = offer.add<Reward2x>();
  auto& watch = ui::button(s, rewards, "DoubleCoinsButton", {{0.5f, 0.5f}, {0, 150}, {640, 170}},
                           "WATCH: 2x COINS", ui::kSky, 60);
  r2x.Btn2x = watch.object();
  r2x.videoGameId = t.ads.videoGameId;
  // The offer shows with the rewards panel; the button hides itself once pressed.
  watch.bind(r2x, &Reward2x::ShowRewardedVideo, "Reward2x.ShowRewardedVideo");
  auto notice = [&](const std::string& name, const std::string& text, Color color) {
    auto& l = ui::label(s, rewards, name, {{0.5f, 0.5f}, {0, -40}, {860, 100}}, text, 56, color);
    l.object().setActive(false);
    return &l;
  };
  mt::Text* paid = notice("RewardNotice", "", ui::kSunny);
  r2x.Reward = paid->object();
  r2x._RewardText = *paid;
  r2x.Skipped = notice("SkippedNotice", "Video skipped: no bonus", ui::kCoral)->object();
  r2x.Failed = notice("FailedNotice", "No video right now", ui::kCoral)->object();
  auto& again =
      ui::button(s, rewards, "NextMatchButton", {{0.5f, 0}, {0, 150}, {560, 170}}, "PLAY AGAIN", ui::kGo, 72);
  again.bind(m, &Manager::RestartGame, "Manager.RestartGame");
  again.object().setActive(false);
  m.Btn2 = again.object();
  rewards.setActive(false);
  m._rewardsPanel = rewards;
  m._reward = r2x;
}

}  // namespace

void buildGameScene(Scene& s, const town::TownData& t) {
  buildAdManager(s, t);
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
  auto& pc = player.root->add<PlayerController>();
  pc._hitBox = *player.hitBoxObject;
  pc.vcam = vcam;
  player.root->add<InputManager>();
  // Buildings between the camera and the player's animal fade so that the animal stays in sight.
  auto& occluder = camObject.add<OccluderCamera>();
  occluder.m_player = *player.root;
  occluder.mask = mt::layerBit(kLayerScenery);
  occluder.TransparentMaterial = mt::makeMaterial("faded", {1, 1, 1, 0.35f}, true);
  // The match camera keeps the offset its first-frame placement gives: 18 up, 14 behind.
  vcam.follow = *player.root;
  vcam.followOffset = {0, 18, -14};
  // The menu view looks at the animal from the front and a little above.
  menuV.follow = *player.root;
  menuV.followOffset = {0, 3.2f, 7.5f};
  menuCam.transform().setRotation(mt::lookRotation({0, -2.2f, -7.5f}));

  // Spawn points.
  Object& points = s.create("SpawnPoints");
  std::vector<mt::Ref<Object>> enemyPoints, playerPoints, villagerPoints;
  int n = 0;
  for (Vec3 p : t.spawnPoints) {
    Object& o = s.create("Opponent Spawn " + std::to_string(++n), &points);
    o.transform().setPosition(p);
    enemyPoints.push_back(o);
  }
  n = 0;
  for (const town::Placement& p : t.playerSpawns) {
    Object& o = s.create("Player Spawn " + std::to_string(++n), &points);
    o.transform().setPosition(p.position);
    o.transform().setRotation(yaw(p.rotation));
    playerPoints.push_back(o);
  }
  n = 0;
  for (const town::Placement& p : t.villagerSpawns) {
    Object& o = s.create("Villager Spawn " + std::to_string(++n), &points);
    o.transform().setPosition(p.position);
    o.transform().setRotation(yaw(p.rotation));
    villagerPoints.push_back(o);
  }

  // The match manager and everything it shows.
  Object& managerObject = s.create("Manager");
  auto& m = managerObject.add<Manager>();
  m._t = t.matchTime;
  m.pointslevel = t.pointslevel;
  m.enemy = opponentTemplate(t);
  m._spawnPoints = enemyPoints;
  m._playerSapwns = playerPoints;
  m._Player = *player.root;
  m.vcam = vcam;
  m._EnemyNames = t.enemyNames;
  buildMatchUi(s, m, t);

  Object& spawner = s.create("VillagerSpawner");
  auto& ns = spawner.add<NpcSpawner>();
  ns.villigarGroup = villagerGroupTemplate(t.villagerGroup);
  ns.SpawnPoints = villagerPoints;
}

void install(mt::Runtime& runtime, const town::TownData& t) {
  const town::TownData* town = &t;
  runtime.scenes().registerBuilder(kSplashScene, [](Scene& s) { buildSplashScene(s); });
  runtime.scenes().registerBuilder(kGameScene, [town](Scene& s) { buildGameScene(s, *town); });
  runtime.service<mt::CameraBrain>();
}

std::vector<StandingRow> currentStandings() {
  std::vector<StandingRow> rows;
  Manager* m = Manager::Instance.get();
  if (!m) return rows;
  // Ranked as the match end ranks them: the points of the last standings refresh, same ordering.
  std::vector<Manager::Scores> ranked = m->scoreList;
  std::sort(ranked.begin(), ranked.end(), [](const Manager::Scores& a, const Manager::Scores& b) {
    return Manager::SortByPoints(a, b) < 0;
  });
  for (const Manager::Scores& e : ranked) {
    Object* animal = e._animal.get();
    xpAnimal* x = animal ? animal->get<xpAnimal>() : nullptr;
    if (!x) continue;
    bool isPlayer = animal->tag == "Player";
    rows.push_back({int(rows.size()) + 1, isPlayer ? mt::Prefs::getString("PlayerName", "You") : e.name,
                    e.points, x->level, isPlayer});
  }
  return rows;
}

}  // namespace game
