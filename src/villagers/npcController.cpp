#include "villagers/npcController.h"

#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"

using namespace mt;

void npcController::start() {
  match::push(match::VillagerArrived{});
  _rb = Ref<RigidBody>(object().get<RigidBody>());
  walk();
  startRoutine(changeDirection());
}

void npcController::walk() {
  // Villagers always walk: in the menu, during the countdown and after the match. The body keeps
  // the pace between turns, whatever bumps into it.
  if (RigidBody* body = _rb.get()) body->holdVelocity(transform().forward() * _playerSpeed);
}

void npcController::turn() {
  // Drawn from a square, so diagonal headings come up a little more often.
  float a = Random::range(-1.01f, 1.01f);
  float b = Random::range(-1.01f, 1.01f);
  Transform& tr = transform();
  tr.lookAt(tr.position() + Vec3(a * 10, 0, b * 10), kUp);
  walk();
}

Routine npcController::changeDirection() {
  // One wait and the turn as a function of its own: all that a routine holds across its waits
  // lives in every villager's frame.
  while (true) {
    co_await seconds(Random::range(1.f, 2.5f));
    turn();
  }
}

const inspect::ClassInfo& npcController::describe() {
  static const inspect::ClassInfo info =
      inspect::ClassBuilder<npcController>("npcController")
          .field("_rb", &npcController::_rb)
          .field("_playerSpeed", &npcController::_playerSpeed, &npcController::walk)
          .build();
  return info;
}
