#include "match/MatchEvents.h"

#include "creatures/ContentNames.h"
#include "villagers/npcController.h"

namespace match {

void EventQueue::listen(mt::Behaviour& owner, Reader reader) {
  listeners_.push_back({mt::Ref<mt::Behaviour>(owner), std::move(reader)});
}

void EventQueue::deliver() {
  // Most steps and frames have nothing to tell; readers gone meanwhile are dropped at the next
  // delivery that has something (they are never told anything).
  if (pending_.empty()) return;
  // By index: a reader may push further events or add readers while it is told.
  for (size_t next = 0; next < pending_.size(); ++next) {
    const Event event = pending_[next];
    for (size_t i = 0; i < listeners_.size(); ++i) {
      const mt::Behaviour* owner = listeners_[i].owner.get();
      if (owner && !owner->isBeingDestroyed()) listeners_[i].reader(event);
    }
  }
  // A burst (a whole crowd arriving in one frame) does not keep its room for good.
  constexpr size_t kKeptRoom = 256;
  if (pending_.capacity() > kKeptRoom)
    pending_ = std::vector<Event>();
  else
    pending_.clear();
  std::erase_if(listeners_, [](const Listener& l) { return !l.owner; });
}

MealKind kindOf(const mt::Object& object) {
  if (object.tag == content::kTagBuildings) return MealKind::Building;
  if (object.tag == content::kTagEnemy || object.tag == content::kTagPlayer) return MealKind::Animal;
  if (object.get<npcController>()) return MealKind::Villager;
  return MealKind::Pickup;
}

ObjectEaten meal(const mt::Object& eater, const mt::Object& meal, int points) {
  ObjectEaten e;
  e.eater = mt::Ref<mt::Object>(const_cast<mt::Object&>(eater));
  e.meal = mt::Ref<mt::Object>(const_cast<mt::Object&>(meal));
  e.points = points;
  e.where = meal.transform().position();
  e.byPlayer = eater.tag == content::kTagPlayer;
  e.kind = kindOf(meal);
  return e;
}

BiteLanded bite(const mt::Object& biter, const mt::Object& target) {
  BiteLanded b;
  b.biter = mt::Ref<mt::Object>(const_cast<mt::Object&>(biter));
  b.target = mt::Ref<mt::Object>(const_cast<mt::Object&>(target));
  b.kind = kindOf(target);
  b.where = target.transform().position();
  b.byPlayer = biter.tag == content::kTagPlayer;
  return b;
}

}  // namespace match
