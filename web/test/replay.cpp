// munchtown-replay RECORDING STATS.json: replays a recording headless, as `munchtown replay` does,
// in whatever build this is compiled for (the browser build runs it under node), and writes the
// match statistics the recorded run wrote with --stats. Exit codes as `replay`'s.
#include "automation/Replay.h"

#include <fstream>
#include <iostream>
#include <string>

#include "automation/StatsReport.h"
#include "scenes/TownData.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: munchtown-replay RECORDING STATS.json\n";
    return automation::kReplayBroken;
  }
  std::string error;
  auto recording = automation::loadRecording(argv[1], error);
  const town::TownData& town = town::defaults();
  if (!recording || !automation::sameTown(*recording, town, argv[1], error)) {
    std::cerr << error << "\n";
    return automation::kReplayBroken;
  }
  const std::string statsPath = argv[2];
  return automation::replayHeadless(*recording, town, std::cout, std::cerr, argv[1], [&](mt::Runtime&) {
    std::ofstream(statsPath) << automation::statsReport(recording->seed).dump(1) << "\n";
  });
}
