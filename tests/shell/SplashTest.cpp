/*
 * Steps the splash scene frame by frame in a headless run until it loads the game scene, and
 * checks when the loading object shows and when the load comes. The game scene's builder is a stub
 * that only counts its calls.
 */
#include <gtest/gtest.h>

#include "platform/core/HeadlessRunner.h"
#include "scenes/Game.h"
#include "shell/Splash.h"

TEST(Splash, LoadsTheGameSceneAfterItsWaitShowingLoadingForTheLastFifthOfASecond) {
  mt::HeadlessRunner runner(1, 1.0 / 64);
  mt::Runtime& rt = runner.runtime();
  int gameLoads = 0;
  rt.scenes().registerBuilder(game::kSplashScene, [](mt::Scene& s) { game::buildSplashScene(s); });
  rt.scenes().registerBuilder(game::kGameScene, [&](mt::Scene&) { ++gameLoads; });
  rt.scenes().loadNow(runner.scene(), game::kSplashScene);
  mt::Object* loading = runner.scene().findObject("Loading");
  ASSERT_NE(loading, nullptr);

  double shownAt = -1;
  // The 5 s cap ends the run if no load comes.
  while (gameLoads == 0 && rt.time() < 5) {
    runner.runFrames(1);
    if (shownAt < 0 && gameLoads == 0 && loading->activeInHierarchy()) shownAt = rt.time();
  }
  // The first frame (1/64 s) starts the wait: 2.3 s to the indicator, 0.2 s more to the load.
  const double first = 1.0 / 64;
  EXPECT_NEAR(shownAt - first, 2.3, 1.0 / 64 + 1e-9);
  EXPECT_EQ(gameLoads, 1);
  EXPECT_NEAR(rt.time() - first, 2.5, 2.0 / 64 + 1e-9);
  EXPECT_EQ(rt.scenes().activeIndex(), game::kGameScene);
}
