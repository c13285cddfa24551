#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/MeshEdges.h"
#include "desktop/MeshLibrary.h"
#include "platform/render/MeshNames.h"

using namespace mt;
using namespace mt::desktop;

// Software rendering is what CI has: every mesh stays low-poly and closed enough to draw.
TEST(MeshLibrary_EveryNamedMeshIsBuiltLowPoly, Table) {
  const char* names[] = {
      mesh::kAnimalBear,  mesh::kAnimalFox, mesh::kAnimalPig, mesh::kAnimalCat, mesh::kAnimalDog,
      mesh::kAnimalBunny, mesh::kVillager,  mesh::kCrown,     mesh::kCircle,    mesh::kGround,
      mesh::kRoad,        mesh::kHouse,     mesh::kShop,      mesh::kTower,     mesh::kBarn,
      mesh::kTree,        mesh::kBush,      mesh::kLamp,      mesh::kCrate,     mesh::kBarrel,
      mesh::kCone,        mesh::kFence,     mesh::kWater,     mesh::kExplosion, mesh::kDeathParticles};
  for (const char* name : names) {
    bool known = false;
    MeshData m = buildMesh(name, &known);
    EXPECT_TRUE(known) << name;
    EXPECT_GT(m.triangleCount(), 1u) << name;
    EXPECT_LE(m.triangleCount(), 400u) << name;
    for (const MeshVertex& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-3f) << name;
  }
  EXPECT_EQ(libraryMeshNames().size(), std::size(names));
}

// The wide flat surfaces keep their per-pixel work (fog, patterns); everything else is lit at its
// corners.
TEST(MeshLibrary_WideSurfacesAreShadedPerPixel, Table) {
  const std::pair<const char*, Shading> cases[] = {
      {mesh::kGround, Shading::Grass}, {mesh::kRoad, Shading::Road},    {mesh::kWater, Shading::Plain},
      {mesh::kHouse, Shading::Lit},    {mesh::kVillager, Shading::Lit}, {mesh::kExplosion, Shading::Lit}};
  for (auto [name, shading] : cases) EXPECT_EQ(int(buildMesh(name).shading), int(shading)) << name;
}

// The water lies round the ground, never under it, and faces up everywhere it is.
TEST(MeshLibrary_WaterLeavesTheGroundsMiddleDry, Table) {
  MeshData water = buildMesh(mesh::kWater);
  auto covers = [&](float x, float z) {
    int hits = 0;
    for (size_t i = 0; i + 2 < water.vertices.size(); i += 3) {
      Vec3 a = water.vertices[i].position, b = water.vertices[i + 1].position,
           c = water.vertices[i + 2].position;
      auto side = [&](Vec3 p, Vec3 q) { return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x); };
      float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
      if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) ++hits;
    }
    return hits;
  };
  const float dry = mesh::kWaterDryHalf;
  const struct {
    float x, z;
    bool wet;
  } cases[] = {{0, 0, false},           {dry * 0.9f, dry * 0.9f, false},
               {-dry * 0.9f, 0, false}, {0, dry * 1.01f, true},
               {dry * 1.01f, 0, true},  {-dry * 1.01f, -dry * 1.01f, true},
               {0.49f, 0.49f, true},    {-0.49f, 0.3f, true},
               {0.2f, -0.49f, true}};
  for (auto c : cases) {
    int hits = covers(c.x, c.z);
    EXPECT_EQ(hits > 0, c.wet) << c.x << ", " << c.z;
    EXPECT_LE(hits, 2) << c.x << ", " << c.z;  // at most on a shared edge
  }
  for (const MeshVertex& v : water.vertices) EXPECT_GT(v.normal.y, 0.99f);
}

// Walls under a roof leave their top face out: the same box less the two triangles facing up.
TEST(MeshBuilder_ABoxWithoutItsTopLeavesOnlyTheTopOut, Table) {
  for (bool top : {true, false}) {
    MeshBuilder b;
    MeshData m = b.boxFromTo(Vec3(-1, 0, -2), Vec3(1, 3, 2), top).finish(0);
    EXPECT_EQ(m.triangleCount(), top ? 12u : 10u);
    int up = 0, down = 0;
    for (const MeshVertex& v : m.vertices) {
      up += v.normal.y > 0.99f;
      down += v.normal.y < -0.99f;
    }
    EXPECT_EQ(up, top ? 6 : 0);
    EXPECT_EQ(down, 6);
    EXPECT_EQ(m.boundsMax.y, 3.f);
  }
}

// Indexed meshes draw the same triangles from fewer corners: a box's 36 corners are its 24
// (four per face; the faces' normals differ), and every mesh comes back corner for corner.
TEST(MeshBuilder_IndexedCornersGiveBackTheSameTriangles, Table) {
  MeshBuilder box;
  IndexedMesh boxed = indexCorners(box.box(Vec3(0), Vec3(1)).finish(0).vertices);
  EXPECT_EQ(boxed.corners.size(), 24u);
  EXPECT_EQ(boxed.indices.size(), 36u);
  for (const std::string& name : libraryMeshNames()) {
    MeshData m = buildMesh(name);
    IndexedMesh indexed = indexCorners(m.vertices);
    ASSERT_EQ(indexed.indices.size(), m.vertices.size()) << name;
    EXPECT_LE(indexed.corners.size(), m.vertices.size()) << name;
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      const MeshVertex& a = indexed.corners.at(indexed.indices[i]);
      const MeshVertex& b = m.vertices[i];
      ASSERT_TRUE(a.position == b.position && a.normal == b.normal && a.color == b.color && a.part == b.part)
          << name << " corner " << i;
    }
  }
}

namespace {

/// Whether `p`, facing `n`, lies just in front of one of `mesh`'s faces that faces the same way.
bool liesOnAFace(const MeshData& mesh, Vec3 p, Vec3 n) {
  for (size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
    const Vec3 a = mesh.vertices[i].position, b = mesh.vertices[i + 1].position,
               c = mesh.vertices[i + 2].position;
    const Vec3 fn = mesh.vertices[i].normal;
    const float lift = glm::dot(p - a, fn);
    if (glm::dot(fn, n) < 0.999f || lift < 0 || lift > 0.01f) continue;
    const Vec3 q = p - fn * lift;  // on the face's plane: inside its triangle?
    auto inside = [&](Vec3 u, Vec3 v) { return glm::dot(glm::cross(v - u, q - u), fn) >= -1e-5f; };
    if (inside(a, b) && inside(b, c) && inside(c, a)) return true;
  }
  return false;
}

}  // namespace

// A building's cracks lie on its own walls and roof, facing out, and grow with the damage: some
// show at the first bite, on the roof that the match's camera looks down on, more at every
// further tenth of its health, all at the last.
TEST(MeshLibrary_BuildingsCrackOnTheirOwnFacesMoreWithEveryBite, Table) {
  for (const char* name : {mesh::kHouse, mesh::kShop, mesh::kTower, mesh::kBarn}) {
    SCOPED_TRACE(name);
    const MeshData building = buildMesh(name), cracks = buildCracksOf(name);
    ASSERT_GT(cracks.triangleCount(), 50u);
    std::vector<float> shares;
    bool firstOnTheRoof = false;
    for (size_t i = 0; i + 2 < cracks.vertices.size(); i += 3) {
      const MeshVertex& v = cracks.vertices[i];
      firstOnTheRoof |= v.part.z <= 0.03f && v.normal.y > 0.3f;
      ASSERT_EQ(int(v.part.x), int(Part::Crack));
      const Vec3 centre =
          (v.position + cracks.vertices[i + 1].position + cracks.vertices[i + 2].position) / 3.f;
      ASSERT_TRUE(liesOnAFace(building, centre, v.normal))
          << "a crack off the building at " << centre.x << ", " << centre.y << ", " << centre.z;
      shares.push_back(v.part.z);
    }
    auto shown = [&](float damage) {
      return std::count_if(shares.begin(), shares.end(), [&](float s) { return s <= damage; });
    };
    EXPECT_GT(shown(0.03f), 0);
    EXPECT_TRUE(firstOnTheRoof);
    for (int tenth = 1; tenth <= 10; ++tenth)
      EXPECT_GT(shown(float(tenth) / 10.f), shown(float(tenth - 1) / 10.f)) << "at " << tenth << " tenths";
    EXPECT_EQ(size_t(shown(1)), shares.size());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end())) << "strokes in the order they show";
  }
  for (const char* name : {mesh::kCrate, mesh::kVillager, mesh::kTree})
    EXPECT_TRUE(buildCracksOf(name).vertices.empty()) << name;
}

// An outline has an edge where the main surfaces fold and along their open borders, never across
// a flat face, and none round fixed-colour details.
TEST(MeshEdges_OutlineFollowsTheFoldsOfTheMainSurfaces, Table) {
  auto box = [](Tint tint, bool top) {
    MeshBuilder b;
    return b.color(Color::white(), tint).boxFromTo(Vec3(-1, 0, -2), Vec3(1, 3, 2), top).finish(0);
  };
  const struct {
    const char* what;
    MeshData mesh;
    size_t edges;
  } cases[] = {{"a wall-coloured box: its twelve edges", box(Tint::Material, true), 12},
               {"walls without a top: eight folds and four open borders", box(Tint::Material, false), 12},
               {"a fixed-colour box (a window frame)", box(Tint::Fixed, true), 0},
               {"a flat quad: its four borders",
                MeshBuilder()
                    .color(Color::white(), Tint::Accent)
                    .quad(Vec3(0), Vec3(1, 0, 0), Vec3(1, 0, 1), Vec3(0, 0, 1), {0, 1, 0})
                    .finish(0),
                4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshData outline = outlineOf(c.mesh);
    EXPECT_EQ(int(outline.shading), int(Shading::Edge));
    ASSERT_EQ(outline.vertices.size(), c.edges * 6);
    for (const MeshVertex& v : outline.vertices) {
      // Both ends are corners of the mesh: no edge runs across a face's middle.
      for (Vec3 end : {v.position, v.normal})
        EXPECT_TRUE(std::any_of(c.mesh.vertices.begin(), c.mesh.vertices.end(),
                                [&](const MeshVertex& m) { return glm::distance(m.position, end) < 1e-4f; }));
      EXPECT_EQ(std::abs(v.color.a), 1.f);
    }
  }
  // A house's outline holds its roof's ridge, right along the top.
  const MeshData house = outlineOf(buildMesh(mesh::kHouse));
  EXPECT_TRUE(std::any_of(house.vertices.begin(), house.vertices.end(), [](const MeshVertex& v) {
    return v.position.y > 0.99f && v.normal.y > 0.99f && std::abs(v.position.x - v.normal.x) > 0.99f;
  }));
}
