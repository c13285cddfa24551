#include "control/OccludeWhenPointed.h"

#include <algorithm>

#include "platform/inspect/Inspect.h"

using namespace mt;

void OccludeWhenPointed::start() {
  // getInChildren looks at the own object first, then the children depth first.
  m_Renderer = Ref<MeshRenderer>(object().getInChildren<MeshRenderer>());
  if (MeshRenderer* r = m_Renderer.get()) m_StartMat = r->material;
  // A town has dozens of buildings and few are faded at a time: only a faded one is updated.
  if (!m_Switched) setUpdating(false);
}

void OccludeWhenPointed::ChangeMatAlpha(const MaterialRef& _tmat) {
  m_Switched = true;
  setUpdating(true);
  // Swapped on every call without comparing: it only reassigns a reference.
  if (MeshRenderer* r = m_Renderer.get()) r->material = _tmat;
  _Timer = m_OcclusionTime;
}

void OccludeWhenPointed::ReturnMat() {
  m_Switched = false;
  if (MeshRenderer* r = m_Renderer.get()) r->material = m_StartMat;
  setUpdating(false);
}

void OccludeWhenPointed::update() {
  if (!m_Switched) return;
  // The frame that brings the timer to 0 keeps the faded look; the next one puts the own back.
  if (_Timer > 0)
    _Timer = std::max(0.f, _Timer - Time::deltaTime());
  else
    ReturnMat();
}

namespace {
inspect::Value materialName(const MaterialRef& m) {
  return m ? inspect::Value::ofString(m->name) : inspect::Value::null();
}
}  // namespace

const inspect::ClassInfo& OccludeWhenPointed::describe() {
  static const inspect::ClassInfo info =
      inspect::ClassBuilder<OccludeWhenPointed>("OccludeWhenPointed")
          .field("m_Switched", &OccludeWhenPointed::m_Switched)
          .field("m_OcclusionTime", &OccludeWhenPointed::m_OcclusionTime)
          .field("_Timer", &OccludeWhenPointed::_Timer)
          .computed("m_StartMat", [](const OccludeWhenPointed& o) { return materialName(o.m_StartMat); })
          .field("m_Renderer", &OccludeWhenPointed::m_Renderer)
          .build();
  return info;
}
