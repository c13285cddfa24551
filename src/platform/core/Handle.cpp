/*
 * Hands out slots for handle targets, taking the latest released one before a fresh one and adding
 * a page when the fresh ones run out.
 */
#include "platform/core/Handle.h"

#include <algorithm>

namespace mt {

uint32_t HandleTable::acquire(Handled* target) {
  uint32_t index;
  if (freeHead_ != kNoneFree) {
    index = freeHead_;
    freeHead_ = slot(index).nextFree;
  } else {
    // With two pages, size_ 8192 equals 2 * 4096, so a third is added before slot 8192 is used.
    if (size_ == pageCount_ * kPageSlots) addPage();
    index = size_++;
  }
  slot(index).target = target;
  return index;
}

void HandleTable::release(uint32_t index) {
  Slot& s = slot(index);
  s.target = nullptr;
  ++s.generation;  // every Ref holding the old generation now tests false
  s.nextFree = freeHead_;
  freeHead_ = index;
}

void HandleTable::addPage() {
  if (pageCount_ == pageRoom_) {
    uint32_t room = std::max<uint32_t>(16, pageRoom_ * 2);
    auto pages = std::make_unique<std::unique_ptr<Slot[]>[]>(room);
    // Only the page pointers move; the slots stay put.
    std::move(pages_.get(), pages_.get() + pageCount_, pages.get());
    pages_ = std::move(pages);
    pageRoom_ = room;
  }
  pages_[pageCount_++] = std::make_unique<Slot[]>(kPageSlots);
}

}  // namespace mt
