#include "control/followRef.h"

#include "platform/inspect/Inspect.h"

using namespace mt;

void followRef::update() {
  // An eaten animal keeps its object (only its body and volumes go), so it is still followed.
  if (Object* p = _player.get()) transform().setPosition(p->transform().position());
}

const inspect::ClassInfo& followRef::describe() {
  static const inspect::ClassInfo info =
      inspect::ClassBuilder<followRef>("followRef").field("_player", &followRef::_player).build();
  return info;
}
