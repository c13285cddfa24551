#include "progression/ExperienceManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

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

namespace {

using Wide = __int128;  // wide enough for any sum of needs between two 32-bit levels

/// What `k` level-ups from `level` cost together: the needs 50 (level + i + 1) for i below k.
Wide costOf(Wide level, Wide k) {
  return 25 * k * (2 * level + k + 1);
}

int held(Wide v) {
  return int(std::clamp<Wide>(v, INT_MIN, INT_MAX));
}

}  // namespace

int ExperienceManager::neededAt(int level) {
  return held(Wide(level) * 50 + 50);
}

ExperienceManager::Standing ExperienceManager::carryOver(int level, int xp) {
  // Experience equal to the need is a level too: the carry-over stops only strictly below it.
  if (costOf(level, 1) > xp) return {level, xp};
  // The cost of k level-ups is a square in k, so the levels paid for run from 1 up to its
  // larger root: start from the root in reals and settle on the last whole k it pays for.
  long double b = 2.0L * level + 1;
  long double root = (std::sqrt(b * b + 4.0L * xp / 25) - b) / 2;
  Wide k = std::max<Wide>(1, Wide(root));
  while (costOf(level, k + 1) <= xp) ++k;
  while (k > 1 && costOf(level, k) > xp) --k;
  return {held(level + k), held(xp - costOf(level, k))};
}

void ExperienceManager::start() {
  ChekXp();
}

void ExperienceManager::ChekXp() {
  x = profile::XpLevel.read();
  xp = profile::Xp.read();
  Standing now = carryOver(x, xp);
  if (now.level != x || now.xp != xp) {
    x = now.level;
    xp = now.xp;
    profile::XpLevel.write(x);
    profile::Xp.write(xp);
    profile::save();
  }
  xpNeeded = neededAt(x);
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
