/*
 * Turns UTF-8 text into placed quads over a distance-field atlas baked from three font files. A
 * successful build comes first: it loads the faces, lists the common characters, then takes the
 * atlas from the cache file or bakes it. Text calls then decode to code points, break lines and
 * look glyphs up by slot. A look-up of a new character bakes it on the spot, so even const calls
 * change the pixels, pen and slot tables they share. Metrics stay in em units until a call scales
 * them by its font size.
 */
#include "desktop/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "desktop/Platform.h"

namespace mt::desktop {

namespace {

// The first path that names a regular file, or an empty string, which build reports as no font
// when it is the regular face. The error_code overload keeps an unreadable path from throwing; it
// just counts as absent.
std::string firstExisting(std::initializer_list<std::string> paths) {
  std::error_code ec;
  for (const std::string& p : paths)
    if (std::filesystem::is_regular_file(p, ec)) return p;
  return {};
}

// The characters baked into the atlas: ASCII, Latin-1 and a few signs names and labels use.
std::vector<char32_t> bakedCodepoints() {
  std::vector<char32_t> cps;
  for (char32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (char32_t c = 160; c < 256; ++c) cps.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191,
                     0x2192, 0x2193, 0x2605, 0x2665, 0xFFFD})
    cps.push_back(c);
  // The position in this list becomes the character's slot and the order of its records in the
  // cache file, which stores no characters beside the records.
  std::sort(cps.begin(), cps.end());
  return cps;
}

/// FNV-1a, for naming a cache file after its key.
uint64_t fnv1a(std::string_view s) {
  // The cast to uint8_t below matters where char is signed: byte 0xC3 would otherwise widen to a
  // negative number and flip the upper bits of the hash as well.
  uint64_t h = 1469598103934665603ull;
  for (char c : s) h = (h ^ uint8_t(c)) * 1099511628211ull;
  return h;
}

}  // namespace

// Only names the directory; writeCache creates it. An empty path passed on to build turns both
// reading and writing of the cache off.
std::filesystem::path fontCacheDir() {
  // A relative XDG_CACHE_HOME is invalid by the XDG rules and ignored.
  const char* cacheHome = std::getenv("XDG_CACHE_HOME");
  if (cacheHome && *cacheHome && std::filesystem::path(cacheHome).is_absolute())
    return std::filesystem::path(cacheHome) / "munchtown";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "munchtown";
  return {};
}

// The override replaces the regular and bold faces only if its path exists; otherwise the shipped
// fonts are used. Every later choice can fall back on an earlier one, so the order regular, bold,
// fallback has to stay.
FontChoice findFonts() {
  FontChoice f;
  const std::filesystem::path shipped = shippedAssetsDir() / "fonts";
  const std::string heavy = (shipped / "DejaVuSans-Bold.ttf").string();
  if (const char* env = std::getenv("MUNCHTOWN_FONT"); env && *env && std::filesystem::exists(env)) {
    f.regular = f.bold = env;
  } else {
    f.regular = firstExisting({(shipped / "Quicksand-Medium.ttf").string(), heavy});
    // The bold face is the heavier cut of the same family where one exists.
    f.bold = firstExisting({(shipped / "Quicksand-Bold.ttf").string(), f.regular});
  }
  f.fallback = firstExisting({heavy, f.regular});
  return f;
}

// Never fails: each bad byte costs one U+FFFD and decoding resumes at the next byte. So E2 82 41
// gives two U+FFFD and then "A", rather than swallowing the letter.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a character. The mask then strips the length bits. For E2 82 AC, extra is 2 and
    // cp starts as 2, becomes 0x82 and ends as 0x20AC.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t cp = extra <= 0 ? c : c & (0x3F >> extra);
    // A sequence cut off by the end of the text fails here, before the loop would read past it.
    bool ok = extra >= 0 && i + size_t(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char cont = static_cast<unsigned char>(s[i + size_t(k)]);
      ok = (cont & 0xC0) == 0x80;
      cp = (cp << 6) | (cont & 0x3F);
    }
    out.push_back(ok ? cp : char32_t(0xFFFD));
    i += ok ? size_t(extra) + 1 : 1;
  }
  return out;
}

// One loaded font. info points into data, so the bytes have to stay alive and unchanged as long as
// the face is used.
struct GlyphAtlas::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float unitsToEm = 0;  // font units to em
  bool load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "font " + path + ": cannot be opened";
      return false;
    }
    data.assign(std::istreambuf_iterator<char>(in), {});
    // Index 0 picks the first font when the file is a collection; a negative offset means the data
    // is no font at all.
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
      error = "font " + path + ": not a TrueType or OpenType font";
      return false;
    }
    // The distance-field bake follows straight and quadratic outline pieces only: the cubic ones
    // of a CFF font (most .otf files) would come out as garbage, so such a font is not used.
    if (info.cff.size > 0) {
      error = "font " + path + ": its outlines are cubic (CFF), which the glyph atlas cannot bake; use a " +
              "TrueType (.ttf) font";
      return false;
    }
    // The factor is one over the font's units per em: in a font of 1000 units, an advance of 600
    // becomes 0.6 em.
    unitsToEm = stbtt_ScaleForMappingEmToPixels(&info, 1.f);
    return true;
  }
  // A space counts as held by every face, so it is neither looked for in the fallback nor drawn as
  // "?".
  bool has(char32_t c) const { return c == ' ' || stbtt_FindGlyphIndex(&info, int(c)) != 0; }
};

// Constructor and destructor are defined here because destroying the unique_ptr<Face> members
// needs the complete Face, which the header only declares.
GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

// Can be called again: it starts over with new faces, glyphs and slots. ready_ is cleared first
// and set last, so after any early return the text calls answer with empty results instead of
// touching half-loaded faces.
bool GlyphAtlas::build(const FontChoice& fonts, std::string& error, const std::filesystem::path& cacheDir) {
  ready_ = false;
  faces_.clear();
  if (fonts.regular.empty()) {
    error =
        "no font found in the game's assets/fonts/ folder: build the game again (scripts/setup installs "
        "fonts-quicksand and fonts-dejavu-core), or set MUNCHTOWN_FONT to a .ttf file";
    return false;
  }
  // The order fixes the indices used everywhere else: 0 regular, 1 bold, 2 fallback. One face that
  // fails to load fails the whole build.
  for (const std::string& path : {fonts.regular, fonts.bold, fonts.fallback}) {
    auto face = std::make_unique<Face>();
    if (!face->load(path, error)) return false;
    faces_.push_back(std::move(face));
  }
  // Line metrics come from the regular face alone, so bold and fallback glyphs share its baseline
  // and line height.
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&faces_[0]->info, &asc, &desc, &gap);
  ascent_ = float(asc) * faces_[0]->unitsToEm;
  descent_ = float(desc) * faces_[0]->unitsToEm;
  lineGap_ = float(gap) * faces_[0]->unitsToEm;

  codepoints_ = bakedCodepoints();
  std::filesystem::path cacheFile;
  std::string key;
  if (!cacheDir.empty()) {
    // The key needs the loaded font bytes and the character list, so both are set up above. The
    // file name holds only a hash of it; readCache compares the whole key, so two keys with one
    // hash merely cause a fresh bake.
    key = cacheKey(fonts);
    char name[40];
    std::snprintf(name, sizeof name, "glyphs-%016llx.atlas", static_cast<unsigned long long>(fnv1a(key)));
    cacheFile = cacheDir / name;
  }
  if (cacheFile.empty() || !readCache(cacheFile, key)) {
    if (!bake(error)) return false;
    // The only place the cache is written, before text can add characters, so the file holds just
    // the starting set that readCache expects.
    if (!cacheFile.empty()) writeCache(cacheFile, key);
  }
  slots_.clear();
  for (size_t i = 0; i < codepoints_.size(); ++i) slots_.emplace(codepoints_[i], uint32_t(i));
  ++revision_;
  return ready_ = true;
}

// Tries the style's own face, then the fallback. False means only that the cell did not fit; a
// character no face holds returns true with g.present still false, which the look-ups turn into
// "?".
bool GlyphAtlas::bakeGlyph(int style, char32_t c, Glyph& g) const {
  Face* face = faces_[size_t(style)].get();
  if (!face->has(c)) face = faces_[2].get();
  if (!face->has(c)) return true;  // no font holds it: drawn as "?"
  int adv, lsb;
  stbtt_GetCodepointHMetrics(&face->info, int(c), &adv, &lsb);
  float scale = stbtt_ScaleForMappingEmToPixels(&face->info, kBakeEm);
  int w = 0, h = 0, xo = 0, yo = 0;
  // With kPad 5 and 25.6 steps per pixel, the field falls from 128 on the outline to 0 exactly at
  // the padding's edge (5 * 25.6 = 128). A smaller pad or scale would cut the field off early.
  unsigned char* sdf =
      stbtt_GetCodepointSDF(&face->info, scale, int(c), kPad, 128, kDistanceScale, &w, &h, &xo, &yo);
  if (sdf) {
    // Works on a copy so that a glyph that does not fit leaves the pen alone, and a smaller one
    // can still take the space. Cells fill rows left to right with one pixel between them: at x
    // 1000, a 30 pixel wide cell needs 1031 of 1024 and opens a new row below the tallest cell of
    // this one.
    Pen at = pen_;
    if (at.x + w + 1 > kWidth) at = {1, at.y + at.rowHeight + 1, 0};
    if (at.y + h + 1 > kHeight) {
      stbtt_FreeSDF(sdf, nullptr);
      return false;
    }
    for (int row = 0; row < h; ++row)
      std::copy(sdf + row * w, sdf + row * w + w, pixels_.begin() + long((at.y + row) * kWidth + at.x));
    stbtt_FreeSDF(sdf, nullptr);
    g.offset = Vec2(float(xo), float(yo)) / kBakeEm;
    g.size = Vec2(float(w), float(h)) / kBakeEm;
    g.uv0 = Vec2(float(at.x) / float(kWidth), float(at.y) / float(kHeight));
    g.uv1 = Vec2(float(at.x + w) / float(kWidth), float(at.y + h) / float(kHeight));
    pen_ = {at.x + w + 1, at.y, std::max(at.rowHeight, h)};
  }
  g.advance = float(adv) * face->unitsToEm;  // a blank glyph (a space) only moves the pen
  g.present = true;
  return true;
}

// Fills the atlas from scratch, all regular glyphs before the bold ones. Running out of room is an
// error here, whereas slotOf carries on with an empty glyph.
bool GlyphAtlas::bake(std::string& error) {
  pixels_.assign(size_t(kWidth) * size_t(kHeight), 0);
  pen_ = {};
  glyphs_.assign(2, std::vector<Glyph>(codepoints_.size()));
  for (int style = 0; style < 2; ++style)
    for (size_t i = 0; i < codepoints_.size(); ++i)
      if (!bakeGlyph(style, codepoints_[i], glyphs_[size_t(style)][i])) {
        error = "font atlas full";
        return false;
      }
  return true;
}

// Every character gets one slot shared by both styles, so codepoints_ and the two glyph lists have
// to grow together. A character that cannot be drawn gets a slot too, which saves trying the bake
// again at each look-up. Growing the lists can move them, so a Glyph reference taken earlier may
// not be used after a call that adds a slot.
size_t GlyphAtlas::slotOf(char32_t c) const {
  if (auto it = slots_.find(c); it != slots_.end()) return it->second;
  size_t slot = codepoints_.size();
  codepoints_.push_back(c);
  for (auto& style : glyphs_) style.emplace_back();
  // A character that does not fit any more keeps its empty slot: it is drawn as "?" from then on.
  for (int style = 0; style < 2; ++style) bakeGlyph(style, c, glyphs_[size_t(style)][slot]);
  slots_.emplace(c, uint32_t(slot));
  ++revision_;
  return slot;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(bool bold, char32_t c) const {
  static const Glyph none;
  if (!ready_) return none;
  const Glyph& g = glyphs_[bold ? 1 : 0][slotOf(c)];
  if (g.present) return g;
  // "?" belongs to the starting set, so this second look-up adds no slot.
  const Glyph& unknown = glyphs_[bold ? 1 : 0][slotOf(U'?')];
  return unknown.present ? unknown : none;
}

// Checks the regular style only. The result may differ in length from the input, since a malformed
// byte comes back as U+FFFD in three bytes or as "?". Before a successful build the text is
// returned as it came.
std::string GlyphAtlas::drawable(std::string_view text) const {
  if (!ready_) return std::string(text);
  std::u32string s = decodeUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : s) {
    if (c != '\n' && !glyphs_[0][slotOf(c)].present) c = U'?';
    // Encoded back as UTF-8.
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The cache file: a magic line, the key, the pen and the used rows, the glyph records of both
// styles field by field, then the used rows of the atlas. The key names everything the bake
// depends on, so a changed font, setting or build of the game bakes afresh; every record is
// checked on the way in, and a file that does not check out is baked again.
namespace {
// The number in this line stands for the file's layout, which the key does not cover: raise it
// whenever the order or type of the stored fields changes.
constexpr char kCacheMagic[] = "munchtown glyph atlas 2\n";

// Writes the value's raw bytes in the machine's own order, so T has to be trivially copyable and
// take has to read the very same type.
template <class T>
void put(std::ostream& out, const T& v) {
  out.write(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
bool take(std::istream& in, T& v) {
  return bool(in.read(reinterpret_cast<char*>(&v), sizeof v));
}
bool takeUnit(std::istream& in, float& v, float low, float high) {
  return take(in, v) && std::isfinite(v) && v >= low && v <= high;
}
}  // namespace

// Call it once faces_ and codepoints_ are filled, as it describes both.
std::string GlyphAtlas::cacheKey(const FontChoice& fonts) const {
  std::string key = "em " + std::to_string(kBakeEm) + " scale " + std::to_string(kDistanceScale) + " pad " +
                    std::to_string(kPad) + " glyphs " + std::to_string(codepoints_.size()) + " atlas " +
                    std::to_string(kWidth) + "x" + std::to_string(kHeight);
  // Each font by what it holds, not by when it was written: a page unpacks its fonts afresh at
  // every start, and an atlas baked from the same fonts is the same atlas.
  const std::string paths[] = {fonts.regular, fonts.bold, fonts.fallback};
  for (size_t i = 0; i < faces_.size() && i < std::size(paths); ++i) {
    const std::vector<unsigned char>& bytes = faces_[i]->data;
    char hash[24];
    std::snprintf(
        hash, sizeof hash, "%016llx",
        static_cast<unsigned long long>(fnv1a({reinterpret_cast<const char*>(bytes.data()), bytes.size()})));
    key += "\n" + paths[i] + " " + std::to_string(bytes.size()) + " " + hash;
  }
  for (char32_t c : codepoints_) key += char(c & 0x7f);
  return key;
}

// Reads into locals and hands them to the members only after the last check, so a rejected file
// leaves the atlas as it was for bake to fill.
bool GlyphAtlas::readCache(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // stored is sized by the expected key, not by the length in the file, and that length has to
  // match before the key is read.
  std::string magic(sizeof kCacheMagic - 1, '\0'), stored(key.size(), '\0');
  uint32_t keySize = 0;
  Pen pen;
  if (!in.read(magic.data(), std::streamsize(magic.size())) || magic != kCacheMagic) return false;
  if (!take(in, keySize) || keySize != key.size()) return false;
  if (!in.read(stored.data(), std::streamsize(stored.size())) || stored != key) return false;
  if (!take(in, pen.x) || !take(in, pen.y) || !take(in, pen.rowHeight)) return false;
  if (pen.x < 1 || pen.x > kWidth || pen.y < 1 || pen.rowHeight < 0 || pen.y + pen.rowHeight + 1 > kHeight)
    return false;
  std::vector<std::vector<Glyph>> glyphs(2, std::vector<Glyph>(codepoints_.size()));
  for (auto& style : glyphs)
    for (Glyph& g : style) {
      uint8_t present = 0;
      bool ok = takeUnit(in, g.advance, -4, 4) && takeUnit(in, g.offset.x, -4, 4) &&
                takeUnit(in, g.offset.y, -4, 4) && takeUnit(in, g.size.x, 0, 4) &&
                takeUnit(in, g.size.y, 0, 4) && takeUnit(in, g.uv0.x, 0, 1) && takeUnit(in, g.uv0.y, 0, 1) &&
                takeUnit(in, g.uv1.x, 0, 1) && takeUnit(in, g.uv1.y, 0, 1) && take(in, present) &&
                present <= 1;
      if (!ok) return false;
      g.present = present == 1;
    }
  // The same sum as usedRows(): a pen at y 100 with rowHeight 50 means 151 stored rows. The rows
  // below stay zero, and the restored pen lets later characters carry on where the bake stopped.
  const int used = pen.y + pen.rowHeight + 1;
  std::vector<uint8_t> pixels(size_t(kWidth) * size_t(kHeight), 0);
  if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(size_t(kWidth) * size_t(used))))
    return false;
  if (in.peek() != std::char_traits<char>::eof()) return false;  // longer than it says: not ours
  pen_ = pen;
  glyphs_ = std::move(glyphs);
  pixels_ = std::move(pixels);
  return true;
}

// Writes the fields in exactly the order readCache takes them. Failures are not reported, as the
// atlas in memory is already usable and the next start can bake again.
void GlyphAtlas::writeCache(const std::filesystem::path& file, const std::string& key) const {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Written aside and renamed into place, so that a reader never sees half a file.
  std::filesystem::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(kCacheMagic, sizeof kCacheMagic - 1);
    put(out, uint32_t(key.size()));
    out.write(key.data(), std::streamsize(key.size()));
    put(out, pen_.x);
    put(out, pen_.y);
    put(out, pen_.rowHeight);
    for (const auto& style : glyphs_)
      for (const Glyph& g : style) {
        for (float v :
             {g.advance, g.offset.x, g.offset.y, g.size.x, g.size.y, g.uv0.x, g.uv0.y, g.uv1.x, g.uv1.y})
          put(out, v);
        put(out, uint8_t(g.present ? 1 : 0));
      }
    out.write(reinterpret_cast<const char*>(pixels_.data()),
              std::streamsize(size_t(kWidth) * size_t(usedRows())));
    if (!out) {
      out.close();
      std::filesystem::remove(part, ec);
      return;
    }
  }
  // The block above has closed the stream by now, so its buffered bytes are flushed before the
  // file gets its final name.
  std::filesystem::rename(part, file, ec);
  if (ec) std::filesystem::remove(part, ec);
}

// In em units. Pairs are known only within one font, so a pair with a character this face lacks,
// and which is drawn from the fallback, gets 0. It reads faces_ directly, so callers check ready_
// first.
float GlyphAtlas::kerning(bool bold, char32_t a, char32_t b) const {
  const Face& f = *faces_[bold ? 1 : 0];
  if (!f.has(a) || !f.has(b)) return 0;
  return float(stbtt_GetCodepointKernAdvance(&f.info, int(a), int(b))) * f.unitsToEm;
}

// Descent is negative below the baseline, so subtracting it adds to the height: 0.8, -0.2 and no
// gap give 1 em, or 20 pixels at size 20.
float GlyphAtlas::lineHeight(float fontSize) const {
  return (ascent_ - descent_ + lineGap_) * fontSize;
}

// Treats the text as a single line: a '\n' is not broken here, unlike in blockSize.
float GlyphAtlas::measure(std::string_view text, float fontSize, bool bold) const {
  if (!ready_) return 0;
  std::u32string s = decodeUtf8(text);
  float w = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    w += glyph(bold, s[i]).advance;
    if (i + 1 < s.size()) w += kerning(bold, s[i], s[i + 1]);
  }
  return w * fontSize;
}

// Adds whole words, each with the space before it, and breaks only at such a space; a word wider
// than the wrapping width therefore runs past it. With 10 pixels per character and no kerning, "aa
// bb" at width 45 reaches 20 + 30 = 50, so the lines are [0, 2) and [3, 5), each 20 wide.
std::vector<GlyphAtlas::Line> GlyphAtlas::breakLines(const std::u32string& s, float size, bool bold,
                                                     float wrapWidth) const {
  auto advance = [&](size_t i) {
    float a = glyph(bold, s[i]).advance * size;
    if (i + 1 < s.size() && s[i + 1] != '\n') a += kerning(bold, s[i], s[i + 1]) * size;
    return a;
  };
  // Lines of [begin, end) character ranges: at '\n', and before a word that would run past the
  // wrapping width.
  std::vector<Line> lines;
  size_t begin = 0;
  float width = 0;
  size_t i = 0;
  // Runs one step past the last character to emit the final line. Empty text thus gives one empty
  // line, and text ending in '\n' gets an empty line after it.
  while (i <= s.size()) {
    if (i == s.size() || s[i] == '\n') {
      lines.push_back({begin, i, width});
      begin = i + 1;
      width = 0;
      ++i;
      continue;
    }
    // Measure the word (with its leading space) starting at i.
    size_t j = i;
    float w = 0;
    // The first character is taken untested, so a leading space joins its word and i always moves
    // on.
    do {
      w += advance(j);
      ++j;
    } while (j < s.size() && s[j] != ' ' && s[j] != '\n');
    // The half pixel of slack keeps rounding from wrapping text whose rectangle is exactly as wide
    // as its line.
    if (width > 0 && width + w > wrapWidth + 0.5f && s[i] == ' ') {
      lines.push_back({begin, i, width});
      begin = i + 1;  // the space that broke the line is dropped
      width = w - advance(i);
    } else {
      width += w;
    }
    i = j;
  }
  return lines;
}

// Wraps with the same breakLines as layout, so both agree when given the same width. Empty text is
// 0 wide but one line high.
Vec2 GlyphAtlas::blockSize(std::string_view text, float fontSize, bool bold, float wrapWidth) const {
  if (!ready_) return Vec2(0);
  std::vector<Line> lines = breakLines(decodeUtf8(text), fontSize, bold, wrapWidth);
  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  return {widest, lineHeight(fontSize) * float(lines.size())};
}

std::vector<PlacedGlyph> GlyphAtlas::layout(std::string_view text, float size, bool bold, TextAlign align,
                                            Vec2 rect, int caretAt, Vec2* caret) const {
  std::vector<PlacedGlyph> out;
  if (!ready_) return out;
  std::u32string s = decodeUtf8(text);
  auto advance = [&](size_t i) {
    float a = glyph(bold, s[i]).advance * size;
    if (i + 1 < s.size() && s[i + 1] != '\n') a += kerning(bold, s[i], s[i + 1]) * size;
    return a;
  };
  std::vector<Line> lines = breakLines(s, size, bold, rect.x);
  float lh = lineHeight(size);
  // y points up, so lines step down from top. Two lines of 20 in a height of 100 start at 70 and
  // end at 30; a block taller than the rectangle sticks out equally above and below.
  float top = rect.y - (rect.y - lh * float(lines.size())) * 0.5f;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    // Half of the line gap goes above each line and half below.
    float baseline = top - ascent_ * size - lh * float(li) - lineGap_ * size * 0.5f;
    float pen = align == TextAlign::Left    ? 0
                : align == TextAlign::Right ? rect.x - line.width
                                            : (rect.x - line.width) * 0.5f;
    for (size_t k = line.begin; k < line.end; ++k) {
      if (caret && int(k) == caretAt) *caret = Vec2(pen, baseline);
      const Glyph& g = glyph(bold, s[k]);
      if (g.size.x > 0) {
        Vec2 tl(pen + g.offset.x * size, baseline - g.offset.y * size);
        // min is the bottom-left corner and max the top-right, while uv0 belongs to the cell's
        // top-left: v runs down, so max.y goes with uv0.y.
        out.push_back({Vec2(tl.x, tl.y - g.size.y * size), Vec2(tl.x + g.size.x * size, tl.y), g.uv0, g.uv1});
      }
      pen += advance(k);
    }
    // Handles a caret behind the line's last character, which the loop never reaches. In "aa bb"
    // broken at the space, index 2 lands at the end of the first line and 3 at the start of the
    // second. An index past the text stays at the end of the last line; -1 matches nowhere and
    // leaves *caret untouched.
    if (caret && caretAt >= int(line.end) && (li + 1 == lines.size() || caretAt < int(lines[li + 1].begin)))
      *caret = Vec2(pen, baseline);
  }
  return out;
}

}  // namespace mt::desktop
