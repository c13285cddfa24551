#pragma once
// Building low-poly meshes in code: boxes, prisms, cylinders, cones and faceted balls, flat
// shaded (every triangle has its own face normal), with a colour, a tint slot and an animated
// part on every vertex.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace mt::desktop {

/// Where a vertex takes its colour from; the shader mixes the vertex colour with it.
enum class Tint : uint8_t {
  Fixed = 0,     ///< the vertex colour as is
  Material = 1,  ///< vertex colour x the material colour (fur, walls, canopies)
  Accent = 2,    ///< vertex colour x a colour picked per object from the accent palette (roofs, shirts)
  Light = 3,     ///< vertex colour x the material colour washed towards white (bellies, muzzles)
  Skin = 4,      ///< vertex colour x a skin tone picked per object
  Hair = 5,      ///< vertex colour x a hair colour picked per object
  Glow = 6,      ///< the vertex colour, unlit (lamp bulbs, lit windows)
};

/// Which procedural motion moves a vertex. Limbs swing about their pivot while walking.
enum class Part : uint8_t {
  Body = 0,
  LegFrontLeft = 1,
  LegFrontRight = 2,
  LegBackLeft = 3,
  LegBackRight = 4,
  Head = 5,
  Tail = 6,
  ArmLeft = 7,
  ArmRight = 8,
  Ears = 9,
  Burst = 10,  ///< effect particle flying out from the centre (pivot = its centre)
  Rise = 11,   ///< effect particle drifting up and out (pivot = its centre)
  Road = 12,   ///< road surface: markings drawn by the shader from the object's size
  Grass = 13,  ///< ground surface: a soft pattern drawn by the shader
  Blob = 14,   ///< soft shadow disc
  Crack = 15,  ///< a crack on a wall, shown once the instance's damage reaches its share (pivot.y)
};

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  glm::vec4 color;  ///< rgb, a = Tint
  glm::vec4 part;   ///< x = Part, yzw = pivot (model units)
};

/// How the scene pass shades a mesh's pixels. Small faceted meshes are lit and fogged at their
/// corners (a face has one normal, so nothing is lost); wide flat surfaces keep their fog, and
/// the ground its patterns, per pixel.
enum class Shading : uint8_t {
  Lit = 0,    ///< light and fog per vertex
  Plain = 1,  ///< a wide flat surface: light per vertex, fog per pixel (the lake)
  Road = 2,   ///< pavement edges and a dashed centre line
  Grass = 3,  ///< mown stripes and flowers
  Blob = 4,   ///< a soft round shadow, unlit
  Edge = 5,   ///< a mesh's outline, widened on the screen (see MeshEdges.h)
};

/// A mesh as unindexed triangles, with the bounds the renderer culls and shadows with.
struct MeshData {
  std::vector<MeshVertex> vertices;
  Shading shading = Shading::Lit;
  Vec3 boundsMin{0}, boundsMax{0};
  /// Radius of the soft shadow at scale 1 (world units); 0 means no shadow even when asked.
  float shadowRadius = 0.5f;
  size_t triangleCount() const { return vertices.size() / 3; }
  /// Centre and radius of a sphere around the whole mesh.
  Vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
  float boundsRadius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
};

/// A mesh's triangles as its distinct corners and three indices per triangle, in the same order.
struct IndexedMesh {
  std::vector<MeshVertex> corners;
  std::vector<uint32_t> indices;
};
/// Indexes `vertices` (three per triangle): corners alike in every attribute are one.
IndexedMesh indexCorners(const std::vector<MeshVertex>& vertices);

/// Appends primitives to a mesh. Colour, tint, part and a placement matrix apply to what follows.
class MeshBuilder {
 public:
  MeshBuilder& color(Color c, Tint tint = Tint::Fixed);
  MeshBuilder& color(float r, float g, float b, Tint tint = Tint::Fixed) {
    return color(Color{r, g, b, 1}, tint);
  }
  MeshBuilder& part(Part p, Vec3 pivot = Vec3(0));
  /// Placement of the primitives that follow (model units); identity by default.
  MeshBuilder& place(const Mat4& m) {
    placement_ = m;
    return *this;
  }
  MeshBuilder& resetPlace() { return place(Mat4(1)); }

  /// Box centred at `center` with half extents `half`. Without its top (`top` false) for a box
  /// something else covers from above, such as walls under a roof: the face would only be an
  /// extra layer to shade, and one more to see when the building is drawn see-through.
  MeshBuilder& box(Vec3 center, Vec3 half, bool top = true);
  /// Box from `min` to `max`.
  MeshBuilder& boxFromTo(Vec3 min, Vec3 max, bool top = true) {
    return box((min + max) * 0.5f, (max - min) * 0.5f, top);
  }
  /// Upright cylinder (or cone frustum) on the y axis from `base` up `height`, `sides` facets.
  MeshBuilder& cylinder(Vec3 base, float bottomRadius, float topRadius, float height, int sides,
                        bool caps = true);
  /// Faceted ball with per-axis radii: an icosahedron (20 faces), 80 faces when smooth.
  MeshBuilder& ball(Vec3 center, Vec3 radii, bool smooth = false);
  /// A convex outline in the z-y plane (points as (z, y), in order around it) extruded along x
  /// from x0 to x1: roofs.
  MeshBuilder& extrudeX(float x0, float x1, const std::vector<Vec2>& outlineZY);
  /// A flat quad from four corners in order around its edge; faces the side `outward` points to.
  MeshBuilder& quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward);
  /// Flat ring lying in the x-z plane at height y.
  MeshBuilder& ring(float y, float innerRadius, float outerRadius, int sides);
  /// Flat disc lying in the x-z plane at height y.
  MeshBuilder& disc(float y, float radius, int sides);

  /// One triangle, turned so that its face points away from `inside`.
  MeshBuilder& triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside);
  /// One triangle facing the direction `outward`.
  MeshBuilder& triangleFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 outward);

  /// The finished mesh, with its bounds.
  MeshData finish(float shadowRadius);

 private:
  void emit(Vec3 a, Vec3 b, Vec3 c);
  Vec3 at(Vec3 p) const { return Vec3(placement_ * glm::vec4(p, 1)); }

  std::vector<MeshVertex> vertices_;
  Mat4 placement_{1};
  glm::vec4 color_{1, 1, 1, 0};
  glm::vec4 part_{0, 0, 0, 0};
};

}  // namespace mt::desktop
