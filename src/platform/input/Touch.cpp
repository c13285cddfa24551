/*
 * Routes a press to the button under it or else to the Pointer, where the matching release
 * follows.
 */
#include "platform/input/Touch.h"

namespace mt {

bool Touch::fingerDown(int64_t finger) {
  if (finger_ >= 0) return false;
  finger_ = finger;
  return true;
}

bool Touch::fingerUp(int64_t finger) {
  if (!fingerMove(finger)) return false;
  finger_ = -1;
  return true;
}

void Touch::press(Vec2 px, const ButtonAt& buttonAt) {
  last_ = px;
  if (Button* b = buttonAt ? buttonAt(px) : nullptr) {
    pressed_.reset(b);
    return;
  }
  steering_ = true;
  pointer_.press(px);
}

void Touch::move(Vec2 px) {
  last_ = px;
  if (steering_) pointer_.move(px);
}

Button* Touch::release(Vec2 px, const ButtonAt& buttonAt) {
  last_ = px;
  if (Button* b = pressed_.get()) {
    pressed_.reset();
    // Letting go elsewhere, or a click() that returns false, yields null.
    if (buttonAt && buttonAt(px) == b && b->click()) return b;
    return nullptr;
  }
  pressed_.reset();
  if (steering_) {
    steering_ = false;
    pointer_.release(px);
  }
  return nullptr;
}

void Touch::letGo() {
  pressed_.reset();
  finger_ = -1;
  if (steering_) {
    steering_ = false;
    // No position comes with a lost pointer, so the release is queued at the last one seen.
    pointer_.release(last_);
  }
}

}  // namespace mt
