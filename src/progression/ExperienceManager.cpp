/*
 * Turns stored experience into levels and then plays the result as a bar animation. ChekXp settles
 * the profile first and leaves level, remainder and need in the members; FillBar, started last,
 * reads them for the labels and the bar. Recording a newly reached rank happens inside FillBar,
 * while it fetches the rank text.
 */
#include "progression/ExperienceManager.h"

#include <algorithm>

#include "platform/inspect/Inspect.h"
#include "progression/Profile.h"

using namespace mt;

std::string ExperienceManager::rankName(int level) {
  if (level == 1) return "Unranked";
  constexpr int kRanks = int(std::size(profile::kRankNames));
  // Level 2 is index 0 of the ladder; with 21 names, level 22 reads index 20 and level 23 falls
  // through to the empty text.
  if (level >= 2 && level < 2 + kRanks) return profile::kRankNames[level - 2];
  return "";
}

void ExperienceManager::start() {
  ChekXp();
}

void ExperienceManager::ChekXp() {
  // Each pass reads back what the one before wrote. From level 1 with 260 experience: 100 is taken
  // and 160 remains, then 150 is taken and 10 remains, and at level 3 the need of 200 ends the
  // loop.
  while (true) {
    x = profile::XpLevel.read();
    xpNeeded = x * 50 + 50;
    xp = profile::Xp.read();
    // Experience equal to the need is a level too: the carry-over stops only strictly below it.
    if (xp < xpNeeded) break;
    xp -= xpNeeded;
    ++x;
    profile::XpLevel.write(x);
    profile::Xp.write(xp);
    profile::save();
  }
  startRoutine(FillBar());
}

Routine ExperienceManager::FillBar() {
  filling = true;
  // This call does more than name the rank: it may write the rank's key and show the notice,
  // before the bar starts to move.
  xpLevelText->text = CalculateRank();
  xpNeededText->text = std::to_string(xpNeeded);
  xpText->text = std::to_string(xp);

  // The bar gains one hundredth per frame, so 50 of 200 gives a target of 0.25, reached after
  // about 25 frames.
  float target = std::clamp(float(xp) / float(xpNeeded), 0.f, 1.f);
  xpFillBar->fillAmount = 0;
  while (xpFillBar->fillAmount < target) {
    xpFillBar->fillAmount += 0.01f;
    co_await endOfFrame();
    // Only an empty bar pauses here, which the step above has already left behind.
    if (xpFillBar->fillAmount / 0.2f == 0) co_await seconds(0.5f);
  }
  co_await seconds(0.2f);
  filling = false;
}

std::string ExperienceManager::CalculateRank() {
  std::string rank = rankName(x);
  // Level 1 and levels off the ladder have no key to record.
  if (x != 1 && !rank.empty()) ValidateRank(rank, x);
  Debug::log(rank);
  return rank;
}

void ExperienceManager::ValidateRank(const std::string& S, int /*r*/) {
  profile::NamedIntKey key = profile::rankKey(S);
  // The stored key keeps the notice from showing again at later openings.
  if (profile::isSet(key.read())) return;
  key.write(2);  // any value above 0 counts as reached; the game writes 2
  profile::save();
  if (Object* notice = RankAchieved.get()) notice->setActive(true);
}

const inspect::ClassInfo& ExperienceManager::describe() {
  static const inspect::ClassInfo info = inspect::ClassBuilder<ExperienceManager>("ExperienceManager")
                                             .field("xpText", &ExperienceManager::xpText)
                                             .field("xpNeededText", &ExperienceManager::xpNeededText)
                                             .field("xpLevelText", &ExperienceManager::xpLevelText)
                                             .field("xpFillBar", &ExperienceManager::xpFillBar)
                                             .field("RankAchieved", &ExperienceManager::RankAchieved)
                                             .field("xpNeeded", &ExperienceManager::xpNeeded)
                                             .field("xp", &ExperienceManager::xp)
                                             .field("x", &ExperienceManager::x)
                                             .field("filling", &ExperienceManager::filling)
                                             .op("ChekXp", &ExperienceManager::ChekXp)
                                             .build();
  return info;
}
