#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace mt {
class Object;
class Component;
}  // namespace mt

namespace mt::inspect {

enum class Kind { Null, Int, Real, Bool, String, Color, Vector, Reference, List };

/// A typed value read from or written to a published field.
struct Value {
  Kind kind = Kind::Null;
  int64_t i = 0;
  double r = 0;
  bool b = false;
  std::string s;
  Color color;
  Vec3 vec{0};
  Object* object = nullptr;        ///< Reference: the object referred to
  Component* component = nullptr;  ///< Reference to a component: the component itself
  std::vector<Value> list;

  static Value null() { return {}; }
  static Value ofInt(int64_t v) {
    Value x;
    x.kind = Kind::Int;
    x.i = v;
    return x;
  }
  static Value ofReal(double v) {
    Value x;
    x.kind = Kind::Real;
    x.r = v;
    return x;
  }
  static Value ofBool(bool v) {
    Value x;
    x.kind = Kind::Bool;
    x.b = v;
    return x;
  }
  static Value ofString(std::string v) {
    Value x;
    x.kind = Kind::String;
    x.s = std::move(v);
    return x;
  }
  static Value ofColor(Color c) {
    Value x;
    x.kind = Kind::Color;
    x.color = c;
    return x;
  }
  static Value ofVector(Vec3 v) {
    Value x;
    x.kind = Kind::Vector;
    x.vec = v;
    return x;
  }
  static Value ofList(std::vector<Value> l) {
    Value x;
    x.kind = Kind::List;
    x.list = std::move(l);
    return x;
  }
  static Value ofReference(Object* o, Component* c = nullptr) {
    if (!o) return null();
    Value x;
    x.kind = Kind::Reference;
    x.object = o;
    x.component = c;
    return x;
  }
};

}  // namespace mt::inspect
