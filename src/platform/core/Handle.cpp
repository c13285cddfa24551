#include "platform/core/Handle.h"

#include <algorithm>

namespace mt {

uint32_t HandleTable::acquire(Handled* target) {
  uint32_t index;
  if (freeCount_ > 0) {
    index = free_[--freeCount_];
  } else {
    if (size_ == capacity_) grow();
    index = size_++;
  }
  slots_[index].target = target;
  return index;
}

void HandleTable::release(uint32_t index) {
  Slot& s = slots_[index];
  s.target = nullptr;
  ++s.generation;  // every Ref holding the old generation now tests false
  free_[freeCount_++] = index;
}

void HandleTable::grow() {
  uint32_t capacity = std::max<uint32_t>(1024, capacity_ * 2);
  auto slots = std::make_unique<Slot[]>(capacity);
  auto freed = std::make_unique<uint32_t[]>(capacity);
  std::copy_n(slots_.get(), size_, slots.get());
  std::copy_n(free_.get(), freeCount_, freed.get());
  slots_ = std::move(slots);
  free_ = std::move(freed);
  capacity_ = capacity;
}

}  // namespace mt
