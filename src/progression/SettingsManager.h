#pragma once
// The settings panel: sound effects, music and vibration, each switched on or off at once and
// kept in the profile. The engine's mix is told the stored choice as the scene opens.
#include "platform/core/Behaviour.h"
#include "platform/ui/Ui.h"

namespace mt::inspect {
struct ClassInfo;
}

class SettingsManager : public mt::Behaviour {
 public:
  /// The panel; opened from the menu (and the pause panel), closed by its back control.
  mt::Ref<mt::Object> _settingsPanel;
  /// Captions of the three switches, reading "ON" or "OFF".
  mt::Ref<mt::Text> _sfxText;
  mt::Ref<mt::Text> _musicText;
  mt::Ref<mt::Text> _vibrationText;
  /// Caption of the reduced-motion switch ("ON" while motion is reduced).
  mt::Ref<mt::Text> _motionText;
  /// Tint of a switch's button while on and while off.
  mt::Color onColor{0.36f, 0.67f, 0.96f, 1};
  mt::Color offColor{0.45f, 0.45f, 0.5f, 1};

  /// Hands the stored choice to the mix before anything plays.
  void awake() override;
  void start() override;

  void OpenSettings();
  void CloseSettings();
  void ToggleSfx();
  void ToggleMusic();
  void ToggleVibration();
  void ToggleReducedMotion();
  /// The player asked for less motion on screen (no shake, gentler pop-ups).
  static bool reducedMotion();
  /// The mix and the captions from the profile.
  void Apply();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  void caption(const mt::Ref<mt::Text>& label, bool on) const;
};
