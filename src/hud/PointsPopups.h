#pragma once
// What the player eats pays points the player sees: a "+N" rises over the bite and fades.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

/// On the player's animal: the meals it eats while the match runs show a "+N" pop-up at its bite
/// (N the points the frame's meals paid), built from `popup` (a world canvas with a label).
class PointsPopups : public mt::Behaviour {
 public:
  /// The pop-up: a world canvas whose first label gets the text.
  mt::Template popup;
  /// Where over the animal's bite the pop-up starts (world units up).
  float height = 1.5f;

  void start() override;
  void update() override;

 private:
  int earned_ = 0;  // points paid by meals since the last pop-up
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
