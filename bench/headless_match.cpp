// The whole headless run that `munchtown play --headless --autoplay` makes (menu, countdown, the
// two-minute match, the match-end screens) for seeds 1 to 10, timed against the game time it
// covers: how many times faster than real time a match is simulated.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "automation/Autoplay.h"
#include "platform/core/HeadlessRunner.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

int main() {
  const town::TownData& town = town::defaults();
  std::vector<double> speeds;
  std::printf("seed  game_s  wall_s  x_real_time\n");
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    auto began = std::chrono::steady_clock::now();
    mt::HeadlessRunner runner(seed);
    mt::Runtime& rt = runner.runtime();
    game::install(rt, town);
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
    automation::playToTheEnd(rt, runner.frameTime(), town.matchTime + 120);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    speeds.push_back(rt.time() / wall);
    std::printf("%4d  %6.1f  %6.3f  %11.1f\n", int(seed), rt.time(), wall, speeds.back());
  }
  std::sort(speeds.begin(), speeds.end());
  double median = (speeds[4] + speeds[5]) / 2;
  std::printf("headless match: min %.0fx real time, median %.0fx real time\n", speeds.front(), median);
  return 0;
}
