/*
 * Expands a seed into four state words and maps the generator's 32-bit output onto ranges. Replay
 * depends on the count of draws: an empty range takes none, and an integer range may take several.
 */
#include "platform/core/Random.h"

namespace mt {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
uint64_t splitmixOnce(uint64_t x) {
  return splitmix(x);
}
uint32_t rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomSource::reseed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = splitmix(x), b = splitmix(x);
  s_[0] = uint32_t(a);
  s_[1] = uint32_t(a >> 32);
  s_[2] = uint32_t(b);
  s_[3] = uint32_t(b >> 32);
  // An all-zero state would yield zeros for ever, as the step only shifts, rotates and xors.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomSource::fingerprint() const {
  uint64_t x = (uint64_t(s_[0]) << 32 | s_[1]) ^ splitmixOnce(uint64_t(s_[2]) << 32 | s_[3]);
  return uint32_t(splitmixOnce(x));
}

uint32_t RandomSource::nextU32() {
  uint32_t result = rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int RandomSource::range(int min, int max) {
  if (min >= max) return min;
  // Widened first, because max - min can overflow int.
  uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  // Lemire's multiply-shift with rejection: unbiased for every span.
  uint64_t m = uint64_t(nextU32()) * span;
  uint32_t low = uint32_t(m);
  if (low < span) {
    // This is 2^32 mod span: for span 10 it is 6, so products whose low word is under 6 are drawn
    // again.
    uint32_t threshold = uint32_t(-uint32_t(span)) % uint32_t(span);
    while (low < threshold) {
      m = uint64_t(nextU32()) * span;
      low = uint32_t(m);
    }
  }
  return int(int64_t(min) + int64_t(m >> 32));
}

float RandomSource::range(float min, float max) {
  // Written negated so that a NaN bound also returns min.
  if (!(min < max)) return min;
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  float u = float(nextU32() >> 8) / float((1u << 24) - 1);
  float v = min + (max - min) * u;
  // Rounding can carry v just past max.
  return v > max ? max : v;
}

}  // namespace mt
