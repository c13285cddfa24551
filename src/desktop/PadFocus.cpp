#include "desktop/PadFocus.h"

#include <cmath>
#include <limits>

namespace mt::desktop {

namespace {

Vec2 centerOf(const UiItem& item) {
  return item.min + item.size * 0.5f;
}

// The item that is the button's own box (a button's children share its look but are not it).
bool isButtonBox(const UiItem& item) {
  return item.button && &item.button->object() == item.object;
}

}  // namespace

std::vector<const UiItem*> pressableButtons(const std::vector<UiItem>& items) {
  std::vector<const UiItem*> out;
  for (const UiItem& item : items)
    if (isButtonBox(item) && !item.world && item.button->canClick() && item.size.x > 0 && item.size.y > 0 &&
        buttonAt(items, centerOf(item)) == item.button)
      out.push_back(&item);
  return out;
}

Button* firstFocus(const std::vector<UiItem>& items) {
  const UiItem* best = nullptr;
  for (const UiItem* item : pressableButtons(items)) {
    float area = item->size.x * item->size.y, bestArea = best ? best->size.x * best->size.y : 0;
    if (!best || area > bestArea * 1.01f ||
        (area > bestArea * 0.99f && centerOf(*item).y > centerOf(*best).y))
      best = item;
  }
  return best ? best->button : nullptr;
}

Button* moveFocus(const std::vector<UiItem>& items, const Button* current, Vec2 direction) {
  std::vector<const UiItem*> buttons = pressableButtons(items);
  const UiItem* from = nullptr;
  for (const UiItem* item : buttons)
    if (item->button == current) from = item;
  if (!from) return firstFocus(items);
  if (glm::length(direction) < 1e-3f) return from->button;
  Vec2 ahead = glm::normalize(direction);
  Vec2 start = centerOf(*from);
  // What lies within 45 degrees of the push first; failing that, anything on that side, so no
  // button is out of reach. Sideways distance counts double: straight ahead beats near but aside.
  const UiItem* best = nullptr;
  for (float cone : {1.0f, 6.0f}) {
    float bestCost = std::numeric_limits<float>::max();
    for (const UiItem* item : buttons) {
      if (item == from) continue;
      Vec2 to = centerOf(*item) - start;
      float along = glm::dot(to, ahead);
      float across = std::abs(to.x * ahead.y - to.y * ahead.x);
      if (along <= 1.0f || across > along * cone) continue;
      float cost = along + across * 2.0f;
      if (cost < bestCost) {
        bestCost = cost;
        best = item;
      }
    }
    if (best) break;
  }
  return best ? best->button : from->button;
}

bool buttonCenter(const std::vector<UiItem>& items, const Button& button, Vec2& center) {
  for (const UiItem& item : items)
    if (isButtonBox(item) && item.button == &button) {
      center = centerOf(item);
      return true;
    }
  return false;
}

}  // namespace mt::desktop
