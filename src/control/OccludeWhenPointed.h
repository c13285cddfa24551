#pragma once
// A piece of scenery that turns see-through while it stands between the camera and the player's
// animal: the occluder camera hands it the faded material on every physics step that its sweep
// hits it, and it puts its own material back 0.1 s after the last of those calls.
#include "platform/core/Behaviour.h"
#include "platform/render/Render.h"

namespace mt::inspect {
struct ClassInfo;
}

class OccludeWhenPointed : public mt::Behaviour {
 public:
  /// True while the object shows the faded material.
  bool m_Switched = false;

 private:
  /// Seconds the object stays faded after the last fade call.
  float m_OcclusionTime = 0.1f;
  /// Seconds left before the own material returns.
  float _Timer = 0;
  /// The object's own material, taken on its first frame; it comes back whatever was set since.
  mt::MaterialRef m_StartMat;
  /// The renderer that fades: the own object's, or when it has none the first one among its
  /// children (buildings draw through a child named "Model").
  mt::Ref<mt::MeshRenderer> m_Renderer;

 public:
  void start() override;
  void update() override;

  /// Shows `_tmat` (shared, as given) and restarts the stay-faded timer; while already faded it
  /// only refreshes the timer.
  void ChangeMatAlpha(const mt::MaterialRef& _tmat);

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// Puts the own material back.
  void ReturnMat();
};
