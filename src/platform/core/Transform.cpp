#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Object.h"

namespace mt {

Mat4 Transform::localMatrix() const {
  Mat4 m = glm::translate(Mat4(1), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorld() const {
  Mat4 m = localMatrix();
  for (Object* p = owner().parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
  return m;
}

Vec3 Transform::position() const {
  const Object* p = owner().parent();
  if (!p) return localPosition_;
  if (!p->parent()) {
    // A crowd shares its parent, a root (a villager group's): the root's matrix is kept while
    // that root stays as it is (ids are never reused, and every change bumps the count).
    static struct {
      uint64_t id = 0, changes = 0;
      Mat4 matrix{1};
    } root;
    const Transform& t = p->transform();
    if (root.id != p->id() || root.changes != t.changeCount()) {
      root.id = p->id();
      root.changes = t.changeCount();
      root.matrix = t.localMatrix();
    }
    return Vec3(root.matrix * glm::vec4(localPosition_, 1));
  }
  return Vec3(p->transform().localToWorld() * glm::vec4(localPosition_, 1));
}

void Transform::setPosition(Vec3 world) {
  Object* p = owner().parent();
  localPosition_ = p ? Vec3(glm::inverse(p->transform().localToWorld()) * glm::vec4(world, 1)) : world;
  touch();
}

void Transform::setRotation(Quat world) {
  Object* p = owner().parent();
  localRotation_ = glm::normalize(p ? glm::inverse(p->transform().rotation()) * world : world);
  touch();
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Object* p = owner().parent(); p; p = p->parent()) s *= p->transform().localScale_;
  return s;
}

void Transform::lookAt(Vec3 worldPoint, Vec3 worldUp) {
  setRotation(lookRotation(worldPoint - position(), worldUp, rotation()));
}

}  // namespace mt
