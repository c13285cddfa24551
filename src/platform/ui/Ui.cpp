#include "platform/ui/Ui.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/TextCut.h"

namespace mt {

bool Button::click() {
  if (!canClick()) return false;
  if (Runtime::exists())
    Runtime::current().noteInput(InputEvent(InputEvent::Kind::Click, Vec2(0), &object()));
  if (pressSound && Runtime::exists()) AudioSystem::current().play(pressSound, object(), false);
  if (onClick) onClick();
  return true;
}

void InputField::setText(std::string_view value) {
  // Whatever fills the field, from the keyboard, automation or a stored profile, keeps the limit.
  text = characterLimit > 0 ? text::utf8Truncate(value, characterLimit) : std::string(value);
}

void InputField::submit(std::string typed) {
  setText(typed);
  // The event carries the field's text after the cut, not the raw input.
  if (Runtime::exists())
    Runtime::current().noteInput(InputEvent(InputEvent::Kind::Submit, Vec2(0), &object(), text));
  if (onEndEdit) onEndEdit();
}

Vec2 screenCanvasSize(int width, int height) {
  Vec2 screen(float(std::max(width, 1)), float(std::max(height, 1)));
  Vec2 reference = isTurned(width, height) ? kTurnedReferenceCanvas : kReferenceCanvas;
  float scale = std::min(screen.x / reference.x, screen.y / reference.y);
  return screen / scale;
}

namespace {
/// How far a turned place hung from the bottom of the screen rises: on a turned screen taller
/// than the turned reference (a 4:3 tablet), by half the extra height, so that the screen's
/// content stands in the middle, the top row still hung from the top, instead of on the bottom
/// edge under an empty middle. Places in a panel keep to the panel.
float turnedRise(const RectTransform::Rect& parent) {
  const Screen& screen = Runtime::current().screen();
  const Vec2 canvas = screenCanvasSize(screen.width, screen.height);
  if (parent.min != Vec2(0) || parent.size != canvas) return 0;
  return std::max(canvas.y - kTurnedReferenceCanvas.y, 0.f) * 0.5f;
}
}  // namespace

void RectTransform::setSize(Vec2 s) {
  // An unchanged size notifies nobody, so a behaviour that sets the same size again from its
  // callback does not start an endless round.
  if (s == size_) return;
  size_ = s;
  for (Behaviour* b : object().getAll<Behaviour>()) b->onRectSizeChanged();
}

RectTransform::Rect RectTransform::canvasRect() const {
  if (const Canvas* c = object().get<Canvas>()) {
    // A screen canvas spans the screen it is shown on.
    if (c->mode == Canvas::Mode::Screen && Runtime::exists())
      return Rect{{0, 0},
                  screenCanvasSize(Runtime::current().screen().width, Runtime::current().screen().height)};
    return Rect{{0, 0}, size_};
  }
  // The parent's rectangle, or the whole reference canvas at a root.
  Rect parentRect{{0, 0}, kReferenceCanvas};
  if (const Object* p = object().parent())
    if (const auto* prt = p->get<RectTransform>()) parentRect = prt->canvasRect();
  if (stretch) return parentRect;
  const bool sideways = turned && Runtime::exists() &&
                        isTurned(Runtime::current().screen().width, Runtime::current().screen().height);
  const Placement place = sideways ? *turned : Placement{anchor, anchoredPosition, size_};
  Vec2 anchorPoint = parentRect.min + parentRect.size * place.anchor;
  if (sideways && place.anchor.y == 0) anchorPoint.y += turnedRise(parentRect);
  Vec2 origin = anchorPoint + place.position + layoutOffset - place.size * pivot;
  return Rect{origin, place.size};
}

}  // namespace mt
