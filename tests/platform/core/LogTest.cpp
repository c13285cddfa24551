#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"

using mt::Log;

TEST(Log, KeepsTheLatestLinesWithinItsBoundAndTakesCountWhatWasLetGo) {
  Log log;
  auto write = [&](int from, int count) {
    for (int i = from; i < from + count; ++i) log.write("line " + std::to_string(i));
  };
  struct Case {
    int written;        // lines written before this take
    size_t taken;       // lines the take hands back
    uint64_t dropped;   // lines it says were let go before them
    std::string first;  // the oldest handed back
  };
  int next = 0;
  for (const Case& c : {
           Case{10, 10, 0, "line 0"},
           Case{0, 0, 0, ""},
           Case{1990, 1990, 0, "line 10"},
           Case{1, 1, 0, "line 2000"},  // the oldest thousand went, all of them taken before
           Case{25000, 1001, 23999, "line 26000"},
       }) {
    write(next, c.written);
    next += c.written;
    Log::Taken t = log.takeNew();
    EXPECT_EQ(t.lines.size(), c.taken) << "after " << next;
    EXPECT_EQ(t.dropped, c.dropped) << "after " << next;
    if (!t.lines.empty()) {
      EXPECT_EQ(t.lines.front(), c.first) << "after " << next;
      EXPECT_EQ(t.lines.back(), "line " + std::to_string(next - 1));
    }
    EXPECT_LE(log.lines().size(), 2 * Log::kKeptLines);
    if (next >= int(Log::kKeptLines)) {
      EXPECT_GE(log.lines().size(), Log::kKeptLines);
    }
  }
}
