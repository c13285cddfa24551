// The C library's names for the float functions, defined by the game itself. Every executable
// links this file as an object of its own (never from an archive), so its definitions win over
// the C library's: natively the dynamic linker binds the physics library's calls to these, and in
// the browser build the linker never takes the C library's. This file must not see <math.h>,
// which declares the same names.
#include "platform/core/Transcendental.h"

extern "C" {

float sinf(float x) {
  return mt::maths::sin(x);
}
float cosf(float x) {
  return mt::maths::cos(x);
}
void sincosf(float x, float* sine, float* cosine) {
  mt::maths::sincos(x, *sine, *cosine);
}
float tanf(float x) {
  return mt::maths::tan(x);
}
float atanf(float x) {
  return mt::maths::atan(x);
}
float atan2f(float y, float x) {
  return mt::maths::atan2(y, x);
}
float asinf(float x) {
  return mt::maths::asin(x);
}
float acosf(float x) {
  return mt::maths::acos(x);
}
float expf(float x) {
  return mt::maths::exp(x);
}
float logf(float x) {
  return mt::maths::log(x);
}
float powf(float x, float y) {
  return mt::maths::pow(x, y);
}
}
