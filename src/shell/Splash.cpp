/*
 * Starts one coroutine that splits the wait around showing the indicator, then loads scene 1.
 */
#include "shell/Splash.h"

#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"

void Splash::start() {
  startRoutine(WaitAndLoad());
}

mt::Routine Splash::WaitAndLoad() {
  // With the default of 2.5 this waits 2.3 s, so both waits together come to _waitTime.
  co_await mt::seconds(_waitTime - 0.2f);
  // An empty reference only skips the indicator.
  if (mt::Object* loading = _loading.get()) loading->setActive(true);
  co_await mt::seconds(0.2f);
  mt::Runtime::current().scenes().load(1);  // the game scene, as the restart after a match
}

const mt::inspect::ClassInfo& Splash::describe() {
  static const mt::inspect::ClassInfo info = mt::inspect::ClassBuilder<Splash>("Splash")
                                                 .field("_waitTime", &Splash::_waitTime)
                                                 .field("_loading", &Splash::_loading)
                                                 .build();
  return info;
}
