/*
 * Checks the memory pool directly for alignment, overlap and reuse order, then checks through a
 * scene that reused component memory cannot revive an old Ref.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/HeadlessRunner.h"
#include "platform/core/Pool.h"

using namespace mt;

TEST(BlockPool, PlacesAreAlignedAndApartAcrossBlocksAndAFreedOneIsTakenNext) {
  for (size_t bytes : {size_t(1), size_t(24), size_t(100)}) {
    SCOPED_TRACE(bytes);
    BlockPool pool(bytes, 8);
    std::vector<unsigned char*> places;
    // With 8 places to a block, 20 takes fill 8 + 8 + 4.
    for (int i = 0; i < 20; ++i) {  // three blocks
      auto* p = static_cast<unsigned char*>(pool.take());
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
      // Each place is filled with its own index and read back only after all are taken, so any
      // overlap would show as a wrong byte.
      std::memset(p, i, bytes);
      places.push_back(p);
    }
    for (int i = 0; i < 20; ++i)
      EXPECT_TRUE(std::all_of(places[i], places[i] + bytes, [i](unsigned char c) { return c == i; }));
    // Within a block the places come in address order.
    EXPECT_LT(places[0], places[1]);
    // These two come from different blocks, yet return last in, first out: 12, then 5.
    pool.give(places[5]);
    pool.give(places[12]);
    EXPECT_EQ(pool.take(), places[12]);
    EXPECT_EQ(pool.take(), places[5]);
  }
}

namespace {
struct Marker : Component {
  int value = 0;
};
}  // namespace

TEST(BlockPool, AComponentInTheFreedPlaceOfAnotherIsNotReachedThroughTheOldOnesRefs) {
  HeadlessRunner runner(1, 0.02);
  Object& o = runner.scene().create("o");
  Marker& first = o.add<Marker>();
  first.value = 1;
  Ref<Marker> old(first);
  destroy(first);
  // Destruction is completed at the end of the frame, so the place is not free before this.
  runner.runFrames(1);
  Marker& second = o.add<Marker>();  // may well take the same memory
  second.value = 2;
  EXPECT_FALSE(old);
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_EQ(o.get<Marker>(), &second);
  EXPECT_EQ(o.getAll<Marker>().size(), 1u);
}
