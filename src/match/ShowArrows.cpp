// Edge arrows: a marker at the screen edge in the direction of each living opponent that is far
// from the player, tinted in its colour and labelled with its level.
#include <string>

#include "creatures/xpAnimal.h"
#include "match/Manager.h"

using namespace mt;

namespace {

// Reference pixels per world unit along world x and z, and the edges of the screen.
constexpr float kPixelsPerUnitX = 54;
constexpr float kPixelsPerUnitZ = 96;
constexpr float kEdgeX = 480, kEdgeY = 900;
// Inside this band (strictly) the opponent is on screen and needs no arrow.
constexpr float kBandX = 460, kBandY = 880;

Image* arrowImage(Object& arrow) {
  if (Image* image = arrow.get<Image>()) return image;
  return arrow.getInChildren<Image>();
}

}  // namespace

void Manager::ShowArrows() {
  if (!GameStart) return;
  if (scoreList.empty()) return;
  const Object* player = scoreList[0]._animal.get();
  if (!player) return;
  // Arrow k belongs to entry k + 1: the opponents in spawn order. Opponents beyond the last
  // arrow get none.
  for (size_t i = 1; i < scoreList.size() && i - 1 < _arrows.size(); ++i) {
    Object* arrow = _arrows[i - 1].get();
    const Object* animal = scoreList[i]._animal.get();
    const xpAnimal* record = animal ? animal->get<xpAnimal>() : nullptr;
    if (!arrow || !record) continue;
    if (record->_isdead) {
      arrow->setActive(false);
      continue;
    }
    Vec3 d = animal->transform().position() - player->transform().position();
    if (!arrow->activeSelf()) arrow->setActive(true);
    if (Image* image = arrowImage(*arrow)) image->color = record->_myColor;
    if (i - 1 < _arrowLevel.size())
      if (Text* label = _arrowLevel[i - 1].get()) label->text = std::to_string(record->level);

    // World x is the screen's x and world z its y; the height difference is not used.
    float ax = clampf(kPixelsPerUnitX * d.x, -kEdgeX, kEdgeX);
    float ay = clampf(kPixelsPerUnitZ * d.z, -kEdgeY, kEdgeY);
    if (RectTransform* rect = arrow->get<RectTransform>()) rect->anchoredPosition = {ax, ay};
    if (ax > -kBandX && ax < kBandX && ay > -kBandY && ay < kBandY) arrow->setActive(false);
  }
}
