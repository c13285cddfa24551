#include "scenes/ProfileLabel.h"

#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"

void ProfileLabel::update() {
  if (mt::Text* t = label.get()) t->text = prefix + std::to_string(mt::Prefs::getInt(key, fallback));
}

const mt::inspect::ClassInfo& ProfileLabel::describe() {
  static const mt::inspect::ClassInfo info = mt::inspect::ClassBuilder<ProfileLabel>("ProfileLabel")
                                                 .field("key", &ProfileLabel::key)
                                                 .field("fallback", &ProfileLabel::fallback)
                                                 .field("prefix", &ProfileLabel::prefix)
                                                 .field("label", &ProfileLabel::label)
                                                 .build();
  return info;
}

namespace {
const bool registered = (mt::inspect::Registry::instance().add(ProfileLabel::describe()), true);
}
