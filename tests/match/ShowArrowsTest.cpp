/*
 * Places opponents around a player at the origin, calls ShowArrows() directly and checks how each
 * arrow is placed, shown and labelled. Arrow k belongs to opponent k, which is entry k + 1 of
 * scoreList because the player is added first. The Arrows helper fills that list and the two
 * parallel arrow lists in matching order, and the index checks rest on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/MatchStub.h"

using namespace mt;

namespace {

/// A running match with the player at the origin, `opponents` opponents and `arrows` arrows.
struct Arrows {
  fixture::MatchStub match;
  std::vector<Object*> opponents;

  Arrows(int opponentCount, int arrows) {
    Manager& m = *match.manager;
    match.running();
    Object& player = match.animal("player", "Player", 1);
    m.scoreList.emplace_back(Ref<Object>(player), "Player", 0);
    for (int i = 0; i < opponentCount; ++i) {
      Object& o = match.animal("opponent " + std::to_string(i), "Enemy", 2 + i, {0, 0, 50});
      // A kinematic body is not moved by gravity or forces, so an opponent stays where place()
      // puts it.
      o.get<RigidBody>()->setKinematic(true);
      o.get<xpAnimal>()->_myColor = {0.1f * float(i), 0.5f, 0.25f, 1};
      m.scoreList.emplace_back(Ref<Object>(o), o.name, 0);
      opponents.push_back(&o);
    }
    for (int i = 0; i < arrows; ++i) {
      Object& a = match.scene().create("arrow " + std::to_string(i));
      a.add<RectTransform>();
      a.add<Image>();
      // Arrows start hidden, so a shown one proves that ShowArrows() switched it on.
      a.setActive(false);
      m._arrows.push_back(Ref<Object>(a));
      m._arrowLevel.push_back(Ref<Text>(match.scene().create("level " + std::to_string(i)).add<Text>()));
    }
  }
  Object& arrow(size_t k) { return *match.manager->_arrows[k]; }
  Vec2 placed(size_t k) { return arrow(k).get<RectTransform>()->anchoredPosition; }
  void place(size_t k, Vec3 offset) { opponents[k]->transform().setPosition(offset); }
};

/// A distance along world x whose 54-fold is exactly 460 in single precision.
float exactlyAtTheBandEdge() {
  // The quotient is rounded, so multiplying back by 54 can miss 460 slightly. Each step moves to
  // the neighbouring float on the side that brings the product closer; the caller asserts that an
  // exact one was found.
  float x = 460.f / 54.f;
  for (int i = 0; i < 8 && 54.f * x != 460.f; ++i) x = std::nextafter(x, 54.f * x < 460.f ? 100.f : 0.f);
  return x;
}

}  // namespace

TEST(ShowArrows, ArrowShowsOnlyOutsideTheStrictOnScreenBand) {
  struct Case {
    Vec3 offset;  // opponent minus player, world units
    bool shown;
    Vec2 at;  // reference pixels from the anchor
  };
  const float edge = exactlyAtTheBandEdge();
  ASSERT_EQ(54.f * edge, 460.f);
  // World x counts 54 pixels per unit and stops at 480; world z counts 96 and stops at 900. So
  // (10, 0, 0) gives 540, held to 480, and (-20, 0, -20) gives -1080 and -1920, held to -480 and
  // -900. A product of exactly 460 already counts as outside.
  for (Case c : {Case{{5, 0, 2}, false, {270, 192}}, Case{{10, 0, 0}, true, {480, 0}},
                 Case{{edge, 0, 0}, true, {460, 0}}, Case{{-20, 0, -20}, true, {-480, -900}},
                 Case{{5, 30, 2}, false, {270, 192}} /* height is not used */,
                 Case{{0, 0, 9.2f}, true, {0, 883.2f}}, Case{{0, 0, 9.1f}, false, {0, 873.6f}}}) {
    Arrows a(1, 1);
    a.place(0, c.offset);
    a.match.manager->ShowArrows();
    SCOPED_TRACE(std::to_string(c.offset.x) + ", " + std::to_string(c.offset.z));
    EXPECT_EQ(a.arrow(0).activeSelf(), c.shown);
    // Hidden arrows are placed too: (5, 0, 2) must still give 270 and 192.
    EXPECT_NEAR(a.placed(0).x, c.at.x, 1e-3f);
    EXPECT_NEAR(a.placed(0).y, c.at.y, 1e-3f);
  }
}

TEST(ShowArrows, ArrowTakesItsOpponentsColourAndLevelInSpawnOrder) {
  Arrows a(3, 2);  // one opponent more than there are arrows
  a.place(0, {-30, 0, 0});
  a.place(1, {0, 0, 30});
  a.place(2, {30, 0, 0});
  a.match.manager->ShowArrows();
  EXPECT_EQ(a.placed(0), Vec2(-480, 0));
  EXPECT_EQ(a.placed(1), Vec2(0, 900));
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(a.arrow(k).activeSelf());
    EXPECT_EQ(a.arrow(k).get<Image>()->color, a.opponents[k]->get<xpAnimal>()->_myColor);
    // Opponent i was made with level 2 + i, so the two texts are "2" and "3".
    EXPECT_EQ(a.match.manager->_arrowLevel[k]->text, std::to_string(2 + k));
  }
}

TEST(ShowArrows, DeadOpponentsArrowHidesAndNeverShowsAgain) {
  Arrows a(1, 1);
  a.place(0, {40, 0, 40});
  a.match.manager->ShowArrows();
  ASSERT_TRUE(a.arrow(0).activeSelf());
  // The opponent stays far outside the band, so only its death can explain the hidden arrow.
  a.opponents[0]->get<xpAnimal>()->_isdead = true;
  for (int i = 0; i < 3; ++i) {
    a.match.manager->ShowArrows();
    EXPECT_FALSE(a.arrow(0).activeSelf());
  }
}

TEST(ShowArrows, NothingMovesBeforeTheMatchStarts) {
  Arrows a(1, 1);
  a.place(0, {40, 0, 40});
  // Undoes the running() call of the constructor. The unchanged position shows that the arrow is
  // not even placed, rather than placed and left hidden.
  a.match.menu();
  a.match.manager->ShowArrows();
  EXPECT_FALSE(a.arrow(0).activeSelf());
  EXPECT_EQ(a.placed(0), Vec2(0));
}
