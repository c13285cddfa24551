#include "desktop/InputRouter.h"

#include <algorithm>

#include "desktop/CameraView.h"
#include "desktop/Font.h"
#include "desktop/PadFocus.h"
#include "desktop/Platform.h"
#include "desktop/UiLayout.h"
#include "hud/PauseMenu.h"
#include "match/Manager.h"

namespace mt::desktop {

void InputRouter::setWindowSize(int ww, int wh, int pw, int ph) {
  // A minimised window can report zero; at least 1 keeps the divisions in fromWindow() defined.
  windowW_ = std::max(ww, 1);
  windowH_ = std::max(wh, 1);
  pixelW_ = std::max(pw, 1);
  pixelH_ = std::max(ph, 1);
}

Vec2 InputRouter::fromWindow(float x, float y) const {
  // SDL gives points from the top-left; the game wants pixels from the bottom-left.
  return {x * float(pixelW_) / float(windowW_), float(pixelH_) - y * float(pixelH_) / float(windowH_)};
}

Vec2 InputRouter::fromFinger(const SDL_TouchFingerEvent& f) const {
  // SDL gives finger positions as fractions of the window, so only the pixel size matters: y =
  // 0.25 in a drawable 960 high becomes 720 from the bottom.
  return {f.x * float(pixelW_), (1.f - f.y) * float(pixelH_)};
}

bool bringsBack(const SDL_Event& e) {
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) return true;
  if (e.type != SDL_WINDOWEVENT) return false;
  return e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
         e.window.event == SDL_WINDOWEVENT_SHOWN;
}

Button* buttonUnder(Runtime& runtime, int width, int height, Vec2 px, MotionHistory* history) {
  // The layout is collected afresh on each call, so a release is tested against where the buttons
  // are now, not where they were at the press.
  std::vector<UiItem> items = collectUi(runtime.scene(), width, height,
                                        cameraView(runtime, width, height, history).projector(history));
  return buttonAt(items, px);
}

Button* InputRouter::buttonAt(Vec2 px) const {
  return buttonUnder(runtime_, pixelW_, pixelH_, px, history_);
}

void InputRouter::openControllers() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
}

Vec2 InputRouter::heldDirection() const {
  // Opposite keys cancel to zero. Right and up together give (1, 1), which the scaling below
  // brings to about (0.71, 0.71), so diagonals are no stronger than straight directions.
  Vec2 d(float(keys_[1]) - float(keys_[0]), float(keys_[3]) - float(keys_[2]));
  // A stick at rest reads a little off centre: a dead zone of a quarter of its travel.
  if (glm::length(stick_) > 0.25f) d += stick_;
  float n = glm::length(d);
  return n > 1.f ? d / n : d;
}

void InputRouter::steerFrame() {
  followTextEntry();
  if (ui_.padFocus) {
    // The screen changed under the focus (a panel closed): it lands on the new screen's first choice.
    std::vector<UiItem> items = layout();
    Button* f = ui_.focused.get();
    bool pressable = false;
    for (const UiItem* it : pressableButtons(items)) pressable = pressable || it->button == f;
    if (!pressable) ui_.focused = Ref<Button>(firstFocus(items));
  }
  Vec2 d = heldDirection();
  bool want = glm::length(d) > 1e-3f && !touch_.steering() && !ui_.editing;
  // The same rule as a drag: the anchor is the screen's centre, the pointer a tenth of the
  // screen's height away in the held direction (well past the drag threshold).
  Vec2 anchor(float(pixelW_) * 0.5f, float(pixelH_) * 0.5f);
  if (want) {
    Vec2 to = anchor + glm::normalize(d) * (0.1f * float(pixelH_));
    if (!keySteering_) runtime_.pointer().press(anchor);
    runtime_.pointer().move(to);
    keySteering_ = true;
  } else if (keySteering_) {
    keySteering_ = false;
    runtime_.pointer().release(anchor);
  }
}

std::vector<UiItem> InputRouter::layout() const {
  return collectUi(runtime_.scene(), pixelW_, pixelH_,
                   cameraView(runtime_, pixelW_, pixelH_, history_).projector(history_));
}

bool InputRouter::padWorksMenus() const {
  // The player's animal being eaten shows the you-died box: its buttons take the pad.
  const Manager* m = Manager::Instance.get();
  if (!m || !m->GameStart || !m->_timeStart) return true;
  for (Object* o : runtime_.scene().objects())
    if (const PauseMenu* menu = o ? o->get<PauseMenu>() : nullptr; menu && menu->isPaused()) return true;
  return !m->_Player || (m->_YouDiedBox && m->_YouDiedBox->activeInHierarchy());
}

void InputRouter::padMove(Vec2 direction) {
  if (!padWorksMenus()) return;
  std::vector<UiItem> items = layout();
  // The first push only shows where the focus is; later ones move it.
  Button* current = ui_.padFocus ? ui_.focused.get() : nullptr;
  if (Button* next = current ? moveFocus(items, current, direction) : firstFocus(items))
    ui_.focused = Ref<Button>(*next);
  ui_.padFocus = true;
}

void InputRouter::padPress() {
  AdLayer ads = layoutAds(runtime_, pixelW_, pixelH_);
  for (auto zone = ads.zones.rbegin(); zone != ads.zones.rend(); ++zone)
    if (zone->tap == AdTap::Close || zone->tap == AdTap::Skip) {
      tapAd(runtime_, zone->tap);
      return;
    }
  if (!ads.zones.empty() || !padWorksMenus()) return;
  std::vector<UiItem> items = layout();
  Button* target = ui_.padFocus ? ui_.focused.get() : nullptr;
  Vec2 at;
  if (!target || !buttonCenter(items, *target, at)) {
    padMove(Vec2(0));  // nothing focused yet: show the focus first
    return;
  }
  // Pressed and let go where it is drawn: the same road, sound and rules as a tap.
  press(at);
  release(at);
}

void InputRouter::back() {
  PauseMenu::backKey(runtime_);
}

void InputRouter::pauseMatch() {
  PauseMenu::windowAway(runtime_);
}

void InputRouter::press(Vec2 px) {
  ui_.padFocus = false;  // the mouse or a finger took over: the focus hides until the pad is used
  if (keySteering_) {
    // A finger or the mouse takes over from the keys.
    keySteering_ = false;
    runtime_.pointer().release(px);
  }
  if (AdTap tap = layoutAds(runtime_, pixelW_, pixelH_).tapAt(px); tap != AdTap::None) {
    adTap_ = tap;
    return;
  }
  std::vector<UiItem> items = collectUi(runtime_.scene(), pixelW_, pixelH_,
                                        cameraView(runtime_, pixelW_, pixelH_, history_).projector(history_));
  InputField* field = inputFieldAt(items, px);
  if (ui_.editing && ui_.editing.get() != field) endEditing(true);
  if (field) {
    auto item = std::find_if(items.begin(), items.end(),
                             [&](const UiItem& i) { return i.object == &field->object(); });
    if (ui_.editing.get() != field) beginEditing(*field, item == items.end() ? nullptr : &*item);
    return;
  }
  touch_.press(px, [&](Vec2 at) { return desktop::buttonAt(items, at); });
  ui_.pressed = Ref<Button>(touch_.pressed());
}

void InputRouter::move(Vec2 px) {
  touch_.move(px);
}

void InputRouter::letGo() {
  // Keys are cleared here as well, so steering doesn't go on after the window is back if a key was
  // let go elsewhere. Nothing is clicked: the ad tap is dropped without being acted on.
  for (bool& k : keys_) k = false;
  stick_ = Vec2(0);
  if (keySteering_) {
    keySteering_ = false;
    runtime_.pointer().release(Vec2(float(pixelW_) * 0.5f, float(pixelH_) * 0.5f));
  }
  adTap_ = AdTap::None;
  touch_.letGo();
  ui_.pressed.reset();
}

void InputRouter::release(Vec2 px) {
  if (adTap_ != AdTap::None) {
    // Acted on when let go over the same control, as the game's buttons are.
    AdTap down = adTap_;
    adTap_ = AdTap::None;
    // Sliding off the control before letting go cancels the tap. The ad layout is worked out
    // again, so a control that has gone by now isn't acted on either.
    if (layoutAds(runtime_, pixelW_, pixelH_).tapAt(px) == down) tapAd(runtime_, down);
    return;
  }
  // A click plays the button's own press sound.
  touch_.release(px, [this](Vec2 at) { return buttonAt(at); });
  ui_.pressed.reset();
}

std::array<float, 4> InputRouter::editArea(const UiItem* item) const {
  if (!item) return {0.25f, 0.25f, 0.5f, 0.08f};
  return {item->min.x / float(pixelW_), 1.f - (item->min.y + item->size.y) / float(pixelH_),
          item->size.x / float(pixelW_), item->size.y / float(pixelH_)};
}

void InputRouter::beginEditing(InputField& field, const UiItem* item) {
  ui_.editing = Ref<InputField>(field);
  ui_.editText = field.text;
  ui_.caretSince = runtime_.time();
  ui_.composition.clear();
  editArea_ = editArea(item);
  startTextEntry(field.text, field.characterLimit, editArea_.data());
}

void InputRouter::endEditing(bool confirm) {
  InputField* f = ui_.editing.get();
  ui_.editing.reset();
  ui_.composition.clear();
  stopTextEntry();
  if (f && confirm) f->submit(ui_.editText);
}

void InputRouter::followTextEntry() {
  if (!ui_.editing) return;
  std::vector<UiItem> items = layout();
  auto item = std::find_if(items.begin(), items.end(),
                           [&](const UiItem& i) { return i.object == &ui_.editing->object(); });
  if (item != items.end()) {
    std::array<float, 4> area = editArea(&*item);
    if (area != editArea_) moveTextEntry(area.data());
    editArea_ = area;
  }
  std::string text;
  bool confirmed = false;
  if (!takeTextEntry(text, confirmed)) return;
  InputField* f = ui_.editing.get();
  ui_.editText = f->characterLimit > 0 ? utf8Truncate(text, f->characterLimit) : text;
  ui_.caretSince = runtime_.time();
  if (confirmed) endEditing(true);
}

void InputRouter::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        press(fromWindow(float(e.button.x), float(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) move(fromWindow(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        release(fromWindow(float(e.button.x), float(e.button.y)));
      break;
    case SDL_FINGERDOWN:
      if (touch_.fingerDown(int64_t(e.tfinger.fingerId))) press(fromFinger(e.tfinger));
      break;
    case SDL_FINGERMOTION:
      if (touch_.fingerMove(int64_t(e.tfinger.fingerId))) move(fromFinger(e.tfinger));
      break;
    case SDL_FINGERUP:
      if (touch_.fingerUp(int64_t(e.tfinger.fingerId))) release(fromFinger(e.tfinger));
      break;
    case SDL_TEXTEDITING:
      // An input method composes a character over several keys: shown as it grows, and
      // replaced by the text it confirms.
      if (ui_.editing) ui_.composition = e.edit.text;
      break;
    case SDL_TEXTINPUT:
      ui_.composition.clear();
      if (InputField* f = ui_.editing.get()) {
        std::string typed = ui_.editText;
        for (const char* c = e.text.text; *c; ++c)
          if (static_cast<unsigned char>(*c) >= 0x20) typed += *c;  // no line breaks or tabs in a name
        ui_.editText = f->characterLimit > 0 ? utf8Truncate(typed, f->characterLimit) : typed;
        ui_.caretSince = runtime_.time();
      }
      break;
    case SDL_KEYUP:
    case SDL_KEYDOWN: {
      bool down = e.type == SDL_KEYDOWN;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_A:
        case SDL_SCANCODE_LEFT:
          keys_[0] = down && !ui_.editing;
          break;
        case SDL_SCANCODE_D:
        case SDL_SCANCODE_RIGHT:
          keys_[1] = down && !ui_.editing;
          break;
        case SDL_SCANCODE_S:
        case SDL_SCANCODE_DOWN:
          keys_[2] = down && !ui_.editing;
          break;
        case SDL_SCANCODE_W:
        case SDL_SCANCODE_UP:
          keys_[3] = down && !ui_.editing;
          break;
        default:
          break;
      }
      if (!down) break;
      if (!ui_.editing) {
        bool backKey = e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK;
        if (backKey && !e.key.repeat) back();
        break;
      }
      if (!ui_.composition.empty()) break;  // the input method takes the keys while it composes
      if (e.key.keysym.sym == SDLK_BACKSPACE && !ui_.editText.empty()) {
        size_t n = utf8Length(ui_.editText);
        ui_.editText = utf8Truncate(ui_.editText, n - 1);
        ui_.caretSince = runtime_.time();
      } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
        endEditing(true);
      } else if (e.key.keysym.sym == SDLK_ESCAPE) {
        endEditing(false);
      } else if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        SDL_Event paste{};
        paste.type = SDL_TEXTINPUT;
        SDL_strlcpy(paste.text.text, clip, sizeof paste.text.text);
        SDL_free(clip);
        handle(paste);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_IsGameController(e.cdevice.which)) SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      // Left stick: SDL's y grows downward; ours grows up.
      float v = float(e.caxis.value) / 32767.f;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_.x = std::clamp(v, -1.f, 1.f);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_.y = std::clamp(-v, -1.f, 1.f);
      // A push past two thirds of the stick's travel moves the focus once; it must come back
      // under a third before the next push counts.
      float push = glm::length(stick_);
      if (!stickPushed_ && push > 0.66f) {
        stickPushed_ = true;
        padMove(stick_);
      } else if (stickPushed_ && push < 0.33f) {
        stickPushed_ = false;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_B:
          back();
          break;
        case SDL_CONTROLLER_BUTTON_A:
          padPress();
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          padMove({0, 1});
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          padMove({0, -1});
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          padMove({-1, 0});
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          padMove({1, 0});
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace mt::desktop
