#pragma once
// The music follows the match: the menu's song until the start, the match's song from then on,
// its rising finale for the last seconds and the time-up, and the menu's song again at the
// match end.
#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"

class MatchMusic : public mt::Behaviour {
 public:
  mt::AudioClip menu, match, finale;
  /// Seconds left on the match timer when the finale takes over.
  float finaleSeconds = 30;

  void update() override;

 private:
  bool started_ = false;  // the match of this scene has been started
};
