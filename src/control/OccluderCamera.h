#pragma once
// On the camera object: once per physics step, sweeps a sphere along the camera's view up to a
// little short of the player's animal and tells every fadeable object in the way to fade.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"

namespace mt::inspect {
struct ClassInfo;
}

class OccluderCamera : public mt::Behaviour {
 public:
  /// The player's animal; only its position is read. Scene wiring.
  mt::Ref<mt::Object> m_player;
  /// Layers the sweep tests.
  uint32_t mask = mt::kAllLayers;
  /// Extra distance (world units) by which the sweep stops short of the player.
  float m_radiusOffset = 1.5f;

 private:
  /// Length of the sweep (world units), recomputed every physics step.
  float m_dist = 1;
  /// Radius of the swept sphere (world units).
  float m_radius = 3;

 public:
  /// The material faded objects show, handed to them as is. Scene wiring.
  mt::MaterialRef TransparentMaterial;

  void fixedUpdate() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
