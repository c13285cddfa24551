#include "desktop/TextContrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mt::desktop {

namespace {

// How thick the edge round a label over the town is (em).
constexpr float kWorldEdge = 0.09f;

float linear(float channel) {
  const float c = std::clamp(channel, 0.f, 1.f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Color mix(const Color& from, const Color& to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a};
}

// A step `t` (0 to 1) of the way from `text` to `toward` (white or black) that keeps the hue and,
// toward white, the colour's strength as long as it can: first brightened as a whole until its
// strongest channel is full, only then mixed with white. Toward black it only darkens.
Color along(const Color& text, const Color& toward, float t) {
  const float strongest = std::max({text.r, text.g, text.b});
  if (toward.r < 0.5f || strongest <= 0) return mix(text, toward, t);
  const Color bright{text.r / strongest, text.g / strongest, text.b / strongest, text.a};
  if (t <= 0.5f) return mix(text, bright, t * 2);
  return mix(bright, toward, t * 2 - 1);
}

// The least step of `text` toward `toward` that `reads`, found by halving: once a step reads,
// every further one does (it only moves further from what it must stand out from).
template <class Reads>
Color leastStepThatReads(const Color& text, const Color& toward, Reads reads) {
  if (reads(text)) return text;
  float lo = 0, hi = 1;
  for (int i = 0; i < 20; ++i) {
    const float mid = (lo + hi) / 2;
    (reads(along(text, toward, mid)) ? hi : lo) = mid;
  }
  return along(text, toward, hi);
}

// White or black: whichever stands out more from `c`.
Color farthestFrom(const Color& c) {
  const Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
  return contrastRatio(white, c) >= contrastRatio(black, c) ? white : black;
}

}  // namespace

float relativeLuminance(const Color& c) {
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrastRatio(const Color& a, const Color& b) {
  const float la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color legibleOn(const Color& text, const Color& backdrop, float ratio) {
  return leastStepThatReads(text, farthestFrom(backdrop),
                            [&](const Color& c) { return contrastRatio(c, backdrop) >= ratio; });
}

Color textEdge(const Color& text, bool light) {
  // The glyph shader draws exactly this colour round the glyph (UiPass hands it to the shader).
  if (light) return {0.98f, 0.97f, 0.94f, 1};
  return {0.054f + 0.12f * text.r, 0.06f + 0.12f * text.g, 0.108f + 0.12f * text.b, 1};
}

std::optional<TextInk> legibleInk(const Text& label, bool world) {
  if (!(label.minContrast > 0)) return std::nullopt;
  const float ratio = label.minContrast;
  // What lies behind it on its own canvas, over a light and over a dark town (nothing for a
  // label on no object: its class number is given as it is attached).
  const bool attached = label.classNumber() != 0;
  std::optional<Color> overLight, overDark;
  if (attached) {
    overLight = backdropOf(label.object(), {1, 1, 1, 1});
    overDark = backdropOf(label.object(), {0, 0, 0, 1});
  }
  // Over the town on a badge of its own (a level's number on its mark), it reads on the badge as
  // a label on a panel does, with no edge.
  const bool onBadge = overLight && contrastRatio(*overLight, *overDark) < 1.01f;
  if (world && !onBadge) {
    const bool light = contrastRatio(label.color, textEdge(label.color, true)) >
                       contrastRatio(label.color, textEdge(label.color, false));
    const Color away = light ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
    Color c = leastStepThatReads(
        label.color, away, [&](const Color& t) { return contrastRatio(t, textEdge(t, light)) >= ratio; });
    return TextInk{c, light ? -kWorldEdge : kWorldEdge};
  }
  // A panel the town shows through a little: it must read whatever the town there, light or dark.
  if (!overLight) return std::nullopt;
  Color c = leastStepThatReads(label.color, farthestFrom(*overLight), [&](const Color& t) {
    return contrastRatio(t, *overLight) >= ratio && contrastRatio(t, *overDark) >= ratio;
  });
  return TextInk{c, 0};
}

std::optional<Color> backdropOf(const Object& o, const Color& beyond) {
  std::vector<const Image*> images;  // nearest first
  for (const Object* p = &o; p; p = p->parent()) {
    if (const Image* img = p->get<Image>(); img && img->color.a > 0) {
      images.push_back(img);
      if (img->color.a >= 0.99f) break;
    }
    if (p->get<Canvas>()) break;
  }
  if (images.empty()) return std::nullopt;
  Color c = beyond;
  for (auto it = images.rbegin(); it != images.rend(); ++it) c = mix(c, (*it)->color, (*it)->color.a);
  c.a = 1;
  return c;
}

}  // namespace mt::desktop
