#include "desktop/DrawList.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "desktop/MeshEdges.h"
#include "desktop/MeshLibrary.h"
#include "desktop/MotionHistory.h"
#include "desktop/Pose.h"
#include "platform/anim/Animator.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

namespace mt::desktop {

namespace {

// The six planes of the view volume (Gribb and Hartmann), normalised: inside is dot >= 0.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    // glm stores matrices by column, so after the transpose t[i] is row i of the view projection,
    // which the plane sums need.
    Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // With normals of length one, dot plus w is a distance in world units, which sees can compare
    // with a radius.
    for (auto& p : planes) p /= glm::length(Vec3(p));
  }
  // Rejects a sphere only when it lies wholly behind one plane. A sphere just outside a corner may
  // still pass, which costs a draw but loses nothing visible.
  bool sees(Vec3 c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

float variantOf(const Object& o) {
  // Stable per object across loads: from the names of the object and its root.
  uint32_t h = 2166136261u;
  auto mix = [&](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
  };
  mix(rootOf(o).name);
  mix(o.name);
  // The remainder below keeps just the low eight bits, so higher bits are folded into them first.
  h ^= h >> 13;
  return float(h % 256);
}

/// The outline instances of mesh `outline` in the draw list, a new entry the first time.
std::vector<Instance>& outlineOfMesh(DrawList& list, int outline) {
  for (auto& [mesh, instances] : list.outlines)
    if (mesh == outline) return instances;
  return list.outlines.emplace_back(outline, std::vector<Instance>{}).second;
}

// The columns' lengths are the scales along the axes. Scales of 1, 2 and 3 give squares 1, 4 and
// 9, hence 3, so a bounding sphere grows by the largest.
float maxScale(const Mat4& m) {
  return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                             glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

}  // namespace

int MeshCatalog::index(const std::string& name) {
  auto it = byName_.find(name);
  if (it != byName_.end()) return it->second;
  return add(name, buildMesh(name));
}

// The index is the position in infos_ and stays valid as meshes are added. Everything read from
// data has to be read before it is moved into new_.
int MeshCatalog::add(const std::string& name, MeshData data) {
  MeshInfo info;
  info.name = name;
  info.boundsCenter = data.boundsCenter();
  info.boundsRadius = data.boundsRadius();
  info.shadowRadius = data.shadowRadius;
  info.shading = data.shading;
  // Part numbers are stored as floats, so the limits sit half a step off: parts from 1 up to the
  // one before Road count as moving.
  info.moves = std::any_of(data.vertices.begin(), data.vertices.end(), [](const MeshVertex& v) {
    return v.part.x > 0.5f && v.part.x < float(Part::Road) - 0.5f;
  });
  info.posed = isPosedBody(name);
  info.effect = isEffect(name);
  int i = int(infos_.size());
  infos_.push_back(std::move(info));
  byName_[name] = i;
  new_.emplace_back(i, std::move(data));
  return i;
}

int MeshCatalog::companion(int index, const char* kind, MeshData (*make)(const std::string& name)) {
  std::string name = info(index).name + kind;
  auto it = companions_.find(name);
  if (it != companions_.end()) return it->second;
  MeshData data = make(info(index).name);
  const int made = data.vertices.empty() ? -1 : add(name, std::move(data));
  companions_[name] = made;
  return made;
}

int MeshCatalog::outlineOf(int index) {
  return companion(index, " (outline)",
                   [](const std::string& name) { return desktop::outlineOf(buildMesh(name)); });
}

int MeshCatalog::cracksOf(int index) {
  return companion(index, " (cracks)", [](const std::string& name) { return buildCracksOf(name); });
}

void DrawListBuilder::collect(Runtime& runtime, const CameraView& view, MotionHistory* history,
                              MeshCatalog& meshes, DrawList& out) {
  Frustum frustum(view.viewProjection);
  const double now = runtime.time();
  for (auto& list : out.opaque) list.clear();
  for (auto& list : clear_) list.clear();
  out.clear.clear();
  out.shadows.clear();
  out.outlines.clear();
  std::vector<std::pair<uint32_t, Mat4>> corrections;  // per root handle, this frame

  for (MeshRenderer* r : MeshRenderer::all()) {
    if (r->isBeingDestroyed() || r->mesh.empty()) continue;
    Object* o = &r->object();
    if (o->isBeingDestroyed() || !o->activeInHierarchy()) continue;
    // Which mesh, and the object's palette pick: cached by the renderer's handle.
    uint32_t hi = r->handleIndex();
    if (hi >= cache_.size()) cache_.resize(hi + 1);
    RendererCache& c = cache_[hi];
    if (c.generation != r->handleGeneration() || c.meshName != r->mesh) {
      c.generation = r->handleGeneration();
      c.meshName = r->mesh;
      c.mesh = meshes.index(r->mesh);
      c.cracks = meshes.cracksOf(c.mesh);
      c.outline = -2;
      c.variant = variantOf(*o);
    }
    const bool clearMaterial = r->material && r->material->transparent;
    // The outline is made the first time the renderer is faded, then kept with the rest.
    if (clearMaterial && r->material->outlined && c.outline == -2) c.outline = meshes.outlineOf(c.mesh);
    const int outline = clearMaterial && r->material->outlined ? c.outline : -1;
    if (out.opaque.size() < meshes.size()) {
      out.opaque.resize(meshes.size());
      clear_.resize(meshes.size());
    }
    const MeshInfo& m = meshes.info(c.mesh);
    Instance inst;
    Color tint = r->material ? r->material->color : Color::white();
    // A mesh that shares its object with an image (the circle under an animal) shows the
    // image's tint as well: game code tints the image.
    if (const Image* img = o->get<Image>())
      tint = {tint.r * img->color.r, tint.g * img->color.g, tint.b * img->color.b, tint.a};
    inst.color = {tint.r, tint.g, tint.b, tint.a};
    inst.anim = {0, 0, 0, c.variant};
    if (m.effect) {
      float age = float(now - r->createdAt) / kEffectSeconds;
      if (age < 0 || age >= 1) continue;
      inst.anim.z = age;
    }
    // Where it is drawn: blended between physics steps with its root.
    const Object& root = rootOf(*o);
    Mat4 world;
    if (!history) {
      world = o->transform().localToWorld();
    } else if (&root == o) {
      world = history->renderMatrix(root);
    } else {
      auto it = std::find_if(corrections.begin(), corrections.end(),
                             [&](auto& e) { return e.first == root.handleIndex(); });
      if (it == corrections.end()) {
        corrections.emplace_back(root.handleIndex(), history->correction(root));
        it = corrections.end() - 1;
      }
      world = it->second * o->transform().localToWorld();
    }
    // Shadow and culling from the placement; a pose moves a body only a little (posed bodies
    // get some room for it), so hidden bodies are never posed.
    Vec3 center = Vec3(world * glm::vec4(m.boundsCenter, 1));
    float radius = m.boundsRadius * maxScale(world) * (m.posed ? 1.4f : 1.f);
    if (r->castsShadow && m.shadowRadius > 0) {
      Vec3 at(world[3]);
      float sr = m.shadowRadius * std::max(glm::length(Vec3(world[0])), glm::length(Vec3(world[2])));
      if (frustum.sees(Vec3(at.x, 0, at.z), sr)) {
        Instance s;
        s.model = glm::scale(glm::translate(Mat4(1), Vec3(at.x, 0.045f, at.z)), Vec3(sr, 1, sr));
        s.color = glm::vec4(1);
        s.anim = glm::vec4(0);
        out.shadows.push_back(s);
      }
    }
    if (!frustum.sees(center, radius)) continue;
    if (m.posed) {
      const Animator* a = o->getInParent<Animator>();
      if (!a) a = root.getInChildren<Animator>();
      BodyPose pose = a ? poseFromAnimator(*a, now)
                        : poseFromMotion(history ? history->speed(root) : 0.f, now, c.variant / 256.f);
      inst.anim.x = pose.phase;
      inst.anim.y = pose.walk;
      world = world * poseMatrix(pose);
    }
    inst.model = world;
    const bool seeThrough = m.effect || clearMaterial;
    const float depth = glm::dot(center - view.eye, view.forward);
    auto place = [&](int mesh, const Instance& in) {
      if (seeThrough)
        clear_[size_t(mesh)].emplace_back(depth, in);
      else
        out.opaque[size_t(mesh)].push_back(in);
    };
    place(c.mesh, inst);
    // Its cracks, grown as far as its damage, drawn the way it is drawn.
    if (c.cracks >= 0 && r->damage > 0) {
      Instance cracked = inst;
      cracked.anim.z = std::min(r->damage, 1.f);
      place(c.cracks, cracked);
    }
    if (outline >= 0) outlineOfMesh(out, outline).push_back(inst);
  }

  // Opaque things near to far, the meshes by their nearest.
  auto depth = [&](const Instance& in) { return glm::dot(Vec3(in.model[3]) - view.eye, view.forward); };
  std::vector<std::pair<float, int>> nearest;
  for (size_t i = 0; i < out.opaque.size(); ++i) {
    auto& list = out.opaque[i];
    if (list.empty()) continue;
    std::sort(list.begin(), list.end(),
              [&](const Instance& a, const Instance& b) { return depth(a) < depth(b); });
    nearest.emplace_back(depth(list.front()), int(i));
  }
  std::sort(nearest.begin(), nearest.end());
  out.nearFirst.clear();
  for (auto& [d, mesh] : nearest) out.nearFirst.push_back(mesh);

  // See-through things from far to near, mesh by mesh.
  for (size_t i = 0; i < clear_.size(); ++i) {
    auto& list = clear_[i];
    if (list.empty()) continue;
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<Instance> sorted;
    sorted.reserve(list.size());
    for (auto& e : list) sorted.push_back(e.second);
    out.clear.emplace_back(int(i), std::move(sorted));
  }
  std::stable_sort(out.clear.begin(), out.clear.end(), [&](auto& a, auto& b) {
    return clear_[size_t(a.first)].front().first > clear_[size_t(b.first)].front().first;
  });
}

}  // namespace mt::desktop
