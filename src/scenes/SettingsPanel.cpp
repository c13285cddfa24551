/*
 * Builds the settings dialog and the menu button that leads to it, both served by one
 * SettingsManager. The manager has to exist first, since the other two steps take it by reference
 * and bind their taps to its methods. The panel step also fills the manager's own fields: the
 * hidden panel and the caption of each switch.
 */
#include "scenes/SettingsPanel.h"

#include "progression/SettingsManager.h"
#include "scenes/UiKit.h"

using mt::Object;
using mt::Scene;

namespace game {

SettingsManager& buildSettingsKeeper(Scene& s) {
  return s.create("Settings").add<SettingsManager>();
}

void buildSettingsButton(Scene& s, Object& menu, SettingsManager& settings) {
  auto& open =
      ui::button(s, menu, "SettingsButton", {{1, 1}, {-102, -610}, {180, 126}}, "SETTINGS", ui::kSky, 34);
  ui::turned(open.object(), {{0, 0}, {420, 250}, {180, 126}});  // turned: under the skins
  // Bound to the manager and not to the panel, so the button can be built before the panel exists.
  open.bind(settings, &SettingsManager::OpenSettings, "SettingsManager.OpenSettings");
}

void buildSettingsPanel(Scene& s, Object& canvas, SettingsManager& settings) {
  // A dim layer over everything, so a tap beside the dialog reaches nothing below it.
  Object& panel = ui::panel(s, canvas, "SettingsPanel", {{0.5f, 0.5f}, {0, 0}, mt::kReferenceCanvas},
                            mt::Color{0.08f, 0.07f, 0.14f, 0.85f});
  panel.get<mt::RectTransform>()->stretch = true;  // over the whole screen, whatever its shape
  Object& dialog = ui::panel(s, panel, "SettingsDialog", {{0.5f, 0.5f}, {0, 0}, {860, 1060}},
                             mt::Color{0.2f, 0.18f, 0.33f, 1});
  // Turned sideways, a wide dialog with the toggles two by two.
  ui::turned(dialog, {{0.5f, 0}, {0, 450}, {1560, 700}});
  ui::label(s, dialog, "SettingsTitle", {{0.5f, 1}, {0, -100}, {800, 120}}, "SETTINGS", 88, ui::kSunny).bold =
      true;
  // Member pointers let one loop wire every switch: which method a tap calls, and which manager
  // field receives the caption.
  struct Row {
    const char* name;
    const char* caption;
    void (SettingsManager::*toggle)();
    const char* opName;
    mt::Ref<mt::Text> SettingsManager::*label;
  };
  const Row rows[] = {
      {"SoundEffects", "SOUND EFFECTS", &SettingsManager::ToggleSfx, "SettingsManager.ToggleSfx",
       &SettingsManager::_sfxText},
      {"Music", "MUSIC", &SettingsManager::ToggleMusic, "SettingsManager.ToggleMusic",
       &SettingsManager::_musicText},
      {"Vibration", "VIBRATION", &SettingsManager::ToggleVibration, "SettingsManager.ToggleVibration",
       &SettingsManager::_vibrationText},
      {"ReducedMotion", "REDUCED MOTION", &SettingsManager::ToggleReducedMotion,
       "SettingsManager.ToggleReducedMotion", &SettingsManager::_motionText},
  };
  // Upright, the rows sit at -270, -440, -610 and -780 from the dialog's top. The last toggle ends
  // at -843 and BACK begins at -870, so a fifth row needs a taller dialog.
  float y = -270;
  int index = 0;
  for (const Row& r : rows) {
    std::string name = r.name;
    // Odd rows go to the right column and each pair shares a height: index 3 gives column 790 and
    // turnedY -420, as 3 / 2 is 1 in whole numbers.
    const float column = index % 2 ? 790 : 0, turnedY = -250 - 170.f * float(index / 2);
    ++index;
    auto& label = ui::label(s, dialog, name + "Label", {{0.5f, 1}, {-150, y}, {480, 110}}, r.caption, 56,
                            ui::kCream, mt::TextAlign::Left);
    ui::turned(label.object(), {{0.5f, 1}, {-520 + column, turnedY}, {480, 110}});
    auto& toggle =
        ui::button(s, dialog, name + "Toggle", {{0.5f, 1}, {250, y}, {240, 126}}, "ON", ui::kSky, 60);
    ui::turned(toggle.object(), {{0.5f, 1}, {-140 + column, turnedY}, {240, 126}});
    toggle.bind(settings, r.toggle, r.opName);
    // The caption is found by name and dereferenced at once, so this string must match the name
    // ui::button gives its caption object.
    settings.*r.label = *toggle.object().find(name + "Toggle Caption")->get<mt::Text>();
    y -= 170;
  }
  auto& back = ui::button(s, dialog, "SettingsBack", {{0.5f, 0}, {0, 120}, {420, 140}}, "BACK", ui::kGo, 64);
  back.bind(settings, &SettingsManager::CloseSettings, "SettingsManager.CloseSettings");
  panel.setActive(false);
  settings._settingsPanel = panel;
}

}  // namespace game
