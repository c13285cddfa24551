#include <gtest/gtest.h>

#include "desktop/CameraView.h"
#include "desktop/UiLayout.h"
#include "platform/camera/Camera.h"
#include "platform/core/HeadlessRunner.h"

using namespace mt;
using namespace mt::desktop;

TEST(UiLayout_ScreenCanvasTakesTheWindowsShapeAndHoldsTheReference, Table) {
  struct Case {
    int w, h;
    float scale;
    Vec2 canvas;
  } cases[] = {
      {1080, 1920, 1.f, {1080, 1920}},      // the reference itself
      {540, 960, 0.5f, {1080, 1920}},       // the default window
      {1080, 2340, 1.f, {1080, 2340}},      // 9:19.5: taller
      {1080, 2520, 1.f, {1080, 2520}},      // 9:21
      {1536, 2048, 1.0667f, {1440, 1920}},  // 3:4: wider
      // Turned sideways, the reference turns too: a reference pixel stays the size it was.
      {1920, 1080, 1.f, {1920, 1080}},      // 9:16 turned
      {2340, 1080, 1.f, {2340, 1080}},      // 9:19.5 turned: wider
      {2048, 1536, 1.0667f, {1920, 1440}},  // 3:4 turned: higher
      {1280, 720, 0.6667f, {1920, 1080}},   // a landscape desktop window
      {1000, 1000, 0.5208f, {1920, 1920}},  // square: taken as upright
  };
  for (const Case& c : cases) {
    UiMapping m = fitReferenceCanvas(c.w, c.h);
    Vec2 canvas = screenCanvasSize(c.w, c.h);
    EXPECT_NEAR(m.scale, c.scale, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(canvas.x, c.canvas.x, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(canvas.y, c.canvas.y, 0.5f) << c.w << "x" << c.h;
    const Vec2 reference = c.w > c.h ? kTurnedReferenceCanvas : kReferenceCanvas;
    EXPECT_GE(canvas.x, reference.x - 0.01f);
    EXPECT_GE(canvas.y, reference.y - 0.01f);
    // It covers the window exactly.
    Vec2 corner = m.toWindow(canvas);
    EXPECT_NEAR(corner.x, float(c.w), 0.5f);
    EXPECT_NEAR(corner.y, float(c.h), 0.5f);
    Vec2 back = m.toReference(m.toWindow({300, 700}));
    EXPECT_NEAR(back.x, 300, 1e-3f);
    EXPECT_NEAR(back.y, 700, 1e-3f);
  }
}

namespace {

// A screen canvas with elements placed by their centre in reference pixels.
struct UiScene {
  HeadlessRunner runner;
  // Refers into runner, which therefore has to be declared first.
  Scene& scene = runner.scene();
  Object& canvas(int sortOrder) {
    Object& c = scene.create("Canvas");
    c.add<Canvas>().sortOrder = sortOrder;
    auto& rt = c.add<RectTransform>();
    rt.anchor = rt.pivot = {0, 0};
    rt.setSize(kReferenceCanvas);
    return c;
  }
  Object& element(Object& parent, const std::string& name, Vec2 center, Vec2 size) {
    Object& o = scene.create(name, &parent);
    auto& rt = o.add<RectTransform>();
    // Positions count from the parent's lower-left corner, also when the parent is another
    // element, as for the caption placed inside a button below.
    rt.anchor = {0, 0};
    rt.anchoredPosition = center;
    rt.setSize(size);
    return o;
  }
  Button& button(Object& parent, const std::string& name, Vec2 center, Vec2 size) {
    Object& o = element(parent, name, center, size);
    o.add<Image>();
    return o.add<Button>();
  }
  // Collects afresh on each call, so a check sees the effect of a setActive or a changed sort
  // order made just before it. The projector is null because the scenes that use this hold screen
  // canvases only.
  std::vector<UiItem> items() { return collectUi(scene, 540, 960, nullptr); }
};

}  // namespace

TEST(UiLayout_PressGoesToTheTopmostShownButton, OverlapsSortOrderAndCovers) {
  UiScene ui;
  Object& low = ui.canvas(0);
  Button& under = ui.button(low, "Under", {540, 960}, {400, 200});
  Button& over = ui.button(low, "Over", {540, 960}, {200, 100});  // later in the hierarchy: on top
  Vec2 centre(270, 480);                                          // window pixels at half scale
  EXPECT_EQ(buttonAt(ui.items(), centre), &over);
  // At half scale Over spans x from 220 to 320 and Under from 170 to 370, so x = 350 is on Under
  // alone.
  EXPECT_EQ(buttonAt(ui.items(), {270 + 80, 480}), &under);  // outside the small one
  EXPECT_EQ(buttonAt(ui.items(), {10, 10}), nullptr);

  over.object().setActive(false);
  EXPECT_EQ(buttonAt(ui.items(), centre), &under);

  // A canvas with a higher sort order draws on top, one with a lower order underneath.
  Object& high = ui.canvas(5);
  Button& dialog = ui.button(high, "Dialog", {540, 960}, {300, 300});
  EXPECT_EQ(buttonAt(ui.items(), centre), &dialog);
  // At -1 the whole canvas falls below canvas 0, and Under, which also spans the centre, takes the
  // press back.
  high.get<Canvas>()->sortOrder = -1;
  EXPECT_EQ(buttonAt(ui.items(), centre), &under);

  // A plain image above a button covers it; a press on a caption lands on its button.
  high.get<Canvas>()->sortOrder = 5;
  dialog.object().setActive(false);
  Object& cover = ui.element(high, "Cover", {540, 960}, {1080, 1920});
  cover.add<Image>();
  // The topmost item decides even though it has no button; the search does not go on to Under
  // below it.
  EXPECT_EQ(buttonAt(ui.items(), centre), nullptr);
  cover.setActive(false);
  // (200, 100) from the lower-left corner of the 400 x 200 button is its middle, so the caption
  // covers the button exactly and is the topmost item at the press.
  Object& caption = ui.element(under.object(), "Caption", {200, 100}, {400, 200});
  caption.add<Text>().text = "GO";
  EXPECT_EQ(buttonAt(ui.items(), centre), &under);
}

TEST(UiLayout_AnElementWithATurnedPlaceTakesItOnTurnedScreensOnly, UprightTurnedAndBack) {
  UiScene ui;
  Object& c = ui.canvas(0);
  c.get<RectTransform>()->stretch = true;
  Object& top = ui.element(c, "TopRow", {540, 1800}, {400, 120});
  top.get<RectTransform>()->turned = RectTransform::Placement{{1, 1}, {-250, -80}, {500, 124}};
  Object& plain = ui.element(c, "Plain", {540, 960}, {200, 200});
  Screen& screen = ui.runner.runtime().screen();
  struct Case {
    int w, h;
    Vec2 topMin, topSize;
  } cases[] = {
      {1080, 1920, {340, 1740}, {400, 120}},  // upright: the designed place
      {1920, 1080, {1420, 938}, {500, 124}},  // turned: hung from the top-right corner
      {2340, 1080, {1840, 938}, {500, 124}},  // a wider turned screen: the corner moves with it
      {1080, 2340, {340, 1740}, {400, 120}},  // upright again
  };
  for (const Case& k : cases) {
    screen.width = k.w;
    screen.height = k.h;
    RectTransform::Rect r = top.get<RectTransform>()->canvasRect();
    EXPECT_NEAR(r.min.x, k.topMin.x, 0.01f) << k.w << "x" << k.h;
    EXPECT_NEAR(r.min.y, k.topMin.y, 0.01f) << k.w << "x" << k.h;
    EXPECT_EQ(r.size, k.topSize) << k.w << "x" << k.h;
    // An element without a turned place keeps its upright one on every screen.
    RectTransform::Rect p = plain.get<RectTransform>()->canvasRect();
    EXPECT_EQ(p.min, Vec2(440, 860)) << k.w << "x" << k.h;
  }
  // The element's own upright fields are left as they were.
  EXPECT_EQ(top.get<RectTransform>()->size(), Vec2(400, 120));
}

TEST(UiLayout_WorldCanvasFollowsItsObjectOnScreen, PlacedByPivotAndSizedByDistance) {
  UiScene ui;
  Object& animal = ui.scene.create("Animal");
  Object& labels = ui.scene.create("Labels", &animal);
  labels.transform().setLocalPosition({0, 2, 0});
  auto& canvas = labels.add<Canvas>();
  canvas.mode = Canvas::Mode::World;
  canvas.pixelsPerUnit = 100;
  labels.add<RectTransform>().setSize({200, 50});
  Object& name = ui.element(labels, "Name", {100, 25}, {200, 50});
  // A stand-in projection: 10 window pixels per world unit, x and z straight onto the screen.
  WorldProjector project = [](const Object& o, Vec2& px, float& perUnit) {
    // Height is dropped, so the labels' offset of 2 above the animal does not enter the expected
    // positions.
    Vec3 w = o.transform().position();
    px = {100 + w.x * 10, 100 + w.z * 10};
    perUnit = 10;
    return true;
  };
  // The same objects are moved and collected again, so a position kept from the first round would
  // fail the second, where the centre belongs at (100 + 5 * 10, 100 + 8 * 10) = (150, 180).
  for (Vec3 at : {Vec3(0, 0, 0), Vec3(5, 0, 8)}) {
    animal.transform().setPosition(at);
    auto items = collectUi(ui.scene, 540, 960, project);
    auto it = std::find_if(items.begin(), items.end(), [&](const UiItem& i) { return i.object == &name; });
    ASSERT_NE(it, items.end());
    // 200 reference pixels at 100 per unit are 2 units: 20 window pixels, centred on the object.
    EXPECT_NEAR(it->size.x, 20, 1e-3f);
    EXPECT_NEAR(it->min.x + it->size.x / 2, 100 + at.x * 10, 1e-3f);
    EXPECT_NEAR(it->min.y + it->size.y / 2, 100 + at.z * 10, 1e-3f);
  }
}

TEST(CameraView_MatchCameraSeesWorldXToTheRightAndZUpTheScreen, LeftHandedFrame) {
  HeadlessRunner runner;
  Object& cam = runner.scene().create("Main Camera");
  cam.add<Camera>().fieldOfView = 35;
  Vec3 player(9, 0, 0);
  // The camera looks back along its own offset, straight at the player, who must therefore appear
  // in the middle of the 540 x 960 window.
  cam.transform().setPosition(player + Vec3(0, 18, -14));
  cam.transform().setRotation(lookRotation(Vec3(0, -18, 14)));
  CameraView view = cameraView(runner.runtime(), 540, 960, nullptr);
  ASSERT_TRUE(view.valid);
  Vec2 centre, right, ahead;
  float perUnit;
  ASSERT_TRUE(view.project(player, centre, perUnit));
  EXPECT_NEAR(centre.x, 270, 1);
  EXPECT_NEAR(centre.y, 480, 1);
  ASSERT_TRUE(view.project(player + kRight, right, perUnit));
  ASSERT_TRUE(view.project(player + kForward, ahead, perUnit));
  EXPECT_GT(right.x, centre.x + 10);
  EXPECT_NEAR(right.y, centre.y, 1);
  EXPECT_GT(ahead.y, centre.y + 10);
  // Five units back along z lies about 5 * 14 / 22.8 = 3 units behind the camera's plane, and
  // project has to return false for it.
  EXPECT_FALSE(view.project(cam.transform().position() - Vec3(0, 0, 5), centre, perUnit));  // behind
}

TEST(UiLayout_FreePlaceIsTheHighestRowThatCoversNothing, Table) {
  // A 100 x 50 window, a 30 x 10 strip, 2 pixels in from the edges.
  const Vec2 size(30, 10);
  // A box is its lower-left corner and its size, with y upwards. The top-left place is x = 2, y =
  // 50 - 2 - 10 = 38, the middle of a row is x = (100 - 30) / 2 = 35, and below the top row, which
  // starts at y = 35, y is 35 - 2 - 10 = 23.
  const PixelBox topLeft{{0, 35}, {30, 15}}, topRow{{0, 35}, {100, 15}}, backdrop{{0, 0}, {100, 50}};
  struct Case {
    const char* what;
    std::vector<PixelBox> taken;
    std::optional<Vec2> previous;
    std::optional<Vec2> at;
  } cases[] = {
      {"nothing there: the top-left corner", {}, {}, Vec2(2, 38)},
      {"top-left taken: the middle of the top row", {topLeft}, {}, Vec2(35, 38)},
      {"the whole top row taken: just below it", {topRow}, {}, Vec2(2, 23)},
      {"a free previous place is kept", {topLeft}, Vec2(60, 10), Vec2(60, 10)},
      {"a taken previous place is left", {topLeft}, Vec2(5, 38), Vec2(35, 38)},
      {"no room anywhere", {backdrop}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Vec2> at = freePlace(c.taken, size, 100, 50, 2, c.previous ? &*c.previous : nullptr);
    ASSERT_EQ(at.has_value(), c.at.has_value()) << c.what;
    // The assertion above has shown that both are empty here, so there is no place to compare.
    if (!at) continue;
    EXPECT_NEAR(at->x, c.at->x, 0.01f) << c.what;
    EXPECT_NEAR(at->y, c.at->y, 0.01f) << c.what;
  }
}
