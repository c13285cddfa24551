#include "progression/Reward2x.h"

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
                               .build();
  return info;
}

namespace {
const bool registered = (mt::inspect::Registry::instance().add(Reward2x::describe()), true);
}  // namespace
