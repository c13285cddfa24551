#include "automation/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "control/PlayerController.h"
#include "creatures/AnimalTuning.h"
#include "creatures/ContentNames.h"
#include "creatures/health.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/camera/Camera.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transcendental.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"

using namespace mt;

namespace automation {

namespace {

// The content's tags as views: the bot compares the tags of everything near it at every look, and
// a view tells tags of different lengths apart without reading their letters.
constexpr std::string_view kEnemy = content::kTagEnemy;
constexpr std::string_view kPickups = content::kTagPickups;
constexpr std::string_view kBuildings = content::kTagBuildings;

// A person's pace: a moment to look at the menu or a box before pressing on.
constexpr int kFramesBeforePressing = 45;
// Looks around a few times a second, not every frame.
constexpr int kFramesBetweenLooks = 6;
// The finger slides this share of the screen height from the anchor.
constexpr float kDragShare = 0.1f;
// Bigger animals closer than this (plus two units per level) are run away from.
constexpr float kDangerBase = 10.f;
// How strongly bigger animals must press before the bot runs (sum of closeness shares).
constexpr float kFleeAt = 0.2f;
// The cautious bot keeps twice as far from bigger animals, runs at the first hint of one and
// never goes for a meal anywhere near one.
constexpr float kCautiousReach = 2.f;
constexpr float kCautiousFleeAt = 0.02f;
// Stuck: less than this much way made (world units) in kStuckSeconds, and not biting.
constexpr float kProgress = 0.5f;
constexpr double kStuckSeconds = 1.2;
constexpr double kEscapeSeconds = 0.5;
// Against a building it is eating, the bot backs off sooner and for less.
constexpr double kStuckOnBuildingSeconds = 0.3;
constexpr double kBackOffSeconds = 0.3;
// Half the size of the town: beyond this the bot heads back toward the middle.
constexpr float kEdge = 48.f;

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

bool usable(const Object* o) {
  return o && o->activeInHierarchy() && !o->isBeingDestroyed();
}

// The camera's projection (left-handed, depth to [-1, 1]) for a vertical field of view in radians.
Mat4 perspective(float fieldOfView, float aspect, float near, float far) {
  const float t = mt::maths::tan(fieldOfView / 2);
  Mat4 m(0.f);
  m[0][0] = 1 / (aspect * t);
  m[1][1] = 1 / t;
  m[2][2] = (far + near) / (far - near);
  m[2][3] = 1;
  m[3][2] = -(2 * far * near) / (far - near);
  return m;
}

Vec3 turned(Vec3 v, float degrees) {
  float a = glm::radians(degrees), c = mt::maths::cos(a), s = mt::maths::sin(a);
  return {v.x * c + v.z * s, 0, -v.x * s + v.z * c};
}

}  // namespace

Autoplay::Autoplay(Runtime& runtime, BotKind kind, uint64_t seed)
    : Autoplay(runtime, Controls{}, kind, seed) {}

Autoplay::Autoplay(Runtime& runtime, Controls controls, BotKind kind, uint64_t seed)
    : runtime_(&runtime),
      controls_(std::move(controls)),
      kind_(kind),
      seed_(seed),
      skill_(skillOf(kind)),
      // A stream of its own, apart from the game's: the same seed gives the same lapses.
      random_(seed * 0x9E3779B97F4A7C15ull + 0x5EED) {}

Autoplay::Skill Autoplay::skillOf(BotKind kind) {
  // Reaction times of people steering on a touch screen; the errors and lapses are rough figures
  // that put the tiers' results between a first match and the greedy bot's.
  switch (kind) {
    case BotKind::Novice:
      return {.reactionSeconds = 0.4,
              .missChance = 0.3f,
              .calmErrorDegrees = 12,
              .pressedErrorDegrees = 35,
              .screenOnly = true};
    case BotKind::Casual:
      return {.reactionSeconds = 0.25,
              .missChance = 0.15f,
              .calmErrorDegrees = 7,
              .pressedErrorDegrees = 20,
              .screenOnly = true};
    case BotKind::Expert:
      return {.reactionSeconds = 0.15,
              .missChance = 0.05f,
              .calmErrorDegrees = 3,
              .pressedErrorDegrees = 8,
              .screenOnly = true};
    default:
      return {};
  }
}

bool Autoplay::playsAsAPerson() const {
  return skill_.reactionSeconds > 0;
}

void Autoplay::findControls() {
  // Once per match: the boxes and menus are built with the scene and only shown and hidden.
  startButtons_.clear();
  proceedButtons_.clear();
  for (Object* o : runtime_->scene().objects())
    for (Button* b : o->getAll<Button>()) {
      if (b->boundTo == controls_.start) startButtons_.emplace_back(b);
      if (b->boundTo == controls_.proceed) proceedButtons_.emplace_back(b);
    }
}

Button* Autoplay::shown(const std::vector<Ref<Button>>& buttons) {
  for (const Ref<Button>& r : buttons)
    if (Button* b = r.get(); b && usable(&b->object()) && b->canClick()) return b;
  return nullptr;
}

void Autoplay::beforeFrame() {
  Manager* m = Manager::Instance.get();
  if (!m) return;  // the game scene's manager has not had its first frame yet
  if (manager_.get() != m) {
    // A fresh load of the game scene: a new match from its menu.
    if (manager_.wasSet()) *this = Autoplay(*runtime_, controls_, kind_, seed_ + 1);
    manager_ = Ref<Manager>(m);
    findControls();
  }
  // An ad over the screen takes every press until it goes, as it does a person's: the bot lets
  // go and waits, then takes its usual moment before pressing anything.
  if (const auto* ads = runtime_->findService<SimulatedAds>(); ads && !ads->onScreen().empty()) {
    releasePointer();
    waitFrames_ = 0;
    return;
  }
  switch (phase_) {
    case Phase::Menu:
      if (m->GameStart) {  // switched on during a match
        phase_ = Phase::Playing;
        break;
      }
      if (Button* start = shown(startButtons_);
          start && ++waitFrames_ >= kFramesBeforePressing && start->click()) {
        waitFrames_ = 0;
        phase_ = Phase::Playing;
      }
      return;
    case Phase::Playing:
      break;
    case Phase::Over:
      if (!matchOver_ && ((m->Btn1 && m->Btn1->activeInHierarchy()) || runtime_->time() - overSince_ > 6.0))
        matchOver_ = true;
      return;
  }

  // Time up or eaten: let go, look at the box for a moment, then continue to the match end.
  if (Button* proceed = shown(proceedButtons_)) {
    releasePointer();
    if (++waitFrames_ >= kFramesBeforePressing && proceed->click()) {
      phase_ = Phase::Over;
      overSince_ = runtime_->time();
    }
    return;
  }
  Object* player = m->_Player.get();
  const xpAnimal* record = player ? recordOf(*player) : nullptr;
  if (!record || record->_isdead || !m->GameStart || !m->_timeStart || kind_ == BotKind::Idle) {
    releasePointer();
    return;
  }
  steer(*player);
}

void Autoplay::steer(Object& player) {
  const double now = runtime_->time();
  Vec3 at = flat(player.transform().position());
  if (glm::distance(at, lastPosition_) > kProgress || !pressed_) {
    lastPosition_ = at;
    lastProgressAt_ = now;
  }
  const PlayerController* pc = player.get<PlayerController>();
  bool biting = pc && pc->isEating();
  if (biting) lastProgressAt_ = now;

  // A bigger animal close by comes before any meal.
  if (glm::length(threats(player, nullptr)) > fleeAt()) {
    escapeUntil_ = 0;
    if (target_ && target_->tag == kBuildings) target_ = Ref<Object>();
    framesToDecide_ = 0;
  }

  // Pressed against something without biting it: back off, then come at it again. A building
  // being eaten is left straight backwards so the next bump lands on it; anything else at an angle.
  if (now < escapeUntil_) {
    dragToward(escapeHeading_);
    return;
  }
  const Object* goal = target_.get();
  const bool chewing = goal && goal->tag == kBuildings;
  if (now - lastProgressAt_ > (chewing ? kStuckOnBuildingSeconds : kStuckSeconds) &&
      glm::length(heading_) > 0) {
    escapeHeading_ = chewing ? -heading_ : turned(-heading_, (escapes_++ % 2) ? 50.f : -50.f);
    double away = chewing ? kBackOffSeconds : kEscapeSeconds;
    escapeUntil_ = now + away;
    lastProgressAt_ = now + away;
    if (!chewing) target_ = Ref<Object>();
    dragToward(escapeHeading_);
    return;
  }

  if (framesToDecide_-- > 0 && pressed_) {
    carryOut();
    return;
  }
  framesToDecide_ = kFramesBetweenLooks;
  takeView();
  Vec3 heading = chooseHeading(player);
  if (glm::length(heading) > 0) plan(heading);
  carryOut();
}

void Autoplay::plan(Vec3 heading) {
  if (!playsAsAPerson()) {
    dragToward(heading);
    return;
  }
  const double now = runtime_->time();
  // The error is held a while, as a thumb holds its slant, and grows as bigger animals press.
  if (now >= errorUntil_) {
    float largest = skill_.calmErrorDegrees + pressure_ * skill_.pressedErrorDegrees;
    error_ = random_.range(-largest, largest);
    errorUntil_ = now + double(random_.range(0.5f, 1.5f));
  }
  planned_.push_back({now + skill_.reactionSeconds, turned(heading, error_)});
}

void Autoplay::carryOut() {
  const double now = runtime_->time();
  std::optional<Vec3> due;
  while (!planned_.empty() && planned_.front().at <= now) {
    due = planned_.front().heading;
    planned_.pop_front();
  }
  if (due) dragToward(*due);
}

void Autoplay::takeView() {
  viewKnown_ = false;
  if (!skill_.screenOnly) return;
  const Camera* cam = Camera::main();
  if (!cam || !cam->object().activeInHierarchy()) return;
  const Screen& screen = runtime_->screen();
  const Transform& t = cam->transform();
  const Vec3 eye = t.position();
  const Quat q = t.rotation();
  // The world is left-handed, as the renderer draws it.
  const Mat4 view = glm::lookAtLH(eye, eye + q * kForward, q * kUp);
  const Mat4 projection = perspective(glm::radians(cam->fieldOfView),
                                      float(std::max(screen.width, 1)) / float(std::max(screen.height, 1)),
                                      cam->nearPlane, cam->farPlane);
  view_ = projection * view;
  viewKnown_ = true;
}

bool Autoplay::seen(const Object& o) const {
  if (!viewKnown_) return true;
  glm::vec4 clip = view_ * glm::vec4(o.transform().position(), 1);
  if (clip.w <= 0) return false;
  return std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w;
}

bool Autoplay::overlooked(const Object& animal, float distance, float radius) {
  if (skill_.missChance <= 0) return false;
  const double now = runtime_->time();
  auto it = std::find_if(sightings_.begin(), sightings_.end(),
                         [&](const Sighting& s) { return s.animal.get() == &animal; });
  // Back in view after a while away, it may be overlooked afresh.
  constexpr double kForgottenAfter = 3.0, kOverlookedFor = 1.5;
  if (it == sightings_.end() || now - it->lastSeen > kForgottenAfter) {
    if (it == sightings_.end()) {
      std::erase_if(sightings_, [](const Sighting& s) { return !s.animal; });
      it = sightings_.insert(sightings_.end(), {Ref<Object>(const_cast<Object&>(animal)), now, 0});
    }
    it->overlookedUntil = random_.value() < skill_.missChance ? now + kOverlookedFor : 0;
  }
  it->lastSeen = now;
  // Nobody overlooks a bigger animal right on top of them.
  return now < it->overlookedUntil && distance > 0.35f * radius;
}

float Autoplay::fleeAt() const {
  return kind_ == BotKind::Cautious ? kCautiousFleeAt : kFleeAt;
}

template <class T>
T* Autoplay::Remembered<T>::of(Object& o) {
  const uint32_t place = o.handleIndex();
  if (place >= byPlace_.size()) byPlace_.resize(place + 1);
  Entry& e = byPlace_[place];
  T* t = e.object.get() == &o ? e.component.get() : nullptr;
  if (!t || t->isBeingDestroyed()) {
    t = o.get<T>();
    e = {Ref<Object>(o), Ref<T>(t)};
  }
  return t;
}

const xpAnimal* Autoplay::recordOf(Object& animal) {
  return records_.of(animal);
}

Vec3 Autoplay::threats(Object& player, std::vector<Danger>* dangers) {
  const xpAnimal& me = *recordOf(player);
  const Vec3 at = flat(player.transform().position());
  Vec3 flee(0);
  // Every animal of the match is in the standings.
  for (const Manager::Scores& s : manager_->scoreList) {
    // Most animals are not bigger: their level is looked at first.
    Object* o = s._animal.get();
    if (!o || o == &player) continue;
    const xpAnimal* other = recordOf(*o);
    if (!other || other->_isdead || other->level <= me.level) continue;
    if (!usable(o) || o->tag != kEnemy) continue;
    if (!seen(*o)) continue;
    Vec3 d = flat(o->transform().position()) - at;
    float dist = glm::length(d);
    float radius =
        (kDangerBase + 2.f * float(other->level)) * (kind_ == BotKind::Cautious ? kCautiousReach : 1.f);
    if (playsAsAPerson() && dist < radius && overlooked(*o, dist, radius)) continue;
    if (dangers) dangers->push_back({at + d, radius * (kind_ == BotKind::Cautious ? 1.f : 0.6f)});
    if (dist >= radius || dist < 1e-3f) continue;
    Vec3 away = -d / dist;
    // Opponents walk straight: one coming this way is dodged sideways, off its line.
    Vec3 its = flat(o->transform().forward());
    if (glm::dot(its, away) > 0.5f) {
      Vec3 side(its.z, 0, -its.x);
      if (glm::dot(side, away) < 0) side = -side;
      away = normalizedOrZero(away + 2.f * side);
    }
    flee += away * ((radius - dist) / radius);
  }
  return flee;
}

Vec3 Autoplay::chooseHeading(Object& player) {
  const xpAnimal& me = *recordOf(player);
  const Vec3 at = flat(player.transform().position());
  const int bite = std::max(1, me.level + me._damage - 1);
  const float speed = tuning::levelSpeed(me._speed, me.level);

  std::vector<Danger> dangers;
  const Vec3 flee = threats(player, &dangers);
  pressure_ = std::min(1.f, glm::length(flee));

  // Then the best meal: points for the time it takes to get there and eat it.
  Object* best = nullptr;
  float bestRate = 0, currentRate = 0;
  for (Object* o : mealsWithin(at, kReach)) {
    if (o == &player || !seen(*o)) continue;
    Vec3 there = flat(o->transform().position());
    float dist = glm::distance(there, at);
    if (dist > kReach) continue;
    // Meals shoved against the town's edge would pull against the turn back in: leave them.
    if (std::abs(there.x) > kEdge || std::abs(there.z) > kEdge) continue;
    float points = 0, eatSeconds = 0.5f;
    if (o->tag == kEnemy) {
      const xpAnimal* other = recordOf(*o);
      if (!other || other->_isdead || other->level >= me.level) continue;
      points = 10.f * float(other->level);
    } else if (o->tag == kPickups || o->tag == kBuildings) {
      const health* h = healths_.of(*o);
      points = h ? float(h->_totalhealth) : 1.f;
      int bites = h ? (std::max(h->_currenthealth, 1) + bite - 1) / bite : 1;
      if (o->tag == kBuildings) {
        if (bites > kMaxBitesForABuilding) continue;
        eatSeconds = kSecondsPerBuildingBite * float(bites);
      }
    } else {
      continue;
    }
    bool guarded = false;
    for (const Danger& d : dangers) guarded = guarded || glm::distance(there, d.at) < d.radius;
    if (guarded) continue;
    float rate = points / (dist / speed + eatSeconds + 1.f);
    if (o == target_.get()) currentRate = rate;
    if (rate > bestRate) {
      bestRate = rate;
      best = o;
    }
  }
  // Keep going for the current meal unless something clearly better turns up.
  if (target_ && currentRate > 0 && bestRate < 1.3f * currentRate) best = target_.get();
  target_ = Ref<Object>(best);

  Vec3 heading = heading_;
  if (best) heading = normalizedOrZero(flat(best->transform().position()) - at);
  if (glm::length(flee) > fleeAt()) heading = normalizedOrZero(flee * 2.f + heading * 0.5f);
  // Near the edge of the town, head back in.
  if (std::abs(at.x) > kEdge || std::abs(at.z) > kEdge) heading = normalizedOrZero(heading - at / kEdge);
  if (glm::length(heading) == 0) heading = normalizedOrZero(-at);
  if (glm::length(heading) == 0) heading = kForward;
  return heading;
}

std::vector<Object*> Autoplay::mealsWithin(Vec3 at, float reach) {
  std::vector<Object*> out;
  const Vec3 corner(reach, reach, reach);
  // An object with several volumes comes up once for each; the first one counts. In a crowded
  // town the box holds thousands of villagers, so the objects already taken are marked by their
  // handle's place (a mark is this look's number) rather than searched for.
  if (++look_ == 0) {
    std::fill(taken_.begin(), taken_.end(), 0u);
    look_ = 1;
  }
  for (Collider* c : PhysicsWorld::current().overlapBounds(at - corner, at + corner)) {
    Object* o = &c->object();
    if (o->tag != kEnemy && o->tag != kPickups && o->tag != kBuildings) continue;
    if (!usable(o)) continue;
    uint32_t place = o->handleIndex();
    if (place >= taken_.size()) taken_.resize(place + 1, 0u);
    if (taken_[place] == look_) continue;
    taken_[place] = look_;
    out.push_back(o);
  }
  return out;
}

void Autoplay::dragToward(Vec3 heading) {
  Pointer& pointer = runtime_->pointer();
  const Screen& screen = runtime_->screen();
  if (!pressed_) {
    // The press alone first: the anchor is where the finger lands.
    anchor_ = Vec2(float(screen.width) / 2, float(screen.height) / 2);
    pointer.press(anchor_);
    pressed_ = true;
    heading_ = Vec3(0);
    return;
  }
  if (glm::length(heading_) > 0 && glm::dot(heading, heading_) > 0.999f) return;  // already that way
  heading_ = heading;
  float reach = kDragShare * float(screen.height);
  // Screen up is world +z, screen right is world +x.
  pointer.move(anchor_ + Vec2(heading.x, heading.z) * reach);
}

void Autoplay::releasePointer() {
  if (!pressed_) return;
  runtime_->pointer().release(runtime_->pointer().position());
  pressed_ = false;
  heading_ = Vec3(0);
}

void playToTheEnd(Runtime& runtime, double frameTime, double limitSeconds, BotKind kind,
                  const std::function<void()>& afterFrame, uint64_t seed) {
  Autoplay bot(runtime, kind, seed);
  // Nobody sees these frames: only the standings and statistics come out of them.
  const bool watched = runtime.watched();
  runtime.setWatched(false);
  while (!bot.matchOver() && runtime.time() < limitSeconds) {
    bot.beforeFrame();
    runtime.frame(frameTime);
    if (afterFrame) afterFrame();
  }
  runtime.setWatched(watched);
}

}  // namespace automation
