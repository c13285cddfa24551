/*
 * Builds flat-shaded triangle meshes from simple solids. Colour and part are set first and stamped
 * on every corner emitted after them, until they are set again. Shapes pass corners in any order:
 * triangle() turns each face away from an inside point, triangleFacing() toward a given direction,
 * and both end in emit(), which adds three corners with one shared normal. finish() hands over the
 * corners with their bounds, and indexCorners() can then merge equal ones.
 */
#include "desktop/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace mt::desktop {

namespace {
constexpr float kPi = 3.14159265358979f;
}

MeshBuilder& MeshBuilder::color(Color c, Tint tint) {
  // The tint kind travels as the fourth component, so each corner carries it along with its
  // colour.
  color_ = {c.r, c.g, c.b, float(tint)};
  return *this;
}

MeshBuilder& MeshBuilder::part(Part p, Vec3 pivot) {
  part_ = {float(p), pivot.x, pivot.y, pivot.z};
  return *this;
}

void MeshBuilder::emit(Vec3 a, Vec3 b, Vec3 c) {
  Vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  // The cross product's length is twice the triangle's area. Dropping near-zero ones also avoids
  // dividing by zero, and lets shapes pass collapsed triangles without checking.
  if (len < 1e-12f) return;  // degenerate: nothing to see
  n /= len;
  for (Vec3 p : {a, b, c}) vertices_.push_back({p, n, color_, part_});
}

MeshBuilder& MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
  Vec3 A = at(a), B = at(b), C = at(c), I = at(inside);
  Vec3 n = glm::cross(B - A, C - A);
  // A negative dot means the normal points toward the inside point, so two corners are swapped.
  // The test uses placed corners, so a mirroring placement still gives outward faces.
  if (glm::dot(n, (A + B + C) / 3.f - I) < 0) std::swap(B, C);
  emit(A, B, C);
  return *this;
}

MeshBuilder& MeshBuilder::triangleFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
  Vec3 A = at(a), B = at(b), C = at(c);
  // Only the 3x3 part applies, since a direction must turn with the placement but not shift with
  // it.
  Vec3 out = glm::mat3(placement_) * outward;
  if (glm::dot(glm::cross(B - A, C - A), out) < 0) std::swap(B, C);
  emit(A, B, C);
  return *this;
}

MeshBuilder& MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  // Both triangles share the diagonal a-c, so the corners must go round the outline in order;
  // crossed corners would overlap.
  triangleFacing(a, b, c, outward);
  return triangleFacing(a, c, d, outward);
}

IndexedMesh indexCorners(const std::vector<MeshVertex>& vertices) {
  IndexedMesh out;
  std::unordered_map<std::string, uint32_t> seen;
  std::string key(sizeof(MeshVertex), '\0');
  for (const MeshVertex& v : vertices) {
    // Corners merge only when all their bytes match: position, normal, colour and part. A flat
    // square's six corners can become four, while corners on a box's edge stay separate for their
    // different normals.
    std::memcpy(key.data(), &v, sizeof v);
    auto [it, fresh] = seen.emplace(key, uint32_t(out.corners.size()));
    if (fresh) out.corners.push_back(v);
    out.indices.push_back(it->second);
  }
  return out;
}

MeshBuilder& MeshBuilder::box(Vec3 c, Vec3 h, bool top) {
  Vec3 p[8];
  // Bit 0 of the index picks the x side, bit 1 y and bit 2 z: corner 5 is +x, -y, +z.
  for (int i = 0; i < 8; ++i)
    p[i] = c + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  // Faces as corner indices: -x, +x, -y, +y, -z, +z.
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (auto& f : faces) {
    // Row 3 is the +y face. The loop takes rows by reference, so comparing addresses identifies
    // it.
    if (!top && &f == &faces[3]) continue;
    triangle(p[f[0]], p[f[1]], p[f[2]], c);
    triangle(p[f[0]], p[f[2]], p[f[3]], c);
  }
  return *this;
}

MeshBuilder& MeshBuilder::cylinder(Vec3 base, float r0, float r1, float height, int sides, bool caps) {
  // A point on the axis at half height lies behind every side face, whichever radius is larger.
  Vec3 inside = base + Vec3(0, height * 0.5f, 0);
  Vec3 top = base + Vec3(0, height, 0);
  for (int i = 0; i < sides; ++i) {
    // Angle 0 points along +z and the steps go toward +x; with 4 sides the corners lie on the
    // axes, not between them.
    float a0 = 2 * kPi * float(i) / float(sides), a1 = 2 * kPi * float(i + 1) / float(sides);
    Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    Vec3 b0 = base + d0 * r0, b1 = base + d1 * r0, t0 = top + d0 * r1, t1 = top + d1 * r1;
    if (r0 > 0) triangle(b0, b1, t1, inside);
    if (r1 > 0) triangle(b0, t1, t0, inside);
    if (r0 > 0 && r1 <= 0) triangle(b0, b1, top, inside);
    if (caps && r0 > 0) triangleFacing(base, b0, b1, {0, -1, 0});
    if (caps && r1 > 0) triangleFacing(top, t0, t1, {0, 1, 0});
  }
  return *this;
}

MeshBuilder& MeshBuilder::ball(Vec3 c, Vec3 r, bool smooth) {
  // Icosahedron: three golden rectangles.
  const float t = (1.f + std::sqrt(5.f)) * 0.5f;
  Vec3 v[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  static const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                               {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                               {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                               {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  // Scaling the unit direction by r on each axis lets unequal radii give an ellipsoid.
  auto onBall = [&](Vec3 unit) { return c + glm::normalize(unit) * r; };
  for (auto& tri : f) {
    Vec3 a = v[tri[0]], b = v[tri[1]], d = v[tri[2]];
    if (!smooth) {
      triangle(onBall(a), onBall(b), onBall(d), c);
      continue;
    }
    // Smooth splits each face into four at its edge midpoints, pushed out onto the sphere: 80
    // triangles instead of 20. Normals stay flat per triangle, so only the outline gets rounder.
    Vec3 ab = glm::normalize(a + b), bd = glm::normalize(b + d), da = glm::normalize(d + a);
    a = glm::normalize(a), b = glm::normalize(b), d = glm::normalize(d);
    triangle(onBall(a), onBall(ab), onBall(da), c);
    triangle(onBall(ab), onBall(b), onBall(bd), c);
    triangle(onBall(da), onBall(bd), onBall(d), c);
    triangle(onBall(ab), onBall(bd), onBall(da), c);
  }
  return *this;
}

MeshBuilder& MeshBuilder::extrudeX(float x0, float x1, const std::vector<Vec2>& zy) {
  // The mean of the outline serves as the inside point, so the outline should be convex, with at
  // least three points. Each point holds z first, then y.
  Vec2 mid(0);
  for (Vec2 p : zy) mid += p;
  mid /= float(zy.size());
  Vec3 inside((x0 + x1) * 0.5f, mid.y, mid.x);
  size_t n = zy.size();
  // The index wraps, so the last side joins point n - 1 back to point 0.
  auto P = [&](float x, size_t i) { return Vec3(x, zy[i % n].y, zy[i % n].x); };
  for (size_t i = 0; i < n; ++i) {
    triangle(P(x0, i), P(x0, i + 1), P(x1, i + 1), inside);
    triangle(P(x0, i), P(x1, i + 1), P(x1, i), inside);
  }
  // Each end is a fan from point 0. Four points give 8 side and 4 end triangles, 12 in all.
  for (float x : {x0, x1})
    for (size_t i = 1; i + 1 < n; ++i) triangle(P(x, 0), P(x, i), P(x, i + 1), inside);
  return *this;
}

MeshBuilder& MeshBuilder::ring(float y, float ri, float ro, int sides) {
  for (int i = 0; i < sides; ++i) {
    float a0 = 2 * kPi * float(i) / float(sides), a1 = 2 * kPi * float(i + 1) / float(sides);
    Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    Vec3 o(0, y, 0);
    // With ri = 0 two corners coincide and the second triangle collapses; emit() drops it, leaving
    // a plain disc.
    quad(o + d0 * ri, o + d0 * ro, o + d1 * ro, o + d1 * ri, {0, 1, 0});
  }
  return *this;
}

MeshBuilder& MeshBuilder::disc(float y, float radius, int sides) {
  Vec3 o(0, y, 0);
  for (int i = 0; i < sides; ++i) {
    float a0 = 2 * kPi * float(i) / float(sides), a1 = 2 * kPi * float(i + 1) / float(sides);
    triangleFacing(o, o + Vec3(std::sin(a0), 0, std::cos(a0)) * radius,
                   o + Vec3(std::sin(a1), 0, std::cos(a1)) * radius, {0, 1, 0});
  }
  return *this;
}

MeshData MeshBuilder::finish(float shadowRadius) {
  MeshData m;
  // The corners are moved out, so the builder starts its next mesh empty, but colour and part
  // carry over. An empty mesh keeps the default bounds of MeshData.
  m.vertices = std::move(vertices_);
  m.shadowRadius = shadowRadius;
  if (!m.vertices.empty()) {
    m.boundsMin = m.boundsMax = m.vertices[0].position;
    for (const MeshVertex& v : m.vertices) {
      m.boundsMin = glm::min(m.boundsMin, v.position);
      m.boundsMax = glm::max(m.boundsMax, v.position);
    }
  }
  vertices_.clear();
  return m;
}

}  // namespace mt::desktop
