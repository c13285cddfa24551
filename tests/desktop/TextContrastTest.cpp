#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "creatures/xpAnimal.h"
#include "desktop/TextContrast.h"
#include "hud/ThreatMarks.h"
#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "progression/PowerupManager.h"
#include "scenes/Game.h"
#include "scenes/UiKit.h"
#include "support/GameMatch.h"

using namespace mt;
using namespace mt::desktop;

namespace {

// Every colour a rival can be given (three uniform channels), a tenth apart on each channel.
std::vector<Color> rivalPalette() {
  std::vector<Color> out;
  for (int r = 0; r <= 10; ++r)
    for (int g = 0; g <= 10; ++g)
      for (int b = 0; b <= 10; ++b) out.push_back({r / 10.f, g / 10.f, b / 10.f, 1});
  return out;
}

// The hue of a colour, 0 to 6 round the colour wheel (red, yellow, green, cyan, blue, magenta),
// and how far it is from grey (its largest channel less its smallest).
struct Hue {
  float angle = 0, chroma = 0;
};
Hue hueOf(const Color& c) {
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b}), d = hi - lo;
  if (d <= 0) return {};
  float h = hi == c.r   ? std::fmod((c.g - c.b) / d + 6, 6.f)
            : hi == c.g ? (c.b - c.r) / d + 2
                        : (c.r - c.g) / d + 4;
  return {h, d};
}

// `drawn` is `own` made lighter, never darker, in the same hue: a grey stays grey.
void expectLightenedInItsHue(const Color& own, const Color& drawn) {
  EXPECT_GE(relativeLuminance(drawn), relativeLuminance(own) - 1e-6f);
  const Hue a = hueOf(own), b = hueOf(drawn);
  if (a.chroma < 1e-4f) {
    EXPECT_LT(b.chroma, 1e-4f);
    return;
  }
  const float apart = std::abs(a.angle - b.angle);
  EXPECT_LT(std::min(apart, 6 - apart), 1e-3f);
}

// The board's panel as the town shows through it, and a final standings row: a faint white band
// on the match-end panel.
Color boardBehind() {
  Color c = ui::kPanel;
  c.a = 1;
  return c;
}

}  // namespace

TEST(TextContrast_RatioOfKnownPairs, Table) {
  struct Case {
    Color a, b;
    float ratio;
  } cases[] = {
      {{0, 0, 0, 1}, {1, 1, 1, 1}, 21.f},
      {{1, 1, 1, 1}, {1, 1, 1, 1}, 1.f},
      {{1, 0, 0, 1}, {1, 1, 1, 1}, 4.0f},
      {{1, 0, 0, 1}, {0, 0, 0, 1}, 5.25f},
      {{0, 0, 1, 1}, {1, 1, 1, 1}, 8.59f},
      {{0x76 / 255.f, 0x76 / 255.f, 0x76 / 255.f, 1},
       {1, 1, 1, 1},
       4.54f},  // the lightest grey that reads on white
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01f);
    EXPECT_NEAR(contrastRatio(c.b, c.a), c.ratio, 0.01f);  // either way round
  }
}

TEST(TextContrast_EveryRivalColourReadsOnTheBoard, InItsOwnHueAndNoLighterThanNeeded) {
  const Color board = boardBehind();
  int weak = 0;
  for (const Color& own : rivalPalette()) {
    SCOPED_TRACE(testing::Message() << own.r << " " << own.g << " " << own.b);
    const Color drawn = legibleOn(own, board, ui::kLegible);
    EXPECT_GE(contrastRatio(drawn, board), ui::kLegible - 1e-3f);
    EXPECT_EQ(drawn.a, own.a);
    expectLightenedInItsHue(own, drawn);
    if (contrastRatio(own, board) >= ui::kLegible) {
      EXPECT_EQ(drawn, own);  // a colour that reads already is drawn as it is
    } else {
      ++weak;
      EXPECT_LT(contrastRatio(drawn, board), ui::kLegible + 0.05f);
    }
  }
  // The fault this mends is common: about half of the rivals' colours read poorly as tinted.
  EXPECT_GT(weak, 500);
  // On a light panel the same colours are darkened instead, as little, in their own hue.
  for (const Color& own : rivalPalette()) {
    const Color drawn = legibleOn(own, ui::kCream, ui::kLegible);
    EXPECT_GE(contrastRatio(drawn, ui::kCream), ui::kLegible - 1e-3f);
    EXPECT_LE(relativeLuminance(drawn), relativeLuminance(own) + 1e-6f);
    if (hueOf(own).chroma > 0.05f) {
      EXPECT_NEAR(hueOf(drawn).angle, hueOf(own).angle, 1e-3f);
    }
  }
}

TEST(TextContrast_NamesOverTheTownReadOnGrassAndRoad, EveryRivalColourWithTheEdgeThatSuitsIt) {
  const Color grass{0.55f, 0.8f, 0.4f, 1}, road{0.36f, 0.37f, 0.42f, 1};  // as the town paints them
  Text name;
  name.minContrast = ui::kLegible;
  for (const Color& own : rivalPalette()) {
    SCOPED_TRACE(testing::Message() << own.r << " " << own.g << " " << own.b);
    name.color = own;
    std::optional<TextInk> ink = legibleInk(name, true);
    ASSERT_TRUE(ink.has_value());
    const bool light = ink->outline < 0;
    EXPECT_GT(std::abs(ink->outline), 0.05f);  // an edge wide enough to hold the glyph apart
    const Color edge = textEdge(ink->color, light);
    // The glyph stands out from its own edge, so it reads whatever the ground: where the glyph is
    // like the ground, its edge is not.
    EXPECT_GE(contrastRatio(ink->color, edge), ui::kLegible - 1e-3f);
    for (const Color& ground : {grass, road})
      EXPECT_GE(std::max(contrastRatio(ink->color, ground), contrastRatio(edge, ground)), 2.1f);
  }
  // Dark names get the light edge, light ones the dark edge; both keep their colour exactly.
  struct Case {
    Color own;
    bool lightEdge;
  } cases[] = {{{0.3f, 0.05f, 0.45f, 1}, true},
               {{0.1f, 0.1f, 0.6f, 1}, true},
               {{1, 1, 1, 1}, false},
               {{1, 0.9f, 0.3f, 1}, false}};
  for (const Case& c : cases) {
    name.color = c.own;
    std::optional<TextInk> ink = legibleInk(name, true);
    ASSERT_TRUE(ink.has_value());
    EXPECT_EQ(ink->outline < 0, c.lightEdge);
    EXPECT_EQ(ink->color, c.own);
  }
  name.minContrast = 0;
  EXPECT_FALSE(legibleInk(name, true).has_value());  // a label that asks for nothing keeps its look
}

namespace {

/// The real game scene in a running match, its rivals in colours that read poorly as tinted.
class RivalColours : public ::testing::Test {
 protected:
  void SetUp() override {
    m = fixture::startGameMatch(runner);
    ASSERT_TRUE(m && m->_timeStart && m->scoreList.size() > kColours.size());
    for (size_t k = 0; k < m->scoreList.size() - 1; ++k)
      m->scoreList[k + 1]._animal->get<xpAnimal>()->_myColor = kColours[k % kColours.size()];
    runner.runFor(0.3);  // a standings refresh tints the rows
  }
  static constexpr std::array<Color, 5> kColours = {
      Color{0.3f, 0.05f, 0.45f, 1},                                // dark purple
      Color{0.75f, 0.1f, 0.1f, 1},                                 // red
      Color{0.1f, 0.15f, 0.7f, 1},                                 // blue
      Color{0.05f, 0.05f, 0.05f, 1}, Color{0.2f, 0.45f, 0.2f, 1},  // dull green
  };
  HeadlessRunner runner{5};
  Manager* m = nullptr;
};

}  // namespace

TEST_F(RivalColours, LeaderboardAndFinalRowsKeepEachRivalsColourAndReadOnTheirPanel) {
  m->FindPositions(1);  // the final standings too
  int rivals = 0;
  for (const auto* rows : {&m->_namesText, &m->_scoresText, &m->_finalNamesText, &m->_finalPointsText})
    for (const Ref<Text>& row : *rows) {
      const Text& t = *row;
      SCOPED_TRACE(t.object().name + " " + t.text);
      std::optional<TextInk> ink = legibleInk(t, false);
      ASSERT_TRUE(ink.has_value());
      // Whatever of the town shows through the panel, bright or dark.
      for (Color town : {Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, Color{0.55f, 0.8f, 0.4f, 1}}) {
        std::optional<Color> behind = backdropOf(t.object(), town);
        ASSERT_TRUE(behind.has_value());
        EXPECT_GE(contrastRatio(ink->color, *behind), ui::kLegible - 1e-3f);
      }
      bool player = t.color == Color::white();
      if (!player) {
        ++rivals;
        expectLightenedInItsHue(t.color, ink->color);
        // The rule's tint itself is the rival's colour, as the standings set it.
        EXPECT_TRUE(std::find(kColours.begin(), kColours.end(), t.color) != kColours.end());
      }
    }
  EXPECT_GE(rivals, 8);
}

TEST_F(RivalColours, NamesOverEveryHeadStandOutFromTheirEdge) {
  for (const Manager::Scores& s : m->scoreList) {
    const Text& name = *s._animal->get<xpAnimal>()->_nameText;
    SCOPED_TRACE(name.text);
    std::optional<TextInk> ink = legibleInk(name, true);
    ASSERT_TRUE(ink.has_value());
    EXPECT_GE(contrastRatio(ink->color, textEdge(ink->color, ink->outline < 0)), ui::kLegible - 1e-3f);
  }
}

TEST_F(RivalColours, EdgeArrowsShowTheirLevelAtFourAndAHalfToOneOnEveryThreatMark) {
  ASSERT_FALSE(m->_arrowLevel.empty());
  for (ThreatMarks::Relation r :
       {ThreatMarks::Relation::Threat, ThreatMarks::Relation::Equal, ThreatMarks::Relation::Prey}) {
    SCOPED_TRACE(ThreatMarks::nameOf(r));
    for (const Ref<Text>& level : m->_arrowLevel)
      EXPECT_GE(contrastRatio(level->color, ThreatMarks::colorOf(r)), ui::kLegible);
  }
}

TEST_F(RivalColours, LevelBadgesShowTheirNumberAtFourAndAHalfToOneOnEveryMarkAndOnThePlayersOwn) {
  // Rivals one above, level with and one below the player: a star, a square and a round badge.
  xpAnimal& you = *m->_Player->get<xpAnimal>();
  you.LevelUp();
  const int relatives[] = {you.level + 1, you.level, you.level - 1};
  for (size_t k = 1; k < m->scoreList.size(); ++k)
    m->scoreList[k]._animal->get<xpAnimal>()->level = relatives[(k - 1) % 3];
  runner.runFrames(2);  // the marks are painted
  int seen[3] = {0, 0, 0};
  for (const Manager::Scores& s : m->scoreList) {
    const Text& number = *s._animal->get<xpAnimal>()->_levelText;
    const Image& badge = *number.object().parent()->get<Image>();
    SCOPED_TRACE(s._animal->get<xpAnimal>()->_name + " level " + number.text);
    std::optional<TextInk> ink = legibleInk(number, true);
    ASSERT_TRUE(ink.has_value());
    // The number reads on its badge itself, not by an edge round it.
    EXPECT_EQ(ink->outline, 0.f);
    EXPECT_GE(contrastRatio(ink->color, badge.color), ui::kLegible - 1e-3f);
    if (&s == &m->scoreList.front()) {
      EXPECT_EQ(ink->color, number.color);  // cream on the player's dark badge reads as it is
      continue;
    }
    for (ThreatMarks::Relation r :
         {ThreatMarks::Relation::Threat, ThreatMarks::Relation::Equal, ThreatMarks::Relation::Prey})
      seen[int(r)] += badge.color == ThreatMarks::colorOf(r);
  }
  for (int n : seen) EXPECT_GE(n, 2);  // every mark was met on a badge
}
