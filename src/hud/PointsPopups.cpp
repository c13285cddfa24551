#include "hud/PointsPopups.h"

#include <algorithm>
#include <string>

#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"
#include "progression/SettingsManager.h"

using namespace mt;

namespace {

// The largest share of the screen canvas's scale a world canvas is drawn at.
float largestScaleOf(const Canvas& c) {
  return c.largestScale > 0 ? c.largestScale : 1.f;
}

// How far over its object the top of a world canvas can stand on the screen (reference pixels):
// its lift and as much of its height as stands above its pivot, at its largest size.
float topOver(const Object& o) {
  const Canvas* c = o.get<Canvas>();
  const RectTransform* r = o.get<RectTransform>();
  if (!c || !r) return 0;
  return c->screenLift + r->size().y * (1 - r->pivot.y) * largestScaleOf(*c);
}

}  // namespace

void PointsPopups::start() {
  match::listen(*this, [this](const match::Event& e) {
    if (const auto* meal = std::get_if<match::ObjectEaten>(&e); meal && meal->eater.get() == &object())
      earned_ += meal->points;
  });
}

void PointsPopups::update() {
  const Manager* m = Manager::Instance.get();
  const int earned = earned_;
  earned_ = 0;
  if (earned <= 0 || !object().get<xpAnimal>() || !m || !m->_timeStart || !popup) return;
  if (!Runtime::current().watched()) return;  // a "+N" is for the eye only
  const double now = Time::time();
  Object* last = last_.get();
  if (last && !last->isBeingDestroyed() && now - lastAt_ <= double(mergeSeconds)) {
    lastTotal_ += earned;
    if (auto* rising = last->get<RisingLabel>()) rising->renew();
  } else {
    last = &show();
    lastTotal_ = earned;
  }
  lastAt_ = now;
  if (Text* label = last->getInChildren<Text>()) label->text = "+" + std::to_string(lastTotal_);
}

Object& PointsPopups::show() {
  // Over the head, where the labels stand (over the animal itself if it has none), and clear of
  // them on the screen.
  Object* labels = object().get<xpAnimal>()->_canvas.get();
  Object& over = labels ? *labels : object();
  Object& shown = instantiate(popup, over.transform().position(), Quat(1, 0, 0, 0));
  last_ = Ref<Object>(shown);
  if (auto* rising = shown.get<RisingLabel>()) {
    rising->follow = Ref<Object>(over);
    rising->liftTo(topOver(over) + gap);
    // Reduced motion: the number drifts up slowly instead of flying.
    if (SettingsManager::reducedMotion()) rising->speed *= 0.35f;
    liftOlderAbove(*rising);
  }
  std::erase_if(shown_, [](const Ref<Object>& p) { return !p || p->isBeingDestroyed(); });
  shown_.push_back(last_);
  return shown;
}

void PointsPopups::liftOlderAbove(RisingLabel& newest) {
  // From the newest down to the oldest, each stands on top of the one shown after it.
  const RisingLabel* below = &newest;
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    Object* p = it->get();
    RisingLabel* older = p && !p->isBeingDestroyed() ? p->get<RisingLabel>() : nullptr;
    if (!older) continue;
    older->liftTo(below->lift() + below->height());
    below = older;
  }
}

void RisingLabel::update() {
  const float dt = Time::deltaTime();
  age_ += dt;
  risen_ += speed * dt;
  if (Object* over = follow.get()) transform().setPosition(over->transform().position());
  if (Canvas* c = object().get<Canvas>()) c->screenLift = lift();
  const float left = 1.f - age_ / lifetime;
  if (Text* t = object().getInChildren<Text>()) t->color.a = std::max(0.f, left * (2.f - left));
  if (age_ >= lifetime) destroy(object());
}

void RisingLabel::liftTo(float lift) {
  base_ += std::max(0.f, lift - this->lift());
  if (Canvas* c = object().get<Canvas>()) c->screenLift = this->lift();
}

float RisingLabel::lift() const {
  return base_ + risen_;
}

float RisingLabel::height() const {
  const Canvas* c = object().get<Canvas>();
  const RectTransform* r = object().get<RectTransform>();
  return c && r ? r->size().y * largestScaleOf(*c) : 0;
}
