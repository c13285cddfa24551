#include "desktop/TextFit.h"

namespace mt::desktop {

bool blockFits(Vec2 block, Vec2 box) {
  // Half a pixel of slack for rounding; a line's gap below the last line may hang out a little,
  // as the glyphs themselves stay inside.
  return block.x <= box.x + 0.5f && block.y <= box.y * 1.12f + 0.5f;
}

FittedText fitText(const GlyphAtlas& glyphs, std::string_view text, float fontSize, bool bold, Vec2 box) {
  FittedText f{std::string(text), fontSize};
  if (!glyphs.ready() || text.empty()) return f;
  auto tryAt = [&](std::string_view t, float size) {
    f.block = glyphs.blockSize(t, size, bold, box.x);
    return blockFits(f.block, box);
  };
  // Shrink in steps of five percent of the own size.
  for (int step = 0;; ++step) {
    float scale = 1.f - 0.05f * float(step);
    if (scale < kSmallestTextScale - 1e-4f) break;
    if (tryAt(text, fontSize * scale)) {
      f.fontSize = fontSize * scale;
      return f;
    }
  }
  // Still too long at the floor: drop characters from the end until the rest and "…" fit.
  f.fontSize = fontSize * kSmallestTextScale;
  f.cut = true;
  for (size_t keep = utf8Length(text); keep-- > 0;) {
    std::string head = utf8Truncate(text, keep);
    while (!head.empty() && (head.back() == ' ' || head.back() == '\n')) head.pop_back();
    std::string candidate = head + "\u2026";
    if (tryAt(candidate, f.fontSize)) {
      f.text = std::move(candidate);
      return f;
    }
  }
  f.text = "\u2026";
  f.block = glyphs.blockSize(f.text, f.fontSize, bold, box.x);
  return f;
}

}  // namespace mt::desktop
