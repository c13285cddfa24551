/*
 * Makes the library's meshes in code, looked up by name. `buildMesh` finds a maker in the table of
 * `makers`, and the maker drives a fresh `MeshBuilder` through primitives to `finish`, which
 * returns the mesh. The builder's colour, tint, part and placement stay set until changed, so the
 * helpers that add eyes, snouts or windows draw with whatever part their caller left, and the
 * order of calls matters. `buildCracksOf` works the same way from a second table, laying crack
 * strokes on faces that repeat the measurements of the building makers. Nothing is cached here
 * except the tables and the list of names: each lookup builds its mesh again.
 */
#include "desktop/MeshLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "platform/render/MeshNames.h"

namespace mt::desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

// A small palette of fixed colours shared by the art.
constexpr Color kInk{0.12f, 0.11f, 0.13f, 1};
// Used with a tint, white multiplies to the tint's own colour, so the material or accent comes
// through unchanged.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGlass{0.60f, 0.82f, 0.96f, 1};
constexpr Color kFrame{0.97f, 0.96f, 0.92f, 1};
constexpr Color kWood{0.58f, 0.38f, 0.22f, 1};
constexpr Color kDoor{0.55f, 0.33f, 0.20f, 1};
constexpr Color kPink{0.96f, 0.62f, 0.68f, 1};
constexpr Color kStone{0.78f, 0.75f, 0.70f, 1};

// A positive turn carries +y towards +z and +z towards -y: `rotationX(kPi * 0.5f)` lays an upright
// cylinder forward along +z, and a negative turn lowers a tail that lies along -z.
Mat4 rotationX(float radians) {
  return glm::rotate(Mat4(1), radians, Vec3(1, 0, 0));
}
// A positive turn carries +x towards -z and +z towards +x.
Mat4 rotationY(float radians) {
  return glm::rotate(Mat4(1), radians, Vec3(0, 1, 0));
}
// A positive turn carries +y towards -x, so an ear standing up at side `s` leans outwards with a
// negative multiple of `s`, and one hanging down swings outwards with a positive multiple.
Mat4 rotationZ(float radians) {
  return glm::rotate(Mat4(1), radians, Vec3(0, 0, 1));
}
// In `translation(p) * rotation` the rotation applies first, so a piece modelled at the origin
// turns about its own root and is then moved to `p`. The other way round it would swing about the
// model's origin.
Mat4 translation(Vec3 v) {
  return glm::translate(Mat4(1), v);
}

// ---- Animals -------------------------------------------------------------------------------

enum class Ears { Round, Pointy, Floppy, Long, Small };
enum class Snout { Muzzle, Pointy, Disc, Button };
enum class TailKind { Stub, Bushy, Curly, Long, Wag, Puff };

// The measurements one animal is built from, in model units, with the feet at y = 0 and the face
// towards +z. `species` fills it by position, so fields can't be reordered without reordering its
// numbers too.
struct Species {
  Vec3 bodyRadii;  // half sizes of the body ball
  float bodyY;     // body centre height
  float legHalf;   // half thickness of a leg
  float legTop;    // leg top (hip) height
  float headRadius;
  // Centre of the head ball. Eyes, cheeks, ears and snout are placed from here in fractions of
  // `headRadius`, so they follow when the head is moved or resized.
  Vec3 headAt;
  Ears ears;
  Snout snout;
  TailKind tail;
  bool lightBelly;
};

// Sets no part of its own, so it must run while the head's part is current. At 0.42 r across and
// 0.18 r up the head's surface lies about 0.85 r forward, so boxes centred at 0.86 r are half sunk
// into it and don't float.
void addEyes(MeshBuilder& b, Vec3 head, float r) {
  b.color(kInk);
  for (float s : {-1.f, 1.f})
    b.box(head + Vec3(s * r * 0.42f, r * 0.18f, r * 0.86f), Vec3(r * 0.11f, r * 0.15f, r * 0.08f));
}

// Switches the builder to `Part::Ears` with one pivot for both ears, 0.7 r above the head's
// centre, and leaves it there. Anything that should move as the head has to be added before this
// call.
void addEars(MeshBuilder& b, const Species& sp) {
  Vec3 h = sp.headAt;
  float r = sp.headRadius;
  b.part(Part::Ears, h + Vec3(0, r * 0.7f, 0));
  for (float s : {-1.f, 1.f}) {
    Vec3 base = h + Vec3(s * r * 0.55f, r * 0.7f, -r * 0.1f);
    switch (sp.ears) {
      case Ears::Round:
        b.color(kWhite, Tint::Material)
            .ball(base + Vec3(0, r * 0.12f, 0), Vec3(r * 0.3f, r * 0.28f, r * 0.16f));
        // The pink reaches 0.17 r forward and the ear ball 0.16 r, so just its front shows.
        b.color(kPink).box(base + Vec3(0, r * 0.12f, r * 0.12f), Vec3(r * 0.14f, r * 0.12f, r * 0.05f));
        break;
      case Ears::Pointy:
        // Leans the ear outwards on its own side. Each case that sets a placement resets it, or
        // the next primitives would be tilted as well.
        b.place(translation(base) * rotationZ(-s * 0.25f));
        b.color(kWhite, Tint::Material).cylinder(Vec3(0), r * 0.3f, 0, r * 0.75f, 4);
        b.color(kInk).cylinder(Vec3(0, r * 0.5f, 0), r * 0.1f, 0, r * 0.25f, 4, false);
        b.resetPlace();
        break;
      case Ears::Floppy:
        // The ear is a box hanging from its root, so the sign of the turn is the opposite of the
        // upright ears': its lower end swings outwards.
        b.place(translation(base + Vec3(s * r * 0.25f, -r * 0.15f, 0)) * rotationZ(s * 0.35f));
        b.color(Color{0.62f, 0.45f, 0.32f, 1}, Tint::Material)
            .box(Vec3(0, -r * 0.3f, 0), Vec3(r * 0.12f, r * 0.42f, r * 0.26f));
        b.resetPlace();
        break;
      case Ears::Long:
        // Read from the right: lean back, lean outwards, then move to the root, which is brought
        // 0.2 r nearer the middle of the head.
        b.place(translation(base + Vec3(-s * r * 0.2f, 0, 0)) * rotationZ(-s * 0.12f) * rotationX(-0.15f));
        b.color(kWhite, Tint::Material).box(Vec3(0, r * 0.75f, 0), Vec3(r * 0.16f, r * 0.8f, r * 0.09f));
        // The pink's front is at 0.11 r and the ear's at 0.09 r, so it stands out in front and
        // stays hidden from behind.
        b.color(kPink).box(Vec3(0, r * 0.75f, r * 0.08f), Vec3(r * 0.08f, r * 0.62f, r * 0.03f));
        b.resetPlace();
        break;
      case Ears::Small:
        // Tips the ear forwards over the brow.
        b.place(translation(base) * rotationX(0.5f));
        b.color(kWhite, Tint::Material).cylinder(Vec3(0), r * 0.24f, 0, r * 0.36f, 3);
        b.resetPlace();
        break;
    }
  }
}

// Like the eyes, relies on the head's part being current. Each kind is built forward along +z,
// with a nose or nostrils that start inside its front face and end a little beyond it.
void addSnout(MeshBuilder& b, const Species& sp) {
  Vec3 h = sp.headAt;
  float r = sp.headRadius;
  switch (sp.snout) {
    case Snout::Muzzle:
      b.color(kWhite, Tint::Light)
          .box(h + Vec3(0, -r * 0.25f, r * 0.9f), Vec3(r * 0.38f, r * 0.26f, r * 0.22f));
      // The muzzle ends at 0.9 r + 0.22 r = 1.12 r, where the nose is centred, so half of the nose
      // stands out.
      b.color(kInk).box(h + Vec3(0, -r * 0.1f, r * 1.12f), Vec3(r * 0.16f, r * 0.1f, r * 0.05f));
      break;
    case Snout::Pointy:
      // The cylinder grows along y, so a quarter turn about x points it forwards. It starts at 0.7
      // r, inside the head, and is 0.65 r long; its tip at 1.35 r is covered by the nose box at
      // 1.36 r.
      b.place(translation(h + Vec3(0, -r * 0.22f, r * 0.7f)) * rotationX(kPi * 0.5f));
      b.color(kWhite, Tint::Light).cylinder(Vec3(0), r * 0.36f, r * 0.05f, r * 0.65f, 4);
      b.resetPlace();
      b.color(kInk).box(h + Vec3(0, -r * 0.22f, r * 1.36f), Vec3(r * 0.08f, r * 0.08f, r * 0.06f));
      break;
    case Snout::Disc:
      b.place(translation(h + Vec3(0, -r * 0.2f, r * 0.82f)) * rotationX(kPi * 0.5f));
      b.color(Color{0.97f, 0.72f, 0.78f, 1}, Tint::Light)
          .cylinder(Vec3(0), r * 0.34f, r * 0.32f, r * 0.3f, 8);
      // Back to plain head coordinates before the nostrils: they are given from the head's centre,
      // at 1.13 r, just past the disc's end at 1.12 r.
      b.resetPlace();
      b.color(Color{0.55f, 0.25f, 0.3f, 1});
      for (float s : {-1.f, 1.f})
        b.box(h + Vec3(s * r * 0.12f, -r * 0.2f, r * 1.13f), Vec3(r * 0.05f, r * 0.09f, r * 0.02f));
      break;
    case Snout::Button:
      b.color(kWhite, Tint::Light)
          .box(h + Vec3(0, -r * 0.28f, r * 0.88f), Vec3(r * 0.3f, r * 0.2f, r * 0.14f));
      b.color(kPink).box(h + Vec3(0, -r * 0.12f, r * 1.03f), Vec3(r * 0.11f, r * 0.08f, r * 0.04f));
      break;
  }
}

// Sets the tail's part with its root as the pivot. At 0.3 of the body's height radius the surface
// lies 0.95 of the length radius back, so a root at 0.92 is buried and leaves no gap when the tail
// moves.
void addTail(MeshBuilder& b, const Species& sp) {
  Vec3 base(0, sp.bodyY + sp.bodyRadii.y * 0.3f, -sp.bodyRadii.z * 0.92f);
  b.part(Part::Tail, base);
  switch (sp.tail) {
    case TailKind::Stub:
      b.color(kWhite, Tint::Material).ball(base + Vec3(0, 0, -0.03f), Vec3(0.07f));
      break;
    case TailKind::Bushy:
      b.place(translation(base) * rotationX(-0.7f));
      b.color(kWhite, Tint::Material).ball(Vec3(0, 0, -0.22f), Vec3(0.12f, 0.12f, 0.24f));
      // The white tip reaches 0.52 back and the tail ball 0.46, so the white covers its end.
      b.color(kWhite).ball(Vec3(0, 0, -0.44f), Vec3(0.08f, 0.08f, 0.08f));
      b.resetPlace();
      break;
    case TailKind::Curly:
      b.color(kWhite, Tint::Material);
      // Three small cubes on a spiral: each is turned 2.1 radians, about a third of a circle, from
      // the last and set 0.02 further back.
      for (int i = 0; i < 3; ++i) {
        float a = float(i) * 2.1f;
        b.box(base + Vec3(std::sin(a) * 0.04f, 0.03f + std::cos(a) * 0.04f, -0.04f - 0.02f * float(i)),
              Vec3(0.025f));
      }
      break;
    case TailKind::Long:
      b.place(translation(base) * rotationX(-1.0f));
      b.color(kWhite, Tint::Material).box(Vec3(0, 0, -0.2f), Vec3(0.035f, 0.035f, 0.2f));
      // The second piece hangs from the first: the same root turn, then 0.38 along the first
      // piece, then a further bend of 0.7. The first piece is 0.4 long, so the two overlap and the
      // joint stays closed.
      b.place(translation(base) * rotationX(-1.0f) * translation(Vec3(0, 0, -0.38f)) * rotationX(-0.7f));
      b.color(kWhite, Tint::Material).box(Vec3(0, 0, -0.1f), Vec3(0.035f, 0.035f, 0.11f));
      b.resetPlace();
      break;
    case TailKind::Wag:
      b.place(translation(base) * rotationX(-0.9f));
      b.color(kWhite, Tint::Material).box(Vec3(0, 0, -0.14f), Vec3(0.04f, 0.04f, 0.15f));
      b.resetPlace();
      break;
    case TailKind::Puff:
      b.color(kWhite).ball(base + Vec3(0, 0, -0.04f), Vec3(0.1f), false);
      break;
  }
}

// Builds legs, body, head and then the pieces of the face, which share the head's part. Ears and
// tail come last because their helpers change the part.
MeshData buildAnimal(const Species& sp) {
  MeshBuilder b;
  // Legs first: each swings about its hip.
  float lx = sp.bodyRadii.x * 0.55f, lz = sp.bodyRadii.z * 0.55f;
  struct Leg {
    Part part;
    float x, z;
  };
  for (Leg leg : {Leg{Part::LegFrontLeft, -lx, lz}, Leg{Part::LegFrontRight, lx, lz},
                  Leg{Part::LegBackLeft, -lx, -lz}, Leg{Part::LegBackRight, lx, -lz}}) {
    // The pivot is the hip, the point the leg swings about, not the centre of the leg's box.
    b.part(leg.part, Vec3(leg.x, sp.legTop, leg.z));
    // The box runs 0.04 past the hip so that its top is hidden in the body. For the bear the belly
    // over a leg's centre is about 0.29 high and the leg reaches 0.32.
    b.color(kWhite, Tint::Material)
        .boxFromTo(Vec3(leg.x - sp.legHalf, 0, leg.z - sp.legHalf),
                   Vec3(leg.x + sp.legHalf, sp.legTop + 0.04f, leg.z + sp.legHalf));
  }
  // Body.
  b.part(Part::Body);
  b.color(kWhite, Tint::Material).ball(Vec3(0, sp.bodyY, 0), sp.bodyRadii, true);
  // The belly ball is set lower and forward inside the body. It reaches 0.3 + 0.72 = 1.02 of the
  // body's radius downwards but only 0.72 sideways, so it comes through underneath and not at the
  // flanks.
  if (sp.lightBelly)
    b.color(kWhite, Tint::Light)
        .ball(Vec3(0, sp.bodyY - sp.bodyRadii.y * 0.3f, sp.bodyRadii.z * 0.25f),
              sp.bodyRadii * Vec3(0.72f, 0.72f, 0.7f));
  // Head, face and ears nod together.
  b.part(Part::Head, sp.headAt + Vec3(0, -sp.headRadius * 0.6f, -sp.headRadius * 0.5f));
  b.color(kWhite, Tint::Material)
      .ball(sp.headAt, Vec3(sp.headRadius * 1.05f, sp.headRadius, sp.headRadius * 0.95f), true);
  addEyes(b, sp.headAt, sp.headRadius);
  addSnout(b, sp);
  // The cheeks still belong to the head, so they go in before `addEars` changes the part.
  b.color(Color{1.0f, 0.62f, 0.62f, 1});
  for (float s : {-1.f, 1.f})
    b.box(sp.headAt + Vec3(s * sp.headRadius * 0.7f, -sp.headRadius * 0.15f, sp.headRadius * 0.62f),
          Vec3(sp.headRadius * 0.13f, sp.headRadius * 0.08f, sp.headRadius * 0.05f));
  addEars(b, sp);
  addTail(b, sp);
  // The shadow is a quarter wider than the body's longer half: 0.36 x 1.25 = 0.45 for the bear.
  return b.finish(std::max(sp.bodyRadii.x, sp.bodyRadii.z) * 1.25f);
}

// A name that matches no branch gets the bunny's measurements, which is also how the bunny itself
// is served. A new animal needs a branch here as well as an entry in `makers`, or it comes out as
// a bunny.
Species species(std::string_view name) {
  // Body radii, body height, leg half thickness, hip height, head radius, head centre, features.
  if (name == mesh::kAnimalBear)
    return {{0.30f, 0.25f, 0.36f}, 0.45f,       0.085f,        0.28f,          0.25f,
            {0, 0.72f, 0.3f},      Ears::Round, Snout::Muzzle, TailKind::Stub, true};
  if (name == mesh::kAnimalFox)
    return {{0.22f, 0.2f, 0.36f}, 0.42f,        0.06f,         0.28f,           0.21f,
            {0, 0.66f, 0.34f},    Ears::Pointy, Snout::Pointy, TailKind::Bushy, true};
  if (name == mesh::kAnimalPig)
    return {{0.3f, 0.26f, 0.36f}, 0.4f,        0.075f,      0.22f,           0.24f,
            {0, 0.58f, 0.36f},    Ears::Small, Snout::Disc, TailKind::Curly, false};
  if (name == mesh::kAnimalCat)
    return {{0.2f, 0.19f, 0.32f}, 0.42f,        0.055f,        0.28f,          0.22f,
            {0, 0.68f, 0.3f},     Ears::Pointy, Snout::Button, TailKind::Long, true};
  if (name == mesh::kAnimalDog)
    return {{0.24f, 0.22f, 0.36f}, 0.44f,        0.07f,         0.3f,          0.23f,
            {0, 0.72f, 0.32f},     Ears::Floppy, Snout::Muzzle, TailKind::Wag, true};
  // Bunny.
  return {{0.24f, 0.24f, 0.3f}, 0.36f,      0.07f,         0.2f,           0.22f,
          {0, 0.62f, 0.24f},    Ears::Long, Snout::Button, TailKind::Puff, true};
}

// ---- People --------------------------------------------------------------------------------

MeshData buildVillager() {
  // A figure of boxes 0.84 high, feet at y = 0 and facing +z. Neighbouring boxes overlap or touch,
  // so that no gap shows between them.
  MeshBuilder b;
  const Color pants{0.3f, 0.38f, 0.62f, 1};
  const Color shoe{0.25f, 0.2f, 0.2f, 1};
  for (float s : {-1.f, 1.f}) {
    // The two legs use the front leg parts, with the hip as pivot. The trousers reach 0.32, just
    // over the bottom of the shirt at 0.3, so the joint is covered.
    b.part(s < 0 ? Part::LegFrontLeft : Part::LegFrontRight, Vec3(s * 0.07f, 0.3f, 0));
    b.color(pants).boxFromTo(Vec3(s * 0.07f - 0.055f, 0.05f, -0.06f), Vec3(s * 0.07f + 0.055f, 0.32f, 0.06f));
    // The shoe is 0.005 wider than the trouser leg and overlaps its lower end, so the two have no
    // side faces in the same plane. It reaches further forward for the toe.
    b.color(shoe).boxFromTo(Vec3(s * 0.07f - 0.06f, 0, -0.065f), Vec3(s * 0.07f + 0.06f, 0.06f, 0.09f));
  }
  b.part(Part::Body);
  b.color(kWhite, Tint::Material).boxFromTo(Vec3(-0.15f, 0.3f, -0.09f), Vec3(0.15f, 0.58f, 0.09f));
  for (float s : {-1.f, 1.f}) {
    // Sleeve and hand share one part and one shoulder pivot, so the arm swings in one piece.
    b.part(s < 0 ? Part::ArmLeft : Part::ArmRight, Vec3(s * 0.19f, 0.55f, 0));
    b.color(kWhite, Tint::Material)
        .boxFromTo(Vec3(s * 0.19f - 0.04f, 0.4f, -0.045f), Vec3(s * 0.19f + 0.04f, 0.58f, 0.045f));
    b.color(kWhite, Tint::Skin)
        .boxFromTo(Vec3(s * 0.19f - 0.035f, 0.32f, -0.04f), Vec3(s * 0.19f + 0.035f, 0.4f, 0.04f));
  }
  b.part(Part::Head, Vec3(0, 0.58f, 0));
  b.color(kWhite, Tint::Skin).boxFromTo(Vec3(-0.12f, 0.58f, -0.11f), Vec3(0.12f, 0.8f, 0.11f));
  // Hair is a cap over the top of the head and a slab down its back. Both are 0.01 wider than the
  // head on each side, and the front below 0.74 stays free for the face.
  b.color(kWhite, Tint::Hair).boxFromTo(Vec3(-0.13f, 0.74f, -0.125f), Vec3(0.13f, 0.84f, 0.12f));
  b.color(kWhite, Tint::Hair).boxFromTo(Vec3(-0.13f, 0.62f, -0.125f), Vec3(0.13f, 0.74f, -0.07f));
  b.color(kInk);
  // The face's front is at z = 0.11; the eyes span 0.106 to 0.118, so they are rooted in it and
  // stand 0.008 proud.
  for (float s : {-1.f, 1.f}) b.box(Vec3(s * 0.05f, 0.7f, 0.112f), Vec3(0.022f, 0.028f, 0.006f));
  b.color(Color{0.9f, 0.45f, 0.45f, 1}).box(Vec3(0, 0.64f, 0.112f), Vec3(0.035f, 0.01f, 0.006f));
  return b.finish(0.22f);
}

// ---- Buildings -----------------------------------------------------------------------------

// A window on the wall facing `normal` (one of +-x, +-z) at `center`, with a white frame.
void addWindow(MeshBuilder& b, Vec3 center, Vec3 normal, float halfW, float halfH, bool lit = false) {
  // The horizontal direction along the wall: x on a wall facing z, z on a wall facing x. Only
  // these four directions work, as the frame is a box aligned with the axes.
  Vec3 side = glm::abs(normal.z) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
  Vec3 outward = normal * 0.012f;
  // Half extents must be positive, hence the absolute value of the normal: on a wall facing -x or
  // -z the plain normal would give a negative depth.
  Vec3 frameHalf = side * (halfW + 0.018f) + Vec3(0, halfH + 0.018f, 0) + glm::abs(normal) * 0.008f;
  Vec3 glassHalf = side * halfW;
  // The frame spans from 0.004 behind the wall to 0.012 in front of it. Cracks lie at
  // `kCrackLift`, 0.004 in front, so the frame hides them.
  b.color(kFrame).box(center + normal * 0.004f, frameHalf);
  // The pane is one quad just proud of the frame.
  Vec3 pane = center + outward + normal * 0.001f;
  // `side` has a single 1 in it, so multiplying by it again changes nothing: `u` is half the
  // pane's width along the wall and `v` half its height.
  Vec3 u = side * glassHalf, v(0, halfH, 0);
  // A lit pane is a warm yellow with the unlit tint, so it keeps its brightness whatever the light
  // on the wall.
  b.color(lit ? Color{1.0f, 0.92f, 0.62f, 1} : kGlass, lit ? Tint::Glow : Tint::Fixed)
      .quad(pane - u - v, pane + u - v, pane + u + v, pane - u + v, normal);
}

// Works only on the front wall: the layers are stacked along +z, frame to 0.008, door to 0.016 and
// knob to 0.024 in front of `center`. The frame shows above and beside the door but not below it,
// so the door can stand on the plinth.
void addDoor(MeshBuilder& b, Vec3 center, float halfW, float halfH) {
  b.color(kFrame).box(center + Vec3(0, 0.01f, -0.002f), Vec3(halfW + 0.02f, halfH + 0.01f, 0.01f));
  b.color(kDoor).box(center + Vec3(0, 0, 0.006f), Vec3(halfW, halfH, 0.01f));
  b.color(Color{0.95f, 0.8f, 0.3f, 1})
      .box(center + Vec3(halfW * 0.6f, 0, 0.018f), Vec3(0.012f, 0.012f, 0.006f));
}

constexpr float kWall = 0.44f;  // half footprint of the walls; roofs overhang to 0.5

/// Where a kind of building's walls stand, from its plinth up to its roof (model units).
struct WallSpan {
  float bottom, top;
};
// Shared by the building makers and `crackMakers`, so the cracks follow when a wall's height
// changes. A wall's top has to stay under its roof, as it is left open: the house's roof is about
// 0.63 high over the wall line and its walls end at 0.6.
constexpr WallSpan kHouseWalls{0.06f, 0.6f}, kTowerWalls{0.04f, 0.84f}, kShopWalls{0.05f, 0.86f},
    kBarnWalls{0.05f, 0.55f};

// The plinth is 0.01 wider than the walls all round, so their faces don't share a plane. The walls
// start at its top.
void addWalls(MeshBuilder& b, WallSpan w) {
  b.color(kStone).boxFromTo(Vec3(-kWall - 0.01f, 0, -kWall - 0.01f),
                            Vec3(kWall + 0.01f, w.bottom, kWall + 0.01f));
  b.color(kWhite, Tint::Material).boxFromTo(Vec3(-kWall, w.bottom, -kWall), Vec3(kWall, w.top, kWall), false);
}

MeshData buildHouse() {
  MeshBuilder b;
  addWalls(b, kHouseWalls);
  // Points are (z, y): eaves at 0.52 out and 0.56 high, ridge at 1.0. `crackFaces` repeats these
  // numbers for the slopes, so change both together.
  b.color(kWhite, Tint::Accent).extrudeX(-0.5f, 0.5f, {{0.52f, 0.56f}, {0, 1.0f}, {-0.52f, 0.56f}});
  // The chimney starts at 0.7, well inside the roof, which is between about 0.81 and 0.91 high
  // where it stands, so no gap opens under it on the slope.
  b.color(Color{0.75f, 0.38f, 0.3f, 1}).boxFromTo(Vec3(0.18f, 0.7f, -0.22f), Vec3(0.3f, 0.98f, -0.1f));
  addDoor(b, Vec3(0, 0.22f, kWall), 0.08f, 0.16f);
  for (float s : {-1.f, 1.f}) {
    addWindow(b, Vec3(s * 0.26f, 0.36f, kWall), {0, 0, 1}, 0.08f, 0.09f);
    addWindow(b, Vec3(s * 0.22f, 0.36f, -kWall), {0, 0, -1}, 0.08f, 0.09f);
    // Only the window on the +x side is lit.
    addWindow(b, Vec3(s * kWall, 0.36f, 0), {s, 0, 0}, 0.1f, 0.09f, s > 0);
  }
  return b.finish(0);
}

MeshData buildTower() {
  MeshBuilder b;
  addWalls(b, kTowerWalls);
  b.color(kFrame).boxFromTo(Vec3(-kWall - 0.015f, 0.82f, -kWall - 0.015f),
                            Vec3(kWall + 0.015f, 0.86f, kWall + 0.015f), false);
  // Turns the four-sided cone by 45 degrees so that its edges run along the walls. Its corners are
  // 0.7 from the axis, which puts the eaves 0.7 x 0.707 = 0.495 out, the figure used for the tower
  // in `crackFaces`.
  b.place(rotationY(kPi * 0.25f));
  b.color(kWhite, Tint::Accent).cylinder(Vec3(0, 0.86f, 0), 0.7f, 0, 0.16f, 4);
  b.resetPlace();
  addDoor(b, Vec3(0, 0.1f, kWall), 0.1f, 0.07f);
  for (int row = 0; row < 3; ++row) {
    float y = 0.3f + 0.19f * float(row);
    for (float s : {-1.f, 1.f}) {
      // Of the twelve windows front and back, one is lit: front, middle row, on the +x side.
      addWindow(b, Vec3(s * 0.22f, y, kWall), {0, 0, 1}, 0.08f, 0.05f, row == 1 && s > 0);
      addWindow(b, Vec3(s * 0.22f, y, -kWall), {0, 0, -1}, 0.08f, 0.05f);
      addWindow(b, Vec3(s * kWall, y, 0), {s, 0, 0}, 0.1f, 0.05f);
    }
  }
  return b.finish(0);
}

MeshData buildShop() {
  MeshBuilder b;
  addWalls(b, kShopWalls);
  b.color(kFrame).boxFromTo(Vec3(-0.48f, 0.86f, -0.48f), Vec3(0.48f, 0.94f, 0.48f));
  b.color(Color{0.7f, 0.7f, 0.72f, 1}).boxFromTo(Vec3(-0.2f, 0.94f, -0.2f), Vec3(0.05f, 1.0f, 0.05f));
  // Shop front: a wide window, a door and a striped awning.
  addWindow(b, Vec3(-0.12f, 0.3f, kWall), {0, 0, 1}, 0.24f, 0.16f, true);
  addDoor(b, Vec3(0.29f, 0.22f, kWall), 0.08f, 0.17f);
  for (int i = 0; i < 6; ++i) {
    float x0 = -kWall + float(i) * (2 * kWall / 6), x1 = x0 + 2 * kWall / 6;
    // Hinges the awning on the wall at y = 0.56 and turns its outer edge down: 0.18 out along the
    // cloth ends about 0.09 lower and 0.16 in front of the wall.
    b.place(translation(Vec3(0, 0.56f, kWall)) * rotationX(0.5f));
    // Even stripes take the accent colour and odd ones stay white, so the awning matches the
    // shop's sign.
    b.color(kWhite, i % 2 ? Tint::Fixed : Tint::Accent)
        .boxFromTo(Vec3(x0, -0.012f, 0), Vec3(x1, 0.012f, 0.18f));
  }
  b.resetPlace();
  b.color(kWhite, Tint::Accent).boxFromTo(Vec3(-0.3f, 0.66f, kWall), Vec3(0.3f, 0.8f, kWall + 0.03f));
  b.color(kFrame).boxFromTo(Vec3(-0.24f, 0.71f, kWall + 0.02f), Vec3(0.24f, 0.75f, kWall + 0.04f));
  for (float s : {-1.f, 1.f}) addWindow(b, Vec3(s * kWall, 0.5f, 0), {s, 0, 0}, 0.14f, 0.12f);
  addWindow(b, Vec3(0, 0.5f, -kWall), {0, 0, -1}, 0.2f, 0.12f);
  return b.finish(0);
}

MeshData buildBarn() {
  MeshBuilder b;
  addWalls(b, kBarnWalls);
  // Gambrel roof along z, so the big gable with the door faces the front.
  b.place(rotationY(kPi * 0.5f));
  // The quarter turn just set makes the ridge run along z, and the outline's first coordinate lie
  // along x. The outline is symmetric, so the direction of the turn doesn't show. `crackFaces`
  // repeats the upper slopes' points.
  b.color(Color{0.8f, 0.8f, 0.82f, 1}, Tint::Accent)
      .extrudeX(-0.5f, 0.5f, {{0.5f, 0.53f}, {0.34f, 0.82f}, {0, 1.0f}, {-0.34f, 0.82f}, {-0.5f, 0.53f}});
  b.resetPlace();
  // Door with a white cross brace, and a hay loft.
  b.color(kFrame).box(Vec3(0, 0.23f, kWall + 0.004f), Vec3(0.2f, 0.2f, 0.008f));
  // Each layer of the door stands out from the one before: frame to 0.012, red boards to 0.018,
  // braces to 0.024 in front of the wall.
  b.color(Color{0.7f, 0.22f, 0.2f, 1}).box(Vec3(0, 0.23f, kWall + 0.01f), Vec3(0.17f, 0.17f, 0.008f));
  b.color(kFrame);
  // Plus and minus 45 degrees make the cross. A brace is 0.22 long from the middle and the boards'
  // corner is 0.24 away, so its ends stay close to the corners.
  for (float a : {0.785f, -0.785f}) {
    b.place(translation(Vec3(0, 0.23f, kWall + 0.018f)) * rotationZ(a));
    b.box(Vec3(0), Vec3(0.22f, 0.02f, 0.006f));
  }
  b.resetPlace();
  // The loft sits at z = 0.5, the gable end of the overhanging roof, and not on the wall at 0.44.
  b.color(kFrame).box(Vec3(0, 0.72f, 0.5f), Vec3(0.08f, 0.07f, 0.01f));
  b.color(Color{0.95f, 0.82f, 0.4f, 1}).box(Vec3(0, 0.72f, 0.508f), Vec3(0.06f, 0.05f, 0.008f));
  for (float s : {-1.f, 1.f}) addWindow(b, Vec3(s * kWall, 0.3f, 0.1f), {s, 0, 0}, 0.1f, 0.08f);
  return b.finish(0);
}

// ---- Damage marks --------------------------------------------------------------------------

// Cracks are drawn dark on the plaster, just in front of the walls and behind the window frames,
// so that they seem to run under the windows.
constexpr Color kCrack{0.28f, 0.22f, 0.25f, 1};
// Enough to keep a crack off the wall's own plane, yet less than the 0.012 a window frame stands
// out.
constexpr float kCrackLift = 0.004f;  // model units in front of the wall

/// A small random source of our own: the cracks come out the same on every machine.
struct CrackDice {
  // Starts as the building's seed and changes with each draw. An added, removed or reordered draw
  // therefore changes the cracks that follow it.
  uint32_t state;
  // The multiplication wraps at 32 bits, which unsigned arithmetic defines. The upper 24 bits are
  // kept because a float holds them exactly, so the largest result is 16777215 / 16777216 and 1 is
  // not reached.
  float next() {  // in [0, 1)
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) * (1.f / 16777216.f);
  }
  float between(float lo, float hi) { return lo + (hi - lo) * next(); }
};

/// A flat face of a building that cracks: a wall or a roof's slope. Its points are `origin` +
/// u `across` + v `up` for u and v within `min` and `max` (model units); `up` runs from the
/// face's bottom edge (the plinth, the eaves) to its top.
struct CrackFace {
  // `across` and `up` are unit vectors at right angles, and `across` x `up` must point out of the
  // building: it is the side the strokes face and are lifted towards.
  Vec3 origin, across, up;
  Vec2 min, max;
  Vec3 normal() const { return glm::normalize(glm::cross(across, up)); }
  Vec3 at(Vec2 p) const { return origin + across * p.x + up * p.y + normal() * kCrackLift; }
};

/// How a crack grows: where it starts on its face, where it heads (radians, 0 across, pi/2 up),
/// how many strokes and how wide its first is (model units), and the share of the building's
/// health lost at which its first and its last stroke show.
struct CrackPath {
  Vec2 start;
  float heading;
  int strokes;
  float width;
  float from, to;
};

/// One stroke of a crack from `a` to `c` on the face, `wa` wide at a and `wc` at c, shown from
/// `share` of the health lost. It runs on a little past both ends so that the bends stay closed.
void addStroke(MeshBuilder& b, const CrackFace& face, Vec2 a, Vec2 c, float wa, float wc, float share) {
  // `a` and `c` must differ, or there is no direction to normalize; `addCrack` stops before it
  // would pass a stroke shorter than 0.01. `side` is the direction turned a quarter to the left on
  // the face.
  Vec2 dir = glm::normalize(c - a), side(-dir.y, dir.x);
  Vec2 a0 = a - dir * wa * 0.5f, c0 = c + dir * wc * 0.5f;
  // The share travels in the pivot's y, which becomes `part.z` of the vertices;
  // `inTheOrderTheyShow` sorts by it.
  b.part(Part::Crack, Vec3(0, share, 0))
      .quad(face.at(a0 - side * wa * 0.5f), face.at(c0 - side * wc * 0.5f), face.at(c0 + side * wc * 0.5f),
            face.at(a0 + side * wa * 0.5f), face.normal());
}

/// A crack as a zigzag of tapering strokes, with one branch from its middle.
void addCrack(MeshBuilder& b, const CrackFace& face, CrackPath path, CrackDice& dice, bool branch) {
  Vec2 at = path.start;
  float zig = dice.next() < 0.5f ? -1.f : 1.f;
  const Vec2 inset(0.02f);
  for (int i = 0; i < path.strokes; ++i) {
    const float t0 = float(i) / float(path.strokes), t1 = float(i + 1) / float(path.strokes);
    // Spreads the strokes evenly from `from` to `to`: with seven strokes from 0.01 to 0.46 they
    // are 0.075 apart and the third shows at 0.16. The `max` avoids dividing by zero for a single
    // stroke.
    const float share = path.from + (path.to - path.from) * float(i) / float(std::max(1, path.strokes - 1));
    // Zigzag about the crack's heading, as plaster splits.
    zig = -zig;
    // Turns from the crack's overall heading and not from the last stroke's, so the zigzag keeps
    // its course and doesn't curl round.
    const float heading = path.heading + zig * dice.between(0.25f, 0.7f);
    Vec2 next = at + dice.between(0.045f, 0.08f) * Vec2(std::cos(heading), std::sin(heading));
    // Keeps the crack 0.02 inside the face so that it doesn't hang over the building's corner.
    next = glm::clamp(next, face.min + inset, face.max - inset);
    // Clamping can leave the next point on top of the last one. The rest of the strokes are then
    // dropped, so a crack may be shorter than `path.strokes` and may end before its branch.
    if (glm::distance(next, at) < 0.01f) break;  // ran into the face's edge
    // Tapers from the full width to 45 percent of it. `t1` of one stroke is `t0` of the next, so
    // the widths match where they join.
    const float wa = path.width * (1 - 0.55f * t0), wc = path.width * (1 - 0.55f * t1);
    addStroke(b, face, at, next, wa, wc, share);
    if (branch && i == path.strokes / 2) {
      const float turn = dice.next() < 0.5f ? -0.9f : 0.9f;
      // The branch leaves from this stroke's end, 0.9 radians off the crack's heading, with half
      // the strokes and a thinner start. It shows from the same share as the stroke it leaves.
      // Passing `false` keeps a branch from branching again, which ends the recursion.
      addCrack(b, face, {next, path.heading + turn, path.strokes / 2, wc * 0.85f, share, path.to}, dice,
               false);
    }
    at = next;
  }
}

/// The four walls of a building whose walls stand over `span`.
std::vector<CrackFace> wallFaces(WallSpan span) {
  std::vector<CrackFace> out;
  for (Vec3 normal : {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0)}) {
    // Up x normal gives the direction along the wall for which `across` x `up` is the outward
    // normal again: for the front wall, y x z = x.
    const Vec3 across = glm::cross(Vec3(0, 1, 0), normal);
    // The origin is at ground level in the middle of the wall, so `v` is simply the height, and
    // starting it at `span.bottom` keeps cracks off the plinth.
    out.push_back({normal * kWall, across, {0, 1, 0}, {-kWall, span.bottom}, {kWall, span.top}});
  }
  return out;
}

/// A sloped roof face from its eave `eave` up to `ridge` (points in the x-y plane at z = 0,
/// turned about y by `turn` radians), `halfLength` either side along the roof.
CrackFace slope(Vec2 eave, Vec2 ridge, float halfLength, float turn = 0, float uptoShare = 1) {
  const Mat4 r = rotationY(turn);
  const Vec3 e = Vec3(r * glm::vec4(eave.x, eave.y, 0, 1)), t = Vec3(r * glm::vec4(ridge.x, ridge.y, 0, 1));
  const float length = glm::distance(e, t);
  const Vec3 up = (t - e) / length;
  Vec3 across(r * glm::vec4(0, 0, 1, 0));                                           // along the ridge
  // Judged by the eave's horizontal offset from the y axis, which points away from the building.
  // For an eave at +x with the ridge over the middle the first cross product points inwards, so
  // `across` is turned round.
  if (glm::dot(glm::cross(across, up), e - Vec3(0, e.y, 0)) < 0) across = -across;  // facing outwards
  // A share below 1 stands for a triangular face and halves the width too. On the tower at a share
  // of 0.5 the triangle is still 0.495 x 0.5 = 0.2475 wide either side at the top of the area,
  // which is just this half width, so the rectangle fits inside it.
  const float half = halfLength * (uptoShare < 1 ? 0.5f : 1.f);
  return {e, across, up, {-half, 0}, {half, length * uptoShare}};
}

/// The faces of each kind of building that crack: the slopes of its roof as the building meshes
/// above shape them, then its walls. The roof comes first, as the first cracks do: the match's
/// camera looks down on the town and sees more of the roofs than of the walls.
std::vector<CrackFace> crackFaces(WallSpan span, std::string_view kind) {
  std::vector<CrackFace> faces;
  auto add = [&](CrackFace f) { faces.push_back(f); };
  if (kind == mesh::kHouse) {
    // Quarter turns bring the slope from the x side to the back and the front, where the house's
    // eaves are.
    for (float turn : {kPi * 0.5f, -kPi * 0.5f}) add(slope({0.52f, 0.56f}, {0, 1.0f}, 0.5f, turn));
  } else if (kind == mesh::kTower) {
    // A low pyramid: its triangles are cracked only near the middle of their eaves.
    for (int i = 0; i < 4; ++i) add(slope({0.495f, 0.86f}, {0, 1.02f}, 0.495f, kPi * 0.5f * float(i), 0.5f));
  } else if (kind == mesh::kShop) {
    // The flat roof is a face as well: `up` runs to the back, so that x cross -z points to the
    // sky. The limit of 0.46 keeps inside the slab's 0.48.
    add({{0, 0.94f, 0}, {1, 0, 0}, {0, 0, -1}, {-0.46f, -0.46f}, {0.46f, 0.46f}});
  } else if (kind == mesh::kBarn) {
    // Only the upper pair of the gambrel's four slopes.
    for (float turn : {0.f, kPi}) add(slope({0.34f, 0.82f}, {0, 1.0f}, 0.5f, turn));
  }
  for (const CrackFace& wall : wallFaces(span)) add(wall);
  return faces;
}

/// The strokes of `cracks` reordered by the share of damage they show from, first first.
MeshData inTheOrderTheyShow(MeshData cracks) {
  // Sorts triangle by triangle, each three vertices in a row. The raw copies rely on `MeshVertex`
  // being plain data and on the array adding no padding.
  std::vector<std::array<MeshVertex, 3>> strokes(cracks.vertices.size() / 3);
  std::memcpy(strokes.data(), cracks.vertices.data(), strokes.size() * sizeof(strokes[0]));
  // `part.z` holds the share. Branches are emitted in the middle of their parent crack and cracks
  // overlap in time, so the list isn't in order before this. The stable sort keeps the two
  // triangles of a stroke, which have equal shares, in sequence. Afterwards the strokes shown at a
  // given damage are a run at the front of the mesh.
  std::stable_sort(strokes.begin(), strokes.end(),
                   [](auto& a, auto& b) { return a[0].part.z < b[0].part.z; });
  std::memcpy(cracks.vertices.data(), strokes.data(), strokes.size() * sizeof(strokes[0]));
  return cracks;
}

/// Cracks over a building's walls and roof: first one on every face, from its top edge down,
/// showing with the first bites; then one more on every face, from a side inwards or from the
/// bottom up, each starting as the building weakens and growing stroke by stroke, so that every
/// bite adds to them. Two a face keep the cracks of a building to fewer triangles than the
/// building itself.
MeshData buildCracks(WallSpan span, std::string_view kind, uint32_t seed) {
  const std::vector<CrackFace> faces = crackFaces(span, kind);
  constexpr int kPerFace = 2;
  // The house has two slopes and four walls, so 2 x 6 = 12 cracks; the tower has eight faces and
  // gets 16.
  const int total = kPerFace * int(faces.size());
  CrackDice dice{seed};
  MeshBuilder b;
  b.color(kCrack);
  for (int k = 0; k < total; ++k) {
    const CrackFace& face = faces[size_t(k) % faces.size()];
    const Vec2 size = face.max - face.min;
    // Start shares are spread from 0.01 up to less than 0.56. On the house the first crack starts
    // at 0.01 and the twelfth at about 0.51.
    const float from = 0.01f + 0.55f * float(k) / float(total);
    // Taller faces get longer cracks: a house wall 0.54 high gives 4 + int(3.78) = 7 strokes. The
    // cap of 1 on the last share keeps every stroke within reach of the damage.
    CrackPath path{{0, 0}, 0, 4 + int(size.y * 7), 0.026f, from, std::min(1.f, from + 0.45f)};
    // Drawn for each crack although only those from a side use it, so the sequence of draws up to
    // here doesn't depend on the case.
    const float side = dice.next() < 0.5f ? -1.f : 1.f;
    const float middle = (face.min.x + face.max.x) * 0.5f;
    // The first round over the faces takes case 0, from the top down. In the second round even `k`
    // starts at a side and odd `k` at the bottom.
    switch (k < int(faces.size()) ? 0 : 1 + k % 2) {
      case 0:
        path.start = {middle + size.x * dice.between(-0.35f, 0.35f), face.max.y - 0.02f};
        path.heading = -kPi / 2 + dice.between(-0.5f, 0.5f);
        break;
      case 1:
        path.start = {side > 0 ? face.max.x - 0.02f : face.min.x + 0.02f,
                      face.min.y + size.y * dice.between(0.4f, 0.8f)};
        // Both headings run inwards and slightly down: pi + 0.4 goes left from the right edge,
        // -0.4 goes right from the left edge.
        path.heading = side > 0 ? kPi + 0.4f : -0.4f;
        break;
      default:
        path.start = {middle + size.x * dice.between(-0.4f, 0.4f), face.min.y + 0.02f};
        path.heading = kPi / 2 + dice.between(-0.5f, 0.5f);
        break;
    }
    addCrack(b, face, path, dice, true);
  }
  return inTheOrderTheyShow(b.finish(0));
}

// ---- Nature and props ----------------------------------------------------------------------

MeshData buildTree() {
  MeshBuilder b;
  // The trunk ends at 1.2, inside the big ball of leaves, whose underside is at 0.95.
  b.color(kWood).cylinder(Vec3(0), 0.14f, 0.09f, 1.2f, 6);
  const Color leaf{0.42f, 0.74f, 0.32f, 1};
  const Color leafDark{0.34f, 0.64f, 0.28f, 1};
  b.color(leaf, Tint::Material).ball(Vec3(0, 1.65f, 0), Vec3(0.78f, 0.7f, 0.78f), true);
  b.color(leafDark, Tint::Material).ball(Vec3(0.42f, 1.3f, 0.15f), Vec3(0.45f, 0.4f, 0.45f));
  b.color(leafDark, Tint::Material).ball(Vec3(-0.38f, 1.35f, -0.25f), Vec3(0.45f, 0.42f, 0.45f));
  b.color(leaf, Tint::Material).ball(Vec3(0.1f, 2.2f, -0.05f), Vec3(0.45f, 0.4f, 0.45f));
  return b.finish(0.85f);
}

MeshData buildBush() {
  MeshBuilder b;
  const Color leaf{0.38f, 0.7f, 0.3f, 1};
  // The ball reaches 0.04 below the ground, so the bush doesn't seem to balance on a point.
  b.color(leaf, Tint::Material).ball(Vec3(0, 0.38f, 0), Vec3(0.5f, 0.42f, 0.5f), true);
  b.color(Color{0.45f, 0.78f, 0.34f, 1}, Tint::Material)
      .ball(Vec3(0.35f, 0.28f, 0.1f), Vec3(0.3f, 0.28f, 0.3f));
  b.color(Color{0.45f, 0.78f, 0.34f, 1}, Tint::Material)
      .ball(Vec3(-0.3f, 0.26f, -0.12f), Vec3(0.3f, 0.26f, 0.3f));
  b.color(Color{1.0f, 0.55f, 0.65f, 1});
  for (Vec3 p : {Vec3(0.2f, 0.7f, 0.25f), Vec3(-0.25f, 0.6f, 0.3f), Vec3(0.05f, 0.55f, -0.42f)})
    b.box(p, Vec3(0.04f));
  return b.finish(0.6f);
}

MeshData buildLamp() {
  MeshBuilder b;
  const Color metal{0.28f, 0.34f, 0.38f, 1};
  b.color(metal, Tint::Material).cylinder(Vec3(0), 0.1f, 0.08f, 0.12f, 6);
  b.color(metal, Tint::Material).cylinder(Vec3(0, 0.12f, 0), 0.04f, 0.035f, 2.1f, 6);
  b.color(metal, Tint::Material).cylinder(Vec3(0, 2.2f, 0), 0.16f, 0.02f, 0.14f, 6);
  // The bulb fills the space from 2.04 to 2.2 under the cap, around the top of the post, and
  // widens upwards to meet it.
  b.color(Color{1.0f, 0.92f, 0.6f, 1}, Tint::Glow).cylinder(Vec3(0, 2.04f, 0), 0.09f, 0.13f, 0.16f, 6);
  return b.finish(0.2f);
}

MeshData buildCrate() {
  MeshBuilder b;
  const Color wood{0.82f, 0.62f, 0.36f, 1};
  b.color(wood, Tint::Material).box(Vec3(0, 0.4f, 0), Vec3(0.38f));
  b.color(Color{0.64f, 0.45f, 0.26f, 1});
  // The boards at top and bottom, like the posts at the sides, reach 0.4 against the crate's 0.38,
  // so they stand out as a frame.
  for (float y : {0.06f, 0.74f}) b.box(Vec3(0, y, 0), Vec3(0.4f, 0.05f, 0.4f));
  for (float s : {-1.f, 1.f}) b.box(Vec3(s * 0.34f, 0.4f, 0), Vec3(0.05f, 0.3f, 0.4f));
  return b.finish(0.5f);
}

MeshData buildBarrel() {
  MeshBuilder b;
  const Color body{0.78f, 0.45f, 0.26f, 1};
  b.color(body, Tint::Material).cylinder(Vec3(0), 0.27f, 0.27f, 0.9f, 10);
  b.color(Color{0.36f, 0.36f, 0.4f, 1});
  // Open sleeves with a radius 0.02 larger than the barrel's; the barrel itself closes the middle,
  // so they need no caps.
  for (float y : {0.12f, 0.72f}) b.cylinder(Vec3(0, y, 0), 0.29f, 0.29f, 0.07f, 10, false);
  b.color(Color{0.6f, 0.34f, 0.2f, 1}).cylinder(Vec3(0, 0.9f, 0), 0.22f, 0.22f, 0.01f, 10);
  return b.finish(0.38f);
}

MeshData buildCone() {
  MeshBuilder b;
  const Color orange{1.0f, 0.5f, 0.15f, 1};
  b.color(orange).box(Vec3(0, 0.025f, 0), Vec3(0.28f, 0.025f, 0.28f));
  b.color(orange).cylinder(Vec3(0, 0.05f, 0), 0.22f, 0.03f, 0.65f, 8);
  // The band follows the cone's taper just outside it: the cone's radius is about 0.153 at the
  // band's foot and 0.118 at its top, against 0.158 and 0.125 here.
  b.color(kWhite).cylinder(Vec3(0, 0.28f, 0), 0.158f, 0.125f, 0.12f, 8, false);
  return b.finish(0.32f);
}

MeshData buildFence() {
  MeshBuilder b;
  b.color(kWhite, Tint::Material);
  for (float x : {-0.92f, 0.f, 0.92f}) b.boxFromTo(Vec3(x - 0.05f, 0, -0.05f), Vec3(x + 0.05f, 0.6f, 0.05f));
  // The rails reach 1.0 either side, past the end posts at 0.92, so pieces set 2 units apart join
  // into one fence.
  for (float y : {0.22f, 0.46f}) b.boxFromTo(Vec3(-1.0f, y - 0.035f, -0.03f), Vec3(1.0f, y + 0.035f, 0.03f));
  return b.finish(0);
}

// ---- Ground, marks and the crown -----------------------------------------------------------

MeshData buildFlat(Part part, Color c, float y) {
  MeshBuilder b;
  b.part(part).color(c, Tint::Material);
  b.quad(Vec3(-0.5f, y, -0.5f), Vec3(0.5f, y, -0.5f), Vec3(0.5f, y, 0.5f), Vec3(-0.5f, y, 0.5f), {0, 1, 0});
  MeshData m = b.finish(0);
  // The part tells the shading; a part other than road or grass gets the plain one. The shapes are
  // unit squares, with the road's at 0.012 to keep it off the ground's plane at 0.
  m.shading = part == Part::Road ? Shading::Road : part == Part::Grass ? Shading::Grass : Shading::Plain;
  return m;
}

// Water round the ground: four strips about the dry middle, a little of which the ground's rim
// overlaps, so that the ground's pixels never pay for water under them.
MeshData buildWater() {
  MeshBuilder b;
  b.part(Part::Body).color(kWhite, Tint::Material);
  // `o` is the outer half size of a unit square and `d` that of the hole. `d` is 2 percent inside
  // the dry area to give the overlap, and the water lies at -0.03, under the ground.
  const float y = -0.03f, o = 0.5f, d = mesh::kWaterDryHalf * 0.98f;
  auto strip = [&](float x0, float z0, float x1, float z1) {
    b.quad(Vec3(x0, y, z0), Vec3(x1, y, z0), Vec3(x1, y, z1), Vec3(x0, y, z1), {0, 1, 0});
  };
  // The first two strips run the full width; the other two fill only between them, from -d to d,
  // so the corners aren't covered twice.
  strip(-o, d, o, o);
  strip(-o, -o, o, -d);
  strip(-o, -d, -d, d);
  strip(d, -d, o, d);
  MeshData m = b.finish(0);
  m.shading = Shading::Plain;
  return m;
}

MeshData buildCircle() {
  MeshBuilder b;
  b.color(kWhite, Tint::Material).ring(0.035f, 0.56f, 0.7f, 28);
  return b.finish(0);
}

MeshData buildCrown() {
  MeshBuilder b;
  const Color gold{1.0f, 0.98f, 0.92f, 1};  // the material brings the gold
  b.color(gold, Tint::Material).cylinder(Vec3(0), 0.22f, 0.24f, 0.12f, 10);
  for (int i = 0; i < 5; ++i) {
    float a = 2 * kPi * float(i) / 5;
    // The points stand at 0.19 from the axis, inside the band, and start at 0.11, just under its
    // top at 0.12, so they grow out of it.
    Vec3 at(std::sin(a) * 0.19f, 0.11f, std::cos(a) * 0.19f);
    b.color(gold, Tint::Material).cylinder(at, 0.07f, 0, 0.2f, 4);
    b.color(Color{1.0f, 0.95f, 0.7f, 1}).ball(at + Vec3(0, 0.21f, 0), Vec3(0.03f));
  }
  b.color(Color{0.9f, 0.2f, 0.3f, 1}).box(Vec3(0, 0.06f, 0.235f), Vec3(0.04f, 0.035f, 0.015f));
  b.color(Color{0.25f, 0.55f, 0.95f, 1});
  for (float s : {-1.f, 1.f}) b.box(Vec3(s * 0.17f, 0.06f, 0.17f), Vec3(0.025f, 0.025f, 0.015f));
  return b.finish(0);
}

// ---- Effects -------------------------------------------------------------------------------

MeshData buildExplosion() {
  MeshBuilder b;
  const Color colors[] = {
      {1.0f, 0.86f, 0.3f, 1}, {1.0f, 0.58f, 0.2f, 1}, {0.96f, 0.38f, 0.16f, 1}, {0.6f, 0.58f, 0.56f, 1}};
  for (int i = 0; i < 10; ++i) {
    // Steps of 2.4 radians don't line up again within ten pieces, so they scatter without a
    // visible pattern. Heights cycle through 0.15, 0.35, 0.55 and 0.75.
    float a = float(i) * 2.4f, up = 0.15f + 0.6f * float(i % 4) / 3.f;
    Vec3 c(std::cos(a) * 0.5f, up, std::sin(a) * 0.5f);
    // Each piece carries its own centre as pivot, so that it can be moved as a separate particle
    // although all are in one mesh.
    b.part(Part::Burst, c).color(colors[i % 4], i % 4 == 0 ? Tint::Glow : Tint::Fixed);
    b.ball(c, Vec3(0.32f + 0.06f * float(i % 3)));
  }
  b.part(Part::Burst, Vec3(0, 0.3f, 0))
      .color(Color{1.0f, 0.95f, 0.6f, 1}, Tint::Glow)
      .ball(Vec3(0, 0.3f, 0), Vec3(0.45f));
  return b.finish(0);
}

MeshData buildDeathParticles() {
  MeshBuilder b;
  for (int i = 0; i < 6; ++i) {
    float a = float(i) * kPi / 3.f;
    Vec3 c(std::cos(a) * 0.35f, 0.3f + 0.1f * float(i % 2), std::sin(a) * 0.35f);
    b.part(Part::Rise, c).color(Color{0.97f, 0.97f, 0.98f, 1}).ball(c, Vec3(0.2f));
  }
  const Color confetti[] = {{1.0f, 0.45f, 0.6f, 1}, {1.0f, 0.85f, 0.3f, 1}, {0.4f, 0.75f, 1.0f, 1}};
  for (int i = 0; i < 6; ++i) {
    // The extra 0.5 radians puts the confetti between the puffs, which stand at the same steps of
    // 60 degrees but further out.
    float a = float(i) * kPi / 3.f + 0.5f;
    Vec3 c(std::cos(a) * 0.22f, 0.55f, std::sin(a) * 0.22f);
    b.part(Part::Rise, c).color(confetti[i % 3], Tint::Glow).box(c, Vec3(0.06f));
  }
  return b.finish(0);
}

MeshData buildUnknown() {
  MeshBuilder b;
  b.color(Color{0.6f, 0.6f, 0.62f, 1}, Tint::Material).box(Vec3(0), Vec3(0.5f));
  return b.finish(0);
}

using Maker = std::function<MeshData()>;

// Built once, on the first call. `std::less<>` lets `find` take a `string_view` without making a
// string of it. The makers run only when called, so filling the table builds no mesh.
const std::map<std::string, Maker, std::less<>>& makers() {
  static const std::map<std::string, Maker, std::less<>> table = {
      {mesh::kAnimalBear, [] { return buildAnimal(species(mesh::kAnimalBear)); }},
      {mesh::kAnimalFox, [] { return buildAnimal(species(mesh::kAnimalFox)); }},
      {mesh::kAnimalPig, [] { return buildAnimal(species(mesh::kAnimalPig)); }},
      {mesh::kAnimalCat, [] { return buildAnimal(species(mesh::kAnimalCat)); }},
      {mesh::kAnimalDog, [] { return buildAnimal(species(mesh::kAnimalDog)); }},
      {mesh::kAnimalBunny, [] { return buildAnimal(species(mesh::kAnimalBunny)); }},
      {mesh::kVillager, buildVillager},
      {mesh::kCrown, buildCrown},
      {mesh::kCircle, buildCircle},
      {mesh::kGround, [] { return buildFlat(Part::Grass, kWhite, 0); }},
      {mesh::kRoad, [] { return buildFlat(Part::Road, kWhite, 0.012f); }},
      {mesh::kWater, buildWater},
      {mesh::kHouse, buildHouse},
      {mesh::kShop, buildShop},
      {mesh::kTower, buildTower},
      {mesh::kBarn, buildBarn},
      {mesh::kTree, buildTree},
      {mesh::kBush, buildBush},
      {mesh::kLamp, buildLamp},
      {mesh::kCrate, buildCrate},
      {mesh::kBarrel, buildBarrel},
      {mesh::kCone, buildCone},
      {mesh::kFence, buildFence},
      {mesh::kExplosion, buildExplosion},
      {mesh::kDeathParticles, buildDeathParticles},
  };
  return table;
}

// Each entry pairs a building's wall span with its kind, which must be one `crackFaces` knows for
// the roof to crack too, and a fixed seed, so a kind of building has the same cracks each time.
const std::map<std::string, Maker, std::less<>>& crackMakers() {
  static const std::map<std::string, Maker, std::less<>> table = {
      {mesh::kHouse, [] { return buildCracks(kHouseWalls, mesh::kHouse, 11); }},
      {mesh::kShop, [] { return buildCracks(kShopWalls, mesh::kShop, 23); }},
      {mesh::kTower, [] { return buildCracks(kTowerWalls, mesh::kTower, 37); }},
      {mesh::kBarn, [] { return buildCracks(kBarnWalls, mesh::kBarn, 41); }},
  };
  return table;
}

}  // namespace

// A name without cracks gives a mesh with no vertices, not an error.
MeshData buildCracksOf(std::string_view name) {
  auto it = crackMakers().find(name);
  return it != crackMakers().end() ? it->second() : MeshData{};
}

// An unknown name still gives something to draw, the grey cube; `known` tells the two apart and
// may be null if the caller doesn't care.
MeshData buildMesh(std::string_view name, bool* known) {
  auto it = makers().find(name);
  if (known) *known = it != makers().end();
  return it != makers().end() ? it->second() : buildUnknown();
}

// Collected once, in alphabetical order as the map keeps them. The list lives until the program
// ends, so the reference may be kept. Neither the cracks nor the cube for unknown names are in it.
const std::vector<std::string>& libraryMeshNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (auto& [name, maker] : makers()) out.push_back(name);
    return out;
  }();
  return names;
}

// Goes by the name alone: a name starting with "animal." counts even if the library has no such
// mesh.
bool isPosedBody(std::string_view name) {
  return name.starts_with("animal.") || name == mesh::kVillager;
}

bool isEffect(std::string_view name) {
  return name.starts_with("fx.");
}

}  // namespace mt::desktop
