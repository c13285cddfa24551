/*
 * When an animal is eaten, its ring, labels, crown and threat marks go at once, while its body
 * stays for the death and then sinks out of sight. The sinking runs as a routine of this object,
 * one for each body.
 */
#include "hud/Remains.h"

#include "creatures/xpAnimal.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"

void Remains::awake() {
  match::listen(*this, [this](const match::Event& e) {
    const auto* eaten = std::get_if<match::AnimalEaten>(&e);
    if (!eaten) return;
    mt::Object* animal = eaten->animal.get();
    xpAnimal* rec = animal ? animal->get<xpAnimal>() : nullptr;
    if (!rec) return;
    if (mt::Image* ring = rec->_circle.get()) ring->object().setActive(false);
    mt::setActive(rec->_canvas, false);
    mt::setActive(rec->_crown, false);
    if (mt::Object* marks = animal->find("ThreatRing")) marks->setActive(false);
    if (mt::Object* body = animal->find("Body")) startRoutine(Sink(mt::Ref<mt::Object>(*body)));
  });
}

mt::Routine Remains::Sink(mt::Ref<mt::Object> body) {
  co_await mt::seconds(deathSeconds);
  for (float t = 0; t < sinkSeconds; t += mt::Time::deltaTime()) {
    mt::Object* b = body.get();
    // The body can be destroyed between frames, so it is looked up again on each one.
    if (!b) co_return;
    // Set from the elapsed time, not added to: halfway through, the body is half of sinkDepth
    // down.
    b->transform().setLocalPosition({0, -sinkDepth * t / sinkSeconds, 0});
    co_await mt::nextFrame();
  }
  mt::setActive(body, false);
}
