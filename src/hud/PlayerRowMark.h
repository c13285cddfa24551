#pragma once
// The player finds their own row at a glance: a highlight behind it on the live leaderboard and
// on the final standings, whatever colours the opponents' rows have.
#include <vector>

#include "match/Manager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

/// Shows the highlight of the row that holds the player (rows in ranking order, leader first)
/// and hides the others. Sits on the board; runs while the board is shown.
class PlayerRowMark : public mt::Behaviour {
 public:
  /// One highlight per row, top row first; each is drawn behind its row's labels.
  std::vector<mt::Ref<mt::Object>> rows;

  void update() override;

 private:
  std::vector<const Manager::Scores*> ranked_;  // kept from frame to frame
};
