#include <gtest/gtest.h>

#include "desktop/InputRouter.h"
#include "platform/core/HeadlessRunner.h"

using namespace mt;
using namespace mt::desktop;

namespace {

struct Menu : ::testing::Test {
  HeadlessRunner runner;
  Runtime& rt = runner.runtime();
  UiState ui;
  InputRouter input{rt, ui, nullptr};
  int clicks = 0;
  std::string saved;
  Button* start;
  InputField* name;

  // In a 540 x 960 window the reference canvas is drawn at half size.
  Object& element(const std::string& n, Vec2 centre, Vec2 size) {
    Object& o = rt.scene().create(n, rt.scene().findObject("Canvas"));
    auto& r = o.add<RectTransform>();
    r.anchor = {0, 0};
    r.anchoredPosition = centre;
    r.setSize(size);
    o.add<Image>();
    return o;
  }
  Menu() {
    rt.scene().create("Canvas").add<Canvas>();
    start = &element("Start", {540, 400}, {500, 160}).add<Button>();
    start->onClick = [this] { ++clicks; };
    start->pressSound = AudioClip{"click"};
    name = &element("Name", {540, 1200}, {600, 100}).add<InputField>();
    name->onEndEdit = [this] { saved = name->text; };
    input.setWindowSize(540, 960, 540, 960);
    runner.runFrames(1);
  }
};

}  // namespace

TEST_F(Menu, PressOnAButtonClicksItOnReleaseAndNeverSteers) {
  input.press({270, 200});
  input.move({275, 205});
  runner.runFrames(1);
  EXPECT_FALSE(rt.pointer().held());
  EXPECT_EQ(ui.pressed.get(), start);  // shown pressed while held
  input.release({275, 205});
  runner.runFrames(1);
  EXPECT_EQ(clicks, 1);
  const auto& sounds = AudioSystem::current().played();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].clip, "click");
  EXPECT_FALSE(rt.pointer().wentUp());

  // Let go somewhere else: no click. A button that takes no clicks swallows the press silently.
  input.press({270, 200});
  input.release({20, 900});
  start->interactable = false;
  input.press({270, 200});
  input.release({270, 200});
  runner.runFrames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_FALSE(rt.pointer().wentDown());
}

TEST_F(Menu, ATapOnTheWindowInTheBackgroundBringsItBackAndClicks) {
  auto event = [](Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    return e;
  };
  struct Case {
    const char* what;
    SDL_Event e;
    bool back;
  };
  const Case cases[] = {
      {"focus gained", event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED), true},
      {"restored", event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED), true},
      {"shown", event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN), true},
      {"mouse press", event(SDL_MOUSEBUTTONDOWN), true},
      {"finger down", event(SDL_FINGERDOWN), true},
      {"focus lost", event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST), false},
      {"mouse moved over it", event(SDL_MOUSEMOTION), false},
      {"mouse release", event(SDL_MOUSEBUTTONUP), false},
      {"a key", event(SDL_KEYDOWN), false},
  };
  for (const Case& c : cases) EXPECT_EQ(bringsBack(c.e), c.back) << c.what;

  // The press that brought the window back, then its release in the same frame: one click.
  SDL_Event down = event(SDL_MOUSEBUTTONDOWN), up = event(SDL_MOUSEBUTTONUP);
  down.button.button = up.button.button = SDL_BUTTON_LEFT;
  down.button.x = up.button.x = 270;
  down.button.y = up.button.y = 760;  // from the top: the start button
  ASSERT_TRUE(bringsBack(down));
  input.handle(down);
  input.handle(up);
  runner.runFrames(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Menu, PressBesideTheButtonsSteers) {
  input.press({100, 800});
  runner.runFrames(1);
  EXPECT_TRUE(rt.pointer().wentDown());
  EXPECT_EQ(rt.pointer().downPosition(), Vec2(100, 800));
  input.move({160, 700});
  runner.runFrames(1);
  EXPECT_EQ(rt.pointer().position(), Vec2(160, 700));
  input.letGo();  // the window went to the background
  runner.runFrames(1);
  EXPECT_TRUE(rt.pointer().wentUp());
  EXPECT_FALSE(rt.pointer().held());
}

TEST_F(Menu, NameFieldTakesTheKeyboardAndConfirmsWhenLeft) {
  name->text = "You";
  input.press({270, 600});
  EXPECT_EQ(ui.editing.get(), name);
  EXPECT_EQ(ui.editText, "You");
  ui.editText = "Maple";    // as typed
  input.press({100, 800});  // a press elsewhere ends the edit and confirms it
  EXPECT_FALSE(ui.editing);
  EXPECT_EQ(saved, "Maple");
  EXPECT_EQ(name->text, "Maple");
}

TEST_F(Menu, TypingEditsTheNameUpToItsLimitAndEnterConfirms) {
  auto type = [&](const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    input.handle(e);
  };
  auto key = [&](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    input.handle(e);
  };
  name->text = "";
  name->characterLimit = 6;
  input.press({270, 600});
  type("Zo\xC3\xAB");  // Zoë
  type("\tBell!");     // the tab is dropped; the limit cuts the rest
  EXPECT_EQ(ui.editText,
            "Zo\xC3\xAB"
            "Bel");
  for (int i = 0; i < 4; ++i) key(SDLK_BACKSPACE);
  EXPECT_EQ(ui.editText, "Zo");  // a whole character at a time, the two bytes of the ë too
  EXPECT_EQ(saved, "");
  key(SDLK_RETURN);
  EXPECT_FALSE(ui.editing);
  EXPECT_EQ(saved, "Zo");

  // Escape leaves the name as it was.
  input.press({270, 600});
  type("xyz");
  key(SDLK_ESCAPE);
  EXPECT_EQ(name->text, "Zo");

  // An input method's composition shows after the text and takes the keys until it confirms.
  input.press({270, 600});
  SDL_Event edit{};
  edit.type = SDL_TEXTEDITING;
  SDL_strlcpy(edit.edit.text, "ni", sizeof edit.edit.text);
  input.handle(edit);
  EXPECT_EQ(ui.composition, "ni");
  key(SDLK_BACKSPACE);
  EXPECT_EQ(ui.editText, "Zo");
  type("\xE4\xBD\xA0");  // 你, confirmed
  EXPECT_EQ(ui.composition, "");
  EXPECT_EQ(ui.editText, "Zo\xE4\xBD\xA0");
  key(SDLK_RETURN);
  EXPECT_EQ(saved, "Zo\xE4\xBD\xA0");
}

TEST_F(Menu, OnlyTheFirstFingerSteersAndALaterOneNeverClicks) {
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {  // x, y: 0..1 from the top-left
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    input.handle(e);
  };
  finger(SDL_FINGERDOWN, 7, 0.2f, 0.2f);  // beside the buttons: steers
  finger(SDL_FINGERDOWN, 8, 0.5f, 0.8f);  // on the start button, but a second finger
  finger(SDL_FINGERMOTION, 8, 0.6f, 0.7f);
  finger(SDL_FINGERUP, 8, 0.5f, 0.8f);
  runner.runFrames(1);
  EXPECT_TRUE(rt.pointer().held());
  EXPECT_EQ(rt.pointer().position(), Vec2(108, 768));
  EXPECT_EQ(clicks, 0);
  finger(SDL_FINGERMOTION, 7, 0.3f, 0.25f);
  runner.runFrames(1);
  EXPECT_EQ(rt.pointer().position(), Vec2(162, 720));
  finger(SDL_FINGERUP, 7, 0.3f, 0.25f);
  runner.runFrames(1);
  EXPECT_FALSE(rt.pointer().held());

  // Once the first finger is up, the next one down is the primary one: a tap on the button clicks.
  finger(SDL_FINGERDOWN, 8, 0.5f, 0.8f);
  finger(SDL_FINGERUP, 8, 0.5f, 0.8f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Menu, KeysAndTheStickSteerAsADragFromTheScreensCentre) {
  auto key = [&](SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    input.handle(e);
    input.steerFrame();
    runner.runFrames(1);
  };
  struct Case {
    std::vector<SDL_Scancode> held;
    Vec2 to;  // where the pointer is, from the centre (270, 480) of the 540 x 960 window
  } cases[] = {
      {{SDL_SCANCODE_W}, {0, 96}},
      {{SDL_SCANCODE_DOWN}, {0, -96}},
      {{SDL_SCANCODE_A, SDL_SCANCODE_UP}, {-67.88f, 67.88f}},  // diagonals keep the same reach
      {{SDL_SCANCODE_RIGHT}, {96, 0}},
  };
  for (const Case& c : cases) {
    for (SDL_Scancode k : c.held) key(k, true);
    EXPECT_TRUE(rt.pointer().held());
    EXPECT_NEAR(rt.pointer().position().x, 270 + c.to.x, 0.1f);
    EXPECT_NEAR(rt.pointer().position().y, 480 + c.to.y, 0.1f);
    for (SDL_Scancode k : c.held) key(k, false);
    EXPECT_FALSE(rt.pointer().held()) << "let go with the keys";
  }

  // The left stick, past its dead zone; SDL's stick y grows downward.
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  axis.caxis.value = 32767;
  input.handle(axis);
  input.steerFrame();
  runner.runFrames(1);
  EXPECT_TRUE(rt.pointer().held());
  EXPECT_NEAR(rt.pointer().position().y, 480 - 96, 0.1f);
  axis.caxis.value = 3000;  // back inside the dead zone
  input.handle(axis);
  input.steerFrame();
  runner.runFrames(1);
  EXPECT_FALSE(rt.pointer().held());

  // Typing a name never steers.
  input.press({270, 600});  // the name field
  key(SDL_SCANCODE_W, true);
  EXPECT_FALSE(rt.pointer().held());
}
