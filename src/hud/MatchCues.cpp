#include "hud/MatchCues.h"

#include "match/MatchEvents.h"

void MatchCues::awake() {
  match::listen(*this, [this](const match::Event& e) {
    if (const auto* t = std::get_if<match::CountdownTick>(&e)) {
      tick(*t);
    } else if (const auto* grown = std::get_if<match::LevelReached>(&e)) {
      if (grown->player) play(levelUp, levelUpNotice);  // an opponent's level is not the player's news
    } else if (const auto* stop = std::get_if<match::MatchStopped>(&e)) {
      stopped(*stop);
    } else if (const auto* meal = std::get_if<match::ObjectEaten>(&e)) {
      // The player feels what it brings down (a villager, a crate, a building), in the step it falls.
      if (meal->byPlayer && meal->kind != match::MealKind::Animal) mt::Haptics::vibrate();
    }
  });
}

void MatchCues::tick(const match::CountdownTick& t) {
  play(t.left > 0 ? beep : go, countdown);
}

void MatchCues::stopped(const match::MatchStopped& stop) {
  if (stop.reason == match::MatchStopped::Reason::TimeUp)
    play(timeUp, timeUpBox);
  else
    play(eaten, eatenBox);
}

void MatchCues::play(const mt::AudioClip& clip, const mt::Ref<mt::Object>& from) {
  if (const mt::Object* source = from.get(); source && clip)
    mt::AudioSystem::current().play(clip, *source, false);
}
