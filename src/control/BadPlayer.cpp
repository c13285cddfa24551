/*
 * Looks up the object's Animator once at start and registers the three references, the private one
 * included, for inspection.
 */
#include "control/BadPlayer.h"

#include "platform/inspect/Inspect.h"

using namespace mt;

void BadPlayer::start() {
  anim = Ref<Animator>(object().get<Animator>());
}

const inspect::ClassInfo& BadPlayer::describe() {
  // Built on the first call, then shared by all instances.
  static const inspect::ClassInfo info = inspect::ClassBuilder<BadPlayer>("BadPlayer")
                                             .field("ball", &BadPlayer::ball)
                                             .field("r_hand", &BadPlayer::r_hand)
                                             .field("anim", &BadPlayer::anim)
                                             .build();
  return info;
}
