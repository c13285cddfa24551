#pragma once
// Every label keeps inside its box: text that would run past it is drawn smaller, down to a floor,
// and past that cut at a character boundary and ended with an ellipsis.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/Font.h"

namespace mt::desktop {

/// How a label is drawn in its box.
struct FittedText {
  std::string text;  ///< what is drawn: the label's text, or its cut form ending in "…"
  float fontSize;    ///< reference pixels
  Vec2 block{0};     ///< the laid-out block: widest line, height of all lines (reference pixels)
  bool cut = false;
};

/// The smallest share of its own size a label may shrink to before it is cut.
inline constexpr float kSmallestTextScale = 0.7f;

/// Fits `text` at `fontSize` (reference pixels) into a box of `box` reference pixels: the largest
/// size from `fontSize` down to `fontSize` x kSmallestTextScale at which it fits, else the longest
/// cut of it, plus an ellipsis, that fits at the floor. Without a font the text is left as it is.
FittedText fitText(const GlyphAtlas& glyphs, std::string_view text, float fontSize, bool bold, Vec2 box);

/// Whether a laid-out block of `block` reference pixels stands inside a box of `box`.
bool blockFits(Vec2 block, Vec2 box);

/// Labels fitted and laid out once and drawn from then on: a label is fitted or laid out again
/// only when its text, size, style or box changes. What a frame did not ask for is dropped at the
/// end of the next one, so the cache holds about one frame's labels.
class TextLayouts {
 public:
  explicit TextLayouts(const GlyphAtlas& glyphs) : glyphs_(glyphs) {}

  struct Laid {
    std::vector<PlacedGlyph> glyphs;
    Vec2 caret{-1};  ///< where the caret stands, when one was asked for
  };
  /// As fitText; the reference holds until the next endFrame.
  const FittedText& fit(std::string_view text, float fontSize, bool bold, Vec2 box);
  /// As GlyphAtlas::layout; the reference holds until the next endFrame.
  const Laid& layout(std::string_view text, float fontSize, bool bold, TextAlign align, Vec2 rect,
                     int caretAt = -1);
  /// Ends a frame: forgets what was asked for in the frame before this one and not since.
  void endFrame();
  /// Labels held (fitted plus laid out).
  size_t size() const;

 private:
  template <class T>
  struct Held {
    std::unordered_map<std::string, T> thisFrame, lastFrame;
    /// The entry for `key`, kept from the last frame or made by `make`.
    template <class Make>
    const T& get(const std::string& key, Make make);
    void endFrame();
  };
  const GlyphAtlas& glyphs_;
  Held<FittedText> fitted_;
  Held<Laid> laid_;
  std::string key_;  // reused between calls
};

}  // namespace mt::desktop
