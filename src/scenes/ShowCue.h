#pragma once
// A cue that sounds when its object is shown: the countdown's numbers, the boxes that end a
// match, the new-best badge, a level-up, a rank reached. Heard at full wherever the listener is.
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"

class ShowCue : public mt::Behaviour {
 public:
  /// Played each time the object is shown.
  mt::AudioClip clip;
  /// Seconds after the showing (so two things shown at once are heard one after the other).
  float delay = 0;
  /// Another clip while the object's text reads exactly this ("GO" after the numbers).
  std::vector<std::pair<std::string, mt::AudioClip>> byText;

  void onActiveChanged(bool activeInHierarchy) override;

 private:
  mt::Routine PlayLater(mt::AudioClip chosen);
};
