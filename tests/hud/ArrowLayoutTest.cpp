#include <gtest/gtest.h>

#include "hud/ArrowLayout.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/ui/Ui.h"

using namespace mt;

namespace {

// A full-screen group of arrows on a 1080 x 1920 screen, and a panel across the top.
struct ArrowScene {
  HeadlessRunner runner;
  Scene& scene = runner.scene();
  Object& canvas = [this]() -> Object& {
    Object& c = scene.create("Canvas");
    c.add<Canvas>();
    c.add<RectTransform>().pivot = {0, 0};
    return c;
  }();
  Object& group = [this]() -> Object& {
    Object& g = scene.create("Arrows", &canvas);
    g.add<RectTransform>().stretch = true;
    return g;
  }();
  ArrowLayout& layout = group.add<ArrowLayout>();
  Object& topPanel = [this]() -> Object& {
    Object& p = scene.create("Board", &canvas);
    auto& rt = p.add<RectTransform>();
    rt.anchor = {0, 1};
    rt.anchoredPosition = {210, -175};
    rt.setSize({380, 300});
    return p;
  }();
  Object& arrow(Vec2 rulePosition) {
    Object& a = scene.create("Arrow", &group);
    auto& rt = a.add<RectTransform>();
    rt.setSize({92, 92});
    rt.anchoredPosition = rulePosition;
    layout.arrows.push_back(a);
    return a;
  }
};

bool overlap(const RectTransform::Rect& a, const RectTransform::Rect& b) {
  return a.min.x < b.min.x + b.size.x && b.min.x < a.min.x + a.size.x && a.min.y < b.min.y + b.size.y &&
         b.min.y < a.min.y + a.size.y;
}

}  // namespace

TEST(ArrowLayout_ArrowsKeepClearOfTopPanelsAndOfOneAnother, CornerPileAndEdges) {
  ArrowScene s;
  s.layout.keepBelow.push_back(s.topPanel);
  // Three opponents far up and left pile on one corner; one straight right; one hidden.
  std::vector<Object*> arrows = {&s.arrow({-480, 900}), &s.arrow({-480, 900}), &s.arrow({-480, 900}),
                                 &s.arrow({480, 0})};
  Object& hidden = s.arrow({480, 900});
  hidden.setActive(false);
  s.runner.runFrames(1);

  RectTransform::Rect board = s.topPanel.get<RectTransform>()->canvasRect();
  for (size_t i = 0; i < arrows.size(); ++i) {
    RectTransform::Rect r = arrows[i]->get<RectTransform>()->canvasRect();
    EXPECT_FALSE(overlap(r, board)) << "arrow " << i << " under the top panel";
    EXPECT_GE(r.min.x, 0);
    EXPECT_LE(r.min.x + r.size.x, 1080);
    for (size_t j = i + 1; j < arrows.size(); ++j)
      EXPECT_FALSE(overlap(r, arrows[j]->get<RectTransform>()->canvasRect())) << i << " on " << j;
  }
  // The rule's own positions are left as the rule set them.
  EXPECT_EQ(arrows[0]->get<RectTransform>()->anchoredPosition, Vec2(-480, 900));
  // Straight right stays at the right edge, at the middle of the free room's height.
  RectTransform::Rect right = arrows[3]->get<RectTransform>()->canvasRect();
  EXPECT_NEAR(right.min.x + right.size.x, 1080 - s.layout.margin, 0.5f);
  float roomMid = (s.layout.bottomRoom + s.layout.margin + board.min.y - s.layout.margin) / 2;
  EXPECT_NEAR(right.min.y + right.size.y / 2, roomMid, 0.5f);
  EXPECT_EQ(hidden.get<RectTransform>()->layoutOffset, Vec2(0));
}

TEST(ArrowLayout_ArrowsKeepClearOfTopPanelsAndOfOneAnother, ACrowdOnOneEdgeSpreadsAlongItAndRoundTheCorners) {
  struct Case {
    const char* what;
    std::vector<Vec2> rule;
  };
  std::vector<Vec2> pairs, crowd, below;
  // Ten opponents ahead, two by two in five directions: the top edge holds them all.
  for (float x : {-300.f, -60.f, 0.f, 60.f, 470.f}) pairs.insert(pairs.end(), 2, Vec2(x, 900));
  // Twenty-two straight ahead: more than the top edge holds; the rest go down the sides.
  crowd.assign(22, Vec2(10, 900));
  // Sixteen behind, at the bottom edge, some in its corners.
  for (int i = 0; i < 16; ++i) below.push_back(Vec2(-480 + 64.f * float(i), -900));
  for (const Case& c : {Case{"pairs ahead", pairs}, Case{"a crowd ahead", crowd}, Case{"behind", below}}) {
    ArrowScene s;
    s.layout.keepBelow.push_back(s.topPanel);
    std::vector<Object*> arrows;
    for (Vec2 at : c.rule) arrows.push_back(&s.arrow(at));
    s.runner.runFrames(1);
    RectTransform::Rect board = s.topPanel.get<RectTransform>()->canvasRect();
    for (size_t i = 0; i < arrows.size(); ++i) {
      RectTransform::Rect r = arrows[i]->get<RectTransform>()->canvasRect();
      EXPECT_FALSE(overlap(r, board)) << c.what << ": arrow " << i << " under the top panel";
      EXPECT_GE(r.min.x, 0) << c.what;
      EXPECT_LE(r.min.x + r.size.x, 1080) << c.what;
      EXPECT_GE(r.min.y, s.layout.bottomRoom) << c.what;
      for (size_t j = i + 1; j < arrows.size(); ++j)
        EXPECT_FALSE(overlap(r, arrows[j]->get<RectTransform>()->canvasRect()))
            << c.what << ": " << i << " on " << j;
    }
  }
}

TEST(ArrowLayout_ArrowsKeepClearOfTopPanelsAndOfOneAnother, TheTopRowRisesWhereNoPanelHangsOverIt) {
  ArrowScene s;
  s.layout.keepBelow.push_back(s.topPanel);  // the board in the top-left corner only
  Object& ahead = s.arrow({0, 900});
  Object& aheadLeft = s.arrow({-400, 900});
  s.runner.runFrames(1);
  RectTransform::Rect board = s.topPanel.get<RectTransform>()->canvasRect();
  RectTransform::Rect middle = ahead.get<RectTransform>()->canvasRect();
  RectTransform::Rect left = aheadLeft.get<RectTransform>()->canvasRect();
  // Straight ahead, nothing hangs over the arrow: it stands at the screen's top edge.
  EXPECT_NEAR(middle.min.y + middle.size.y, 1920 - s.layout.margin, 0.5f);
  // Ahead and to the left, the board hangs over it: it stands just below the board.
  EXPECT_NEAR(left.min.y + left.size.y, board.min.y - s.layout.margin, 0.5f);
  EXPECT_FALSE(overlap(left, board));
  EXPECT_FALSE(overlap(middle, board));
  EXPECT_FALSE(overlap(middle, left));
}
