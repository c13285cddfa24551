#include <gtest/gtest.h>

#include "platform/core/HeadlessRunner.h"

using namespace mt;

namespace {
struct Animal : Behaviour {};
struct Bear : Animal {};
struct Rock : Behaviour {};
/// Not a component: a second base that puts the component part at an offset.
struct Noisy {
  virtual ~Noisy() = default;
  int volume = 3;
};
struct LoudBear : Noisy, Bear {};
}  // namespace

// Lookups are remembered per class of component; every answer must stay dynamic_cast's, on the
// first question and on every later one, whatever the order the classes are first seen in.
TEST(Object, GetFindsTheFirstComponentOfAClassOrDerivedClass) {
  HeadlessRunner runner;
  Object& rock = runner.scene().create("rock");
  Rock& r = rock.add<Rock>();
  Object& bear = runner.scene().create("bear");
  Bear& b = bear.add<Bear>();
  Object& loud = runner.scene().create("loud");
  Rock& lr = loud.add<Rock>();
  LoudBear& lb = loud.add<LoudBear>();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(rock.get<Rock>(), &r);
    EXPECT_EQ(rock.get<Animal>(), nullptr);
    EXPECT_EQ(rock.get<Behaviour>(), &r);
    EXPECT_EQ(bear.get<Animal>(), &b);
    EXPECT_EQ(bear.get<Bear>(), &b);
    EXPECT_EQ(bear.get<Rock>(), nullptr);
    EXPECT_EQ(bear.get<LoudBear>(), nullptr);
    EXPECT_EQ(loud.get<Behaviour>(), &lr);
    EXPECT_EQ(loud.get<Animal>(), static_cast<Animal*>(&lb));
    EXPECT_EQ(loud.get<LoudBear>(), &lb);
    ASSERT_NE(loud.get<Noisy>(), nullptr);
    EXPECT_EQ(loud.get<Noisy>()->volume, 3);
    EXPECT_EQ(loud.getAll<Animal>(), std::vector<Animal*>{&lb});
    EXPECT_EQ(loud.getAll<Behaviour>().size(), 2u);
  }
  EXPECT_EQ(r.classNumber(), lr.classNumber());
  EXPECT_NE(r.classNumber(), b.classNumber());
}
