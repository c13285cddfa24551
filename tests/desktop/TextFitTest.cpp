#include <gtest/gtest.h>

#include "desktop/Font.h"
#include "desktop/TextFit.h"
#include "desktop/UiReport.h"
#include "support/NeedsFont.h"

using namespace mt;
using namespace mt::desktop;

namespace {
const GlyphAtlas* atlasOrSkip() {
  const GlyphAtlas& a = sharedGlyphs();
  return a.ready() ? &a : nullptr;
}
}  // namespace

TEST(TextFit_LabelsKeepInsideTheirBox, ShrinkThenCutAtACharacterBoundary) {
  const GlyphAtlas* atlas = atlasOrSkip();
  MT_NEEDS_FONT(atlas, "no font installed (scripts/setup installs fonts-quicksand)");
  // A name row a little narrower than a ten-letter name at full size.
  const Vec2 row{atlas->measure("Maximilian", 44, false) * 0.85f, 58};
  struct Case {
    std::string text;
    bool shrinks, cut;
  } cases[] = {
      {"Bo", false, false},
      {"Maximilian", true, false},     // a little too wide: drawn smaller
      {"Maximilianusab", true, true},  // fourteen characters: cut
      {"\xC3\x98"
       "degaard\xC3\xA5"
       "sen-Berg",
       true, true},                             // two-byte letters, cut between characters
      {"Mo Mohammadi Westerhuis", true, true},  // words never wrap onto a second line
  };
  for (const Case& c : cases) {
    FittedText f = fitText(*atlas, c.text, 44, false, row);
    EXPECT_TRUE(blockFits(f.block, row)) << c.text << " -> " << f.text;
    EXPECT_LE(f.block.y, atlas->lineHeight(44) * 1.01f) << c.text << ": one line";
    EXPECT_EQ(f.fontSize < 44, c.shrinks) << c.text;
    EXPECT_GE(f.fontSize, 44 * kSmallestTextScale - 1e-3f) << c.text;
    EXPECT_EQ(f.cut, c.cut) << c.text;
    if (c.cut) {
      ASSERT_GE(f.text.size(), 3u);
      EXPECT_EQ(f.text.substr(f.text.size() - 3), "\u2026") << f.text;
      std::string head = f.text.substr(0, f.text.size() - 3);
      EXPECT_EQ(c.text.compare(0, head.size(), head), 0) << "a cut keeps the start: " << f.text;
      EXPECT_EQ(decodeUtf8(head).find(U'\uFFFD'), std::u32string::npos)
          << "cut inside a character: " << f.text;
    } else {
      EXPECT_EQ(f.text, c.text);
    }
  }
  // A box that holds no line at all keeps the ellipsis alone, which the checks then report.
  FittedText none = fitText(*atlas, "Maple", 44, false, {200, 8});
  EXPECT_EQ(none.text, "\u2026");
  EXPECT_FALSE(blockFits(none.block, {200, 8}));
}

// A label drawn frame after frame is fitted and laid out once; any change to its text, size,
// style or box gives the fresh result; what the frames stop asking for is let go.
TEST(TextLayouts_ALabelIsLaidOutAgainOnlyWhenItChanges, Table) {
  const GlyphAtlas* atlas = atlasOrSkip();
  MT_NEEDS_FONT(atlas, "no font installed (scripts/setup installs fonts-quicksand)");
  TextLayouts texts(*atlas);
  const Vec2 box{300, 60};
  const TextLayouts::Laid* first = &texts.layout("01:24", 40, true, TextAlign::Center, box);
  const FittedText* fitted = &texts.fit("Waffles", 40, false, box);
  for (int frame = 0; frame < 3; ++frame) {
    texts.endFrame();
    EXPECT_EQ(&texts.layout("01:24", 40, true, TextAlign::Center, box), first) << "frame " << frame;
    EXPECT_EQ(&texts.fit("Waffles", 40, false, box), fitted) << "frame " << frame;
  }
  struct Case {
    const char* what;
    std::string text;
    float size;
    bool bold;
    TextAlign align;
    Vec2 box;
    int caretAt;
  } cases[] = {{"text", "01:23", 40, true, TextAlign::Center, box, -1},
               {"size", "01:24", 36, true, TextAlign::Center, box, -1},
               {"style", "01:24", 40, false, TextAlign::Center, box, -1},
               {"alignment", "01:24", 40, true, TextAlign::Left, box, -1},
               {"box", "01:24", 40, true, TextAlign::Center, {120, 60}, -1},
               {"caret", "01:24", 40, true, TextAlign::Center, box, 2}};
  for (const Case& c : cases) {
    Vec2 caret(-1);
    std::vector<PlacedGlyph> fresh =
        atlas->layout(c.text, c.size, c.bold, c.align, c.box, c.caretAt, c.caretAt >= 0 ? &caret : nullptr);
    const TextLayouts::Laid& held = texts.layout(c.text, c.size, c.bold, c.align, c.box, c.caretAt);
    ASSERT_EQ(held.glyphs.size(), fresh.size()) << c.what;
    for (size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_EQ(held.glyphs[i].min, fresh[i].min) << c.what << " glyph " << i;
      EXPECT_EQ(held.glyphs[i].uv0, fresh[i].uv0) << c.what << " glyph " << i;
    }
    EXPECT_EQ(held.caret, caret) << c.what;
    FittedText fit = fitText(*atlas, c.text, c.size, c.bold, c.box);
    const FittedText& heldFit = texts.fit(c.text, c.size, c.bold, c.box);
    EXPECT_EQ(heldFit.text, fit.text) << c.what;
    EXPECT_EQ(heldFit.fontSize, fit.fontSize) << c.what;
  }
  // Two frames that ask for one label only: the others are let go.
  for (int frame = 0; frame < 2; ++frame) {
    texts.endFrame();
    texts.layout("01:24", 40, true, TextAlign::Center, box);
  }
  EXPECT_EQ(texts.size(), 1u);
}
