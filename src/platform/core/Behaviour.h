#pragma once
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace mt {

class Collider;
namespace inspect {
struct ClassInfo;
}

/// Game logic attached to an object. Override only the hooks you need; all default to nothing.
/// Order each frame: start (once, first frame the object is active), fixedUpdate (per 0.02 s
/// physics step), onTriggerEnter (after each step), update, routines; onDestroy when freed.
class Behaviour : public Component {
 public:
  Behaviour();
  ~Behaviour() override;

  virtual void awake() {}
  virtual void start() {}
  // The empty update and fixedUpdate note, the first time they run, that this class has none of
  // its own; the scene calls them no more after that (most behaviours have neither).
  virtual void update() { hasUpdate_ = false; }
  virtual void fixedUpdate() { hasFixedUpdate_ = false; }
  virtual void onTriggerEnter(Collider& /*other*/) {}
  /// The UI rectangle of this object changed size.
  virtual void onRectSizeChanged() {}
  virtual void onDestroy() {}

  /// Field and operation table for automation and the debug overlay (nullptr: not published).
  virtual const inspect::ClassInfo* classInfo() const { return nullptr; }

  bool enabled = true;
  /// Set by a behaviour that only lays out what is drawn (where panels stand, where the banner
  /// goes): its update() runs in paused frames too, so the screen follows a turn at once.
  bool layoutWhilePaused = false;
  bool isActiveAndEnabled() const { return enabled && object().activeInHierarchy(); }
  bool hasStarted() const { return started_; }

  /// Whether the scene calls update() each frame. A behaviour idle most frames turns it off
  /// and back on when it has work again; update() is then called from the next update pass on.
  void setUpdating(bool on);

  /// Runs the routine at once up to its first wait; it then belongs to this behaviour.
  void startRoutine(Routine routine);
  /// Ends every routine this behaviour runs.
  void stopAllRoutines();

 private:
  friend class Scene;
  friend class RoutineScheduler;
  // The flags first: they share a word with the public ones above.
  bool awoken_ = false;
  bool started_ = false;
  bool hasUpdate_ = true;
  bool hasFixedUpdate_ = true;
  uint64_t sequence_ = 0;     // the scene numbers its behaviours in the order they were added
  Routine::Handle routines_;  // the newest of its routines not yet ended (see RoutineScheduler)
};

}  // namespace mt
