#include "scenes/Town.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "control/OccludeWhenPointed.h"
#include "creatures/AnimalTuning.h"
#include "creatures/ContentNames.h"
#include "creatures/health.h"
#include "platform/anim/Animator.h"
#include "platform/core/Transcendental.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshNames.h"
#include "scenes/UiKit.h"
#include "scenes/WorldKit.h"
#include "villagers/npcController.h"

using mt::Color;
using mt::Object;
using mt::Scene;
using mt::Vec3;
using world::addMesh;
using world::kLayerScenery;
using world::kLayerVillagers;
using world::yaw;

namespace game {

namespace {
/// A short health bar over a building, hidden until it is bitten (the HUD's damage marks show it).
mt::Ref<mt::Image> buildingBar(Scene& s, Object& building, float height) {
  Object& bar = s.create("HealthBar", &building);
  bar.transform().setLocalPosition({0, height + 0.6f, 0});
  auto& c = bar.add<mt::Canvas>();
  c.mode = mt::Canvas::Mode::World;
  c.smallestScale = 0.6f;
  c.largestScale = 0.8f;
  bar.add<mt::RectTransform>().setSize({220, 34});
  ui::panel(s, bar, "HealthBarBack", {{0.5f, 0.5f}, {0, 0}, {220, 34}}, Color{0, 0, 0, 0.55f});
  Object& fill = ui::panel(s, bar, "HealthBarFill", {{0.5f, 0.5f}, {0, 0}, {212, 26}}, ui::kCoral);
  auto& img = *fill.get<mt::Image>();
  img.fill = mt::Image::Fill::Horizontal;
  bar.setActive(false);
  return mt::Ref<mt::Image>(img);
}
}  // namespace

void buildTown(Scene& s, const town::TownData& t) {
  // Villagers and pickups never touch one another: animals shove them and buildings stop them.
  mt::PhysicsWorld::current().setLayersMeet(kLayerVillagers, kLayerVillagers, false);

  // Only drawn: everything that walks is a flat body, with nothing to stand on.
  Object& ground = s.create("Ground");
  ground.transform().setLocalScale({t.groundSize.x, 1, t.groundSize.y});
  addMesh(ground, mt::mesh::kGround, Color{0.55f, 0.8f, 0.4f, 1});

  buildTownEdge(s, t.groundSize, t.cornerRadius);

  // Roads lie just above the grass. Where two cross, the one running along x lies a little above
  // the other, so the crossing shows one road's paint instead of both flickering into each other.
  constexpr float kRoadLift = 0.01f;
  constexpr float kCrossingLift = 0.006f;
  int n = 0;
  for (const town::Road& r : t.roads) {
    Object& o = s.create("Road " + std::to_string(++n));
    const float lift = kRoadLift + (r.size.x > r.size.y ? kCrossingLift : 0.f);
    o.transform().setPosition(r.position + Vec3(0, lift, 0));
    o.transform().setLocalScale({r.size.x, 1, r.size.y});
    addMesh(o, mt::mesh::kRoad, Color{0.36f, 0.37f, 0.42f, 1});
  }

  mt::Template debris = world::effectTemplate("Debris", mt::mesh::kDeathParticles, {}, 1.2f);
  const std::map<std::string, Color> buildingColors = {{"house", {0.98f, 0.85f, 0.65f, 1}},
                                                       {"shop", {0.62f, 0.85f, 0.95f, 1}},
                                                       {"tower", {0.86f, 0.75f, 0.95f, 1}},
                                                       {"barn", {0.9f, 0.42f, 0.35f, 1}}};
  for (const town::Building& b : t.buildings) {
    Object& o = s.create(b.name);
    o.tag = content::kTagBuildings;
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
    h._fillbar = buildingBar(s, o, b.size.y);
    // Fades (its child "Model" draws it) while it stands between the camera and the player.
    o.add<OccludeWhenPointed>();
  }

  n = 0;
  for (const town::Pickup& p : t.pickups) buildPickup(s, p, "Pickup " + std::to_string(++n), debris);

  n = 0;
  for (const town::Prop& p : t.props) {
    Object& o = s.create("Prop " + std::to_string(++n) + " " + p.kind);
    o.transform().setPosition(p.position);
    o.transform().setRotation(yaw(p.rotation));
    addMesh(o, p.kind, Color::white(), true);
  }
}

namespace {

/// How far the lake around the town reaches, in town sizes: past the farthest any camera sees.
/// Its dry middle is the ground.
constexpr float kLakeTownSizes = 0.5f / mt::mesh::kWaterDryHalf;
/// One fence piece at this scale is 4 units long and 1.2 tall: a rail an animal's head clears.
constexpr float kFenceScale = 2;
constexpr float kFencePieceLength = 2 * kFenceScale;
/// The edge's walls are a unit thick; their inner faces stand half a unit inside the ground's rim.
constexpr float kWallThickness = 1;
/// Each rounded corner is laid as this many straight pieces: under 6 degrees apart, an animal
/// pressed along them slides on as it would along a smooth curve.
constexpr int kCornerPieces = 16;

/// The inner face of the edge as a closed line, running round the middle from +x toward +z.
std::vector<Vec3> edgeLine(mt::Vec2 groundSize, float cornerRadius) {
  const float ex = groundSize.x / 2 - kWallThickness / 2, ez = groundSize.y / 2 - kWallThickness / 2;
  const float r = std::clamp(cornerRadius, 0.f, std::min(ex, ez));
  std::vector<Vec3> line;
  const Vec3 centres[] = {
      {ex - r, 0, ez - r}, {-ex + r, 0, ez - r}, {-ex + r, 0, -ez + r}, {ex - r, 0, -ez + r}};
  for (int corner = 0; corner < 4; ++corner) {
    int pieces = r > 0 ? kCornerPieces : 0;
    for (int i = 0; i <= pieces; ++i) {
      float a = (float(corner) + float(i) / float(std::max(pieces, 1))) * 1.5707963f;
      line.push_back(centres[corner] + Vec3(mt::maths::cos(a), 0, mt::maths::sin(a)) * r);
    }
  }
  return line;
}

/// One straight stretch of the edge's line, with its direction and the yaw that lays a piece
/// along it.
struct Stretch {
  Vec3 from, to, along;
  float length, degrees;
};

/// The edge's line as its straight stretches; points that coincide (a square corner) give none.
std::vector<Stretch> stretchesOf(const std::vector<Vec3>& line) {
  std::vector<Stretch> out;
  for (size_t k = 0; k < line.size(); ++k) {
    Vec3 from = line[k], to = line[(k + 1) % line.size()];
    float length = glm::distance(from, to);
    if (length < 1e-3f) continue;
    Vec3 along = (to - from) / length;
    out.push_back({from, to, along, length, glm::degrees(mt::maths::atan2(-along.z, along.x))});
  }
  return out;
}

/// What a player sees at the town's edge: a white fence along the walls and a lake beyond, so that
/// no camera ever looks past the town into empty sky. Only drawn; the walls stop what walks.
void drawTownEdge(Scene& s, mt::Vec2 groundSize, const std::vector<Stretch>& stretches) {
  Object& lake = s.create("Lake");
  lake.transform().setLocalScale({groundSize.x * kLakeTownSizes, 1, groundSize.y * kLakeTownSizes});
  addMesh(lake, mt::mesh::kWater, Color{0.16f, 0.46f, 0.66f, 1});

  Object& fence = s.create("Fence");
  const Color wood{0.96f, 0.93f, 0.86f, 1};
  int n = 0;
  for (const Stretch& st : stretches) {
    int pieces = std::max(1, int(std::ceil(st.length / kFencePieceLength)));
    float step = st.length / float(pieces);
    for (int i = 0; i < pieces; ++i) {
      Object& piece = s.create("Fence " + std::to_string(++n), &fence);
      piece.transform().setPosition(st.from + st.along * (step * (float(i) + 0.5f)));
      piece.transform().setRotation(yaw(st.degrees));
      // The end posts of neighbouring pieces meet (posts stand at ±0.92 of the 2.0 piece).
      piece.transform().setLocalScale({step / 1.84f, kFenceScale, kFenceScale});
      addMesh(piece, mt::mesh::kFence, wood);
    }
  }
}

}  // namespace

void buildTownEdge(Scene& s, mt::Vec2 groundSize, float cornerRadius) {
  // Low invisible walls keep everything inside the town, one straight piece along each stretch of
  // the edge's line, standing outside it.
  const std::vector<Stretch> stretches = stretchesOf(edgeLine(groundSize, cornerRadius));
  int n = 0;
  for (const Stretch& st : stretches) {
    Vec3 out(st.along.z, 0, -st.along.x);  // the line turns from +x toward +z: this side is outwards
    Object& o = s.create("Wall " + std::to_string(++n));
    o.transform().setPosition((st.from + st.to) / 2.f + out * (kWallThickness / 2) + Vec3(0, 1, 0));
    o.transform().setRotation(yaw(st.degrees));
    // A little longer than its stretch, so that neighbouring pieces leave no gap at the bends.
    mt::addCollider(o, {.shape = mt::Shape::Box,
                        .size = {st.length + kWallThickness, 2, kWallThickness},
                        .layer = kLayerScenery});
  }
  drawTownEdge(s, groundSize, stretches);
}

Object& buildPickup(Scene& s, const town::Pickup& p, const std::string& name, const mt::Template& debris) {
  Object& o = s.create(name);
  o.tag = content::kTagPickups;
  o.transform().setPosition(p.position);
  auto& rb = o.add<mt::RigidBody>();
  rb.setKinematic(true);  // stands its ground: animals rebound from it
  rb.setBounciness(tuning::kPickupBounciness);
  mt::addCollider(o, {.shape = mt::Shape::Box,
                      .size = tuning::kPickupSize,
                      .center = tuning::kPickupCenter,
                      .layer = kLayerVillagers});
  addMesh(o, "pickup." + p.kind, Color{0.85f, 0.62f, 0.36f, 1}, true);
  auto& h = o.add<health>();
  h._totalhealth = p.health;
  h._deathParticle = debris;
  return o;
}

SpawnPoints buildSpawnPoints(Scene& s, const town::TownData& t) {
  Object& points = s.create("SpawnPoints");
  SpawnPoints out;
  int n = 0;
  for (Vec3 p : t.spawnPoints) {
    Object& o = s.create("Opponent Spawn " + std::to_string(++n), &points);
    o.transform().setPosition(p);
    out.opponents.push_back(o);
  }
  auto place = [&](const std::string& name, const std::vector<town::Placement>& from,
                   std::vector<mt::Ref<Object>>& into) {
    int k = 0;
    for (const town::Placement& p : from) {
      Object& o = s.create(name + " " + std::to_string(++k), &points);
      o.transform().setPosition(p.position);
      o.transform().setRotation(yaw(p.rotation));
      into.push_back(o);
    }
  };
  place("Player Spawn", t.playerSpawns, out.player);
  place("Villager Spawn", t.villagerSpawns, out.villagers);
  return out;
}

mt::Template villagerGroupTemplate(const town::VillagerGroup& g) {
  // Made once for every group: the copies share the shirts' looks (a copy that is tinted gets
  // its own) and the puff they leave.
  const mt::Template puff = world::effectTemplate("Puff", mt::mesh::kDeathParticles, {}, 1.0f);
  std::vector<mt::MaterialRef> shirts;
  for (Color c : {Color{0.95f, 0.4f, 0.4f, 1}, Color{0.4f, 0.6f, 0.95f, 1}, Color{0.98f, 0.8f, 0.3f, 1},
                  Color{0.5f, 0.8f, 0.45f, 1}, Color{0.75f, 0.5f, 0.9f, 1}})
    shirts.push_back(mt::makeMaterial(mt::mesh::kVillager, c));
  return mt::Template("Villagers", [g, puff, shirts](Scene& s) -> Object& {
    Object& root = s.create("Villagers");
    for (int i = 0; i < g.count; ++i) {
      Object& v = s.create("Villager " + std::to_string(i + 1), &root);
      v.tag = content::kTagPickups;
      // A loose ring around the spawn point.
      float a = float(i) * 6.2831853f / float(g.count);
      v.transform().setLocalPosition({mt::maths::cos(a) * g.spread, 0, mt::maths::sin(a) * g.spread});
      auto& rb = v.add<mt::RigidBody>();
      rb.setMass(tuning::kVillagerMass);
      rb.setFlat(true);
      mt::addCollider(v, {.shape = mt::Shape::Box,
                          .size = tuning::kVillagerSize,
                          .center = tuning::kVillagerCenter,
                          .layer = kLayerVillagers});
      addMesh(v, mt::mesh::kVillager, shirts[size_t(i) % shirts.size()], true);
      v.add<mt::Animator>();
      auto& h = v.add<health>();
      h._totalhealth = g.health;
      h._deathParticle = puff;
      v.add<npcController>()._playerSpeed = g.speed;
    }
    return root;
  });
}

}  // namespace game
