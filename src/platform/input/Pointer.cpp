/*
 * Queues pointer events as they arrive, telling the listener at once, then folds them into a
 * single state per frame.
 */
#include "platform/input/Pointer.h"

namespace mt {

void Pointer::queue(Event::Kind kind, Vec2 position) {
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
  // Down then Up within one frame leaves both edge flags true and held_ false, so quick taps still
  // register.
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
