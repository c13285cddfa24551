#include <gtest/gtest.h>

#include "desktop/InputRouter.h"
#include "desktop/PadFocus.h"
#include "platform/core/HeadlessRunner.h"

using namespace mt;
using namespace mt::desktop;

namespace {

// A menu of a 540 x 960 window (the reference canvas at half size): a big PLAY in the middle,
// SHOP above it, SETTINGS below, and a small SKIN button to PLAY's right.
struct PadMenu : ::testing::Test {
  HeadlessRunner runner;
  Runtime& rt = runner.runtime();
  UiState ui;
  InputRouter input{rt, ui, nullptr};
  Object& canvas = rt.scene().create("Canvas");
  std::vector<std::string> clicked;

  Button& button(const std::string& name, Vec2 centre, Vec2 size) {
    Object& o = rt.scene().create(name, &canvas);
    auto& r = o.add<RectTransform>();
    r.anchor = {0, 0};
    r.anchoredPosition = centre;
    r.setSize(size);
    o.add<Image>();
    Button& b = o.add<Button>();
    b.onClick = [this, name] { clicked.push_back(name); };
    return b;
  }
  Button& shop = button("Shop", {540, 1400}, {400, 150});
  Button& play = button("Play", {540, 960}, {600, 240});
  Button& settings = button("Settings", {540, 500}, {400, 150});
  Button& skin = button("Skin", {950, 980}, {150, 150});

  PadMenu() {
    canvas.add<Canvas>();
    input.setWindowSize(540, 960, 540, 960);
    runner.runFrames(1);
  }
  std::vector<UiItem> items() { return collectUi(rt.scene(), 540, 960, nullptr); }
  void pad(SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = Uint8(b);
    input.handle(e);
  }
};

}  // namespace

TEST_F(PadMenu, FocusMovesToTheNearestButtonThatWay) {
  EXPECT_EQ(firstFocus(items()), &play);  // the largest: the screen's main action
  struct Case {
    Button* from;
    Vec2 push;
    Button* to;
  } cases[] = {
      {&play, {0, 1}, &shop},     {&play, {0, -1}, &settings},
      {&play, {1, 0}, &skin},     {&skin, {-1, 0}, &play},
      {&shop, {0, -1}, &play},    {&shop, {0, 1}, &shop},  // nothing above: stays
      {&settings, {1, 0}, &skin},                          // nothing straight ahead: the one on that side
      {&skin, {1, 0}, &skin},                              // nothing that way at all: stays
      {nullptr, {0, -1}, &play},                           // no focus yet
  };
  for (const Case& c : cases)
    EXPECT_EQ(moveFocus(items(), c.from, c.push), c.to)
        << (c.from ? c.from->object().name : std::string("none")) << " pushed " << c.push.x << ","
        << c.push.y;
}

TEST_F(PadMenu, HiddenGreyedAndCoveredButtonsTakeNoFocus) {
  shop.interactable = false;
  EXPECT_EQ(moveFocus(items(), &play, {0, 1}), &play);
  skin.object().setActive(false);
  EXPECT_EQ(moveFocus(items(), &play, {1, 0}), &play);
  // A dialog's backdrop over the menu: nothing under it can be pressed.
  Object& cover = rt.scene().create("Backdrop", &canvas);
  auto& r = cover.add<RectTransform>();
  r.anchor = {0, 0};
  r.anchoredPosition = {540, 960};
  r.setSize({1080, 1920});
  cover.add<Image>();
  EXPECT_EQ(firstFocus(items()), nullptr);
}

TEST_F(PadMenu, ThePadShowsTheFocusMovesItAndAPressesIt) {
  pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the first push only shows the focus
  EXPECT_TRUE(ui.padFocus);
  EXPECT_EQ(ui.focused.get(), &play);
  pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(ui.focused.get(), &settings);
  pad(SDL_CONTROLLER_BUTTON_A);
  runner.runFrames(1);
  EXPECT_EQ(clicked, std::vector<std::string>{"Settings"});

  // The stick moves it once per push, as far as it comes back between pushes.
  auto stick = [&](float y) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = Sint16(-y * 32767);
    input.handle(e);
  };
  stick(0.9f);
  stick(1.0f);
  EXPECT_EQ(ui.focused.get(), &play);
  stick(0.0f);
  stick(0.9f);
  EXPECT_EQ(ui.focused.get(), &shop);

  // The screen changes under the focus: it lands on what is there now.
  shop.object().setActive(false);
  input.steerFrame();
  EXPECT_EQ(ui.focused.get(), &play);

  // The mouse takes over: the halo goes until the pad is used again.
  input.press({10, 10});
  input.release({10, 10});
  EXPECT_FALSE(ui.padFocus);
}
