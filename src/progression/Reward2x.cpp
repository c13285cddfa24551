/*
 * Offers a rewarded video and pays coins when it is watched to the end. ShowRewardedVideo hides
 * the offer button and asks the ad service for the video, whose result comes back through a
 * callback to HandleAdResult. That records the outcome and, while ShowDialogues is set, either
 * calls GiveReward or shows the matching panel.
 */
#include "progression/Reward2x.h"

#include "platform/ads/Ads.h"
#include "platform/core/Runtime.h"
#include "progression/Profile.h"

using Result = mt::VideoAdService::ShowResult;

void Reward2x::start() {
  // The ad manager may have started the service already, with its own identifier.
  if (!mt::Ads::video().isInitialized()) mt::Ads::video().initialize(videoGameId);
}

void Reward2x::ShowRewardedVideo() {
  if (mt::Object* button = Btn2x.get()) button->setActive(false);
  mt::VideoAdService& video = mt::Ads::video();
  // Not ready is only logged: the show is asked for anyway and its result decides.
  if (!video.isReady(kPlacement)) mt::Debug::log("Not Ready");
  // The callback holds a Ref instead of a bare pointer, because the result may arrive after this
  // behaviour is gone; it is then dropped and nothing is paid.
  mt::Ref<Reward2x> self(*this);
  video.show(kPlacement, [self](Result result) {
    if (Reward2x* offer = self.get()) offer->HandleAdResult(result);
  });
}

// RewardedAdState is recorded whether or not dialogues are on: 1 finished, 2 failed, 3 skipped.
// Any other result leaves it as it was.
void Reward2x::HandleAdResult(Result result) {
  switch (result) {
    case Result::Finished:
      RewardedAdState = 1;
      if (ShowDialogues) GiveReward();
      break;
    case Result::Skipped:
      RewardedAdState = 3;
      if (ShowDialogues) mt::setActive(Skipped, true);
      break;
    case Result::Failed:
      RewardedAdState = 2;
      if (ShowDialogues) mt::setActive(Failed, true);
      break;
    default:
      break;
  }
}

void Reward2x::GiveReward() {
  // Twice Rewardvalue, held to the 32-bit limit: a value of 50 pays 100 coins.
  const int bonus = profile::saturatingAdd(Rewardvalue, Rewardvalue);
  profile::coins.add(bonus);
  profile::save();
  // The label is optional; the coins are already saved by this point.
  if (mt::Text* text = _RewardText.get()) text->text = std::to_string(bonus);
  mt::setActive(Reward, true);
}

const mt::inspect::ClassInfo& Reward2x::describe() {
  static const auto info = mt::inspect::ClassBuilder<Reward2x>("Reward2x")
                               .field("Btn2x", &Reward2x::Btn2x)
                               .field("Reward", &Reward2x::Reward)
                               .field("Skipped", &Reward2x::Skipped)
                               .field("Failed", &Reward2x::Failed)
                               .field("ShowDialogues", &Reward2x::ShowDialogues)
                               .field("_RewardText", &Reward2x::_RewardText)
                               .field("Rewardvalue", &Reward2x::Rewardvalue)
                               .field("RewardedAdState", &Reward2x::RewardedAdState)
                               .op("ShowRewardedVideo", &Reward2x::ShowRewardedVideo)
                               .op("GiveReward", &Reward2x::GiveReward)
                               .build();
  return info;
}
