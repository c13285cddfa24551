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
  // Still too long at the floor: the longest start that fits with "…" after it (a search, so a
  // name thousands of characters long costs a few layouts, not thousands).
  f.fontSize = fontSize * kSmallestTextScale;
  f.cut = true;
  f.text = text::cutToFit(text, [&](std::string_view t) { return tryAt(t, f.fontSize); });
  f.block = glyphs.blockSize(f.text, f.fontSize, bold, box.x);
  return f;
}

}  // namespace mt::desktop
