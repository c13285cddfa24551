#include "platform/core/Routine.h"

#include <algorithm>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/Pool.h"
#include "platform/core/Runtime.h"

namespace mt {

namespace {
// Waits compare with a small tolerance so that float wait lengths (0.1f, 0.2f) and summed
// frame times land on the frame a designer expects.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

namespace {
SizedPools& framePools() {
  static auto* p = new SizedPools();  // never destroyed: a static scene's routines may go after it would
  return *p;
}
}  // namespace

void* Routine::promise_type::operator new(size_t bytes) {
  return framePools().take(bytes);
}

void Routine::promise_type::operator delete(void* p, size_t bytes) {
  framePools().give(p, bytes);
}

RoutineScheduler::~RoutineScheduler() {
  for (auto h : routines_)
    if (h) h.destroy();
}

void RoutineScheduler::start(Routine routine, Behaviour& owner) {
  Routine::Handle h = routine.release();
  h.promise().owner = &owner;
  h.promise().slot = uint32_t(routines_.size());
  routines_.push_back(h);
  waits_.emplace_back();
  // Newest first: the list is only walked to end them all or to drop one that finished.
  h.promise().nextOfOwner = owner.routines_;
  owner.routines_ = h;
  resume(h);
}

void RoutineScheduler::resume(Routine::Handle h) {
  const uint32_t slot = h.promise().slot;
  waits_[slot].kind = WaitKind::None;
  h.resume();
  if (h.promise().finished || h.promise().cancelled) {
    // Looked up afresh: the body may have started other routines and so reallocated waits_.
    waits_[slot].ended = true;
    dirty_ = true;
  }
}

void RoutineScheduler::suspendOn(Routine::Handle h, WaitKind kind, double resumeAt) {
  const uint32_t slot = h.promise().slot;
  Wait& w = waits_[slot];
  w.kind = kind;
  w.resumeAt = resumeAt;
  w.serial = ++serial_;
  w.frame = Runtime::current().frameCount();
  list(w, slot);
}

namespace {
/// Orders the heap of seconds-waits with the earliest on top.
constexpr auto endsLater = [](const auto& a, const auto& b) { return a.resumeAt > b.resumeAt; };
}  // namespace

void RoutineScheduler::list(const Wait& w, uint32_t slot) {
  if (w.kind == WaitKind::Seconds) {
    timed_.push_back({w.resumeAt, slot});
    std::push_heap(timed_.begin(), timed_.end(), endsLater);
  } else if (w.kind == WaitKind::NextFrame) {
    nextFrame_.push_back({0, slot});
  } else if (w.kind == WaitKind::EndOfFrame) {
    anyEndOfFrame_ = true;
  }
}

void RoutineScheduler::relistWaits() {
  timed_.clear();
  nextFrame_.clear();
  for (size_t i = 0; i < waits_.size(); ++i)
    if (!waits_[i].ended) list(waits_[i], uint32_t(i));
}

void RoutineScheduler::resumeTimed(double now, uint64_t frame) {
  // What is due: the seconds-waits that have run out and the next-frame waits, each begun in an
  // earlier frame (a wait begun in this one, even of zero seconds, ends in a later frame at the
  // earliest). They resume in the order their routines started, as a walk over all would.
  const double limit = now + kTimeEpsilon;
  due_.clear();
  held_.clear();
  while (!timed_.empty() && timed_.front().resumeAt <= limit) {
    std::pop_heap(timed_.begin(), timed_.end(), endsLater);
    const Pending p = timed_.back();
    timed_.pop_back();
    if (!current(p, WaitKind::Seconds)) continue;
    if (waits_[p.slot].frame < frame)
      due_.push_back(p.slot);
    else
      held_.push_back(p);
  }
  for (const Pending& p : held_) {
    timed_.push_back(p);
    std::push_heap(timed_.begin(), timed_.end(), endsLater);
  }
  size_t waiting = 0;
  for (const Pending& p : nextFrame_) {
    if (!current(p, WaitKind::NextFrame)) continue;
    if (waits_[p.slot].frame < frame)
      due_.push_back(p.slot);
    else
      nextFrame_[waiting++] = p;
  }
  nextFrame_.resize(waiting);
  std::sort(due_.begin(), due_.end());
  // One resumed may end another that is due after it.
  for (uint32_t slot : due_)
    if (!waits_[slot].ended) resume(routines_[slot]);
}

void RoutineScheduler::resumeEndOfFrame() {
  if (!anyEndOfFrame_) return;
  anyEndOfFrame_ = false;
  const uint64_t cutoff = serial_;
  for (size_t i = 0, n = routines_.size(); i < n; ++i) {
    const Wait& w = waits_[i];
    if (w.ended) continue;
    if (w.kind != WaitKind::EndOfFrame) continue;
    if (w.serial <= cutoff)
      resume(routines_[i]);
    else
      anyEndOfFrame_ = true;  // begun during this pass: the next frame's end resumes it
  }
}

void RoutineScheduler::cancelAll(const Behaviour& owner) {
  Routine::Handle h = owner.routines_;
  if (!h) return;
  const_cast<Behaviour&>(owner).routines_ = nullptr;
  while (h) {
    auto& p = h.promise();
    p.cancelled = true;
    p.owner = nullptr;
    waits_[p.slot].ended = true;
    h = std::exchange(p.nextOfOwner, nullptr);
  }
  dirty_ = true;
}

void RoutineScheduler::sweep() {
  if (!dirty_) return;
  dirty_ = false;
  for (size_t i = 0; i < routines_.size(); ++i) {
    Routine::Handle h = routines_[i];
    if (!h || !waits_[i].ended) continue;
    if (h.promise().owner) forget(h);
    h.destroy();
    routines_[i] = nullptr;
    ++empty_;
  }
  if (empty_ * 4 <= routines_.size()) return;
  // Pack the lists, in the same order, and tell the routines left where they now are.
  size_t kept = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (!routines_[i]) continue;
    routines_[kept] = routines_[i];
    waits_[kept] = waits_[i];
    routines_[kept].promise().slot = uint32_t(kept);
    ++kept;
  }
  routines_.resize(kept);
  waits_.resize(kept);
  empty_ = 0;
  relistWaits();
}

void RoutineScheduler::forget(Routine::Handle h) {
  Routine::Handle* link = &h.promise().owner->routines_;
  while (*link && *link != h) link = &link->promise().nextOfOwner;
  if (*link) *link = h.promise().nextOfOwner;
  h.promise().owner = nullptr;
}

size_t RoutineScheduler::liveCount() const {
  return size_t(std::count_if(routines_.begin(), routines_.end(), [](Routine::Handle h) {
    return h && !h.promise().finished && !h.promise().cancelled;
  }));
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  Runtime& rt = Runtime::current();
  // The clock stands still within a frame, so a 0.25 s wait begun anywhere in a frame at 2.0 is
  // due at 2.25.
  rt.routines().suspendOn(h, WaitKind::Seconds, rt.time() + double(seconds));
}
void WaitNextFrame::await_suspend(Routine::Handle h) const {
  Runtime::current().routines().suspendOn(h, WaitKind::NextFrame, 0);
}
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
  Runtime::current().routines().suspendOn(h, WaitKind::EndOfFrame, 0);
}

}  // namespace mt
