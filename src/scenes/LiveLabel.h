#pragma once
// A label whose text is worked out afresh every frame while it is shown (the name of the skin
// on show in the shop, the rank named on the rank-reached notice).
#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/Ui.h"

namespace mt::inspect {
struct ClassInfo;
}

class LiveLabel : public mt::Behaviour {
 public:
  /// The label to fill.
  mt::Ref<mt::Text> label;
  /// Gives the text; an empty function leaves the label as it is.
  std::function<std::string()> source;

  void update() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
