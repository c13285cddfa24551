#pragma once
// Everything that reaches the engine from outside between two frames: the primary pointer, button
// presses, confirmed text, the player's answers to an ad on screen and the screen's size. Front
// ends only make these happen; a listener on the runtime sees each one as it arrives, which is
// what a recording of a match is made of.
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace mt {

class Object;

struct InputEvent {
  enum class Kind {
    PointerDown,  ///< `position`: pixels, origin bottom-left
    PointerMove,
    PointerUp,
    Click,     ///< `target`: the button's object
    Submit,    ///< `target`: the input field's object; `text` as confirmed
    AdClose,   ///< the ad on top closed by the player
    AdSkip,    ///< the video on top skipped
    AdFinish,  ///< the video on top watched to its end
    AdTap,     ///< the ad on top tapped
    Screen,    ///< `position`: the new width and height in pixels
    Back,      ///< the back key: Esc, a phone's Back, a gamepad's Start or Back
    Away,      ///< the window went to the background (lost focus, hidden or minimised)
  };
  InputEvent() = default;
  explicit InputEvent(Kind k, Vec2 p = Vec2(0), const Object* on = nullptr, std::string typed = {})
      : kind(k), position(p), target(on), text(std::move(typed)) {}

  Kind kind = Kind::PointerMove;
  Vec2 position{0};
  const Object* target = nullptr;  ///< valid only while the listener runs
  std::string text;
};

/// Told of each outside input; `frame` is the number of frames run before it (so the input
/// belongs to frame `frame` + 1).
using InputListener = std::function<void(uint64_t frame, const InputEvent& event)>;

}  // namespace mt
