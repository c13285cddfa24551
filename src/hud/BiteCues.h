#pragma once
// The sounds of eating, read from the match events: each kind of bite has its own family of
// takes (a villager's gulp, a crate's crack, a wall's thud, an animal's chomp), a building's fall
// its own crash. Takes follow one another without repeating, and a family heard more than three
// times within five seconds goes on more quietly, so a feeding frenzy never drills one sound.
#include <array>
#include <deque>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"

namespace match {
struct BiteLanded;
struct ObjectEaten;
}  // namespace match

class BiteCues : public mt::Behaviour {
 public:
  /// One family of takes, played in turn.
  struct Family {
    std::vector<mt::AudioClip> takes;
  };
  /// Bites by kind of meal (villager, pickup, building, animal), and a building's fall.
  Family villager, pickup, building, animal, fall;
  /// Plays of one family heard at full within `window` seconds; those beyond are `quieter`.
  int fullPlays = 3;
  float window = 5;
  float quieter = 0.35f;

  void awake() override;

 private:
  struct Heard {
    std::deque<double> times;  // game seconds of the recent plays at full level
    size_t next = 0;           // the take after the last one played
  };
  void play(Family& family, Heard& heard, const mt::Object& from);
  std::array<Heard, 5> heard_;
};
