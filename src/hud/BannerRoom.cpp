#include "hud/BannerRoom.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"
#include "shell/FBAdsManager.h"

namespace {

/// The network's screen is 640 points tall, whatever its pixels.
constexpr float kScreenPoints = 640;

/// Sets the layout offset of every panel of `group` to `shift` (reference pixels up) and returns
/// the extent of the group as designed: its lowest bottom and highest top.
struct Extent {
  float low = 1e9f, high = -1e9f;
};
Extent designed(const std::vector<mt::Ref<mt::Object>>& group) {
  Extent e;
  for (const mt::Ref<mt::Object>& p : group)
    if (const mt::Object* o = p.get())
      if (const auto* rt = o->get<mt::RectTransform>()) {
        mt::RectTransform::Rect r = rt->canvasRect();
        float own = rt->layoutOffset.y;
        e.low = std::min(e.low, r.min.y - own);
        e.high = std::max(e.high, r.min.y + r.size.y - own);
      }
  return e;
}
void shiftAll(const std::vector<mt::Ref<mt::Object>>& group, float shift) {
  for (const mt::Ref<mt::Object>& p : group)
    if (mt::Object* o = p.get())
      if (auto* rt = o->get<mt::RectTransform>()) rt->layoutOffset.y = shift;
}

}  // namespace

std::optional<BannerRoom::Strip> BannerRoom::bannerStrip() {
  FBAdsManager* ads = FBAdsManager::instance.get();
  if (!ads || !ads->adView || !mt::Runtime::exists()) return std::nullopt;
  std::optional<mt::BannerPlace> place = ads->adView->place();
  if (!place) return std::nullopt;
  const mt::Screen& screen = mt::Runtime::current().screen();
  const float height = mt::screenCanvasSize(screen.width, screen.height).y;
  const float perPoint = height / kScreenPoints;
  return Strip{height - (place->top + place->height) * perPoint, height - place->top * perPoint};
}

void BannerRoom::update() {
  if (!mt::Runtime::current().watched()) return;  // where the panels stand only matters to the eye
  std::optional<Strip> strip = bannerStrip();
  const mt::Screen& screen = mt::Runtime::current().screen();
  const float middle = mt::screenCanvasSize(screen.width, screen.height).y * 0.5f;
  float down = 0, up = 0;
  if (strip && (strip->low + strip->high) * 0.5f > middle) {
    Extent e = designed(fromTop);
    down = std::max(0.f, e.high - (strip->low - margin));
  } else if (strip) {
    Extent e = designed(fromBottom);
    up = std::max(0.f, strip->high + margin - e.low);
  }
  shiftAll(fromTop, -down);
  shiftAll(fromBottom, up);
}
