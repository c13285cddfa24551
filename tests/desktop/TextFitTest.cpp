#include <gtest/gtest.h>

#include "desktop/Font.h"
#include "desktop/TextFit.h"
#include "desktop/UiReport.h"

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
  if (!atlas) GTEST_SKIP() << "no font installed (scripts/setup installs fonts-quicksand)";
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
