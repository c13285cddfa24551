#include <gtest/gtest.h>

#include "hud/BannerRoom.h"

using Span = BannerRoom::Span;
using Band = BannerRoom::Band;

namespace {

// A screen of bands from top to bottom on a canvas 1920 high, laid out for a banner at the
// bottom: a top row, a title, a tall middle and a bottom row of controls.
const std::vector<Band> kScreen = {{1778, 1902}, {1605, 1775}, {700, 1500}, {235, 425}};
constexpr float kHeight = 1920, kGap = 12;

}  // namespace

TEST(BannerRoom_BandsMoveAsLittleAsTheyCanToClearTheStrip, TopBottomAndCustomStrips) {
  struct Case {
    const char* where;
    std::vector<Band> bands;
    Span strip;
    std::vector<float> shifts;
  } cases[] = {
      // The bands clear the strip as designed: nothing moves.
      {"bottom", kScreen, {0, 150}, {0, 0, 0, 0}},
      // At the top: the top row moves below the strip and the title with it, their gap as
      // designed; the middle closes up to a gap of 96 (from 105) and the bottom row, with open
      // room above it, keeps its place.
      {"top", kScreen, {1770, 1920}, {-144, -144, -135, 0}},
      // Under the top row (a turned screen's custom offset): the top row stays above it, the
      // title goes below it and pushes the middle down, which pushes the bottom row, each gap
      // kept up to 96.
      {"custom", kScreen, {1470, 1620}, {0, -317, -308, -129}},
      // A taller strip there leaves no room for those gaps: they close up to 12.
      {"custom, closed up", kScreen, {1350, 1620}, {0, -437, -344, -81}},
      // A strip across a band: it goes below (92 down) rather than above (92 up, and pushing
      // the band over it up as much); the band under it has room enough.
      {"middle", {{800, 900}, {600, 700}, {300, 400}}, {620, 680}, {0, -92, 0}},
  };
  for (const Case& c : cases) {
    std::vector<float> got = BannerRoom::shifts(c.bands, c.strip, kHeight, kGap);
    ASSERT_EQ(got.size(), c.shifts.size()) << c.where;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], c.shifts[i], 0.01f) << c.where << ": band " << i;
      // Whatever moved, each band keeps off the strip, its neighbours and the canvas's edges.
      Span b{c.bands[i].low + got[i], c.bands[i].high + got[i]};
      EXPECT_TRUE(b.high <= c.strip.low - kGap + 0.01f || b.low >= c.strip.high + kGap - 0.01f)
          << c.where << ": band " << i << " under the strip";
      EXPECT_GE(b.low, -0.01f) << c.where;
      EXPECT_LE(b.high, kHeight + 0.01f) << c.where;
      if (i > 0) {
        EXPECT_LE(b.high, c.bands[i - 1].low + got[i - 1] + 0.01f) << c.where << ": band " << i;
      }
    }
  }
}

TEST(BannerRoom_BandsMoveAsLittleAsTheyCanToClearTheStrip, NoRoomLeavesTheDesignAsItIs) {
  // A screen full from edge to edge has no room for the strip anywhere: it stands as designed
  // rather than being pushed off the canvas.
  std::vector<Band> full = {{1000, 1920}, {0, 990}};
  EXPECT_EQ(BannerRoom::shifts(full, {1770, 1920}, kHeight, kGap), std::vector<float>(2, 0.f));
  EXPECT_EQ(BannerRoom::shifts({}, {1770, 1920}, kHeight, kGap), std::vector<float>());
}

TEST(BannerRoom_BandsMoveAsLittleAsTheyCanToClearTheStrip, BandsSideBySideMakeWayOnlyForThoseAboveThem) {
  // A turned HUD: a timer in the middle of the top row, a pause button at the right, a kill
  // feed under the pause button, a deep leaderboard at the left and a hint at the bottom.
  const std::vector<Band> hud = {{956, 1056, {{835, 1085}, {1770, 1900}}},
                                 {830, 914, {{1260, 1900}}},
                                 {756, 1056, {{20, 400}}},
                                 {235, 365, {{150, 870}}}};
  constexpr float height = 1080;
  struct Case {
    const char* where;
    Span strip;
    std::vector<float> shifts;
  } cases[] = {
      // At the top: the top row and the leaderboard both move just below it; the kill feed
      // keeps its designed gap below the pause button.
      {"top", {996, 1080}, {-72, -72, -72, 0}},
      // Under the top row: the top row stays above; the kill feed and the leaderboard go below
      // it, each only as far as it needs, not below one another.
      {"custom", {827, 911}, {0, -99, -241, 0}},
  };
  for (const Case& c : cases) {
    std::vector<float> got = BannerRoom::shifts(hud, c.strip, height, kGap);
    ASSERT_EQ(got.size(), c.shifts.size()) << c.where;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.shifts[i], 0.01f) << c.where << ": band " << i;
  }
}
