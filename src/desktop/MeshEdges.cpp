#include "desktop/MeshEdges.h"

#include <array>
#include <cmath>
#include <map>

namespace mt::desktop {

namespace {

/// A corner's place on a fine grid, so that the corners of neighbouring faces meet exactly.
using GridPoint = std::array<long, 3>;

GridPoint onGrid(Vec3 p) {
  constexpr float kCell = 1e-4f;
  return {std::lround(p.x / kCell), std::lround(p.y / kCell), std::lround(p.z / kCell)};
}

struct EdgeFaces {
  Vec3 a, b;
  std::vector<Vec3> normals;  // of the faces that share it
};

/// Whether a triangle belongs to the mesh's main surfaces: those tinted by its material or the
/// accent palette (walls, roofs, a crate's boards), not fixed-colour details such as windows.
bool isMainSurface(const MeshVertex& v) {
  const auto tint = Tint(int(v.color.a + 0.5f));
  return tint == Tint::Material || tint == Tint::Accent;
}

/// Every edge of the main surfaces' triangles, each once whichever way round a face walks it.
std::map<std::pair<GridPoint, GridPoint>, EdgeFaces> edgesOf(const std::vector<MeshVertex>& vertices) {
  std::map<std::pair<GridPoint, GridPoint>, EdgeFaces> edges;
  for (size_t t = 0; t + 2 < vertices.size(); t += 3)
    for (int k = 0; k < 3 && isMainSurface(vertices[t]); ++k) {
      Vec3 a = vertices[t + size_t(k)].position, b = vertices[t + size_t((k + 1) % 3)].position;
      GridPoint ga = onGrid(a), gb = onGrid(b);
      if (gb < ga) std::swap(ga, gb), std::swap(a, b);
      EdgeFaces& e = edges[{ga, gb}];
      e.a = a;
      e.b = b;
      e.normals.push_back(vertices[t].normal);
    }
  return edges;
}

/// Whether the faces at an edge fold enough to outline it; `other` is the normal most unlike the
/// first (the first itself at an open border).
bool folds(const EdgeFaces& e, Vec3& other) {
  other = e.normals.front();
  if (e.normals.size() == 1) return true;
  float least = 1;
  for (Vec3 n : e.normals)
    if (float d = glm::dot(n, e.normals.front()); d < least) least = d, other = n;
  return least < std::cos(glm::radians(kEdgeFoldDegrees));
}

}  // namespace

MeshData outlineOf(const MeshData& mesh) {
  MeshData out;
  out.shading = Shading::Edge;
  out.boundsMin = mesh.boundsMin;
  out.boundsMax = mesh.boundsMax;
  out.shadowRadius = 0;
  // A plain name for the edge: the browser's compiler lets no lambda take a structured binding.
  for (const auto& keyed : edgesOf(mesh.vertices)) {
    const EdgeFaces& e = keyed.second;
    Vec3 other;
    if (glm::distance(e.a, e.b) < kShortestEdge || !folds(e, other)) continue;
    const Vec3 one = e.normals.front();
    auto corner = [&](int end, float side) {
      Vec3 here = end == 0 ? e.a : e.b, there = end == 0 ? e.b : e.a;
      return MeshVertex{here, there, glm::vec4(one, side), glm::vec4(float(end), other)};
    };
    // The strip's long sides run from one end's corner to the other's on the same side.
    MeshVertex a0 = corner(0, -1), a1 = corner(0, 1), b0 = corner(1, -1), b1 = corner(1, 1);
    for (const MeshVertex& v : {a0, b0, b1, a0, b1, a1}) out.vertices.push_back(v);
  }
  return out;
}

}  // namespace mt::desktop
