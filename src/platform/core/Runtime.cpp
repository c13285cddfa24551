#include "platform/core/Runtime.h"

#include <algorithm>
#include <cassert>

namespace mt {

namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(uint64_t seed) : random_(seed), prefs_(std::make_unique<MemoryPreferenceStore>()) {
  assert(!g_current && "only one Runtime at a time");
  g_current = this;
}

Runtime::~Runtime() {
  // Components may talk to services and routines while they go: free the scene first.
  scene_.clear();
  routines_.sweep();
  foundServices_.clear();
  ownedServices_.clear();
  g_current = nullptr;
}

Runtime& Runtime::current() {
  assert(g_current && "no Runtime is running");
  return *g_current;
}

bool Runtime::exists() {
  return g_current != nullptr;
}

uint32_t Runtime::nextServiceNumber() {
  static uint32_t next = 0;
  return next++;
}

void Runtime::removeService(FrameService& s) {
  std::erase(services_, &s);
}

void Runtime::listenToInput(InputListener listener) {
  inputListener_ = std::move(listener);
  // Takes the present size as known, so the listener hears only of later changes.
  notedScreen_ = screen_;
  if (inputListener_)
    pointer_.listener = [this](const InputEvent& e) { noteInput(e); };
  else
    pointer_.listener = nullptr;
}

template <class Hook>
void Runtime::eachService(Hook hook) {
  // The list as it stands when the pass begins: a service added by a hook waits for the next
  // pass. Frames copy it into one kept list, so that they allocate nothing; a pass begun inside
  // another takes a copy of its own.
  std::vector<FrameService*> nested;
  std::vector<FrameService*>& list = passesRunning_ == 0 ? passList_ : nested;
  list.assign(services_.begin(), services_.end());
  ++passesRunning_;
  struct Done {
    int& running;
    ~Done() { --running; }
  } done{passesRunning_};
  for (FrameService* s : list) hook(*s);
}

void Runtime::frame(double frameSeconds) {
  if (inputListener_ && (screen_.width != notedScreen_.width || screen_.height != notedScreen_.height)) {
    notedScreen_ = screen_;
    noteInput(InputEvent(InputEvent::Kind::Screen, Vec2(float(screen_.width), float(screen_.height))));
  }
  eachService([&](FrameService& s) { s.beginFrame(); });
  if (paused_) {
    pausedFrame();
    return;
  }
  double dt = std::clamp(frameSeconds, 0.0, kMaxFrameTime);
  frameDelta_ = float(dt);
  time_ += dt;
  ++frameCount_;

  // 1. Input.
  pointer_.beginFrame();
  // 2. First frames.
  scene_.runStarts();
  // 3. Whole physics steps out of the accumulator.
  accumulator_ += dt;
  while (accumulator_ + 1e-9 >= kFixedStep) {
    accumulator_ -= kFixedStep;
    inFixedStep_ = true;
    scene_.runFixedUpdates();
    eachService([&](FrameService& s) { s.physicsStep(kFixedStep); });
    eachService([&](FrameService& s) { s.afterPhysicsStep(); });
    inFixedStep_ = false;
    ++stepCount_;
  }
  if (accumulator_ < 0) accumulator_ = 0;
  // 4. Per-frame work.
  scene_.runUpdates();
  // 5. Routines due this frame.
  routines_.resumeTimed(time_, frameCount_);
  // 6. Camera brain; 7. render.
  eachService([&](FrameService& s) { s.lateFrame(); });
  eachService([&](FrameService& s) { s.render(); });
  // 8. End of frame.
  routines_.resumeEndOfFrame();
  // 9. Deferred destroys, then a pending scene load.
  scene_.flushDestroys();
  sceneManager_.applyPending(scene_);
  routines_.sweep();
  eachService([&](FrameService& s) { s.endFrame(); });
}

void Runtime::pausedFrame() {
  frameDelta_ = 0;
  ++frameCount_;
  pointer_.beginFrame();
  scene_.runLayoutWhilePaused();
  eachService([&](FrameService& s) { s.lateFrame(); });
  eachService([&](FrameService& s) { s.render(); });
  scene_.flushDestroys();
  int loads = sceneManager_.loadCount();
  sceneManager_.applyPending(scene_);
  if (sceneManager_.loadCount() != loads) paused_ = false;
  routines_.sweep();
  eachService([&](FrameService& s) { s.endFrame(); });
}

Object& instantiate(const Template& tmpl, Vec3 position, Quat rotation) {
  return Runtime::current().scene().instantiate(tmpl, position, rotation);
}
// Only marks and queues the object; it is freed in the scene's next flushDestroys().
void destroy(Object& object) {
  Runtime::current().scene().destroy(object);
}
void destroy(Component& component) {
  Runtime::current().scene().destroy(component);
}
void keepAcrossLoads(Object& object) {
  Runtime::current().scene().keepAcrossLoads(object);
}

}  // namespace mt
