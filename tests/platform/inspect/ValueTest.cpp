/*
 * Pins down a value that holds one kind at a time: it reads back through the accessor of its kind,
 * and a wrong accessor gives an empty result instead of failing. expectOthersEmpty holds that rule
 * for both tests, one running a table of plain kinds and the other using references, which need a
 * scene to point into.
 */
#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/inspect/Value.h"

using namespace mt;
using inspect::Kind;
using inspect::Value;

namespace {

/// Every accessor but the one for `kind` reads the empty value of its own kind.
void expectOthersEmpty(const Value& v, Kind kind) {
  // The check for the value's own kind is skipped. For Kind::Null nothing is skipped, so a null
  // must read empty through all eight accessors.
  if (kind != Kind::Int) {
    EXPECT_EQ(v.asInt(), 0);
  }
  // Numbers are not converted between kinds: an Int of -7 reads 0.0 here, and a Real of 2.5 reads
  // 0 as an Int.
  if (kind != Kind::Real) {
    EXPECT_EQ(v.asReal(), 0.0);
  }
  if (kind != Kind::Bool) {
    EXPECT_FALSE(v.asBool());
  }
  if (kind != Kind::String) {
    EXPECT_EQ(v.asString(), "");
  }
  if (kind != Kind::Color) {
    EXPECT_EQ(v.asColor(), Color{});
  }
  if (kind != Kind::Vector) {
    EXPECT_EQ(v.asVector(), Vec3(0));
  }
  if (kind != Kind::Reference) {
    EXPECT_EQ(v.asReference().object, nullptr);
  }
  if (kind != Kind::List) {
    EXPECT_TRUE(v.asList().empty());
  }
}

}  // namespace

TEST(Value, EachKindReadsBackThroughItsOwnAccessorOnly) {
  struct Case {
    Value value;
    Kind kind;
  };
  // The checks after the loop pick rows by index, so a row put in anywhere but at the end shifts
  // them.
  const Case cases[] = {
      {Value::null(), Kind::Null},
      {Value(), Kind::Null},
      {Value::ofInt(-7), Kind::Int},
      {Value::ofReal(2.5), Kind::Real},
      {Value::ofBool(true), Kind::Bool},
      {Value::ofString("Rex"), Kind::String},
      {Value::ofColor({0.5f, 0.25f, 0, 1}), Kind::Color},
      {Value::ofVector({1, 2, 3}), Kind::Vector},
      {Value::ofList({Value::ofInt(1), Value::ofString("two")}), Kind::List},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(c.value.kind(), c.kind);
    EXPECT_EQ(c.value.isNull(), c.kind == Kind::Null);
    expectOthersEmpty(c.value, c.kind);
  }
  EXPECT_EQ(cases[2].value.asInt(), -7);
  EXPECT_EQ(cases[3].value.asReal(), 2.5);
  EXPECT_TRUE(cases[4].value.asBool());
  EXPECT_EQ(cases[5].value.asString(), "Rex");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(cases[6].value.asColor(), (Color{0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(cases[7].value.asVector(), Vec3(1, 2, 3));
  const std::vector<Value>& list = cases[8].value.asList();
  // Stops the test here on a wrong size, before the lines below index past the end.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].asInt(), 1);
  EXPECT_EQ(list[1].asString(), "two");
}

TEST(Value, AReferenceKeepsItsComponentAndAMissingObjectIsNull) {
  Scene scene;
  Object& o = scene.create("Crate");
  Component& part = o.add<Behaviour>();
  Value plain = Value::ofReference(&o);
  Value toPart = Value::ofReference(&o, &part);
  EXPECT_EQ(plain.kind(), Kind::Reference);
  EXPECT_EQ(plain.asReference().object, &o);
  EXPECT_EQ(plain.asReference().component, nullptr);
  EXPECT_EQ(toPart.asReference().component, &part);
  expectOthersEmpty(toPart, Kind::Reference);
  // The object decides: without one the result is a null value, even though a component was given.
  EXPECT_TRUE(Value::ofReference(nullptr, &part).isNull());
}
