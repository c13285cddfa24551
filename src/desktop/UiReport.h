#pragma once
// What the player sees of the UI, element by element, in pixels of the screen: the answer of the
// automation's `ui` command and what the layout checks read.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/Font.h"
#include "platform/core/Runtime.h"

namespace mt::desktop {

/// One shown UI element, in pixels of a width x height screen (origin bottom-left, y up).
struct UiElement {
  const Object* object = nullptr;
  std::string name;
  std::string kind;    ///< "button", "input", "text", "image" or "panel" (a box that draws nothing)
  std::string text;    ///< the label's own text (a button: the text of its first label)
  bool world = false;  ///< on a canvas that follows something in the town
  Vec2 min{0}, size{0};
  bool visible = false;  ///< draws something: a shown image or a non-empty label
  // Labels and input fields: how the text is drawn.
  std::string shown;             ///< the text as drawn (shrunk or cut to fit)
  float fontPx = 0;              ///< drawn text height (pixels)
  Vec2 textMin{0}, textSize{0};  ///< the laid-out block (pixels)
};

/// Density-independent units (a 160th of an inch) per screen pixel: every screen is taken as a
/// phone of 420 dots an inch, as the 1080-pixel-wide reference is, so 48 dp is 126 pixels.
float dpPerPixel();

/// Every shown UI element in drawing order, for a screen of width x height pixels. `glyphs` may
/// be an unready atlas: texts then report no block.
std::vector<UiElement> describeUi(Runtime& runtime, int width, int height, const GlyphAtlas& glyphs);

/// Faults of a layout, one line each: a label whose text stands outside its box, and two shown
/// screen elements that overlap although neither holds the other. A shown element that covers
/// (almost) the whole screen starts a layer of its own that may cover whatever lies below it.
std::vector<std::string> layoutProblems(const std::vector<UiElement>& elements, int width, int height);

/// A font atlas built once for the whole run (the `ui` command and the layout checks).
const GlyphAtlas& sharedGlyphs();

/// The `ui` command's answer for the runtime's screen: `elements` (name, kind, text, space, rect,
/// and for drawn text `shown` and `textRect`) and the layout's `problems`.
nlohmann::json uiAnswer(Runtime& runtime);

}  // namespace mt::desktop
