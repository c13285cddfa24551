/*
 * The pause panel's own active flag is the pause state: isPaused() reads it, and there is no
 * second flag to keep in step. Pause() and Resume() change the panel, the pause button, the
 * steering hint and the runtime's clock together, so a pause should go through them and not
 * through the panel alone.
 */
#include "hud/PauseMenu.h"

#include "match/Manager.h"
#include "platform/core/Runtime.h"

using mt::Runtime;

namespace {
// Build index of the game scene, which holds the menu and the match.
constexpr int kGameScene = 1;
}  // namespace

void PauseMenu::start() {
  mt::setActive(_pausePanel, false);
  // A control with nothing to open is hidden for good.
  if (!_settingsPanel) mt::setActive(_settingsButton, false);
}

void PauseMenu::onDestroy() {
  // A scene that goes away paused must not leave the next one frozen.
  if (Runtime::exists() && isPaused()) Runtime::current().setPaused(false);
}

bool PauseMenu::isPaused() const {
  const mt::Object* panel = _pausePanel.get();
  return panel && panel->activeSelf();
}

void PauseMenu::Pause() {
  Manager* m = Manager::Instance.get();
  // Pausing twice must do nothing: the second call would find the hint already hidden and forget
  // that it has to come back.
  if (isPaused() || !m || !m->GameStart) return;
  mt::setActive(_pausePanel, true);
  mt::setActive(_pauseButton, false);
  const mt::Object* hint = m->_tutorial.get();
  // Remembered so that Resume() does not bring up a hint that was already gone before the pause.
  hidHint_ = hint && hint->activeSelf();
  if (hidHint_) mt::setActive(m->_tutorial, false);
  Runtime::current().setPaused(true);
}

void PauseMenu::Resume() {
  if (!isPaused()) return;
  // Closed too, so that the next pause opens on the pause panel alone.
  mt::setActive(_settingsPanel, false);
  mt::setActive(_pausePanel, false);
  mt::setActive(_pauseButton, true);
  if (Manager* m = Manager::Instance.get(); m && hidHint_) mt::setActive(m->_tutorial, true);
  hidHint_ = false;
  Runtime::current().setPaused(false);
}

void PauseMenu::Settings() {
  if (isPaused()) mt::setActive(_settingsPanel, true);
}

void PauseMenu::Restart() {
  // The pause is not lifted here; that is left to onDestroy().
  Runtime::current().scenes().load(kGameScene);
}

void PauseMenu::Toggle() {
  if (isPaused()) {
    // Back from the settings goes to the pause panel first.
    if (const mt::Object* s = _settingsPanel.get(); s && s->activeSelf())
      mt::setActive(_settingsPanel, false);
    else
      Resume();
  } else if (const mt::Object* b = _pauseButton.get(); b && b->activeInHierarchy()) {
    // Reached when the pause button is really on view, a stricter test than the one in Pause()
    // itself.
    Pause();
  }
}

namespace {
// Gives the first menu in the scene's order, skipping empty entries, or null if there is none.
PauseMenu* menuOf(mt::Scene& scene) {
  for (mt::Object* o : scene.objects())
    if (PauseMenu* menu = o ? o->get<PauseMenu>() : nullptr) return menu;
  return nullptr;
}
}  // namespace

void PauseMenu::backKey(Runtime& runtime) {
  runtime.noteInput(mt::InputEvent(mt::InputEvent::Kind::Back));
  if (PauseMenu* menu = menuOf(runtime.scene())) menu->Toggle();
}

// Calls Pause() and not Toggle(), so leaving the window while paused does not resume the match.
void PauseMenu::windowAway(Runtime& runtime) {
  runtime.noteInput(mt::InputEvent(mt::InputEvent::Kind::Away));
  if (PauseMenu* menu = menuOf(runtime.scene())) menu->Pause();
}

const mt::inspect::ClassInfo& PauseMenu::describe() {
  static const auto info = mt::inspect::ClassBuilder<PauseMenu>("PauseMenu")
                               .field("_pauseButton", &PauseMenu::_pauseButton)
                               .field("_pausePanel", &PauseMenu::_pausePanel)
                               .field("_settingsPanel", &PauseMenu::_settingsPanel)
                               .field("_settingsButton", &PauseMenu::_settingsButton)
                               .op("Pause", &PauseMenu::Pause)
                               .op("Resume", &PauseMenu::Resume)
                               .op("Settings", &PauseMenu::Settings)
                               .op("Restart", &PauseMenu::Restart)
                               .op("Toggle", &PauseMenu::Toggle)
                               .build();
  return info;
}
