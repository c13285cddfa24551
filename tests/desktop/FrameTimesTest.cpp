#include <gtest/gtest.h>

#include <vector>

#include "desktop/FrameTimes.h"

using mt::desktop::FrameTimes;

TEST(FrameTimes, ReadsOutTheLastSecondOfFrames) {
  struct Case {
    const char* name;
    int steadyFrames;  // of 1/60 s, 8 ms of them busy
    double lastFrame;  // then one more frame of this length (0: none)
    const char* readout;
  } cases[] = {
      {"nothing yet", 0, 0, "-- fps"},
      {"steady", 120, 0, "60 fps  16.7 ms  worst 16.7 ms  busy 8.0 ms"},
      // A hitch: the frames before it that no longer fit in the last second drop out.
      {"one slow frame", 120, 0.5, "31 fps  32.3 ms  worst 500.0 ms  busy 8.0 ms"},
      {"slower than a second", 10, 2.0, "0 fps  2000.0 ms  worst 2000.0 ms  busy 8.0 ms"},
  };
  for (const Case& c : cases) {
    FrameTimes t;
    for (int i = 0; i < c.steadyFrames; ++i) t.add(1.0 / 60, 0.008);
    if (c.lastFrame > 0) t.add(c.lastFrame, 0.008);
    EXPECT_EQ(t.readout(), c.readout) << c.name;
  }
}

TEST(FramePacer, WaitsOutEachPeriodAndMakesUpForASlowFrame) {
  using mt::desktop::FramePacer;
  // A period of 10 seconds; each case gives when its frames end (each begins when the wait
  // before it is over) and the waits expected.
  struct Case {
    const char* name;
    std::vector<double> ends, waits;
  } cases[] = {
      {"quick frames wait out the period", {1, 4, 16}, {0, 7, 5}},
      {"a slow frame is made up by the next", {1, 15, 18, 25}, {0, 0, 3, 6}},
      {"more than a period late starts afresh", {1, 40, 45}, {0, 0, 5}},
  };
  for (const Case& c : cases) {
    FramePacer pacer(10);
    for (size_t i = 0; i < c.ends.size(); ++i)
      EXPECT_DOUBLE_EQ(pacer.waitAfter(c.ends[i]), c.waits[i]) << c.name << ", frame " << i;
  }
}
