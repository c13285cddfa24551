// The match end: final standings, the player's place, coins and experience paid by place, the
// best score, then the reward screens and the restart into a fresh match.
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/Runtime.h"
#include "progression/Profile.h"
#include "progression/Reward2x.h"
#include "shell/FBAdsManager.h"

using namespace mt;

int Manager::placeReward(int place) {
  switch (place) {
    case 0:
      return 100;
    case 1:
      return 50;
    case 2:
      return 30;
    default:
      return 10;
  }
}

std::string Manager::placeText(int place) {
  // Every place from the fourth on reads "th", the 21st to 23rd included.
  static const char* suffix[] = {"st", "nd", "rd"};
  return std::to_string(place + 1) + (place >= 0 && place < 3 ? suffix[place] : "th");
}

Routine Manager::GameOver() {
  // Stop the match; this runs at once inside PlayerKilledContinue.
  mt::setActive(_timeUpBox, false);
  mt::setActive(_YouDiedBox, false);
  GameStart = false;
  mt::setActive(_tutorial, false);
  mt::setActive(_GamePlayUI, false);
  mt::setActive(_gameOverBox, true);
  _timeStart = false;
  mt::setActive(_topScores, false);

  // The final rows, the place, the best score and every report of the match take the figures
  // as they are now; points an animal is paid later (a bonus whose wait ends after the match)
  // change none of them.
  RefreshStandings();
  standingsFinal_ = true;
  int p = FindPositions(1);
  playerPosText->text = placeText(p);
  const int R = placeReward(p);

  profile::Xp.add(R);
  profile::save();
  if (Reward2x* offer = _reward.get()) offer->Rewardvalue = R;
  _rewardCoinsText->text = std::to_string(R);
  profile::coins.add(R);
  profile::save();

  for (const Ref<Object>& arrow : _arrows) mt::setActive(arrow, false);

  const int P = scoreList.empty() ? 0 : scoreList.front().points;
  if (profile::Best.read() < P) {
    profile::Best.write(P);
    mt::setActive(_newHighScore, true);
    _newHighscoreText->text = std::to_string(P);
    profile::save();
  }

  // Reveal the final rows, the leader first, then offer the next control.
  co_await seconds(1.f);
  for (size_t j = 0; j < scoreList.size() && j < finalscores.size(); ++j) {
    mt::setActive(finalscores[j], true);
    co_await seconds(0.3f);
  }
  co_await seconds(1.f);
  mt::setActive(Btn1, true);
}

void Manager::ContinueBtn1() {
  mt::setActive(_rewardsPanel, true);
  startRoutine(delayBtn2());
}

Routine Manager::delayBtn2() {
  mt::setActive(Btn1, false);
  co_await seconds(1.75f);
  mt::setActive(Btn2, true);
}

void Manager::RestartGame() {
  // One ad per restart, an interstitial or a video with equal chance; neither waits for the ad.
  // The draw is made in any case; a scene without an ad manager (a designer's test scene) still
  // restarts instead of crashing.
  int r = Random::range(0, 2);
  if (FBAdsManager* ads = FBAdsManager::instance.get()) {
    if (r == 1)
      ads->ShowCB();
    else
      ads->ShowVideoAd();
  }
  Runtime::current().scenes().load(1);
}
