#include "desktop/TextFit.h"

#include <cstring>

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

namespace {

// A key of the text followed by the bytes of what else it is laid out with.
template <class... Args>
void makeKey(std::string& key, std::string_view text, Args... args) {
  key.assign(text);
  key.push_back('\0');
  auto add = [&](auto v) {
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    key.append(bytes, sizeof v);
  };
  (add(args), ...);
}

}  // namespace

template <class T>
template <class Make>
const T& TextLayouts::Held<T>::get(const std::string& key, Make make) {
  if (auto it = thisFrame.find(key); it != thisFrame.end()) return it->second;
  if (auto node = lastFrame.extract(key)) return thisFrame.insert(std::move(node)).position->second;
  return thisFrame.emplace(key, make()).first->second;
}

template <class T>
void TextLayouts::Held<T>::endFrame() {
  lastFrame.swap(thisFrame);
  thisFrame.clear();
}

const FittedText& TextLayouts::fit(std::string_view text, float fontSize, bool bold, Vec2 box) {
  makeKey(key_, text, fontSize, bold, box.x, box.y);
  return fitted_.get(key_, [&] { return fitText(glyphs_, text, fontSize, bold, box); });
}

const TextLayouts::Laid& TextLayouts::layout(std::string_view text, float fontSize, bool bold,
                                             TextAlign align, Vec2 rect, int caretAt) {
  makeKey(key_, text, fontSize, bold, align, rect.x, rect.y, caretAt);
  return laid_.get(key_, [&] {
    Laid l;
    l.glyphs = glyphs_.layout(text, fontSize, bold, align, rect, caretAt, caretAt >= 0 ? &l.caret : nullptr);
    return l;
  });
}

void TextLayouts::endFrame() {
  fitted_.endFrame();
  laid_.endFrame();
}

size_t TextLayouts::size() const {
  return fitted_.thisFrame.size() + fitted_.lastFrame.size() + laid_.thisFrame.size() +
         laid_.lastFrame.size();
}

}  // namespace mt::desktop
