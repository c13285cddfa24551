#pragma once
// The bottle shop of the menu. For now it only holds the two boosts armed for the next match,
// which the match manager applies at the start; the shop screen comes later.
#include "platform/core/Behaviour.h"
#include "platform/inspect/Inspect.h"

class PowerupManager : public mt::Behaviour {
 public:
  /// The damage bottle is armed for the next match start. False at program start; kept across
  /// scene loads.
  static bool _dmgBoost;
  /// The speed bottle is armed for the next match start. False at program start; kept across
  /// scene loads.
  static bool _speedBoost;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
