#pragma once
// A building shows what the bites have done to it: while it is being bitten, and for a moment
// after, its health bar stands over it, and each bite leaves it leaning a little further,
// sagging a little lower and cracked a little more, so that the last bites look like the last.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

class BuildingDamage : public mt::Behaviour {
 public:
  /// Seconds the bar stays up after the last bite.
  float barSeconds = 1.5f;
  /// At no health left: the lean (degrees) and the share of its height it has sagged.
  float fullLean = 6, fullSag = 0.18f;

  void awake() override;
  void update() override;

 private:
  struct Bitten {
    mt::Ref<mt::Object> building;
    double until;
  };
  void bitten(mt::Object& building);
  std::vector<Bitten> shown_;
};
