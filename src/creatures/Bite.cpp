/*
 * Decides what a touch starts, and runs the bite and the push-back as timed routines. Both hold
 * the caller's flag by reference, so the controller can see their state while they wait.
 */
#include "creatures/Bite.h"

#include "creatures/AnimalTuning.h"
#include "creatures/ContentNames.h"
#include "creatures/xpAnimal.h"

namespace bite {

Contact contact(const mt::Object& other, const xpAnimal* mine, bool eating,
                std::initializer_list<std::string_view> rivals) {
  Contact c;
  for (std::string_view tag : rivals) {
    if (other.tag != tag) continue;
    const xpAnimal* theirs = other.get<xpAnimal>();
    // Strictly lower: an animal of equal level is not bitten.
    c.eat = mine && theirs && theirs->level < mine->level;
    return c;
  }
  if ((other.tag == content::kTagPickups || other.tag == content::kTagBuildings) && !eating) {
    c.eat = true;
    c.pushBack = other.tag == content::kTagBuildings;
  }
  return c;
}

mt::Routine eat(bool& eating, mt::Ref<mt::Animator> anim, mt::Ref<mt::Object> hitBox) {
  eating = true;
  if (mt::Animator* a = anim.get()) a->setTrigger(content::kAnimAttack);
  co_await mt::seconds(tuning::kWindUpSeconds);
  if (mt::Object* box = hitBox.get()) box->setActive(true);
  co_await mt::seconds(tuning::kHitSeconds);
  // With overlapping bites the first to finish closes the hit box for all of them.
  if (mt::Object* box = hitBox.get()) box->setActive(false);
  eating = false;
}

mt::Routine pushBack(bool& pushing, mt::Ref<mt::RigidBody> body, mt::Vec3 forward) {
  pushing = true;
  if (mt::RigidBody* rb = body.get()) {  // gone once the animal has died
    // Stopped first, so the throw does not depend on the walking speed; in the other order the
    // reset would erase the impulse. A 40 kg body leaves at 800 / 40 = 20 units per second.
    rb->setVelocity(mt::Vec3(0));
    rb->addImpulse(forward * -tuning::kPushImpulse);
  }
  co_await mt::seconds(tuning::kPushSeconds);
  pushing = false;
}

}  // namespace bite
