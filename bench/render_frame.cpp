// Cost of drawing one frame of the default town in the software renderer (Mesa llvmpipe through
// SDL's offscreen driver), at the default window size of 540 x 960, with 0, 500 and 2,000
// villagers walking the streets during a match. Reported per frame: the draw calls (which must
// not grow with the villagers), the mesh instances drawn after culling and their triangles.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "desktop/DesktopApp.h"
#include "desktop/MotionHistory.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/ui/Ui.h"
#include "scenes/Crowd.h"
#include "scenes/Game.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

void BM_RenderTown(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const int villagers = int(state.range(0));
  const bool inMatch = state.range(1) != 0;
  mt::HeadlessRunner runner(7, 1.0 / 60.0);
  mt::Runtime& rt = runner.runtime();
  rt.screen() = {kWidth, kHeight};
  rt.service<mt::desktop::MotionHistory>();
  const town::TownData& town = town::defaults();
  game::install(rt, town);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  runner.runFor(0.5);
  if (inMatch) {
    rt.scene().findObject("StartButton")->get<mt::Button>()->click();
    runner.runFor(4.5);  // the countdown: the match camera is up
  }

  game::spreadVillagers(rt.scene(), town, villagers);
  runner.runFrames(3);

  desktop::FrameCost cost;
  std::string error;
  if (!desktop::renderOffscreen(rt, kWidth, kHeight, nullptr, &cost, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    runner.runFrames(1);  // the town moves on between pictures; only the drawing is timed
    state.ResumeTiming();
    desktop::renderOffscreen(rt, kWidth, kHeight, nullptr, &cost, error);
  }
  state.counters["drawCalls"] = cost.drawCalls;
  state.counters["instances"] = cost.instances;
  state.counters["triangles"] = double(cost.triangles);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// Arguments: villagers, and 0 for the menu's view of the town or 1 for the match's.
BENCHMARK(BM_RenderTown)
    ->ArgsProduct({{0, 500, 2000}, {0, 1}})
    ->ArgNames({"villagers", "match"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_MAIN();
