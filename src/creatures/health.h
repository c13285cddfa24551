#pragma once
// Hit points of a destructible object (villagers, pickups, buildings). The bite that brings it
// to zero removes it and pays its full health to the biter.
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"

class xpAnimal;

class health : public mt::Behaviour {
 public:
  /// Remaining hit points; whole at first frame, may go below zero.
  int _currenthealth = 1;
  /// Full hit points, at least 1; also the points its destroyer earns.
  int _totalhealth = 1;
  /// Health bar (optional).
  mt::Ref<mt::Image> _fillbar;
  /// Effect copied where the object is destroyed, when the player is near (optional).
  mt::Template _deathParticle;

  void start() override;

  /// A bite of `d` by `xpAnimal`; the killing bite pays and removes the object.
  void TakeDamage(int d, xpAnimal& xpAnimal);
  /// The bar shows the health left, empty when it is below zero.
  void UpdateUI();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
