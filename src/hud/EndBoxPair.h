#pragma once
// The you-died and time-up boxes stand side by side when both are up (the player was eaten and
// then the time ran out): each keeps its own continue control and neither covers the other. On
// a screen too narrow for two boxes of their designed width they narrow, their captions smaller.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

/// Lays out the two end boxes; a box shown alone keeps its designed place and size.
class EndBoxPair : public mt::Behaviour {
 public:
  EndBoxPair() { layoutWhilePaused = true; }  // the boxes follow a turn of the screen while paused
  /// The box on the left and the box on the right, children of the backdrop, centred on the
  /// screen as designed.
  mt::Ref<mt::Object> left, right;
  /// Shown while either box is (by its own flag: a box shown under a hidden backdrop counts).
  mt::Ref<mt::Object> backdrop;
  /// Gap between the boxes and to the screen's sides, reference pixels.
  float gap = 24;

  void update() override;

 private:
  struct Designed {
    mt::Ref<mt::Object> object;
    mt::Vec2 size;
    float fontSize;  // 0 for what holds no text
  };
  void remember();
  void apply(float width, float shift);

  std::vector<Designed> designed_;  // both boxes and their children, as built
  float width_ = 0;                 // designed width of a box
  mt::Vec2 applied_{-1, 0};         // box width and sideways shift now applied (-1: none yet)
};
