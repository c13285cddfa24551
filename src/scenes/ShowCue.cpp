/*
 * Plays a clip when its object becomes active, at once or after a delay.
 */
#include "scenes/ShowCue.h"

#include "platform/ui/Ui.h"

void ShowCue::onActiveChanged(bool shown) {
  if (!shown || !enabled) return;
  // The text is compared at the moment of showing; if several entries match, the last wins.
  mt::AudioClip chosen = clip;
  if (const auto* label = object().get<mt::Text>())
    for (const auto& [text, other] : byText)
      if (label->text == text) chosen = other;
  if (delay > 0)
    startRoutine(PlayLater(chosen));
  else if (chosen)
    mt::AudioSystem::current().play(chosen, object(), false);
}

mt::Routine ShowCue::PlayLater(mt::AudioClip chosen) {
  co_await mt::seconds(delay);
  if (chosen) mt::AudioSystem::current().play(chosen, object(), false);
}
