#include "hud/ArrowLayout.h"

#include <algorithm>
#include <cmath>

#include "hud/BannerRoom.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"

using mt::RectTransform;
using mt::Vec2;

namespace {
// The reach of the arrow rule's positions from the screen centre.
constexpr Vec2 kRuleReach{480, 900};
// The canvas height `bottomRoom` is given for.
constexpr float kReferenceHeight = 1920;

/// Spreads centres along one line so that neighbours stand at least `gap` apart, each as near
/// where it wants to be as the others allow, all within [lo, hi]; squeezed evenly when there is
/// not room for them all. Runs of arrows that touch move as one, centred on what they want.
void spread(std::vector<float*>& at, float gap, float lo, float hi, std::vector<ArrowLayout::Run>& runs) {
  std::sort(at.begin(), at.end(), [](const float* a, const float* b) { return *a < *b; });
  using Run = ArrowLayout::Run;
  runs.clear();
  for (size_t i = 0; i < at.size(); ++i) {
    runs.push_back({i, 1, *at[i], 0});
    for (;;) {
      Run& r = runs.back();
      float room = std::max(hi - lo - float(r.count - 1) * gap, 0.f);
      r.start = std::clamp(r.sum / float(r.count), lo, lo + room);
      if (runs.size() < 2) break;
      Run& before = runs[runs.size() - 2];
      if (before.start + float(before.count) * gap <= r.start) break;
      before.sum += r.sum - float(r.count) * float(before.count) * gap;
      before.count += r.count;
      runs.pop_back();
    }
  }
  for (const Run& r : runs) {
    float step = r.count > 1 ? std::min(gap, (hi - lo) / float(r.count - 1)) : gap;
    for (size_t k = 0; k < r.count; ++k) *at[r.first + k] = r.start + float(k) * step;
  }
}
}  // namespace

void ArrowLayout::update() {
  if (!mt::Runtime::current().watched()) return;  // where an arrow sits only matters to the eye
  std::vector<Placed>& shown = shown_;
  shown.clear();
  RectTransform::Rect area{};
  bool haveArea = false;
  Vec2 size(0);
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
    size = glm::max(size, rt->size());
    shown.push_back({rt, Vec2(0)});
  }
  if (shown.empty()) return;

  // The free room: below the lowest of the top panels, above the bottom strip. Arrows stand on
  // its edges, their centres on the rectangle half an arrow inside it.
  // The banner's strip is a share of the screen's height, so a taller screen keeps more room;
  // where a turn moved the banner up the screen, the arrows keep below it too.
  float ceiling = area.min.y + area.size.y;
  float bottom = bottomRoom * area.size.y / kReferenceHeight;
  if (std::optional<BannerRoom::Span> strip = BannerRoom::bannerStrip()) {
    if (strip->low + strip->high > (area.min.y * 2 + area.size.y))
      ceiling = std::min(ceiling, strip->low);
    else
      bottom = std::max(bottom, strip->high - area.min.y);
  }
  float top = ceiling;
  for (const mt::Ref<mt::Object>& p : keepBelow)
    if (const mt::Object* o = p.get())
      if (const auto* rt = o->get<RectTransform>()) top = std::min(top, rt->canvasRect().min.y);
  Vec2 lo = Vec2(area.min.x + margin, area.min.y + bottom + margin) + size * 0.5f;
  Vec2 hi = Vec2(area.min.x + area.size.x - margin, top - margin) - size * 0.5f;
  hi = glm::max(hi, lo);
  Vec2 mid = (lo + hi) * 0.5f, span = (hi - lo) * 0.5f;
  Vec2 gap = size + Vec2(4);

  // Each arrow goes to the edge on its opponent's side: the top and bottom rows run the whole
  // width, the sides keep clear of the rows' corners.
  enum Edge { Top, Bottom, Left, Right };
  std::vector<Placed*>* edges = edges_;
  for (int e = 0; e < 4; ++e) edges[e].clear();
  for (Placed& p : shown) {
    // The rule's spot as a share of its reach, carried over to the free room's edges.
    Vec2 share = glm::clamp(p.rect->anchoredPosition / kRuleReach, Vec2(-1), Vec2(1));
    p.at = mid + share * span;
    if (std::abs(share.y) >= std::abs(share.x)) {
      p.at.y = share.y > 0 ? hi.y : lo.y;
      edges[share.y > 0 ? Top : Bottom].push_back(&p);
    } else {
      p.at.x = share.x > 0 ? hi.x : lo.x;
      edges[share.x > 0 ? Right : Left].push_back(&p);
    }
  }
  // A row with more arrows than it holds passes the ones at its ends round the corners.
  float sideLo = std::min(lo.y + gap.y, mid.y), sideHi = std::max(hi.y - gap.y, mid.y);
  size_t rowHolds = size_t((hi.x - lo.x) / gap.x) + 1;
  for (Edge row : {Top, Bottom}) {
    std::vector<Placed*>& r = edges[row];
    std::sort(r.begin(), r.end(), [](const Placed* a, const Placed* b) { return a->at.x < b->at.x; });
    while (r.size() > rowHolds) {
      bool left = r.front()->at.x - lo.x <= hi.x - r.back()->at.x;
      Placed* p = left ? r.front() : r.back();
      if (left)
        r.erase(r.begin());
      else
        r.pop_back();
      p->at = Vec2(left ? lo.x : hi.x, row == Top ? sideHi : sideLo);
      edges[left ? Left : Right].push_back(p);
    }
  }
  for (Edge e : {Top, Bottom, Left, Right}) {
    bool across = e == Top || e == Bottom;
    std::vector<float*>& along = along_;
    along.clear();
    for (Placed* p : edges[e]) along.push_back(across ? &p->at.x : &p->at.y);
    if (across)
      spread(along, gap.x, lo.x, hi.x, runs_);
    else
      spread(along, gap.y, sideLo, sideHi, runs_);
  }

  // Along the top row, an arrow rises to the panels over its own stretch of the edge: up to the
  // timer between the corners, where the panels hang shallower than at the sides.
  for (Placed* p : edges[Top]) {
    float limit = ceiling;
    for (const mt::Ref<mt::Object>& panel : keepBelow)
      if (const mt::Object* o = panel.get())
        if (const auto* rt = o->get<RectTransform>()) {
          RectTransform::Rect r = rt->canvasRect();
          bool over = r.min.x < p->at.x + size.x * 0.5f + margin &&
                      p->at.x - size.x * 0.5f - margin < r.min.x + r.size.x;
          if (over) limit = std::min(limit, r.min.y);
        }
    p->at.y = std::max(p->at.y, limit - margin - size.y * 0.5f);
  }

  for (Placed& p : shown) {
    // The rect without the offset is centred at the group's centre plus the rule's position.
    Vec2 ruled = area.min + area.size * 0.5f + p.rect->anchoredPosition;
    p.rect->layoutOffset = p.at - ruled;
  }
}
