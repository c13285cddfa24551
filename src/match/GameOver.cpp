// The match end and the reward screens arrive with their own change; until then the continue
// controls lead nowhere.
#include "match/Manager.h"

mt::Routine Manager::GameOver() {
  co_return;
}

void Manager::ContinueBtn1() {}

mt::Routine Manager::delayBtn2() {
  co_return;
}

void Manager::RestartGame() {}
