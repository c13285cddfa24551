/*
 * Cleans incoming pointer and screen values and turns queued events into per-frame state.
 * Listeners hear an event at once, while beginFrame() replays the queue in order: a press and
 * release between two frames leaves held_ false but both edge flags true.
 */
#include "platform/core/Pointer.h"

#include <algorithm>
#include <cmath>

namespace mt {

namespace {

float safeCoordinate(float x) {
  // NaN is tested first because clamp would pass it through.
  return std::isnan(x) ? 0.f : std::clamp(x, -Pointer::kMaxPx, Pointer::kMaxPx);
}

int safeSide(double side, int was) {
  // Clamping precedes the conversion, since an out-of-range double to int is undefined.
  return std::isnan(side) ? was : int(std::clamp(side, 1.0, double(Screen::kMaxPx)));
}

}  // namespace

void Screen::resize(double newWidth, double newHeight) {
  width = safeSide(newWidth, width);
  height = safeSide(newHeight, height);
}

void Pointer::queue(Event::Kind kind, Vec2 position) {
  position = Vec2(safeCoordinate(position.x), safeCoordinate(position.y));
  queue_.push_back({kind, position});
  if (!listener) return;
  using K = InputEvent::Kind;
  listener(InputEvent(kind == Event::Down ? K::PointerDown
                      : kind == Event::Up ? K::PointerUp
                                          : K::PointerMove,
                      position));
}

void Pointer::beginFrame() {
  wentDown_ = wentUp_ = false;
  for (const Event& e : queue_) {
    position_ = e.position;
    if (e.kind == Event::Down) {
      held_ = true;
      wentDown_ = true;
      downPosition_ = e.position;
    } else if (e.kind == Event::Up) {
      held_ = false;
      wentUp_ = true;
    }
  }
  queue_.clear();
}

}  // namespace mt
