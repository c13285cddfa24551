/*
 * Plays the doubled-reward offer against simulated video ads and checks what each ending does to
 * the button, the notices and the stored coins. Pressing the button hides it and asks for a video;
 * the result is acted on in the following frame, setting the state to 1 for finished, 2 for failed
 * or 3 for skipped. With dialogues on, a finished video adds twice the reward value to the
 * balance. The last test uses the installed game scene instead of a hand-built panel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "match/Manager.h"
#include "platform/ads/SimulatedAds.h"
#include "progression/Reward2x.h"
#include "scenes/Game.h"
#include "support/ProgressionFixture.h"

using namespace fixture;
using mt::SimulatedAds;

namespace {

/// The rewards panel's offer: the button bound to the offer, three hidden notices and the
/// bonus label, over a video service whose videos load in half a second and always fill.
struct Offer {
  // Must come first: `networks` is initialised from it, and members are initialised in order of
  // declaration.
  Runner r;
  SimulatedAds& networks = r.runner.runtime().service<SimulatedAds>();
  Reward2x* offer = nullptr;
  mt::Button* btn = nullptr;

  explicit Offer(int rewardValue, bool showDialogues = true) {
    // The settings are in place before a frame has run, since the offer's first frame is what
    // starts the service.
    networks.settings.loadSeconds = 0.5f;
    networks.settings.fillRate = 1;
    networks.settings.autoClose = false;
    networks.settings.videoPlacements = {Reward2x::kPlacement};
    mt::Scene& s = r.scene();
    mt::Scene::BuildScope scope(s);
    mt::Object& panel = s.create("RewardsPanel");
    offer = &element(s, panel, "DoubleCoins").add<Reward2x>();
    btn = button(s, panel, "Btn2x").get();
    offer->Btn2x = btn->object();
    offer->Reward = hidden(s, panel, "RewardNotice");
    offer->_RewardText = mt::Ref<mt::Text>(offer->Reward->add<mt::Text>());
    offer->Skipped = hidden(s, panel, "SkippedNotice");
    offer->Failed = hidden(s, panel, "FailedNotice");
    offer->ShowDialogues = showDialogues;
    offer->Rewardvalue = rewardValue;
    offer->videoGameId = "game-id";
  }
  void bind() { btn->bind(*offer, &Reward2x::ShowRewardedVideo, "Reward2x.ShowRewardedVideo"); }
  /// Which notices show: "Reward", "Skipped", "Failed".
  std::vector<std::string> notices() const {
    std::vector<std::string> out;
    if (offer->Reward->activeSelf()) out.push_back("Reward");
    if (offer->Skipped->activeSelf()) out.push_back("Skipped");
    if (offer->Failed->activeSelf()) out.push_back("Failed");
    return out;
  }
};

}  // namespace

TEST(Reward2x, VideoResultDecidesTheStateTheNoticeAndTheBonus) {
  struct Case {
    std::string name;
    int reward;
    bool dialogues;
    std::function<void(SimulatedAds&)> end;
    int state;
    int coins;  // starting from the default 100
    std::vector<std::string> notices;
    std::string bonusText;
  };
  auto finish = [](SimulatedAds& a) { a.end(SimulatedAds::Ending::Finish); };
  auto skip = [](SimulatedAds& a) { a.end(SimulatedAds::Ending::Skip); };
  // Failure is produced by tearing the service down while the video is on screen, not by one of
  // its endings.
  auto fail = [](SimulatedAds& a) { a.tearDown(); };
  // From 100 coins, a reward of 100 pays 200 and gives 300, and a reward of 10 gives 120.
  // Finishing without dialogues still sets state 1 but pays nothing and shows nothing.
  const std::vector<Case> cases = {
      {"first place, finished", 100, true, finish, 1, 300, {"Reward"}, "200"},
      {"fourth place, finished", 10, true, finish, 1, 120, {"Reward"}, "20"},
      {"finished, no dialogues", 100, false, finish, 1, 100, {}, ""},
      {"skipped", 100, true, skip, 3, 100, {"Skipped"}, ""},
      {"skipped, no dialogues", 100, false, skip, 3, 100, {}, ""},
      {"failed", 50, true, fail, 2, 100, {"Failed"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Offer o(c.reward, c.dialogues);
    o.bind();
    o.r.runner.runFrames(1);  // the offer's first frame starts the video service
    // Matches the 0.5 s load time set in the constructor, so the first video is ready.
    o.r.runner.runFor(0.5);
    ASSERT_TRUE(o.networks.video().isReady(Reward2x::kPlacement));

    EXPECT_TRUE(o.btn->click());
    EXPECT_FALSE(o.offer->Btn2x->activeSelf());
    EXPECT_FALSE(o.btn->click());  // hidden: one offer per showing
    ASSERT_EQ(o.networks.onScreen().size(), 1u);
    EXPECT_EQ(o.networks.onScreen()[0].label, "Video rewardedVideo");
    c.end(o.networks);
    // Still 0 right after the video ends: the result is only acted on when the next frame runs.
    EXPECT_EQ(o.offer->RewardedAdState, 0);
    o.r.runner.runFrames(1);

    EXPECT_EQ(o.offer->RewardedAdState, c.state);
    EXPECT_EQ(o.r.read("coins", 100), c.coins);
    std::vector<std::string> journal;
    // When the balance stays at 100 the journal must be empty, so not even an unchanged value is
    // written back.
    if (c.coins != 100) journal = {"coins=" + std::to_string(c.coins), "save"};
    EXPECT_EQ(o.r.store->journal, journal);
    EXPECT_EQ(o.notices(), c.notices);
    EXPECT_EQ(o.offer->_RewardText->text, c.bonusText);
    EXPECT_EQ(std::count(o.r.log().begin(), o.r.log().end(), "Not Ready"), 0);
  }
}

TEST(Reward2x, TheBonusStopsAtTheIntegerLimitInsteadOfWrapping) {
  struct Case {
    int coins, reward;
    std::string bonusText;
  };
  // The bonus and the balance are capped separately. 2147483600 has room for only 47 more, yet the
  // label still says 200; with a reward of 2147483647 the doubling itself is capped.
  for (const Case& c : {Case{2147483600, 100, "200"}, Case{0, 2147483647, "2147483647"},
                        Case{2147483647, 2147483647, "2147483647"}}) {
    Offer o(c.reward);
    o.r.preset("coins", c.coins);
    o.offer->GiveReward();
    EXPECT_EQ(o.r.read("coins", 100), 2147483647) << c.coins << " + 2 x " << c.reward;
    EXPECT_EQ(o.offer->_RewardText->text, c.bonusText) << c.coins << " + 2 x " << c.reward;
  }
}

TEST(Reward2x, NotReadyIsLoggedAndTheServiceResultStillDecides) {
  Offer o(100);
  o.r.runner.runFrames(1);
  o.offer->ShowRewardedVideo();  // the first video is still loading
  EXPECT_EQ(o.r.log(), std::vector<std::string>{"Not Ready"});
  // The button is gone even though nothing played, so a press before the video is ready uses up
  // the offer.
  EXPECT_FALSE(o.offer->Btn2x->activeSelf());
  EXPECT_TRUE(o.networks.onScreen().empty());
  o.r.runner.runFrames(1);
  EXPECT_EQ(o.offer->RewardedAdState, 2);
  EXPECT_EQ(o.notices(), std::vector<std::string>{"Failed"});
  EXPECT_EQ(o.r.read("coins", 100), 100);
}

TEST(Reward2x, GameSceneOffersTheVideoWithTheRewardsAndPaysWhenItPlaysToTheEnd) {
  Runner r;
  game::install(r.runner.runtime(), town::defaults());
  r.runner.runtime().scenes().loadNow(r.scene(), game::kGameScene);
  auto& networks = r.runner.runtime().service<SimulatedAds>();
  networks.settings.fillRate = 1;  // no empty loads for this seed's draws
  r.runner.runFor(2);
  Manager* m = Manager::Instance.get();
  ASSERT_NE(m, nullptr);
  // Pays 2 x 50 on top of the default 100, which gives the 200 checked at the end.
  m->_reward->Rewardvalue = 50;
  m->ContinueBtn1();

  mt::Object* offer = r.scene().findObject("DoubleCoinsButton");
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->activeInHierarchy());
  ASSERT_TRUE(offer->get<mt::Button>()->click());
  EXPECT_FALSE(offer->activeSelf());
  ASSERT_FALSE(networks.onScreen().empty());
  EXPECT_EQ(networks.onScreen().back().label, "Video rewardedVideo");

  r.runner.runFor(networks.settings.videoSeconds + 0.1);  // no window: it plays to its end
  EXPECT_EQ(m->_reward->RewardedAdState, 1);
  EXPECT_EQ(r.read("coins", 100), 200);
  EXPECT_TRUE(r.scene().findObject("RewardNotice")->activeInHierarchy());
}
