/*
 * Each frame update() works out a box width and a sideways shift from which boxes are up and how
 * wide the canvas is, and calls apply() when they differ from the pair last applied. apply()
 * starts from the designed sizes that remember() noted, so narrowing does not build up and is
 * undone once a box stands alone.
 */
#include "hud/EndBoxPair.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"

namespace {
/// Captions get no smaller than this share of their designed size.
constexpr float kSmallestCaption = 0.5f;
}  // namespace

// Goes two levels below each box; apply() leaves anything deeper alone.
void EndBoxPair::remember() {
  auto note = [this](mt::Object& o) {
    const auto* rt = o.get<mt::RectTransform>();
    if (!rt) return;
    const mt::Text* t = o.get<mt::Text>();
    designed_.push_back({mt::Ref<mt::Object>(o), rt->size(), t ? t->fontSize : 0.f});
  };
  for (const mt::Ref<mt::Object>& box : {left, right}) {
    mt::Object* b = box.get();
    if (!b) continue;
    note(*b);
    if (const auto* rt = b->get<mt::RectTransform>()) width_ = std::max(width_, rt->size().x);
    for (mt::Object* child : b->children()) {
      note(*child);
      for (mt::Object* grandchild : child->children()) note(*grandchild);
    }
  }
}

void EndBoxPair::apply(float width, float shift) {
  const float share = width_ > 0 ? width / width_ : 1;
  for (Designed& d : designed_) {
    mt::Object* o = d.object.get();
    if (!o) continue;
    auto* rt = o->get<mt::RectTransform>();
    const bool isBox = o == left.get() || o == right.get();
    if (isBox) {
      rt->setSize({width, d.size.y});
      if (rt->turned) rt->turned->size.x = width;  // a turned place narrows alike
      rt->layoutOffset.x = o == left.get() ? -shift : shift;
      continue;
    }
    // What sits in a box keeps its designed width while it fits, with a box's gap on each side.
    rt->setSize({std::min(d.size.x, width - gap * 2), d.size.y});
    // A box cut from 600 to 464 has a share of 0.77, so a caption of 40 becomes about 31.
    if (auto* t = o->get<mt::Text>())
      t->fontSize = d.fontSize * std::max(std::min(share, 1.f), kSmallestCaption);
  }
  applied_ = {width, shift};
}

void EndBoxPair::update() {
  // Tried again each frame until a box with a RectTransform turns up.
  if (designed_.empty()) remember();
  if (width_ <= 0) return;
  const bool leftUp = left && left->activeSelf(), rightUp = right && right->activeSelf();
  mt::setActive(backdrop, leftUp || rightUp);
  const bool both = leftUp && rightUp;
  mt::Vec2 wanted{width_, 0};
  if (both) {
    const mt::Screen& screen = mt::Runtime::current().screen();
    const float canvasWidth = mt::screenCanvasSize(screen.width, screen.height).x;
    wanted.x = std::min(width_, (canvasWidth - gap * 3) * 0.5f);
    // On a canvas 1000 wide with a gap of 24, boxes of 600 narrow to (1000 - 72) / 2 = 464 and
    // move 244 from the centre, which leaves 24 between them and at each side.
    wanted.y = (wanted.x + gap) * 0.5f;
  }
  if (applied_ != wanted) apply(wanted.x, wanted.y);
}
