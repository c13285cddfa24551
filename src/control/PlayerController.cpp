/*
 * Turns the match state into motion for the player's animal: each frame `update` sets the body's
 * velocity from speed and level, or parks the body when no match is on. Touches are judged by
 * `bite::contact`, which may start a bite and a push-back as routines running beside the drive.
 * The routines report back to `update` and the contact test through the flags `eating`, `pushing`
 * and `changing`. `start` has to fetch the components before the rest can act.
 */
#include "control/PlayerController.h"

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

// Rises 6 degrees a level: level 3 gives 47, while level 8 would give 77 and is held at 75.
float PlayerController::viewThreshold(int level) {
  return clampf(35.f + 6.f * float(level - 1), 0.f, 75.f);
}

float PlayerController::viewTarget(int level) {
  return 25.f + 10.f * float(level - 1);  // no upper clamp: a fast climb can overshoot 85
}

void PlayerController::start() {
  _rb = Ref<RigidBody>(object().get<RigidBody>());
  _anim = Ref<Animator>(object().get<Animator>());
  _xpAnimal = Ref<xpAnimal>(object().get<xpAnimal>());
  // Equal to `viewThreshold(1)`; `update` tests with a strict less-than, so a level 1 animal
  // starts no widening.
  if (vcam) vcam->fieldOfView = 35;
}

void PlayerController::update() {
  Manager* manager = Manager::Instance.get();
  xpAnimal* record = _xpAnimal.get();
  if (!manager || !record) return;
  RigidBody* body = _rb.get();
  Animator* anim = _anim.get();

  bool running = manager->GameStart && !record->_isdead && manager->_timeStart && manager->_canmove;
  if (running) {
    if (body && body->isKinematic()) body->setKinematic(false);
    // The legs move for the eye only; stopping is told whether watched or not, so the flag reads
    // right once watched again.
    if (anim && Runtime::current().watched()) anim->setBool(content::kAnimWalking, true);
    // This replaces the whole velocity, so running it during a push-back would wipe out the throw.
    // With base speed 4 at level 3 the drive is 4 + 4 * 0.25 * 2 = 6.
    if (!pushing && body)
      body->setVelocity(transform().forward() * tuning::levelSpeed(record->_speed, record->level));
    if (!changing && vcam && vcam->fieldOfView < viewThreshold(record->level)) startRoutine(ChangeView());
    return;
  }
  // Only the menu and the match end park the animal; the countdown, the wait for the first drag
  // and a death leave the body as it is.
  if (!manager->GameStart && !manager->_timeStart && body && !body->isKinematic()) {
    body->setKinematic(true);
    body->setVelocity(Vec3(0));
    if (anim) anim->setBool(content::kAnimWalking, false);
  }
}

void PlayerController::onTriggerEnter(Collider& other) {
  Manager* manager = Manager::Instance.get();
  if (!manager || !manager->GameStart || !manager->_timeStart) return;
  const Object& o = other.object();
  if (o.tag == content::kTagEnemy) Debug::log(o.tag);
  bite::Contact c = bite::contact(o, _xpAnimal.get(), eating, {"Enemy"});
  if (c.eat) startRoutine(Eat());
  if (c.pushBack) startRoutine(PushBack());
}

Routine PlayerController::Eat() {
  // Not a coroutine itself: the event is pushed at the call, before the shared bite routine is
  // even created.
  match::push(match::BiteStarted{object()});
  return bite::eat(eating, _anim, _hitBox);
}

Routine PlayerController::PushBack() {
  return bite::pushBack(pushing, _rb, transform().forward());
}

Routine PlayerController::ChangeView() {
  changing = true;
  float timer = 0;
  co_await seconds(1.f);
  while (true) {
    if (timer > 1) {
      changing = false;
      co_return;
    }
    // The timer is both the clock and the blend factor. With 0.02 s frames, a lens at 35 and a
    // level 4 target of 55, the first pass covers 2% of the gap (35.4) and the second 4% of what
    // remains (about 36.2).
    timer += Time::deltaTime();
    // Each pass starts from the previous pass's angle, so the move eases out toward the target.
    if (VirtualCamera* cam = vcam.get()) {
      // Read anew on each pass, so a level gained during the easing moves the target at once.
      int level = _xpAnimal ? _xpAnimal->level : 1;
      cam->fieldOfView = lerpf(cam->fieldOfView, viewTarget(level), timer);
    }
    co_await endOfFrame();
  }
}

const inspect::ClassInfo& PlayerController::describe() {
  static const inspect::ClassInfo info = inspect::ClassBuilder<PlayerController>("PlayerController")
                                             .field("_rb", &PlayerController::_rb)
                                             .field("_anim", &PlayerController::_anim)
                                             .field("_hitBox", &PlayerController::_hitBox)
                                             .field("_xpAnimal", &PlayerController::_xpAnimal)
                                             .field("vcam", &PlayerController::vcam)
                                             .field("eating", &PlayerController::eating)
                                             .field("changing", &PlayerController::changing)
                                             .field("pushing", &PlayerController::pushing)
                                             .build();
  return info;
}
