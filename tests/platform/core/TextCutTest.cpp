/*
 * Checks that text is cut by characters rather than bytes, to a count or to a measured width, and
 * that control characters come out as visible escapes.
 */
#include <gtest/gtest.h>

#include "platform/core/TextCut.h"

using namespace mt::text;

TEST(TextCut, CutsBetweenCharactersAndEndsWithAnEllipsis) {
  struct Case {
    std::string text;
    size_t maxChars;
    std::string cut;
  };
  for (const Case& c : {
           Case{"Muncher", 14, "Muncher"},
           Case{"Muncher", 7, "Muncher"},
           Case{"Munchers", 7, "Munche\u2026"},
           Case{"\u00c9l\u00e9onore-Be\u00e4trice", 5, "\u00c9l\u00e9o\u2026"},
           Case{"\U0001F43B\U0001F43B\U0001F43B", 2, "\U0001F43B\u2026"},
           Case{"abc", 0, ""},
       })
    EXPECT_EQ(cutToChars(c.text, c.maxChars), c.cut) << c.text;
}

TEST(TextCut, CutToWidthKeepsTheWidestStartThatFits) {
  // One unit per character, as a fixed-width font would measure.
  Measure width = [](std::string_view s) { return float(utf8Length(s)); };
  EXPECT_EQ(cutToWidth("Bear", 4, width), "Bear");
  // The ellipsis counts towards the width: five letters and it make the six units allowed.
  EXPECT_EQ(cutToWidth("Grizzly Bear", 6, width), "Grizz\u2026");
  EXPECT_EQ(cutToWidth("\u00fc\u00fc\u00fc\u00fc", 3, width), "\u00fc\u00fc\u2026");
  // The ellipsis alone measures 1, over the 0.5 allowed, yet it is returned rather than nothing.
  EXPECT_EQ(cutToWidth("Bear", 0.5f, width), "\u2026");
}

TEST(TextCut, ControlsAreEscapedAndEchoedValuesShortened) {
  EXPECT_EQ(escapeControls("a\nb\x1b[31mc\x7f\td"), "a\\nb\\x1b[31mc\\x7f\\td");
  // The bytes c2 9b are one character, so one escape names its code point.
  EXPECT_EQ(escapeControls("\u00e9\xc2\x9b"), "\u00e9\\u009b");
  EXPECT_EQ(shortForMessage(std::string(1 << 20, 'x'), 5), "xxxx\u2026");
  EXPECT_EQ(shortForMessage("left\r\n", 40), "left\\r\\n");
}
