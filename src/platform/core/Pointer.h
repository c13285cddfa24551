#pragma once
#include <functional>
#include <vector>

#include "platform/core/InputEvent.h"
#include "platform/core/Math.h"

namespace mt {

/// The primary pointer (the first finger, or the left mouse button). Front ends queue events;
/// the frame loop latches them at the start of each frame, so a frame sees one consistent state.
/// Positions are screen pixels with the origin at the bottom-left, y up.
class Pointer {
 public:
  /// How far from the origin a position may lie (px); a position beyond is held to this, and a
  /// coordinate that is not a number reads as 0.
  static constexpr float kMaxPx = 1000000;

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
  /// The widest or tallest screen the game lays out (px).
  static constexpr int kMaxPx = 16384;

  int width = 1080;
  int height = 1920;
  /// Sets the size (px); each side is held to [1, kMaxPx], and one that is not a number stays
  /// as it was, so no caller can hand the layout a size it cannot compute with.
  void resize(double newWidth, double newHeight);
  ScreenOrientation orientation() const {
    return width > height ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
  }
};

}  // namespace mt
