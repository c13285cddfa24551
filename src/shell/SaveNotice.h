#pragma once
// The notice that the player's progress is not being kept: the first failed save of the profile
// in a run (a full disk, a read-only folder, a profile that could not be opened) shows it for a
// few seconds, once, so the game plays on but never lets a lost reward pass unsaid. It stands
// near the top, at the highest place where it covers nothing the screens show (the HUD's
// panels, the menu's controls, the banner).
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/Ui.h"

namespace mt::inspect {
struct ClassInfo;
}

class SaveNotice : public mt::Behaviour {
 public:
  /// The notice box, hidden until a save fails.
  mt::Ref<mt::Object> box;
  /// Its text: what failed, as the profile store says it.
  mt::Ref<mt::Text> label;
  /// Seconds the notice stays up.
  float showSeconds = 6;
  /// Whether this run has told the player already (class-wide: it survives scene loads).
  static inline bool told = false;

  void update() override;
  mt::Routine Show(std::string why);

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// Moves the box to the highest free place on its canvas, unless where it stands is free.
  void place();
  float designedWidth_ = 0;  // the box's width as the scene gave it (reference pixels)
};
