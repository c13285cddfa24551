#include "hud/BannerRoom.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"
#include "shell/FBAdsManager.h"

namespace {

/// The widest gap between two bands kept as designed where there is room; a wider one is open
/// room that neighbours may move into (reference pixels).
constexpr float kKeptGap = 96;

using Span = BannerRoom::Span;
using Band = BannerRoom::Band;

/// The extent of a band as designed: its panels' lowest bottom and highest top, without the
/// offset this room gave them, and the stretch of the width each takes.
std::optional<Band> designed(const std::vector<mt::Ref<mt::Object>>& band) {
  std::optional<Band> e;
  for (const mt::Ref<mt::Object>& p : band)
    if (const mt::Object* o = p.get())
      if (const auto* rt = o->get<mt::RectTransform>()) {
        mt::RectTransform::Rect r = rt->canvasRect();
        float own = rt->layoutOffset.y;
        float low = r.min.y - own, high = r.min.y + r.size.y - own;
        if (!e) e = Band{low, high, {}};
        e->low = std::min(e->low, low);
        e->high = std::max(e->high, high);
        e->across.push_back({r.min.x, r.min.x + r.size.x});
      }
  return e;
}

void shiftAll(const std::vector<mt::Ref<mt::Object>>& band, float shift) {
  for (const mt::Ref<mt::Object>& p : band)
    if (mt::Object* o = p.get())
      if (auto* rt = o->get<mt::RectTransform>()) rt->layoutOffset.y = shift;
}

/// Whether two bands share a stretch of the width, so that one must stay above the other.
bool shareWidth(const Band& a, const Band& b) {
  if (a.across.empty() || b.across.empty()) return true;
  for (const Span& x : a.across)
    for (const Span& y : b.across)
      if (x.low < y.high && y.low < x.high) return true;
  return false;
}

/// Places bands [first, last) between `low` and `high`, each moved as little as it can: pushed
/// down from the top where it stands too high, then up from the bottom where too low. A band
/// keeps below each band above it that shares its width, by the designed gap up to kKeptGap, or
/// at most `gap` where they must close up. False when they do not fit.
bool stack(const std::vector<Band>& bands, size_t first, size_t last, float low, float high, float gap,
           bool closeUp, std::vector<Span>& placed) {
  auto gapBetween = [&](size_t above, size_t below) {
    float designed = std::max(bands[above].low - bands[below].high, 0.f);
    return std::min(designed, closeUp ? gap : kKeptGap);
  };
  for (size_t i = first; i < last; ++i) {
    float limit = high;
    for (size_t j = first; j < i; ++j)
      if (shareWidth(bands[j], bands[i])) limit = std::min(limit, placed[j].low - gapBetween(j, i));
    float h = bands[i].high - bands[i].low;
    float top = std::min(bands[i].high, limit);
    placed[i] = {top - h, top};
  }
  for (size_t i = last; i-- > first;) {
    float limit = low;
    for (size_t j = i + 1; j < last; ++j)
      if (shareWidth(bands[i], bands[j])) limit = std::max(limit, placed[j].high + gapBetween(i, j));
    float h = bands[i].high - bands[i].low;
    float bottom = std::max(placed[i].low, limit);
    placed[i] = {bottom, bottom + h};
  }
  for (size_t i = first; i < last; ++i)
    if (placed[i].high > high + 0.5f) return false;
  return true;
}

}  // namespace

std::optional<BannerRoom::Span> BannerRoom::bannerStrip() {
  std::optional<FBAdsManager::Strip> strip = FBAdsManager::bannerStrip();
  if (!strip) return std::nullopt;
  return Span{strip->low, strip->high};
}

std::vector<float> BannerRoom::shifts(const std::vector<Band>& bands, Span strip, float height, float gap) {
  const size_t n = bands.size();
  std::vector<float> best(n, 0.f);
  const bool clear = std::none_of(bands.begin(), bands.end(), [&](const Band& b) {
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
  std::vector<Band> extents;
  std::vector<size_t> which;  // the band each extent belongs to
  for (size_t i = 0; i < bands.size(); ++i)
    if (std::optional<Band> e = designed(bands[i])) {
      extents.push_back(*e);
      which.push_back(i);
    }
  std::vector<float> moves(extents.size(), 0.f);
  if (std::optional<Span> strip = bannerStrip()) {
    moves = shifts(extents, *strip, mt::screenCanvasSize(screen.width, screen.height).y, margin);
  }
  for (size_t i = 0; i < extents.size(); ++i) shiftAll(bands[which[i]], moves[i]);
}
