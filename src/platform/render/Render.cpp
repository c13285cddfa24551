/*
 * Construction adds each mesh renderer to one shared list and destruction removes it.
 */
#include "platform/render/Render.h"

#include <algorithm>

namespace mt {

namespace {
std::vector<MeshRenderer*>& renderers() {
  static std::vector<MeshRenderer*> list;
  return list;
}
}  // namespace

MeshRenderer::MeshRenderer() : createdAt(Runtime::exists() ? Runtime::current().time() : 0.0) {
  renderers().push_back(this);
}

MeshRenderer::~MeshRenderer() {
  // Shifts later entries down, so destroying a renderer while iterating all() invalidates
  // iterators.
  std::erase(renderers(), this);
}

const std::vector<MeshRenderer*>& MeshRenderer::all() {
  return renderers();
}

}  // namespace mt
