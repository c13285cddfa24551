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
    const Slot& s = slot(index);
    return s.generation == generation ? s.target : nullptr;
  }
  uint32_t generationOf(uint32_t index) const { return slot(index).generation; }

 private:
  // Slots live in pages that never move: a crowd's handles take room a page at a time, with no
  // spare half-table left over from growing and no copy.
  static constexpr uint32_t kPageBits = 12;
  static constexpr uint32_t kPageSlots = 1u << kPageBits;
  const Slot& slot(uint32_t index) const { return pages_[index >> kPageBits][index & (kPageSlots - 1)]; }
  Slot& slot(uint32_t index) { return pages_[index >> kPageBits][index & (kPageSlots - 1)]; }
  void addPage();

  static HandleTable table_;
  static constexpr uint32_t kNoneFree = ~0u;
  // Plain arrays rather than vectors: their empty state is a constant on every standard library,
  // so the table needs no code to build. Released slots are reused last-in first-out, linked
  // through the slots themselves.
  std::unique_ptr<std::unique_ptr<Slot[]>[]> pages_;
  uint32_t size_ = 0;  // slots handed out so far
  uint32_t freeHead_ = kNoneFree;
  uint32_t pageCount_ = 0;
  uint32_t pageRoom_ = 0;  // pages_ has room for this many
};

// Built before any other static object (it needs no code to build), so it outlives them all.
constinit inline HandleTable HandleTable::table_;

/// Base of everything a Ref can point to: scene objects and their components. A slot in the
/// handle table is taken the first time something asks for it (a Ref made to it), so the parts
/// of a crowd that nothing refers to take none.
class Handled {
 public:
  Handled() = default;
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;
  virtual ~Handled() {
    if (handleIndex_ != kNoHandle) HandleTable::instance().release(handleIndex_);
  }
  uint32_t handleIndex() const {
    if (handleIndex_ == kNoHandle) handleIndex_ = HandleTable::instance().acquire(const_cast<Handled*>(this));
    return handleIndex_;
  }
  uint32_t handleGeneration() const { return HandleTable::instance().generationOf(handleIndex()); }

 private:
  static constexpr uint32_t kNoHandle = ~0u;
  mutable uint32_t handleIndex_ = kNoHandle;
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
