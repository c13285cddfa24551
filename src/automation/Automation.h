#pragma once
// The automation driver: one JSON object per line in, exactly one JSON line out, over the
// headless runner. Designers' scripts rely on these commands and answers; keep them stable.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace mt {
class Runtime;
class Button;
}  // namespace mt

namespace automation {

/// One command of the protocol as the driver declares it. The README's table, the Python
/// client, the fuzz seed corpus and the tests are held to this list.
struct CommandSpec {
  std::string_view name;    ///< the "cmd" value
  std::string_view sample;  ///< one line that uses it: a fuzz seed, and the docs' check
  std::string_view client;  ///< the Python client's method for it
};

/// Every command the driver answers, in the order the README lists them.
std::span<const CommandSpec> commands();

class Driver {
 public:
  /// Renders the runtime's current state to a PNG (window builds only).
  using Screenshot = std::function<bool(mt::Runtime&, const std::string& path, std::string& error)>;
  /// Lists the shown UI elements for the `ui` command (window builds only).
  using UiReport = std::function<nlohmann::json(mt::Runtime&)>;
  /// The shown button a press at screen pixels lands on, or null (window builds lay out the UI).
  using ButtonAt = std::function<mt::Button*(mt::Runtime&, mt::Vec2 px)>;
  /// Called before each frame the driver runs (the autoplay bot hooks in here).
  using FrameHook = std::function<void()>;

  /// The most one command may ask of the game, so that every line is answered in bounded time.
  struct Limits {
    double seconds = 86400;       ///< game seconds per `advance` (one game day)
    int64_t frames = 10'000'000;  ///< frames per `advance` or `frames`
  };

  Driver(mt::Runtime& runtime, double frameTime);
  ~Driver();

  /// Answers one command line.
  std::string handle(const std::string& line);
  bool quitRequested() const { return quit_; }

  void setScreenshot(Screenshot s) { screenshot_ = std::move(s); }
  void setUiReport(UiReport r) { uiReport_ = std::move(r); }
  /// Without it a `pointer` press never lands on a button and always steers.
  void setButtonAt(ButtonAt b) { buttonAt_ = std::move(b); }
  /// The seed the run was started with, as the stats answer reports it. Default 1.
  void setSeed(uint64_t seed) { seed_ = seed; }
  void setLimits(Limits limits) { limits_ = limits; }
  /// `on` switches the autoplay bot; the factory makes a fresh hook for each switch-on.
  void setAutoplayFactory(std::function<FrameHook(mt::Runtime&)> factory) {
    autoplayFactory_ = std::move(factory);
  }

  /// Runs one frame (with the autoplay hook when on).
  void runFrame();

  /// The commands' steps; known to Automation.cpp alone.
  struct Impl;

 private:
  mt::Runtime& runtime_;
  double frameTime_;
  uint64_t seed_ = 1;
  Limits limits_;
  bool quit_ = false;
  Screenshot screenshot_;
  UiReport uiReport_;
  ButtonAt buttonAt_;
  std::function<FrameHook(mt::Runtime&)> autoplayFactory_;
  FrameHook autoplay_;
  std::unique_ptr<Impl> impl_;
};

/// Reads command lines until the end of input or a quit; returns the exit code.
int runSession(std::istream& in, std::ostream& out, Driver& driver);

}  // namespace automation
