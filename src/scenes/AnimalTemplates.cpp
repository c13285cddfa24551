#include "scenes/AnimalTemplates.h"

#include "creatures/AnimalBody.h"
#include "creatures/AnimalTuning.h"
#include "creatures/ContentNames.h"
#include "creatures/EnemyController.h"
#include "creatures/hitBox.h"
#include "creatures/xpAnimal.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshNames.h"
#include "progression/Profile.h"
#include "scenes/Sounds.h"
#include "scenes/UiKit.h"
#include "scenes/WorldKit.h"

using mt::Color;
using mt::Object;
using mt::Scene;
using mt::Vec2;
using world::addMesh;

namespace game {

namespace {

std::string speciesMesh(const std::string& species) {
  return "animal." + species;
}

/// A label that floats over an animal (a world canvas child).
mt::Text& worldLabel(Scene& s, Object& canvas, const std::string& name, Vec2 at, Vec2 size,
                     const std::string& text, float fontSize, Color color = ui::kCream) {
  return ui::label(s, canvas, name, {{0.5f, 0.5f}, at, size}, text, fontSize, color);
}

}  // namespace

AnimalParts buildAnimal(Scene& s, const std::string& name, const std::string& tag, const std::string& species,
                        Color bodyColor, bool showPoints) {
  Object& root = s.create(name);
  root.tag = tag;
  auto& rb = root.add<mt::RigidBody>();
  rb.setFlat(true);  // walks on the ground plane: no gravity, no ground under it
  rb.setLinearDamping(tuning::kBodyLinearDamping);
  rb.setBounciness(tuning::kAnimalBounciness);
  rb.setKinematic(true);  // the controllers release it once the match runs
  // The contact trigger first, then the solid capsule: dying removes exactly these two.
  mt::addCollider(root, {.shape = mt::Shape::Box,
                         .size = tuning::kContactSize,
                         .center = tuning::kContactCenter,
                         .isTrigger = true,
                         .layer = world::kLayerAnimals});
  mt::addCollider(root, {.shape = mt::Shape::Capsule,
                         .radius = tuning::kBodyRadius,
                         .height = tuning::kBodyHeight,
                         .center = tuning::kBodyCenter,
                         .layer = world::kLayerAnimals});
  root.add<mt::Animator>();
  root.add<mt::AudioSource>();
  root.add<AnimalBody>();  // the body's mass, from the record's speed and the animal's size

  Object& body = s.create("Body", &root);
  auto& mesh = addMesh(body, speciesMesh(species), bodyColor, true);
  mesh.skinned = true;

  Object& circle = s.create("Circle", &root);
  circle.transform().setLocalPosition({0, 0.03f, 0});  // above the road surface
  addMesh(circle, mt::mesh::kCircle, Color::white());
  auto& circleImage = circle.add<mt::Image>();  // the creature record tints it; the ring shows the tint
  circleImage.shape = mt::Image::Shape::Ring;
  if (!showPoints) {
    // An opponent's second ring, round its own: threat, equal or prey to the player (the HUD's
    // threat marks tint it).
    Object& mark = s.create("ThreatRing", &root);
    mark.transform().setLocalPosition({0, 0.025f, 0});
    mark.transform().setLocalScale(mt::Vec3(1.35f, 1, 1.35f));
    addMesh(mark, mt::mesh::kCircle, Color::white());
    mark.add<mt::Image>().shape = mt::Image::Shape::Ring;
  }

  Object& crown = s.create("Crown", &root);
  crown.transform().setLocalPosition({0, 1.25f, 0});
  addMesh(crown, mt::mesh::kCrown, Color{1.0f, 0.84f, 0.2f, 1});
  crown.setActive(false);

  // Labels over the head, drawn in screen space: they stand on the top of the head (the crown's
  // top, which grows with the animal) and a fixed gap above it on the screen, at every level.
  Object& labels = s.create("Labels", &root);
  labels.transform().setLocalPosition({0, tuning::kHeadTop, 0});
  auto& lc = labels.add<mt::Canvas>();
  lc.mode = mt::Canvas::Mode::World;
  lc.screenLift = tuning::kLabelGap;
  // On screen the labels keep a readable size at every lens angle; the player's own level and
  // points read at 16 px and more even on a small phone, and stay small enough to leave the way
  // ahead in view.
  lc.smallestScale = showPoints ? 0.9f : 0.6f;
  lc.largestScale = showPoints ? 0.9f : 0.85f;
  auto& labelRect = labels.add<mt::RectTransform>();
  labelRect.setSize({360, 150});
  labelRect.pivot = {0.5f, 0};
  auto& record = root.add<xpAnimal>();
  record._nameText = worldLabel(s, labels, "Name", {0, 30}, {360, 56}, name, 40);
  record._nameText->bold = true;
  record._nameText->minContrast = ui::kLegible;  // in the animal's colour, over grass and road alike
  Object& badge = ui::panel(s, labels, "LevelBadge", {{0.5f, 0.5f}, {-150, -30}, {62, 62}}, ui::kInk,
                            mt::Image::Shape::Circle);
  record._levelText = worldLabel(s, badge, "Level", {0, 0}, {62, 62}, "1", 36);
  record._levelText->minContrast = ui::kLegible;  // on the threat mark's colour, whichever it is
  ui::panel(s, labels, "BarBack", {{0.5f, 0.5f}, {20, -30}, {250, 26}}, Color{0, 0, 0, 0.45f});
  Object& bar = ui::panel(s, labels, "Bar", {{0.5f, 0.5f}, {20, -30}, {250, 26}}, ui::kSunny);
  auto& fill = *bar.get<mt::Image>();
  fill.fill = mt::Image::Fill::Horizontal;
  fill.fillAmount = 0;
  record._fillBar = fill;
  if (showPoints) {
    record._pointsText = worldLabel(s, labels, "Points", {-50, -70}, {130, 44}, "0", 36);
    worldLabel(s, labels, "Of", {20, -70}, {40, 44}, "/", 36);
    record._pointsNeededText = worldLabel(s, labels, "Needed", {90, -70}, {130, 44}, "50", 36);
  }

  Object& levelUp = s.create("LevelUp", &root);
  levelUp.transform().setLocalPosition({0, tuning::kHeadTop, 0});
  auto& levelUpCanvas = levelUp.add<mt::Canvas>();
  levelUpCanvas.mode = mt::Canvas::Mode::World;
  levelUpCanvas.screenLift = tuning::kLabelGap + 170;  // above the labels
  levelUpCanvas.smallestScale = 0.6f;
  levelUpCanvas.largestScale = 0.85f;
  auto& levelUpRect = levelUp.add<mt::RectTransform>();
  levelUpRect.setSize({400, 90});
  levelUpRect.pivot = {0.5f, 0};
  worldLabel(s, levelUp, "LevelUpText", {0, 0}, {400, 90}, "LEVEL UP!", 56, ui::kSunny).bold = true;
  levelUp.setActive(false);

  record._canvas = labels;
  record._crown = crown;
  record._circle = circleImage;
  record._levelUpBox = levelUp;
  record.deathSound = sounds::death;

  // The bite: a trigger ahead of the snout on an inactive child.
  Object& hb = s.create(std::string(content::kHitBox), &root);
  mt::addCollider(hb, {.shape = mt::Shape::Box,
                       .size = tuning::kHitBoxSize,
                       .center = tuning::kHitBoxCenter,
                       .isTrigger = true,
                       .layer = world::kLayerAnimals});
  auto& bite = hb.add<hitBox>();
  // No clip of its own: what a bite sounds like depends on what it lands on (the HUD's bite cues).
  bite._explosion = world::effectTemplate("Explosion", mt::mesh::kExplosion, {}, 1.2f);
  hb.setActive(false);

  return {&root, &record, &body, &hb};
}

const town::Skin& chosenSkin(const town::TownData& t) {
  int i = profile::selectedSkin.read();
  if (i < 0 || i >= int(t.skins.size())) i = 0;
  return t.skins[size_t(i)];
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

}  // namespace game
