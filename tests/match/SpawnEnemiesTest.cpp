/*
 * Runs the SpawnEnemies() routine on a stub match and checks how many opponents join, how fast,
 * and what each one receives. Spawning supplies the player, the spawn points, the names and a
 * template; start() launches the routine and the tests then run frames to let it continue. Results
 * are read from scoreList, where the player must stay entry 0. Many seeds are tried because the
 * choices are random.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/render/Render.h"
#include "support/MatchStub.h"

using namespace mt;

namespace {

/// A stub match whose manager has `points` opponent spawn points, a pool of as many names and
/// an opponent template with a tinted body mesh.
struct Spawning {
  fixture::MatchStub match;
  std::vector<Vec3> pointPositions;

  Spawning(int points, uint64_t seed) : match(seed) {
    Manager& m = *match.manager;
    Object& player = match.animal("player", "Player", 1);
    m._Player = Ref<Object>(player);
    m.scoreList.emplace_back(Ref<Object>(player), "Player", 0);
    m.enemy = Template("Opponent", [](Scene& s) -> Object& {
      Object& root = s.create("opponent");
      root.tag = "Enemy";
      root.add<xpAnimal>();
      Object& body = s.create("body", &root);
      MeshRenderer& mesh = body.add<MeshRenderer>();
      mesh.mesh = "animal.fox";
      mesh.skinned = true;
      mesh.material = makeMaterial("fur", Color::white());
      // The body is a child object, and its mesh material is what the first test compares with
      // _myColor.
      root.add<EnemyController>()._body = Ref<Object>(body);
      return root;
    });
    for (int i = 0; i < points; ++i) {
      Object& p = match.scene().create("spawn " + std::to_string(i));
      // Point i lies at (i, 0, -i), so no two share a place and a position identifies its point.
      p.transform().setPosition({float(i), 0, float(-i)});
      p.transform().setRotation(glm::angleAxis(1.f, kUp));  // not used by the spawning
      m._spawnPoints.push_back(Ref<Object>(p));
      pointPositions.push_back(p.transform().position());
      m._EnemyNames.push_back("name " + std::to_string(i));
    }
  }
  // The routine runs up to its first wait inside this call, so one opponent exists before any
  // frame has run.
  void start() { match.manager->startRoutine(match.manager->SpawnEnemies()); }
  size_t opponents() const { return match.manager->scoreList.size() - 1; }
};

}  // namespace

TEST(SpawnEnemies, NineSpawnPointsGiveEightOpponentsAtDistinctPointsWithDistinctNames) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Spawning s(9, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    s.start();
    EXPECT_EQ(s.opponents(), 1u) << "the first opponent comes at once";
    s.match.runner.runFrames(3);
    EXPECT_EQ(s.opponents(), 4u) << "then one per frame";
    // Ten more frames would leave time for fourteen opponents; the routine has to stop at eight.
    s.match.runner.runFrames(10);
    ASSERT_EQ(s.opponents(), 8u);

    const auto& list = s.match.manager->scoreList;
    EXPECT_EQ(list[0].name, "Player");
    std::set<std::string> names;
    std::set<std::pair<float, float>> places;
    for (size_t i = 1; i < list.size(); ++i) {
      Object& o = *list[i]._animal;
      const xpAnimal& record = *o.get<xpAnimal>();
      EXPECT_EQ(o.parent(), nullptr);
      // The spawn points are turned by one radian, so an identity rotation shows that only their
      // position is taken over.
      EXPECT_EQ(o.transform().rotation(), identityRotation());
      Vec3 p = o.transform().position();
      // The comparison is exact: the opponent must stand on a recorded point, not near one.
      EXPECT_NE(std::find(s.pointPositions.begin(), s.pointPositions.end(), p), s.pointPositions.end());
      places.insert({p.x, p.z});
      names.insert(record._name);
      EXPECT_EQ(list[i].name, record._name);
      EXPECT_EQ(list[i].points, 0);
      EXPECT_EQ(record._myColor.a, 1.f);
      for (float c : {record._myColor.r, record._myColor.g, record._myColor.b}) {
        EXPECT_GE(c, 0.f);
        EXPECT_LE(c, 1.f);
      }
      const Material& fur = *o.find("body")->get<MeshRenderer>()->material;
      EXPECT_EQ(fur.color, record._myColor) << "each copy's own material carries its colour";
    }
    // A set drops duplicates, so eight entries mean that no name and no point was used twice.
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(places.size(), 8u);
    // Used points and names leave the manager's lists, 9 - 8 = 1, which is why the helper keeps
    // its own copy of the positions.
    EXPECT_EQ(s.match.manager->_spawnPoints.size(), 1u);
    EXPECT_EQ(s.match.manager->_EnemyNames.size(), 1u);
  }
}

TEST(SpawnEnemies, TwentySpawnPointsGiveEightToNineteenOpponents) {
  std::set<size_t> counts;
  for (uint64_t seed = 1; seed <= 150; ++seed) {
    Spawning s(20, seed);
    s.start();
    // One opponent at the start and one per frame makes twenty frames enough for the largest
    // count, 19.
    s.match.runner.runFrames(20);
    counts.insert(s.opponents());
  }
  // The set is ordered, so its first and last elements are the smallest and largest counts. Both
  // limits must really occur among the 150 seeds, not merely hold.
  EXPECT_EQ(*counts.begin(), 8u);
  EXPECT_EQ(*counts.rbegin(), 19u);
}
