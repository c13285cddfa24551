#include "match/MatchEvents.h"

#include "villagers/npcController.h"

namespace match {

void EventQueue::listen(mt::Behaviour& owner, Reader reader) {
  listeners_.push_back({mt::Ref<mt::Behaviour>(owner), std::move(reader)});
}

void EventQueue::deliver() {
  // By index: a reader may push further events or add readers while it is told.
  for (size_t next = 0; next < pending_.size(); ++next) {
    const Event event = pending_[next];
    for (size_t i = 0; i < listeners_.size(); ++i) {
      const mt::Behaviour* owner = listeners_[i].owner.get();
      if (owner && !owner->isBeingDestroyed()) listeners_[i].reader(event);
    }
  }
  pending_.clear();
  std::erase_if(listeners_, [](const Listener& l) { return !l.owner; });
}

ObjectEaten meal(const mt::Object& eater, const mt::Object& meal, int points) {
  ObjectEaten e;
  e.eater = mt::Ref<mt::Object>(const_cast<mt::Object&>(eater));
  e.meal = mt::Ref<mt::Object>(const_cast<mt::Object&>(meal));
  e.points = points;
  e.where = meal.transform().position();
  e.byPlayer = eater.tag == "Player";
  if (meal.tag == "Buildings")
    e.kind = MealKind::Building;
  else if (meal.tag == "Enemy" || meal.tag == "Player")
    e.kind = MealKind::Animal;
  else if (meal.get<npcController>())
    e.kind = MealKind::Villager;
  else
    e.kind = MealKind::Pickup;
  return e;
}

}  // namespace match
