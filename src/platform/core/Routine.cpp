#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Runtime.h"

namespace mt {

namespace {
// Waits compare with a small tolerance so that float wait lengths (0.1f, 0.2f) and summed
// frame times land on the frame a designer expects.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (auto h : routines_) h.destroy();
}

void RoutineScheduler::start(Routine routine, Behaviour& owner) {
  Routine::Handle h = routine.release();
  h.promise().owner = &owner;
  routines_.push_back(h);
  byOwner_[&owner].push_back(h);
  resume(h);
}

void RoutineScheduler::resume(Routine::Handle h) {
  h.promise().wait = WaitKind::None;
  h.resume();
  if (h.promise().finished || h.promise().cancelled) dirty_ = true;
}

void RoutineScheduler::suspendOn(Routine::Handle h, WaitKind kind, double resumeAt) {
  auto& p = h.promise();
  p.wait = kind;
  p.resumeAt = resumeAt;
  p.waitSerial = ++serial_;
  p.waitFrame = Runtime::current().frameCount();
}

void RoutineScheduler::resumeTimed(double now, uint64_t frame) {
  for (size_t i = 0, n = routines_.size(); i < n; ++i) {
    Routine::Handle h = routines_[i];
    auto& p = h.promise();
    // A wait begun in this frame (even one of zero seconds) ends in a later frame at the earliest.
    if (p.cancelled || p.finished || p.waitFrame >= frame) continue;
    bool due =
        (p.wait == WaitKind::NextFrame) || (p.wait == WaitKind::Seconds && now + kTimeEpsilon >= p.resumeAt);
    if (due) resume(h);
  }
}

void RoutineScheduler::resumeEndOfFrame() {
  const uint64_t cutoff = serial_;
  for (size_t i = 0, n = routines_.size(); i < n; ++i) {
    Routine::Handle h = routines_[i];
    auto& p = h.promise();
    if (p.cancelled || p.finished || p.waitSerial > cutoff) continue;
    if (p.wait == WaitKind::EndOfFrame) resume(h);
  }
}

void RoutineScheduler::cancelAll(const Behaviour& owner) {
  auto it = byOwner_.find(&owner);
  if (it == byOwner_.end()) return;
  for (auto h : it->second) {
    auto& p = h.promise();
    p.cancelled = true;
    p.owner = nullptr;
  }
  byOwner_.erase(it);
  dirty_ = true;
}

void RoutineScheduler::sweep() {
  if (!dirty_) return;
  dirty_ = false;
  std::erase_if(routines_, [this](Routine::Handle h) {
    auto& p = h.promise();
    if (p.finished || p.cancelled) {
      if (p.owner) forget(h);
      h.destroy();
      return true;
    }
    return false;
  });
}

void RoutineScheduler::forget(Routine::Handle h) {
  auto it = byOwner_.find(h.promise().owner);
  if (it == byOwner_.end()) return;
  std::erase(it->second, h);
  if (it->second.empty()) byOwner_.erase(it);
}

size_t RoutineScheduler::liveCount() const {
  return size_t(std::count_if(routines_.begin(), routines_.end(), [](Routine::Handle h) {
    return !h.promise().finished && !h.promise().cancelled;
  }));
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  Runtime& rt = Runtime::current();
  rt.routines().suspendOn(h, WaitKind::Seconds, rt.time() + double(seconds));
}
void WaitNextFrame::await_suspend(Routine::Handle h) const {
  Runtime::current().routines().suspendOn(h, WaitKind::NextFrame, 0);
}
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
  Runtime::current().routines().suspendOn(h, WaitKind::EndOfFrame, 0);
}

}  // namespace mt
