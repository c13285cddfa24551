#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/audio/Audio.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/ui/Ui.h"
#include "progression/PowerupManager.h"
#include "progression/Profile.h"
#include "progression/Reward2x.h"
#include "scenes/Game.h"

namespace {

/// The real game scene, with its sounds read as the mix heard them.
class Cues : public ::testing::Test {
 protected:
  void SetUp() override {
    PowerupManager::_dmgBoost = PowerupManager::_speedBoost = false;
    game::install(runner.runtime(), town::defaults());
    load();
  }
  void load() {
    runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
    runner.runFrames(2);
    mix().takePending();
  }
  mt::AudioSystem& mix() { return mt::AudioSystem::current(); }
  mt::Object& named(const std::string& n) {
    mt::Object* o = runner.scene().findObject(n);
    EXPECT_NE(o, nullptr) << n;
    return *o;
  }
  void click(const std::string& button) {
    auto* b = named(button).get<mt::Button>();
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->click()) << button << " is not shown";
  }
  /// The sounds heard since the last look, in order, as "clip@source".
  std::vector<std::string> heard() {
    std::vector<std::string> out;
    for (const auto& p : mix().takePending())
      if (p.volume > 0) out.push_back(p.clip + "@" + p.source);
    return out;
  }
  /// Starts the match and runs until the timer runs.
  Manager& playing() {
    click("StartButton");
    runner.runFor(4.2);
    Manager* m = Manager::Instance.get();
    EXPECT_TRUE(m && m->_timeStart);
    return *m;
  }
  static bool has(const std::vector<std::string>& sounds, const std::string& one) {
    return std::find(sounds.begin(), sounds.end(), one) != sounds.end();
  }
  mt::HeadlessRunner runner{5};
};

}  // namespace

TEST_F(Cues, TheCountdownBeepsThreeTimesAndSaysGoOnTheSecond) {
  click("StartButton");
  const double start = runner.runtime().time();
  std::vector<std::pair<std::string, double>> cues;
  while (runner.runtime().time() < start + 4.5) {
    for (const auto& p : mix().takePending())
      if (p.clip == "beep" || p.clip == "go") cues.push_back({p.clip, p.time - start});
    runner.runFrames(1);
  }
  ASSERT_EQ(cues.size(), 4u);
  const char* clips[] = {"beep", "beep", "beep", "go"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cues[i].first, clips[i]) << i;
    EXPECT_NEAR(cues[i].second, double(i), 0.05) << i;  // each number shows a second after the last
  }
}

TEST_F(Cues, EveryKeyMomentOfAMatchIsHeard) {
  Manager& m = playing();
  heard();
  auto* player = named("Player").get<xpAnimal>();
  auto* opponent = m.scoreList.size() > 1 ? m.scoreList[1]._animal->get<xpAnimal>() : nullptr;
  ASSERT_NE(opponent, nullptr);

  opponent->points = 60;  // an opponent's level-up is not the player's news
  runner.runFor(0.5);
  EXPECT_FALSE(has(heard(), "levelup@LevelUp"));
  EXPECT_FALSE(has(heard(), "levelup@LevelUpNotice"));
  player->points = 60;
  runner.runFor(0.5);
  EXPECT_TRUE(has(heard(), "levelup@LevelUpNotice"));  // the player's notice is in the HUD

  m._t = 0.01f;
  runner.runFor(0.2);
  EXPECT_TRUE(has(heard(), "timeup@TimeUpBox"));

  player->points = 500;  // above the stored best
  click("TimeUpContinue");
  runner.runFor(1.0);
  std::vector<std::string> end = heard();
  EXPECT_TRUE(has(end, "click@TimeUpContinue"));
  EXPECT_TRUE(has(end, "coin@MatchEndPanel"));
  EXPECT_TRUE(has(end, "best@NewHighScore"));
  // Coins first, then the new best, so each is heard.
  EXPECT_LT(std::find(end.begin(), end.end(), "coin@MatchEndPanel"),
            std::find(end.begin(), end.end(), "best@NewHighScore"));

  runner.runFor(5);  // the final rows come in, then the control to the rewards
  click("ContinueButton");
  heard();
  named("DoubleCoins").get<Reward2x>()->GiveReward();
  runner.runFor(0.2);
  EXPECT_TRUE(has(heard(), "coin@RewardNotice"));
}

TEST_F(Cues, BeingEatenAndANewRankAreHeard) {
  playing();
  heard();
  Manager::Instance->PlayerKilled();
  runner.runFor(0.2);
  EXPECT_TRUE(has(heard(), "eaten@YouDiedBox"));

  // Enough experience for the first rank: the menu tells it as the scene opens.
  profile::XpLevel.write(2);
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  heard();
  runner.runFor(0.5);
  EXPECT_TRUE(has(heard(), "rank@RankAchieved"));
}

TEST_F(Cues, TheSettingsSwitchSoundMusicAndVibrationAtOnceAndKeepThem) {
  // A fresh profile: everything on, the music plays.
  EXPECT_EQ(mix().music().clip, "music-menu");
  click("SettingsButton");
  EXPECT_TRUE(named("SettingsPanel").activeInHierarchy());
  EXPECT_TRUE(has(heard(), "click@SettingsButton"));
  auto caption = [&](const std::string& row) {
    return named(row + "Toggle").find(row + "Toggle Caption")->get<mt::Text>()->text;
  };
  EXPECT_EQ(caption("SoundEffects"), "ON");

  click("MusicToggle");
  EXPECT_EQ(mix().music().clip, "");  // the loop stops at once
  EXPECT_EQ(caption("Music"), "OFF");
  auto tint = [&](const std::string& row) { return named(row + "Toggle").get<mt::Image>()->color; };
  EXPECT_NE(tint("Music"), tint("SoundEffects"));  // an OFF switch looks off too
  click("VibrationToggle");
  mt::Haptics::vibrate();
  EXPECT_EQ(mix().takePendingVibrations(), 0);
  click("SoundEffectsToggle");
  EXPECT_EQ(caption("SoundEffects"), "OFF");
  click("SettingsBack");
  EXPECT_FALSE(named("SettingsPanel").activeInHierarchy());
  std::vector<mt::AudioSystem::Played> presses = mix().takePending();
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(presses.back().source, "SettingsBack");
  EXPECT_EQ(presses.back().volume, 0);  // effects off: still reported, at volume 0

  // Kept in the profile under their own keys, and applied again by the next scene.
  EXPECT_EQ(profile::SoundOn.read(), 0);
  EXPECT_EQ(profile::MusicOn.read(), 0);
  EXPECT_EQ(profile::VibrationOn.read(), 0);
  mix().settings = {};
  load();
  EXPECT_FALSE(mix().settings.effects);
  EXPECT_FALSE(mix().settings.music);
  EXPECT_FALSE(mix().settings.vibration);
  EXPECT_EQ(caption("Music"), "OFF");
}

TEST_F(Cues, EachKindOfBiteHasItsOwnTakesAndAFamilyHeardOftenGoesOnMoreQuietly) {
  Manager& m = playing();
  m._timeStart = false;  // the town stands still: only the bites told here are heard
  mt::Object& player = named("Player");
  mt::Object* building = nullptr;
  mt::Object* crate = nullptr;
  for (mt::Object* o : runner.scene().objects()) {
    if (!building && o->tag == "Buildings") building = o;
    if (!crate && o->tag == "Pickups" && o->name.rfind("Pickup ", 0) == 0) crate = o;
  }
  ASSERT_TRUE(building && crate);
  mt::Object& rival = *m.scoreList[1]._animal;
  // Every meal near the player (within the mix's full-level reach, out of its bites' way).
  float side = -3;
  for (mt::Object* o : {building, crate, &rival}) {
    o->transform().setPosition(player.transform().position() + mt::Vec3(side, 0, -2));
    side += 3;
  }
  heard();
  struct Case {
    mt::Object* target;
    match::MealKind kind;
    const char* family;
  };
  for (Case c : {Case{crate, match::MealKind::Pickup, "bite-pickup-"},
                 Case{building, match::MealKind::Building, "bite-building-"},
                 Case{&rival, match::MealKind::Animal, "bite-animal-"}}) {
    SCOPED_TRACE(c.family);
    // Five bites in a second: three takes in turn at full, the rest of the five seconds quieter.
    std::vector<mt::AudioSystem::Played> plays;
    for (int i = 0; i < 5; ++i) {
      match::push(match::bite(player, *c.target));
      runner.runFor(0.2);
      for (const auto& p : mix().takePending())
        if (p.clip.rfind("bite-", 0) == 0 && p.source == c.target->name) plays.push_back(p);
    }
    ASSERT_EQ(plays.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(plays[size_t(i)].clip.rfind(c.family, 0), 0u) << plays[size_t(i)].clip;
      EXPECT_EQ(plays[size_t(i)].source, c.target->name);
      if (i > 0) {
        EXPECT_NE(plays[size_t(i)].clip, plays[size_t(i) - 1].clip) << "the same take twice in a row";
      }
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(plays[size_t(i)].volume, plays[0].volume, 1e-4f) << i;
    EXPECT_GT(plays[0].volume, 0.5f);
    EXPECT_LT(plays[3].volume, plays[0].volume * 0.5f);
    EXPECT_LT(plays[4].volume, plays[0].volume * 0.5f);
    // Five seconds on, the family is heard at full again.
    runner.runFor(5);
    heard();
    match::push(match::bite(player, *c.target));
    runner.runFor(0.1);
    std::vector<mt::AudioSystem::Played> later;
    for (const auto& p : mix().takePending())
      if (p.source == c.target->name) later.push_back(p);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_NEAR(later[0].volume, plays[0].volume, 1e-4f);
  }
  // A building that comes down crashes from where it stood.
  match::push(match::meal(player, *building, 30));
  runner.runFor(0.1);
  EXPECT_TRUE(has(heard(), "collapse@" + building->name));
}

TEST_F(Cues, TheMenuTheMatchAndItsLastHalfMinuteHaveTheirOwnMusic) {
  EXPECT_EQ(mix().music().clip, "music-menu");
  Manager& m = playing();
  EXPECT_EQ(mix().music().clip, "music-match");
  m._t = 31;
  runner.runFor(0.5);
  EXPECT_EQ(mix().music().clip, "music-match");
  runner.runFor(1);
  EXPECT_EQ(mix().music().clip, "music-finale");
  m._t = 0.01f;  // the time-up keeps the finale going
  runner.runFor(0.5);
  EXPECT_EQ(mix().music().clip, "music-finale");
  click("TimeUpContinue");
  runner.runFor(0.2);
  EXPECT_EQ(mix().music().clip, "music-menu");
}
