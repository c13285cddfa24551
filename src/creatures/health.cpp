#include "creatures/health.h"

#include "creatures/ContentNames.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"

using namespace mt;

void health::start() {
  _currenthealth = _totalhealth;
  if (_fillbar) UpdateUI();
}

void health::UpdateUI() {
  if (!_fillbar) return;
  float total = float(_totalhealth);
  _fillbar->fillAmount = total > 0 ? clampf(float(_currenthealth), 0.f, total) / total : 0.f;
}

void health::TakeDamage(int d, xpAnimal& biter) {
  // An object already bitten to zero stays in the scene until the frame ends; two hit boxes (or
  // two colliders of one object) may still reach it in the same step. Only the first killing
  // bite pays and removes it; later ones do nothing at all.
  if (isBeingDestroyed()) return;

  _currenthealth -= d;
  if (_currenthealth <= 0) {
    biter.points += _totalhealth;  // the full health, however much the last bite dealt
    match::push(match::meal(biter.object(), object(), _totalhealth));
    Vec3 where = transform().position();
    destroy(object());
    // Objects destroyed far from the player make no effect.
    Manager* m = Manager::Instance.get();
    Object* player = m ? m->_Player.get() : nullptr;
    if (_deathParticle && player && glm::distance(where, player->transform().position()) < 10.f)
      instantiate(_deathParticle, where, identityRotation());
  }
  if (_fillbar) UpdateUI();
}

const inspect::ClassInfo& health::describe() {
  static const auto info = inspect::ClassBuilder<health>("health")
                               .field("_currenthealth", &health::_currenthealth)
                               .field("_totalhealth", &health::_totalhealth)
                               .field("_fillbar", &health::_fillbar)
                               .computed("_deathParticle",
                                         [](const health& h) {
                                           return h._deathParticle
                                                      ? inspect::Value::ofString(h._deathParticle.name())
                                                      : inspect::Value::null();
                                         })
                               .op("UpdateUI", &health::UpdateUI)
                               .build();
  return info;
}
