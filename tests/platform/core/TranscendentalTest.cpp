// The game's own transcendental functions: the bits every build must give (the browser's build
// runs these same tests), the C library's rules at zeros, infinities and NaN, and the error
// against extended precision across each function's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Transcendental.h"

namespace {

namespace maths = mt::maths;

using Unary = float (*)(float);
using UnaryD = double (*)(double);
using Binary = float (*)(float, float);

constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// The same value, bit for bit; every NaN counts as the same.
template <typename T>
bool sameBits(T a, T b) {
  // NaN is the one value unequal to itself, so two NaNs match here whatever their sign or payload
  // bits.
  if (a != a && b != b) return true;
  // Bytes are compared because == takes 0.f and -0.f as equal and would hide a lost sign of zero.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// How far `got` is from `want`, in units of the last place of T at `want`.
template <typename T>
double ulpsFrom(T got, long double want) {
  // Only the size of the unit comes from the rounded value. For a float near 1, say, the next
  // value up is 1 + 2^-23, so the unit is 2^-23.
  const T rounded = T(want);
  // The absolute value makes the step lead away from zero for negative results too. At zero the
  // step is the smallest subnormal, so the division below never meets a zero unit.
  const T above = std::nextafter(std::fabs(rounded), std::numeric_limits<T>::infinity());
  const long double unit = (long double)above - std::fabs((long double)rounded);
  // The error is taken from the unrounded value, so even the nearest possible T measures up to 0.5
  // here, not 0.
  return double(std::fabs((long double)got - want) / unit);
}

// One row of the table of fixed results. The type of f picks the float overload of each function,
// and the name serves only the failure message.
struct KnownFloat {
  std::string name;
  Unary f;
  float x, want;
};

// Arguments and results are hexadecimal so that no decimal conversion can shift a bit. The float
// nearest pi, 0x1.921fb6p+1, lies about 8.7e-8 above it, so its sine must be that small negative
// number and not zero.
TEST(Maths, FloatFunctionsGiveTheCorrectlyRoundedBitsEverywhere) {
  // Angles far from zero (1e10, the largest float) check the reduction by whole quarter turns.
  const std::vector<KnownFloat> known = {
      {"sin", maths::sin, 0x1p-1f, 0x1.eaee88p-2f},
      {"sin", maths::sin, 0x1p+0f, 0x1.aed548p-1f},
      {"sin", maths::sin, 0x1.921fb6p+1f, -0x1.777a5cp-24f},
      {"sin", maths::sin, 0x1.9p+6f, -0x1.03425cp-1f},
      {"sin", maths::sin, 0x1.2a05f2p+33f, -0x1.f334c8p-2f},
      {"sin", maths::sin, 0x1.fffffep+127f, -0x1.0b3366p-1f},
      {"sin", maths::sin, -0x1.4p+1f, -0x1.326afp-1f},
      {"sin", maths::sin, 0x1.0624dep-10f, 0x1.0624dcp-10f},
      {"cos", maths::cos, 0x1p-1f, 0x1.c1528p-1f},
      {"cos", maths::cos, 0x1p+0f, 0x1.14a28p-1f},
      {"cos", maths::cos, 0x1.921fb6p+1f, -0x1p+0f},
      {"cos", maths::cos, 0x1.9p+6f, 0x1.b981dcp-1f},
      {"cos", maths::cos, 0x1.2a05f2p+33f, 0x1.bf098ap-1f},
      {"cos", maths::cos, 0x1.fffffep+127f, 0x1.b4bf2cp-1f},
      {"cos", maths::cos, -0x1.4p+1f, -0x1.9a2f7ep-1f},
      {"cos", maths::cos, 0x1.0624dep-10f, 0x1.fffffp-1f},
      {"tan", maths::tan, 0x1p-1f, 0x1.17b4f6p-1f},
      {"tan", maths::tan, 0x1.921fb4p+0f, 0x1.9437b4p+23f},
      {"tan", maths::tan, 0x1.2a05f2p+33f, -0x1.1dep-1f},
      {"tan", maths::tan, -0x1.8p+1f, 0x1.23ef72p-3f},
      {"atan", maths::atan, 0x1p-1f, 0x1.dac67p-2f},
      {"atan", maths::atan, 0x1p+0f, 0x1.921fb6p-1f},
      {"atan", maths::atan, 0x1.4p+1f, 0x1.30b6d8p+0f},
      {"atan", maths::atan, 0x1.5af1d8p+66f, 0x1.921fb6p+0f},
      {"atan", maths::atan, -0x1p-3f, -0x1.fd5baap-4f},
      {"asin", maths::asin, 0x1p-1f, 0x1.0c1524p-1f},
      {"asin", maths::asin, -0x1.ff7ceep-1f, -0x1.86acap+0f},
      {"asin", maths::asin, 0x1.0624dep-10f, 0x1.0624ep-10f},
      {"acos", maths::acos, 0x1p-1f, 0x1.0c1524p+0f},
      {"acos", maths::acos, -0x1.ff7ceep-1f, 0x1.8c662ap+1f},
      {"acos", maths::acos, 0x1.ffffdep-1f, 0x1.752e52p-10f},
      {"exp", maths::exp, 0x1p+0f, 0x1.5bf0a8p+1f},
      {"exp", maths::exp, -0x1p+0f, 0x1.78b564p-2f},
      {"exp", maths::exp, 0x1.62ccccp+6f, 0x1.f46ff8p+127f},
      {"exp", maths::exp, -0x1.9cp+6f, 0x1p-149f},
      {"exp", maths::exp, 0x1.4p+3f, 0x1.5829dcp+14f},
      {"log", maths::log, 0x1p+1f, 0x1.62e43p-1f},
      {"log", maths::log, 0x1p-1f, -0x1.62e43p-1f},
      {"log", maths::log, 0x1.16c2p-133f, -0x1.7069e4p+6f},
      {"log", maths::log, 0x1.ff933cp+127f, 0x1.62e356p+6f},
      {"log", maths::log, 0x1.00068ep+0f, 0x1.a37aa2p-14f},
  };
  // A failed row does not end the loop, so one run lists every function and argument that differ.
  for (const KnownFloat& k : known)
    EXPECT_TRUE(sameBits(k.f(k.x), k.want))
        << k.name << "(" << std::hexfloat << k.x << ") gave " << k.f(k.x) << ", not " << k.want;

  // The arguments stand in call order: base then exponent for pow, y then x for atan2.
  struct KnownPair {
    std::string name;
    Binary f;
    float a, b, want;
  };
  // The signs of both parts choose the quadrant: atan2(1, -1) is three quarters of pi, about
  // 2.356, where the bare ratio -1 would give minus a quarter. A half to the power 149 is the
  // smallest subnormal float and must not be flushed to zero.
  const std::vector<KnownPair> pairs = {
      {"pow", maths::pow, 2, 10, 1024},  // whole powers come out exact
      {"pow", maths::pow, 2, 0.5f, 0x1.6a09e6p+0f},
      {"pow", maths::pow, 10, -2, 0x1.47ae14p-7f},
      {"pow", maths::pow, -2, 3, -8},
      {"pow", maths::pow, 0x1.00068ep+0f, 10000, 0x1.5bfafcp+1f},
      {"pow", maths::pow, 0.5f, 149, 0x1p-149f},
      {"pow", maths::pow, 3, -0.25f, 0x1.85092ep-1f},
      {"atan2", maths::atan2, 1, 1, 0x1.921fb6p-1f},
      {"atan2", maths::atan2, 1, -1, 0x1.2d97c8p+1f},
      {"atan2", maths::atan2, -1, -1, -0x1.2d97c8p+1f},
      {"atan2", maths::atan2, 0x1.333334p-2f, -2, 0x1.7f10e2p+1f},
      {"atan2", maths::atan2, 0x1.4484cp-100f, 1, 0x1.4484cp-100f},
      {"atan2", maths::atan2, -5, 0x1.0624dep-10f, -0x1.92129ap+0f},
  };
  for (const KnownPair& k : pairs)
    EXPECT_TRUE(sameBits(k.f(k.a, k.b), k.want)) << k.name << "(" << std::hexfloat << k.a << ", " << k.b
                                                 << ") gave " << k.f(k.a, k.b) << ", not " << k.want;
}

TEST(Maths, DoubleFunctionsGiveTheSameBitsEverywhere) {
  struct Known {
    std::string name;
    UnaryD f;
    double x, want;
  };
  // 1e22 holds about 6.4e21 quarter turns, far more than a double can count exactly, so a
  // reduction with pi kept in a single double would lose the angle entirely.
  const std::vector<Known> known = {
      {"sin", maths::sin, 1e22, -0x1.b453ab76bf397p-1},  // the classic test of a long reduction
      {"sin", maths::sin, 0x1.7e43c8800759cp+996, -0x1.a2c16b010e385p-1},
      {"sin", maths::sin, -7.25, -0x1.a56adb62a27b9p-1},
      {"cos", maths::cos, 1e22, 0x1.0be2cef01c8f4p-1},
      {"cos", maths::cos, 0x1.7e43c8800759cp+996, -0x1.2699022adc4c1p-1},
      {"cos", maths::cos, 0.5, 0x1.c1528065b7d5p-1},
      {"exp", maths::exp, 1, 0x1.5bf0a8b145769p+1},
      {"log", maths::log, 10, 0x1.26bb1bbb55516p+1},
      {"atan", maths::atan, 1, 0x1.921fb54442d18p-1},
      {"acos", maths::acos, -0.5, 0x1.0c152382d7366p+1},
  };
  for (const Known& k : known)
    EXPECT_TRUE(sameBits(k.f(k.x), k.want))
        << k.name << "(" << std::hexfloat << k.x << ") gave " << k.f(k.x) << ", not " << k.want;
  // Both parts are negative, so the angle is atan(3/4) less pi, about -2.498.
  EXPECT_TRUE(sameBits(maths::atan2(-3.0, -4.0), -0x1.3fc176b7a856p+1));
}

// Odd functions keep the sign of a zero, arguments outside a function's domain give NaN, and poles
// and overflow give infinities. The sign of zero matters to callers of atan2, where it decides
// between 0 and pi.
TEST(Maths, ZerosInfinitiesAndNaNFollowTheCLibrarysRules) {
  struct Case {
    std::string what;
    float got, want;
  };
  const float nan = kNaNF, inf = kInfF;
  // The functions are called while the table is built, so each row holds a result. exp(89)
  // overflows because the largest float's logarithm is about 88.72, and exp(-104) is under half
  // the smallest subnormal, so it rounds to 0. 1.f / 3 is not a whole number, so -8 to that power
  // is NaN and not -2, while 2^25 is even and makes the power of -2 positive.
  const std::vector<Case> cases = {
      {"sin(-0)", maths::sin(-0.f), -0.f},
      {"sin(inf)", maths::sin(inf), nan},
      {"sin(nan)", maths::sin(nan), nan},
      {"cos(-inf)", maths::cos(-inf), nan},
      {"cos(-0)", maths::cos(-0.f), 1},
      {"tan(-0)", maths::tan(-0.f), -0.f},
      {"atan(-0)", maths::atan(-0.f), -0.f},
      {"atan(-inf)", maths::atan(-inf), -0x1.921fb6p+0f},
      {"asin(-0)", maths::asin(-0.f), -0.f},
      {"asin(1.5)", maths::asin(1.5f), nan},
      {"asin(-1)", maths::asin(-1.f), -0x1.921fb6p+0f},
      {"acos(1)", maths::acos(1.f), 0},
      {"acos(-1)", maths::acos(-1.f), 0x1.921fb6p+1f},
      {"acos(-1.01)", maths::acos(-1.01f), nan},
      {"atan2(+0, -0)", maths::atan2(0.f, -0.f), 0x1.921fb6p+1f},
      {"atan2(-0, -0)", maths::atan2(-0.f, -0.f), -0x1.921fb6p+1f},
      {"atan2(-0, +0)", maths::atan2(-0.f, 0.f), -0.f},
      {"atan2(-0, 3)", maths::atan2(-0.f, 3.f), -0.f},
      {"atan2(2, -0)", maths::atan2(2.f, -0.f), 0x1.921fb6p+0f},
      {"atan2(inf, -inf)", maths::atan2(inf, -inf), 0x1.2d97c8p+1f},
      {"atan2(-inf, inf)", maths::atan2(-inf, inf), -0x1.921fb6p-1f},
      {"atan2(1, -inf)", maths::atan2(1.f, -inf), 0x1.921fb6p+1f},
      {"atan2(-1, inf)", maths::atan2(-1.f, inf), -0.f},
      {"atan2(-inf, 5)", maths::atan2(-inf, 5.f), -0x1.921fb6p+0f},
      {"atan2(nan, 1)", maths::atan2(nan, 1.f), nan},
      {"exp(-inf)", maths::exp(-inf), 0},
      {"exp(inf)", maths::exp(inf), inf},
      {"exp(89)", maths::exp(89.f), inf},
      {"exp(-104)", maths::exp(-104.f), 0},
      {"exp(nan)", maths::exp(nan), nan},
      {"log(0)", maths::log(0.f), -inf},
      {"log(-0)", maths::log(-0.f), -inf},
      {"log(-1)", maths::log(-1.f), nan},
      {"log(inf)", maths::log(inf), inf},
      {"log(1)", maths::log(1.f), 0},
      {"pow(nan, 0)", maths::pow(nan, 0.f), 1},
      {"pow(1, nan)", maths::pow(1.f, nan), 1},
      {"pow(-1, inf)", maths::pow(-1.f, inf), 1},
      {"pow(0.5, inf)", maths::pow(0.5f, inf), 0},
      {"pow(0.5, -inf)", maths::pow(0.5f, -inf), inf},
      {"pow(2, -inf)", maths::pow(2.f, -inf), 0},
      {"pow(-0, -3)", maths::pow(-0.f, -3.f), -inf},
      {"pow(-0, -2)", maths::pow(-0.f, -2.f), inf},
      {"pow(-0, 3)", maths::pow(-0.f, 3.f), -0.f},
      {"pow(-0, 0.5)", maths::pow(-0.f, 0.5f), 0},
      {"pow(-inf, 3)", maths::pow(-inf, 3.f), -inf},
      {"pow(-inf, -3)", maths::pow(-inf, -3.f), -0.f},
      {"pow(-inf, 2)", maths::pow(-inf, 2.f), inf},
      {"pow(-8, 1/3)", maths::pow(-8.f, 1.f / 3), nan},
      {"pow(-2, 2^25)", maths::pow(-2.f, 0x1p25f), inf},
      {"pow(2, 200)", maths::pow(2.f, 200.f), inf},
      {"pow(nan, 1)", maths::pow(nan, 1.f), nan},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(sameBits(c.got, c.want))
        << c.what << " gave " << std::hexfloat << c.got << ", not " << c.want;
  // From here on the arguments are doubles, which pick the double overloads.
  EXPECT_TRUE(sameBits(maths::sin(-0.0), -0.0));
  EXPECT_TRUE(std::isnan(maths::cos(kInf)));
  // The largest double's logarithm is about 709.78, so 710 is just past it.
  EXPECT_EQ(maths::exp(710.0), kInf);
  EXPECT_EQ(maths::log(0x1p-1074), -0x1.74385446d71c3p+9);  // the smallest subnormal
  // Points far from the unit circle, where a ratio or a product of their parts would overflow.
  EXPECT_EQ(maths::atan2(1e300, 1e-300), 0x1.921fb54442d18p+0);
  // The ratio of the parts underflows to zero, so the sign of the result has to come from y
  // itself.
  EXPECT_EQ(maths::atan2(-1e-300, -1e300), -0x1.921fb54442d18p+1);
  // For so small a ratio the angle equals the ratio, and the subnormal must come through whole.
  EXPECT_EQ(maths::atan2(0x1p-1074, 1.0), 0x1p-1074);
  EXPECT_EQ(maths::atan2(0x1.fffffffffffffp+1023, 0x1.fffffffffffffp+1023), 0x1.921fb54442d18p-1);
  EXPECT_EQ(maths::atan2(0x1p-1074, 0x1p-1074), 0x1.921fb54442d18p-1);
  // The argument is far smaller than the last place of pi/2, so the result is pi/2 rounded.
  EXPECT_EQ(maths::acos(1e-310), 0x1.921fb54442d18p+0);
  EXPECT_EQ(maths::asin(-1.0), -0x1.921fb54442d18p+0);
}

TEST(Maths, StayWithinTheirErrorAgainstExtendedPrecision) {
  // Floats are correctly rounded (half a unit in the last place); doubles stay within the bound
  // named for each. Arguments run over each function's whole range, on a log scale where it is wide.
  std::mt19937_64 random(20270103);
  // The standard fixes the engine's sequence but leaves the distribution's method to the library,
  // so arguments may differ between builds. That suits this test, which checks bounds and not
  // bits.
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  // The exponent is drawn evenly, so each power of two gets its share. An even draw over the
  // values themselves would put nearly all of them in the top few powers.
  auto wide = [&](double lowPower, double highPower) {
    return std::exp2(uniform(lowPower, highPower)) * ((random() & 1) ? -1 : 1);
  };
  // Both overloads are swept with the same draws, but doubleBound applies to the double one only.
  struct Sweep {
    std::string name;
    Unary f;
    UnaryD d;
    long double (*exact)(long double);
    std::function<double()> argument;
    double doubleBound;
  };
  // exp stays between -103 and 88, where a float result neither overflows nor rounds to zero. log
  // takes the absolute value because a negative argument gives NaN, and starts at 2^-140 to take
  // in subnormal floats. Its second sweep surrounds 1, where the result passes through zero and
  // the unit shrinks with it.
  const std::vector<Sweep> sweeps = {
      {"sin", maths::sin, maths::sin, sinl, [&] { return uniform(-10, 10); }, 1},
      {"sin", maths::sin, maths::sin, sinl, [&] { return wide(-30, 120); }, 1},
      {"cos", maths::cos, maths::cos, cosl, [&] { return uniform(-10, 10); }, 1},
      {"cos", maths::cos, maths::cos, cosl, [&] { return wide(-30, 120); }, 1},
      {"tan", maths::tan, maths::tan, tanl, [&] { return uniform(-10, 10); }, 1.5},
      {"atan", maths::atan, maths::atan, atanl, [&] { return wide(-40, 60); }, 1},
      {"asin", maths::asin, maths::asin, asinl, [&] { return uniform(-1, 1); }, 1},
      {"acos", maths::acos, maths::acos, acosl, [&] { return uniform(-1, 1); }, 1.5},
      {"exp", maths::exp, maths::exp, expl, [&] { return uniform(-103, 88); }, 1},
      {"log", maths::log, maths::log, logl, [&] { return std::fabs(wide(-140, 127)); }, 1},
      {"log", maths::log, maths::log, logl, [&] { return uniform(0.5, 2); }, 1},
  };
  for (const Sweep& s : sweeps) {
    double worstFloat = 0, worstDouble = 0;
    for (int i = 0; i < 4000; ++i) {
      const double x = s.argument();
      const float xf = float(x);
      // The reference is computed at xf, not x: otherwise the rounding of the argument would count
      // as the function's error.
      worstFloat = std::max(worstFloat, ulpsFrom<float>(s.f(xf), s.exact(xf)));
      worstDouble = std::max(worstDouble, ulpsFrom<double>(s.d(x), s.exact(x)));
    }
    // The reference is itself a rounded long double, so a result close to a tie can measure
    // slightly over one half.
    EXPECT_LE(worstFloat, 0.5001) << s.name;
    EXPECT_LE(worstDouble, s.doubleBound) << s.name;
  }
  double worstAtan2 = 0, worstPow = 0, worstAtan2Double = 0;
  for (int i = 0; i < 4000; ++i) {
    // The ratio of the parts runs from 2^-2000 to 2^2000, beyond a double at both ends.
    const double yd = wide(-1000, 1000), xd = wide(-1000, 1000);
    worstAtan2Double = std::max(worstAtan2Double, ulpsFrom<double>(maths::atan2(yd, xd), atan2l(yd, xd)));
    // Here the ratio stays within 2^-80 and 2^80, well inside the range of normal floats.
    const float y = float(wide(-40, 40)), x = float(wide(-40, 40));
    worstAtan2 = std::max(worstAtan2, ulpsFrom<float>(maths::atan2(y, x), atan2l(y, x)));
    // The base is not negative, since most powers drawn are fractions and would give NaN with a
    // negative base.
    const float base = float(uniform(0, 10)), power = float(uniform(-30, 30));
    worstPow = std::max(worstPow, ulpsFrom<float>(maths::pow(base, power), powl(base, power)));
  }
  EXPECT_LE(worstAtan2, 0.5001);
  EXPECT_LE(worstAtan2Double, 1.5);
  EXPECT_LE(worstPow, 0.5001);
}

TEST(Maths, KeepTheSymmetriesTheGameLeansOn) {
  std::mt19937 random(7);
  // Almost eight full turns each way, so the reduction is at work for most angles.
  std::uniform_real_distribution<float> angle(-50, 50);
  for (int i = 0; i < 2000; ++i) {
    const float x = angle(random);
    float s = 0, c = 0;
    maths::sincos(x, s, c);
    // Equal bits let a caller swap sincos for the separate calls without changing a result. The
    // assertion ends the test at the first angle that fails, instead of reporting up to 2000 of
    // them.
    ASSERT_TRUE(sameBits(s, maths::sin(x)) && sameBits(c, maths::cos(x))) << x;
    // A mirrored argument must give exactly the mirrored result, so rounding may not depend on the
    // sign.
    ASSERT_TRUE(sameBits(maths::sin(-x), -maths::sin(x))) << x;
    ASSERT_TRUE(sameBits(maths::cos(-x), maths::cos(x))) << x;
    ASSERT_TRUE(sameBits(maths::atan(-x), -maths::atan(x))) << x;
    ASSERT_TRUE(sameBits(maths::atan2(-x, 3.f), -maths::atan2(x, 3.f))) << x;
    // Rounding s and c to floats moves each by at most 2^-25, about 3e-8, which shifts the sum of
    // squares by less than 1e-7. The products are taken in double so that they add no float
    // rounding of their own.
    ASSERT_NEAR(double(s) * s + double(c) * c, 1.0, 2e-7) << x;
  }
}

}  // namespace
