#pragma once
// A gamepad plays the menus through a focus: the stick or the pad's arrows move it to the nearest
// button in the pushed direction, A presses the focused button and B goes back. The window draws
// a halo around the focused button. While a match runs the stick steers instead.
#include <vector>

#include "desktop/UiLayout.h"

namespace mt::desktop {

/// The buttons a player could press now: shown, interactable and not covered at their centre.
std::vector<const UiItem*> pressableButtons(const std::vector<UiItem>& items);

/// Where the focus goes from `current` when pushed toward `direction` (x right, y up): the nearest
/// pressable button lying that way, favouring those straight ahead. Null when none lies that way.
/// With no current focus (or one no longer pressable) it lands on the first choice instead.
Button* moveFocus(const std::vector<UiItem>& items, const Button* current, Vec2 direction);

/// The button a fresh focus lands on: the largest pressable one (the screen's main action),
/// the topmost of equals. Null when nothing can be pressed.
Button* firstFocus(const std::vector<UiItem>& items);

/// The centre of a button's box in window pixels, if it is shown.
bool buttonCenter(const std::vector<UiItem>& items, const Button& button, Vec2& center);

}  // namespace mt::desktop
