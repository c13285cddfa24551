/*
 * Pulls the label's text from a callback on each update.
 */
#include "scenes/LiveLabel.h"

#include "platform/inspect/Inspect.h"

void LiveLabel::update() {
  // Calling an empty std::function would throw.
  if (mt::Text* t = label.get(); t && source) t->text = source();
}

const mt::inspect::ClassInfo& LiveLabel::describe() {
  // Built once, on the first call.
  static const mt::inspect::ClassInfo info =
      mt::inspect::ClassBuilder<LiveLabel>("LiveLabel").field("label", &LiveLabel::label).build();
  return info;
}
