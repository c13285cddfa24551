#pragma once
// Generational handles: the way one object refers to another across frames.
#include <cstdint>
#include <memory>

namespace mt {

class Handled;

/// Process-wide table of live handle targets. A slot's generation changes when its target dies,
/// so every Ref made before then tests false afterwards.
class HandleTable {
 public:
  struct Slot {
    Handled* target = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;  // while released: the slot released before it (kNoneFree: none)
  };
  static HandleTable& instance() { return table_; }
  uint32_t acquire(Handled* target);
  void release(uint32_t index);
  Handled* resolve(uint32_t index, uint32_t generation) const {
    if (index >= size_) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.target : nullptr;
  }
  uint32_t generationOf(uint32_t index) const { return slots_[index].generation; }

 private:
  void grow();

  static HandleTable table_;
  static constexpr uint32_t kNoneFree = ~0u;
  // A plain array rather than a vector: its empty state is a constant on every standard library,
  // so the table needs no code to build. Released slots are reused last-in first-out, linked
  // through the slots themselves; the array grows by half, as a crowd's handles come in.
  std::unique_ptr<Slot[]> slots_;
  uint32_t size_ = 0;  // slots handed out so far
  uint32_t freeHead_ = kNoneFree;
  uint32_t capacity_ = 0;
};

// Built before any other static object (it needs no code to build), so it outlives them all.
constinit inline HandleTable HandleTable::table_;

/// Base of everything a Ref can point to: scene objects and their components.
class Handled {
 public:
  Handled() : handleIndex_(HandleTable::instance().acquire(this)) {}
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;
  virtual ~Handled() { HandleTable::instance().release(handleIndex_); }
  uint32_t handleIndex() const { return handleIndex_; }
  uint32_t handleGeneration() const { return HandleTable::instance().generationOf(handleIndex_); }

 private:
  uint32_t handleIndex_;
};

/// A reference that tests false once its target has been destroyed ("if it still exists").
/// Cheap to copy; never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  Ref(T& target) { reset(&target); }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  void reset(T* target = nullptr) {
    if (target) {
      index_ = static_cast<const Handled*>(target)->handleIndex();
      generation_ = static_cast<const Handled*>(target)->handleGeneration();
    } else {
      index_ = kNone;
      generation_ = 0;
    }
  }
  /// The target, or nullptr once it has been destroyed (or was never set).
  T* get() const {
    if (index_ == kNone) return nullptr;
    return static_cast<T*>(HandleTable::instance().resolve(index_, generation_));
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
  bool operator==(const T* p) const { return get() == p; }
  /// True when the ref was ever pointed at something (even if it is gone now).
  bool wasSet() const { return index_ != kNone; }

 private:
  static constexpr uint32_t kNone = 0xffffffffu;
  uint32_t index_ = kNone;
  uint32_t generation_ = 0;
};

}  // namespace mt
