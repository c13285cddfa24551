// Fuzz target: any bytes as one automation line, sent to a driver over a live game that keeps
// its state from one input to the next. Every line gets exactly one JSON object with "ok".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "automation/Automation.h"
#include "platform/core/HeadlessRunner.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

namespace {

struct LiveGame {
  mt::HeadlessRunner runner{7};
  std::unique_ptr<automation::Driver> driver;

  LiveGame() {
    game::install(runner.runtime(), town::defaults());
    runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
    fresh();
  }
  // Small limits keep each input quick; the full ones are only larger numbers.
  void fresh() {
    driver = std::make_unique<automation::Driver>(runner.runtime(), runner.frameTime());
    driver->setLimits({.seconds = 3, .frames = 200});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LiveGame game;
  std::string line(reinterpret_cast<const char*>(data), size);
  nlohmann::json answer = nlohmann::json::parse(game.driver->handle(line), nullptr, false);
  if (!answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean()) __builtin_trap();
  if (answer["ok"] == false && !answer["error"].is_string()) __builtin_trap();
  if (game.driver->quitRequested()) game.fresh();
  return 0;
}
