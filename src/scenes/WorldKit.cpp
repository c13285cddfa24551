/*
 * Supplies heading turns, mesh renderers and effect templates to the code that builds the world.
 */
#include "scenes/WorldKit.h"

#include "platform/audio/Audio.h"
#include "platform/core/Transcendental.h"
#include "scenes/EffectLifetime.h"

namespace world {

mt::Quat yaw(float degrees) {
  // A quaternion holds half the angle: for 90 degrees, w and y are both about 0.707, which turns
  // +z onto +x.
  const float half = glm::radians(degrees) / 2;
  return mt::Quat(mt::maths::cos(half), 0, mt::maths::sin(half), 0);  // about the up axis
}

mt::MeshRenderer& addMesh(mt::Object& o, const std::string& mesh, mt::Color color, bool shadow) {
  return addMesh(o, mesh, mt::makeMaterial(mesh, color), shadow);
}

mt::MeshRenderer& addMesh(mt::Object& o, const std::string& mesh, mt::MaterialRef look, bool shadow) {
  auto& r = o.add<mt::MeshRenderer>();
  r.mesh = mesh;
  r.material = std::move(look);
  r.castsShadow = shadow;
  return r;
}

mt::Template effectTemplate(const std::string& name, const std::string& mesh, const mt::AudioClip& sound,
                            float lifetime) {
  // The builder runs later than this call, so it captures by copy; references to the arguments
  // could be gone by then.
  return mt::Template(name, [=](mt::Scene& s) -> mt::Object& {
    mt::Object& o = s.create(name);
    addMesh(o, mesh, mt::Color::white());
    o.add<mt::AudioSource>();
    auto& e = o.add<EffectLifetime>();
    e.lifetime = lifetime;
    e.sound = sound;
    return o;
  });
}

}  // namespace world
