#include "hud/BannerRoom.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"
#include "shell/FBAdsManager.h"

namespace {

/// The network's screen is 640 points tall, whatever its pixels.
constexpr float kScreenPoints = 640;

/// The widest gap between two bands kept as designed where there is room; a wider one is open
/// room that neighbours may move into (reference pixels).
constexpr float kKeptGap = 96;

using Span = BannerRoom::Span;

/// The extent of a band as designed: its panels' lowest bottom and highest top, without the
/// offset this room gave them.
std::optional<Span> designed(const std::vector<mt::Ref<mt::Object>>& band) {
  std::optional<Span> e;
  for (const mt::Ref<mt::Object>& p : band)
    if (const mt::Object* o = p.get())
      if (const auto* rt = o->get<mt::RectTransform>()) {
        mt::RectTransform::Rect r = rt->canvasRect();
        float own = rt->layoutOffset.y;
        Span s{r.min.y - own, r.min.y + r.size.y - own};
        e = e ? Span{std::min(e->low, s.low), std::max(e->high, s.high)} : s;
      }
  return e;
}

void shiftAll(const std::vector<mt::Ref<mt::Object>>& band, float shift) {
  for (const mt::Ref<mt::Object>& p : band)
    if (mt::Object* o = p.get())
      if (auto* rt = o->get<mt::RectTransform>()) rt->layoutOffset.y = shift;
}

/// Places bands [first, last) between `low` and `high`, each moved as little as it can: pushed
/// down from the top where it stands too high, then up from the bottom where too low. The gap
/// between neighbours is the designed one up to kKeptGap, or at most `gap` where they must
/// close up. False when they do not fit.
bool stack(const std::vector<Span>& bands, size_t first, size_t last, float low, float high, float gap,
           bool closeUp, std::vector<Span>& placed) {
  if (first == last) return true;
  auto gapAfter = [&](size_t i) {
    float designed = std::max(bands[i].low - bands[i + 1].high, 0.f);
    return std::min(designed, closeUp ? gap : kKeptGap);
  };
  float limit = high;
  for (size_t i = first; i < last; ++i) {
    float h = bands[i].high - bands[i].low;
    float top = std::min(bands[i].high, limit);
    placed[i] = {top - h, top};
    if (i + 1 < last) limit = placed[i].low - gapAfter(i);
  }
  limit = low;
  for (size_t i = last; i-- > first;) {
    float h = bands[i].high - bands[i].low;
    float bottom = std::max(placed[i].low, limit);
    placed[i] = {bottom, bottom + h};
    if (i > first) limit = placed[i].high + gapAfter(i - 1);
  }
  return placed[first].high <= high + 0.5f;
}

}  // namespace

std::optional<BannerRoom::Span> BannerRoom::bannerStrip() {
  FBAdsManager* ads = FBAdsManager::instance.get();
  if (!ads || !ads->adView || !mt::Runtime::exists()) return std::nullopt;
  std::optional<mt::BannerPlace> place = ads->adView->place();
  if (!place) return std::nullopt;
  const mt::Screen& screen = mt::Runtime::current().screen();
  const float height = mt::screenCanvasSize(screen.width, screen.height).y;
  const float perPoint = height / kScreenPoints;
  return Span{height - (place->top + place->height) * perPoint, height - place->top * perPoint};
}

std::vector<float> BannerRoom::shifts(const std::vector<Span>& bands, Span strip, float height, float gap) {
  const size_t n = bands.size();
  std::vector<float> best(n, 0.f);
  const bool clear = std::none_of(bands.begin(), bands.end(), [&](const Span& b) {
    return b.low < strip.high + gap && strip.low - gap < b.high;
  });
  if (clear) return best;
  // Bands [0, k) above the strip, [k, n) below it: the split that moves them least wins, the
  // designed gaps kept where there is room for them, closed up where there is not.
  float bestCost = INFINITY;
  std::vector<Span> placed(n);
  for (bool closeUp : {false, true}) {
    for (size_t k = 0; k <= n; ++k) {
      if (!stack(bands, 0, k, std::min(strip.high + gap, height), height, gap, closeUp, placed)) continue;
      if (!stack(bands, k, n, 0, std::max(strip.low - gap, 0.f), gap, closeUp, placed)) continue;
      float cost = 0;
      for (size_t i = 0; i < n; ++i) cost += std::abs(placed[i].low - bands[i].low);
      if (cost >= bestCost) continue;
      bestCost = cost;
      for (size_t i = 0; i < n; ++i) best[i] = placed[i].low - bands[i].low;
    }
    if (bestCost < INFINITY) break;
  }
  return best;
}

void BannerRoom::update() {
  if (!mt::Runtime::current().watched()) return;  // where the panels stand only matters to the eye
  const mt::Screen& screen = mt::Runtime::current().screen();
  const bool turned = mt::isTurned(screen.width, screen.height) && !turnedBands.empty();
  // The bands not in use this way round stand as designed.
  for (const auto& band : turned ? bands : turnedBands) shiftAll(band, 0);
  const auto& bands = turned ? turnedBands : this->bands;
  std::vector<Span> extents;
  std::vector<size_t> which;  // the band each extent belongs to
  for (size_t i = 0; i < bands.size(); ++i)
    if (std::optional<Span> e = designed(bands[i])) {
      extents.push_back(*e);
      which.push_back(i);
    }
  std::vector<float> moves(extents.size(), 0.f);
  if (std::optional<Span> strip = bannerStrip()) {
    moves = shifts(extents, *strip, mt::screenCanvasSize(screen.width, screen.height).y, margin);
  }
  for (size_t i = 0; i < extents.size(); ++i) shiftAll(bands[which[i]], moves[i]);
}
