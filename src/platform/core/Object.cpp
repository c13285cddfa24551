/*
 * Keeps the object tree and the storage behind it. Objects and components take their memory from
 * pools that outlive them, and ids and class numbers come from process-wide counters. Edits to the
 * tree compare activeInHierarchy() before and after, so the scene hears of a change only when the
 * effective state flips.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Pool.h"
#include "platform/core/Scene.h"

namespace mt {

static_assert(sizeof(Component) == 8 + 2 * sizeof(void*),
              "a component's own part fills the handle's spare room");

namespace {
uint64_t nextObjectId() {
  static uint64_t last = 0;
  return ++last;
}

// The pools are never destroyed: objects of static scenes may go after they would.
/// Grows a list of an object's own by half rather than doubling it: an object has a handful of
/// components and children (a villager's six components fit in room for six, not eight).
template <class T>
void makeRoomForOneMore(std::vector<T>& list) {
  // Room goes 0, 4, 6, 9: at size 6 the new capacity is 6 + 3. Reserving before push_back keeps
  // the vector from choosing its own growth.
  if (list.size() == list.capacity()) list.reserve(std::max<size_t>(4, list.size() + list.size() / 2));
}

BlockPool& objectPool() {
  static auto* p = new BlockPool(sizeof(Object));
  return *p;
}

// Components by size: each class's crowd lies together (a villager's controller next to the next
// villager's). Never destroyed, like the object pool.
SizedPools& componentPools() {
  static auto* p = new SizedPools();
  return *p;
}
}  // namespace

void* Component::operator new(size_t bytes) {
  return componentPools().take(bytes);
}

void Component::operator delete(void* p, size_t bytes) {
  componentPools().give(p, bytes);
}

// Over-aligned components bypass the pools, whose places are aligned only to max_align_t; the
// matching delete bypasses them too.
void* Component::operator new(size_t bytes, std::align_val_t align) {
  return ::operator new(bytes, align);
}

void Component::operator delete(void* p, size_t /*bytes*/, std::align_val_t align) {
  ::operator delete(p, align);
}

void* Object::operator new(size_t bytes) {
  // operator delete repeats this same test, so that memory returns to the allocator it came from.
  if (!kPooledAllocation || bytes != sizeof(Object)) return ::operator new(bytes);
  return objectPool().take();
}

void Object::operator delete(void* p, size_t bytes) {
  if (!kPooledAllocation || bytes != sizeof(Object)) return ::operator delete(p);
  objectPool().give(p);
}

uint32_t detail::classNumberOf(const std::type_info& type) {
  static std::unordered_map<std::type_index, uint32_t> numbers;
  // The size is read before the insertion, so the first class gets 1 and 0 stays free to mean "not
  // attached". A class already listed keeps its number.
  uint32_t n = numbers.try_emplace(type, uint32_t(numbers.size() + 1)).first->second;
  assert(n <= UINT16_MAX && "a component keeps its class number in 16 bits");
  return n;
}

Object::Object(Scene& scene, std::string n) : name(std::move(n)), scene_(scene), id_(nextObjectId()) {}

Object::~Object() = default;

void Object::setActive(bool active) {
  if (active_ == active) return;
  bool was = activeInHierarchy();
  active_ = active;
  // Under an inactive ancestor both answers are false and nothing is delivered; the flag takes
  // effect once the ancestors are active.
  if (activeInHierarchy() != was) scene_.deliverActiveChange(*this, !was);
}

void Object::setParent(Object* parent, bool keepWorld) {
  if (parent == parent_) return;
  // World placement depends on the parent chain, so it and the active state are read before the
  // links change.
  Vec3 pos = transform_.position();
  Quat rot = transform_.rotation();
  bool was = activeInHierarchy();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) {
    makeRoomForOneMore(parent_->children_);
    parent_->children_.push_back(this);
  }
  if (keepWorld) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
  }
  transform_.touch();
  bool now = activeInHierarchy();
  if (now != was) scene_.deliverActiveChange(*this, now);
}

Object* Object::find(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    // For "a/b" the first pass matches "a" and leaves "b"; the second finds no slash and empties
    // the path. An empty path gives this object itself. Among children of the same name the first
    // wins, with no return to try the others.
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (Object* c : at->children_)
      if (c->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(at);
}

bool Object::keptAcrossLoads() const {
  const Object* root = this;
  while (root->parent_) root = root->parent_;
  // Only the root's standing counts, so a child is kept or dropped with its whole tree.
  return scene_.isKept(*root);
}

void Object::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component& ref = *c;
  // typeid on the reference gives the most derived class. The number and owner are set before
  // registerComponent(), so the scene receives a component that already has both.
  ref.classNumber_ = uint16_t(detail::classNumberOf(typeid(ref)));
  makeRoomForOneMore(components_);
  components_.push_back(std::move(c));
  scene_.registerComponent(ref);
}

}  // namespace mt
