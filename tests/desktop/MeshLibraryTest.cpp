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
