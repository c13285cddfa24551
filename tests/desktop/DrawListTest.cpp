// The 3D pass's draw list, read with no window: what is drawn, in which batch and order.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/DrawList.h"
#include "platform/camera/Camera.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/render/MeshNames.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

using namespace mt;
using namespace mt::desktop;

namespace {

/// A camera at the origin looking along +z, and a few renderers in front of it.
struct Drawn : ::testing::Test {
  HeadlessRunner runner{1, 1.0 / 60.0};
  Scene& scene = runner.scene();
  MeshCatalog meshes;
  DrawListBuilder builder;
  DrawList list;

  void SetUp() override { scene.create("Camera").add<Camera>(); }

  // The mesh name also goes to makeMaterial. The returned reference lets a test change the
  // component or reach its object before collecting.
  MeshRenderer& put(const std::string& name, const std::string& mesh, Vec3 at, Color color = Color::white(),
                    bool transparent = false) {
    Object& o = scene.create(name);
    o.transform().setPosition(at);
    auto& r = o.add<MeshRenderer>();
    r.mesh = mesh;
    r.material = makeMaterial(mesh, color, transparent);
    return r;
  }
  // Nothing is drawn until this runs. It fills the same list on every call, with the same builder
  // and catalogue, so a second call in a test must replace what the first one left.
  void collect() {
    CameraView view = cameraView(runner.runtime(), 540, 960, nullptr);
    builder.collect(runner.runtime(), view, nullptr, meshes, list);
  }
  /// Opaque instances of `mesh`.
  const std::vector<Instance>& opaque(const std::string& mesh) {
    // at() throws for an index the list has no slot for, where plain indexing would read out of
    // bounds.
    return list.opaque.at(size_t(meshes.index(mesh)));
  }
};

TEST_F(Drawn, OnlyActiveRenderersInViewAreDrawnAndEachMeshIsOneBatch) {
  put("Near crown", mesh::kCrown, {0, 0, 10});
  put("Far crown", mesh::kCrown, {1, 0, 40});
  put("Behind", mesh::kCrown, {0, 0, -10});
  put("Hidden", mesh::kCrown, {0, 0, 12}).object().setActive(false);
  put("Nameless", "", {0, 0, 10});
  MeshRenderer& gone = put("Gone", mesh::kCrown, {0, 0, 14});
  // No frame runs between this and collect(), so a destroyed object has to be left out at once,
  // not only after the next update.
  destroy(gone.object());
  put("Road", mesh::kRoad, {0, 0, 20});
  collect();
  ASSERT_EQ(opaque(mesh::kCrown).size(), 2u);
  // Column 3 of the model matrix holds the translation, so its z tells which object an instance
  // came from.
  EXPECT_FLOAT_EQ(opaque(mesh::kCrown)[0].model[3].z, 10);
  EXPECT_FLOAT_EQ(opaque(mesh::kCrown)[1].model[3].z, 40);
  EXPECT_EQ(opaque(mesh::kRoad).size(), 1u);
  EXPECT_TRUE(list.clear.empty());
}

// Batching by mesh limits the sorting: the circles go first because 50 is beyond 30, giving the
// order 50, 20, 30, 10. The circle at 20 is thus drawn before the crown at 30, since a batch is
// not split.
TEST_F(Drawn, SeeThroughThingsComeFarToNearAndMeshesByTheirFarthest) {
  put("Crown 10", mesh::kCrown, {0, 0, 10}, Color{1, 1, 1, 0.5f}, true);
  put("Crown 30", mesh::kCrown, {0, 0, 30}, Color{1, 1, 1, 0.5f}, true);
  put("Circle 20", mesh::kCircle, {0, 0, 20}, Color{1, 1, 1, 0.5f}, true);
  put("Circle 50", mesh::kCircle, {0, 0, 50}, Color{1, 1, 1, 0.5f}, true);
  collect();
  EXPECT_TRUE(opaque(mesh::kCrown).empty());
  ASSERT_EQ(list.clear.size(), 2u);
  EXPECT_EQ(list.clear[0].first, meshes.index(mesh::kCircle));
  EXPECT_EQ(list.clear[1].first, meshes.index(mesh::kCrown));
  ASSERT_EQ(list.clear[0].second.size(), 2u);
  EXPECT_FLOAT_EQ(list.clear[0].second[0].model[3].z, 50);
  EXPECT_FLOAT_EQ(list.clear[0].second[1].model[3].z, 20);
  EXPECT_FLOAT_EQ(list.clear[1].second[0].model[3].z, 30);
}

TEST_F(Drawn, AnImageOnTheObjectTintsItsMeshAndShadowsFallOnTheGround) {
  MeshRenderer& ring = put("Ring", mesh::kCircle, {0, 0, 10}, Color{1, 0.5f, 1, 1});
  ring.object().add<Image>().color = Color{0.5f, 1, 1, 0.2f};
  MeshRenderer& villager = put("Villager", mesh::kVillager, {2, 0, 10});
  villager.castsShadow = true;
  collect();
  ASSERT_EQ(opaque(mesh::kCircle).size(), 1u);
  // Colours multiply channel by channel: (1, 0.5, 1) by (0.5, 1, 1) gives (0.5, 0.5, 1). The
  // factors are exact in binary, so plain equality is enough. Alpha stays 1, which also keeps the
  // ring among the opaque things.
  EXPECT_EQ(opaque(mesh::kCircle)[0].color, glm::vec4(0.5f, 0.5f, 1, 1))
      << "the image's alpha is not the mesh's";
  ASSERT_EQ(list.shadows.size(), 1u);
  EXPECT_FLOAT_EQ(list.shadows[0].model[3].x, 2);
  // The villager stands at height 0, and its shadow lies slightly above that.
  EXPECT_NEAR(list.shadows[0].model[3].y, 0.045f, 1e-6);
}

TEST_F(Drawn, EffectsAreSeeThroughUntilTheirTimeIsUpAndUnknownMeshesAreAddedOnce) {
  // put() leaves transparent at false here, so it is the mesh, not the material's flag, that sends
  // the burst to the see-through list.
  put("Burst", mesh::kExplosion, {0, 0, 10});
  put("Odd 1", "no such mesh", {0, 0, 10});
  put("Odd 2", "no such mesh", {0, 0, 12});
  // put() only stores the name on the renderer; the catalogue first meets it in collect(), so the
  // size is read before that.
  size_t before = meshes.size();
  collect();
  EXPECT_EQ(meshes.size(), before + 2) << "the explosion and the unknown name, once each";
  ASSERT_EQ(list.clear.size(), 1u);
  EXPECT_EQ(list.clear[0].first, meshes.index(mesh::kExplosion));
  EXPECT_EQ(opaque("no such mesh").size(), 2u);
  // Nothing has taken the new meshes yet, so those the catalogue held from the start are handed
  // over along with the two added.
  EXPECT_EQ(meshes.takeNew().size(), before + 2);
  runner.runFrames(70);  // a little over the effect's second
  collect();
  EXPECT_TRUE(list.clear.empty());
}

}  // namespace

// Opaque things are drawn nearest first: each mesh's instances near to far, and the meshes by
// their nearest instance, so that what stands behind fails the depth test instead of being shaded.
TEST_F(Drawn, OpaqueThingsComeNearToFarAndMeshesByTheirNearest) {
  // Created out of depth order, so creation order cannot pass for the sorted one.
  put("Far crown", mesh::kCrown, {0, 0, 40});
  put("Near crown", mesh::kCrown, {0, 0, 12});
  put("Middle crown", mesh::kCrown, {1, 0, 25});
  put("Near cone", mesh::kCone, {0, 0, 8});
  put("Far lamp", mesh::kLamp, {0, 0, 30});
  collect();
  const auto& crowns = opaque(mesh::kCrown);
  ASSERT_EQ(crowns.size(), 3u);
  EXPECT_FLOAT_EQ(crowns[0].model[3].z, 12);
  EXPECT_FLOAT_EQ(crowns[1].model[3].z, 25);
  EXPECT_FLOAT_EQ(crowns[2].model[3].z, 40);
  std::vector<int> expected = {meshes.index(mesh::kCone), meshes.index(mesh::kCrown),
                               meshes.index(mesh::kLamp)};
  // The nearest instances are at 8, 12 and 30, so the crowns come before the lamp although one of
  // them stands at 40, behind it. Only meshes with something to draw are listed.
  EXPECT_EQ(list.nearFirst, expected);
}

// A bitten building's cracks are drawn with it, grown as far as its damage, in the same pass as
// the building: opaque with a standing one, see-through with a faded one. A whole building and a
// mesh that shows no damage draw none.
TEST_F(Drawn, ABuildingsDamageGoesToItsCracksTheWayTheBuildingIsDrawn) {
  const int cracks = meshes.cracksOf(meshes.index(mesh::kHouse));
  ASSERT_GE(cracks, 0);
  EXPECT_EQ(meshes.cracksOf(meshes.index(mesh::kCrate)), -1);
  put("Whole house", mesh::kHouse, {0, 0, 10});
  put("Bitten house", mesh::kHouse, {0, 0, 20}).damage = 0.4f;
  put("Bitten crate", mesh::kCrate, {2, 0, 10}).damage = 0.5f;
  put("Faded bitten house", mesh::kHouse, {0, 0, 30}, Color{1, 1, 1, 0.35f}, true).damage = 0.8f;
  collect();
  const auto& standing = list.opaque.at(size_t(cracks));
  ASSERT_EQ(standing.size(), 1u);
  EXPECT_FLOAT_EQ(standing[0].model[3].z, 20);
  EXPECT_FLOAT_EQ(standing[0].anim.z, 0.4f);
  auto faded = std::find_if(list.clear.begin(), list.clear.end(), [&](auto& e) { return e.first == cracks; });
  ASSERT_NE(faded, list.clear.end());
  ASSERT_EQ(faded->second.size(), 1u);
  EXPECT_FLOAT_EQ(faded->second[0].anim.z, 0.8f);
  EXPECT_FLOAT_EQ(faded->second[0].color.a, 0.35f);
}

// A faded building whose material asks for it is drawn see-through and then outlined, with the
// same placement; other see-through things and standing buildings get no outline.
TEST_F(Drawn, AnOutlinedFadedBuildingIsDrawnWithItsEdges) {
  MeshRenderer& faded = put("Faded house", mesh::kHouse, {1, 0, 12}, Color{1, 1, 1, 0.35f}, true);
  faded.ownMaterial()->outlined = true;
  faded.object().transform().setLocalScale({4, 3, 5});
  put("Clear crown", mesh::kCrown, {0, 0, 10}, Color{1, 1, 1, 0.5f}, true);
  put("Standing house", mesh::kHouse, {0, 0, 20});
  collect();
  ASSERT_EQ(list.outlines.size(), 1u);
  EXPECT_EQ(list.outlines[0].first, meshes.outlineOf(meshes.index(mesh::kHouse)));
  EXPECT_EQ(int(meshes.info(list.outlines[0].first).shading), int(Shading::Edge));
  ASSERT_EQ(list.outlines[0].second.size(), 1u);
  const Instance& edges = list.outlines[0].second[0];
  EXPECT_EQ(edges.model, faded.object().transform().localToWorld());
  EXPECT_FLOAT_EQ(edges.color.a, 0.35f);
  // The outline is only drawn, never made again: one mesh for every faded house.
  const size_t before = meshes.size();
  collect();
  EXPECT_EQ(meshes.size(), before);
}
