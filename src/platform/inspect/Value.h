#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Math.h"

namespace mt {
class Object;
class Component;
}  // namespace mt

namespace mt::inspect {

/// What a Value holds. The order is the order of Value's alternatives.
enum class Kind { Null, Int, Real, Bool, String, Color, Vector, Reference, List };

/// A published reference: the object, and the component when the field refers to one.
struct Reference {
  Object* object = nullptr;
  Component* component = nullptr;  ///< nullptr: a plain object reference
};

/// A typed value read from or written to a published field. Made by the of*() factories; read
/// by kind() and the as*() accessors. An accessor asked for another kind than the value holds
/// gives that kind's empty value (0, false, "", a white colour, a zero vector, no reference,
/// no elements), so check kind() first wherever the kind is not known.
class Value {
 public:
  Value() = default;

  static Value null() { return {}; }
  static Value ofInt(int64_t v) { return holding<int64_t>(v); }
  static Value ofReal(double v) { return holding<double>(v); }
  static Value ofBool(bool v) { return holding<bool>(v); }
  static Value ofString(std::string v) { return holding<std::string>(std::move(v)); }
  static Value ofColor(Color c) { return holding<Color>(c); }
  static Value ofVector(Vec3 v) { return holding<Vec3>(v); }
  static Value ofList(std::vector<Value> l) { return holding<std::vector<Value>>(std::move(l)); }
  /// A reference to no object is null.
  static Value ofReference(Object* o, Component* c = nullptr) {
    if (!o) return null();
    return holding<Reference>(Reference{o, c});
  }

  Kind kind() const { return Kind(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  int64_t asInt() const { return valueOr<int64_t>(0); }
  double asReal() const { return valueOr<double>(0); }
  bool asBool() const { return valueOr<bool>(false); }
  const std::string& asString() const;
  Color asColor() const { return valueOr<Color>(Color{}); }
  Vec3 asVector() const { return valueOr<Vec3>(Vec3{0}); }
  Reference asReference() const { return valueOr<Reference>(Reference{}); }
  const std::vector<Value>& asList() const;

 private:
  using Data = std::variant<std::monostate, int64_t, double, bool, std::string, Color, Vec3, Reference,
                            std::vector<Value>>;
  static_assert(std::variant_size_v<Data> == size_t(Kind::List) + 1, "one alternative per Kind");

  template <class T>
  static Value holding(T v) {
    Value x;
    x.data_.emplace<T>(std::move(v));
    return x;
  }

  template <class T>
  T valueOr(T empty) const {
    const T* held = std::get_if<T>(&data_);
    return held ? *held : empty;
  }

  Data data_;
};

inline const std::string& Value::asString() const {
  static const std::string empty;
  const std::string* held = std::get_if<std::string>(&data_);
  return held ? *held : empty;
}

inline const std::vector<Value>& Value::asList() const {
  static const std::vector<Value> empty;
  const std::vector<Value>* held = std::get_if<std::vector<Value>>(&data_);
  return held ? *held : empty;
}

}  // namespace mt::inspect
