/*
 * Builds the whole game scene in a headless runner and checks what stands in it: the opening menu,
 * the player's place, a started match, repeated loads, a custom town, the villagers' walk and the
 * notice of a failed save. The fixture installs the default town and loads the scene, and the
 * tests then step frames and look objects up by name. Manager::Instance, the boost flags and
 * SaveNotice::told are static and so shared between tests, which is why some tests set them before
 * they start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/ui/Ui.h"
#include "progression/PowerupManager.h"
#include "scenes/Game.h"
#include "shell/SaveNotice.h"
#include "villagers/npcController.h"

namespace {

class GameScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both flags are static: a boost left on by an earlier test in the same process would
    // otherwise carry over.
    PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
    game::install(runner.runtime(), town::defaults());
    runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  }
  mt::Object& named(const std::string& n) {
    mt::Object* o = runner.scene().findObject(n);
    EXPECT_NE(o, nullptr) << n;
    return *o;
  }
  // GoogleTest builds a new fixture for each test, so each one gets its own runner, seeded with 5.
  mt::HeadlessRunner runner{5};
};

}  // namespace

TEST_F(GameScene, OpensOnTheMainMenuWithTheStoredBestAndName) {
  runner.runtime().prefs().setInt("Best", 321);
  runner.runtime().prefs().setString("PlayerName", "Maple");
  // SetUp has already loaded the scene with the earlier preferences, so it takes a second load for
  // the menu to show the values just stored.
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  runner.runFrames(2);
  Manager* m = Manager::Instance.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->_HighscoreText->text, "321");
  EXPECT_EQ(m->_nameField->text, "Maple");
  EXPECT_EQ(m->mmText->text, "02");
  EXPECT_EQ(m->ssText->text, "00");
  EXPECT_TRUE(named("MainMenu").activeInHierarchy());
  EXPECT_TRUE(named("StartButton").activeInHierarchy());
  for (const char* hidden :
       {"GamePlayUI", "Leaderboard", "YouDiedBox", "TimeUpBox", "MatchEndPanel", "RewardsPanel"})
    EXPECT_FALSE(named(hidden).activeInHierarchy()) << hidden;
}

TEST_F(GameScene, PlacesThePlayerOnOneOfItsSpawnPoints) {
  runner.runFrames(1);
  mt::Vec3 p = named("Player").transform().position();
  bool onSpawn = false;
  // Being near any one spawn point is enough. The distance includes height, and 0.05 leaves room
  // for a slight shift in the frame just run.
  for (const town::Placement& s : town::defaults().playerSpawns)
    onSpawn |= glm::length(p - s.position) < 0.05f;
  EXPECT_TRUE(onSpawn);
}

TEST_F(GameScene, RootObjectsHaveUniqueNames) {
  runner.runFrames(1);
  std::set<std::string> roots;
  for (mt::Object* o : runner.scene().objects()) {
    if (!o->parent()) {
      // insert reports false for a name already in the set. Children are skipped, so they may
      // share names.
      EXPECT_TRUE(roots.insert(o->name).second) << o->name;
    }
  }
}

TEST_F(GameScene, StartRunsTheCountdownAndFillsTheTownWithOpponents) {
  runner.runFrames(5);
  ASSERT_TRUE(named("StartButton").get<mt::Button>()->click());
  runner.runFor(5.0);
  Manager* m = Manager::Instance.get();
  EXPECT_TRUE(m->_timeStart);
  // Entry 0 is the player's, so it is left out here and in the loop below.
  size_t opponents = m->scoreList.size() - 1;
  EXPECT_GE(opponents, 8u);
  // Strictly fewer opponents than spawn points: with 12 points, 11 opponents pass and 12 fail.
  EXPECT_LT(opponents, town::defaults().spawnPoints.size());
  std::set<std::string> names;
  for (size_t i = 1; i < m->scoreList.size(); ++i) names.insert(m->scoreList[i].name);
  // A set drops duplicates, so the sizes agree only if no two opponents share a name.
  EXPECT_EQ(names.size(), opponents);
}

TEST_F(GameScene, ReloadingLeavesOneManagerObject) {
  runner.runFrames(2);
  for (int i = 0; i < 3; ++i) {
    runner.runtime().scenes().load(game::kGameScene);
    runner.runFrames(3);
  }
  int managers = 0;
  for (mt::Object* o : runner.scene().objects())
    if (o->get<Manager>()) ++managers;
  // A manager that outlived each of the three reloads would make this count 4.
  EXPECT_EQ(managers, 1);
  EXPECT_NE(Manager::Instance.get(), nullptr);
}

// The runtime keeps the installed town: a caller's copy may go before the scene is built.
TEST(GameSceneInstall, TheRuntimeKeepsItsOwnCopyOfTheTown) {
  mt::HeadlessRunner runner{5};
  {
    town::TownData t = town::defaults();
    // These values act as markers: they are looked for in the Manager after t has been destroyed
    // at the end of the block.
    t.matchTime = 77;
    t.enemyNames = {"Quince", "Radish"};
    game::install(runner.runtime(), t);
  }
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  mt::Object* o = runner.scene().findObject("Manager");
  ASSERT_NE(o, nullptr);
  Manager& m = *o->get<Manager>();
  // No frame has run since the load, so the timer still holds the full match time.
  EXPECT_FLOAT_EQ(m._t, 77);
  EXPECT_EQ(m._EnemyNames, (std::vector<std::string>{"Quince", "Radish"}));
}

// A runner of its own per seed, and no fixture's alive beside it: one runtime at a time.
TEST(GameSceneMenu, VillagersWalkAroundTheMenuShowcaseUntilTheMatchStarts) {
  // Over half a minute of menu, seeds whose villagers used to brush the showcase animal.
  for (uint32_t seed : {2u, 3u, 4u}) {
    PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
    mt::HeadlessRunner r{seed};
    game::install(r.runtime(), town::defaults());
    r.runtime().scenes().loadNow(r.scene(), game::kGameScene);
    r.runFrames(1);
    mt::Vec3 showcase = r.scene().findObject("Player")->transform().position();
    float nearest = 1e9f;
    for (int step = 0; step < 60; ++step) {
      r.runFor(0.5);
      for (mt::Object* o : r.scene().objects()) {
        if (o->get<npcController>() == nullptr) continue;
        mt::Vec3 d = o->transform().position() - showcase;
        // Only the ground distance counts, so a difference in height cannot make a villager seem
        // farther away.
        nearest = std::min(nearest, std::hypot(d.x, d.z));
      }
    }
    EXPECT_GT(nearest, 4.0f) << "seed " << seed;
    Manager::Instance->StartGame();
    r.runFrames(2);
    EXPECT_EQ(r.scene().findObject("ShowcaseGuard"), nullptr) << "the ring goes with the menu";
  }
}

namespace {

/// A profile whose saves fail, as on a full disk.
class Unsaved : public mt::MemoryPreferenceStore {
 public:
  // Only saving fails; the base class still keeps the preferences in memory.
  bool save() override { return false; }
  std::string saveError() const override { return "cannot save to /p/profile.db (disk I/O error)"; }
};

}  // namespace

TEST_F(GameScene, AFailedSaveIsShownOnceAndTheGamePlaysOn) {
  // Looks the box up on each call, because a reference kept across a scene load would point into
  // the old scene.
  auto box = [&] { return named("SaveNoticeBox").activeSelf(); };
  runner.runFrames(3);
  EXPECT_FALSE(box()) << "nothing to tell while saves succeed";

  // The flag outlives scenes, so a notice shown earlier in the process would suppress the one
  // expected here.
  SaveNotice::told = false;
  runner.runtime().setPrefs(std::make_unique<Unsaved>());
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);  // the shops save at once
  runner.runFrames(2);
  EXPECT_TRUE(box());
  EXPECT_EQ(named("SaveNoticeText").get<mt::Text>()->text,
            "Progress not saved: cannot save to /p/profile.db (disk I/O error)");
  runner.runFor(6.1);
  EXPECT_FALSE(box()) << "it goes after a few seconds";

  // Saves still fail in the next scene, but the player has been told.
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  runner.runFrames(3);
  EXPECT_FALSE(box());
  EXPECT_NE(Manager::Instance.get(), nullptr);
  // Cleared again so that later tests start with the notice untold.
  SaveNotice::told = false;
}
