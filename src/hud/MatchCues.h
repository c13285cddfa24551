#pragma once
// The interface's cues for what happens in a match, read from the match events: the countdown's
// beeps and its "GO", the player's level-ups and the boxes that stop the match, heard at full
// wherever the listener is, each from the HUD object that shows the news; and a buzz for each
// object the player brings down.
#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

namespace match {
struct CountdownTick;
struct MatchStopped;
}  // namespace match

class MatchCues : public mt::Behaviour {
 public:
  /// The countdown's label: each number beeps from it, and "GO" has its own clip.
  mt::Ref<mt::Object> countdown;
  mt::AudioClip beep, go;
  /// The player's level-up notice.
  mt::Ref<mt::Object> levelUpNotice;
  mt::AudioClip levelUp;
  /// The box shown when the timer runs out, and the one shown when the player is eaten.
  mt::Ref<mt::Object> timeUpBox, eatenBox;
  mt::AudioClip timeUp, eaten;

  void awake() override;

 private:
  void tick(const match::CountdownTick& tick);
  void stopped(const match::MatchStopped& stop);
  static void play(const mt::AudioClip& clip, const mt::Ref<mt::Object>& from);
};
