#pragma once
// Mouse, touch and keyboard into the game: the left button and the first finger are the primary
// pointer, read by the engine's Touch rule (a press on a shown button goes to the button, clicked
// on release over it, instead of the steering); a press on an input field gives it the keyboard
// until Enter. An ad on screen takes every press before the game sees it.
// WASD, the arrow keys and a gamepad's left stick steer as a drag from the screen's centre
// would; Esc, Back and the gamepad's Start pause a match. Outside a running match the gamepad's
// stick and arrows move a focus through the buttons, A presses the focused one and B goes back.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "desktop/AdOverlay.h"
#include "desktop/Renderer.h"
#include "desktop/UiLayout.h"
#include "platform/core/Runtime.h"
#include "platform/input/Touch.h"

namespace mt::desktop {

class MotionHistory;

/// The shown button a press at pixels of a width x height window lands on, or null: the layout
/// the window draws (with a motion history, world canvases where they are drawn this frame).
Button* buttonUnder(Runtime& runtime, int width, int height, Vec2 px, MotionHistory* history = nullptr);

/// Whether `e`, read while the window is in the background, brings it back: the window comes to
/// the front or is restored, or a press lands on it (the press may come before the focus does).
bool bringsBack(const SDL_Event& e);

class InputRouter {
 public:
  InputRouter(Runtime& runtime, UiState& ui, MotionHistory* history)
      : runtime_(runtime), ui_(ui), history_(history), touch_(runtime.pointer()) {}

  /// The window's size in points and its drawable size in pixels (they differ on high-DPI).
  void setWindowSize(int windowW, int windowH, int pixelW, int pixelH);
  void handle(const SDL_Event& e);

  /// A press at window pixels (origin bottom-left); the same path the mouse and fingers take.
  void press(Vec2 px);
  void move(Vec2 px);
  void release(Vec2 px);
  /// The window lost the pointer (it went to the background): let go of whatever was held.
  void letGo();
  /// Before each frame: the keys and the stick held now steer (a drag from the screen's centre
  /// toward where they point), unless the mouse or a finger steers.
  void steerFrame();
  /// Back, Esc or Start: pauses a running match, or goes back from the pause.
  void back();
  /// The window went to the background: a running match pauses (the panel waits on return).
  void pauseMatch();
  /// Opens the game controllers already plugged in (more are opened as they arrive).
  void openControllers();
  /// The direction the keys and the stick give now (x right, y up; length up to 1).
  Vec2 heldDirection() const;
  /// The gamepad's focus moves one button toward `direction` (x right, y up), when the pad
  /// works the menus (no match is being steered).
  void padMove(Vec2 direction);
  /// The gamepad's A: presses the focused button, or ends the ad on top where it can be ended.
  void padPress();

 private:
  Vec2 fromWindow(float x, float y) const;
  Vec2 fromFinger(const SDL_TouchFingerEvent& f) const;
  /// The shown button under window pixels, from the layout the window draws.
  Button* buttonAt(Vec2 px) const;
  /// Whether the pad works the menus now: no match is running with the player's animal alive
  /// and unpaused (there the stick steers).
  bool padWorksMenus() const;
  /// The layout the window draws now.
  std::vector<UiItem> layout() const;
  /// `item`: where the field is drawn, for an input of the platform's own over it (may be null).
  void beginEditing(InputField& field, const UiItem* item);
  /// Takes what the platform's own text input holds into the field being edited, and moves that
  /// input with the field when the layout moved it (the screen turned, or resized).
  void followTextEntry();
  /// Where the field being edited is drawn, as fractions of the window from its top-left corner
  /// (x, y, width, height); the middle of the window where it is not drawn.
  std::array<float, 4> editArea(const UiItem* item) const;
  void endEditing(bool confirm);

  Runtime& runtime_;
  UiState& ui_;
  MotionHistory* history_;
  int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
  Touch touch_;
  AdTap adTap_ = AdTap::None;  // the press went down on the ad layer, here
  // Keys and stick: which steering keys are down (left, right, down, up) and the left stick.
  bool keys_[4] = {false, false, false, false};
  Vec2 stick_{0};
  bool keySteering_ = false;         // a drag made from the keys or the stick is held
  bool stickPushed_ = false;         // the stick is pushed out (the focus moved once for this push)
  std::array<float, 4> editArea_{};  // where the platform's input was last put over the field
};

}  // namespace mt::desktop
