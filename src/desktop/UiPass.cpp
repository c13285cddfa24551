/*
 * Draws the UI as one stream of quads whose shapes and glyphs are worked out per pixel from
 * distances. build walks the collected items and fills three lists: the vertices, the runs of
 * neighbouring quads that share a shader program, and the triangles that opaque boxes cover.
 * occlude then writes the covered places into the depth buffer ahead of the scene, and submit
 * draws the runs over the finished picture. init must have succeeded before either draws, and both
 * read what the latest build left. Text goes through a layout cache that build closes at its end.
 */
#include "desktop/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "desktop/AdOverlay.h"
#include "desktop/TextContrast.h"
#include "desktop/TextFit.h"
#include "desktop/UiLayout.h"

namespace mt::desktop {

namespace {

/// Puts this frame's vertices into the bound array buffer, growing it (at least doubling) only
/// when they no longer fit.
template <class T>
void streamVertices(const std::vector<T>& vertices, size_t& capacity) {
  // `capacity` counts elements, not bytes, and belongs to the buffer bound now. With room for 100,
  // 120 vertices allocate 200, while 250 allocate exactly 250. Allocating with no data drops the
  // old contents, which are rewritten in full below.
  if (vertices.size() > capacity) {
    capacity = std::max(vertices.size(), capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity * sizeof(T)), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(T)), vertices.data());
}

// aLocal is the offset from the quad's centre in window pixels, so distances in the fragment
// shader are pixels too. For shapes, aShape is kind, half width, half height and corner radius,
// and aFill is fill mode, amount and direction. For glyphs, aShape is 10 and the edge colour, and
// aFill is pixels per atlas texel, edge width and boldness. For markers the sides start where
// tangents from the tip touch the head: cos(th) = 0.62 / 0.99, about 51 degrees either side of the
// direction.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aFill;
layout(location = 5) in vec2 aUv;
uniform vec2 uViewport;
// A quad's colour, shape and fill are the same at its four corners: flat, they cost a software
// rasteriser nothing per pixel.
out vec2 vLocal;
flat out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
out vec2 vUv;
#if defined(MARKERS)
flat out vec4 vSides;
#endif
void main() {
  vLocal = aLocal;
  vColor = aColor;
  vShape = aShape;
  vFill = aFill;
  vUv = aUv;
#if defined(MARKERS)
  // Where the sides of a marker's point leave its round head: the same for the whole quad.
  vec2 dir = aFill.zw;
  float m = min(aShape.y, aShape.z);
  float r = m * 0.62;
  float th = acos(r / length(dir * m * 0.99));
  vec2 side = vec2(-dir.y, dir.x);
  vSides = vec4(r * (cos(th) * dir + sin(th) * side), r * (cos(th) * dir - sin(th) * side));
#endif
  gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// `d` is the signed distance to the shape's edge, negative inside, and alpha is 0.5 - d clamped:
// full half a pixel inside, nothing half a pixel outside. The quad must therefore reach past a
// curved shape. A horizontal fill of 0.25 on a box 80 wide keeps the leftmost 20 pixels. A radial
// fill is compiled only into the program with neither KIND nor BOXES, since its angle runs
// clockwise from the top. A glyph's atlas value of 0.5 is its outline, higher values being inside.
const char* kFragment = R"(
in vec2 vLocal;
flat in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
in vec2 vUv;
#if defined(MARKERS)
flat in vec4 vSides;
#endif
uniform sampler2D uAtlas;
out vec4 fragColor;

float sdBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  vec2 q0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 q1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 q2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(q0, q0), s * (v0.x * e0.y - v0.y * e0.x)), vec2(dot(q1, q1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(q2, q2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
float sdStar(vec2 p, float r, float inner) {
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-0.809016994, -0.587785252);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

void main() {
#if defined(KIND)
  const int kind = KIND;  // a program for one shape: the others' code is left out
#else
  int kind = int(vShape.x + 0.5);
#endif
  vec2 p = vLocal;
  vec2 half_ = vShape.yz;
  float m = min(half_.x, half_.y);
#if defined(GLYPHS)
  float dist = (texture(uAtlas, vUv).r - 0.5) * 255.0 / 25.6;
  float px = dist * vFill.x + vFill.z;
  float a = clamp(px + 0.5, 0.0, 1.0);
  if (vFill.y > 0.0) {
    float o = clamp(px + 0.5 + vFill.y, 0.0, 1.0);
    // The edge's colour comes with the glyph (textEdge), worked out once for the whole label.
    fragColor = vec4(mix(vShape.yzw, vColor.rgb, a), vColor.a * o);
  } else {
    fragColor = vec4(vColor.rgb, vColor.a * a);
  }
#else
  // Fill amount: cut from the left, or clockwise from the top.
  if (vFill.x > 0.5 && vFill.x < 1.5 && (p.x + half_.x) / (2.0 * half_.x) > vFill.y) discard;
  vec3 color = vColor.rgb;
#if defined(BOXES)
  float d = sdBox(p, half_, kind == 1 ? min(vShape.w, m) : 0.0);
#else
#if !defined(KIND)
  if (vFill.x > 1.5) {
    float ang = atan(p.x, p.y);
    if (ang < 0.0) ang += 6.2831853;
    if (ang / 6.2831853 > vFill.y) discard;
  }
#endif
  float d;
  if (kind == 0) d = sdBox(p, half_, 0.0);
  else if (kind == 1) d = sdBox(p, half_, min(vShape.w, m));
  else if (kind == 2) d = (length(p / half_) - 1.0) * m;
  else if (kind == 3) d = abs(length(p) - m * 0.88) - m * 0.12;
  else if (kind == 4) {
    // A marker: a round head with a point towards where it stands from the screen centre.
    float r = m * 0.62;
    vec2 tip = vFill.zw * m * 0.99;
#if defined(MARKERS)
    vec2 a1 = vSides.xy, a2 = vSides.zw;
#else
    float th = acos(r / length(tip));
    vec2 side = vec2(-vFill.w, vFill.z);
    vec2 a1 = r * (cos(th) * vFill.zw + sin(th) * side);
    vec2 a2 = r * (cos(th) * vFill.zw - sin(th) * side);
#endif
    d = min(length(p) - r, sdTriangle(p, tip, a1, a2));
    if (d > -m * 0.1) color = vec3(1.0);
  } else if (kind == 5) d = sdStar(p, m, 0.5);
  else if (kind == 6) {
    d = length(p) - m;
    float rim = abs(length(p) - m * 0.72) - m * 0.05;
    if (rim < 0.0) color *= 0.78;
    if (length(p - vec2(-m * 0.35, m * 0.35)) < m * 0.14) color = mix(color, vec3(1.0), 0.6);
  } else if (kind == 7) {
    // A potion bottle: round body, neck, cork and a glint.
    float body = length(p - vec2(0.0, -half_.y * 0.28)) - min(half_.x * 0.9, half_.y * 0.66);
    float neck = sdBox(p - vec2(0.0, half_.y * 0.4), vec2(half_.x * 0.28, half_.y * 0.32), half_.x * 0.06);
    float cork = sdBox(p - vec2(0.0, half_.y * 0.82), vec2(half_.x * 0.34, half_.y * 0.14), half_.x * 0.08);
    d = min(min(body, neck), cork);
    if (cork < 0.0 && cork < body && p.y > half_.y * 0.66) color = vec3(0.62, 0.4, 0.24);
    float glint = length((p - vec2(-half_.x * 0.32, -half_.y * 0.12)) / vec2(0.5, 1.0)) - m * 0.16;
    if (glint < 0.0) color = mix(color, vec3(1.0), 0.55);
  } else d = sdBox(p, half_, 0.0);
#endif
  float alpha = clamp(0.5 - d, 0.0, 1.0);
  fragColor = vec4(color, vColor.a * alpha);
#endif
}
)";

// Where opaque UI will stand: only depth is written, nearer than anything the scene draws.
const char* kCoverVertex = R"(
layout(location = 0) in vec2 aPos;
uniform vec2 uViewport;
void main() { gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, -1.0, 1.0); }
)";
// The colour is never seen: occlude masks out colour writes while this runs.
const char* kCoverFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// Weighted straight from the stored channel values, unlike relativeLuminance. It serves the quick
// choices here: greying a button, picking a field's ink, giving a light label an edge. The weights
// add up to 1, so white gives 1.
float luminance(const Color& c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

glm::vec4 toVec(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// These numbers are a contract with the `kind` tests in kFragment, the KIND defines in init and
// the ranges in programFor; a new shape has to be added to all of them. 10 is taken by glyphs.
int shapeKind(Image::Shape s) {
  switch (s) {
    case Image::Shape::Rect:
      return 0;
    case Image::Shape::Rounded:
      return 1;
    case Image::Shape::Circle:
      return 2;
    case Image::Shape::Ring:
      return 3;
    case Image::Shape::Arrow:
      return 4;
    case Image::Shape::Star:
      return 5;
    case Image::Shape::Coin:
      return 6;
    case Image::Shape::Bottle:
      return 7;
  }
  return 0;
}

}  // namespace

// The GL context has to be current here. init can stop half-way, so each name is tested before it
// is deleted.
UiPass::~UiPass() {
  for (GLuint p : programs_)
    if (p) glDeleteProgram(p);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (coverProgram_) glDeleteProgram(coverProgram_);
  if (coverVao_) glDeleteVertexArrays(1, &coverVao_);
  if (coverBuffer_) glDeleteBuffers(1, &coverBuffer_);
  if (atlas_) glDeleteTextures(1, &atlas_);
}

// Fails only when a shader program cannot be built. A missing font merely sets `warning`, and the
// UI is then drawn without text.
bool UiPass::init(std::string& error, std::string& warning) {
  // The position in this list is the Program value used to index programs_, so both must keep the
  // same order: programFor counts up from kCircles by kind, which needs KIND 2 to KIND 7 side by
  // side. The empty entry is the general program, which picks the shape per quad.
  const char* defines[kPrograms] = {"#define GLYPHS\n",
                                    "#define BOXES\n",
                                    "#define KIND 2\n",
                                    "#define KIND 3\n",
                                    "#define KIND 4\n#define MARKERS\n",
                                    "#define KIND 5\n",
                                    "#define KIND 6\n",
                                    "#define KIND 7\n",
                                    ""};
  for (int i = 0; i < kPrograms; ++i) {
    programs_[i] =
        gl::buildProgram(std::string(defines[i]) + kVertex, std::string(defines[i]) + kFragment, error);
    if (!programs_[i]) return false;
    // Uniforms are set on the program in use, so it has to be bound before the sampler is
    // assigned. Unit 0 is the one submit binds the atlas to; a program without the sampler gets
    // location -1, which GL ignores.
    glUseProgram(programs_[i]);
    viewport_[i] = glGetUniformLocation(programs_[i], "uViewport");
    glUniform1i(glGetUniformLocation(programs_[i], "uAtlas"), 0);
  }
  coverProgram_ = gl::buildProgram(kCoverVertex, kCoverFragment, error);
  if (!coverProgram_) return false;
  coverViewport_ = glGetUniformLocation(coverProgram_, "uViewport");
  glGenVertexArrays(1, &coverVao_);
  glGenBuffers(1, &coverBuffer_);
  // The vertex array records the buffer bound at the moment of glVertexAttribPointer, so the
  // buffer is bound first, here and for the main stream below.
  glBindVertexArray(coverVao_);
  glBindBuffer(GL_ARRAY_BUFFER, coverBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // The numbers passed as `i` must match the layout locations in kVertex, and the offsets follow
  // Vertex, so its fields can be reordered but not change type.
  auto attrib = [](GLuint i, int n, size_t off) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(off));
  };
  attrib(0, 2, offsetof(Vertex, position));
  attrib(1, 2, offsetof(Vertex, local));
  attrib(2, 4, offsetof(Vertex, color));
  attrib(3, 4, offsetof(Vertex, shape));
  attrib(4, 4, offsetof(Vertex, fill));
  attrib(5, 2, offsetof(Vertex, uv));
  glBindVertexArray(0);

  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // The texture has no mipmaps, and GL's default minifying filter needs them: without this line
  // the atlas would be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of one byte per texel are packed tightly. With the default alignment of 4, a width that
  // is not a multiple of 4 would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::string fontError;
  if (glyphs_.build(findFonts(), fontError, fontCacheDir())) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, glyphs_.width(), glyphs_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 glyphs_.pixels().data());
    atlasRevision_ = glyphs_.revision();
  } else {
    warning = "text is not drawn: " + fontError;
    uint8_t zero = 0;
    // A single texel keeps the texture complete for the programs that sample it; text() adds no
    // glyphs while the atlas is not ready.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
  }
  return true;
}

// Runs each program once on triangles without area, so that work a driver puts off until the first
// draw happens now and not in a shown frame. It goes through occlude and submit as a real frame
// does, and leaves the lists empty. Call it after init.
void UiPass::warmUp() {
  vertices_.assign(6 * kPrograms, Vertex{});
  runs_.clear();
  for (int p = 0; p < kPrograms; ++p) runs_.push_back({Program(p), GLint(6 * p), 6});
  covered_.assign(3, Vec2(0));
  CameraView pixel;  // one pixel
  RenderStats ignored;
  occlude(pixel, ignored);
  submit(pixel, ignored);
  vertices_.clear();
  runs_.clear();
  covered_.clear();
}

UiPass::Program UiPass::programFor(const glm::vec4& shape, const glm::vec4& fill) {
  int kind = int(shape.x + 0.5f);
  // Glyphs are told apart before the fill is looked at: their fill.x holds pixels per atlas texel,
  // and large text at 2.0 would otherwise pass for a radial fill.
  if (kind == 10) return kGlyphs;
  if (fill.x > 1.5f) return kShapes;  // a radial fill
  if (kind <= 1) return kBoxes;
  // Kind 3 gives kCircles + 1, the program built with KIND 3. A horizontal fill stays with these
  // programs, as each of them can cut it.
  if (kind <= 7) return Program(kCircles + (kind - 2));
  return kShapes;
}

void UiPass::quad(Vec2 min, Vec2 max, glm::vec4 color, glm::vec4 shape, glm::vec4 fill, Vec2 uv0, Vec2 uv1) {
  Program program = programFor(shape, fill);
  // A run grows only while the program stays the same, and runs are never reordered, because later
  // quads must blend over earlier ones. Two boxes, two glyphs and a box make three runs of 12, 12
  // and 6 vertices.
  if (runs_.empty() || runs_.back().program != program)
    runs_.push_back({program, GLint(vertices_.size()), 0});
  runs_.back().count += 6;
  // Local positions are measured from the centre, where the shape functions have their origin.
  // That lets a caller pass a quad larger than the shape while the shape keeps its own half size.
  Vec2 c = (min + max) * 0.5f;
  // Corners: uv0 is the top-left of a glyph, uv1 its bottom-right (atlas rows run down).
  Vertex bl{min, min - c, color, shape, fill, {uv0.x, uv1.y}};
  Vertex br{{max.x, min.y}, Vec2(max.x, min.y) - c, color, shape, fill, uv1};
  Vertex tr{max, max - c, color, shape, fill, {uv1.x, uv0.y}};
  Vertex tl{{min.x, max.y}, Vec2(min.x, max.y) - c, color, shape, fill, uv0};
  for (const Vertex& v : {bl, br, tr, bl, tr, tl}) vertices_.push_back(v);
}

// Notes where the scene need not be drawn. The area must never be larger than what the UI paints
// opaquely, or a hole in the scene would show, so callers pass only full, opaque plain or rounded
// boxes.
void UiPass::covers(Vec2 min, Vec2 max, float radius) {
  // A pixel of room for the soft edge; a rounded box covers the cross between its corners.
  auto rect = [&](Vec2 a, Vec2 b) {
    // Drops slivers under a pixel, and also boxes that the inset below has turned inside out.
    if (b.x - a.x < 1 || b.y - a.y < 1) return;
    for (Vec2 p : {a, Vec2(b.x, a.y), b, a, b, Vec2(a.x, b.y)}) covered_.push_back(p);
  };
  min += 1.f;
  max -= 1.f;
  // The radius is held to half the short side, so the strips cannot cross. A 100 x 40 box with
  // radius 10 shrinks to 98 x 38 and gives a middle of 78 x 38 and two side strips of 10 x 18.
  float r = std::max(0.f, std::min(radius, 0.5f * std::min(max.x - min.x, max.y - min.y)));
  if (r <= 0) {
    rect(min, max);
    return;
  }
  rect({min.x + r, min.y}, {max.x - r, max.y});
  rect({min.x, min.y + r}, {min.x + r, max.y - r});
  rect({max.x - r, min.y + r}, {max.x, max.y - r});
}

// Lays out in reference pixels and places the glyphs in window pixels. `outline` is in em, its
// sign choosing the light or dark edge; a negative `caretAt` asks for no caret. The text is drawn
// as given: fitting it into the box is the caller's part.
void UiPass::text(const std::string& s, const UiItem& item, float fontSize, bool bold, TextAlign align,
                  glm::vec4 color, float outline, Vec2 padding, int caretAt, bool showCaret) {
  if (!glyphs_.ready()) return;
  Vec2 rect = item.size / item.scale - padding * 2.f;
  Vec2 caret(-1);
  const TextLayouts::Laid& laid = texts_.layout(s, fontSize, bold, align, rect, caretAt);
  if (caretAt >= 0) caret = laid.caret;
  // Window pixels per atlas texel, which the shader needs to turn the atlas's distances into
  // pixels and so keep edges one pixel soft at any size.
  float pxPerAtlas = fontSize * item.scale / GlyphAtlas::kBakeEm;
  float outlinePx = outline * fontSize * item.scale;
  float boost = bold ? 0.25f * pxPerAtlas : 0.f;
  Vec2 origin = item.min + padding * item.scale;
  // A glyph's cell reaches well past the glyph; only as far as its edge (soft, outlined, made
  // bold) shows, and a texel more for the filtering, is drawn: the rest would blend nothing.
  float reach = (0.5f + std::abs(outlinePx) + boost) / pxPerAtlas + 1;
  // At 0.5 pixels per texel, with no edge and not bold, the reach is 0.5 / 0.5 + 1 = 2 texels, and
  // the padding beyond that is cut. The same trim is taken from position and uv, so the glyph is
  // not stretched. A reach beyond the padding trims nothing.
  float trim = std::max(0.f, float(GlyphAtlas::kPad) - reach);
  Vec2 trimPx(trim * pxPerAtlas), trimUv(trim / float(glyphs_.width()), trim / float(glyphs_.height()));
  // A glyph's shape slot carries its edge's colour, the one text contrast reckons with.
  const Color edge = textEdge({color.r, color.g, color.b, 1}, outline < 0);
  for (const PlacedGlyph& g : laid.glyphs)
    quad(origin + g.min * item.scale + trimPx, origin + g.max * item.scale - trimPx, color,
         {10, edge.r, edge.g, edge.b}, {pxPerAtlas, std::abs(outlinePx), boost, 0}, g.uv0 + trimUv,
         g.uv1 - trimUv);
  if (showCaret && caret.x >= 0) {
    // The bar is one em high, from 0.2 em below the caret's position to 0.8 em above it: at 40
    // pixels it runs from -8 to +32 and is 2.4 wide.
    float h = fontSize * item.scale;
    Vec2 at = origin + caret * item.scale;
    float w = std::max(2.f, 0.06f * h);
    quad({at.x, at.y - 0.2f * h}, {at.x + w, at.y + 0.8f * h}, color, {0, w * 0.5f, 0.5f * h, 0},
         glm::vec4(0));
  }
}

// The pieces come in window pixels already, so the text's item keeps its scale of 1 and font sizes
// are in pixels too.
void UiPass::adLayer(Runtime& runtime, const CameraView& view) {
  for (const AdPiece& p : layoutAds(runtime, view.width, view.height).pieces) {
    if (!p.text.empty()) {
      UiItem box;
      box.min = p.min;
      box.size = p.max - p.min;
      // The ad's words keep to their strip too (one line on a narrow phone).
      Vec2 oneLine(box.size.x, std::min(box.size.y, glyphs_.lineHeight(p.fontPx) * 1.05f));
      // Only the fitting is limited to one line's height; the result is then centred in the
      // piece's whole box.
      const FittedText& fitted = texts_.fit(p.text, p.fontPx, p.bold, oneLine);
      text(fitted.text, box, fitted.fontSize, p.bold, TextAlign::Center, toVec(p.color), 0, Vec2(0), -1,
           false);
      continue;
    }
    Vec2 half = (p.max - p.min) * 0.5f;
    int kind = shapeKind(p.shape);
    float aa = kind == 0 ? 0.f : 1.5f;
    quad(p.min - aa, p.max + aa, toVec(p.color), {float(kind), half.x, half.y, p.corner},
         {p.fill < 1 ? 1.f : 0.f, clampf(p.fill, 0, 1), 0, 1});
    if (kind <= 1 && p.fill >= 1 && p.color.a >= 1) covers(p.min, p.max, kind == 1 ? p.corner : 0.f);
  }
}

ReadoutPlace placeReadout(const GlyphAtlas& glyphs, const std::string& line, Runtime& runtime,
                          const std::vector<UiItem>& items, int width, int height, const Vec2* previous) {
  // 14 pixels at a window height of 960, in proportion elsewhere, but never below 10: a height of
  // 480 would give 7 and gets 10.
  float px = std::max(10.f, 14.f * float(height) / 960.f);
  float margin = 0.4f * px;
  // The figures, and under them how a page renders its frames: as wide as the widest line, in
  // steps of two ems, so that the strip does not move as its figures change.
  float widest = 0;
  int lines = 0;
  // The test is `<=`, so an empty string still counts as one line, and a trailing line break adds
  // an empty one. On the last line `find` gives npos, held to the size, and begin then steps past
  // the end.
  for (size_t begin = 0; begin <= line.size(); ++lines) {
    size_t end = std::min(line.find('\n', begin), line.size());
    widest = std::max(widest, glyphs.measure(std::string_view(line).substr(begin, end - begin), px, false));
    begin = end + 1;
  }
  // At 14 pixels the steps are 28 wide: a widest line of 100 takes 112, and keeps it until it
  // grows past that.
  float textWidth = std::ceil(widest / (2 * px)) * 2 * px;
  Vec2 size(textWidth + 2 * margin, float(lines) * glyphs.lineHeight(px) + margin);
  std::vector<PixelBox> taken = shownBoxes(items, false, width, height);
  for (const AdPiece& p : layoutAds(runtime, width, height).pieces) taken.push_back({p.min, p.max - p.min});
  std::vector<PixelBox> andLabels = shownBoxes(items, true, width, height);
  andLabels.insert(andLabels.end(), taken.begin(), taken.end());
  // First a place clear of everything, world labels included; failing that, world labels may be
  // covered but not screen elements or ads. With no place at all, the top-left corner is used
  // regardless.
  std::optional<Vec2> at = freePlace(andLabels, size, width, height, margin, previous);
  if (!at) at = freePlace(taken, size, width, height, margin, previous);
  return {{at.value_or(Vec2(margin, float(height) - margin - size.y)), size}, px};
}

void UiPass::readout(const std::string& line, Runtime& runtime, const CameraView& view,
                     const std::vector<UiItem>& items) {
  if (!glyphs_.ready()) return;
  // A negative x in readoutAt_ means no earlier place. Otherwise the last place is offered first,
  // so the strip stays put while it remains free.
  ReadoutPlace place = placeReadout(glyphs_, line, runtime, items, view.width, view.height,
                                    readoutAt_.x >= 0 ? &readoutAt_ : nullptr);
  Vec2 min = place.box.min, size = place.box.size;
  readoutAt_ = min;
  quad(min, min + size, {0, 0, 0, 0.6f}, {0, size.x / 2, size.y / 2, 0}, glm::vec4(0));
  UiItem box;
  box.min = min;
  box.size = size;
  text(line, box, place.fontPx, false, TextAlign::Center, {1, 1, 1, 1}, 0, Vec2(0), -1, false);
}

// Has to be called before the button's image, as order in the list is the only layering. A 200 x
// 100 button gets a band of 8 pixels, making the halo 216 x 116.
void UiPass::focusHalo(const UiItem& at, const Image* look) {
  // A bright band round the button, drawn under it: the button's own face covers the middle.
  float band = std::max(4.f, 0.08f * std::min(at.size.x, at.size.y));
  // Adding the band to the button's own radius keeps the two outlines parallel round the corners.
  float corner = (look ? look->cornerRadius * at.scale : 0.f) + band;
  Vec2 min = at.min - band, max = at.min + at.size + band;
  Vec2 half = (max - min) * 0.5f;
  quad(min - 1.5f, max + 1.5f, {1.0f, 0.86f, 0.25f, 1.0f}, {1.f, half.x, half.y, corner}, {0, 1, 0, 1});
}

/// How a UI element is drawn this frame: a pressed button a little smaller and darker, a button
/// that cannot be pressed greyed and faded.
struct UiPass::Look {
  float dim = 1, fade = 1, grey = 0;
  glm::vec4 operator()(Color c) const {
    glm::vec4 v = toVec(c);
    float l = luminance(c);
    // Greying mixes towards the colour's luminance lifted a little, so black goes towards 0.1 and
    // white stays white. Pure red at a grey of 0.7: its luminance 0.3 becomes 0.37, and red ends
    // at 0.3 + 0.7 * 0.37 = 0.56, green and blue at 0.26. Dimming touches only the colour, fading
    // only the alpha.
    return glm::vec4(glm::mix(Vec3(v), Vec3(l * 0.9f + 0.1f), grey) * dim, v.a * fade);
  }
};

// Pairs each input field with the Text that styles it: one on the field itself, else the first
// found under its active children. The label's item is copied along, since the field's text is
// drawn in the label's box.
UiPass::FieldLabels UiPass::fieldLabels(const std::vector<UiItem>& items) {
  // Input fields draw their text with the look of their label, which is then not drawn itself.
  FieldLabels out;
  for (const UiItem& item : items) {
    if (!item.object->get<InputField>()) continue;
    const Text* style = item.object->get<Text>();
    if (!style)
      for (Object* child : item.object->children())
        if (child->activeSelf())
          if (const Text* t = child->getInChildren<Text>()) {
            style = t;
            break;
          }
    if (!style) continue;
    // The label's box is looked up among the shown items; a label not among them leaves the field
    // without a style.
    for (const UiItem& other : items)
      if (other.object == &style->object()) out.styles[item.object] = {style, other};
    // A Text on the field itself must not be listed: build passes over skipped objects before it
    // looks for a field, so the field would vanish with it.
    if (&style->object() != item.object) out.skipped.insert(&style->object());
  }
  return out;
}

// `item` is the element as laid out, `at` the box to draw it in, smaller while its button is
// pressed.
void UiPass::image(const UiItem& item, const UiItem& at, const Look& look) {
  const Image* img = item.object->get<Image>();
  // Written as negated comparisons so that a NaN alpha or size is turned away as well.
  if (!img || !(img->color.a > 0) || !(at.size.x > 0) || !(at.size.y > 0)) return;
  Vec2 half = at.size * 0.5f;
  int kind = shapeKind(img->shape);
  // The shader tells these modes apart by thresholds at 0.5 and 1.5, and programFor sends mode 2
  // to the general program.
  int fillMode = img->fill == Image::Fill::Horizontal ? 1 : img->fill == Image::Fill::Radial ? 2 : 0;
  Vec2 dir = at.min + half - item.canvasCenter;
  // An arrow points from the canvas centre towards its own place. Right at the centre there is no
  // direction to normalise, so it points up.
  dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : Vec2(0, 1);
  float aa = kind == 0 ? 0.f : 1.5f;  // room for the soft edge
  glm::vec4 color = look(img->color);
  quad(at.min - aa, at.min + at.size + aa, color, {float(kind), half.x, half.y, img->cornerRadius * at.scale},
       {float(fillMode), clampf(img->fillAmount, 0, 1), dir.x, dir.y});
  // The alpha is tested after the look is applied: a button that cannot be pressed is faded to 0.6
  // and so never hides the scene. Partly filled images do not count either.
  if (kind <= 1 && fillMode == 0 && color.a >= 1)
    covers(at.min, at.min + at.size, kind == 1 ? img->cornerRadius * at.scale : 0.f);
}

void UiPass::field(const Field& f, const Look& look, Runtime& runtime, const UiState* ui) {
  // An input field shows its own text (or the hint) with the look of its text label (the first
  // label on it or below it), with a caret while typing.
  const UiItem* textAt = &f.at;
  UiItem labelItem;
  const Text* style = nullptr;
  if (f.style) {
    style = f.style->first;
    // The stored label box is the unpressed one, so a pressed field places its text in its own
    // shrunken box instead.
    labelItem = f.pressed ? f.at : f.style->second;
    textAt = &labelItem;
  }
  bool typing = f.typing;
  // `typing` is true only for the field that `ui` names as edited, so `ui` is not null here. The
  // text being edited comes from there, not from the field.
  std::string shown = typing ? ui->editText + ui->composition : f.field->text;
  bool hint = shown.empty() && !typing;
  if (hint) shown = f.field->placeholder;
  // Without a label the text takes half the box's height, in reference pixels, and the ink is
  // chosen to stand out: white on a dark background, dark grey on a light one or on none.
  float size = style ? style->fontSize : textAt->size.y / textAt->scale * 0.5f;
  const Image* bg = f.at.object->get<Image>();
  Color ink = style ? style->color
                    : (bg && luminance(bg->color) < 0.5f ? Color::white() : Color{0.2f, 0.2f, 0.26f, 1});
  glm::vec4 c = look(ink);
  if (hint) c.a *= 0.45f;
  // The caret shows for the first 0.6 of each second counted from caretSince, so a new caretSince
  // makes it visible at once.
  bool blinkOn = std::fmod(runtime.time() - (ui ? ui->caretSince : 0), 1.0) < 0.6;
  TextAlign align = style ? style->align : TextAlign::Left;
  Vec2 pad(align == TextAlign::Left ? size * 0.4f : 0, 0);
  if (!typing) {
    // Only resting text is shrunk or cut. While typing it keeps its full size and every character,
    // so the caret index, the number of characters in `shown`, still points at its end. The box
    // leaves out the same padding that text() takes off.
    const FittedText& fitted =
        texts_.fit(shown, size, style && style->bold, textAt->size / textAt->scale - pad * 2.f);
    shown = fitted.text;
    size = fitted.fontSize;
  }
  text(shown, *textAt, size, style && style->bold, align, c, 0, pad, typing ? int(utf8Length(shown)) : -1,
       typing && blinkOn);
}

void UiPass::label(const UiItem& item, const UiItem& at, const Look& look) {
  const Text* label = item.object->get<Text>();
  if (!label || label->text.empty() || !(label->color.a > 0)) return;
  // The usual edge: 0.09 em for any world label, 0.05 em for a light one on the screen, none for a
  // dark one. A label that asks for a least contrast replaces both colour and edge.
  TextInk ink{label->color, item.world ? 0.09f : (luminance(label->color) > 0.7f ? 0.05f : 0.f)};
  // Text tinted at run time (a rival's name in its colour) reads on whatever lies behind it.
  if (std::optional<TextInk> legible = legibleInk(*label, item.world)) ink = *legible;
  // Size and scale shrink together on a press, so the box in reference pixels stays the same and a
  // pressed label is neither refitted nor cut differently.
  const FittedText& fitted = texts_.fit(label->text, label->fontSize, label->bold, at.size / at.scale);
  text(fitted.text, at, fitted.fontSize, label->bold, label->align, look(ink.color), ink.outline, Vec2(0), -1,
       false);
}

// Rebuilds the three lists from nothing and draws nothing itself. The order of the calls is the
// layering: elements in collected order, then ads, then the readout on top.
void UiPass::build(Runtime& runtime, const CameraView& view, MotionHistory* history, const UiState* ui) {
  vertices_.clear();
  runs_.clear();
  covered_.clear();
  std::vector<UiItem> items = collectUi(runtime.scene(), view.width, view.height, view.projector(history));
  Button* pressed = ui ? ui->pressed.get() : nullptr;
  InputField* editing = ui ? ui->editing.get() : nullptr;
  Button* focused = ui && ui->padFocus ? ui->focused.get() : nullptr;
  Vec2 pressCenter(0);
  // All elements of a pressed button shrink about the button's own centre, not each about its own,
  // so they keep their arrangement. With the centre at (100, 100), a corner at (60, 90) moves to
  // (62, 90.5).
  if (pressed)
    for (const UiItem& it : items)
      if (it.object == &pressed->object()) pressCenter = it.min + it.size * 0.5f;
  const FieldLabels labels = fieldLabels(items);

  for (const UiItem& item : items) {
    Object& o = *item.object;
    UiItem at = item;
    Look look;
    // The null test matters: with nothing pressed, elements without a button would otherwise match
    // the null `pressed`.
    const bool isPressed = item.button && item.button == pressed;
    if (isPressed) {
      at.min = pressCenter + (at.min - pressCenter) * 0.95f;
      at.size *= 0.95f;
      at.scale *= 0.95f;
      look.dim = 0.85f;
    } else if (item.button && !item.button->interactable) {
      look.grey = 0.7f;
      look.fade = 0.6f;
    }
    // Every element under the button carries it as owner; comparing objects draws the halo once,
    // beneath the button's own image.
    if (focused && item.button == focused && &focused->object() == &o) focusHalo(at, o.get<Image>());
    image(item, at, look);
    if (labels.skipped.count(&o)) continue;
    if (const InputField* f = o.get<InputField>()) {
      auto style = labels.styles.find(&o);
      field({at, f, style == labels.styles.end() ? nullptr : &style->second, isPressed, f == editing}, look,
            runtime, ui);
    } else {
      label(item, at, look);
    }
  }
  adLayer(runtime, view);
  if (ui && !ui->readout.empty()) {
    readout(ui->readout, runtime, view, items);
  } else {
    // Forgets the place while no readout is shown, so the next one searches afresh.
    readoutAt_ = Vec2(-1);
  }
  // Comes last, as the fitted and laid-out texts are held by reference until this call.
  texts_.endFrame();
}

// Belongs after the depth buffer is cleared and before the scene is drawn: scene pixels behind
// opaque UI then fail the depth test and cost no shading. It leaves the depth test on and blending
// and culling off.
void UiPass::occlude(const CameraView& view, RenderStats& stats) {
  if (covered_.empty()) return;
  // GL writes depth only while the depth test is enabled, so it is switched on with a function
  // that always passes.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glUseProgram(coverProgram_);
  glUniform2f(coverViewport_, float(view.width), float(view.height));
  glBindVertexArray(coverVao_);
  glBindBuffer(GL_ARRAY_BUFFER, coverBuffer_);
  streamVertices(covered_, coverCapacity_);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(covered_.size()));
  ++stats.drawCalls;
  glBindVertexArray(0);
  // The colour mask would also hold for later draws and clears, so it is opened again at once.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LEQUAL);
}

// Draws the lists of the last build over the scene, and leaves blending, the depth test and
// culling off.
void UiPass::submit(const CameraView& view, RenderStats& stats) {
  if (vertices_.empty()) return;

  // occlude wrote the nearest depth just where opaque UI stands, so with the test on the UI would
  // be rejected by its own covers.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha gets its own factors so that coverage adds up: 0.5 over 0.5 gives 0.75, where the
  // colour's factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  if (glyphs_.ready() && glyphs_.revision() != atlasRevision_) {
    // Text of this frame asked for characters that were not baked yet: they joined the atlas.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The storage was allocated once in init; only the rows in use are sent again. This has to
    // come before the draws, whose glyphs already point at the new characters.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, glyphs_.width(), glyphs_.usedRows(), GL_RED, GL_UNSIGNED_BYTE,
                    glyphs_.pixels().data());
    atlasRevision_ = glyphs_.revision();
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  streamVertices(vertices_, capacity_);
  for (const Run& run : runs_) {
    glUseProgram(programs_[run.program]);
    // A uniform belongs to its program, so the window size is set for each run's program.
    glUniform2f(viewport_[run.program], float(view.width), float(view.height));
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace mt::desktop
