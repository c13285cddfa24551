#include "match/MatchStats.h"

#include <algorithm>

#include "control/PlayerController.h"
#include "creatures/ContentNames.h"
#include "creatures/EnemyController.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/Runtime.h"
#include "villagers/npcController.h"

using namespace mt;

Ref<MatchStats> MatchStats::instance_;

namespace {

// Adding 0.5 rounds to the nearest whole step instead of cutting off; a step of 0.02 s would give
// 25.
constexpr size_t kWindowSteps = size_t(MatchStats::kStallWindow / Runtime::kFixedStep + 0.5);

// Height is dropped so that falling or bobbing on the spot does not count as way made.
Vec3 ground(Vec3 p) {
  return {p.x, 0, p.z};
}

/// What a component lookup on its object would give now: nothing once it is being destroyed.
template <class T>
T* present(const Ref<T>& ref) {
  T* t = ref.get();
  return t && !t->isBeingDestroyed() ? t : nullptr;
}

}  // namespace

void MatchStats::awake() {
  instance_ = Ref<MatchStats>(this);
  match::listen(*this, [this](const match::Event& e) { read(e); });
}

void MatchStats::start() {
  if (manager) startTime_ = manager->_t;
}

double MatchStats::matchSeconds() const {
  const Manager* m = manager.get();
  // The timer may overshoot zero by a frame; the match lasted what it was set to.
  return m ? std::clamp(double(startTime_) - double(m->_t), 0.0, double(startTime_)) : 0.0;
}

void MatchStats::read(const match::Event& event) {
  if (std::holds_alternative<match::VillagerArrived>(event)) {
    ++villagersSpawned_;
  } else if (const auto* bite = std::get_if<match::BiteStarted>(&event)) {
    if (Track* t = trackOf(bite->animal.get())) ++t->bites;
  } else if (const auto* meal = std::get_if<match::ObjectEaten>(&event)) {
    noteMeal(*meal);
  } else if (const auto* death = std::get_if<match::AnimalEaten>(&event)) {
    noteDeath(*death);
  } else if (const auto* grown = std::get_if<match::LevelReached>(&event)) {
    if (Track* t = trackOf(grown->animal.get()))
      while (int(t->levelTimes.size()) < grown->level) t->levelTimes.push_back(matchSeconds());
  }
}

void MatchStats::noteMeal(const match::ObjectEaten& meal) {
  Track* t = trackOf(meal.eater.get());
  if (!t) return;
  switch (meal.kind) {
    case match::MealKind::Building:
      ++t->eaten.buildings;
      break;
    case match::MealKind::Animal:
      ++t->eaten.animals;
      break;
    case match::MealKind::Villager:
      ++t->eaten.villagers;
      break;
    case match::MealKind::Pickup:
      ++t->eaten.pickups;
      break;
  }
}

void MatchStats::noteDeath(const match::AnimalEaten& death) {
  Track* victim = trackOf(death.animal.get());
  if (!victim || !trackOf(death.eater.get()) || !victim->eatenBy.empty()) return;
  victim->eatenBy = death.eaterName;
  victim->eaterLevel = death.eaterLevel;
  victim->levelAtDeath = death.animalLevel;
  victim->diedAt = matchSeconds();
}

void MatchStats::followStandings() {
  // Opponents join the standings one per frame as they spawn; their tracks follow.
  if (const Manager* m = manager.get())
    for (size_t i = tracks_.size(); i < m->scoreList.size(); ++i) {
      // Track i stays paired with scoreList entry i because that list only grows at its end.
      // Growing tracks_ can move its elements, so a pointer from trackOf must not be kept across
      // another call here.
      Track& t = tracks_.emplace_back();
      t.animal = m->scoreList[i]._animal;
      if (const Object* animal = t.animal.get()) {
        t.record = animal->get<xpAnimal>();
        t.player = animal->get<PlayerController>();
        t.enemy = animal->get<EnemyController>();
      }
    }
}

MatchStats::Track* MatchStats::trackOf(const Object* animal) {
  if (!animal) return nullptr;
  followStandings();
  for (Track& t : tracks_)
    if (t.animal.get() == animal) return &t;
  return nullptr;
}

void MatchStats::fixedUpdate() {
  const Manager* m = manager.get();
  if (!m) return;
  followStandings();
  const double now = matchSeconds();
  const float dt = Time::deltaTime();
  for (Track& t : tracks_) watch(t, *m, now, dt);
}

void MatchStats::watch(Track& t, const Manager& m, double now, float dt) {
  const Object* animal = t.animal.get();
  const xpAnimal* record = present(t.record);
  if (!animal || !record) return;
  // Levels and deaths come as events, on time; one set from outside the game (automation) is
  // taken as of the step that first sees it.
  while (int(t.levelTimes.size()) < record->level) t.levelTimes.push_back(now);
  if (record->_isdead && !t.diedAt) t.diedAt = now;

  // Walking is wanted while its controller drives it forward; a bite (push-back included) is no
  // stall, and every bite or pause starts the look-back afresh.
  bool wanted = m.GameStart && m._timeStart && !record->_isdead;
  bool biting = false;
  if (const auto* pc = present(t.player)) {
    wanted = wanted && m._canmove;
    biting = pc->isEating();
  } else if (const auto* ec = present(t.enemy)) {
    biting = ec->isEating();
  }
  if (!wanted || biting) {
    t.walked = t.next = 0;
    return;
  }
  // The way made over the window's steps: from the oldest position kept to this one.
  const Vec3 here = ground(animal->transform().position());
  if (t.recent.size() < kWindowSteps) t.recent.resize(kWindowSteps);
  const bool full = t.walked == kWindowSteps;
  t.recent[t.next] = here;
  t.next = (t.next + 1) % kWindowSteps;
  if (!full) {
    ++t.walked;
    return;
  }
  if (glm::distance(t.recent[t.next], here) < kStallDistance) t.stalledSeconds += dt;
}

namespace {
const Manager::Scores* standingOf(const Manager& m, const Object* animal) {
  for (const Manager::Scores& s : m.scoreList)
    if (s._animal.get() == animal) return &s;
  return nullptr;
}
}  // namespace

MatchStats::Report MatchStats::report() {
  Report r;
  r.matchSeconds = matchSeconds();
  r.villagersSpawned = villagersSpawned_;
  for (const Behaviour* b : Runtime::current().scene().behaviours())
    if (b && !b->isBeingDestroyed() && dynamic_cast<const npcController*>(b)) ++r.villagersAlive;
  for (const Object* o : Runtime::current().scene().objects())
    if (o && !o->isBeingDestroyed() && o->tag == content::kTagBuildings) ++r.buildingsStanding;
  const Manager* m = manager.get();
  if (!m) return r;
  followStandings();

  std::vector<Manager::Scores> ranked;
  for (const Track& t : tracks_) {
    const Object* animal = t.animal.get();
    const xpAnimal* record = animal ? animal->get<xpAnimal>() : nullptr;
    if (!record) continue;
    AnimalRow row;
    row.name = record->_name;
    row.player = animal->tag == content::kTagPlayer;
    row.level = record->level;
    row.points = record->points;
    if (const Manager::Scores* entry = m->standingsFinal() ? standingOf(*m, animal) : nullptr) {
      row.level = entry->level;  // the match's final figures, as every output gives them
      row.points = entry->points;
    }
    row.alive = !record->_isdead;
    row.diedAt = t.diedAt;
    row.eatenBy = t.eatenBy;
    row.eaterLevel = t.eaterLevel;
    row.levelAtDeath = t.levelAtDeath;
    row.bites = t.bites;
    row.eaten = t.eaten;
    row.stalledSeconds = t.stalledSeconds;
    row.levelTimes = t.levelTimes;
    r.animals.push_back(row);
    ranked.emplace_back(t.animal, record->_name, row.points);
  }
  // Places as the standings give them: the same ordering over the points as they are now.
  std::vector<size_t> order(ranked.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return Manager::SortByPoints(ranked[a], ranked[b]) < 0; });
  for (size_t place = 0; place < order.size(); ++place) r.animals[order[place]].place = int(place) + 1;
  return r;
}
