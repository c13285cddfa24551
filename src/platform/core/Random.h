#pragma once
#include <cstdint>

namespace mt {

/// The one seedable uniform random source of the game (xoshiro128** inside, so a seed replays
/// the same draws on every machine).
class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  /// Integer uniform in the half-open range [min, max). An empty or inverted range
  /// (min >= max) yields min: the callers' waits stay whole and positive.
  int range(int min, int max);
  /// Real uniform in the closed range [min, max]. When min >= max it yields min.
  float range(float min, float max);
  /// Real uniform in [0, 1].
  float value() { return range(0.f, 1.f); }
  uint32_t nextU32();
  /// The generator's whole state folded into one word: equal sources give equal words, and two
  /// runs that drew differently almost surely give different ones.
  uint32_t fingerprint() const;

 private:
  uint32_t s_[4];
};

}  // namespace mt
