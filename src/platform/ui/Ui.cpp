#include "platform/ui/Ui.h"

#include "platform/core/Runtime.h"

namespace mt {

bool Button::click() {
  if (!canClick()) return false;
  if (Runtime::exists())
    Runtime::current().noteInput(InputEvent(InputEvent::Kind::Click, Vec2(0), &object()));
  if (onClick) onClick();
  return true;
}

void InputField::submit(std::string typed) {
  if (Runtime::exists())
    Runtime::current().noteInput(InputEvent(InputEvent::Kind::Submit, Vec2(0), &object(), typed));
  text = std::move(typed);
  if (onEndEdit) onEndEdit();
}

void RectTransform::setSize(Vec2 s) {
  if (s == size_) return;
  size_ = s;
  for (Behaviour* b : object().getAll<Behaviour>()) b->onRectSizeChanged();
}

RectTransform::Rect RectTransform::canvasRect() const {
  // The parent's rectangle, or the whole reference canvas at a canvas root.
  Rect parentRect{{0, 0}, kReferenceCanvas};
  Object* p = object().parent();
  if (p && !object().get<Canvas>()) {
    if (auto* prt = p->get<RectTransform>()) parentRect = prt->canvasRect();
  }
  if (object().get<Canvas>()) return Rect{{0, 0}, size_};
  Vec2 anchorPoint = parentRect.min + parentRect.size * anchor;
  Vec2 origin = anchorPoint + anchoredPosition - size_ * pivot;
  return Rect{origin, size_};
}

}  // namespace mt
