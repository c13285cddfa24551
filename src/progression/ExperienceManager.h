#pragma once
// The account's experience display: on each opening of its scene it turns the stored experience
// into account levels, names the rank on the ladder, records a rank reached for the first time
// (with the rank-reached notice) and fills the progress bar a hundredth per frame.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/Ui.h"

namespace mt::inspect {
struct ClassInfo;
}

class ExperienceManager : public mt::Behaviour {
 public:
  /// Shows `xp`, the experience within the current level. Required.
  mt::Ref<mt::Text> xpText;
  /// Shows `xpNeeded`. Required.
  mt::Ref<mt::Text> xpNeededText;
  /// Shows the rank name (not the level number). Required.
  mt::Ref<mt::Text> xpLevelText;
  /// Progress of `xp` towards `xpNeeded` (fill amount in [0, 1]). Required.
  mt::Ref<mt::Image> xpFillBar;
  /// Rank-reached notice (optional); shown when a rank is recorded for the first time and never
  /// hidden here.
  mt::Ref<mt::Object> RankAchieved;
  /// Experience that completes the current level: x * 50 + 50.
  int xpNeeded = 0;
  /// Experience gathered within the current level.
  int xp = 0;
  /// Current account level, from 1.
  int x = 1;

  /// The rank name of an account level: "Unranked" at 1, "Bronze 1" at 2 up to "Challenger 1"
  /// at 22, the empty text for any other level.
  static std::string rankName(int level);

  /// An account level and the experience within it.
  struct Standing {
    int level, xp;
  };
  /// The carry-over of `xp` at `level` into levels: as many level-ups as the experience pays
  /// for, each costing (level * 50 + 50) of the level it leaves, worked out in one go so that any
  /// stored pair takes the same short time. A result past the 32-bit range stops at its limit.
  static Standing carryOver(int level, int xp);
  /// Experience that completes `level` (level * 50 + 50), held to the 32-bit range.
  static int neededAt(int level);

  /// Runs ChekXp.
  void start() override;

  /// Carries stored experience over into levels (saving the result once), then starts FillBar.
  void ChekXp();
  /// Shows rank and numbers, then fills the bar towards xp / xpNeeded.
  mt::Routine FillBar();
  /// Names the rank of `x`, recording it when it is on the ladder; logs the name.
  std::string CalculateRank();
  /// Records rank `S` the first time it is reached and shows the notice; `r` is not read.
  void ValidateRank(const std::string& S, int r);

  bool isFilling() const { return filling; }

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// True while FillBar runs (inspection only).
  bool filling = false;
};
