#pragma once
// Published fields and operations of behaviours, by their game names. Automation and the
// debug overlay read and write through this table; game code never does.
//
//   const inspect::ClassInfo& Manager::describe() {
//     static const auto info = inspect::ClassBuilder<Manager>("Manager")
//         .field("GameStart", &Manager::GameStart)
//         .staticField("Instance", &Manager::Instance)
//         .op("StartGame", &Manager::StartGame)
//         .build();
//     return info;
//   }
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/inspect/Value.h"

namespace mt::inspect {

/// Conversion of field types to and from Value. Specialised for every type a behaviour publishes.
template <class T, class = void>
struct Traits;

template <>
struct Traits<int> {
  static Value get(const int& v) { return Value::ofInt(v); }
  /// Refuses what an int cannot hold exactly: nothing is wrapped or rounded into range.
  static bool set(int& out, const Value& v) {
    if (v.kind() == Kind::Int && v.asInt() >= INT_MIN && v.asInt() <= INT_MAX) {
      out = int(v.asInt());
      return true;
    }
    double r = v.asReal();
    if (v.kind() == Kind::Real && r >= INT_MIN && r <= INT_MAX && r == double(int(r))) {
      out = int(r);
      return true;
    }
    return false;
  }
  static constexpr bool writable = true;
};
template <>
struct Traits<float> {
  static Value get(const float& v) { return Value::ofReal(v); }
  /// Refuses infinities, NaN and numbers past a float's range.
  static bool set(float& out, const Value& v) {
    if (v.kind() == Kind::Real) {
      if (!(std::abs(v.asReal()) <= FLT_MAX)) return false;
      out = float(v.asReal());
      return true;
    }
    if (v.kind() == Kind::Int) {
      out = float(v.asInt());
      return true;
    }
    return false;
  }
  static constexpr bool writable = true;
};
template <>
struct Traits<bool> {
  static Value get(const bool& v) { return Value::ofBool(v); }
  static bool set(bool& out, const Value& v) {
    if (v.kind() != Kind::Bool) return false;
    out = v.asBool();
    return true;
  }
  static constexpr bool writable = true;
};
template <>
struct Traits<std::string> {
  static Value get(const std::string& v) { return Value::ofString(v); }
  static bool set(std::string& out, const Value& v) {
    if (v.kind() != Kind::String) return false;
    out = v.asString();
    return true;
  }
  static constexpr bool writable = true;
};
template <>
struct Traits<Color> {
  static Value get(const Color& v) { return Value::ofColor(v); }
  static bool set(Color& out, const Value& v) {
    if (v.kind() != Kind::Color) return false;
    out = v.asColor();
    return true;
  }
  static constexpr bool writable = true;
};
template <>
struct Traits<Vec3> {
  static Value get(const Vec3& v) { return Value::ofVector(v); }
  static bool set(Vec3& out, const Value& v) {
    if (v.kind() != Kind::Vector) return false;
    out = v.asVector();
    return true;
  }
  static constexpr bool writable = true;
};
/// References read as the object (and component) they point to; they are scene wiring and so
/// not writable from outside.
template <class T>
struct Traits<Ref<T>> {
  static Value get(const Ref<T>& r) {
    T* t = r.get();
    if (!t) return Value::null();
    if constexpr (std::is_same_v<T, Object>)
      return Value::ofReference(t);
    else
      return Value::ofReference(&t->object(), t);
  }
  static bool set(Ref<T>&, const Value&) { return false; }
  static constexpr bool writable = false;
};
template <class T>
struct Traits<std::vector<T>> {
  static Value get(const std::vector<T>& v) {
    std::vector<Value> out;
    out.reserve(v.size());
    for (const T& x : v) out.push_back(Traits<T>::get(x));
    return Value::ofList(std::move(out));
  }
  static bool set(std::vector<T>& out, const Value& v) {
    if constexpr (!Traits<T>::writable) {
      return false;
    } else {
      if (v.kind() != Kind::List) return false;
      const std::vector<Value>& list = v.asList();
      std::vector<T> tmp(list.size());
      for (size_t i = 0; i < list.size(); ++i)
        if (!Traits<T>::set(tmp[i], list[i])) return false;
      out = std::move(tmp);
      return true;
    }
  }
  static constexpr bool writable = Traits<T>::writable;
};

struct Field {
  std::string name;
  bool isStatic = false;
  bool writable = false;
  std::function<Value(const Behaviour* self)> get;         ///< self is ignored for static fields
  std::function<bool(Behaviour* self, const Value&)> set;  ///< false: wrong type or not writable
};

struct Operation {
  std::string name;
  std::function<void(Behaviour* self)> call;
};

/// The published table of one behaviour class.
struct ClassInfo {
  std::string name;
  std::vector<Field> fields;
  std::vector<Operation> operations;
  const Field* field(std::string_view n) const {
    for (const Field& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const Operation* operation(std::string_view n) const {
    for (const Operation& o : operations)
      if (o.name == n) return &o;
    return nullptr;
  }
};

/// Every published class by name, so class-wide fields can be reached with no instance alive.
class Registry {
 public:
  static Registry& instance();
  void add(const ClassInfo& info) { classes_[info.name] = &info; }
  const ClassInfo* find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::string, const ClassInfo*, std::less<>> classes_;
};

template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(std::string name) { info_.name = std::move(name); }

  template <class T>
  ClassBuilder& field(std::string name, T C::*member) {
    Field f;
    f.name = std::move(name);
    f.writable = Traits<T>::writable;
    f.get = [member](const Behaviour* self) { return Traits<T>::get(dynamic_cast<const C*>(self)->*member); };
    f.set = [member](Behaviour* self, const Value& v) {
      if constexpr (!Traits<T>::writable) return false;
      return Traits<T>::set(dynamic_cast<C*>(self)->*member, v);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  /// A field whose every write is followed by `changed`, for a value that must reach what it
  /// drives at once (a new walking speed, the body's pace).
  template <class T>
  ClassBuilder& field(std::string name, T C::*member, void (C::*changed)()) {
    field(std::move(name), member);
    Field& f = info_.fields.back();
    f.set = [write = std::move(f.set), changed](Behaviour* self, const Value& v) {
      if (!write(self, v)) return false;
      (dynamic_cast<C*>(self)->*changed)();
      return true;
    };
    return *this;
  }
  template <class T>
  ClassBuilder& staticField(std::string name, T* variable) {
    Field f;
    f.name = std::move(name);
    f.isStatic = true;
    f.writable = Traits<T>::writable;
    f.get = [variable](const Behaviour*) { return Traits<T>::get(*variable); };
    f.set = [variable](Behaviour*, const Value& v) { return Traits<T>::set(*variable, v); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  /// A read-only value computed on request (for example a private routine state).
  ClassBuilder& computed(std::string name, std::function<Value(const C&)> fn) {
    Field f;
    f.name = std::move(name);
    f.get = [fn](const Behaviour* self) { return fn(*dynamic_cast<const C*>(self)); };
    f.set = [](Behaviour*, const Value&) { return false; };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  ClassBuilder& op(std::string name, void (C::*method)()) {
    info_.operations.push_back(
        {std::move(name), [method](Behaviour* self) { (dynamic_cast<C*>(self)->*method)(); }});
    return *this;
  }
  ClassInfo build() { return std::move(info_); }

 private:
  ClassInfo info_;
};

}  // namespace mt::inspect
