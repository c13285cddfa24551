#include <gtest/gtest.h>

#include <string>

#include "control/OccludeWhenPointed.h"
#include "control/OccluderCamera.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/inspect/Inspect.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"

using namespace mt;

namespace {

constexpr int kScenery = 1;
constexpr int kAnimals = 2;

/// A camera at the origin looking up +z with its occlusion sweep on the scenery layer, the
/// player's animal somewhere, and pieces of scenery built the way the town builds them.
struct OcclusionScene {
  HeadlessRunner runner;
  Object* camera = nullptr;
  OccluderCamera* occluder = nullptr;
  Object* player = nullptr;
  MaterialRef faded = makeMaterial("faded", {1, 1, 1, 0.35f}, true);

  explicit OcclusionScene(Vec3 playerAt, double frameTime = 0.02) : runner(1, frameTime) {
    camera = &scene().create("Main Camera");
    occluder = &camera->add<OccluderCamera>();
    player = &scene().create("Player");
    player->transform().setPosition(playerAt);
    occluder->m_player = *player;
    occluder->mask = layerBit(kScenery);
    occluder->TransparentMaterial = faded;
  }
  Scene& scene() { return runner.scene(); }

  /// A box whose near face's centre stands at `faceAt`, 2 wide and 0.5 deep, fadeable and
  /// drawn by a child "Model" as a building is.
  Object& building(const std::string& name, Vec3 faceAt, int layer = kScenery) {
    Object& o = scene().create(name);
    o.transform().setPosition(faceAt + Vec3(0, 0, 0.25f));
    addCollider(o, {.shape = Shape::Box, .size = {2, 2, 0.5f}, .layer = layer});
    Object& model = scene().create("Model", &o);
    model.add<MeshRenderer>().material = makeMaterial(name, {0.9f, 0.4f, 0.3f, 1});
    o.add<OccludeWhenPointed>();
    return o;
  }
  static MeshRenderer& model(Object& o) { return *o.find("Model")->get<MeshRenderer>(); }
  bool isFaded(Object& o) { return model(o).material == faded; }
  void turnCamera(Vec3 forward) { camera->transform().setRotation(lookRotation(forward)); }
};

}  // namespace

TEST(Occlusion, SweepStopsShortOfThePlayerButNeverUnderATenth) {
  // The sphere (radius 3) reaches m_dist + 3 up the view; m_dist = max(0.1, distance - 4.5).
  struct Case {
    float playerZ;
    float sweep;  // expected m_dist (world units)
  };
  for (Case c : {Case{2, 0.1f}, Case{4, 0.1f}, Case{4.6f, 0.1f}, Case{6, 1.5f}, Case{20, 15.5f}}) {
    OcclusionScene s({0, 0, c.playerZ});
    float reach = c.sweep + 3;
    Object& inReach = s.building("inReach", {-1.2f, 0, reach - 0.1f});
    Object& beyond = s.building("beyond", {1.2f, 0, reach + 0.1f});
    s.runner.runFrames(1);
    EXPECT_NEAR(s.occluder->describe().field("m_dist")->get(s.occluder).asReal(), c.sweep, 1e-5) << c.playerZ;
    EXPECT_TRUE(s.isFaded(inReach)) << "player at " << c.playerZ;
    EXPECT_FALSE(s.isFaded(beyond)) << "player at " << c.playerZ;
  }
}

TEST(Occlusion, FadesOnlyFadeableSceneryAlongTheCameraView) {
  // The player stands to the left: the sweep still runs up the camera's view, 15.5 long.
  OcclusionScene s({-20, 0, 0});
  Object& house = s.building("house", {0, 0, 6});
  Object& toPlayer = s.building("toPlayer", {-10, 0, 0});
  Object& animalLayer = s.building("animalLayer", {0, 0, 10}, kAnimals);
  // Not fadeable: it keeps its look whatever the sweep hits.
  Object& wall = s.scene().create("wall");
  wall.transform().setPosition({0, 0, 8});
  addCollider(wall, {.shape = Shape::Box, .size = {2, 2, 0.5f}, .layer = kScenery});
  MaterialRef wallLook = makeMaterial("wall", Color::white());
  wall.add<MeshRenderer>().material = wallLook;
  // Drawn by the object itself and by a child: the object's own renderer is the one that fades.
  Object& shed = s.building("shed", {0, 0, 12});
  MaterialRef shedLook = makeMaterial("shed", Color::white());
  shed.add<MeshRenderer>().material = shedLook;

  s.runner.runFrames(1);
  EXPECT_TRUE(s.isFaded(house));
  EXPECT_TRUE(house.get<OccludeWhenPointed>()->m_Switched);
  EXPECT_FALSE(s.isFaded(toPlayer));
  EXPECT_FALSE(s.isFaded(animalLayer));
  EXPECT_EQ(wall.get<MeshRenderer>()->material, wallLook);
  EXPECT_EQ(shed.get<MeshRenderer>()->material, s.faded);
  EXPECT_NE(OcclusionScene::model(shed).material, s.faded);
}

TEST(Occlusion, TurnsBackTheFrameAfterTheTimerRunsOutHoweverManyVolumesWereHit) {
  struct Case {
    double frameTime;
    int hitFrames;    // frames in a row the sweep hits
    int fadedFrames;  // frames that end faded, counting the last hit frame
  };
  // 0.1 s of timer: whole frames that bring it to 0, then one frame more puts the own look back.
  for (Case c : {Case{0.02, 1, 5}, Case{0.02, 40, 5}, Case{0.03, 1, 4}, Case{0.04, 12, 3}}) {
    SCOPED_TRACE("frame " + std::to_string(c.frameTime) + " s, hit " + std::to_string(c.hitFrames));
    OcclusionScene s({0, 0, 20}, c.frameTime);
    Object& house = s.building("house", {-1.5f, 0, 8});
    // A building of two volumes, both in the way: two fade calls a step, one outcome.
    Object& barn = s.building("barn", {1.5f, 0, 8});
    addCollider(barn, {.shape = Shape::Box, .size = {2, 2, 0.5f}, .center = {0, 0, 1}, .layer = kScenery});
    MaterialRef houseLook = OcclusionScene::model(house).material;
    MaterialRef barnLook = OcclusionScene::model(barn).material;
    s.runner.runFrames(1);
    int barnHits = 0;
    for (const RaycastHit& h : sphereCastAll({0, 0, 0}, 3, kForward, 15.5f, layerBit(kScenery)))
      barnHits += &h.collider->object() == &barn;
    ASSERT_EQ(barnHits, 2);

    s.runner.runFrames(c.hitFrames - 1);
    s.turnCamera(-kForward);  // nothing behind the camera: the hits stop
    ASSERT_TRUE(s.isFaded(house) && s.isFaded(barn));
    int houseFaded = 1, barnFaded = 1;
    for (int f = 0; f < 20; ++f) {
      s.runner.runFrames(1);
      houseFaded += s.isFaded(house);
      barnFaded += s.isFaded(barn);
    }
    EXPECT_EQ(houseFaded, c.fadedFrames);
    EXPECT_EQ(barnFaded, c.fadedFrames);
    EXPECT_EQ(OcclusionScene::model(house).material, houseLook);
    EXPECT_EQ(OcclusionScene::model(barn).material, barnLook);
    EXPECT_FALSE(barn.get<OccludeWhenPointed>()->m_Switched);
  }
}

TEST(Occlusion, OwnLookIsTheOneOfTheFirstFrame) {
  // Whatever is put on the renderer after the first frame is lost when the own look returns.
  for (bool whileFaded : {false, true}) {
    SCOPED_TRACE(whileFaded ? "set while faded" : "set before fading");
    OcclusionScene s({0, 0, 20});
    s.turnCamera(-kForward);
    Object& house = s.building("house", {0, 0, 8});
    MaterialRef own = OcclusionScene::model(house).material;
    MaterialRef later = makeMaterial("later", {0.2f, 0.2f, 0.9f, 1});
    s.runner.runFrames(1);
    if (!whileFaded) OcclusionScene::model(house).material = later;
    s.turnCamera(kForward);
    s.runner.runFrames(1);
    ASSERT_TRUE(s.isFaded(house));
    if (whileFaded) OcclusionScene::model(house).material = later;
    s.turnCamera(-kForward);
    s.runner.runFrames(10);
    EXPECT_EQ(OcclusionScene::model(house).material, own);
  }
}
