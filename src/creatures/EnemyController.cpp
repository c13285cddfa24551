/*
 * Walks an opponent along its own forward axis in the physics step, while the `changeDirection`
 * routine turns it from time to time; the two share nothing but the transform. Contacts go through
 * `bite::contact` and may start the bite and the push-back, whose `pushing` flag suspends the
 * walk. `start` fetches the components and launches the turning, which lasts until the opponent
 * dies.
 */
#include "creatures/EnemyController.h"

#include "creatures/AnimalTuning.h"
#include "creatures/Bite.h"
#include "creatures/ContentNames.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"
#include "platform/physics/Collider.h"

using namespace mt;

namespace {
// The null tests stand first because the later ones read through both pointers. Walking and biting
// share this gate, so a touch made while the opponent is halted starts nothing.
bool isActive(const Manager* manager, const xpAnimal* record) {
  return manager && record && manager->GameStart && !record->_isdead && manager->_timeStart;
}
}  // namespace

void EnemyController::start() {
  _rb = Ref<RigidBody>(object().get<RigidBody>());
  _anim = Ref<Animator>(object().get<Animator>());
  _xpAnimal = Ref<xpAnimal>(object().get<xpAnimal>());
  startRoutine(changeDirection());
}

void EnemyController::fixedUpdate() {
  const xpAnimal* record = _xpAnimal.get();
  RigidBody* body = _rb.get();
  Animator* anim = _anim.get();
  if (isActive(Manager::Instance.get(), record)) {
    if (body && body->isKinematic()) body->setKinematic(false);
    // The legs move for the eye only; stopping is told whether watched or not, so the flag reads
    // right once watched again.
    if (anim && Runtime::current().watched()) anim->setBool(content::kAnimWalking, true);
    if (pushing) return;  // the push-back impulse keeps the body's velocity
    if (body) body->setVelocity(transform().forward() * tuning::levelSpeed(record->_speed, record->level));
    return;
  }
  // Reached whenever a condition of `isActive` fails. The kinematic test lets the parking run once
  // per halt instead of in each step.
  if (body && !body->isKinematic()) {
    body->setKinematic(true);
    body->setVelocity(Vec3(0));
    if (anim) anim->setBool(content::kAnimWalking, false);
  }
}

Routine EnemyController::changeDirection() {
  while (true) {
    if (!_xpAnimal || _xpAnimal->_isdead) co_return;
    // Only the start of the match matters here: opponents turn during the countdown as well.
    const Manager* manager = Manager::Instance.get();
    // Sampled before the pause: a match that starts 1 s into a 4 s pause brings no turn at its
    // end, and the first one comes after the following pause.
    bool started = manager && manager->GameStart;
    co_await seconds(Random::range(1.5f, 5.f));
    if (started) {
      float a = Random::range(-1.01f, 1.01f);
      float b = Random::range(-1.01f, 1.01f);
      Transform& tr = transform();
      // Only the direction of (a, b) counts, not its length: 0.5 and 0.5 give the same diagonal
      // heading as 1 and 1. The zero height keeps the animal upright, so its forward drive stays
      // horizontal.
      tr.lookAt(tr.position() + Vec3(10 * a, 0, 10 * b), kUp);
    }
  }
}

void EnemyController::onTriggerEnter(Collider& other) {
  const xpAnimal* mine = _xpAnimal.get();
  if (!isActive(Manager::Instance.get(), mine)) return;
  // Both tags count as rivals, so opponents bite one another as well as the player, given a lower
  // level.
  bite::Contact c = bite::contact(other.object(), mine, eating, {"Enemy", "Player"});
  if (c.eat) startRoutine(Eat());
  if (c.pushBack) startRoutine(PushBack());
}

Routine EnemyController::Eat() {
  match::push(match::BiteStarted{object()});
  return bite::eat(eating, _anim, _hitBox);
}

Routine EnemyController::PushBack() {
  // The heading is taken at the call and passed by value, so the throw goes straight back along it
  // even if `changeDirection` turns the animal meanwhile.
  return bite::pushBack(pushing, _rb, transform().forward());
}

const inspect::ClassInfo& EnemyController::describe() {
  static const inspect::ClassInfo info = inspect::ClassBuilder<EnemyController>("EnemyController")
                                             .field("_rb", &EnemyController::_rb)
                                             .field("_anim", &EnemyController::_anim)
                                             .field("_hitBox", &EnemyController::_hitBox)
                                             .field("_xpAnimal", &EnemyController::_xpAnimal)
                                             .field("_body", &EnemyController::_body)
                                             .field("eating", &EnemyController::eating)
                                             .field("pushing", &EnemyController::pushing)
                                             .build();
  return info;
}
