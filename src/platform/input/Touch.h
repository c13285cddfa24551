#pragma once
// How presses reach the game, the same in the window and in automation: the first finger down
// is the primary pointer and every later finger is left out until it lifts; a primary press that
// lands on a shown button holds the button (clicked when let go over it, as long as it still
// takes clicks) instead of steering; any other press steers through the Pointer.
#include <cstdint>
#include <functional>

#include "platform/core/Handle.h"
#include "platform/core/Pointer.h"
#include "platform/ui/Ui.h"

namespace mt {

class Touch {
 public:
  /// The button a press at screen pixels lands on, or null (the front end's UI layout).
  using ButtonAt = std::function<Button*(Vec2 px)>;

  explicit Touch(Pointer& pointer) : pointer_(pointer) {}

  /// Finger gates: true when the event belongs to the primary finger and goes on to press,
  /// move or release. A finger going down while another is held is left out.
  bool fingerDown(int64_t finger);
  bool fingerMove(int64_t finger) const { return finger_ >= 0 && finger == finger_; }
  bool fingerUp(int64_t finger);

  /// The primary pointer went down at `px`: on the button under it, or steering.
  void press(Vec2 px, const ButtonAt& buttonAt);
  void move(Vec2 px);
  /// The primary pointer came up: the button clicked by it (already clicked), or null.
  Button* release(Vec2 px, const ButtonAt& buttonAt);
  /// Lets go of whatever is held (the window lost the pointer), with no click.
  void letGo();

  /// The button held down by the primary pointer, or null.
  Button* pressed() const { return pressed_.get(); }
  bool steering() const { return steering_; }

 private:
  Pointer& pointer_;
  Ref<Button> pressed_;
  bool steering_ = false;  // the press went down outside the buttons
  Vec2 last_{0};           // where the primary pointer was last seen
  int64_t finger_ = -1;    // the primary finger while one is down
};

}  // namespace mt
