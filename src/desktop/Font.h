#pragma once
// Text: a rounded TrueType font shipped with the game, baked into a signed-distance glyph atlas with
// stb_truetype, and laid out in reference pixels.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/TextCut.h"
#include "platform/ui/Ui.h"

namespace mt::desktop {

/// The font files to use: the first that exists of each list wins.
struct FontChoice {
  std::string regular, bold, fallback;
};
/// The fonts shipped in the game's assets/fonts/: Quicksand, with DejaVu Sans Bold for what it
/// lacks (MUNCHTOWN_FONT overrides the regular and bold face with one TrueType file).
FontChoice findFonts();

/// Where baked glyph atlases are kept between runs: `$XDG_CACHE_HOME/munchtown/` or
/// `~/.cache/munchtown/` (empty when neither can be told).
std::filesystem::path fontCacheDir();

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
using text::utf8Length;
using text::utf8Truncate;

/// One glyph quad of laid-out text, in reference pixels relative to the text's rectangle
/// (bottom-left origin, y up), with its atlas coordinates (0..1, v down).
struct PlacedGlyph {
  Vec2 min, max;
  Vec2 uv0, uv1;
};

/// Signed-distance glyphs of a regular and a bold face, in one single-channel atlas. The common
/// characters are baked (or read from the cache) at start; any other character a shipped font
/// holds is baked into the atlas the first time some text asks for it (the atlas' `revision`
/// then changes, and the window uploads it again). A character no font holds is drawn as "?".
class GlyphAtlas {
 public:
  GlyphAtlas();
  ~GlyphAtlas();
  /// Loads the fonts and bakes the atlas; false (with the reason) when no usable font exists.
  /// With a `cacheDir`, an atlas baked earlier from the same font files is read from there instead
  /// of baked again, and a fresh bake is stored there; a cache that cannot be read or written
  /// only costs the bake.
  bool build(const FontChoice& fonts, std::string& error, const std::filesystem::path& cacheDir = {});
  bool ready() const { return ready_; }

  int width() const { return kWidth; }
  int height() const { return kHeight; }
  /// The atlas, row by row from the top; the rows from `usedRows()` down are still empty.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  int usedRows() const { return pen_.y + pen_.rowHeight + 1; }
  /// Grows by one each time glyphs are added to the atlas.
  int revision() const { return revision_; }
  /// The text as it is drawn: each character no shipped font holds becomes "?".
  std::string drawable(std::string_view text) const;
  /// The atlas' fixed size (pixels): glyphs keep their places as more join.
  static constexpr int kWidth = 1024, kHeight = 2048;
  /// The em size the glyphs were baked at (atlas pixels); the shader scales distances by it.
  static constexpr float kBakeEm = 40;
  /// Distance field: 0.5 (128) on the outline, one atlas pixel per kDistanceScale steps.
  static constexpr float kDistanceScale = 25.6f;
  /// How far a glyph's cell reaches past the glyph (atlas pixels).
  static constexpr int kPad = 5;

  /// Width of one line of text at `fontSize` reference pixels.
  float measure(std::string_view text, float fontSize, bool bold) const;
  /// Lays text into `rect` (reference pixels, size only; origin at its bottom-left): words wrap
  /// at the rectangle's width, '\n' breaks lines, the block is centred vertically and each line
  /// aligned as asked. `caretAt` (a character index, or -1) also returns the caret position.
  std::vector<PlacedGlyph> layout(std::string_view text, float fontSize, bool bold, TextAlign align,
                                  Vec2 rectSize, int caretAt = -1, Vec2* caret = nullptr) const;
  /// Line height at `fontSize` (reference pixels).
  float lineHeight(float fontSize) const;
  /// The block `layout` makes of the text when wrapped at `wrapWidth`: its widest line and the
  /// height of all its lines (reference pixels).
  Vec2 blockSize(std::string_view text, float fontSize, bool bold, float wrapWidth) const;

 private:
  struct Line {
    size_t begin, end;  // characters [begin, end)
    float width;
  };
  std::vector<Line> breakLines(const std::u32string& text, float fontSize, bool bold, float wrapWidth) const;
  struct Face;
  struct Glyph {
    float advance = 0;  // em units
    Vec2 offset{0};     // quad's top-left from the pen, em units, y down
    Vec2 size{0};       // em units
    Vec2 uv0{0}, uv1{0};
    bool present = false;
  };
  /// Where the next glyph cell goes (atlas pixels).
  struct Pen {
    int x = 1, y = 1, rowHeight = 0;
  };
  /// The glyph of a character, baked first if no text asked for it before; "?" when no font
  /// holds it (or the atlas is full).
  const Glyph& glyph(bool bold, char32_t c) const;
  /// Bakes one character of one style into the atlas at the pen; false when the atlas is full.
  bool bakeGlyph(int style, char32_t c, Glyph& g) const;
  /// The slot of a character, baked into a new slot when it has none yet.
  size_t slotOf(char32_t c) const;
  bool bake(std::string& error);
  /// What the atlas is baked from: the font files (path, size, change time) and the bake settings.
  std::string cacheKey(const FontChoice& fonts) const;
  bool readCache(const std::filesystem::path& file, const std::string& key);
  void writeCache(const std::filesystem::path& file, const std::string& key) const;
  float kerning(bool bold, char32_t a, char32_t b) const;

  std::vector<std::unique_ptr<Face>> faces_;  // regular, bold, fallback
  // Baking on first use changes what a const look-up sees, as a cache does: the atlas is used on
  // the main thread only.
  mutable std::vector<std::vector<Glyph>> glyphs_;  // per style (regular, bold), by slot
  mutable std::vector<char32_t> codepoints_;        // the character of each slot
  mutable std::unordered_map<char32_t, uint32_t> slots_;
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0;  // em units, of the regular face
  mutable std::vector<uint8_t> pixels_;
  mutable Pen pen_;
  mutable int revision_ = 0;
  bool ready_ = false;
};

}  // namespace mt::desktop
