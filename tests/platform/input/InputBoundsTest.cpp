// Sizes and positions from outside (a window, a replay, an automation script) reach the game
// only within bounds it can compute with, whoever hands them in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Pointer.h"

using mt::Pointer;
using mt::Screen;
using mt::Vec2;

TEST(InputBounds, ScreenSidesAreHeldToWhatTheLayoutCanTake) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double width, height;
    int wantWidth, wantHeight;
  };
  for (const Case& c : {
           Case{540, 960, 540, 960}, Case{2147483647, 2147483647, Screen::kMaxPx, Screen::kMaxPx},
           Case{1e30, -1e30, Screen::kMaxPx, 1}, Case{0, 0.5, 1, 1},
           Case{std::numeric_limits<double>::infinity(), 300, Screen::kMaxPx, 300},
           Case{nan, nan, 1080, 1920},  // not a size: the screen stays as it was
       }) {
    Screen s;
    s.resize(c.width, c.height);
    EXPECT_EQ(s.width, c.wantWidth) << c.width << " x " << c.height;
    EXPECT_EQ(s.height, c.wantHeight) << c.width << " x " << c.height;
  }
}

TEST(InputBounds, PointerPositionsAreHeldNearTheScreenAndTheListenerHearsTheSame) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Vec2 given, seen;
  };
  for (const Case& c : {
           Case{{100, 200}, {100, 200}},
           Case{{1e30f, -1e30f}, {Pointer::kMaxPx, -Pointer::kMaxPx}},
           Case{{inf, -inf}, {Pointer::kMaxPx, -Pointer::kMaxPx}},
           Case{{nan, 5}, {0, 5}},
       }) {
    Pointer p;
    Vec2 heard{-1};
    p.listener = [&](const mt::InputEvent& e) { heard = e.position; };
    p.press(c.given);
    p.beginFrame();
    EXPECT_EQ(p.position(), c.seen) << c.given.x << ", " << c.given.y;
    EXPECT_EQ(p.downPosition(), c.seen);
    EXPECT_EQ(heard, c.seen);
  }
}
