#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/SharedText.h"
#include "platform/core/Transform.h"

namespace mt {

class Object;
class Scene;
class Behaviour;

/// Anything attached to an object: behaviours, bodies, colliders, UI elements, renderers.
class Component : public Handled {
 public:
  ~Component() override = default;
  // Components are kept side by side in blocks by size: the per-step passes over a crowd's
  // behaviours read them in creation order.
  static void* operator new(size_t bytes);
  static void operator delete(void* p, size_t bytes);
  static void* operator new(size_t bytes, std::align_val_t align);
  static void operator delete(void* p, size_t bytes, std::align_val_t align);
  Object& object() const { return *object_; }
  Transform& transform() const;
  /// A small number naming the component's own class (the same for every component of that
  /// class), given when it is attached to an object; 0 before that.
  uint32_t classNumber() const { return classNumber_; }
  /// True once destroy() has been asked for; the component still exists until the frame ends.
  bool isBeingDestroyed() const { return beingDestroyed_; }
  /// Called when the owning object's active-in-hierarchy state flips.
  virtual void onActiveChanged(bool /*activeInHierarchy*/) {}
  /// Called by the scene just before the component is freed.
  virtual void onRemoved() {}
  /// Called at once when destroy() is asked for the component or its object (it still exists
  /// until the frame ends).
  virtual void onDestroyRequested() {}

 private:
  friend class Object;
  friend class Scene;
  // The small fields come first: they fill the room the handle leaves before the pointer, so a
  // component's own part takes 24 bytes. A game has a few dozen classes of component.
  uint16_t classNumber_ = 0;
  bool beingDestroyed_ = false;
  bool removed_ = false;  // onDestroy/onRemoved have run; freed at the end of the flush
  Object* object_ = nullptr;
};

namespace detail {
/// The number of a class, counted from 1 in the order classes are first seen.
uint32_t classNumberOf(const std::type_info& type);

/// For one target class T, by class number: 0 not asked yet, 1 such components are a T, -1 not.
template <class T>
inline std::vector<signed char> isA;
}  // namespace detail

/// The component as a T, or nullptr: what dynamic_cast answers, asked once per class of
/// component and remembered, since component lookups run on every step of a match.
template <class T>
T* componentCast(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);
  } else {
    std::vector<signed char>& known = detail::isA<T>;
    uint32_t n = c->classNumber();
    if (n < known.size() && known[n] != 0) return known[n] > 0 ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    if (n == 0) return t;  // not attached yet: nothing to remember it by
    if (n >= known.size()) known.resize(n + 1, 0);
    known[n] = t ? 1 : -1;
    return t;
  }
}

/// A scene object: name, tag, active flag, parent, transform and components.
class Object final : public Handled {
  // The flags first: they fill the room the handle leaves before the first pointer.
  bool active_ = true;
  bool beingDestroyed_ = false;
  bool freed_ = false;  // retired by the end-of-frame flush

 public:
  std::string name;
  /// One exact string, compared as is ("Player", "Enemy", "Pickups", "Buildings").
  Tag tag;

  Object(Scene& scene, std::string name);
  ~Object() override;
  // Objects are kept side by side in blocks of their own: the per-step passes over a crowd
  // (its behaviours, its bodies) read their transforms in creation order.
  static void* operator new(size_t bytes);
  static void operator delete(void* p, size_t bytes);

  Scene& scene() const { return scene_; }
  /// A number naming this object for its whole life, never given to another object in this
  /// process (the first object is 1). Automation scripts address objects by it.
  uint64_t id() const { return id_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
      if (!o->active_) return false;
    return true;
  }
  /// Shows or hides the object (and so its children). Hiding ends the routines of every
  /// behaviour below it.
  void setActive(bool active);

  Object* parent() const { return parent_; }
  /// Re-parents; keepWorld keeps the world placement, otherwise the local values stay.
  void setParent(Object* parent, bool keepWorld = true);
  const std::vector<Object*>& children() const { return children_; }
  /// Direct child by name, or a path "a/b/c" below this object.
  Object* find(std::string_view path) const;

  /// True once destroy() has been asked for; the object exists until the end of the frame.
  bool isBeingDestroyed() const { return beingDestroyed_; }
  /// Kept objects survive scene loads.
  bool keptAcrossLoads() const;

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  /// First component of type T on this object.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (T* t = componentCast<T>(c.get()); t && !c->isBeingDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (T* t = componentCast<T>(c.get()); t && !c->isBeingDestroyed()) out.push_back(t);
    return out;
  }
  /// First T on this object or the nearest ancestor that has one.
  template <class T>
  T* getInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->get<T>()) return t;
    return nullptr;
  }
  /// First T on this object or any descendant, depth first.
  template <class T>
  T* getInChildren() const {
    if (T* t = get<T>()) return t;
    for (Object* c : children_)
      if (T* t = c->getInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  void attach(std::unique_ptr<Component> c);
  void propagateActive(bool wasActive);

  Scene& scene_;
  const uint64_t id_;
  friend class Transform;
  Transform transform_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const {
  return object_->transform();
}

// A transform is always a part of its object, at the same place in every object (an object has no
// virtual base), so it finds its object from its own address instead of keeping a pointer to it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline const Object& Transform::owner() const {
  return *reinterpret_cast<const Object*>(reinterpret_cast<const char*>(this) - offsetof(Object, transform_));
}
#pragma GCC diagnostic pop

// Asked for every walker on every step: kept where the callers can inline it.
inline Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Object* p = owner().parent(); p; p = p->parent()) q = p->transform().localRotation_ * q;
  return q;
}

/// Shows or hides a referenced object; nothing happens once it is gone.
inline void setActive(const Ref<Object>& object, bool active) {
  if (Object* o = object.get()) o->setActive(active);
}

}  // namespace mt
