#pragma once
// The pause of a match: the pause button in the match HUD stops game time (the timer, routines,
// physics and spawning stand still) and shows the pause panel with resume, settings and restart.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/inspect/Inspect.h"

namespace mt {
class Runtime;
}

class PauseMenu : public mt::Behaviour {
 public:
  /// The pause button of the match HUD; hidden while paused.
  mt::Ref<mt::Object> _pauseButton;
  /// The pause panel: resume, settings, restart.
  mt::Ref<mt::Object> _pausePanel;
  /// The settings panel the settings control opens (optional: without one the control hides).
  mt::Ref<mt::Object> _settingsPanel;
  /// The settings control of the pause panel.
  mt::Ref<mt::Object> _settingsButton;

  void start() override;
  void onDestroy() override;

  /// Stops game time and shows the pause panel; only while a match is under way. The steering
  /// hint steps aside while the panel is up, so that the panel reads on its own.
  void Pause();
  /// Hides the pause panel (and settings) and lets game time run again; a steering hint the pause
  /// put aside comes back, to stay until the first drag as before.
  void Resume();
  /// Opens the settings panel over the pause panel.
  void Settings();
  /// Leaves the match for the main menu: a fresh load of the game scene, no rewards.
  void Restart();
  /// Back, Esc or a gamepad's Start: pauses a running match, or resumes a paused one.
  void Toggle();

  bool isPaused() const;

  /// The back key as a front end reports it: toggles the scene's pause menu, if it has one.
  /// Told to the runtime's input listener first, so a recording keeps it.
  static void backKey(mt::Runtime& runtime);
  /// The window went to the background: pauses a running match. Told to the listener too.
  static void windowAway(mt::Runtime& runtime);

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  bool hidHint_ = false;  // the hint was up when the match paused
};
