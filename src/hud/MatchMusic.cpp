/*
 * Chooses the song anew each frame from the manager's state.
 */
#include "hud/MatchMusic.h"

#include "match/Manager.h"

void MatchMusic::update() {
  const Manager* m = Manager::Instance.get();
  if (!m) return;
  // Once true it stays true, even if GameStart is cleared later.
  started_ = started_ || m->GameStart;
  const bool over = m->_gameOverBox && m->_gameOverBox->activeInHierarchy();
  const mt::AudioClip& now = !started_ || over ? menu : m->_t <= finaleSeconds ? finale : match;
  mt::AudioSystem::current().playMusic(now);
}
