#include "hud/PointsPopups.h"

#include <algorithm>
#include <string>

#include "creatures/ContentNames.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Ui.h"
#include "progression/SettingsManager.h"

using namespace mt;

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
  // Over the bite: the hit box ahead of the snout, else the animal itself.
  Vec3 at = transform().position();
  for (Object* child : object().children())
    if (child->name == content::kHitBox) at = child->transform().position();
  const double now = Time::time();
  Object* last = last_.get();
  if (last && !last->isBeingDestroyed() && now - lastAt_ <= double(mergeSeconds)) {
    lastTotal_ += earned;
    if (auto* rising = last->get<RisingLabel>()) rising->renew();
  } else {
    last = &instantiate(popup, at + Vec3(0, height * transform().lossyScale().y, 0), Quat(1, 0, 0, 0));
    last_ = Ref<Object>(*last);
    // Reduced motion: the number drifts up slowly instead of flying.
    if (auto* rising = last->get<RisingLabel>(); rising && SettingsManager::reducedMotion())
      rising->speed *= 0.35f;
    lastTotal_ = earned;
  }
  lastAt_ = now;
  if (Text* label = last->getInChildren<Text>()) label->text = "+" + std::to_string(lastTotal_);
}

void RisingLabel::update() {
  float dt = Time::deltaTime();
  age_ += dt;
  transform().setPosition(transform().position() + Vec3(0, speed * dt, 0));
  float left = 1.f - age_ / lifetime;
  if (Text* t = object().getInChildren<Text>()) t->color.a = std::max(0.f, left * (2.f - left));
  if (age_ >= lifetime) destroy(object());
}
