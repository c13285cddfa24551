#include "platform/core/Handle.h"

namespace mt {

uint32_t HandleTable::acquire(Handled* target) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].target = target;
  return index;
}

void HandleTable::release(uint32_t index) {
  Slot& s = slots_[index];
  s.target = nullptr;
  ++s.generation;  // every Ref holding the old generation now tests false
  free_.push_back(index);
}

}  // namespace mt
