#pragma once
// Places for many objects of one size, handed out side by side in blocks, so that walking a
// crowd of them in creation order walks memory in order.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace mt {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPooledAllocation = false;  // the address checker watches each one on its own
#else
inline constexpr bool kPooledAllocation = true;
#endif

/// Room for objects of up to `placeBytes` bytes (aligned as operator new aligns), in blocks of
/// `perBlock`; a freed place is the next one taken. Never gives memory back: the places are
/// there for the next crowd.
class BlockPool {
 public:
  explicit BlockPool(size_t placeBytes, size_t perBlock = 256)
      : placeBytes_((std::max(placeBytes, sizeof(Free)) + kAlign - 1) / kAlign * kAlign),
        perBlock_(perBlock) {}
  BlockPool(const BlockPool&) = delete;

  void* take() {
    if (!free_) grow();
    Free* p = free_;
    free_ = p->next;
    return p;
  }
  void give(void* p) { free_ = new (p) Free{free_}; }

 private:
  static constexpr size_t kAlign = alignof(std::max_align_t);
  struct Free {
    Free* next;
  };
  void grow() {
    blocks_.push_back(std::make_unique<std::byte[]>(placeBytes_ * perBlock_));
    std::byte* block = blocks_.back().get();
    for (size_t i = perBlock_; i-- > 0;) give(block + i * placeBytes_);  // handed out in address order
  }
  size_t placeBytes_;
  size_t perBlock_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  Free* free_ = nullptr;
};

}  // namespace mt
