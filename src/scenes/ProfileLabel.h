#pragma once
// A label that shows an integer of the player profile (the coin balance on the reward screen),
// read afresh every frame while it is shown, so a payout shows as soon as it is saved.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/Ui.h"

namespace mt::inspect {
struct ClassInfo;
}

class ProfileLabel : public mt::Behaviour {
 public:
  /// The profile key and the value it reads as when absent.
  std::string key;
  int fallback = 0;
  /// Text before the number.
  std::string prefix;
  mt::Ref<mt::Text> label;

  void update() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
