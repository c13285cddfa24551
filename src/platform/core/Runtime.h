#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Pointer.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace mt {

/// An engine subsystem that joins the frame loop (physics, camera brain, renderer).
class FrameService {
 public:
  virtual ~FrameService() = default;
  /// Step 0, before input, in paused frames too: takes in what changed since the last frame. A
  /// query asked between two frames may do the same work earlier; the frame then finds it done,
  /// so whether anyone asked changes nothing in what the frame simulates.
  virtual void beginFrame() {}
  /// Step 3, after fixedUpdate: one simulation step of `dt` seconds, then trigger events.
  virtual void physicsStep(float /*dt*/) {}
  /// Step 3, after every service's physicsStep: work that reads what the step did.
  virtual void afterPhysicsStep() {}
  /// Step 6: after routines.
  virtual void lateFrame() {}
  /// Step 7: draw (desktop only).
  virtual void render() {}
  /// Step 10, in paused frames too: the frame is over (what it left is what the next one sees).
  virtual void endFrame() {}
};

/// The running engine: scene, frame loop, clock, random source, log, input, profile store.
/// Exactly one exists at a time; behaviours reach it through the facades below.
class Runtime {
 public:
  static constexpr float kFixedStep = 0.02f;    ///< physics step (seconds)
  static constexpr double kMaxFrameTime = 0.1;  ///< a longer frame is clamped (seconds)

  explicit Runtime(uint64_t seed = 1);
  ~Runtime();
  Runtime(const Runtime&) = delete;

  static Runtime& current();
  static bool exists();

  /// Runs one whole frame of `frameSeconds` (clamped to kMaxFrameTime).
  void frame(double frameSeconds);

  Scene& scene() { return scene_; }
  SceneManager& scenes() { return sceneManager_; }
  RoutineScheduler& routines() { return routines_; }
  RandomSource& random() { return random_; }
  Log& log() { return log_; }
  Pointer& pointer() { return pointer_; }
  Screen& screen() { return screen_; }
  PreferenceStore& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<PreferenceStore> store) { prefs_ = std::move(store); }

  /// Tells `listener` of every outside input from now on (an empty one stops that); screen size
  /// changes are told at the start of the frame that first sees them.
  void listenToInput(InputListener listener);
  /// Front ends and the engine's input entry points report an outside input here.
  void noteInput(const InputEvent& event) {
    if (inputListener_) inputListener_(frameCount_, event);
  }

  void addService(FrameService& s) { services_.push_back(&s); }
  void removeService(FrameService& s);
  /// A service owned by the runtime, created on first use and freed after the scene.
  template <class S>
  S& service() {
    if (S* known = findService<S>()) return *known;
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    ownedServices_.push_back(std::move(owned));
    addService(ref);
    return ref;
  }
  /// The owned service that is an S, or nullptr while there is none. Found once and then
  /// remembered by the class's number: behaviours ask for services many times a step.
  template <class S>
  S* findService() {
    const uint32_t number = serviceNumber<S>();
    if (number < foundServices_.size() && foundServices_[number])
      return static_cast<S*>(foundServices_[number]);
    for (auto& s : ownedServices_)
      if (auto* typed = dynamic_cast<S*>(s.get())) {
        if (number >= foundServices_.size()) foundServices_.resize(number + 1, nullptr);
        foundServices_[number] = typed;
        return typed;
      }
    return nullptr;
  }

  /// Paused: frames still read input, lay out and draw, destroy and load scenes, but game time
  /// stands still: no first frames, physics steps, updates (but those of behaviours that lay
  /// out what is drawn) or routines run and the clock does not move. A scene load ends the pause.
  bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }

  /// Whether anyone may see the frames (a window, a screenshot, an automation script). A headless
  /// match played to its end for its standings alone is unwatched: behaviours then skip the work
  /// that only changes what is seen, and never anything that the match's outcome depends on.
  bool watched() const { return watched_; }
  void setWatched(bool watched) { watched_ = watched; }

  /// Game time: seconds of frames run so far (sampled once per frame).
  double time() const { return time_; }
  /// Frame duration in update() and routines; the physics step inside fixedUpdate().
  float deltaTime() const { return inFixedStep_ ? kFixedStep : frameDelta_; }
  float frameDelta() const { return frameDelta_; }
  uint64_t frameCount() const { return frameCount_; }
  uint64_t stepCount() const { return stepCount_; }
  /// Fraction of a physics step left in the accumulator, for render interpolation.
  float stepRemainder() const { return float(accumulator_ / kFixedStep); }

 private:
  /// A frame while paused: input, layout, camera, drawing, destroys and a pending load only.
  void pausedFrame();
  /// Calls `hook` on every frame service, in the order they joined.
  template <class Hook>
  void eachService(Hook hook);

  Scene scene_;
  SceneManager sceneManager_;
  RoutineScheduler routines_;
  RandomSource random_;
  Log log_;
  Pointer pointer_;
  Screen screen_;
  std::unique_ptr<PreferenceStore> prefs_;
  InputListener inputListener_;
  Screen notedScreen_;  // the size the listener was last told of
  std::vector<FrameService*> services_;
  std::vector<FrameService*> passList_;  // the services of the pass under way
  int passesRunning_ = 0;
  std::vector<std::unique_ptr<FrameService>> ownedServices_;
  // By the number of the class asked for: the owned service found for it (owned services stay
  // until the runtime goes, so an entry never dangles).
  std::vector<void*> foundServices_;
  /// A number of its own for every class a service is asked for by, from 0.
  static uint32_t nextServiceNumber();
  template <class S>
  static uint32_t serviceNumber() {
    static const uint32_t number = nextServiceNumber();
    return number;
  }
  double time_ = 0;
  double accumulator_ = 0;
  float frameDelta_ = 0;
  uint64_t frameCount_ = 0;
  uint64_t stepCount_ = 0;
  bool inFixedStep_ = false;
  bool paused_ = false;
  bool watched_ = true;
};

/// The game clock.
struct Time {
  static float deltaTime() { return Runtime::current().deltaTime(); }
  static double time() { return Runtime::current().time(); }
  static uint64_t frameCount() { return Runtime::current().frameCount(); }
};

/// The uniform random source: integers in [min, max), reals in [min, max].
struct Random {
  static int range(int min, int max) { return Runtime::current().random().range(min, max); }
  static float range(float min, float max) { return Runtime::current().random().range(min, max); }
  static float value() { return Runtime::current().random().value(); }
};

/// The debug log.
struct Debug {
  static void log(std::string line) { Runtime::current().log().write(std::move(line)); }
};

/// The player profile's store. Every write in the game is followed by save().
struct Prefs {
  static int getInt(const std::string& key, int def) { return Runtime::current().prefs().getInt(key, def); }
  static std::string getString(const std::string& key, const std::string& def) {
    return Runtime::current().prefs().getString(key, def);
  }
  static void setInt(const std::string& key, int v) { Runtime::current().prefs().setInt(key, v); }
  static void setString(const std::string& key, const std::string& v) {
    Runtime::current().prefs().setString(key, v);
  }
  static void save() { Runtime::current().prefs().save(); }
};

/// Scene-level helpers that read like the game's own steps.
Object& instantiate(const Template& tmpl, Vec3 position, Quat rotation);
void destroy(Object& object);
void destroy(Component& component);
void keepAcrossLoads(Object& object);

}  // namespace mt
