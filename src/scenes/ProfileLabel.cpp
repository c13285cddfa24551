/*
 * Puts a prefix and a profile integer into a text each frame, and lists the fields it exposes for
 * inspection by name.
 */
#include "scenes/ProfileLabel.h"

#include "platform/inspect/Inspect.h"
#include "progression/Profile.h"

void ProfileLabel::update() {
  // With no text bound, the profile is not read.
  if (mt::Text* t = label.get())
    t->text = prefix + std::to_string(profile::NamedIntKey{key, fallback}.read());
}

const mt::inspect::ClassInfo& ProfileLabel::describe() {
  // Built on the first call; later calls return the same object.
  static const mt::inspect::ClassInfo info = mt::inspect::ClassBuilder<ProfileLabel>("ProfileLabel")
                                                 .field("key", &ProfileLabel::key)
                                                 .field("fallback", &ProfileLabel::fallback)
                                                 .field("prefix", &ProfileLabel::prefix)
                                                 .field("label", &ProfileLabel::label)
                                                 .build();
  return info;
}
