#include "platform/core/Scene.h"

#include <algorithm>
#include <utility>

#include "platform/core/Runtime.h"

namespace mt {

Scene::~Scene() {
  clear();
}

void Scene::clear() {
  // Objects do not own each other, so the order of the frees does not matter; no onDestroy.
  behaviours_.clear();
  unstarted_.clear();
  fixedUpdaters_.clear();
  updaters_.clear();
  returningUpdaters_.clear();
  pendingAwake_.clear();
  for (std::vector<Behaviour*>* list : waking_) std::fill(list->begin(), list->end(), nullptr);
  std::vector<Object*> objects;
  objects.swap(order_);
  kept_.clear();
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  for (Object* o : objects) delete o;
}

Object& Scene::create(std::string name, Object* parent) {
  auto made = std::make_unique<Object>(*this, std::move(name));
  order_.push_back(made.get());
  Object& o = *made.release();  // order_ owns it from here on
  if (parent) o.setParent(parent, false);
  return o;
}

Object& Scene::instantiate(const Template& tmpl, Vec3 position, Quat rotation) {
  BuildScope scope(*this);
  Object& root = tmpl.build(*this);
  if (root.parent()) root.setParent(nullptr);
  int n = ++instanceCounters_[tmpl.name()];
  root.name = tmpl.name() + " " + std::to_string(n);
  root.transform().setPosition(position);
  root.transform().setRotation(rotation);
  return root;
}

Scene::BuildScope::BuildScope(Scene& s) : scene_(s) {
  ++scene_.buildDepth_;
}

Scene::BuildScope::~BuildScope() {
  if (--scene_.buildDepth_ > 0) return;
  // Wake in creation order; awake() may create more behaviours, which wake at once. One that is
  // freed before its turn (a load asked for at once by an awake) is taken off the list as it goes.
  std::vector<Behaviour*> pending;
  pending.swap(scene_.pendingAwake_);
  scene_.waking_.push_back(&pending);
  for (size_t i = 0; i < pending.size(); ++i)
    if (Behaviour* b = pending[i]) scene_.wake(*b);
  scene_.waking_.pop_back();
}

void Scene::forgetUnwoken(const Behaviour& b) {
  for (std::vector<Behaviour*>* list : waking_)
    std::replace(list->begin(), list->end(), const_cast<Behaviour*>(&b), static_cast<Behaviour*>(nullptr));
  std::erase(pendingAwake_, &b);
}

void Scene::registerComponent(Component& c) {
  if (auto* b = componentCast<Behaviour>(&c)) onBehaviourAdded(*b);
}

void Scene::onBehaviourAdded(Behaviour& b) {
  b.sequence_ = ++behavioursAdded_;
  behaviours_.push_back(&b);
  unstarted_.push_back(&b);
  fixedUpdaters_.push_back(&b);
  updaters_.push_back(&b);
  if (buildDepth_ > 0)
    pendingAwake_.push_back(&b);
  else
    wake(b);
}

void Scene::wake(Behaviour& b) {
  if (b.awoken_) return;
  b.awoken_ = true;
  b.awake();
}

void Scene::deliverActiveChange(Object& root, bool becameActive) {
  // Objects below that are themselves inactive do not change state.
  auto visit = [&](auto& self, Object& o) -> void {
    for (auto& c : o.components_) {
      if (!becameActive)
        if (auto* b = componentCast<Behaviour>(c.get())) b->stopAllRoutines();
      c->onActiveChanged(becameActive);
    }
    for (Object* child : std::vector<Object*>(o.children_))
      if (child->active_) self(self, *child);
  };
  visit(visit, root);
}

namespace {
/// Gives back most of a list's room once a burst (a crowd made in one frame) has gone through it;
/// a list that stays small keeps its room.
template <class T>
void releaseSpareRoom(std::vector<T>& list) {
  constexpr size_t kKeptRoom = 256;
  if (list.capacity() > kKeptRoom && list.capacity() > 4 * list.size()) list.shrink_to_fit();
}
}  // namespace

void Scene::runStarts() {
  // A start may add behaviours: they join the end of the list and are looked at in this pass.
  size_t kept = 0;
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Behaviour* b = unstarted_[i];
    if (!b->awoken_ || b->isBeingDestroyed() || !b->isActiveAndEnabled()) {
      unstarted_[kept++] = b;
      continue;
    }
    b->started_ = true;
    b->start();
  }
  unstarted_.resize(kept);
  releaseSpareRoom(unstarted_);
}

namespace {
/// Calls `hook` on every started, live, active and enabled behaviour of `list` whose class has
/// that hook, and drops from the list those found to have none. Behaviours added meanwhile
/// wait for the next pass.
template <class Fn>
void forRunnable(std::vector<Behaviour*>& list, bool Behaviour::*hasHook, Fn hook) {
  size_t n = list.size(), kept = 0;
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b->hasStarted() && !b->isBeingDestroyed() && b->isActiveAndEnabled()) hook(*b);
    if (b->*hasHook) list[kept++] = b;
  }
  list.erase(list.begin() + ptrdiff_t(kept), list.begin() + ptrdiff_t(n));
  releaseSpareRoom(list);
}

/// Takes `gone` out of `list`; both are in the order of `key`, which tells entries apart. When
/// few go, each is found by a binary search, so that the entries are not all read.
template <class T, class Key>
void removeRetired(std::vector<T*>& list, const std::vector<T*>& gone, Key key, bool (*isGone)(const T*)) {
  if (gone.empty() || list.empty()) return;
  if (gone.size() * 16 <= list.size()) {
    std::vector<size_t> at;
    for (const T* g : gone) {
      auto it =
          std::lower_bound(list.begin(), list.end(), key(g), [&](const T* e, auto k) { return key(e) < k; });
      if (it != list.end() && *it == g) at.push_back(size_t(it - list.begin()));
    }
    for (size_t i : at) list[i] = nullptr;
    if (!at.empty()) std::erase(list, nullptr);
    return;
  }
  std::erase_if(list, isGone);
}
}  // namespace

void Scene::runFixedUpdates() {
  forRunnable(fixedUpdaters_, &Behaviour::hasFixedUpdate_, [](Behaviour& b) { b.fixedUpdate(); });
}

void Scene::takeBackUpdaters() {
  for (const Ref<Behaviour>& r : returningUpdaters_) {
    Behaviour* b = r.get();
    if (!b || b->isBeingDestroyed() || !b->hasUpdate_) continue;
    // Turned off and on again before a pass dropped it: it is still on the list.
    auto at = std::lower_bound(updaters_.begin(), updaters_.end(), b->sequence_,
                               [](const Behaviour* e, uint64_t sequence) { return e->sequence_ < sequence; });
    if (at == updaters_.end() || *at != b) updaters_.insert(at, b);
  }
  returningUpdaters_.clear();
}

void Scene::runUpdates() {
  if (!returningUpdaters_.empty()) takeBackUpdaters();
  forRunnable(updaters_, &Behaviour::hasUpdate_, [](Behaviour& b) { b.update(); });
}

void Scene::runLayoutWhilePaused() {
  const size_t n = updaters_.size();  // those added meanwhile wait for a frame that runs
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updaters_[i];
    if (b->layoutWhilePaused && b->hasUpdate_ && b->hasStarted() && !b->isBeingDestroyed() &&
        b->isActiveAndEnabled())
      b->update();
  }
}

void Scene::markDestroyed(Object& o) {
  o.beingDestroyed_ = true;
  for (auto& c : o.components_) {
    c->beingDestroyed_ = true;
    if (auto* b = componentCast<Behaviour>(c.get())) b->stopAllRoutines();
    c->onDestroyRequested();
  }
  for (Object* child : o.children_) markDestroyed(*child);
}

void Scene::destroy(Object& object) {
  if (object.beingDestroyed_) return;
  markDestroyed(object);
  destroyQueue_.push_back(Ref<Object>(object));
}

void Scene::destroy(Component& component) {
  if (component.beingDestroyed_) return;
  component.beingDestroyed_ = true;
  if (auto* b = componentCast<Behaviour>(&component)) b->stopAllRoutines();
  component.onDestroyRequested();
  componentDestroyQueue_.push_back(Ref<Component>(component));
}

void Scene::keepAcrossLoads(Object& object) {
  if (object.parent()) object.setParent(nullptr);
  if (!isKept(object)) kept_.push_back(Ref<Object>(object));
}

bool Scene::isKept(const Object& object) const {
  for (const auto& k : kept_)
    if (k.get() == &object) return true;
  return false;
}

Object* Scene::findObject(std::string_view name) const {
  for (Object* o : order_)
    if (o && o->name == name && !o->beingDestroyed_) return o;
  return nullptr;
}

Object* Scene::findObjectById(uint64_t id) const {
  for (Object* o : order_)
    if (o && o->id() == id && !o->beingDestroyed_) return o;
  return nullptr;
}

void Scene::retire(Object& o, std::vector<Object*>& retired) {
  // onDestroy for every awoken behaviour of the subtree, parents before children.
  if (o.freed_) return;
  o.freed_ = true;
  o.beingDestroyed_ = true;
  retired.push_back(&o);
  for (size_t i = 0; i < o.components_.size(); ++i) retireComponent(*o.components_[i]);
  for (size_t i = 0; i < o.children_.size(); ++i) retire(*o.children_[i], retired);
}

void Scene::retireComponent(Component& c) {
  if (c.removed_) return;
  c.removed_ = true;
  c.beingDestroyed_ = true;
  if (auto* b = componentCast<Behaviour>(&c)) {
    retiredBehaviours_.push_back(b);
    b->stopAllRoutines();
    if (b->awoken_)
      b->onDestroy();
    else
      forgetUnwoken(*b);
  }
  c.onRemoved();
}

void Scene::flushDestroys() {
  if (componentDestroyQueue_.empty() && destroyQueue_.empty()) return;
  std::vector<Object*> retired;
  std::vector<Component*> retiredComponents;
  // onDestroy may ask for more destroys: keep going until both queues are empty.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    std::vector<Ref<Component>> comps;
    comps.swap(componentDestroyQueue_);
    for (auto& ref : comps)
      if (Component* c = ref.get(); c && !c->removed_) {
        retireComponent(*c);
        retiredComponents.push_back(c);
      }
    std::vector<Ref<Object>> objs;
    objs.swap(destroyQueue_);
    for (auto& ref : objs)
      if (Object* o = ref.get()) retire(*o, retired);
  }
  // Nothing runs between here and the frees, so no list holds a dangling pointer. The lists are
  // long in a crowded town and few things go at a time: the ones that go are looked up by their
  // place in the creation order rather than by reading every entry.
  std::sort(retiredBehaviours_.begin(), retiredBehaviours_.end(),
            [](const Behaviour* a, const Behaviour* b) { return a->sequence_ < b->sequence_; });
  auto sequence = [](const Behaviour* b) { return b->sequence_; };
  auto behaviourGone = [](const Behaviour* b) { return b->removed_; };
  for (std::vector<Behaviour*>* list : {&behaviours_, &unstarted_, &fixedUpdaters_, &updaters_})
    removeRetired<Behaviour>(*list, retiredBehaviours_, sequence, behaviourGone);
  retiredBehaviours_.clear();
  // order_ holds the objects in the order of their ids.
  std::sort(retired.begin(), retired.end(),
            [](const Object* a, const Object* b) { return a->id() < b->id(); });
  std::vector<size_t> freedAt;
  if (retired.size() * 16 <= order_.size()) {
    for (const Object* o : retired) {
      auto it = std::lower_bound(order_.begin(), order_.end(), o->id(),
                                 [](const Object* e, uint64_t id) { return e->id() < id; });
      if (it != order_.end() && *it == o) freedAt.push_back(size_t(it - order_.begin()));
    }
  }
  if (freedAt.size() != retired.size()) {
    freedAt.clear();
    for (size_t i = 0; i < order_.size(); ++i)
      if (order_[i]->freed_) freedAt.push_back(i);
  }
  std::vector<Object*> freed;
  freed.reserve(freedAt.size());
  for (size_t i : freedAt) freed.push_back(std::exchange(order_[i], nullptr));
  std::erase(order_, nullptr);
  for (Component* c : retiredComponents) {
    Object& o = c->object();
    if (o.freed_) continue;  // goes with its object
    std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  }
  for (Object* o : retired)
    if (o->parent_ && !o->parent_->freed_) std::erase(o->parent_->children_, o);
  std::erase_if(kept_, [](const Ref<Object>& r) { return !r || r->freed_; });
  for (Object* o : freed) delete o;  // in creation order
}

void Scene::unloadAll() {
  for (Object* o : std::vector<Object*>(order_))
    if (o && !o->parent() && !isKept(*o)) destroy(*o);
  flushDestroys();
  instanceCounters_.clear();
}

void SceneManager::loadNow(Scene& scene, int buildIndex) {
  pending_ = -1;
  scene.unloadAll();
  active_ = buildIndex;
  ++loads_;
  auto it = builders_.find(buildIndex);
  if (it == builders_.end()) return;
  Scene::BuildScope scope(scene);
  it->second(scene);
}

void SceneManager::applyPending(Scene& scene) {
  if (pending_ < 0) return;
  loadNow(scene, pending_);
}

}  // namespace mt
