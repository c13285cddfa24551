#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/RenderQuality.h"

using mt::desktop::RenderLevel;
using mt::desktop::RenderQuality;

namespace {

/// A screen whose frames take a time set by the level they are drawn at: the page's frames come
/// at the display's 60 a second when the drawing fits in one, else at the drawing's own pace.
struct Screen {
  RenderQuality quality;
  std::function<double(RenderLevel)> drawMs;
  /// Seconds spent at each level, by its index among the levels.
  std::map<size_t, double> secondsAt;

  size_t index() const {
    const auto& all = quality.levels();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == quality.level()) return i;
    return all.size();
  }
  /// Plays `seconds` of frames.
  void play(double seconds) {
    for (double t = 0; t < seconds * 1000;) {
      double ms = std::max(1000.0 / 60, drawMs(quality.level()));
      secondsAt[index()] += ms / 1000;
      quality.frame(ms);
      t += ms;
    }
  }
};

/// Pixels drawn a frame, each sample counted, relative to one sample at every device pixel.
double cost(RenderLevel l) {
  return l.scale * l.scale * (l.samples > 0 ? l.samples : 1);
}

}  // namespace

TEST(RenderQuality, LevelsGoFromFinestToTheReadableFloorEachCheaperThanTheLast) {
  struct Case {
    double ratio;
    int maxSamples;
    size_t levels;
    RenderLevel finest;
  } cases[] = {
      {2.6, 16, 7, {1.0, 4}},  // a dense phone: smoothing first, then fewer pixels
      {1.0, 4, 3, {1.0, 4}},   // one device pixel per CSS pixel: only the smoothing can give way
      {2.0, 2, 6, {1.0, 2}},   // a context that smooths with two samples at most
      {1.0, 0, 1, {1.0, 0}},   // nothing to give up
      {0.8, 4, 3, {1.0, 4}},   // a zoomed-out page never draws more than its device pixels
  };
  for (const Case& c : cases) {
    RenderQuality q(c.ratio, c.maxSamples);
    const auto& all = q.levels();
    ASSERT_EQ(all.size(), c.levels) << c.ratio;
    EXPECT_EQ(all.front(), c.finest) << c.ratio;
    EXPECT_EQ(q.level(), c.finest) << c.ratio;
    EXPECT_DOUBLE_EQ(all.back().scale, std::min(1.0, 1.0 / c.ratio)) << c.ratio;
    EXPECT_EQ(all.back().samples, 0) << c.ratio;
    for (size_t i = 1; i < all.size(); ++i) {
      EXPECT_LT(cost(all[i]), cost(all[i - 1])) << c.ratio << " level " << i;
      EXPECT_LE(all[i].samples, c.maxSamples) << c.ratio;
    }
  }
}

TEST(RenderQuality, SettlesOnTheFinestLevelThatKeepsUpAndSeldomTriesAFinerOne) {
  // Drawing takes 4 ms for every device pixel's worth of samples: on a 2.6x screen the finest
  // levels that keep up are at full size without smoothing, or below.
  Screen s{RenderQuality(2.6, 8), [](RenderLevel l) { return 4.0 * 2.6 * 2.6 * cost(l); }, {}};
  s.play(10);
  const RenderLevel settled = s.quality.level();
  EXPECT_LE(s.drawMs(settled), 1000.0 / 60) << s.quality.note();
  EXPECT_GT(s.drawMs(s.quality.levels()[s.index() - 1]), 1000.0 / 60) << "the next finer level would keep up";

  // Over ten minutes it tries the finer level now and then, but spends almost all its time settled.
  s.secondsAt.clear();
  s.play(600);
  EXPECT_EQ(s.quality.level(), settled);
  EXPECT_GT(s.secondsAt[s.index()], 0.97 * 600) << "time spent trying finer levels that are too slow";
  EXPECT_GT(s.secondsAt[s.index() - 1], 0.0) << "a finer level is still tried now and then";
}

TEST(RenderQuality, TooSlowEvenAtTheFloorStaysThereAndComesBackWhenTheLoadGoes) {
  double loadMs = 40;  // a phone's CPU held by something else: every frame is slow
  Screen s{RenderQuality(2.6, 4), [&loadMs](RenderLevel l) { return loadMs + cost(l); }, {}};
  s.play(20);
  EXPECT_EQ(s.quality.level(), s.quality.levels().back()) << "never below the readable floor";
  EXPECT_NEAR(s.quality.fps(), 1000 / (40 + cost(s.quality.level())), 0.5);

  loadMs = 0;
  s.play(120);
  EXPECT_EQ(s.quality.level(), s.quality.levels().front()) << s.quality.note();
}

TEST(RenderQuality, AStallAHitchOrAFrameRateJustUnderTheDisplaysIsNoReasonToChange) {
  std::vector<double> hitchEveryTwoSeconds(120, 1000.0 / 60);
  hitchEveryTwoSeconds[50] = 250;
  struct Case {
    const char* name;
    std::vector<double> intervals;  // ms, played over and over for a minute
  } cases[] = {
      {"a hidden tab's gap of five seconds", {5000}},
      {"frames a little slower than the display's", {17.6}},
      {"frames at the display's rate", {1000.0 / 60}},
      {"a quarter-second hitch every two seconds", hitchEveryTwoSeconds},
  };
  for (const Case& c : cases) {
    RenderQuality q(2.6, 4);
    for (double t = 0; t < 60000;)
      for (double ms : c.intervals) {
        q.frame(ms);
        t += ms;
      }
    EXPECT_EQ(q.level(), q.levels().front()) << c.name;
  }
}

TEST(RenderQuality, NoteNamesTheScaleTheRatioAndTheSmoothing) {
  RenderQuality q(2.6, 4);
  EXPECT_EQ(q.note(), "render 100% of 2.6x, MSAA 4x");
  for (int i = 0; i < 12; ++i) q.frame(250);  // three slow seconds: 4x, 2x, off, then fewer pixels
  EXPECT_EQ(q.note(), "render 85% of 2.6x, MSAA off");
}

TEST(RenderQuality, SmoothingTheDriverRefusesIsGivenUpAndTheNoteSaysWhatIsDrawn) {
  struct Case {
    const char* name;
    int maxSamples;
    std::vector<int> refused;  // in turn, each the samples of the level drawn at the time
    RenderLevel now;
    const char* note;
  } cases[] = {
      {"four refused: two are tried", 4, {4}, {1.0, 2}, "render 100% of 2.6x, MSAA 2x"},
      {"four, then two refused", 4, {4, 2}, {1.0, 0}, "render 100% of 2.6x, no MSAA"},
      {"two refused where two are the most", 2, {2}, {1.0, 0}, "render 100% of 2.6x, no MSAA"},
      {"a context with no smoothing at all", 0, {}, {1.0, 0}, "render 100% of 2.6x, no MSAA"},
  };
  for (const Case& c : cases) {
    RenderQuality q(2.6, c.maxSamples);
    for (int samples : c.refused) q.refuseSamples(samples);
    EXPECT_EQ(q.level(), c.now) << c.name;
    EXPECT_EQ(q.note(), c.note) << c.name;
    for (const RenderLevel& l : q.levels())
      EXPECT_LT(l.samples, c.refused.empty() ? 1 : c.refused.back()) << c.name;
    // Frames that keep up never bring the refused smoothing back.
    for (int i = 0; i < 6000; ++i) q.frame(1000.0 / 60);
    EXPECT_EQ(q.level(), c.now) << c.name;
  }
}
