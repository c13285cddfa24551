#include "platform/core/Routine.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/Runtime.h"

namespace mt {

namespace {
// Waits compare with a small tolerance so that float wait lengths (0.1f, 0.2f) and summed
// frame times land on the frame a designer expects.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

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
    waits_[slot].ended = true;
    dirty_ = true;
  }
}

void RoutineScheduler::suspendOn(Routine::Handle h, WaitKind kind, double resumeAt) {
  Wait& w = waits_[h.promise().slot];
  w.kind = kind;
  w.resumeAt = resumeAt;
  w.serial = ++serial_;
  w.frame = Runtime::current().frameCount();
  noteWait(w);
}

void RoutineScheduler::noteWait(const Wait& w) {
  if (w.kind == WaitKind::Seconds) earliestDue_ = std::min(earliestDue_, w.resumeAt);
  if (w.kind == WaitKind::NextFrame) anyNextFrame_ = true;
  if (w.kind == WaitKind::EndOfFrame) anyEndOfFrame_ = true;
}

void RoutineScheduler::resumeTimed(double now, uint64_t frame) {
  // Most frames nothing is due: the pass is skipped when no wait is for the next frame and the
  // earliest seconds-wait (a bound kept by every wait begun) is still ahead.
  if (!anyNextFrame_ && now + kTimeEpsilon < earliestDue_) return;
  anyNextFrame_ = false;
  earliestDue_ = std::numeric_limits<double>::infinity();
  for (size_t i = 0, n = routines_.size(); i < n; ++i) {
    const Wait& w = waits_[i];
    if (w.ended) continue;
    // A wait begun in this frame (even one of zero seconds) ends in a later frame at the earliest.
    bool due = w.frame < frame && ((w.kind == WaitKind::NextFrame) ||
                                   (w.kind == WaitKind::Seconds && now + kTimeEpsilon >= w.resumeAt));
    if (due)
      resume(routines_[i]);  // its next wait, if any, is noted as it begins
    else
      noteWait(w);
  }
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
  rt.routines().suspendOn(h, WaitKind::Seconds, rt.time() + double(seconds));
}
void WaitNextFrame::await_suspend(Routine::Handle h) const {
  Runtime::current().routines().suspendOn(h, WaitKind::NextFrame, 0);
}
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
  Runtime::current().routines().suspendOn(h, WaitKind::EndOfFrame, 0);
}

}  // namespace mt
