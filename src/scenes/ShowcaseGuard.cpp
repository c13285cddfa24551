/*
 * Holds its object at the player's position on each physics step, and destroys it once the match
 * has started.
 */
#include "scenes/ShowcaseGuard.h"

#include "match/Manager.h"
#include "platform/inspect/Inspect.h"

void ShowcaseGuard::fixedUpdate() {
  Manager* m = Manager::Instance.get();
  if (!m) return;  // the manager registers at the end of its first frame
  if (m->GameStart) {
    mt::destroy(object());
    return;
  }
  // Without a player the object stays where it is.
  if (mt::Object* player = m->_Player.get()) object().transform().setPosition(player->transform().position());
}

const mt::inspect::ClassInfo& ShowcaseGuard::describe() {
  static const mt::inspect::ClassInfo info =
      mt::inspect::ClassBuilder<ShowcaseGuard>("ShowcaseGuard").build();
  return info;
}
