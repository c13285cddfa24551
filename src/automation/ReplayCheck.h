#pragma once
// `munchtown replay --check`: every seed of a range is played headless with the bot and recorded,
// then replayed, each in a fresh process of the game itself exactly as a person would run them,
// several seeds at once. A replay that parts from its recording is named with the second and the
// object where it did, and its recording is kept for a closer look.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "automation/BotKind.h"

namespace automation {

struct ReplayCheckOptions {
  uint64_t firstSeed = 1;
  int seeds = 100;
  int jobs = 0;          ///< seeds at once; 0: one per core
  std::string townFile;  ///< empty: the built-in town
  BotKind bot = BotKind::Greedy;
  std::string program;  ///< the game's executable; empty: this process's own
};

/// Exit codes: every replay alike, some differ or broke, or the check could not run.
inline constexpr int kCheckAlike = 0;
inline constexpr int kCheckMismatch = 1;
inline constexpr int kCheckCannotRun = 2;

/// Runs the check; one line per mismatch and a summary on `out`, trouble on `err`.
int replayCheck(const ReplayCheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace automation
