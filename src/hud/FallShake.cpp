/*
 * A building's fall within reach of the player sets the strength and restarts the clock; update()
 * then turns the two into a camera offset each frame until the time is up. There is one shake at a
 * time: a new fall replaces the one under way.
 */
#include "hud/FallShake.h"

#include <algorithm>
#include <cmath>

#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transcendental.h"
#include "platform/physics/Collider.h"
#include "progression/SettingsManager.h"

void FallShake::awake() {
  match::listen(*this, [this](const match::Event& e) {
    const auto* meal = std::get_if<match::ObjectEaten>(&e);
    if (!meal || meal->kind != match::MealKind::Building) return;
    const Manager* m = Manager::Instance.get();
    const mt::Object* player = m ? m->_Player.get() : nullptr;
    if (!player || glm::distance(player->transform().position(), meal->where) > reach) return;
    const mt::Object* fallen = meal->meal.get();
    const mt::Collider* box = fallen ? fallen->get<mt::Collider>() : nullptr;
    const mt::Vec3 size = box ? box->desc().size : mt::Vec3(4);
    // Without a collider the size counts as 4 each way: 12 * 0.03 = 0.36, capped at 0.35.
    strength_ = std::min(strongest, perUnit * (size.x + size.y + size.z));
    age_ = 0;
  });
}

void FallShake::update() {
  Manager* m = Manager::Instance.get();
  mt::VirtualCamera* cam = m ? m->vcam.get() : nullptr;
  if (!cam) return;
  age_ += mt::Time::deltaTime();
  if (age_ >= seconds || SettingsManager::reducedMotion()) {
    // Cleared, or the camera would stay at the last offset.
    cam->jolt = mt::Vec3(0);
    return;
  }
  // A quick, dying wobble; made from the shake's own clock, so the match's random draws are not
  // touched and a replay shakes the same.
  const float left = 1.f - age_ / seconds;
  // Squared, so halfway through a quarter of the strength is left.
  const float s = strength_ * left * left;
  cam->jolt = mt::Vec3(s * mt::maths::sin(age_ * 71.f), s * 0.6f * mt::maths::sin(age_ * 53.f + 1.f),
                       s * mt::maths::cos(age_ * 61.f));
}
