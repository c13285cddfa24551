/*
 * Pins down the bounds of RandomSource draws and their repeatability from a seed; integer ranges
 * exclude the upper bound, float ranges include it.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Random.h"

using namespace mt;

TEST(Random, IntegersStayInTheHalfOpenRangeAndReachEveryValue) {
  RandomSource r(42);
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    int v = r.range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
}

TEST(Random, RealsStayInTheClosedRange) {
  RandomSource r(7);
  // Starting outside the range on the opposite sides makes the first draw replace both.
  float lo = 10, hi = -10;
  for (int i = 0; i < 200000; ++i) {
    float v = r.range(-1.01f, 1.01f);
    ASSERT_GE(v, -1.01f);
    ASSERT_LE(v, 1.01f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -1.0f);
  EXPECT_GT(hi, 1.0f);
}

TEST(Random, EmptyOrInvertedRangeYieldsItsLowerBound) {
  RandomSource r(1);
  // The lower bound wins even when it is the larger number.
  EXPECT_EQ(r.range(10, 7), 10);  // a level-1 bonus wait: whole and positive
  EXPECT_EQ(r.range(8, 8), 8);
  EXPECT_EQ(r.range(2.5f, 1.0f), 2.5f);
}

TEST(Random, SameSeedReplaysTheSameDraws) {
  RandomSource a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    // Accumulated over all draws, since two seeds may agree on single values.
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
}
