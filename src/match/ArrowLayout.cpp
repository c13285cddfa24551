#include "match/ArrowLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Ui.h"

using mt::RectTransform;
using mt::Vec2;

namespace {
// The reach of the arrow rule's positions from the screen centre.
constexpr Vec2 kRuleReach{480, 900};
}  // namespace

void ArrowLayout::update() {
  struct Placed {
    RectTransform* rect;
    Vec2 at;      // centre, reference pixels of the canvas
    bool across;  // on the top or bottom edge (spread sideways) rather than a side
  };
  std::vector<Placed> shown;
  RectTransform::Rect area{};
  bool haveArea = false;
  for (const mt::Ref<mt::Object>& a : arrows) {
    mt::Object* o = a.get();
    if (!o) continue;
    auto* rt = o->get<RectTransform>();
    if (!rt) continue;
    if (!o->activeInHierarchy()) {
      rt->layoutOffset = Vec2(0);
      continue;
    }
    if (!haveArea) {
      const mt::Object* group = o->parent();
      const RectTransform* groupRect = group ? group->get<RectTransform>() : nullptr;
      if (!groupRect) return;
      area = groupRect->canvasRect();
      haveArea = true;
    }
    shown.push_back({rt, Vec2(0), false});
  }
  if (shown.empty()) return;

  // The free room: below the lowest of the top panels, above the bottom strip.
  float top = area.min.y + area.size.y;
  for (const mt::Ref<mt::Object>& p : keepBelow)
    if (const mt::Object* o = p.get())
      if (const auto* rt = o->get<RectTransform>()) top = std::min(top, rt->canvasRect().min.y);
  Vec2 lo(area.min.x + margin, area.min.y + bottomRoom + margin);
  Vec2 hi(area.min.x + area.size.x - margin, top - margin);
  Vec2 centre = area.min + area.size * 0.5f;

  for (Placed& p : shown) {
    Vec2 half = p.rect->size() * 0.5f;
    Vec2 reachLo = lo + half, reachHi = hi - half;
    Vec2 mid = (reachLo + reachHi) * 0.5f, span = (reachHi - reachLo) * 0.5f;
    // The rule's spot as a share of its reach, carried over to the free room's edges.
    Vec2 share = glm::clamp(p.rect->anchoredPosition / kRuleReach, Vec2(-1), Vec2(1));
    p.at = mid + share * span;
    p.across = std::abs(share.y) >= std::abs(share.x);
  }
  // Spread arrows that would cover one another along their edge, toward the middle of it.
  for (int pass = 0; pass < 8; ++pass) {
    bool moved = false;
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        Placed& a = shown[i];
        Placed& b = shown[j];
        Vec2 gap = a.rect->size() * 0.5f + b.rect->size() * 0.5f + Vec2(4);
        Vec2 d = b.at - a.at;
        if (std::abs(d.x) >= gap.x || std::abs(d.y) >= gap.y) continue;
        if (b.across) {
          float toward = b.at.x > centre.x ? -1.f : 1.f;
          b.at.x = a.at.x + toward * gap.x;
        } else {
          float toward = b.at.y > centre.y ? -1.f : 1.f;
          b.at.y = a.at.y + toward * gap.y;
        }
        moved = true;
      }
    if (!moved) break;
  }
  for (Placed& p : shown) {
    Vec2 half = p.rect->size() * 0.5f;
    p.at = glm::clamp(p.at, lo + half, hi - half);
    // The rect without the offset is centred at the group's centre plus the rule's position.
    Vec2 ruled = centre + p.rect->anchoredPosition;
    p.rect->layoutOffset = p.at - ruled;
  }
}
