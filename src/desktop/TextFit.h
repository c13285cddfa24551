#pragma once
// Every label keeps inside its box: text that would run past it is drawn smaller, down to a floor,
// and past that cut at a character boundary and ended with an ellipsis.
#include <string>
#include <string_view>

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

}  // namespace mt::desktop
