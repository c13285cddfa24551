#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace mt {

class Scene;

/// A prefab: a factory that builds an object tree and returns its root. Copies made with
/// Scene::instantiate are fully independent (their materials are their own).
class Template {
 public:
  using Factory = std::function<Object&(Scene&)>;
  Template() = default;
  Template(std::string name, Factory factory)
      : made_(std::make_shared<const Made>(Made{std::move(name), std::move(factory)})) {}
  explicit operator bool() const { return made_ != nullptr; }
  const std::string& name() const { return made_ ? made_->name : kNoName; }
  Object& build(Scene& scene) const { return made_->factory(scene); }

 private:
  // Name and factory together behind one pointer: every villager's health holds the template of
  // the puff it leaves.
  struct Made {
    std::string name;
    Factory factory;
  };
  static inline const std::string kNoName;
  std::shared_ptr<const Made> made_;
};

/// Owns every object of the running game: the loaded scene's and those kept across loads.
/// Behaviours run in creation order.
class Scene {
 public:
  Scene() = default;
  ~Scene();
  Scene(const Scene&) = delete;

  /// Creates an object (optionally under `parent`, keeping local values at zero).
  Object& create(std::string name, Object* parent = nullptr);
  /// Builds a copy of `tmpl` at a world position and rotation, as a root object, and wakes its
  /// behaviours once the whole tree is built. The copy is named "<template> <n>".
  Object& instantiate(const Template& tmpl, Vec3 position, Quat rotation);

  /// While a build scope is open, awake() of new behaviours waits until the scope closes, so
  /// a scene builder can fill in fields first (as a scene file would).
  class BuildScope {
   public:
    explicit BuildScope(Scene& s);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;

   private:
    Scene& scene_;
  };

  /// Deferred to the end of the frame: onDestroy runs and refs turn false then.
  void destroy(Object& object);
  void destroy(Component& component);
  /// The object (a root) survives scene loads.
  void keepAcrossLoads(Object& object);
  bool isKept(const Object& object) const;

  /// First active-or-not object with this name, in creation order.
  Object* findObject(std::string_view name) const;
  /// The live object with this id (Object::id), or null once it is destroyed.
  Object* findObjectById(uint64_t id) const;
  const std::vector<Object*>& objects() const { return order_; }
  /// Behaviours in creation order (entries of destroyed ones are null until compaction).
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

  /// Frame-loop steps (called by the runtime).
  void runStarts();
  void runFixedUpdates();
  void runUpdates();
  /// In a paused frame: update() of the behaviours that lay out what is drawn, nothing else.
  void runLayoutWhilePaused();
  /// Frees everything destroyed during the frame, with onDestroy, in request order.
  void flushDestroys();
  /// Destroys every object not kept across loads (with onDestroy), then frees them.
  void unloadAll();
  /// Frees everything at once, without onDestroy (shutdown).
  void clear();

 private:
  // The object tells its scene of new components and of activation changes.
  friend class Object;
  void registerComponent(Component& c);
  void onBehaviourAdded(Behaviour& b);
  void deliverActiveChange(Object& root, bool becameActive);

  void markDestroyed(Object& o);
  void retire(Object& o, std::vector<Object*>& retired);
  void retireComponent(Component& c);
  void wake(Behaviour& b);
  /// Takes a behaviour freed before its awake() out of the lists waiting to wake.
  void forgetUnwoken(const Behaviour& b);
  // A behaviour that turned its updates back on: put back on the update list, in creation
  // order, just before the next update pass (never in the middle of one).
  friend class Behaviour;
  void returnToUpdates(Behaviour& b) { returningUpdaters_.emplace_back(b); }
  void takeBackUpdaters();

  std::vector<Object*> order_;  // owns them, in creation order
  std::vector<Behaviour*> behaviours_;
  // The frame's loops walk these instead of every behaviour, all in creation order: the ones
  // not started yet, and those whose class may have a fixedUpdate or an update of its own.
  std::vector<Behaviour*> unstarted_;
  std::vector<Behaviour*> fixedUpdaters_;
  std::vector<Behaviour*> updaters_;
  std::vector<Behaviour*> retiredBehaviours_;  // during a flush
  std::vector<Ref<Behaviour>> returningUpdaters_;
  uint64_t behavioursAdded_ = 0;
  std::vector<Behaviour*> pendingAwake_;
  std::vector<std::vector<Behaviour*>*> waking_;  // the lists build scopes are waking, innermost last
  int buildDepth_ = 0;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<Ref<Object>> kept_;
  std::map<std::string, int, std::less<>> instanceCounters_;
};

/// Loads scenes by build index at the end of the frame. Builders are registered by the game.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  void registerBuilder(int buildIndex, Builder builder) { builders_[buildIndex] = std::move(builder); }
  bool hasBuilder(int buildIndex) const { return builders_.count(buildIndex) > 0; }
  /// Requests a load; it happens at the end of the current frame.
  void load(int buildIndex) { pending_ = buildIndex; }
  /// Unloads and builds at once (used before the first frame).
  void loadNow(Scene& scene, int buildIndex);
  /// End-of-frame step: performs a pending load.
  void applyPending(Scene& scene);
  int activeIndex() const { return active_; }
  int loadCount() const { return loads_; }

 private:
  std::map<int, Builder> builders_;
  int pending_ = -1;
  int active_ = -1;
  int loads_ = 0;
};

}  // namespace mt
