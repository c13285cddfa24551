#include "platform/render/Render.h"

#include <algorithm>

namespace mt {

/// Every renderer in creation order. A renderer that goes leaves a hole at its place, so that a
/// crowd losing one member a step never moves the rest; the holes are closed up, in order, when
/// the list is read or once they make up half of it.
class RendererRegistry {
 public:
  static RendererRegistry& instance() {
    static RendererRegistry registry;
    return registry;
  }
  void add(MeshRenderer& r) {
    r.slot_ = list_.size();
    list_.push_back(&r);
  }
  void remove(MeshRenderer& r) {
    list_[r.slot_] = nullptr;
    if (++holes_ * 2 >= list_.size()) closeUp();
  }
  const std::vector<MeshRenderer*>& all() {
    if (holes_ > 0) closeUp();
    return list_;
  }

 private:
  void closeUp() {
    size_t kept = 0;
    for (MeshRenderer* r : list_) {
      if (!r) continue;
      r->slot_ = kept;
      list_[kept++] = r;
    }
    list_.resize(kept);
    holes_ = 0;
  }
  std::vector<MeshRenderer*> list_;
  size_t holes_ = 0;
};

MeshRenderer::MeshRenderer() : createdAt(Runtime::exists() ? Runtime::current().time() : 0.0) {
  RendererRegistry::instance().add(*this);
}

MeshRenderer::~MeshRenderer() {
  RendererRegistry::instance().remove(*this);
}

const std::vector<MeshRenderer*>& MeshRenderer::all() {
  return RendererRegistry::instance().all();
}

Material* MeshRenderer::ownMaterial() {
  if (!material) return nullptr;
  if (material.use_count() > 1) material = std::make_shared<Material>(*material);
  // Every material is made writable (makeMaterial, the copy above); renderers only hold it read-only.
  return const_cast<Material*>(material.get());
}

}  // namespace mt
