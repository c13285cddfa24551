// Cost of one engine frame with many behaviours and live routines (no physics, no rendering).
#include <benchmark/benchmark.h>

#include "platform/core/HeadlessRunner.h"

namespace {

struct Ticker : mt::Behaviour {
  int ticks = 0;
  void update() override { ++ticks; }
  void fixedUpdate() override { ++ticks; }
};

struct Waiter : mt::Behaviour {
  void start() override { startRoutine(loop()); }
  mt::Routine loop() {
    // Never finishes, so the number of live routines holds steady while frames are timed; at 1/60
    // s a frame, the half-second wait spans about 30 frames.
    for (;;) {
      co_await mt::seconds(0.5f);
      co_await mt::nextFrame();
      co_await mt::endOfFrame();
    }
  }
};

void BM_Frame(benchmark::State& state) {
  const int behaviours = int(state.range(0));
  const int routines = int(state.range(1));
  mt::HeadlessRunner runner(1, 1.0 / 60.0);
  mt::Scene& scene = runner.scene();
  // The first argument includes the waiters: {10000, 1000} makes 9000 tickers and 1000 waiters.
  for (int i = 0; i < behaviours - routines; ++i) scene.create("t").add<Ticker>();
  for (int i = 0; i < routines; ++i) scene.create("w").add<Waiter>();
  // Untimed frames first, so that start-up work such as launching the routines stays out of the
  // measurement.
  runner.runFrames(2);
  for (auto _ : state) runner.runFrames(1);
  state.counters["routines"] = double(runner.runtime().routines().liveCount());
  state.SetItemsProcessed(state.iterations() * behaviours);
}

}  // namespace

BENCHMARK(BM_Frame)->Args({10000, 1000})->Args({1000, 100})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
