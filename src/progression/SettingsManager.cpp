/*
 * Keeps the audio settings and the panel's captions in step with the switches stored in the
 * profile, which is the single source for both. A toggle writes the profile first and then calls
 * Apply, which reads every switch back, so no toggle sets the mix or a caption directly. Apply
 * only copies from the profile, so repeating it does no more than refresh.
 */
#include "progression/SettingsManager.h"

#include "platform/audio/Audio.h"
#include "platform/inspect/Inspect.h"
#include "progression/Profile.h"

using namespace mt;

namespace {

// Any stored value that counts as set becomes 0 and any other becomes 1; the save follows at once,
// before the caller applies the change.
void flip(const profile::IntKey& key) {
  key.write(profile::isSet(key.read()) ? 0 : 1);
  profile::save();
}

}  // namespace

// A label that is not wired ends the call early, so Apply still sets the mix when captions are
// missing.
void SettingsManager::caption(const Ref<Text>& label, bool on) const {
  Text* t = label.get();
  if (!t) return;
  t->text = on ? "ON" : "OFF";
  // The caption sits on its button: the button shows the state by its colour too.
  if (Object* button = t->object().parent())
    if (auto* image = button->get<Image>()) image->color = on ? onColor : offColor;
}

void SettingsManager::awake() {
  Apply();
}

void SettingsManager::start() {
  Apply();
}

void SettingsManager::Apply() {
  AudioSettings& s = AudioSystem::current().settings;
  s.effects = profile::isSet(profile::SoundOn.read());
  s.music = profile::isSet(profile::MusicOn.read());
  s.vibration = profile::isSet(profile::VibrationOn.read());
  caption(_sfxText, s.effects);
  caption(_musicText, s.music);
  caption(_vibrationText, s.vibration);
  // Reduced motion has no audio setting to fill: reducedMotion() reads the profile at each call,
  // so only its caption needs refreshing here.
  caption(_motionText, reducedMotion());
}

bool SettingsManager::reducedMotion() {
  return profile::isSet(profile::ReducedMotion.read());
}

void SettingsManager::OpenSettings() {
  // Refreshed before the panel shows, so the captions match the profile even if it was written
  // elsewhere since the last Apply.
  Apply();
  mt::setActive(_settingsPanel, true);
}

void SettingsManager::CloseSettings() {
  mt::setActive(_settingsPanel, false);
}

void SettingsManager::ToggleSfx() {
  flip(profile::SoundOn);
  Apply();
}

void SettingsManager::ToggleMusic() {
  flip(profile::MusicOn);
  Apply();
}

void SettingsManager::ToggleVibration() {
  flip(profile::VibrationOn);
  Apply();
}

void SettingsManager::ToggleReducedMotion() {
  flip(profile::ReducedMotion);
  Apply();
}

const inspect::ClassInfo& SettingsManager::describe() {
  static const auto info = inspect::ClassBuilder<SettingsManager>("SettingsManager")
                               .field("_settingsPanel", &SettingsManager::_settingsPanel)
                               .field("_sfxText", &SettingsManager::_sfxText)
                               .field("_musicText", &SettingsManager::_musicText)
                               .field("_vibrationText", &SettingsManager::_vibrationText)
                               .field("_motionText", &SettingsManager::_motionText)
                               .field("onColor", &SettingsManager::onColor)
                               .field("offColor", &SettingsManager::offColor)
                               .op("OpenSettings", &SettingsManager::OpenSettings)
                               .op("CloseSettings", &SettingsManager::CloseSettings)
                               .op("ToggleSfx", &SettingsManager::ToggleSfx)
                               .op("ToggleMusic", &SettingsManager::ToggleMusic)
                               .op("ToggleVibration", &SettingsManager::ToggleVibration)
                               .op("ToggleReducedMotion", &SettingsManager::ToggleReducedMotion)
                               .op("Apply", &SettingsManager::Apply)
                               .build();
  return info;
}
