#include "hud/BiteCues.h"

#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"

void BiteCues::awake() {
  match::listen(*this, [this](const match::Event& e) {
    if (const auto* b = std::get_if<match::BiteLanded>(&e)) {
      const mt::Object* from = b->target.get() ? b->target.get() : b->biter.get();
      if (!from) return;
      switch (b->kind) {
        case match::MealKind::Villager:
          return play(villager, heard_[0], *from);
        case match::MealKind::Pickup:
          return play(pickup, heard_[1], *from);
        case match::MealKind::Building:
          return play(building, heard_[2], *from);
        case match::MealKind::Animal:
          return play(animal, heard_[3], *from);
      }
    } else if (const auto* meal = std::get_if<match::ObjectEaten>(&e)) {
      if (meal->kind == match::MealKind::Building)
        if (const mt::Object* fallen = meal->meal.get()) play(fall, heard_[4], *fallen);
    }
  });
}

void BiteCues::play(Family& family, Heard& heard, const mt::Object& from) {
  if (family.takes.empty()) return;
  const double now = mt::Runtime::current().time();
  while (!heard.times.empty() && heard.times.front() <= now - double(window)) heard.times.pop_front();
  mt::AudioClip clip = family.takes[heard.next % family.takes.size()];
  // The next take steps on by one or two, so neither a take nor a pattern of takes repeats.
  heard.next += 1 + (heard.times.size() % 2);
  const bool often = int(heard.times.size()) >= fullPlays;
  if (often) clip.volume *= quieter;
  mt::AudioSystem& mix = mt::AudioSystem::current();
  mix.play(clip, from, true);
  // Only what is heard near full counts: bites across the town are quiet anyway.
  if (!often && !mix.played().empty() && mix.played().back().volume >= 0.5f * clip.volume)
    heard.times.push_back(now);
}
