#include "shell/SaveNotice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"
#include "shell/FBAdsManager.h"

namespace {

using Rect = mt::RectTransform::Rect;

/// The gap kept to what the notice keeps clear of, reference pixels.
constexpr float kGap = 12;
/// Room kept above the notice at the top of the screen, reference pixels.
constexpr float kTopMargin = 24;
/// How narrow the notice may grow where it is too wide for any free place, a share of its width.
constexpr float kNarrower = 0.8f;
/// How far apart the places tried from the top down are, reference pixels.
constexpr float kStep = 8;

float overlapArea(const Rect& a, const Rect& b) {
  const float w = std::min(a.min.x + a.size.x, b.min.x + b.size.x) - std::max(a.min.x, b.min.x);
  const float h = std::min(a.min.y + a.size.y, b.min.y + b.size.y) - std::max(a.min.y, b.min.y);
  return std::max(w, 0.f) * std::max(h, 0.f);
}

/// The screen canvas an element is drawn on; null for one over the town or on no canvas.
const mt::Canvas* screenCanvasOf(const mt::Object& o) {
  for (const mt::Object* p = &o; p; p = p->parent())
    if (const auto* c = p->get<mt::Canvas>()) return c->mode == mt::Canvas::Mode::Screen ? c : nullptr;
  return nullptr;
}

/// Whether an element is an edge arrow or part of one (they stand in the group "Arrows").
bool isArrow(const mt::Object& o) {
  for (const mt::Object* p = &o; p; p = p->parent())
    if (p->name == "Arrows") return true;
  return false;
}

/// What the notice keeps clear of: every shown panel, text and control of the other screen
/// canvases (not the dimmings and groups over the whole screen), each widened by the gap. The
/// edge arrows come and go with the rivals and may pass under it.
std::vector<Rect> shownElements(const mt::Canvas& own, Rect canvas) {
  std::vector<Rect> out;
  for (const mt::Object* o : mt::Runtime::current().scene().objects()) {
    const auto* rt = o->get<mt::RectTransform>();
    if (!rt || !o->activeInHierarchy() || o->get<mt::Canvas>()) continue;
    const mt::Image* img = o->get<mt::Image>();
    const mt::Text* text = o->get<mt::Text>();
    if (!(img && img->color.a > 0) && !(text && !text->text.empty())) continue;
    const mt::Canvas* c = screenCanvasOf(*o);
    if (!c || c == &own || isArrow(*o)) continue;
    Rect r = rt->canvasRect();
    if (r.size.x * r.size.y >= 0.8f * canvas.size.x * canvas.size.y) continue;
    out.push_back({r.min - kGap, r.size + 2 * kGap});
  }
  return out;
}

}  // namespace

void SaveNotice::update() {
  if (mt::Object* b = box.get(); b && b->activeSelf()) place();
  if (told) return;
  std::string why = mt::Runtime::current().prefs().saveError();
  if (why.empty()) return;
  told = true;
  startRoutine(Show(std::move(why)));
}

// Where it stands is kept while it covers nothing, so that it does not wander as arrows come
// and go beside it.
void SaveNotice::place() {
  mt::Object* b = box.get();
  auto* rt = b ? b->get<mt::RectTransform>() : nullptr;
  const auto* own = object().get<mt::Canvas>();
  const auto* canvasRect = object().get<mt::RectTransform>();
  if (!rt || !own || !canvasRect || !mt::Runtime::current().watched()) return;
  const Rect canvas = canvasRect->canvasRect();
  std::vector<Rect> keepClear = shownElements(*own, canvas);
  if (std::optional<FBAdsManager::Strip> strip = FBAdsManager::bannerStrip())
    keepClear.push_back(
        {{canvas.min.x, strip->low - kGap}, {canvas.size.x, strip->high - strip->low + 2 * kGap}});
  auto covered = [&](const Rect& r) {
    float area = 0;
    for (const Rect& k : keepClear) area += overlapArea(r, k);
    return area;
  };
  const Rect now = rt->canvasRect();
  if (covered(now) <= 0) return;
  if (designedWidth_ <= 0) designedWidth_ = rt->size().x;
  const float height = rt->size().y, middle = now.min.x + now.size.x / 2;
  const float designedTop = now.min.y + now.size.y - rt->layoutOffset.y;
  // From the top down, in steps and right under each thing to keep clear of (where a snug gap
  // lies).
  std::vector<float> tops;
  for (float top = canvas.min.y + canvas.size.y - kTopMargin; top - height >= canvas.min.y; top -= kStep)
    tops.push_back(top);
  for (const Rect& k : keepClear)
    if (k.min.y - height >= canvas.min.y && k.min.y <= canvas.min.y + canvas.size.y - kTopMargin)
      tops.push_back(k.min.y);
  std::sort(tops.begin(), tops.end(), std::greater<>());
  // As wide as designed, else narrower (between a menu's side panels): the first place that
  // covers nothing, else the designed width where it covers least.
  struct Choice {
    float width, top, covered;
  };
  std::optional<Choice> leastCovered;
  std::optional<Choice> free;
  for (float width : {designedWidth_, designedWidth_ * kNarrower}) {
    for (float top : tops) {
      const float area = covered({{middle - width / 2, top - height}, {width, height}});
      if (area <= 0) {
        free = Choice{width, top, 0};
        break;
      }
      if (width == designedWidth_ && (!leastCovered || area < leastCovered->covered))
        leastCovered = Choice{width, top, area};
    }
    if (free) break;
  }
  const std::optional<Choice>& chosen = free ? free : leastCovered;
  if (!chosen) return;
  rt->layoutOffset.y = chosen->top - designedTop;
  if (chosen->width != rt->size().x) {
    mt::Text* text = label.get();
    mt::RectTransform* lr = text ? text->object().get<mt::RectTransform>() : nullptr;
    const float margins = rt->size().x - (lr ? lr->size().x : 0);
    rt->setSize({chosen->width, height});
    if (lr) lr->setSize({chosen->width - margins, lr->size().y});
  }
}

mt::Routine SaveNotice::Show(std::string why) {
  if (mt::Text* text = label.get()) text->text = "Progress not saved: " + why;
  mt::setActive(box, true);
  place();
  co_await mt::seconds(showSeconds);
  mt::setActive(box, false);
}

const mt::inspect::ClassInfo& SaveNotice::describe() {
  static const mt::inspect::ClassInfo info = mt::inspect::ClassBuilder<SaveNotice>("SaveNotice")
                                                 .field("box", &SaveNotice::box)
                                                 .field("label", &SaveNotice::label)
                                                 .field("showSeconds", &SaveNotice::showSeconds)
                                                 .staticField("told", &SaveNotice::told)
                                                 .build();
  return info;
}
