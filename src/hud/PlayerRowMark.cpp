#include "hud/PlayerRowMark.h"

#include "creatures/ContentNames.h"
#include "match/Manager.h"
#include "platform/core/Runtime.h"

void PlayerRowMark::update() {
  Manager* m = Manager::Instance.get();
  if (!m || !mt::Runtime::current().watched()) return;  // the mark is for the player's eye only
  // The rows were filled from this same ranking at the last standings refresh.
  std::vector<const Manager::Scores*>& ranked = ranked_;
  m->rankInto(ranked);
  size_t player = rows.size();
  for (size_t i = 0; i < ranked.size() && i < rows.size(); ++i) {
    const mt::Object* animal = ranked[i]->_animal.get();
    if (animal && animal->tag == content::kTagPlayer) player = i;
  }
  for (size_t i = 0; i < rows.size(); ++i) mt::setActive(rows[i], i == player);
}
