/*
 * Draws the 3D scene as batches of mesh instances, with one shader program per kind of surface and
 * an extra one for lit meshes with moving parts. init() builds the programs and uploads the
 * library's meshes, and must succeed before warmUp() or draw(). Each draw() collects the visible
 * instances into list_, uploads meshes new to the catalog, sets the uniforms, then draws solid
 * things, shadows, see-through things and outlines in that order. Catalog indices also index
 * meshes_. using_ mirrors the bound program, so code that binds one directly must update it.
 */
#include "desktop/ScenePass.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/MeshLibrary.h"

namespace mt::desktop {

namespace {

// One vertex shader and one fragment shader, built once per kind of shading (a SHADING_*
// define picks the fragment's work), and once more for lit meshes with moving parts (MOVING:
// limbs and effect particles; the still meshes skip that work on every vertex). A software rasteriser runs
// every branch of a fragment shader for every pixel, so each program holds only what its surfaces need.
// What is the same at every corner of a drawn face is flat (a software rasteriser then does not
// interpolate it per pixel): an instance's alpha and size, and the light of the flat surfaces,
// whose faces have one normal. Faceted meshes carry their fog in the colour, which varies.
const char* kVaryings = R"(
#if defined(SHADING_LIT)
#define VARYING_COLOR smooth
#else
#define VARYING_COLOR flat
#endif
)";

// What every vertex program reads: a mesh corner, and its instance's placement, colour and
// animation (see DrawList.h).
const char* kVertexInputs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aPart;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iAnim;
uniform mat4 uViewProj;
)";

// Works out a corner's place, colour and light. Dividing the normal by the squared column lengths
// before applying the model matrix keeps it right under uneven scaling: with a scale of 2 along x,
// its x part becomes 2 / 4 = 1/2, as the inverse transpose would give. One variant number picks
// several colours: 45 takes accent 45 % 8 = 5, skin (45 / 8) % 4 = 1 and hair (45 / 32) % 4 = 1.
// vLocal passes on the corner before any movement, which the road and shadow shading measure from.
const char* kVertex = R"(
uniform float uTime;
uniform vec3 uAccent[8];
uniform vec3 uSkin[4];
uniform vec3 uHair[4];
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFog;
uniform vec2 uFogRange;
VARYING_COLOR out vec3 vColor;
flat out vec3 vLight;
flat out float vAlpha;
out vec3 vWorld;
out vec2 vLocal;
flat out vec2 vSize;

mat3 rotX(float a) { float c = cos(a), s = sin(a); return mat3(1.0, 0.0, 0.0, 0.0, c, s, 0.0, -s, c); }
mat3 rotY(float a) { float c = cos(a), s = sin(a); return mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c); }

void main() {
  int part = int(aPart.x + 0.5);
  vec3 p = aPos;
  vec3 n = aNormal;
  int variant = int(iAnim.w + 0.5);
  float alpha = iColor.a;
#if defined(MOVING)
  vec3 pivot = aPart.yzw;
  float phase = iAnim.x, walk = iAnim.y, age = iAnim.z;
  float swing = sin(phase) * walk;
  float idle = uTime * 2.0 + float(variant) * 0.37;
  // Limbs swing about their pivots: legs in opposite pairs, arms against the legs.
  mat3 r = mat3(1.0);
  if (part >= 1 && part <= 4) r = rotX(((part == 1 || part == 4) ? 1.0 : -1.0) * swing * 0.55);
  else if (part == 7 || part == 8) r = rotX((part == 7 ? -1.0 : 1.0) * swing * 0.8);
  else if (part == 5) r = rotX(sin(phase * 2.0) * 0.07 * walk + sin(idle) * 0.03);
  else if (part == 6) r = rotY(sin(idle * 3.0 + phase) * (0.35 + 0.25 * walk));
  else if (part == 9) r = rotX(sin(idle * 1.3) * 0.08 - swing * 0.15);
  p = pivot + r * (p - pivot);
  n = r * n;
  // Effect particles fly out from the centre by the effect's age and fade.
  if (part == 10 || part == 11) {
    float a = clamp(age, 0.0, 1.0);
    float spread = 1.0 - pow(1.0 - a, 3.0);
    vec3 offset = p - pivot;
    if (part == 10) {
      float size = a < 0.12 ? mix(0.3, 1.25, a / 0.12) : mix(1.25, 0.1, (a - 0.12) / 0.88);
      p = pivot * (0.5 + 2.4 * spread) + vec3(0.0, 0.8 * a, 0.0) + offset * size;
    } else {
      p = pivot * (0.6 + 1.4 * spread) + vec3(0.0, 1.6 * spread, 0.0) + offset * mix(1.0, 0.2, a);
    }
    alpha *= 1.0 - a * a;
  }
#endif
  // A crack shows once the damage (iAnim.z) reaches its share (pivot.y); until then its corners
  // meet in one point, which draws nothing.
  if (part == 15 && aPart.z > iAnim.z) p = vec3(0.0);
  mat4 model = mat4(iM0, iM1, iM2, iM3);
  vec4 world = model * vec4(p, 1.0);
  vec3 s2 = max(vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz)), vec3(1e-8));
  int tint = int(aColor.a + 0.5);
  vec3 c = aColor.rgb;
  if (tint == 1) c *= iColor.rgb;
  else if (tint == 2) c *= uAccent[variant % 8];
  else if (tint == 3) c *= mix(iColor.rgb, vec3(1.0), 0.55);
  else if (tint == 4) c *= uSkin[(variant / 8) % 4];
  else if (tint == 5) c *= uHair[(variant / 32) % 4];
  // Wrapped light: faces turned from the sun still get some, as on a bright day. Glowing parts
  // are not lit at all.
  vec3 light = vec3(1.0);
  if (tint != 6) {
    vec3 wn = normalize(mat3(model) * (n / s2));
    float diffuse = clamp(dot(wn, uSunDir) * 0.5 + 0.5, 0.0, 1.0);
    light = mix(uGroundAmbient, uSkyAmbient, wn.y * 0.5 + 0.5) + uSun * diffuse;
  }
  // Crossing roads lie at slightly different heights, so that one wins cleanly.
  if (part == 12) world.y += float(variant % 16) * 0.0015;
#if defined(SHADING_LIT)
  float fog = clamp((length(world.xyz - uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  vColor = mix(c * light, uFog, fog * fog);
#else
  vColor = c;
#endif
  vLight = light;
  vAlpha = alpha;
  vWorld = world.xyz;
  vLocal = aPos.xz;
  vSize = vec2(sqrt(s2.x), sqrt(s2.z));
  gl_Position = uViewProj * world;
}
)";

// Roads multiply the local position by the instance's size to measure in world units, so pavement
// and dashes keep their size on any road: one 8 wide has pavement where the distance from the
// centre line exceeds 3.4. The flower threshold 838861 is a twentieth of the hash's 2^24 values.
// Of an accepted hash, the low 8 bits shift the flower by up to 0.15 from the cell's middle and
// the next 4 choose the petals; with a radius of 0.15 it stays inside its cell, so no neighbouring
// cell needs looking at.
const char* kFragment = R"(
VARYING_COLOR in vec3 vColor;
flat in vec3 vLight;
flat in float vAlpha;
in vec3 vWorld;
in vec2 vLocal;
flat in vec2 vSize;
uniform vec3 uEye;
uniform vec3 uFog;
uniform vec2 uFogRange;
out vec4 fragColor;

#if defined(SHADING_GRASS)
// A cell of the lawn to 24 well-mixed bits: integer multiplies and shifts cost a software
// rasteriser a fraction of what a sine does.
uint cellHash(vec2 cell) {
  uvec2 q = uvec2(ivec2(cell));
  uint h = q.x * 0x9e3779b1u + q.y * 0x7feb352du;
  h = (h ^ (h >> 15)) * 0x846ca68bu;
  return (h ^ (h >> 16)) >> 8;
}
#endif

void main() {
#if defined(SHADING_LIT)
  fragColor = vec4(vColor, vAlpha);
#elif defined(SHADING_BLOB)
  float d = length(vLocal);
  fragColor = vec4(0.05, 0.08, 0.12, (1.0 - smoothstep(0.3, 1.0, d)) * 0.3 * vAlpha);
#else
  vec3 c = vColor;
#if defined(SHADING_ROAD)
  // Pavement along both long edges, a dashed centre line.
  vec2 L = vLocal * vSize;
  bool alongZ = vSize.y >= vSize.x;
  float across = alongZ ? L.x : L.y;
  float along = alongZ ? L.y : L.x;
  float width = alongZ ? vSize.x : vSize.y;
  float edge = width * 0.5 - abs(across);
  if (edge < 0.6) c = edge < 0.12 ? vec3(0.72, 0.71, 0.7) : vec3(0.88, 0.86, 0.82);
  else if (abs(across) < 0.1 && fract(along * 0.3) < 0.5) c = vec3(1.0, 0.92, 0.5);
#elif defined(SHADING_GRASS)
  // Soft mown stripes with a little unevenness.
  float stripe = mod(floor(vWorld.x / 4.0), 2.0);
  c *= 0.96 + 0.04 * stripe + 0.025 * float(cellHash(floor(vWorld.xz / 2.0))) * (1.0 / 16777216.0);
  // A few flowers dotted over the lawn: one cell in twenty has one, placed and coloured by its hash.
  vec2 fcell = floor(vWorld.xz * 1.3);
  uint h = cellHash(fcell + vec2(1013.0, 3079.0));
  if (h < 838861u) {
    vec2 centre = fcell + 0.5 + vec2(float(h & 15u), float((h >> 4) & 15u)) * (0.3 / 15.0) - 0.15;
    float r = length(vWorld.xz * 1.3 - centre);
    uint tone = (h >> 8) & 15u;
    vec3 petal = tone < 5u ? vec3(1.0, 0.55, 0.7) : (tone < 10u ? vec3(1.0, 0.9, 0.35) : vec3(1.0));
    if (r < 0.15) c = r < 0.055 ? vec3(1.0, 0.78, 0.2) : petal;
  }
#endif
  float dist = length(vWorld - uEye);
  float fog = clamp((dist - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(mix(c * vLight, uFog, fog * fog), vAlpha);
#endif
}
)";

// The outline of a see-through mesh: each edge is a strip whose corners are pushed apart on the
// screen to a width in pixels, so that it reads at any distance (wide lines are not to be had
// on every GL ES 3 driver). Where the faces at an edge both turn away from the eye, the edge is
// a hidden one and drawn fainter. See MeshEdges.h for what the corners carry.
const char* kEdgeVertex = R"(
uniform vec3 uEye;
uniform vec2 uViewport;
uniform float uEdgeWidth;
flat out float vAlpha;
flat out float vHalf;
out float vAcross;

void main() {
  mat4 model = mat4(iM0, iM1, iM2, iM3);
  vec3 here = (model * vec4(aPos, 1.0)).xyz;
  vec3 s2 = max(vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz)), vec3(1e-8));
  vec3 toEye = uEye - here;
  bool front = dot(mat3(model) * (aColor.rgb / s2), toEye) > 0.0 || dot(mat3(model) * (aPart.yzw / s2), toEye) > 0.0;
  vAlpha = clamp(iColor.a * (front ? 2.4 : 0.7), 0.0, 1.0);
  vec4 a = uViewProj * vec4(here, 1.0);
  vec4 b = uViewProj * (model * vec4(aNormal, 1.0));
  // An end behind the eye cannot be projected: it is moved along the edge to just in front.
  const float nearW = 0.05;
  if (a.w < nearW && b.w > nearW) a = mix(a, b, (nearW - a.w) / (b.w - a.w));
  vec2 pa = a.xy / a.w * uViewport * 0.5, pb = b.xy / b.w * uViewport * 0.5;
  vec2 along = pb - pa;
  along = dot(along, along) > 1e-6 ? normalize(along) : vec2(1.0, 0.0);
  if (aPart.x > 0.5) along = -along;  // from the first end to the second at both ends
  vec2 side = vec2(-along.y, along.x);
  float outward = aPart.x > 0.5 ? 1.0 : -1.0;
  vHalf = uEdgeWidth * 0.5 + 0.5;  // half a pixel more for the soft rim
  vAcross = aColor.a * vHalf;
  vec2 offset = (side * aColor.a + along * outward) * vHalf;
  a.xy += offset * 2.0 / uViewport * a.w;
  // A hair towards the eye, so that an edge on the ground is not lost in it.
  a.z -= 0.0005 * a.w;
  gl_Position = a;
}
)";

// The strip is solid in the middle and fades over its last pixel. For a width of 3, vHalf is 2:
// alpha is full up to 1 pixel from the centre, half at 1.5 and zero at 2.
const char* kEdgeFragment = R"(
flat in float vAlpha;
flat in float vHalf;
in float vAcross;
out vec4 fragColor;

void main() {
  fragColor = vec4(0.16, 0.19, 0.3, vAlpha * clamp(vHalf - abs(vAcross), 0.0, 1.0));
}
)";

// The length must agree with uAccent[8] and the variant % 8 in kVertex, and with the count
// setUniforms() uploads.
const Vec3 kAccent[8] = {{0.92f, 0.38f, 0.33f}, {0.36f, 0.6f, 0.9f},   {0.25f, 0.72f, 0.68f},
                         {0.98f, 0.76f, 0.25f}, {0.62f, 0.45f, 0.82f}, {0.98f, 0.58f, 0.28f},
                         {0.95f, 0.5f, 0.66f},  {0.45f, 0.75f, 0.38f}};
// The skin and hair tables are tied in the same way to the 4 entries and the % 4 in kVertex.
const Vec3 kSkin[4] = {
    {1.0f, 0.86f, 0.74f}, {0.94f, 0.75f, 0.6f}, {0.78f, 0.56f, 0.42f}, {0.55f, 0.38f, 0.28f}};
const Vec3 kHair[4] = {
    {0.36f, 0.22f, 0.12f}, {0.14f, 0.12f, 0.12f}, {0.9f, 0.7f, 0.32f}, {0.66f, 0.32f, 0.16f}};

}  // namespace

// The GL context that made these objects must still be current here.
ScenePass::~ScenePass() {
  for (GpuMesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    glDeleteBuffers(1, &m.instances);
  }
  for (GLuint p : programs_)
    if (p) glDeleteProgram(p);
}

// Programs are stored by the number of their Shading value, which use() relies on, so this table
// must keep that order. The empty entry is the edge program, which has shaders of its own; the
// last is the moving variant of the lit one. Each define goes ahead of the shared text because
// kVaryings already tests it.
bool ScenePass::init(std::string& error) {
  const char* defines[kPrograms] = {"#define SHADING_LIT\n",
                                    "#define SHADING_PLAIN\n",
                                    "#define SHADING_ROAD\n",
                                    "#define SHADING_GRASS\n",
                                    "#define SHADING_BLOB\n",
                                    "",
                                    "#define SHADING_LIT\n#define MOVING\n"};
  for (int i = 0; i < kPrograms; ++i) {
    const bool edge = i == int(Shading::Edge);
    GLuint p =
        gl::buildProgram(edge ? std::string(kVertexInputs) + kEdgeVertex
                              : std::string(defines[i]) + kVaryings + kVertexInputs + kVertex,
                         edge ? kEdgeFragment : std::string(defines[i]) + kVaryings + kFragment, error);
    // Programs built before the failure stay in programs_ for the destructor to delete.
    if (!p) return false;
    programs_[i] = p;
    // A uniform that a program does not use gets location -1, which glUniform calls ignore;
    // setUniforms() can therefore treat all programs alike.
    auto loc = [&](const char* n) { return glGetUniformLocation(p, n); };
    uniforms_[i] = {loc("uViewProj"),   loc("uTime"),          loc("uAccent"), loc("uSkin"),
                    loc("uHair"),       loc("uEye"),           loc("uSunDir"), loc("uSun"),
                    loc("uSkyAmbient"), loc("uGroundAmbient"), loc("uFog"),    loc("uFogRange"),
                    loc("uViewport"),   loc("uEdgeWidth")};
  }
  // Naming the library's meshes now lets the uploadNew() below send them to the GPU before the
  // first frame instead of during one.
  for (const std::string& name : libraryMeshNames()) catalog_.index(name);
  MeshBuilder b;
  // A square round the soft disc, which fades out at its rim: two triangles to set up, not sixteen.
  b.part(Part::Blob)
      .color(Color{0, 0, 0, 1})
      .quad(Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1), {0, 1, 0});
  MeshData blob = b.finish(0);
  // The blob shading measures distance from the local origin and is fully clear at 1, which is why
  // the square reaches exactly from -1 to 1.
  blob.shading = Shading::Blob;
  blob_ = catalog_.add("(shadow)", std::move(blob));
  uploadNew();
  return true;
}

// Gives each mesh the catalog has newly taken in a vertex array and three buffers: corners,
// indices and instances. The instance buffer gets no storage here; drawBatch() allocates it when
// it first needs room.
void ScenePass::uploadNew() {
  for (auto& [index, data] : catalog_.takeNew()) {
    // An index may lie past the end of the list, so it grows to reach it; index 7 needs 8 entries.
    if (meshes_.size() <= size_t(index)) meshes_.resize(size_t(index) + 1);
    GpuMesh& m = meshes_[size_t(index)];
    IndexedMesh indexed = indexCorners(data.vertices);
    m.shownFrom.clear();
    // Corners come in threes, one triangle after another. Each crack triangle adds the damage at
    // which it appears, read from its first corner, and indicesToDraw() searches this list, so
    // cracks have to be listed in ascending order of that value.
    for (size_t v = 0; v + 2 < data.vertices.size(); v += 3)
      if (int(data.vertices[v].part.x + 0.5f) == int(Part::Crack))
        m.shownFrom.push_back(data.vertices[v].part.z);
    m.indexCount = int(indexed.indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vertices);
    glGenBuffers(1, &m.indices);
    glGenBuffers(1, &m.instances);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(indexed.corners.size() * sizeof(MeshVertex)),
                 indexed.corners.data(), GL_STATIC_DRAW);
    // The vertex array remembers the index buffer bound while it is itself bound, so this has to
    // come after glBindVertexArray.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexed.indices.size() * sizeof(uint32_t)),
                 indexed.indices.data(), GL_STATIC_DRAW);
    // glVertexAttribPointer records whichever array buffer is bound at the time of the call. The
    // corner attributes must therefore be set before m.instances is bound below, and the instance
    // attributes after.
    auto attrib = [](GLuint at, int size, size_t stride, size_t offset) {
      glEnableVertexAttribArray(at);
      glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, GLsizei(stride),
                            reinterpret_cast<const void*>(offset));
    };
    attrib(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    attrib(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    attrib(2, 4, sizeof(MeshVertex), offsetof(MeshVertex, color));
    attrib(3, 4, sizeof(MeshVertex), offsetof(MeshVertex, part));
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // An instance is read as six vec4s: four matrix columns, the colour and the animation, at
    // locations 4 to 9 as declared in kVertexInputs. The divisor of 1 advances them once per
    // instance instead of once per corner.
    for (GLuint i = 0; i < 6; ++i) {
      attrib(4 + i, 4, sizeof(Instance), i * sizeof(glm::vec4));
      glVertexAttribDivisor(4 + i, 1);
    }
    // With no vertex array bound, later index buffer bindings cannot alter this mesh's.
    glBindVertexArray(0);
  }
}

// Copies the instances into the mesh's own buffer and draws them with one call, using whatever
// program and state the caller has set. Drawing the same mesh again in a frame, say solid and then
// faded, may overwrite the buffer, since GL carries out uploads and draws in order.
void ScenePass::drawBatch(GpuMesh& m, const Instance* data, size_t count, RenderStats& stats) {
  if (count == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, m.instances);
  if (count > m.instanceCapacity) {
    // At least doubling keeps reallocations rare as a batch grows: a capacity of 10 becomes 20 for
    // 11 instances, but 50 for 50. The buffer keeps its name, so the attributes set in uploadNew()
    // still point at it.
    m.instanceCapacity = std::max(count, m.instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.instanceCapacity * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(Instance)), data);
  glBindVertexArray(m.vao);
  const int indices = indicesToDraw(m, data, count);
  glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, GLsizei(count));
  ++stats.drawCalls;
  stats.instances += int(count);
  stats.triangles += long(count) * (indices / 3);
}

// Trims a batch of cracks to the triangles that at least one instance shows. This applies only
// where every triangle is a crack; other meshes are drawn whole. The most damaged instance
// decides: with thresholds 0.2, 0.5, 0.5 and 0.8 and a damage of 0.5, three triangles or 9 indices
// are drawn. Less damaged instances in the batch still hide their extra cracks in kVertex. A
// threshold equal to the damage counts as shown in both places, and the two tests must stay in
// step.
int ScenePass::indicesToDraw(const GpuMesh& m, const Instance* data, size_t count) {
  if (m.shownFrom.size() * 3 != size_t(m.indexCount)) return m.indexCount;
  float most = 0;
  for (size_t i = 0; i < count; ++i) most = std::max(most, data[i].anim.z);
  const auto shown = std::upper_bound(m.shownFrom.begin(), m.shownFrom.end(), most) - m.shownFrom.begin();
  return int(shown) * 3;
}

// Uniform values belong to a program, not to the context, so the frame's values are set in every
// program in turn.
void ScenePass::setUniforms(const CameraView& view, double now) {
  Vec3 sunDir = glm::normalize(Vec3(-0.4f, 1.0f, -0.45f));
  Vec3 fog = glm::mix(Vec3(view.background.r, view.background.g, view.background.b), Vec3(1), 0.25f);
  for (int i = 0; i < kPrograms; ++i) {
    const Uniforms& u = uniforms_[i];
    glUseProgram(programs_[i]);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    // Wrapping the time keeps it small enough for a float to hold fine steps, about 0.00006 s near
    // 1000; without it the idle motions would turn jerky in a long game.
    glUniform1f(u.time, float(std::fmod(now, 1000.0)));
    glUniform3fv(u.accent, 8, glm::value_ptr(kAccent[0]));
    glUniform3fv(u.skin, 4, glm::value_ptr(kSkin[0]));
    glUniform3fv(u.hair, 4, glm::value_ptr(kHair[0]));
    glUniform3fv(u.eye, 1, glm::value_ptr(view.eye));
    glUniform3fv(u.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3f(u.sun, 0.56f, 0.53f, 0.47f);
    glUniform3f(u.skyAmbient, 0.55f, 0.58f, 0.65f);
    glUniform3f(u.groundAmbient, 0.44f, 0.41f, 0.37f);
    glUniform3fv(u.fog, 1, glm::value_ptr(fog));
    // Fog is complete at 0.6 of the far plane but never nearer than 90: a far plane of 200 gives
    // 120, one of 100 gives 90. Staying above the start at 45 also keeps the shaders from dividing
    // by zero.
    glUniform2f(u.fogRange, 45.f, std::max(90.f, view.farPlane * 0.6f));
    glUniform2f(u.viewport, float(view.width), float(view.height));
    glUniform1f(u.edgeWidth, edgeWidth(view));
  }
  // The loop leaves the last program bound, and use() has to know that.
  using_ = kPrograms - 1;
}

float ScenePass::edgeWidth(const CameraView& view) {
  return std::max(1.5f, float(std::min(view.width, view.height)) / 200.f);
}

// Chooses the program for a mesh and skips the call when it is already bound. Only lit meshes have
// a moving variant; for other shadings the enum value is the program's index.
void ScenePass::use(const MeshInfo& mesh) {
  int program = mesh.shading == Shading::Lit && mesh.moves ? kMoving : int(mesh.shading);
  if (program == using_) return;
  using_ = program;
  glUseProgram(programs_[using_]);
}

// Sets every switch the solid pass depends on instead of assuming what earlier drawing left
// behind.
void ScenePass::solidState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Our meshes wind their faces clockwise as seen from outside in the left-handed world.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void ScenePass::seeThroughState() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
}

// Negative offsets pull the depth towards the eye, so a shadow lying on the ground passes the
// depth test instead of flickering against it. Its place on the screen does not change.
void ScenePass::shadowOffset(bool on) {
  if (on) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

// Goes through the state combinations draw() uses: solid, see-through, see-through without culling
// for the outlines, and see-through with the offset for the shadows. A new combination in draw()
// belongs here as well. The shadow square serves every program because all meshes share one vertex
// layout; init() must have uploaded it.
void ScenePass::warmUp() {
  const Instance one{Mat4(1), glm::vec4(1), glm::vec4(0)};
  RenderStats ignored;
  auto everyProgram = [&] {
    for (GLuint p : programs_) {
      glUseProgram(p);
      drawBatch(meshes_[size_t(blob_)], &one, 1, ignored);
    }
  };
  solidState();
  everyProgram();
  seeThroughState();
  everyProgram();
  glDisable(GL_CULL_FACE);
  everyProgram();
  glEnable(GL_CULL_FACE);
  shadowOffset(true);
  everyProgram();
  shadowOffset(false);
  // glClear obeys the depth mask, so leaving it off would keep the depth buffer from being
  // cleared.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
  // No program is bound now; -1 matches none, so the next use() is sure to bind one.
  using_ = -1;
}

void ScenePass::draw(Runtime& runtime, const CameraView& view, MotionHistory* history, RenderStats& stats) {
  builder_.collect(runtime, view, history, catalog_, list_);
  // This has to precede any drawing, as the list may hold indices that meshes_ does not reach yet.
  uploadNew();  // meshes first named this frame
  setUniforms(view, runtime.time());

  solidState();
  // What stands on the ground first, nearest first, then the roads, the lawn and the lake under
  // them: the pixels behind a building or a villager are then never shaded.
  for (Shading shading : {Shading::Lit, Shading::Road, Shading::Grass, Shading::Plain})
    for (int i : list_.nearFirst)
      if (catalog_.info(i).shading == shading) {
        // Near-first order can alternate still and moving lit meshes, so the program is chosen for
        // each mesh rather than once per shading.
        use(catalog_.info(i));
        drawBatch(meshes_[size_t(i)], list_.opaque[size_t(i)].data(), list_.opaque[size_t(i)].size(), stats);
      }

  // Soft shadows on the ground, then see-through things from far to near, mesh by mesh.
  seeThroughState();
  // Shadows are drawn while only solid things are in the picture, so see-through things blend over
  // them. The offset is switched off straight after so that it does not shift the depth of what
  // follows.
  shadowOffset(true);
  use(catalog_.info(blob_));
  drawBatch(meshes_[size_t(blob_)], list_.shadows.data(), list_.shadows.size(), stats);
  shadowOffset(false);

  for (auto& [mesh, instances] : list_.clear) {
    use(catalog_.info(mesh));
    drawBatch(meshes_[size_t(mesh)], instances.data(), instances.size(), stats);
  }
  // Outlines over the faded things: a strip is widened on the screen, so it may face either way.
  if (!list_.outlines.empty()) {
    glDisable(GL_CULL_FACE);
    for (auto& [mesh, instances] : list_.outlines) {
      use(catalog_.info(mesh));
      drawBatch(meshes_[size_t(mesh)], instances.data(), instances.size(), stats);
    }
    glEnable(GL_CULL_FACE);
  }
  // Depth writing and blending go back to their solid settings for whatever draws next; the
  // viewport, culling and depth test are left as they are.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace mt::desktop
