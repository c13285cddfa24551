#include "hud/SteeringRing.h"

#include <algorithm>

#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"

using namespace mt;

void SteeringRing::update() {
  if (!Runtime::current().watched()) return;  // the ring under the finger is for the player's eye only
  const Manager* m = Manager::Instance.get();
  const Object* player = _player.get();
  const xpAnimal* record = player ? player->get<xpAnimal>() : nullptr;
  const Pointer& pointer = Runtime::current().pointer();
  // The same gate and anchor as the steering itself.
  bool steering = m && m->GameStart && m->_timeStart && record && !record->_isdead;
  // The same anchor as the steering: where the finger went down, or where a finger already down
  // when steering began stood then.
  if (!steering || !pointer.held()) {
    anchored_ = false;
  } else if (pointer.wentDown() || !anchored_) {
    anchor_ = pointer.wentDown() ? pointer.downPosition() : pointer.position();
    anchored_ = true;
  }
  bool show = steering && anchored_ && pointer.held();
  setActive(_ring, show);
  setActive(_knob, show);
  if (!show) return;
  // Screen pixels to reference pixels of the screen canvas.
  const Screen& screen = Runtime::current().screen();
  float perPixel = screenCanvasSize(screen.width, screen.height).x / float(std::max(screen.width, 1));
  Vec2 centre = anchor_ * perPixel;
  Vec2 lean = (pointer.position() - anchor_) * perPixel;
  if (float n = glm::length(lean); n > reach) lean *= reach / n;
  if (auto* r = _ring.get() ? _ring->get<RectTransform>() : nullptr) r->anchoredPosition = centre;
  // The knob sits in the ring, from its centre.
  if (auto* k = _knob.get() ? _knob->get<RectTransform>() : nullptr) k->anchoredPosition = lean;
}
