// Built from +, -, *, / and square roots only, never fused into multiply-adds (the build turns
// contraction off): those are exact and alike on every machine and in WebAssembly.
// No C library maths is called from here, so nothing of the system's leaks in.
#include "platform/core/Transcendental.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace mt::maths {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// The bits of a value as another type of the same size (the browser's C++ library has no
// std::bit_cast yet).
template <typename To, typename From>
To reinterpret(From v) {
  return __builtin_bit_cast(To, v);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi and pi/2 as a sum of two doubles (the second holds the bits the first cannot).
constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kHalfPiHi = 0x1.921fb54442d18p+0, kHalfPiLo = 0x1.1a62633145c07p-54;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in pieces of 33 bits, so that k times a piece is exact for |k| < 2^20, and the rest.
constexpr double kHalfPi1 = 0x1.921fb544p+0, kHalfPi2 = 0x1.0b4611a6p-34, kHalfPi3 = 0x1.3198a2ep-69,
                 kHalfPi4 = 0x1.b839a252049c1p-104;
// Below this the pieces above reduce exactly; above it the long product with 2/pi does.
constexpr double kShortReductionLimit = 0x1p19;

// 2/pi as 1280 bits after the binary point, 32 to a word, most significant first.
constexpr u32 kTwoOverPiBits[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d};

// ln 2 with its first part short enough that k times it is exact for every exponent k.
constexpr double kLn2Hi = 0x1.62e42feep-1, kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kLog2e = 0x1.71547652b82fep+0;

// atan(k/4) for k = 0..10, each as a sum of two doubles.
constexpr double kAtanQuarterHi[] = {0,
                                     0x1.f5b75f92c80ddp-3,
                                     0x1.dac670561bb4fp-2,
                                     0x1.4978fa3269ee1p-1,
                                     0x1.921fb54442d18p-1,
                                     0x1.cac7c57846f9ep-1,
                                     0x1.f730bd281f69bp-1,
                                     0x1.0d38f2c5ba09fp+0,
                                     0x1.1b6e192ebbe44p+0,
                                     0x1.270ef55a53a25p+0,
                                     0x1.30b6d796a4da8p+0};
constexpr double kAtanQuarterLo[] = {0,
                                     0x1.8ab6e3cf7afbdp-57,
                                     0x1.a2b7f222f65e2p-56,
                                     0x1.2419a87f2a458p-56,
                                     0x1.1a62633145c07p-55,
                                     0x1.0dae13ad18a6bp-55,
                                     0x1.007887af0cbbdp-56,
                                     -0x1.bd0dc231bfd70p-54,
                                     0x1.b1b466a88828ep-54,
                                     -0x1.a66b1af5f84fbp-54,
                                     0x1.6254cb03bb199p-54};

// c[0] + z (c[1] + z (c[2] + ...)), innermost first.
template <std::size_t N>
double horner(double z, const double (&c)[N]) {
  double sum = c[N - 1];
  for (std::size_t i = N - 1; i-- > 0;) sum = c[i] + z * sum;
  return sum;
}

constexpr double factorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;  // exact up to 22!
  return f;
}

bool isNaN(double x) {
  return x != x;
}
double absolute(double x) {
  return reinterpret<double>(reinterpret<u64>(x) & ~(u64(1) << 63));
}
bool negative(double x) {
  return (reinterpret<u64>(x) >> 63) != 0;
}
double withSignOf(double magnitude, double sign) {
  return negative(sign) ? -absolute(magnitude) : absolute(magnitude);
}
double squareRoot(double x) {
  return __builtin_sqrt(x);  // one IEEE instruction on every target
}
// Rounds to the nearest whole number (ties to even); valid for |x| < 2^51.
double nearestWhole(double x) {
  constexpr double shifter = 0x1.8p52;
  return (x + shifter) - shifter;
}
// 2^n for a normal exponent n (-1022..1023).
double powerOfTwo(int n) {
  return reinterpret<double>(u64(n + 1023) << 52);
}

// A value carried as the sum of two doubles, the second far smaller than the first.
struct Pair {
  double hi, lo;
};
Pair twoSum(double a, double b) {
  double s = a + b, bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
// The exact product of two doubles (splitting each into halves of 26 bits).
Pair twoProduct(double a, double b) {
  auto split = [](double v) {
    double t = 134217729.0 * v;  // 2^27 + 1
    double hi = t - (t - v);
    return Pair{hi, v - hi};
  };
  Pair sa = split(a), sb = split(b);
  double p = a * b;
  double err = ((sa.hi * sb.hi - p) + sa.hi * sb.lo + sa.lo * sb.hi) + sa.lo * sb.lo;
  return {p, err};
}

// ---- Reduction of an angle to [-pi/4, pi/4] plus a count of quarter turns.

struct Reduced {
  int quarterTurns;  // modulo 4
  double hi, lo;     // the remaining angle, as a pair
};

Reduced reduceShort(double x) {
  double k = nearestWhole(x * kTwoOverPi);
  double t = x - k * kHalfPi1;  // exact: t and x are within a factor of two
  Pair r = twoSum(t, -k * kHalfPi2);
  Pair s = twoSum(r.hi, -k * kHalfPi3);
  double lo = (r.lo + s.lo) - k * kHalfPi4;
  Pair out = twoSum(s.hi, lo);
  return {int(static_cast<std::int64_t>(k) & 3), out.hi, out.lo};
}

// 32 bits of 2/pi starting at bit `first` after the binary point (1 is the first).
u32 twoOverPiWindow(int first) {
  int word = (first - 1) / 32, shift = (first - 1) % 32;
  u64 joined = (u64(kTwoOverPiBits[word]) << 32) | kTwoOverPiBits[word + 1];
  return u32(joined >> (32 - shift));
}

// Bits [from, from + 64) of a little-endian number of 8 limbs of 32 bits (zeros beyond them).
u64 bitsAt(const u32 (&limbs)[8], int from) {
  u64 out = 0;
  for (int i = 0; i < 64; ++i) {
    int bit = from + i;
    if (bit >= 0 && bit < 256 && ((limbs[bit / 32] >> (bit % 32)) & 1)) out |= u64(1) << i;
  }
  return out;
}

// For any finite |x| >= kShortReductionLimit: x * 2/pi with the bits of 2/pi that matter to x.
// With x = m * 2^e, only a window of 192 bits of 2/pi starting near bit e changes the result
// modulo 4; the product m * window is taken exactly.
Reduced reduceLong(double x) {
  const u64 bits = reinterpret<u64>(x);
  const u64 mantissa = (bits & ((u64(1) << 52) - 1)) | (u64(1) << 52);
  const int e = int((bits >> 52) & 0x7ff) - 1075;  // |x| = mantissa * 2^e
  const int skipped = e > 3 ? e - 3 : 0;           // bits of 2/pi whose products are multiples of 8
  u32 window[6];                                   // little-endian
  for (int i = 0; i < 6; ++i) window[5 - i] = twoOverPiWindow(skipped + 1 + 32 * i);
  const u32 m[2] = {u32(mantissa), u32(mantissa >> 32)};
  u32 product[8] = {};
  for (int j = 0; j < 2; ++j) {
    u64 carry = 0;
    for (int i = 0; i < 6; ++i) {
      u64 t = u64(window[i]) * m[j] + product[i + j] + carry;
      product[i + j] = u32(t);
      carry = t >> 32;
    }
    product[j + 6] = u32(carry);
  }
  // |x| * 2/pi = product / 2^point, modulo 4.
  const int point = skipped + 192 - e;
  int turns = int(bitsAt(product, point) & 3);
  const u64 upper = bitsAt(product, point - 64), lower = bitsAt(product, point - 128);
  double head = double(upper >> 12) * 0x1p-52;  // exact: 52 bits
  double tail = double(((upper & 0xfff) << 52) | (lower >> 12)) * 0x1p-116;
  if (head >= 0.5) {
    head -= 1;  // exact
    turns += 1;
  }
  Pair fraction = twoSum(head, tail);
  Pair angle = twoProduct(fraction.hi, kHalfPiHi);
  angle.lo += fraction.hi * kHalfPiLo + fraction.lo * kHalfPiHi;
  Pair out = twoSum(angle.hi, angle.lo);
  if (negative(x)) return {(4 - (turns & 3)) & 3, -out.hi, -out.lo};
  return {turns & 3, out.hi, out.lo};
}

Reduced reduce(double x) {
  if (absolute(x) <= kQuarterPi) return {0, x, 0};
  if (absolute(x) < kShortReductionLimit) return reduceShort(x);
  return reduceLong(x);
}

// ---- Polynomials on the reduced range.

// sin(hi + lo) for |hi| <= pi/4, as a pair: the series to the 19th power (the next term is
// below 2^-72).
Pair sinePair(double hi, double lo) {
  static constexpr double c[] = {-1 / factorial(3),  1 / factorial(5),   -1 / factorial(7),
                                 1 / factorial(9),   -1 / factorial(11), 1 / factorial(13),
                                 -1 / factorial(15), 1 / factorial(17),  -1 / factorial(19)};
  double z = hi * hi;
  double p = z * horner(z, c);
  return twoSum(hi, hi * p + lo * (1 - 0.5 * z));
}

// cos(hi + lo) for |hi| <= pi/4, as a pair: the series to the 20th power; 1 - z/2 keeps its
// rounding error.
Pair cosinePair(double hi, double lo) {
  static constexpr double c[] = {1 / factorial(4),   -1 / factorial(6),  1 / factorial(8),
                                 -1 / factorial(10), 1 / factorial(12),  -1 / factorial(14),
                                 1 / factorial(16),  -1 / factorial(18), 1 / factorial(20)};
  double z = hi * hi, half = 0.5 * z;
  double q = z * z * horner(z, c);
  double w = 1 - half;
  return twoSum(w, ((1 - w) - half) + (q - hi * lo));
}

double sineKernel(double hi, double lo) {
  return sinePair(hi, lo).hi;
}
double cosineKernel(double hi, double lo) {
  return cosinePair(hi, lo).hi;
}

// (a.hi + a.lo) / (b.hi + b.lo) as a pair, the quotient's rounding error kept.
Pair divide(Pair a, Pair b) {
  double q = a.hi / b.hi;
  Pair back = twoProduct(q, b.hi);
  double rest = (((a.hi - back.hi) - back.lo) + a.lo - q * b.lo) / b.hi;
  return twoSum(q, rest);
}

// The square root of a pair, as a pair.
Pair squareRootOf(Pair a) {
  double s = squareRoot(a.hi);
  if (s == 0) return {0, 0};
  Pair back = twoProduct(s, s);
  return twoSum(s, (((a.hi - back.hi) - back.lo) + a.lo) / (2 * s));
}

// atan(u) - u for |u| <= 1/8: the series to the 23rd power.
double atanSeriesTail(double u) {
  static constexpr double c[] = {-1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11, 1.0 / 13,
                                 -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21, -1.0 / 23};
  double z = u * u;
  return u * (z * horner(z, c));
}

// atan(a) for a pair 0 <= a <= 2.5: from the nearest k/4,
// atan(a) = atan(k/4) + atan((a - k/4) / (1 + a k/4)).
double atanNear(Pair a) {
  int k = int(a.hi * 4 + 0.5);
  if (k == 0) return a.hi + (a.lo + atanSeriesTail(a.hi));
  double c = k * 0.25;
  Pair product = twoProduct(a.hi, c);
  Pair below = twoSum(1, product.hi);
  Pair u = divide({a.hi - c, a.lo}, {below.hi, below.lo + (product.lo + a.lo * c)});  // a - c is exact
  Pair head = twoSum(kAtanQuarterHi[k], u.hi);
  return head.hi + (head.lo + kAtanQuarterLo[k] + u.lo * (1 - u.hi * u.hi) + atanSeriesTail(u.hi));
}

// atan(a) for a pair a >= 0.
double atanPositive(Pair a) {
  if (isNaN(a.hi)) return a.hi;
  if (a.hi <= 2.5) return atanNear(a);
  if (a.hi >= 0x1p54) return kHalfPiHi + kHalfPiLo;
  return kHalfPiHi - (atanNear(divide({1, 0}, a)) - kHalfPiLo);
}

// A pair times 2^n, in steps that stay within the normal exponents.
Pair scaled(Pair a, int n) {
  for (; n > 600; n -= 600) a = {a.hi * 0x1p600, a.lo * 0x1p600};
  for (; n < -600; n += 600) a = {a.hi * 0x1p-600, a.lo * 0x1p-600};
  const double f = powerOfTwo(n);
  return {a.hi * f, a.lo * f};
}

// The exponent of a finite, nonzero double: |a| is in [2^e, 2^(e+1)).
int exponentOf(double a) {
  int e = int((reinterpret<u64>(a) >> 52) & 0x7ff) - 1023;
  if (e == -1023) return exponentOf(a * 0x1p60) - 60;  // subnormal
  return e;
}

// The angle of (x, y) for x and y pairs, x != 0, both finite and of either sign.
double angleOf(Pair y, Pair x) {
  const bool down = negative(y.hi), left = negative(x.hi);
  Pair ay = down ? Pair{-y.hi, -y.lo} : y, ax = left ? Pair{-x.hi, -x.lo} : x;
  double a;
  const double ratio = ay.hi / ax.hi;
  if (!(ratio <= 0x1p54)) {
    a = kHalfPiHi + kHalfPiLo;
  } else if (ratio < 0x1p-54) {
    a = ratio;  // atan(t) rounds to t this close to zero
  } else {
    // Brought near 1 by a power of two (exact), so the products of the pairs cannot overflow.
    const int e = exponentOf(ax.hi);
    a = atanPositive(divide(scaled(ay, -e), scaled(ax, -e)));
  }
  const double angle = left ? kPiHi - (a - kPiLo) : a;
  return down ? -angle : angle;
}

// sqrt(1 - x^2) for |x| <= 1, as a pair.
Pair cosineOfSine(double x) {
  const double ax = absolute(x);
  if (ax <= 0.5) {
    Pair square = twoProduct(ax, ax);
    Pair rest = twoSum(1, -square.hi);
    return squareRootOf({rest.hi, rest.lo - square.lo});
  }
  const double below = 1 - ax;  // exact
  Pair above = twoSum(1, ax);
  Pair product = twoProduct(below, above.hi);
  return squareRootOf(twoSum(product.hi, product.lo + below * above.lo));
}

}  // namespace

double sin(double x) {
  if (absolute(x) < 0x1p-26) return x;  // also keeps the sign of zero
  if (!(absolute(x) < kInf)) return x - x;
  Reduced r = reduce(x);
  switch (r.quarterTurns) {
    case 0:
      return sineKernel(r.hi, r.lo);
    case 1:
      return cosineKernel(r.hi, r.lo);
    case 2:
      return -sineKernel(r.hi, r.lo);
    default:
      return -cosineKernel(r.hi, r.lo);
  }
}

double cos(double x) {
  if (absolute(x) < 0x1p-27) return 1;
  if (!(absolute(x) < kInf)) return x - x;
  Reduced r = reduce(x);
  switch (r.quarterTurns) {
    case 0:
      return cosineKernel(r.hi, r.lo);
    case 1:
      return -sineKernel(r.hi, r.lo);
    case 2:
      return -cosineKernel(r.hi, r.lo);
    default:
      return sineKernel(r.hi, r.lo);
  }
}

double tan(double x) {
  if (absolute(x) < 0x1p-27) return x;
  if (!(absolute(x) < kInf)) return x - x;
  Reduced r = reduce(x);
  Pair s = sinePair(r.hi, r.lo), c = cosinePair(r.hi, r.lo);
  return (r.quarterTurns & 1) ? -divide(c, s).hi : divide(s, c).hi;
}

double atan(double x) {
  if (isNaN(x)) return x;
  if (absolute(x) < 0x1p-27) return x;
  return withSignOf(atanPositive({absolute(x), 0}), x);
}

double atan2(double y, double x) {
  if (isNaN(x) || isNaN(y)) return x + y;
  const bool left = negative(x);  // -0 counts as the left side, as in the C library
  if (y == 0) return withSignOf(left ? kPiHi : 0.0, y);
  if (x == 0) return withSignOf(kHalfPiHi, y);
  const double ay = absolute(y), ax = absolute(x);
  double angle;
  if (ax == kInf) {
    angle = ay == kInf ? (left ? 3 * kQuarterPi : kQuarterPi) : (left ? kPiHi : 0.0);
  } else if (ay == kInf) {
    angle = kHalfPiHi;
  } else {
    return angleOf({y, 0}, {x, 0});
  }
  return withSignOf(angle, y);
}

double asin(double x) {
  if (isNaN(x)) return x;
  if (absolute(x) > 1) return kNaN;
  if (absolute(x) < 0x1p-27) return x;
  if (absolute(x) == 1) return withSignOf(kHalfPiHi + kHalfPiLo, x);
  return angleOf({x, 0}, cosineOfSine(x));
}

double acos(double x) {
  if (isNaN(x)) return x;
  if (absolute(x) > 1) return kNaN;
  if (absolute(x) < 0x1p-55) return kHalfPiHi + kHalfPiLo;
  if (absolute(x) == 1) return x > 0 ? 0 : kPiHi + kPiLo;
  return angleOf(cosineOfSine(x), {x, 0});
}

double exp(double x) {
  if (isNaN(x)) return x;
  if (x > 709.8) return kInf;
  if (x < -745.2) return 0;
  if (absolute(x) < 0x1p-54) return 1 + x;
  // x = k ln2 + r with |r| <= ln2 / 2; e^r by its series to the 16th power.
  const double k = nearestWhole(x * kLog2e);
  const double t = x - k * kLn2Hi;  // exact
  const double rHi = t - k * kLn2Lo, rLo = (t - rHi) - k * kLn2Lo;
  static constexpr double c[] = {1 / factorial(2),  1 / factorial(3),  1 / factorial(4),  1 / factorial(5),
                                 1 / factorial(6),  1 / factorial(7),  1 / factorial(8),  1 / factorial(9),
                                 1 / factorial(10), 1 / factorial(11), 1 / factorial(12), 1 / factorial(13),
                                 1 / factorial(14), 1 / factorial(15), 1 / factorial(16)};
  const double r = rHi;
  const double p = horner(r, c);
  const double y = 1 + (r + (r * r * p + rLo * (1 + r)));
  const int n = int(k);
  if (n > 1023) return y * 2 * powerOfTwo(n - 1);
  if (n < -1021) return y * powerOfTwo(n + 1000) * 0x1p-1000;
  return y * powerOfTwo(n);
}

double log(double x) {
  if (isNaN(x)) return x;
  if (x < 0) return kNaN;
  if (x == 0) return -kInf;
  if (x == kInf) return x;
  int e = 0;
  if (x < 0x1p-1022) {  // subnormal: make it normal first
    x *= 0x1p54;
    e = -54;
  }
  u64 bits = reinterpret<u64>(x);
  e += int(bits >> 52) - 1023;
  double m = reinterpret<double>((bits & ((u64(1) << 52) - 1)) | (u64(1023) << 52));  // in [1, 2)
  if (m > 0x1.6a09e667f3bcdp+0) {                                                     // sqrt(2)
    m *= 0.5;
    e += 1;
  }
  // log(1 + f) = 2 atanh(s) with s = f / (2 + f), |s| <= 0.172, written as f - s (f - R).
  const double f = m - 1;  // exact
  const double s = f / (2 + f), z = s * s;
  static constexpr double c[] = {2.0 / 3,  2.0 / 5,  2.0 / 7,  2.0 / 9,  2.0 / 11, 2.0 / 13,
                                 2.0 / 15, 2.0 / 17, 2.0 / 19, 2.0 / 21, 2.0 / 23, 2.0 / 25};
  const double series = z * horner(z, c);
  const Pair head = twoSum(e * kLn2Hi, f);  // both exact, so the pair is too
  return head.hi + ((head.lo + e * kLn2Lo) - s * (f - series));
}

namespace {

// The float forms of sin, cos and exp run in the physics step and the synthesiser's every sample:
// they evaluate shorter series, cut where the error is below 2^-45 of the result (far inside a
// float's half unit), before rounding once to float.

// sin(r) for |r| <= pi/4, to the 13th power.
double sineForFloat(double r) {
  static constexpr double c[] = {-1 / factorial(3), 1 / factorial(5),   -1 / factorial(7),
                                 1 / factorial(9),  -1 / factorial(11), 1 / factorial(13)};
  double z = r * r;
  return r + r * (z * horner(z, c));
}

// cos(r) for |r| <= pi/4, to the 14th power.
double cosineForFloat(double r) {
  static constexpr double c[] = {1 / factorial(4),   -1 / factorial(6), 1 / factorial(8),
                                 -1 / factorial(10), 1 / factorial(12), -1 / factorial(14)};
  double z = r * r;
  return (1 - 0.5 * z) + z * z * horner(z, c);
}

// 2^(j/32) for j = 0..31, each correctly rounded.
constexpr double kTwoToThe32nds[] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0};

// e^t rounded to float, for any double t: t = (32m + j) ln2/32 + r with |r| <= ln2/64, so
// e^t = 2^m 2^(j/32) e^r, and e^r by its series to the 5th power.
float expForFloat(double t) {
  if (isNaN(t)) return float(t);
  if (t > 89) return float(kInf);
  if (t < -104) return 0;
  static constexpr double c[] = {1 / factorial(2), 1 / factorial(3), 1 / factorial(4), 1 / factorial(5)};
  const double k = nearestWhole(t * (32 * kLog2e));
  const double r = (t - k * (kLn2Hi / 32)) - k * (kLn2Lo / 32);
  const int whole = int(k), j = whole & 31, m = (whole - j) / 32;
  const double y = kTwoToThe32nds[j] * (1 + (r + r * r * horner(r, c)));
  return float(y * powerOfTwo(m));  // 2^m is a normal double for every float result
}

}  // namespace

float sin(float x) {
  const double d = x;
  if (absolute(d) < 0x1p-26) return x;  // also keeps the sign of zero
  if (!(absolute(d) < kInf)) return x - x;
  const Reduced r = reduce(d);
  const double v = (r.quarterTurns & 1) ? cosineForFloat(r.hi) : sineForFloat(r.hi);
  return float((r.quarterTurns & 2) ? -v : v);
}
float cos(float x) {
  const double d = x;
  if (absolute(d) < 0x1p-26) return 1;
  if (!(absolute(d) < kInf)) return x - x;
  const Reduced r = reduce(d);
  const double v = (r.quarterTurns & 1) ? sineForFloat(r.hi) : cosineForFloat(r.hi);
  return float(((r.quarterTurns + 1) & 2) ? -v : v);
}
void sincos(float x, float& sine, float& cosine) {
  const double d = x;
  if (absolute(d) < 0x1p-26) {  // also keeps the sign of zero
    sine = x;
    cosine = 1;
    return;
  }
  if (!(absolute(d) < kInf)) {
    sine = cosine = x - x;
    return;
  }
  const Reduced r = reduce(d);
  const double s = sineForFloat(r.hi), c = cosineForFloat(r.hi);
  switch (r.quarterTurns) {
    case 0:
      sine = float(s), cosine = float(c);
      break;
    case 1:
      sine = float(c), cosine = float(-s);
      break;
    case 2:
      sine = float(-s), cosine = float(-c);
      break;
    default:
      sine = float(-c), cosine = float(s);
      break;
  }
}
float tan(float x) {
  return float(tan(double(x)));
}
float atan(float x) {
  return float(atan(double(x)));
}
float atan2(float y, float x) {
  return float(atan2(double(y), double(x)));
}
float asin(float x) {
  return float(asin(double(x)));
}
float acos(float x) {
  return float(acos(double(x)));
}
float exp(float x) {
  return expForFloat(x);
}
float log(float x) {
  return float(log(double(x)));
}

namespace {

// 0 for a float that is not a whole number, 1 for an odd one, 2 for an even one.
int wholeKind(float y) {
  if (!(absolute(y) < kInf)) return 0;
  if (absolute(y) >= 0x1p24f) return 2;  // floats this large are even
  const auto whole = static_cast<std::int32_t>(y);
  if (float(whole) != y) return 0;
  return (whole & 1) ? 1 : 2;
}

}  // namespace

float pow(float x, float y) {
  if (y == 0 || x == 1) return 1;
  if (isNaN(x) || isNaN(y)) return x + y;
  const double ax = absolute(x);
  const int kind = wholeKind(y);
  if (!(absolute(y) < kInf)) {
    if (ax == 1) return 1;
    return (ax < 1) == (y < 0) ? float(kInf) : 0.f;
  }
  if (ax == 0 || ax == kInf) {
    // 0^y and inf^y: zero or infinity by which way y points, signed for odd y and a negative x.
    const bool big = (ax == 0) == (y < 0);
    const float magnitude = big ? float(kInf) : 0.f;
    return (kind == 1 && negative(x)) ? -magnitude : magnitude;
  }
  if (negative(x) && kind == 0) return float(kNaN);
  const float magnitude = expForFloat(double(y) * log(ax));
  return (kind == 1 && negative(x)) ? -magnitude : magnitude;
}

}  // namespace mt::maths
