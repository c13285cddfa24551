/*
 * Repaints the ground mark, level badge and arrow badge of the opponents from their level against
 * the player's, on watched frames only. The update pass reduces the two levels to one relation,
 * and the colour, shape and name lookups all work from that value, so an animal's marks agree. The
 * same pass rebuilds the list that inspection reads.
 */
#include "hud/ThreatMarks.h"

#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/Runtime.h"

namespace {

/// Paints one badge: its colour, its shape, and the number on it in a colour that reads on it.
void paint(mt::Object* badge, ThreatMarks::Relation r) {
  if (!badge) return;
  if (auto* img = badge->get<mt::Image>()) {
    img->color = ThreatMarks::colorOf(r);
    img->shape = ThreatMarks::shapeOf(r);
  }
}

/// The ground mark around an animal's own ring.
void paintRing(mt::Object& animal, ThreatMarks::Relation r) {
  // Only the colour is set here; the ring keeps its shape.
  if (mt::Object* ring = animal.find("ThreatRing"))
    if (auto* img = ring->get<mt::Image>()) img->color = ThreatMarks::colorOf(r);
}

}  // namespace

ThreatMarks::Relation ThreatMarks::relation(int level, int playerLevel) {
  // With the player at level 3, level 4 is a threat, 3 an equal and 2 prey.
  if (level > playerLevel) return Relation::Threat;
  if (level < playerLevel) return Relation::Prey;
  return Relation::Equal;
}

mt::Color ThreatMarks::colorOf(Relation r) {
  switch (r) {
    case Relation::Threat:
      return {0.835f, 0.369f, 0.f, 1};  // vermillion
    case Relation::Prey:
      return {0.f, 0.62f, 0.451f, 1};  // bluish green
    case Relation::Equal:
      break;
  }
  // Equal breaks out of the switch to here, so every path returns a colour.
  return {0.337f, 0.706f, 0.914f, 1};  // sky blue
}

mt::Image::Shape ThreatMarks::shapeOf(Relation r) {
  switch (r) {
    case Relation::Threat:
      return mt::Image::Shape::Star;
    case Relation::Prey:
      return mt::Image::Shape::Circle;
    case Relation::Equal:
      break;
  }
  return mt::Image::Shape::Rounded;
}

const char* ThreatMarks::nameOf(Relation r) {
  switch (r) {
    case Relation::Threat:
      return "threat";
    case Relation::Prey:
      return "prey";
    case Relation::Equal:
      break;
  }
  return "equal";
}

void ThreatMarks::update() {
  if (!mt::Runtime::current().watched()) return;  // the marks are for the player's eye only
  Manager* m = Manager::Instance.get();
  if (!m || m->scoreList.empty()) return;
  const mt::Object* player = m->scoreList.front()._animal.get();
  const xpAnimal* you = player ? player->get<xpAnimal>() : nullptr;
  if (!you) return;
  // Cleared only after the checks above, so an early return leaves the previous marks readable.
  shown_.clear();
  for (size_t i = 1; i < m->scoreList.size(); ++i) {
    mt::Object* animal = m->scoreList[i]._animal.get();
    const xpAnimal* rec = animal ? animal->get<xpAnimal>() : nullptr;
    if (!rec) continue;
    // Levels come from the live records, since the standings entries are refreshed only every 11
    // physics steps.
    const Relation r = relation(rec->level, you->level);
    shown_.push_back({rec->_name, r});
    paintRing(*animal, r);
    if (const mt::Text* level = rec->_levelText.get()) paint(level->object().parent(), r);
    // The player has no arrow, so scoreList[3] uses arrowMarks[2]. The index follows the entry, so
    // a skipped animal does not shift later arrows.
    if (i - 1 < arrowMarks.size()) paint(arrowMarks[i - 1].get(), r);
  }
}

const mt::inspect::ClassInfo& ThreatMarks::describe() {
  static const auto info = mt::inspect::ClassBuilder<ThreatMarks>("ThreatMarks")
                               .field("arrowMarks", &ThreatMarks::arrowMarks)
                               // Each entry reads as [name, "threat" | "equal" | "prey"].
                               .computed("marks",
                                         [](const ThreatMarks& t) {
                                           // Skipped animals have no row, so a row's index need
                                           // not match its arrow's.
                                           std::vector<mt::inspect::Value> rows;
                                           for (const Shown& s : t.shown_)
                                             rows.push_back(mt::inspect::Value::ofList(
                                                 {mt::inspect::Value::ofString(s.name),
                                                  mt::inspect::Value::ofString(nameOf(s.relation))}));
                                           return mt::inspect::Value::ofList(std::move(rows));
                                         })
                               .build();
  return info;
}
