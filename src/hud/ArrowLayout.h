#pragma once
// The edge arrows keep clear of the HUD: where the arrow rule puts an arrow at the screen's edge
// (up to 480 and 900 reference pixels from the centre), it is drawn at the same place on the edge
// of the room the HUD and the banner leave, and arrows that would sit on one another are spread
// along that edge (a top or bottom row too full for them passes the ones at its ends down the
// sides). Along the top, each arrow rises to the panels over its own stretch of the edge.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

namespace mt {
class RectTransform;
}

/// Moves shown arrows by their layout offset only: the positions the arrow rule sets stay as set.
class ArrowLayout : public mt::Behaviour {
 public:
  ArrowLayout() { layoutWhilePaused = true; }  // the arrows follow a turn of the screen while paused
  /// The edge arrows, children of one full-screen group.
  std::vector<mt::Ref<mt::Object>> arrows;
  /// HUD panels along the top that the arrows keep below (shown or not, so arrows do not jump).
  std::vector<mt::Ref<mt::Object>> keepBelow;
  /// Room kept free at the bottom (the banner's strip), reference pixels on a canvas 1920 high;
  /// it grows with a taller canvas, as the banner does (a share of the screen's height).
  float bottomRoom = 170;
  /// Gap to the edges and to the panels, reference pixels.
  float margin = 10;

  void update() override;

  /// A run of arrows that touch along one edge, moved as one.
  struct Run {
    size_t first, count;
    float sum;  // of each member's wish less its place in the run
    float start;
  };

 private:
  struct Placed {
    mt::RectTransform* rect;
    mt::Vec2 at;  // centre, reference pixels of the canvas
  };
  // Lists kept from frame to frame, so that laying the arrows out allocates nothing.
  std::vector<Placed> shown_;
  std::vector<Placed*> edges_[4];
  std::vector<float*> along_;
  std::vector<Run> runs_;
};
