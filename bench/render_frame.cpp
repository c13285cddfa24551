// Cost of drawing one frame of the default town in the software renderer (Mesa llvmpipe through
// SDL's offscreen driver), at the default window size of 540 x 960, with 0, 500 and 2,000
// villagers walking the streets during a match, and with a faded and several bitten buildings in
// view. Reported per frame: the draw calls (which must not grow with the villagers), the mesh
// instances drawn after culling and their triangles.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "control/OccludeWhenPointed.h"
#include "control/OccluderCamera.h"
#include "creatures/health.h"
#include "desktop/DesktopApp.h"
#include "desktop/MotionHistory.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "scenes/Crowd.h"
#include "scenes/Game.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

/// The default town in the window's size, on the menu or (`inMatch`) just after the countdown.
void openTown(mt::HeadlessRunner& runner, bool inMatch) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  mt::Runtime& rt = runner.runtime();
  rt.screen() = {kWidth, kHeight};
  rt.service<mt::desktop::MotionHistory>();
  game::install(rt, town::defaults());
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  runner.runFor(0.5);
  if (inMatch) {
    rt.scene().findObject("StartButton")->get<mt::Button>()->click();
    runner.runFor(4.5);  // the countdown: the match camera is up
  }
}

void BM_RenderTown(benchmark::State& state) {
  const int villagers = int(state.range(0));
  mt::HeadlessRunner runner(7, 1.0 / 60.0);
  mt::Runtime& rt = runner.runtime();
  openTown(runner, state.range(1) != 0);
  const town::TownData& town = town::defaults();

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

// The match's view with the player's animal just behind a tower, which the camera fades, and
// every building within 25 units bitten half down: with the marks (1: the faded tower's outline
// and the cracks) and without them (0: a flat see-through tower and whole walls, as before the
// marks), so that what they cost reads beside the plain frame.
void BM_RenderFadedAndCracked(benchmark::State& state) {
  const bool marks = state.range(0) != 0;
  mt::HeadlessRunner runner(7, 1.0 / 60.0);
  mt::Runtime& rt = runner.runtime();
  rt.setWatched(true);  // the camera fades only what someone sees
  openTown(runner, true);
  mt::Object* player = rt.scene().findObject("Player");
  mt::Object* tower = rt.scene().findObject("Tower 1");
  auto* occluder = rt.scene().findObject("Main Camera")->get<OccluderCamera>();
  if (!player || !tower || !occluder) {
    state.SkipWithError("the town has no player, Tower 1 or occluder camera");
    return;
  }
  mt::Material faded = *occluder->TransparentMaterial;
  faded.outlined = marks;
  occluder->TransparentMaterial = std::make_shared<mt::Material>(faded);
  const mt::Vec3 behind = tower->transform().position() + mt::Vec3(0, 0, 3.5f);
  for (mt::Object* o : rt.scene().objects())
    if (o->get<health>() && o->find("Model") && glm::distance(o->transform().position(), behind) < 25)
      if (auto* look = o->find("Model")->get<mt::MeshRenderer>()) look->damage = marks ? 0.5f : 0.f;

  for (int i = 0; i < 30; ++i) {  // half a second for the camera to settle behind the tower
    player->transform().setPosition(behind);
    runner.runFrames(1);
  }
  desktop::FrameCost cost;
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    player->transform().setPosition(behind);  // held there against the town's pushes
    runner.runFrames(1);
    state.ResumeTiming();
    desktop::renderOffscreen(rt, kWidth, kHeight, nullptr, &cost, error);
  }
  if (!tower->get<OccludeWhenPointed>()->m_Switched) state.SkipWithError("the tower was not faded");
  state.counters["drawCalls"] = cost.drawCalls;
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
BENCHMARK(BM_RenderFadedAndCracked)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("marks")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_MAIN();
