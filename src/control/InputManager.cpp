#include "control/InputManager.h"

#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"

using namespace mt;

void InputManager::start() {
  // Two percent of the screen height, truncated in integer arithmetic: 1080 px gives 21, not 21.6.
  dragDistance = float((int64_t(Runtime::current().screen().height) * 2) / 100);
}

void InputManager::update() {
  Manager* manager = Manager::Instance.get();
  const xpAnimal* record = object().get<xpAnimal>();
  if (!manager || !record) return;
  // Steering runs only while the match runs and the animal lives; the anchor waits too.
  if (!manager->GameStart || record->_isdead || !manager->_timeStart) {
    anchored_ = false;
    return;
  }

  const Pointer& pointer = Runtime::current().pointer();
  t = pointer.held();
  // The anchor is where the finger went down, even when its first moves came in the same frame;
  // a finger already down when steering begins (put down in the countdown) anchors where it is.
  if (pointer.wentDown())
    fp = Vec3(pointer.downPosition(), 0);
  else if (t && !anchored_)
    fp = Vec3(pointer.position(), 0);
  anchored_ = t;
  if (!t) return;
  lp = Vec3(pointer.position(), 0);

  // The dead zone is a square: each axis on its own, strictly beyond the threshold.
  if (!(std::abs(lp.x - fp.x) > dragDistance || std::abs(lp.y - fp.y) > dragDistance)) return;
  if (!manager->_canmove) manager->_canmove = true;

  // Screen x is world x and screen y is world z, whatever the camera does.
  lookatdirection = normalizedOrZero(Vec3(lp.x - fp.x, 0, lp.y - fp.y));
  Transform& tr = transform();
  tr.lookAt(tr.position() + lookatdirection * 10.f, kUp);
}

const inspect::ClassInfo& InputManager::describe() {
  static const inspect::ClassInfo info = inspect::ClassBuilder<InputManager>("InputManager")
                                             .field("fp", &InputManager::fp)
                                             .field("lp", &InputManager::lp)
                                             .field("dragDistance", &InputManager::dragDistance)
                                             .field("t", &InputManager::t)
                                             .field("lookatdirection", &InputManager::lookatdirection)
                                             .build();
  return info;
}
