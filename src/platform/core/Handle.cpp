#include "platform/core/Handle.h"

#include <algorithm>

namespace mt {

uint32_t HandleTable::acquire(Handled* target) {
  uint32_t index;
  if (freeHead_ != kNoneFree) {
    index = freeHead_;
    freeHead_ = slots_[index].nextFree;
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
  s.nextFree = freeHead_;
  freeHead_ = index;
}

void HandleTable::grow() {
  uint32_t capacity = std::max<uint32_t>(1024, capacity_ + capacity_ / 2);
  auto slots = std::make_unique<Slot[]>(capacity);
  std::copy_n(slots_.get(), size_, slots.get());
  slots_ = std::move(slots);
  capacity_ = capacity;
}

}  // namespace mt
