/*
 * Plays an optional sound, then waits in a routine before destroying its own object.
 */
#include "scenes/EffectLifetime.h"

#include "platform/inspect/Inspect.h"

void EffectLifetime::start() {
  // Without a clip or an AudioSource the copy stays silent, but its removal is still scheduled.
  if (sound)
    if (auto* source = object().get<mt::AudioSource>()) source->playOneShot(sound);
  startRoutine(End());
}

mt::Routine EffectLifetime::End() {
  co_await mt::seconds(lifetime);
  mt::destroy(object());
}

const mt::inspect::ClassInfo& EffectLifetime::describe() {
  static const mt::inspect::ClassInfo info = mt::inspect::ClassBuilder<EffectLifetime>("EffectLifetime")
                                                 .field("lifetime", &EffectLifetime::lifetime)
                                                 .build();
  return info;
}
