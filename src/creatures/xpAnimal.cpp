#include "creatures/xpAnimal.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "creatures/ContentNames.h"
#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "progression/Profile.h"

using namespace mt;

namespace {

void setUniformScale(Object& o, float s) {
  o.transform().setLocalScale({s, s, s});
}

/// The points table of the running match (empty when no manager is registered).
const std::vector<int>& pointsTable() {
  static const std::vector<int> none;
  Manager* m = Manager::Instance.get();
  return m ? m->pointslevel : none;
}

/// Shows `value` in decimal on the label; the text is written only when it reads otherwise (the
/// labels are set on every step and change a few times a match).
void showNumber(const Ref<Text>& label, int value) {
  Text* text = label.get();
  if (!text) return;
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text->show(std::string_view(digits, size_t(end - digits)));
}

}  // namespace

void xpAnimal::start() {
  _isdead = false;
  mt::setActive(_crown, false);
  if (object().tag == content::kTagEnemy)
    startRoutine(GiveBonus());
  else
    _name = profile::PlayerName.read();
  if (_circle) _circle->color = _myColor;
  if (_nameText) {
    _nameText->text = _name;
    _nameText->color = _myColor;
  }
}

void xpAnimal::fixedUpdate() {
  Manager* m = Manager::Instance.get();
  if (_isdead || !m || !m->GameStart) {
    if (_canvas && _canvas->activeSelf()) _canvas->setActive(false);
    return;
  }
  if (_canvas && !_canvas->activeSelf()) _canvas->setActive(true);

  // An animal of level L earns within the band from entry L - 2 (0 at level 1) to entry L - 1.
  // At the top level (one above the table's length) there is no next entry: the needed label
  // keeps showing the last entry, the bar stands full, and no further level is gained.
  const std::vector<int>& table = m->pointslevel;
  const int n = int(table.size());
  const bool hasNext = level >= 1 && level - 1 < n;
  currentPoints = (level >= 2 && level - 2 < n) ? points - table[size_t(level - 2)] : points;

  // The labels over the head are for the eye only: watched again, the next step shows them.
  if (Runtime::current().watched()) showLabels(table, hasNext);
  // One level per physics step at most; several thresholds passed at once take several steps.
  if (hasNext && points >= table[size_t(level - 1)]) LevelUp();
}

void xpAnimal::showLabels(const std::vector<int>& table, bool hasNext) {
  const int n = int(table.size());
  // A level set from outside (automation, a designer's test) can stand above what the points
  // earned: the readout and the bar then start the band from nothing, never below it.
  const int shownPoints = std::max(currentPoints, 0);
  showNumber(_pointsText, shownPoints);
  showNumber(_levelText, level);
  if (Text* name = _nameText.get()) name->show(_name);
  if (n > 0) showNumber(_pointsNeededText, hasNext ? table[size_t(level - 1)] : table[size_t(n - 1)]);
  if (Image* bar = _fillBar.get()) {
    // The divisor is the next level's cumulative total, not the band's width.
    bar->fillAmount = hasNext ? float(shownPoints) / float(table[size_t(level - 1)]) : 1.f;
  }
}

void xpAnimal::LevelUp() {
  // Never past the top of the table: with n entries the highest level is n + 1.
  if (Manager::Instance && level > int(pointsTable().size())) return;
  level += 1;
  match::push(match::LevelReached{object(), level, object().tag == content::kTagPlayer});
  startRoutine(Grow());
}

Routine xpAnimal::Grow() {
  // Each step reads the current level afresh: overlapping Grows interleave, the last scale
  // written wins and the first to finish hides the notice.
  co_await seconds(0.25f);
  mt::setActive(_levelUpBox, true);
  setUniformScale(object(), 1.f + 0.35f * float(level));  // one step larger than the final size
  co_await seconds(0.15f);
  setUniformScale(object(), 1.f + 0.35f * float(level - 1));
  co_await seconds(1.5f);
  mt::setActive(_levelUpBox, false);
}

Routine xpAnimal::GiveBonus() {
  // The bonus base for the whole match; its bounds below never pass 50 and 200, so a stored
  // level far beyond them is the same as their edge.
  const int X = clampi(profile::XpLevel.read(), -1000, 1000);
  while (!Manager::Instance || !Manager::Instance->_timeStart) co_await seconds(1.f);
  for (;;) {
    Manager* m = Manager::Instance.get();
    if (_isdead || !m || !m->_timeStart) co_return;
    Object* player = m->_Player.get();
    xpAnimal* playerRecord = player ? player->get<xpAnimal>() : nullptr;
    float D = player ? glm::distance(transform().position(), player->transform().position()) : 0.f;
    int P = playerRecord ? playerRecord->level : level;
    // The branch is chosen before the wait and paid after it, so an animal that dies or whose
    // match ends during a wait still gets that one bonus.
    if (D > 15.f && level <= P) {
      // For levels 1 and 2 the lower bound lies above the upper one: the random source then
      // gives the lower bound, a 10 s wait.
      int W = Random::range(clampi(20 - 2 * level, 2, 10), 2 * level + 5);
      co_await seconds(float(W));
      points += Random::range(clampi(X + 5, 0, 50), clampi(4 * X + 10, 0, 200));
    } else {
      int W = Random::range(1, 5);
      co_await seconds(float(W));
      points += Random::range(0, 3);
    }
  }
}

void xpAnimal::TakeDamage(xpAnimal& other) {
  if (other.level <= level) return;  // only a strictly higher level eats
  if (_isdead) return;
  if (deathSound)
    if (auto* source = object().get<AudioSource>()) source->playOneShot(deathSound);
  // The kill feed first, then the player's death, then the eater's points.
  Manager* m = Manager::Instance.get();
  if (m) m->ShowKillStats(other._name, _name);
  if (m && object().tag == content::kTagPlayer) m->PlayerKilled();
  other.points += level * 10;
  match::push(match::meal(other.object(), object(), level * 10));
  match::push(match::AnimalEaten{other.object(), object(), other._name, _name, other.level, level,
                                 object().tag == content::kTagPlayer});
  startRoutine(Die());  // its first step runs now: _isdead is true on return
}

Routine xpAnimal::Die() {
  if (auto* anim = object().get<Animator>()) anim->setBool(content::kAnimDeath, true);
  _isdead = true;
  if (auto* body = object().get<RigidBody>()) destroy(*body);
  // The first collision volume goes, and a capsule one too. When the first one is itself the
  // capsule, nothing more is removed.
  std::vector<Collider*> colliders = object().getAll<Collider>();
  if (!colliders.empty()) {
    Collider* capsule = nullptr;
    for (Collider* c : colliders)
      if (c->shape() == Shape::Capsule) {
        capsule = c;
        break;
      }
    destroy(*colliders.front());
    if (capsule && capsule != colliders.front()) destroy(*capsule);
  }
  // The object stays in the scene in its death animation, keeping points, level and name.
  co_await seconds(1.f);
}

const inspect::ClassInfo& xpAnimal::describe() {
  static const auto info = inspect::ClassBuilder<xpAnimal>("xpAnimal")
                               .field("points", &xpAnimal::points)
                               .field("currentPoints", &xpAnimal::currentPoints)
                               .field("_name", &xpAnimal::_name)
                               .field("_pointsText", &xpAnimal::_pointsText)
                               .field("_pointsNeededText", &xpAnimal::_pointsNeededText)
                               .field("_levelText", &xpAnimal::_levelText)
                               .field("_nameText", &xpAnimal::_nameText)
                               .field("_fillBar", &xpAnimal::_fillBar)
                               .field("level", &xpAnimal::level)
                               .field("_levelUpBox", &xpAnimal::_levelUpBox)
                               .field("_isdead", &xpAnimal::_isdead)
                               .field("_canvas", &xpAnimal::_canvas)
                               .field("_crown", &xpAnimal::_crown)
                               .field("_myColor", &xpAnimal::_myColor)
                               .field("_circle", &xpAnimal::_circle)
                               .computed("deathSound",
                                         [](const xpAnimal& a) {
                                           return a.deathSound ? inspect::Value::ofString(a.deathSound.name)
                                                               : inspect::Value::null();
                                         })
                               .field("_damage", &xpAnimal::_damage)
                               .field("_speed", &xpAnimal::_speed)
                               .op("LevelUp", &xpAnimal::LevelUp)
                               .build();
  return info;
}
