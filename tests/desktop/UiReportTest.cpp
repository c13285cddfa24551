/*
 * Builds small canvases in a headless scene and checks them in two steps: describeUi turns the
 * scene into a list of shown elements, and layoutProblems turns such a list into messages. Each
 * test places its elements, runs one frame and only then asks for the list. The first test reads
 * the list itself at half scale; the second only asks whether messages come back for a given
 * arrangement.
 */
#include <gtest/gtest.h>

#include "desktop/UiReport.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/ui/Ui.h"
#include "support/NeedsFont.h"

using namespace mt;
using namespace mt::desktop;

namespace {

// A screen canvas of the reference size on a 1080 x 1920 screen: reference pixels are pixels.
struct Hud {
  HeadlessRunner runner;
  Scene& scene = runner.scene();
  // Member initializers run in declaration order, and this one creates an object through scene, so
  // runner and scene must stay declared above it.
  Object& root = [this]() -> Object& {
    Object& c = scene.create("Canvas");
    c.add<Canvas>();
    auto& rt = c.add<RectTransform>();
    rt.anchor = rt.pivot = {0, 0};
    rt.setSize(kReferenceCanvas);
    return c;
  }();
  Object& box(Object& parent, const std::string& name, Vec2 center, Vec2 size) {
    Object& o = scene.create(name, &parent);
    auto& rt = o.add<RectTransform>();
    // Under the canvas a centre counts from its bottom-left corner; under any other parent it
    // counts from the parent's middle, so {0, 0} centres a child.
    rt.anchor = parent.get<Canvas>() ? Vec2(0, 0) : Vec2(0.5f, 0.5f);
    rt.anchoredPosition = center;
    rt.setSize(size);
    return o;
  }
  Object& panel(Object& parent, const std::string& name, Vec2 center, Vec2 size) {
    Object& o = box(parent, name, center, size);
    o.add<Image>();
    return o;
  }
  Text& label(Object& parent, const std::string& name, Vec2 center, Vec2 size, std::string text) {
    Text& t = box(parent, name, center, size).add<Text>();
    t.text = std::move(text);
    t.fontSize = 40;
    return t;
  }
  std::vector<std::string> problems() {
    return layoutProblems(describeUi(runner.runtime(), 1080, 1920, sharedGlyphs()), 1080, 1920);
  }
};

}  // namespace

TEST(UiReport_ListsShownElementsInScreenPixels, KindsTextAndRects) {
  Hud hud;
  // The left edge is 230 - 420 / 2 = 20 and the bottom edge 1670 - 330 / 2 = 1505.
  Object& board = hud.panel(hud.root, "Board", {230, 1670}, {420, 330});
  hud.label(board, "Row", {0, 100}, {260, 58}, "Maple");
  hud.box(hud.root, "Hidden", {540, 960}, {10, 10}).setActive(false);
  hud.runner.runFrames(1);
  std::vector<UiElement> list = describeUi(hud.runner.runtime(), 540, 960, sharedGlyphs());
  ASSERT_EQ(list.size(), 3u);  // the canvas, the board and its row; hidden ones are left out
  EXPECT_EQ(list[1].name, "Board");
  EXPECT_EQ(list[1].kind, "image");
  EXPECT_FALSE(list[1].world);
  // Half-size screen: the board's bottom-left at (20, 1505) reference pixels is (10, 752.5).
  EXPECT_NEAR(list[1].min.x, 10, 0.01f);
  EXPECT_NEAR(list[1].min.y, 752.5f, 0.01f);
  EXPECT_NEAR(list[1].size.x, 210, 0.01f);
  EXPECT_EQ(list[2].kind, "text");
  EXPECT_EQ(list[2].text, "Maple");
}

TEST(UiReport_LayoutChecksFindOverlapsAndTextOutsideItsBox, Table) {
  MT_NEEDS_FONT(sharedGlyphs().ready(), "no font installed (scripts/setup installs fonts-quicksand)");
  struct Case {
    const char* what;
    std::function<void(Hud&)> build;
    bool clean;
  } cases[] = {
      {"a label on its own panel",
       [](Hud& h) {
         h.label(h.panel(h.root, "P", {540, 960}, {400, 100}), "L", {0, 0}, {380, 90}, "Maple");
       },
       true},
      {"two panels side by side",
       [](Hud& h) {
         // A ends at x = 500 and B starts at 520.
         h.panel(h.root, "A", {300, 960}, {400, 100});
         h.panel(h.root, "B", {720, 960}, {400, 100});
       },
       true},
      {"a bar and its caption inside one card",
       [](Hud& h) {
         Object& card = h.panel(h.root, "Card", {540, 960}, {500, 200});
         // Bar and caption fill the same rectangle, which is accepted for an image and a text
         // under one card.
         h.panel(card, "Bar", {0, 0}, {400, 40});
         h.label(card, "Caption", {0, 0}, {400, 40}, "10 / 50");
       },
       true},
      {"two panels that overlap",
       [](Hud& h) {
         // A reaches x = 600 while B starts at 500, so they share 100 pixels.
         h.panel(h.root, "A", {400, 960}, {400, 100});
         h.panel(h.root, "B", {700, 960}, {400, 100});
       },
       false},
      {"a marker over another panel's label",
       [](Hud& h) {
         h.label(h.panel(h.root, "Board", {300, 960}, {400, 100}), "Name", {0, 0}, {380, 90}, "Maple");
         h.panel(h.root, "Arrow", {300, 960}, {90, 90});
       },
       false},
      {"two labels whose text runs together",
       [](Hud& h) {
         Object& p = h.panel(h.root, "P", {540, 960}, {800, 100});
         // The boxes span 240 to 640 and 440 to 840; unlike the bar and its caption, both hold
         // text.
         h.label(p, "Left", {-100, 0}, {400, 90}, "Maple Maple");
         h.label(p, "Right", {100, 0}, {400, 90}, "Birch Birch");
       },
       false},
      {"a label in a box lower than one line",
       [](Hud& h) {
         h.label(h.root, "Tiny", {540, 960}, {300, 10}, "Maple");
       },
       false},
      {"a dialog over a full-screen dimming covers the panel below",
       [](Hud& h) {
         h.panel(h.root, "Board", {300, 960}, {400, 100});
         Object& dim = h.panel(h.root, "Dim", {540, 960}, {1080, 1920});
         // The dialog starts at x = 240 and the board ends at 500, yet this passes because the
         // dimming lies between them.
         h.panel(dim, "Dialog", {0, 0}, {600, 400});
       },
       true},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case keeps one case's panels out of the next.
    Hud hud;
    c.build(hud);
    hud.runner.runFrames(1);
    std::vector<std::string> found = hud.problems();
    EXPECT_EQ(found.empty(), c.clean) << c.what << (found.empty() ? "" : ": " + found.front());
  }
}
