#include "desktop/InputRouter.h"

#include "desktop/CameraView.h"
#include "desktop/Font.h"
#include "desktop/UiLayout.h"

namespace mt::desktop {

void InputRouter::setWindowSize(int ww, int wh, int pw, int ph) {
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
  return {f.x * float(pixelW_), (1.f - f.y) * float(pixelH_)};
}

Button* buttonUnder(Runtime& runtime, int width, int height, Vec2 px, MotionHistory* history) {
  std::vector<UiItem> items = collectUi(runtime.scene(), width, height,
                                        cameraView(runtime, width, height, history).projector(history));
  return buttonAt(items, px);
}

Button* InputRouter::buttonAt(Vec2 px) const {
  return buttonUnder(runtime_, pixelW_, pixelH_, px, history_);
}

void InputRouter::press(Vec2 px) {
  if (AdTap tap = layoutAds(runtime_, pixelW_, pixelH_).tapAt(px); tap != AdTap::None) {
    adTap_ = tap;
    return;
  }
  std::vector<UiItem> items = collectUi(runtime_.scene(), pixelW_, pixelH_,
                                        cameraView(runtime_, pixelW_, pixelH_, history_).projector(history_));
  InputField* field = inputFieldAt(items, px);
  if (ui_.editing && ui_.editing.get() != field) endEditing(true);
  if (field) {
    if (ui_.editing.get() != field) beginEditing(*field);
    return;
  }
  touch_.press(px, [&](Vec2 at) { return desktop::buttonAt(items, at); });
  ui_.pressed = Ref<Button>(touch_.pressed());
}

void InputRouter::move(Vec2 px) {
  touch_.move(px);
}

void InputRouter::letGo() {
  adTap_ = AdTap::None;
  touch_.letGo();
  ui_.pressed.reset();
}

void InputRouter::release(Vec2 px) {
  if (adTap_ != AdTap::None) {
    // Acted on when let go over the same control, as the game's buttons are.
    AdTap down = adTap_;
    adTap_ = AdTap::None;
    if (layoutAds(runtime_, pixelW_, pixelH_).tapAt(px) == down) tapAd(runtime_, down);
    return;
  }
  // A click plays the button's own press sound.
  touch_.release(px, [this](Vec2 at) { return buttonAt(at); });
  ui_.pressed.reset();
}

void InputRouter::beginEditing(InputField& field) {
  ui_.editing = Ref<InputField>(field);
  ui_.editText = field.text;
  ui_.caretSince = runtime_.time();
  SDL_StartTextInput();
}

void InputRouter::endEditing(bool confirm) {
  InputField* f = ui_.editing.get();
  ui_.editing.reset();
  SDL_StopTextInput();
  if (f && confirm) f->submit(ui_.editText);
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
    case SDL_TEXTINPUT:
      if (InputField* f = ui_.editing.get()) {
        std::string typed = ui_.editText;
        for (const char* c = e.text.text; *c; ++c)
          if (static_cast<unsigned char>(*c) >= 0x20) typed += *c;  // no line breaks or tabs in a name
        ui_.editText = f->characterLimit > 0 ? utf8Truncate(typed, f->characterLimit) : typed;
        ui_.caretSince = runtime_.time();
      }
      break;
    case SDL_KEYDOWN:
      if (!ui_.editing) break;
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
    default:
      break;
  }
}

}  // namespace mt::desktop
