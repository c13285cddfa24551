#pragma once
// What the player eats pays points the player sees: a "+N" rises over the bite and fades.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

/// On the player's animal: each rise of its points while the match runs shows a "+N" pop-up (N
/// the points just earned) at its bite, built from `popup` (a world canvas with a label).
class PointsPopups : public mt::Behaviour {
 public:
  /// The pop-up: a world canvas whose first label gets the text.
  mt::Template popup;
  /// Where over the animal's bite the pop-up starts (world units up).
  float height = 1.5f;

  void start() override;
  void update() override;

 private:
  int seen_ = 0;  // the points already shown
};

/// A pop-up rising at `speed` world units a second for `lifetime` seconds, fading as it goes;
/// then it removes itself.
class RisingLabel : public mt::Behaviour {
 public:
  float lifetime = 0.9f;
  float speed = 2.2f;

  void update() override;

 private:
  float age_ = 0;
};
