#pragma once
// Places for many objects of one size, handed out side by side in blocks, so that walking a
// crowd of them in creation order walks memory in order.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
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

/// A BlockPool for every 16 bytes of size up to 1 kB, made as first asked for: room for a crowd's
/// things of many sizes, each size together. Larger requests, and every request while pooling is
/// off, go to operator new.
class SizedPools {
 public:
  void* take(size_t bytes) {
    BlockPool* pool = poolFor(bytes);
    return pool ? pool->take() : ::operator new(bytes);
  }
  /// `bytes` as given to take.
  void give(void* p, size_t bytes) {
    if (BlockPool* pool = poolFor(bytes))
      pool->give(p);
    else
      ::operator delete(p);
  }

 private:
  static constexpr size_t kSizeStep = 16;
  static constexpr size_t kLargestPooled = 1024;
  BlockPool* poolFor(size_t bytes) {
    if (!kPooledAllocation || bytes > kLargestPooled) return nullptr;
    const size_t steps = (bytes + kSizeStep - 1) / kSizeStep;
    std::unique_ptr<BlockPool>& pool = pools_[steps];
    if (!pool) pool = std::make_unique<BlockPool>(steps * kSizeStep);
    return pool.get();
  }
  std::unique_ptr<BlockPool> pools_[kLargestPooled / kSizeStep + 1];
};

}  // namespace mt
