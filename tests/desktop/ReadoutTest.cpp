/*
 * Lays out the readout twice for the same window, with one line and then with two, and holds each
 * box against the glyph atlas's own measurements.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/UiPass.h"
#include "desktop/UiReport.h"
#include "platform/core/Runtime.h"
#include "support/NeedsFont.h"

using namespace mt;
using namespace mt::desktop;

// A page adds a second line to the frame-time readout (how it renders); the strip holds both.
TEST(Readout, TheStripHoldsEveryLineAtItsWidest) {
  MT_NEEDS_FONT(sharedGlyphs().ready(), "no font installed (scripts/setup installs fonts-quicksand)");
  Runtime rt(1);
  const GlyphAtlas& glyphs = sharedGlyphs();
  const std::string figures = "60 fps  16.7 ms  worst 18.0 ms  busy 0.7 ms";
  const std::string rendering = "render 100% of 2.6x, MSAA off, and a longer line than the first";
  ReadoutPlace one = placeReadout(glyphs, figures, rt, {}, 1080, 2340, nullptr);
  ReadoutPlace two = placeReadout(glyphs, figures + "\n" + rendering, rt, {}, 1080, 2340, nullptr);
  // The widths and line height below are measured at a font size, so the two boxes can be compared
  // only if both placements picked the same one.
  ASSERT_EQ(one.fontPx, two.fontPx);
  EXPECT_GE(one.box.size.x, glyphs.measure(figures, one.fontPx, false));
  EXPECT_GE(two.box.size.x, glyphs.measure(rendering, two.fontPx, false));
  // Subtracting the heights cancels any margin the boxes share.
  EXPECT_FLOAT_EQ(two.box.size.y - one.box.size.y, glyphs.lineHeight(two.fontPx));
  EXPECT_GE(two.box.min.y, 0.f);
  EXPECT_LE(two.box.min.y + two.box.size.y, 2340.f);
}
