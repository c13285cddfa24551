#pragma once
// The game's own transcendental functions. Every build (this machine's, the browser's) computes
// them with the same sequence of IEEE additions, multiplications, divisions and square roots, so
// a match deals the same everywhere: the C libraries' versions differ in their last bits from one
// system to the next. The physics library's calls by the C names land here too (see
// CLibraryNames.cpp). Angles are in radians.
//
// Accuracy: the float forms are computed in double and rounded once (correctly rounded but for
// rare ties); the double forms are within about one unit in the last place.

namespace mt::maths {

/// Sine of `x` radians.
double sin(double x);
/// Cosine of `x` radians.
double cos(double x);
/// Tangent of `x` radians.
double tan(double x);
/// Arc tangent, in radians in [-pi/2, pi/2].
double atan(double x);
/// Angle of the point (x, y) from the +x axis, in radians in [-pi, pi].
double atan2(double y, double x);
/// Arc sine, in radians in [-pi/2, pi/2]; NaN outside [-1, 1].
double asin(double x);
/// Arc cosine, in radians in [0, pi]; NaN outside [-1, 1].
double acos(double x);
/// e raised to `x`.
double exp(double x);
/// Natural logarithm; -inf at 0, NaN below.
double log(double x);

/// Sine of `x` radians.
float sin(float x);
/// Cosine of `x` radians.
float cos(float x);
/// Sine and cosine of `x` radians at once (the same bits as sin and cos apart).
void sincos(float x, float& sine, float& cosine);
/// Tangent of `x` radians.
float tan(float x);
/// Arc tangent, in radians in [-pi/2, pi/2].
float atan(float x);
/// Angle of the point (x, y) from the +x axis, in radians in [-pi, pi].
float atan2(float y, float x);
/// Arc sine, in radians in [-pi/2, pi/2]; NaN outside [-1, 1].
float asin(float x);
/// Arc cosine, in radians in [0, pi]; NaN outside [-1, 1].
float acos(float x);
/// e raised to `x`.
float exp(float x);
/// Natural logarithm; -inf at 0, NaN below.
float log(float x);
/// `x` raised to `y`, with the C library's rules for zeros, infinities, NaN and negative bases.
float pow(float x, float y);

}  // namespace mt::maths
