#pragma once
// The standings of the match under way, read from outside the match (the headless match's
// closing table, automation).
#include <string>
#include <vector>

namespace game {

/// One finished row of the standings: place from 1, the shown name, points and level.
struct StandingRow {
  int place;
  std::string name;
  int points;
  int level;
  bool isPlayer;
};
/// The standings as the match ranks them (the points and levels of the last refresh, most points
/// first; from the match end on, its final figures); the player's row shows the profile name.
/// Empty before the game scene's manager has started.
std::vector<StandingRow> currentStandings();

/// The part of the game under way, one word: "match" from the PLAY press to the end of the
/// match's time, "menu" before and after it (the frame log tells frames apart by it).
std::string matchPart();

}  // namespace game
