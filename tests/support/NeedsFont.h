#pragma once
// Tests that draw text need an installed font. On a developer's machine without one they are
// skipped with the reason; under CI (CI=true) a missing font is a broken machine, and they fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace fixture {

/// Whether this run is CI's, where every test must really run.
inline bool underCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

}  // namespace fixture

/// Skips (or, under CI, fails) the current test unless `ready` holds; `why` says what is missing.
#define MT_NEEDS_FONT(ready, why)              \
  do {                                         \
    if (!(ready)) {                            \
      if (fixture::underCi()) FAIL() << (why); \
      GTEST_SKIP() << (why);                   \
    }                                          \
  } while (0)
