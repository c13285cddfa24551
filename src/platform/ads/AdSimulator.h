#pragma once
// Published handle on the simulated ad networks, for automation scripts and designers:
//
//   {"cmd":"set","behaviour":"AdSimulator","field":"autoClose","value":false}
//   {"cmd":"call","behaviour":"AdSimulator","op":"SkipAd"}
//
// Its fields are the networks' own settings (class-wide: every copy shows the same values);
// its operations act on the ad on top of the screen.
#include "platform/core/Behaviour.h"

namespace mt::inspect {
struct ClassInfo;
}

namespace mt {

class AdSimulator : public Behaviour {
 public:
  /// Closes the ad on top (a video counts as skipped).
  void CloseAd();
  /// Skips the video on top (an interstitial just closes).
  void SkipAd();
  /// Plays the ad on top to its end (a video counts as finished).
  void FinishAd();
  /// Taps the ad on top.
  void ClickAd();
  /// The next load request of any network fails.
  void FailNextLoad();

  static const inspect::ClassInfo& describe();
  const inspect::ClassInfo* classInfo() const override { return &describe(); }
};

}  // namespace mt
