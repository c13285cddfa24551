// Munch Town as a web page. The page's address chooses what the command line would:
//   index.html?seed=7            the seed of the random source
//   index.html?bot=greedy        the bot plays (greedy, cautious or idle)
//   index.html?automate          frames run only when munchtown.automate(line) asks, as `automate`
//   index.html?fps               the frame-time readout from the start
//   index.html?villagers=500     that many more villagers on the streets once a match starts
//                                (for measuring the frame with a crowd)
// The page's script turns these into arguments; the profile is the browser's own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/Automation.h"
#include "automation/Autoplay.h"
#include "desktop/DesktopApp.h"
#include "desktop/InputRouter.h"
#include "desktop/UiReport.h"
#include "desktop/web/Page.h"
#include "match/Manager.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "scenes/Crowd.h"
#include "scenes/Game.h"

namespace {

constexpr double kAutomationFrameTime = 1.0 / 60.0;  // seconds, as `automate` runs by default

struct PageOptions {
  uint64_t seed = 1;
  std::optional<automation::BotKind> bot;
  bool automate = false;
  bool showFps = false;
  int villagers = 0;  ///< added to the streets when the match starts
};

/// The arguments the page's script passes; an unknown one is named on the console and left out.
PageOptions readArguments(int argc, char** argv) {
  PageOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--seed" && hasValue) {
      o.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--bot" && hasValue) {
      o.bot = automation::botNamed(argv[++i]);
      if (!o.bot) std::fprintf(stderr, "munchtown: no bot named %s (greedy, cautious or idle)\n", argv[i]);
    } else if (a == "--automate") {
      o.automate = true;
    } else if (a == "--show-fps") {
      o.showFps = true;
    } else if (a == "--villagers" && hasValue) {
      o.villagers = std::clamp(std::atoi(argv[++i]), 0, 10000);
    } else {
      std::fprintf(stderr, "munchtown: the page's argument %s is not known and is left out\n", argv[i]);
    }
  }
  return o;
}

/// What lives as long as the page: it outlives main, which returns while the frames go on.
struct PageGame {
  PageOptions options;
  std::unique_ptr<automation::Driver> driver;
  std::optional<automation::Autoplay> autoplay;
  bool crowdAdded = false;
};

/// Before each frame of the page's own loop: the crowd once the match runs, and the bot.
bool beforeFrame(PageGame& game, mt::Runtime& rt) {
  if (game.options.villagers > 0 && !game.crowdAdded && Manager::Instance && Manager::Instance->_timeStart) {
    game::spreadVillagers(rt.scene(), town::defaults(), game.options.villagers);
    game.crowdAdded = true;
  }
  if (game.autoplay) game.autoplay->beforeFrame();
  return true;
}

void setUp(PageGame& game, mt::Runtime& rt) {
  rt.random().reseed(game.options.seed);
  rt.log().echoToStderr = true;
  rt.setPrefs(mt::desktop::web::keptInPage(mt::SqlitePreferenceStore::openProfile(
      mt::desktop::web::kProfileDir, [&rt](const std::string& line) { rt.log().write(line); })));
  game::install(rt, town::defaults());
  const int first = game.options.automate ? game::kGameScene : game::kSplashScene;
  rt.scenes().loadNow(rt.scene(), first);
  if (game.options.bot) game.autoplay.emplace(rt, *game.options.bot);

  game.driver = std::make_unique<automation::Driver>(rt, kAutomationFrameTime);
  game.driver->setSeed(game.options.seed);
  game.driver->setAutoplayFactory([](mt::Runtime& r) -> automation::Driver::FrameHook {
    auto bot = std::make_shared<automation::Autoplay>(r);
    return [bot] { bot->beforeFrame(); };
  });
  game.driver->setUiReport([](mt::Runtime& r) { return mt::desktop::uiAnswer(r); });
  game.driver->setButtonAt([](mt::Runtime& r, mt::Vec2 px) {
    return mt::desktop::buttonUnder(r, r.screen().width, r.screen().height, px);
  });
  automation::Driver* driver = game.driver.get();
  mt::desktop::web::setAutomation([driver](const std::string& line) { return driver->handle(line); });
  mt::desktop::web::setSaver([&rt] { rt.prefs().save(); });
}

}  // namespace

int main(int argc, char** argv) {
  auto* game = new PageGame{readArguments(argc, argv), nullptr, std::nullopt};  // lives with the page
  desktop::Options win;
  win.seed = game->options.seed;
  win.showFps = game->options.showFps;
  if (game->options.automate) {
    // The protocol runs the frames; the page only shows them, and its own input stays out.
    win.ignoreInput = true;
    win.beforeFrame = [](mt::Runtime&) { return false; };
  } else {
    win.beforeFrame = [game](mt::Runtime& rt) { return beforeFrame(*game, rt); };
  }
  return desktop::run(win, [game](mt::Runtime& rt) { setUp(*game, rt); });
}
