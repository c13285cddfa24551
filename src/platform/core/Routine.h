#pragma once
// Routines: C++20 coroutines that behaviours start to spread work over game time.
//
//   Routine Eat() {
//     eating = true;
//     co_await seconds(0.25f);
//     ...
//   }
//   startRoutine(Eat());
//
// The body runs at once up to its first wait. A routine ends when it returns or when its
// behaviour or object is destroyed or deactivated; it never resumes on a dead object.
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/core/Coroutine.h"

namespace mt {

class Behaviour;

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Routine {
 public:
  struct promise_type {
    Behaviour* owner = nullptr;
    // The owner's next routine not yet ended by cancelAll: each behaviour's routines form a
    // list through their own frames, so a crowd's bookkeeping needs no table of owners.
    co::coroutine_handle<promise_type> nextOfOwner;
    uint32_t slot = 0;  // its place in the scheduler's lists
    bool cancelled = false;
    bool finished = false;

    // Frames come from pools of their own sizes: a crowd's routines lie together, with no
    // allocator header each.
    static void* operator new(size_t bytes);
    static void operator delete(void* p, size_t bytes);

    Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept {
      finished = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();  // never started
  }
  Handle release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

/// The scheduler behind routines; one per runtime. Resumes routines in the order they started.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  /// Takes ownership and runs the body up to its first wait.
  void start(Routine routine, Behaviour& owner);
  /// Step 5 of the frame: resume routines whose seconds-wait has run out or that wait for the
  /// next frame.
  void resumeTimed(double now, uint64_t frame);
  /// Step 8 of the frame: resume routines waiting for the end of the frame.
  void resumeEndOfFrame();
  /// Ends every routine of `owner` (safe to call from inside one of them).
  void cancelAll(const Behaviour& owner);
  /// Frees finished and cancelled routines.
  void sweep();
  size_t liveCount() const;

 private:
  // The waits park their routine here.
  friend struct WaitSeconds;
  friend struct WaitNextFrame;
  friend struct WaitEndOfFrame;
  void suspendOn(Routine::Handle h, WaitKind kind, double resumeAt);
  void resume(Routine::Handle h);
  /// Drops a finished routine from its owner's list.
  static void forget(Routine::Handle h);
  /// What a routine waits for, kept beside its handle so that the frame's passes read one
  /// packed list instead of every routine's own frame.
  struct Wait {
    WaitKind kind = WaitKind::None;
    bool ended = false;   // finished or cancelled: never resumed again
    double resumeAt = 0;  // game time (seconds) for Seconds waits
    uint64_t serial = 0;  // orders waits against the scheduler's passes
    uint64_t frame = 0;   // frame in which the wait began: timed waits resume in a later one
  };
  // In the order they started; a freed routine leaves an empty handle until the lists are
  // packed again (when a quarter of them is empty).
  std::vector<Routine::Handle> routines_;
  std::vector<Wait> waits_;
  /// A wait that may come due: when (a seconds-wait's game time, seconds) and the routine's place.
  struct Pending {
    double resumeAt;
    uint32_t slot;
  };
  // Seconds-waits in a heap, earliest first, and next-frame waits, so that a frame's pass reads
  // only what is due rather than every routine. A routine resumes only through its entry, so the
  // one stale kind is an ended routine's, dropped when met; packing the lists makes both afresh.
  std::vector<Pending> timed_;
  std::vector<Pending> nextFrame_;
  std::vector<uint32_t> due_;  // during a pass: the places to resume, put in start order
  std::vector<Pending> held_;  // during a pass: run out, but begun in this very frame
  /// Lists a wait that begins, by its kind.
  void list(const Wait& w, uint32_t slot);
  /// Lists every live wait afresh, after packing moved them.
  void relistWaits();
  /// True while the entry stands for the routine's present wait, of that kind.
  bool current(const Pending& p, WaitKind kind) const {
    const Wait& w = waits_[p.slot];
    return !w.ended && w.kind == kind && (kind != WaitKind::Seconds || w.resumeAt == p.resumeAt);
  }
  // False while no routine waits for the frame's end (an ended wait may leave it set).
  bool anyEndOfFrame_ = false;
  size_t empty_ = 0;
  uint64_t serial_ = 0;
  bool dirty_ = false;
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

/// Wait this many seconds of game time; resumes in the first frame whose game time has reached
/// the start time plus `s`.
inline WaitSeconds seconds(float s) {
  return {s};
}
/// Wait until the next frame's routine pass.
inline WaitNextFrame nextFrame() {
  return {};
}
/// Wait until the end of the current frame (after rendering).
inline WaitEndOfFrame endOfFrame() {
  return {};
}

}  // namespace mt
