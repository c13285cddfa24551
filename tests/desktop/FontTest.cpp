/*
 * Checks the text side of the desktop build: UTF-8 helpers, then a glyph atlas that is baked from
 * font files, cached on disk and used to measure and lay out text. One atlas is baked for the
 * whole suite and serves as the reference that cached or rebuilt ones are compared with; tests
 * that write files or add characters build their own. The cache tests follow one cycle: build into
 * an empty directory, disturb the cache file or the fonts, build again, then look at both the
 * atlas and the files left behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/Font.h"
#include "support/NeedsFont.h"

using namespace mt;
using namespace mt::desktop;

TEST(Font_Utf8NamesDecodeCountAndCut, Table) {
  struct Case {
    std::string text;
    std::u32string decoded;
    size_t length;
    // The cut counts characters, not bytes, so two characters may take three or more bytes.
    // Malformed input keeps its own bytes here, though decoding turns it into the replacement
    // mark.
    std::string firstTwo;
  } cases[] = {
      {"Bo", U"Bo", 2, "Bo"},
      {"Zo\xC3\xAB", U"Zo\u00EB", 3, "Zo"},                     // Zoë
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9", 3, "\xC3\xA9t"},  // été: cut after two characters
      {"\xE2\x98\x85!", U"\u2605!", 2, "\xE2\x98\x85!"},        // a star and a bang
      {"a\xFF", U"a\uFFFD", 2, "a\xFF"},                        // a stray byte becomes the replacement mark
      {"\xC3", U"\uFFFD", 1, "\xC3"},                           // a sequence cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeUtf8(c.text), c.decoded) << c.text;
    EXPECT_EQ(utf8Length(c.text), c.length) << c.text;
    EXPECT_EQ(utf8Truncate(c.text, 2), c.firstTwo) << c.text;
  }
}

class FontAtlas : public ::testing::Test {
 protected:
  // Baking the atlas takes a moment: once for all the tests here.
  static void SetUpTestSuite() {
    FontChoice f = findFonts();
    // With no regular font the pointer stays null, and SetUp hands that to MT_NEEDS_FONT before a
    // test body runs.
    if (f.regular.empty()) return;
    shared = new GlyphAtlas;
    ASSERT_TRUE(shared->build(f, error)) << error;
  }
  static void TearDownTestSuite() {
    delete shared;
    // Cleared so that a repeated run of the suite never starts from a dangling pointer.
    shared = nullptr;
  }
  void SetUp() override {
    MT_NEEDS_FONT(shared, "no font installed (scripts/setup installs fonts-quicksand)");
  }
  static inline GlyphAtlas* shared = nullptr;
  static inline GlyphAtlas none;
  static inline std::string error;
  // Member initializers run before SetUp, so the reference needs something to bind to even when no
  // atlas was baked; the empty one stands in.
  const GlyphAtlas& atlas = shared ? *shared : none;
};

TEST_F(FontAtlas, MeasuresTextInProportionToItsSize) {
  float w48 = atlas.measure("Munch Town", 48, false);
  // Ten characters must come out wider than three times the text size, 144 here, so a measure that
  // drops most of them fails.
  EXPECT_GT(w48, 48 * 3);
  EXPECT_NEAR(atlas.measure("Munch Town", 96, false), 2 * w48, 0.01f * w48);
  EXPECT_GT(atlas.measure("WWW", 48, false), atlas.measure("iii", 48, false));
}

TEST_F(FontAtlas, WrapsWordsToTheRectangleAndAlignsLines) {
  const std::string text = "Eat the town. Grow. Rule the leaderboard!";
  Vec2 wide{2000, 100}, narrow{300, 400};
  // Height of the laid out text in line heights, from the highest glyph edge to the lowest. The
  // starting values lie far outside any layout, so the first glyph replaces both.
  auto span = [&](const std::vector<PlacedGlyph>& glyphs) {
    float top = -1e9f, bottom = 1e9f;
    for (const PlacedGlyph& g : glyphs) top = std::max(top, g.max.y), bottom = std::min(bottom, g.min.y);
    return (top - bottom) / atlas.lineHeight(40);
  };
  auto one = atlas.layout(text, 40, false, TextAlign::Center, wide);
  auto many = atlas.layout(text, 40, false, TextAlign::Center, narrow);
  EXPECT_EQ(one.size(), many.size());  // the same glyphs, spaces dropped at breaks aside
  EXPECT_LT(span(one), 1.2f);          // one line
  EXPECT_GT(span(many), 2.5f);
  for (const PlacedGlyph& g : many) {
    EXPECT_GE(g.min.x, -4);
    EXPECT_LE(g.max.x, narrow.x + 4);
  }
  // Centred text sits in the middle; left and right alignment hug their edges.
  auto mid = atlas.layout("GO", 100, true, TextAlign::Center, {600, 200});
  auto left = atlas.layout("GO", 100, true, TextAlign::Left, {600, 200});
  auto right = atlas.layout("GO", 100, true, TextAlign::Right, {600, 200});
  ASSERT_EQ(mid.size(), 2u);
  EXPECT_NEAR((mid.front().min.x + mid.back().max.x) / 2, 300, 12);
  // Both edges get the same slack of 15: the right one is 600 - 15 = 585.
  EXPECT_LT(left.front().min.x, 15);
  EXPECT_GT(right.back().max.x, 585);
  // Vertically the line sits in the middle of its rectangle.
  float top = std::max(mid[0].max.y, mid[1].max.y), bottom = std::min(mid[0].min.y, mid[1].min.y);
  EXPECT_NEAR((top + bottom) / 2, 100, 15);
}

TEST_F(FontAtlas, CaretFollowsTheLastCharacter) {
  Vec2 caret(-1);
  // The caret is asked for after character 2, the end of the text. Left-aligned text starts at 0,
  // so the caret's x should equal the measured width.
  atlas.layout("Bo", 50, false, TextAlign::Left, {400, 100}, 2, &caret);
  EXPECT_NEAR(caret.x, atlas.measure("Bo", 50, false), 1);
  Vec2 empty(-1);
  // Empty text has no glyph to follow, yet the caret must still be placed: centred in a width of
  // 400, at 200.
  atlas.layout("", 50, false, TextAlign::Center, {400, 100}, 0, &empty);
  EXPECT_NEAR(empty.x, 200, 1);
}

TEST_F(FontAtlas, CachedAtlasReadsBackTheSameAndABrokenCacheIsBakedAfresh) {
  namespace fs = std::filesystem;
  // Its own directory: other test runs on this machine bake into the same temporary folder.
  fs::path dir = fs::path(::testing::TempDir()) / ("munchtown-font-cache-" + std::to_string(::getpid()));
  // Whatever an earlier run left would upset the count of files below. The build has to create the
  // directory again itself.
  fs::remove_all(dir);
  FontChoice fonts = findFonts();
  std::string err;
  GlyphAtlas first;
  ASSERT_TRUE(first.build(fonts, err, dir)) << err;
  ASSERT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::path file = fs::directory_iterator(dir)->path();
  // Compares with the suite's shared atlas: size, every pixel, a measured width and the texture
  // corners of a short text. The ASSERT inside leaves only this lambda, not the test.
  auto sameAsBaked = [&](const GlyphAtlas& a) {
    EXPECT_EQ(a.width(), atlas.width());
    EXPECT_EQ(a.height(), atlas.height());
    EXPECT_TRUE(a.pixels() == atlas.pixels());
    EXPECT_FLOAT_EQ(a.measure("Munch Town", 48, true), atlas.measure("Munch Town", 48, true));
    auto mine = a.layout("Zo\xC3\xAB!", 40, false, TextAlign::Left, {400, 60});
    auto baked = atlas.layout("Zo\xC3\xAB!", 40, false, TextAlign::Left, {400, 60});
    ASSERT_EQ(mine.size(), baked.size());
    for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i].uv1, baked[i].uv1);
  };
  GlyphAtlas cached;
  ASSERT_TRUE(cached.build(fonts, err, dir)) << err;
  sameAsBaked(cached);

  // A file cut short, or one with something after it, is not trusted: the atlas is baked again
  // and the cache written anew.
  for (int damage : {-100, 7}) {
    // A negative value cuts 100 bytes off the end; 7 is the length of the word appended. Each pass
    // ends by checking that the file has its old size back, so the next one starts from a whole
    // file.
    auto size = fs::file_size(file);
    if (damage < 0) {
      fs::resize_file(file, size - 100);
    } else {
      std::ofstream(file, std::ios::app | std::ios::binary) << "garbage";
    }
    GlyphAtlas rebuilt;
    ASSERT_TRUE(rebuilt.build(fonts, err, dir)) << err;
    sameAsBaked(rebuilt);
    EXPECT_EQ(fs::file_size(file), size);
  }

  // Damaged values inside a file of the right length are found too (a flag that is neither 0
  // nor 1, a distance that is not a number, a pen beyond the atlas): baked again, never used.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The key's length is stored at byte 24 and the key follows it. The pen comes right after the
  // key and the first glyph record 12 bytes later: a key of 100 bytes would put them at 128 and
  // 140. These offsets must change together with the cache's format.
  uint32_t keySize = 0;
  std::memcpy(&keySize, bytes.data() + 24, 4);
  const size_t pen = 24 + 4 + keySize, firstRecord = pen + 12;
  const float nan = std::nanf("");
  struct Damage {
    const char* what;
    size_t at;
    std::string value;
  } damages[] = {
      {"a flag of 2", firstRecord + 36, std::string(1, '\x02')},
      {"an advance that is not a number", firstRecord, std::string(reinterpret_cast<const char*>(&nan), 4)},
      {"a pen beyond the atlas", pen, std::string("\x88\x13\x00\x00", 4)},  // 5000
  };
  for (const Damage& d : damages) {
    std::string broken = bytes;
    // The replacement is as long as what it overwrites, so the file keeps its length and only a
    // check of the values can find the damage.
    broken.replace(d.at, d.value.size(), d.value);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the build reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
    GlyphAtlas rebuilt;
    ASSERT_TRUE(rebuilt.build(fonts, err, dir)) << d.what << ": " << err;
    sameAsBaked(rebuilt);
    std::ifstream in(file, std::ios::binary);
    // The whole file is compared, so baking the same fonts must give the same bytes every time.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << d.what << ": written anew";
  }
  fs::remove_all(dir);
}

TEST_F(FontAtlas, TheCachedAtlasGoesWithWhatTheFontsHoldNotWhenTheyWereWritten) {
  namespace fs = std::filesystem;
  // Fonts copied afresh (as a page unpacks them at every start) keep their atlas; a font that
  // changed gets one of its own.
  fs::path dir = fs::path(::testing::TempDir()) / ("munchtown-font-copies-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "fonts");
  FontChoice shipped = findFonts(), fonts;
  // Pointers to the three fields let the loops below treat regular, bold and fallback alike.
  std::string* copies[] = {&fonts.regular, &fonts.bold, &fonts.fallback};
  const std::string* originals[] = {&shipped.regular, &shipped.bold, &shipped.fallback};
  for (int i = 0; i < 3; ++i) *copies[i] = (dir / "fonts" / ("font" + std::to_string(i) + ".ttf")).string();
  auto copyFonts = [&] {
    for (int i = 0; i < 3; ++i)
      fs::copy_file(*originals[i], *copies[i], fs::copy_options::overwrite_existing);
  };
  // Builds from the copied fonts and returns how many files the cache then holds. The count grows
  // only when the build did not settle on a file already there.
  auto atlases = [&] {
    std::string err;
    GlyphAtlas a;
    EXPECT_TRUE(a.build(fonts, err, dir / "cache")) << err;
    return std::distance(fs::directory_iterator(dir / "cache"), fs::directory_iterator());
  };
  copyFonts();
  EXPECT_EQ(atlases(), 1);
  // Each copy gets a different time, one to three hours ahead, while its contents stay the same.
  for (int i = 0; i < 3; ++i)
    fs::last_write_time(*copies[i], fs::file_time_type::clock::now() + std::chrono::hours(i + 1));
  EXPECT_EQ(atlases(), 1) << "the same fonts written later";
  copyFonts();
  EXPECT_EQ(atlases(), 1) << "the same fonts copied again";
  // Only the bold copy changes, so one differing font of the three is enough for a new atlas. The
  // old one stays beside it, which makes two.
  std::ofstream(*copies[1], std::ios::app | std::ios::binary) << "another";
  EXPECT_EQ(atlases(), 2) << "a font that holds something else";
  fs::remove_all(dir);
}

TEST_F(FontAtlas, NamesInEveryShippedScriptAreDrawnAndTheRestShowAsQuestionMarks) {
  GlyphAtlas fresh;  // its own atlas: the characters asked for here join it
  std::string err;
  ASSERT_TRUE(fresh.build(findFonts(), err)) << err;
  struct Case {
    const char* name;
    // Null means the name must come back unchanged.
    const char* drawn;
  } cases[] = {
      {"\xC5\x81ukasz Dvo\xC5\x99\xC3\xA1k", nullptr},                        // Łukasz Dvořák
      {"\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7", nullptr},                  // Ελένη
      {"\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9", nullptr},  // Дмитрий
      {"Zo\xC3\xAB \xF0\x9F\x99\x82", "Zo\xC3\xAB ?"},                        // an emoji no font holds
  };
  for (const Case& c : cases) {
    // The revision has to rise for each case, so every name needs at least one character that the
    // atlas has not met before, in this order.
    int before = fresh.revision();
    std::string drawn = fresh.drawable(c.name);
    EXPECT_EQ(drawn, c.drawn ? c.drawn : c.name);
    size_t letters = 0;
    // Spaces place no glyph, but a character no font holds still places its question mark: the
    // last name decodes to five characters and gives four glyphs.
    for (char32_t ch : decodeUtf8(c.name)) letters += ch != ' ';
    EXPECT_EQ(fresh.layout(c.name, 40, true, TextAlign::Left, {2000, 60}).size(), letters) << c.name;
    EXPECT_GT(fresh.revision(), before) << c.name << ": its new characters joined the atlas";
    int after = fresh.revision();
    // The layout above was bold and this one is not, so a character that has joined must serve
    // both weights without another bake.
    fresh.layout(c.name, 40, false, TextAlign::Left, {2000, 60});
    EXPECT_EQ(fresh.revision(), after) << c.name << ": baked once";
  }
  EXPECT_GT(fresh.measure("\xD0\x94", 40, false), 10.f);
}

TEST(FontChoice, AFontWithCubicOutlinesIsRefusedWithTheReasonNotBakedToGarbage) {
  const std::string cubic = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf";
  FontChoice shipped = findFonts();
  if (shipped.regular.empty() || !std::filesystem::exists(cubic))
    GTEST_SKIP() << "needs the shipped font and " << cubic;
  struct Case {
    FontChoice fonts;
    bool usable;
  };
  // The shipped fonts come first to show that the build works at all; then the cubic font takes
  // the regular place and the fallback place in turn.
  for (const Case& c : {Case{shipped, true}, Case{{cubic, shipped.bold, shipped.fallback}, false},
                        Case{{shipped.regular, shipped.bold, cubic}, false}}) {
    GlyphAtlas atlas;
    std::string error;
    EXPECT_EQ(atlas.build(c.fonts, error), c.usable) << c.fonts.regular << " / " << c.fonts.fallback;
    if (!c.usable) {
      // The message must name the offending file, whichever place it was given in.
      EXPECT_EQ(error,
                "font " + cubic +
                    ": its outlines are cubic (CFF), which the glyph atlas cannot bake; use a TrueType "
                    "(.ttf) font");
    }
  }
}
