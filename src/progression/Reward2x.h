#pragma once
// The rewarded double-coins offer after a match: the player watches a rewarded video and earns
// twice the match reward again, on top of the reward the match end already paid.
#include <string>

#include "platform/ads/VideoAdService.h"
#include "platform/core/Behaviour.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"

class Reward2x : public mt::Behaviour {
 public:
  /// The video placement that pays the reward.
  static constexpr const char* kPlacement = "rewardedVideo";

  /// The double-reward button; hidden at its first use.
  mt::Ref<mt::Object> Btn2x;
  /// Reward notice, shown after the bonus is paid.
  mt::Ref<mt::Object> Reward;
  /// Notice shown when the player skipped the video.
  mt::Ref<mt::Object> Skipped;
  /// Notice shown when the video failed to show.
  mt::Ref<mt::Object> Failed;
  /// When false, no notice is shown and no bonus is paid, whatever the result.
  bool ShowDialogues = true;
  /// Shows the bonus paid (coins).
  mt::Ref<mt::Text> _RewardText;
  /// The match reward in coins, written by the match end (100, 50, 30 or 10 by place).
  int Rewardvalue = 0;
  /// Outcome of the last video: 0 none yet, 1 finished, 2 failed, 3 skipped.
  int RewardedAdState = 0;

  /// Game identifier of the video service (a setting the scene fills in).
  std::string videoGameId;

  void start() override;
  /// Hides the button and asks the video service for the rewarded video.
  void ShowRewardedVideo();
  /// The video service's answer to one show request.
  void HandleAdResult(mt::VideoAdService::ShowResult result);
  /// Pays 2 x Rewardvalue coins and shows the reward notice.
  void GiveReward();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
