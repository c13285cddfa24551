#include "creatures/hitBox.h"

#include "creatures/ContentNames.h"
#include "creatures/health.h"
#include "creatures/xpAnimal.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"

using namespace mt;

void hitBox::start() {
  xpAnimal* owner = object().getInParent<xpAnimal>();
  _xpAnimal = Ref<xpAnimal>(owner);
  _ad = Ref<AudioSource>(owner ? owner->object().get<AudioSource>() : nullptr);
}

void hitBox::onTriggerEnter(Collider& other) {
  // A hit box with no creature record on or above it is a scene fault and bites nothing.
  xpAnimal* owner = _xpAnimal.get();
  if (!owner) return;
  Object& bitten = other.object();

  _damage = owner->level + owner->_damage - 1;
  if (bitten.tag == content::kTagBuildings && _explosion)
    instantiate(_explosion, transform().position(), identityRotation());
  if (bitten.tag == content::kTagEnemy || bitten.tag == content::kTagPlayer)
    if (xpAnimal* prey = bitten.get<xpAnimal>(); prey && prey->level < owner->level) {
      Debug::log("Animal Level " + std::to_string(prey->level));
      if (!prey->_isdead) match::push(match::bite(owner->object(), bitten));
      prey->TakeDamage(*owner);
    }
  // The crunch and the explosion come with every bite, whether or not the object survives.
  if (_ad && bitten.tag == content::kTagPickups) _ad->playOneShot(_crunch);
  health* h = bitten.get<health>();
  // Told before the damage, so a bite that brings the object down is heard before its fall.
  if (h && !h->isBeingDestroyed()) match::push(match::bite(owner->object(), bitten));
  if (h) h->TakeDamage(_damage, *owner);
}

const inspect::ClassInfo& hitBox::describe() {
  static const auto info =
      inspect::ClassBuilder<hitBox>("hitBox")
          .field("_damage", &hitBox::_damage)
          .field("_xpAnimal", &hitBox::_xpAnimal)
          .computed("_explosion",
                    [](const hitBox& h) {
                      return h._explosion ? inspect::Value::ofString(h._explosion.name())
                                          : inspect::Value::null();
                    })
          .computed("_crunch",
                    [](const hitBox& h) {
                      return h._crunch ? inspect::Value::ofString(h._crunch.name) : inspect::Value::null();
                    })
          .field("_ad", &hitBox::_ad)
          .build();
  return info;
}
