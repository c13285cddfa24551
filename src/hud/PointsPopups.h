#pragma once
// What the player eats pays points the player sees: a "+N" rises over the bite and fades.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

/// On the player's animal: the meals it eats while the match runs show a "+N" pop-up at its bite
/// (N the points the frame's meals paid), built from `popup` (a world canvas with a label). Meals
/// that follow within `mergeSeconds` of the last pop-up add to it instead of starting another one
/// over it, so quick meals read as one growing sum, never as numbers on top of each other.
class PointsPopups : public mt::Behaviour {
 public:
  /// The pop-up: a world canvas whose first label gets the text.
  mt::Template popup;
  /// Where over the animal's bite the pop-up starts (world units up).
  float height = 1.5f;
  /// A meal this soon after the last pop-up was shown or grew adds to it (seconds).
  float mergeSeconds = 0.45f;

  void start() override;
  void update() override;

 private:
  int earned_ = 0;            // points paid by meals since the last pop-up
  mt::Ref<mt::Object> last_;  // the last pop-up, while it lives
  int lastTotal_ = 0;         // the points it shows
  double lastAt_ = -1e9;      // game time it was shown or last grew
};

/// A pop-up rising at `speed` world units a second for `lifetime` seconds, fading as it goes;
/// then it removes itself.
class RisingLabel : public mt::Behaviour {
 public:
  float lifetime = 0.9f;
  float speed = 2.2f;

  void update() override;
  /// Brought back to full: a pop-up that has just grown is read again from the start.
  void renew() { age_ = 0; }

 private:
  float age_ = 0;
};
