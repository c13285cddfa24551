#pragma once
// Text tinted at run time (a rival's name in the rival's own colour) can come out as dark as the
// panel behind it or as the road under it. Such a label asks for a least contrast
// (Text::minContrast) and is drawn in its own hue, lightened or darkened only as far as that
// contrast needs: against the panel behind it on the screen, against its own edge over the town,
// where nobody knows what lies behind it. Contrast is the usual ratio of relative luminances,
// from 1 (alike) to 21 (black on white); 4.5 is the customary bar for text.
#include <optional>

#include "platform/core/Object.h"
#include "platform/ui/Ui.h"

namespace mt::desktop {

/// Relative luminance of an sRGB colour's red, green and blue: 0 for black, 1 for white.
float relativeLuminance(const Color& c);
/// Contrast ratio of two colours (alpha left out): 1 for alike up to 21 for black and white.
float contrastRatio(const Color& a, const Color& b);

/// `text` in its own hue, lightened (over a dark backdrop: brightened, then mixed with white) or
/// darkened (over a light one) only as far as it takes to stand out from `backdrop` by `ratio`;
/// unchanged when it does so already, its alpha kept. Any ratio up to 4.58 is reached (the better
/// of black and white always reaches it).
Color legibleOn(const Color& text, const Color& backdrop, float ratio);

/// The edge drawn round text of colour `text` (the one definition: the glyph shader is handed
/// this colour): the cream one when `light`, else the dark one, which takes a little of the
/// text's own colour.
Color textEdge(const Color& text, bool light);

/// What is drawn for a label: its colour and its edge (in em; negative: a light edge).
struct TextInk {
  Color color;
  float outline = 0;
};
/// How a label that asks for a least contrast is drawn: on the screen, in its colour made
/// legible on the panel behind it whatever shows through the panel (with no edge); over the town, with the
/// edge that stands out more from its colour and in its colour made legible on that edge, or, on an
/// opaque badge of its own, made legible on the badge with no edge. Nothing for a label that asks
/// for none, or a screen label with no panel behind it.
std::optional<TextInk> legibleInk(const Text& label, bool world);

/// The colour behind an element on its canvas: the images of the element and of its parents,
/// laid over each other from the nearest opaque one to the nearest, on `beyond` (what the town
/// shows through them) when none is opaque; nothing when no image lies behind it.
std::optional<Color> backdropOf(const Object& o, const Color& beyond);

}  // namespace mt::desktop
