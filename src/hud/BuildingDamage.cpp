/*
 * Each bite on a building works out its look afresh from the health it has left, so lean, sag and
 * cracks do not add up from bite to bite. bitten() also raises the health bar and notes in shown_
 * when it is due to go; update() takes down the bars whose time is up.
 */
#include "hud/BuildingDamage.h"

#include <algorithm>
#include <cmath>

#include "creatures/health.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/render/Render.h"

void BuildingDamage::awake() {
  match::listen(*this, [this](const match::Event& e) {
    if (const auto* b = std::get_if<match::BiteLanded>(&e); b && b->kind == match::MealKind::Building)
      if (mt::Object* building = b->target.get(); building && !building->isBeingDestroyed())
        bitten(*building);
  });
}

void BuildingDamage::bitten(mt::Object& building) {
  const health* h = building.get<health>();
  if (!h || h->_totalhealth <= 0) return;
  // The clamp makes health below zero count as a full loss. With 25 of 100 left, lost is 0.75: a
  // lean of 4.5 degrees and 0.865 of the box's height.
  const float lost = 1.f - std::clamp(float(h->_currenthealth) / float(h->_totalhealth), 0.f, 1.f);
  if (mt::Object* model = building.find("Model")) {
    // The height it was built to is its collision box's: the sag takes from that.
    mt::Vec3 scale = model->transform().localScale();
    if (const mt::Collider* box = building.get<mt::Collider>())
      scale.y = box->desc().size.y * (1.f - fullSag * lost);
    model->transform().setLocalScale(scale);
    model->transform().setLocalRotation(mt::Quat(glm::vec3(glm::radians(fullLean * lost), 0, 0)));
    if (auto* look = model->get<mt::MeshRenderer>()) look->damage = lost;  // its cracks grow as far
  }
  if (mt::Object* bar = building.find("HealthBar")) bar->setActive(true);
  const double until = mt::Time::time() + double(barSeconds);
  // A building has one entry: a new bite moves its deadline, so an older one cannot hide the bar
  // early.
  for (Bitten& s : shown_)
    if (s.building.get() == &building) {
      s.until = until;
      return;
    }
  shown_.push_back({mt::Ref<mt::Object>(building), until});
}

void BuildingDamage::update() {
  const double now = mt::Time::time();
  std::erase_if(shown_, [now](const Bitten& s) {
    mt::Object* b = s.building.get();
    if (!b) return true;
    if (now < s.until) return false;
    if (mt::Object* bar = b->find("HealthBar")) bar->setActive(false);
    return true;
  });
}
