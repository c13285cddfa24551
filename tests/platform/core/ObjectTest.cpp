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

// A tag is its exact text however it was written: the same text made from a literal, a string or
// a view is one tag, and a tag compares with any of them by its letters.
TEST(Object, TagsAreTheirExactText) {
  HeadlessRunner runner;
  Object& a = runner.scene().create("a");
  Object& b = runner.scene().create("b");
  Object& c = runner.scene().create("c");
  EXPECT_TRUE(a.tag.empty()) << "an object starts untagged";
  EXPECT_EQ(a.tag, b.tag);
  a.tag = "Pickups";
  b.tag = std::string("Pick") + "ups";
  c.tag = std::string_view("Pickupsx").substr(0, 6);
  EXPECT_EQ(a.tag, b.tag);
  EXPECT_FALSE(a.tag == c.tag) << "a tag one letter short is another tag";
  EXPECT_EQ(c.tag, "Pickup");
  EXPECT_TRUE(a.tag == std::string_view("Pickups"));
  EXPECT_TRUE(a.tag == std::string("Pickups"));
  EXPECT_TRUE(a.tag != "pickups") << "letters are compared as they are";
  EXPECT_EQ(a.tag.str() + "!", "Pickups!");
  b.tag = "";
  EXPECT_TRUE(b.tag.empty());
  EXPECT_EQ(a.tag, "Pickups") << "retagging one object leaves the others";
}
