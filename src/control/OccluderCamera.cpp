#include "control/OccluderCamera.h"

#include <algorithm>

#include "control/OccludeWhenPointed.h"
#include "platform/core/Runtime.h"
#include "platform/inspect/Inspect.h"

using namespace mt;

void OccluderCamera::fixedUpdate() {
  Object* player = m_player.get();
  if (!player) return;
  Transform& cam = transform();
  float d = glm::distance(player->transform().position(), cam.position());
  m_dist = std::max(0.1f, d - (m_radius + m_radiusOffset));
  if (!Runtime::current().watched()) return;  // fading buildings out of the view is for the eye only
  // Along the camera's own view, not the line to the player: only the length comes from the
  // player. Several volumes of one object each fade it again, with the same result as one.
  for (const RaycastHit& hit : sphereCastAll(cam.position(), m_radius, cam.forward(), m_dist, mask))
    if (auto* fade = hit.collider->object().get<OccludeWhenPointed>())
      fade->ChangeMatAlpha(TransparentMaterial);
}

const inspect::ClassInfo& OccluderCamera::describe() {
  static const inspect::ClassInfo info =
      inspect::ClassBuilder<OccluderCamera>("OccluderCamera")
          .field("m_player", &OccluderCamera::m_player)
          .computed("mask", [](const OccluderCamera& c) { return inspect::Value::ofInt(c.mask); })
          .field("m_radiusOffset", &OccluderCamera::m_radiusOffset)
          .field("m_dist", &OccluderCamera::m_dist)
          .field("m_radius", &OccluderCamera::m_radius)
          .computed("TransparentMaterial",
                    [](const OccluderCamera& c) {
                      return c.TransparentMaterial ? inspect::Value::ofString(c.TransparentMaterial->name)
                                                   : inspect::Value::null();
                    })
          .build();
  return info;
}
