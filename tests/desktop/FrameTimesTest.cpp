#include <gtest/gtest.h>

#include <fstream>
#include <string>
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

namespace {

/// The lines of a file.
std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// A session's log: a line per frame, then each part (in the order the parts came) judged on its
// own frames only, the long menu frames never counting against the match.
TEST(FrameLog, WritesEveryFrameAndSumsUpEachPartOnItsOwn) {
  const std::string path = ::testing::TempDir() + "frames.log";
  {
    mt::desktop::FrameLog log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    log.add(1, 0.0, "menu", 0.400, 0.390);  // the first frame, with the start in it
    log.add(2, 0.1, "menu", 0.060, 0.100);  // busy is never told as more than the frame
    // A match of 200 frames: 197 of 16 ms, two of 30 ms and one hitch of 80 ms.
    uint64_t frame = 3;
    for (int i = 0; i < 200; ++i) {
      double seconds = i == 150 ? 0.080 : i == 20 || i == 40 ? 0.030 : 0.016;
      log.add(frame++, 0.1 + 0.016 * i, "match", seconds, 0.004);
    }
    log.add(frame, 3.5, "menu", 0.016, 0.004);
  }
  std::vector<std::string> lines = linesOf(path);
  ASSERT_EQ(lines.size(), 1u + 203u + 3u);
  EXPECT_EQ(lines[0], "# frame  game_s  part  interval_ms  busy_ms");
  EXPECT_EQ(lines[1], "1 0.000 menu 400.00 390.00");
  EXPECT_EQ(lines[2], "2 0.100 menu 60.00 60.00");
  EXPECT_EQ(lines[3], "3 0.100 match 16.00 4.00");
  EXPECT_EQ(lines[204], "# part  frames  worst_ms  p99_ms  mean_ms  over_50ms");
  // Of 200 frames the 198th smallest is the 99th percentile: the second 30 ms frame.
  EXPECT_EQ(lines[205], "# menu 3 400.00 400.00 158.67 2");
  EXPECT_EQ(lines[206], "# match 200 80.00 30.00 16.46 1");
}

TEST(FrameLog, AFileThatCannotBeWrittenIsRefusedByName) {
  mt::desktop::FrameLog log;
  std::string error;
  EXPECT_FALSE(log.open("/nonexistent-folder/frames.log", error));
  EXPECT_NE(error.find("/nonexistent-folder/frames.log"), std::string::npos) << error;
  EXPECT_FALSE(log.isOpen());
  log.add(1, 0, "menu", 0.016, 0.004);  // nothing to write to: nothing happens
}
