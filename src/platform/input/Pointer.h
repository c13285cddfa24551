#pragma once
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputEvent.h"

namespace mt {

/// The primary pointer (the first finger, or the left mouse button). Front ends queue events;
/// the frame loop latches them at the start of each frame, so a frame sees one consistent state.
/// Positions are screen pixels with the origin at the bottom-left, y up.
class Pointer {
 public:
  void press(Vec2 position) { queue(Event::Down, position); }
  void move(Vec2 position) { queue(Event::Move, position); }
  void release(Vec2 position) { queue(Event::Up, position); }

  /// Told of every press, move and release as it is queued (the runtime's input listener).
  std::function<void(const InputEvent&)> listener;

  /// Step 1 of the frame.
  void beginFrame();

  bool held() const { return held_; }
  bool wentDown() const { return wentDown_; }
  bool wentUp() const { return wentUp_; }
  Vec2 position() const { return position_; }
  /// Where the pointer went down this frame (valid when wentDown()).
  Vec2 downPosition() const { return downPosition_; }

 private:
  struct Event {
    enum Kind { Down, Move, Up } kind;
    Vec2 position;
  };
  void queue(Event::Kind kind, Vec2 position);

  std::vector<Event> queue_;
  bool held_ = false, wentDown_ = false, wentUp_ = false;
  Vec2 position_{0}, downPosition_{0};
};

enum class ScreenOrientation { Portrait, Landscape };

/// The screen (window) size in pixels.
struct Screen {
  int width = 1080;
  int height = 1920;
  ScreenOrientation orientation() const {
    return width > height ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
  }
};

}  // namespace mt
