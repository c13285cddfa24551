#pragma once
// The UI pass: every shown image, text and input field of the canvases, as quads shaded by shape
// (rounded rectangles, circles, rings, markers, stars, coins, bottles) and glyphs from the
// distance-field atlas, in painting order. A software rasteriser runs every branch of a shader
// for every pixel, so glyphs, plain boxes and the other shapes each have their own program, and
// each run of quads with one program is one draw.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/Font.h"
#include "desktop/Gl.h"
#include "desktop/Renderer.h"
#include "desktop/TextFit.h"
#include "desktop/UiLayout.h"

namespace mt::desktop {

/// Where the frame-time readout stands: its strip (window pixels) and its font size.
struct ReadoutPlace {
  PixelBox box;
  float fontPx = 0;
};
/// The readout `line` (or lines, split at line breaks) over the UI `items` of a `width` x
/// `height` window: never over the HUD or the ad banner, over a label in the town only when
/// there is no other room; it stays at `previous` while that is free.
ReadoutPlace placeReadout(const GlyphAtlas& glyphs, const std::string& line, Runtime& runtime,
                          const std::vector<UiItem>& items, int width, int height, const Vec2* previous);

class UiPass {
 public:
  /// False with the reason when the shaders fail; a missing font only leaves text out (warning).
  bool init(std::string& error, std::string& warning);
  ~UiPass();
  /// Lays out this frame's UI (quads and the places it covers completely); draws nothing.
  void build(Runtime& runtime, const CameraView& view, MotionHistory* history, const UiState* ui);
  /// Before the scene: marks in the depth buffer, as nearer than anything, where opaque UI will
  /// cover the picture, so that the scene's pixels there fail the depth test instead of being
  /// shaded and then painted over.
  void occlude(const CameraView& view, RenderStats& stats);
  /// Draws what build laid out, over the scene.
  void submit(const CameraView& view, RenderStats& stats);
  /// Draws one quad with every program and one covering triangle through the passes' own code,
  /// into the bottom-left pixel of the bound framebuffer (see Renderer::init).
  void warmUp();

  struct Vertex {
    Vec2 position;  // window pixels
    Vec2 local;     // pixels from the quad's centre
    glm::vec4 color;
    glm::vec4 shape;  // kind, half width, half height, corner radius (pixels); glyphs: 10, edge colour
    glm::vec4
        fill;  // shapes: fill mode, amount, direction x, y; glyphs: pixels per atlas pixel, outline, boost
    Vec2 uv;
  };

 private:
  struct Look;
  /// Input fields and the labels that give their text its look (those labels are not drawn
  /// themselves).
  struct FieldLabels {
    std::unordered_map<const Object*, std::pair<const Text*, UiItem>> styles;
    std::unordered_set<const Object*> skipped;
  };
  static FieldLabels fieldLabels(const std::vector<UiItem>& items);
  /// One input field as this frame draws it: where, its label's look (may be null), pressed,
  /// being typed in.
  struct Field {
    const UiItem& at;
    const InputField* field;
    const std::pair<const Text*, UiItem>* style;
    bool pressed;
    bool typing;
  };
  /// The element's image, its field's text or its label, drawn at `at` with `look`.
  void image(const UiItem& item, const UiItem& at, const Look& look);
  void field(const Field& f, const Look& look, Runtime& runtime, const UiState* ui);
  void label(const UiItem& item, const UiItem& at, const Look& look);

  void quad(Vec2 min, Vec2 max, glm::vec4 color, glm::vec4 shape, glm::vec4 fill, Vec2 uv0 = Vec2(0),
            Vec2 uv1 = Vec2(0));
  /// Notes the inside of an opaque box from `min` to `max` with corners of `radius` as covered.
  void covers(Vec2 min, Vec2 max, float radius);
  /// The gamepad focus' halo round a button's box (`look` gives its corner; may be null).
  void focusHalo(const UiItem& at, const Image* look);
  /// Lays out and adds a label; `outline` is its edge in em (negative: a light edge).
  void text(const std::string& s, const UiItem& item, float fontSize, bool bold, TextAlign align,
            glm::vec4 color, float outline, Vec2 padding, int caretAt, bool showCaret);

  /// The ad layer (banner, shown interstitial or video) over everything else.
  void adLayer(Runtime& runtime, const CameraView& view);
  /// One line of small white text on a dark strip, at the highest place where it covers none of
  /// the screen's UI (it stays where it is while that place is free).
  void readout(const std::string& line, Runtime& runtime, const CameraView& view,
               const std::vector<UiItem>& items);

  /// The programs: glyphs, boxes (square or rounded, cut from the left), one for each other shape
  /// (circles, rings, markers, stars, coins, bottles), and every shape with any fill.
  enum Program { kGlyphs, kBoxes, kCircles, kRings, kMarkers, kStars, kCoins, kBottles, kShapes, kPrograms };
  struct Run {
    Program program;
    GLint first;
    GLsizei count;
  };
  static Program programFor(const glm::vec4& shape, const glm::vec4& fill);

  GLuint programs_[kPrograms] = {};
  GLint viewport_[kPrograms] = {};
  GLuint vao_ = 0, buffer_ = 0, atlas_ = 0;
  size_t capacity_ = 0;
  GLuint coverProgram_ = 0, coverVao_ = 0, coverBuffer_ = 0;
  GLint coverViewport_ = -1;
  size_t coverCapacity_ = 0;
  std::vector<Vec2> covered_;  // triangles, window pixels
  GlyphAtlas glyphs_;
  int atlasRevision_ = 0;  // the atlas revision the texture holds
  TextLayouts texts_{glyphs_};
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  Vec2 readoutAt_{-1};  // where the readout stood last frame (-1: not shown)
};

}  // namespace mt::desktop
