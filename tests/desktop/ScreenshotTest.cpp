// Offscreen pictures of the real game: the menu, and a match after a start and a drag. They run
// on Mesa's software renderer with no display (SDL's offscreen driver).
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "desktop/CameraView.h"
#include "desktop/DesktopApp.h"
#include "desktop/MotionHistory.h"
#include "desktop/UiLayout.h"
#include "platform/camera/Camera.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/render/MeshNames.h"
#include "platform/render/Render.h"
#include "scenes/Game.h"

using namespace mt;
using namespace mt::desktop;

namespace {

constexpr int kW = 540, kH = 960;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  explicit Picture(const std::string& path) {
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (data) rgb.assign(data, data + size_t(w) * size_t(h) * 3);
    stbi_image_free(data);
  }
  // Window pixels have y up; the picture's rows run down.
  Vec3 at(int x, int yUp) const {
    size_t i = (size_t(h - 1 - yUp) * size_t(w) + size_t(x)) * 3;
    return Vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.f;
  }
  // Share of the pixels in a window-pixel rectangle that pass `test`.
  template <class F>
  float share(Vec2 min, Vec2 size, F test) const {
    int hits = 0, all = 0;
    for (int y = int(min.y); y < int(min.y + size.y); ++y)
      for (int x = int(min.x); x < int(min.x + size.x); ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        ++all;
        hits += test(at(x, y));
      }
    return all ? float(hits) / float(all) : 0.f;
  }
  // Different colours seen on a coarse grid: a blank picture has one.
  size_t colours() const {
    std::set<int> seen;
    for (int y = 0; y < h; y += 7)
      for (int x = 0; x < w; x += 7) {
        Vec3 c = at(x, y) * 15.f;
        seen.insert(int(c.r) * 256 + int(c.g) * 16 + int(c.b));
      }
    return seen.size();
  }
};

class GamePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    dir = std::filesystem::temp_directory_path() / ("munchtown-shots-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rt.screen() = {kW, kH};
    rt.service<MotionHistory>();
    game::install(rt, town::defaults());
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  Picture shoot(const std::string& name) {
    std::string path = (dir / name).string(), error;
    EXPECT_TRUE(::desktop::renderToPng(rt, path, kW, kH, error)) << error;
    return Picture(path);
  }
  // Where an element of the screen canvas lands in the window.
  RectTransform::Rect onScreen(const std::string& object) {
    Object* o = rt.scene().findObject(object);
    EXPECT_NE(o, nullptr) << object;
    RectTransform::Rect r = o->get<RectTransform>()->canvasRect();
    UiMapping m = fitReferenceCanvas(kW, kH);
    return {m.toWindow(r.min), r.size * m.scale};
  }
  static bool near(Vec3 a, Color b, float tolerance) {
    return glm::length(a - Vec3(b.r, b.g, b.b)) < tolerance;
  }

  HeadlessRunner runner{3};
  Runtime& rt = runner.runtime();
  std::filesystem::path dir;
};

}  // namespace

TEST_F(GamePictures, MenuShowsTheStartControlWhereTheLayoutPutsIt) {
  runner.runFor(0.5);
  Picture menu = shoot("menu.png");
  ASSERT_EQ(menu.w, kW);
  ASSERT_EQ(menu.h, kH);
  EXPECT_GT(menu.colours(), 40u);
  // The start control: its colour fills its rectangle around the caption.
  RectTransform::Rect start = onScreen("StartButton");
  Color green = rt.scene().findObject("StartButton")->get<Image>()->color;
  Vec2 leftPart(start.min.x + start.size.x * 0.06f, start.min.y + start.size.y * 0.3f);
  EXPECT_GT(
      menu.share(leftPart, start.size * Vec2(0.12f, 0.4f), [&](Vec3 c) { return near(c, green, 0.1f); }),
      0.9f);
  // Its caption is light lettering in the middle.
  Vec2 middle = start.min + start.size * Vec2(0.3f, 0.25f);
  float light =
      menu.share(middle, start.size * Vec2(0.4f, 0.5f), [](Vec3 c) { return c.r > 0.85f && c.b > 0.75f; });
  EXPECT_GT(light, 0.1f);
  EXPECT_LT(light, 0.8f);
}

TEST_F(GamePictures, MatchShowsTheTimerAndThePlayersAnimalInTheMiddle) {
  runner.runFor(0.5);
  rt.scene().findObject("StartButton")->get<Button>()->click();
  runner.runFor(4.6);  // the countdown
  // A drag steers the animal away.
  rt.pointer().press({270, 400});
  runner.runFor(0.1);
  rt.pointer().move({330, 520});
  runner.runFor(0.3);
  rt.pointer().move({360, 560});
  runner.runFor(1.5);
  Picture match = shoot("match.png");
  EXPECT_GT(match.colours(), 40u);

  // The timer: its panel at the top, light digits on it.
  RectTransform::Rect timer = onScreen("Timer");
  Color panel = rt.scene().findObject("Timer")->get<Image>()->color;
  EXPECT_GT(match.share(timer.min + timer.size * Vec2(0.3f, 0.2f), timer.size * Vec2(0.4f, 0.6f),
                        [](Vec3 c) { return c.r > 0.85f && c.g > 0.85f; }),
            0.08f);
  EXPECT_GT(match.share(
                timer.min + timer.size * Vec2(0.02f, 0.4f), timer.size * Vec2(0.04f, 0.2f),
                [&](Vec3 c) { return glm::length(c) < glm::length(Vec3(panel.r, panel.g, panel.b)) + 0.4f; }),
            0.8f);

  // The match camera keeps the player's animal in the middle of the view...
  Object& player = *rt.scene().findObject("Player");
  CameraView view = cameraView(rt, kW, kH, rt.findService<MotionHistory>());
  Vec2 at;
  float perUnit;
  ASSERT_TRUE(view.project(player.transform().position(), at, perUnit));
  EXPECT_NEAR(at.x, kW / 2, kW * 0.1f);
  EXPECT_NEAR(at.y, kH / 2, kH * 0.1f);
  // ...and there it is, in the colour of its skin (lit, so only the hue is compared).
  Color skin = player.find("Body")->get<MeshRenderer>()->material->color;
  Vec3 hue = glm::normalize(Vec3(skin.r, skin.g, skin.b));
  float animal = match.share(at - Vec2(40), Vec2(80), [&](Vec3 c) {
    return glm::length(c) > 0.2f && glm::dot(glm::normalize(c), hue) > 0.995f;
  });
  EXPECT_GT(animal, 0.05f);
}

TEST(RenderCost, DrawCallsDoNotGrowWithTheNumberOfVillagers) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto drawsWith = [](int villagers) {
    HeadlessRunner runner;
    Scene& s = runner.scene();
    Object& cam = s.create("Main Camera");
    cam.add<Camera>();
    cam.transform().setPosition({0, 30, -30});
    cam.transform().setRotation(lookRotation({0, -30, 30}));
    for (int i = 0; i < villagers; ++i) {
      Object& v = s.create("Villager " + std::to_string(i));
      v.transform().setPosition({float(i % 20) - 10, 0, float(i / 20) - 10});
      auto& r = v.add<MeshRenderer>();
      r.mesh = mesh::kVillager;
      r.material = makeMaterial("shirt", {float(i % 3) / 3, 0.5f, 0.5f, 1});  // every one its own colour
      r.castsShadow = true;
    }
    ::desktop::FrameCost cost;
    std::string error;
    EXPECT_TRUE(::desktop::renderOffscreen(runner.runtime(), 270, 480, nullptr, &cost, error)) << error;
    return cost;
  };
  ::desktop::FrameCost few = drawsWith(10), many = drawsWith(400);
  EXPECT_GT(few.drawCalls, 0);
  EXPECT_GT(many.instances, 10 * few.instances);  // bodies and their shadows, those in view
  EXPECT_EQ(many.drawCalls, few.drawCalls);
}

TEST(RenderLook, FadedMaterialShowsWhatStandsBehindIt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto centreColour = [](bool faded) {
    HeadlessRunner runner;
    Scene& s = runner.scene();
    Object& cam = s.create("Main Camera");
    cam.add<Camera>().background = {0, 0, 1, 1};
    cam.transform().setPosition({0, 1, -8});
    auto place = [&](const char* mesh, Vec3 at, Vec3 scale, Color c, bool clear) {
      Object& o = s.create(mesh);
      o.transform().setPosition(at);
      o.transform().setLocalScale(scale);
      auto& r = o.add<MeshRenderer>();
      r.mesh = mesh;
      r.material = makeMaterial(mesh, c, clear);
    };
    place(mesh::kCrate, {0, 0, 4}, Vec3(6), {1, 0, 0, 1}, false);                     // red, behind
    place(mesh::kHouse, {0, -1, 0}, {5, 5, 1}, {1, 1, 1, faded ? 0.25f : 1}, faded);  // white, in front
    std::vector<uint8_t> rgba;
    std::string error;
    EXPECT_TRUE(::desktop::renderOffscreen(runner.runtime(), 64, 64, &rgba, nullptr, error)) << error;
    size_t i = (32 * 64 + 32) * 4;
    return Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.f;
  };
  Vec3 solid = centreColour(false), faded = centreColour(true);
  EXPECT_LT(solid.r - solid.g, 0.15f);  // the white wall hides the red crate
  EXPECT_GT(faded.r - faded.g, 0.3f);   // through the faded wall the crate shows
}

// The scene is left undrawn only under UI that hides it completely: it shows round a rounded
// box's corners and through a see-through panel.
TEST(RenderLook, TheSceneShowsWhereverTheUiDoesNotHideIt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  constexpr int w = 270, h = 480;
  HeadlessRunner runner;
  Scene& s = runner.scene();
  Object& cam = s.create("Main Camera");
  cam.add<Camera>().background = {0, 0, 0, 1};
  cam.transform().setPosition({0, 1, -8});
  Object& wall = s.create("Wall");
  wall.transform().setPosition({0, -15, 30});
  wall.transform().setLocalScale(Vec3(40));
  auto& r = wall.add<MeshRenderer>();
  r.mesh = mesh::kCrate;
  r.material = makeMaterial("red", {1, 0, 0, 1});
  Object& canvas = s.create("Canvas");
  canvas.add<Canvas>();
  auto& area = canvas.add<RectTransform>();
  area.anchor = area.pivot = {0, 0};
  area.setSize(kReferenceCanvas);
  auto box = [&](const char* name, Vec2 center, Vec2 size, Color c, Image::Shape shape, float radius) {
    Object& o = s.create(name, &canvas);
    auto& rt = o.add<RectTransform>();
    rt.anchor = {0, 0};
    rt.anchoredPosition = center;
    rt.setSize(size);
    auto& img = o.add<Image>();
    img.color = c;
    img.shape = shape;
    img.cornerRadius = radius;
  };
  box("Solid", {540, 1200}, {400, 200}, {0, 0, 1, 1}, Image::Shape::Rounded, 60);
  box("Square", {540, 900}, {400, 120}, {0, 1, 0, 1}, Image::Shape::Rect, 0);
  box("Panel", {540, 650}, {400, 200}, {0, 0, 1, 0.5f}, Image::Shape::Rect, 0);
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(::desktop::renderOffscreen(runner.runtime(), w, h, &rgba, nullptr, error)) << error;
  UiMapping m = fitReferenceCanvas(w, h);
  auto at = [&](Vec2 reference) {
    Vec2 p = m.toWindow(reference);  // rows run down; the read rows run up
    size_t i = (size_t(h - 1 - int(p.y)) * w + size_t(p.x)) * 4;
    return Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.f;
  };
  const Vec3 scene = at({200, 1200});  // the lit red wall beside the boxes
  ASSERT_GT(scene.r, 0.5f);
  ASSERT_LT(scene.g + scene.b, 0.1f);
  const struct {
    const char* where;
    Vec2 reference;
    Vec3 seen;
  } cases[] = {{"a solid box", {540, 1200}, {0, 0, 1}},
               {"round a solid box's corner", {352, 1112}, scene},
               {"a solid square box", {540, 900}, {0, 1, 0}},
               {"just beside it", {336, 900}, scene},
               {"through a see-through panel", {540, 650}, scene * 0.5f + Vec3(0, 0, 0.5f)}};
  for (const auto& c : cases) EXPECT_LT(glm::length(at(c.reference) - c.seen), 0.05f) << c.where;
}

namespace {

/// A house's front wall seen from a few steps away against a plain sky: how it is drawn with
/// `material` and `damage`, as RGBA rows from the top.
std::vector<uint8_t> houseFront(const MaterialRef& material, float damage, int w, int h) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  HeadlessRunner runner;
  Scene& s = runner.scene();
  Object& cam = s.create("Main Camera");
  cam.add<Camera>().background = {0.55f, 0.78f, 0.95f, 1};
  cam.transform().setPosition({0, 2.2f, -7});
  cam.transform().setRotation(lookRotation({0, -0.6f, 7}));
  Object& house = s.create("House");
  house.transform().setLocalScale({4.4f, 3, 4.4f});
  auto& r = house.add<MeshRenderer>();
  r.mesh = mesh::kHouse;
  r.material = material;
  r.damage = damage;
  std::vector<uint8_t> rgba;
  std::string error;
  EXPECT_TRUE(::desktop::renderOffscreen(runner.runtime(), w, h, &rgba, nullptr, error)) << error;
  return rgba;
}

/// Pixels of a picture that pass `test`.
template <class F>
int pixelsWhere(const std::vector<uint8_t>& rgba, F test) {
  int n = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += test(Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.f);
  return n;
}

}  // namespace

// Each share of damage shows more cracks on the walls: none on a whole building, more at half
// its health, the most at the last bite.
TEST(RenderLook, ABittenBuildingsCracksGrowWithItsDamage) {
  const MaterialRef walls = makeMaterial("walls", {0.98f, 0.85f, 0.65f, 1});
  auto crackPixels = [&](float damage) {
    return pixelsWhere(houseFront(walls, damage, 240, 240), [](Vec3 c) { return glm::length(c) < 0.6f; });
  };
  const int whole = crackPixels(0), half = crackPixels(0.5f), ruined = crackPixels(1);
  EXPECT_GT(half, whole + 40);
  EXPECT_GT(ruined, half + 40);
}

// A faded building is drawn see-through with its edges, not as a flat pane: its outline stands
// out dark against what is behind it.
TEST(RenderLook, AFadedBuildingKeepsItsEdges) {
  auto faded = makeMaterial("faded", {1, 1, 1, 0.35f}, true, true);
  auto plain = makeMaterial("plain", {1, 1, 1, 0.35f}, true);
  auto ink = [](Vec3 c) { return glm::length(c) < 0.6f; };
  const int outlined = pixelsWhere(houseFront(faded, 0, 240, 240), ink);
  const int flat = pixelsWhere(houseFront(plain, 0, 240, 240), ink);
  EXPECT_LT(flat, 20);
  EXPECT_GT(outlined, 300);
}
