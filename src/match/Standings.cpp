/*
 * Copies the manager's ranking into self-contained rows and names the phase from its GameStart
 * flag; with no manager, the rows are empty and the phase is "menu".
 */
#include "match/Standings.h"

#include "creatures/ContentNames.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "progression/Profile.h"

namespace game {

std::vector<StandingRow> currentStandings() {
  std::vector<StandingRow> rows;
  Manager* m = Manager::Instance.get();
  if (!m) return rows;
  for (const Manager::Scores& e : m->ranked()) {
    mt::Object* animal = e._animal.get();
    xpAnimal* x = animal ? animal->get<xpAnimal>() : nullptr;
    if (!x) continue;
    bool isPlayer = animal->tag == content::kTagPlayer;
    // The place counts rows already kept, so skipped entries leave no gap: if the second of three
    // lacks an xpAnimal, the third gets place 2.
    rows.push_back(
        {int(rows.size()) + 1, isPlayer ? profile::PlayerName.read() : e.name, e.points, e.level, isPlayer});
  }
  return rows;
}

std::string matchPart() {
  const Manager* m = Manager::Instance.get();
  return m && m->GameStart ? "match" : "menu";
}

}  // namespace game
