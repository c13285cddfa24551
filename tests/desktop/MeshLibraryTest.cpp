#include <gtest/gtest.h>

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
