#include "scenes/TownData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "creatures/ContentNames.h"
#include "platform/core/TextCut.h"

namespace town {

// The extern matters: a const at namespace scope is otherwise private to its own source file, and
// the definition elsewhere would not link.
extern const std::string_view embeddedTownJson;

namespace {

using nlohmann::json;

// Upper bounds on everything a town file sizes, counts or times. A town far past them is a typo
// or a hostile file, and would otherwise run the game out of memory or time before it could say so.
constexpr size_t kMaxFileBytes = 4u << 20;  // the shipped town is about 20 kB
// Depth 32 passes; the 33rd open bracket is refused.
constexpr int kMaxNesting = 32;             // the shipped town nests 4 deep
constexpr float kMaxMatchSeconds = 3600;
constexpr float kMaxCoordinate = 5000;  // world units from the town's centre
constexpr float kMaxExtent = 2000;      // world units: ground, roads and buildings
// That is 100 full turns either way.
constexpr float kMaxRotation = 36000;   // degrees
constexpr int kMaxHealth = 1'000'000;
// Leaves room below the largest 32-bit int, 2,147,483,647.
constexpr int kMaxPoints = 1'000'000'000;  // level thresholds and prices
// Counted in bytes, so a name in accented or non-Latin letters holds fewer than 256 characters.
constexpr size_t kMaxText = 256;           // bytes of a name, kind or identifier
constexpr size_t kMaxAddress = 2048;       // bytes of a store address

/// A broken rule: the message names the field and the rule.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Never returns, so code after a failed check can rely on the rule having held.
[[noreturn]] void refuse(const std::string& field, const std::string& rule) {
  throw Refusal(field + ": " + rule);
}

// The default branch covers nlohmann's signed, unsigned and floating kinds, which a reader of the
// message need not tell apart.
const char* typeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

// A value that is not an object contains no keys, so it is refused here too: a building given as 5
// reports "buildings[0].name: missing". The returned reference points into the document and lives
// as long as it does.
const json& member(const json& obj, const std::string& field, const char* key) {
  if (!obj.contains(key)) refuse(field + "." + key, "missing");
  return obj.at(key);
}

// Seven significant digits keep messages short: 5000 prints as "5000" and 0.25 as "0.25". The
// longest result, with sign and exponent, fits the buffer easily.
std::string shown(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", x);
  return buf;
}

/// A number in [lo, hi]; anything else, infinities included, is refused with the range.
float number(const json& j, const std::string& field, double lo, double hi) {
  if (!j.is_number()) refuse(field, std::string("must be a number, found ") + typeName(j));
  double x = j.get<double>();
  // Written as a negated "inside" test so that a NaN, for which both comparisons are false, would
  // be refused as well. The check runs on the double, before narrowing to float.
  if (!(x >= lo && x <= hi))
    refuse(field, "must lie in [" + shown(lo) + ", " + shown(hi) + "], found " + shown(x));
  return float(x);
}

float coordinate(const json& j, const std::string& field) {
  return number(j, field, -kMaxCoordinate, kMaxCoordinate);
}

float rotation(const json& j, const std::string& field) {
  return number(j, field, -kMaxRotation, kMaxRotation);
}

/// A whole number in [lo, hi], never wrapped into range.
int integer(const json& j, const std::string& field, int lo = std::numeric_limits<int>::min(),
            int hi = std::numeric_limits<int>::max()) {
  // nlohmann stores 3.0 as a floating number, so it is refused here even though its value is
  // whole.
  if (!j.is_number_integer()) refuse(field, std::string("must be a whole number, found ") + typeName(j));
  // Above the signed 64-bit range only an unsigned reading is exact.
  if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(hi))
    refuse(field, "must be at most " + std::to_string(hi) + ", found " + std::to_string(j.get<uint64_t>()));
  // An unsigned value that got this far is at most hi, so it fits the signed type; negative values
  // are stored as signed already.
  int64_t n = j.get<int64_t>();
  if (n < lo) refuse(field, "must be at least " + std::to_string(lo) + ", found " + std::to_string(n));
  if (n > hi) refuse(field, "must be at most " + std::to_string(hi) + ", found " + std::to_string(n));
  return int(n);
}

std::string text(const json& j, const std::string& field, size_t maxBytes = kMaxText) {
  if (!j.is_string()) refuse(field, std::string("must be a string, found ") + typeName(j));
  // Taken by reference so that an overlong string is measured, and refused, without being copied.
  const std::string& s = j.get_ref<const std::string&>();
  if (s.size() > maxBytes)
    refuse(field, "must be at most " + std::to_string(maxBytes) + " bytes long, found " +
                      std::to_string(s.size()) + " (\"" + mt::text::shortForMessage(s) + "\")");
  return s;
}

// Hands back the same reference, so the check can wrap a lookup in one expression.
const json& array(const json& j, const std::string& field) {
  if (!j.is_array()) refuse(field, std::string("must be an array, found ") + typeName(j));
  return j;
}

/// A position: three coordinates [x, y, z] within the town's bounds.
mt::Vec3 vec3(const json& j, const std::string& field) {
  if (!j.is_array() || j.size() != 3) refuse(field, "must be an array of 3 numbers [x, y, z]");
  return {coordinate(j[0], field + "[0]"), coordinate(j[1], field + "[1]"), coordinate(j[2], field + "[2]")};
}

/// A size: extents above 0 and at most kMaxExtent.
template <int N>
glm::vec<N, float> extents(const json& j, const std::string& field) {
  if (!j.is_array() || j.size() != N)
    refuse(field, N == 3 ? "must be an array of 3 numbers [x, y, z]" : "must be an array of 2 numbers");
  glm::vec<N, float> v(0);
  for (int i = 0; i < N; ++i) {
    std::string at = field + "[" + std::to_string(i) + "]";
    // The range given to number includes 0, so 0 needs the separate test below. That test reads
    // the narrowed float, and so also catches a value like 1e-60 that is positive as a double but
    // becomes 0.
    v[i] = number(j[size_t(i)], at, 0, kMaxExtent);
    if (!(v[i] > 0)) refuse(field, "every extent must be above 0");
  }
  return v;
}

mt::Color color(const json& j, const std::string& field) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    refuse(field, "must be an array of 3 or 4 numbers in [0, 1]");
  // Alpha starts at 1, so a colour of three numbers is opaque.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    std::string at = field + "[" + std::to_string(i) + "]";
    if (!j[i].is_number()) refuse(at, std::string("must be a number, found ") + typeName(j[i]));
    double x = j[i].get<double>();
    if (!(x >= 0 && x <= 1)) refuse(field, "components must lie in [0, 1]");
    c[i] = float(x);
  }
  return {c[0], c[1], c[2], c[3]};
}

int health(const json& j, const std::string& field) {
  return integer(j, field, 1, kMaxHealth);
}

// Builds the path that messages show, such as "pickups[3]".
std::string indexed(const std::string& field, size_t i) {
  return field + "[" + std::to_string(i) + "]";
}

/// Edits (insertions, deletions, changes) between two keys: how a typo is told from a new word.
size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

/// Refuses any key of `obj` (at `field`) that is not one of `known`, naming its full path: a
/// misspelt key would otherwise be passed over and its default played.
template <class Names>
void onlyKnown(const json& obj, const std::string& field, const Names& known) {
  for (const auto& [key, value] : obj.items()) {
    if (std::find(known.begin(), known.end(), std::string_view(key)) != known.end()) continue;
    // Only an unknown key is worth the edits to every known one, for the nearest to suggest.
    std::string_view nearest;
    size_t best = 3;  // two edits at most make a typo
    for (std::string_view k : known) {
      size_t d = editDistance(key, k);
      if (d < best) best = d, nearest = k;
    }
    std::string path = (field.empty() ? "" : field + ".") + mt::text::shortForMessage(key, 40);
    refuse(path, nearest.empty() ? "is not a town field"
                                 : "is not a town field (did you mean " + std::string(nearest) + "?)");
  }
}
void onlyKnown(const json& obj, const std::string& field, std::initializer_list<std::string_view> known) {
  onlyKnown<std::initializer_list<std::string_view>>(obj, field, known);
}

/// An object at `field` holding only the `known` keys.
const json& object(const json& j, const std::string& field, std::initializer_list<std::string_view> known) {
  if (!j.is_object()) refuse(field, std::string("must be an object, found ") + typeName(j));
  onlyKnown(j, field, known);
  return j;
}

/// One of the animal models the game draws.
std::string species(const json& j, const std::string& field) {
  std::string s = text(j, field);
  for (std::string_view known : content::kSpecies)
    if (s == known) return s;
  std::string names;
  for (std::string_view known : content::kSpecies) names += (names.empty() ? "" : ", ") + std::string(known);
  refuse(field, "must be one of " + names + ", found \"" + mt::text::shortForMessage(s) + "\"");
}

Placement placement(const json& j, const std::string& field) {
  if (!j.is_object())
    refuse(field, std::string("must be an object {position, rotation}, found ") + typeName(j));
  onlyKnown(j, field, {"position", "rotation"});
  Placement p;
  p.position = vec3(member(j, field, "position"), field + ".position");
  if (j.contains("rotation")) p.rotation = rotation(j["rotation"], field + ".rotation");
  return p;
}

/// The entries of an array of at most `maxEntries`, each read by `each`.
template <class T, class Fn>
std::vector<T> list(const json& root, const char* key, size_t maxEntries, Fn each, bool required = true) {
  std::vector<T> out;
  // Only an absent key counts as left out. A key present with null goes on to the array check and
  // is refused, even when the list is optional.
  if (!root.contains(key)) {
    if (required) refuse(key, "missing");
    return out;
  }
  const json& a = array(root[key], key);
  // Checked before reserving and reading, so an oversized array costs no further memory. An empty
  // array passes; callers that need entries test for that themselves.
  if (a.size() > maxEntries)
    refuse(key,
           "must have at most " + std::to_string(maxEntries) + " entries, found " + std::to_string(a.size()));
  out.reserve(a.size());
  for (size_t i = 0; i < a.size(); ++i) out.push_back(each(a[i], indexed(key, i)));
  return out;
}

/// Where the text first nests deeper than kMaxNesting (npos when it never does). Checked before
/// parsing, which would otherwise build every level first.
size_t tooDeep(std::string_view text) {
  // Counts both bracket kinds together without matching them. A stray closing bracket can push the
  // count below 0, but the parser then rejects the text at that bracket.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string.
      // Brackets inside strings must not count as nesting.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

void readMatchTime(const json& root, TownData& t) {
  if (!root.contains("matchTime")) return;
  const json& m = root["matchTime"];
  if (m.is_number() && !(m.get<double>() > 0)) refuse("matchTime", "must be above 0 seconds");
  t.matchTime = number(m, "matchTime", 0, kMaxMatchSeconds);
}

void readLevels(const json& root, TownData& t) {
  t.pointslevel = list<int>(root, "pointslevel", 100, [](const json& j, const std::string& f) {
    return integer(j, f, std::numeric_limits<int>::min(), kMaxPoints);
  });
  if (t.pointslevel.empty()) refuse("pointslevel", "need at least 1 entry, found 0");
  if (t.pointslevel[0] < 1)
    refuse("pointslevel[0]", "must be at least 1, found " + std::to_string(t.pointslevel[0]));
  for (size_t i = 1; i < t.pointslevel.size(); ++i)
    if (t.pointslevel[i] <= t.pointslevel[i - 1])
      refuse(indexed("pointslevel", i), "must be greater than the entry before it (" +
                                            std::to_string(t.pointslevel[i - 1]) + "), found " +
                                            std::to_string(t.pointslevel[i]));
}

void readGround(const json& root, TownData& t) {
  if (!root.contains("ground")) return;
  const json& g = object(root["ground"], "ground", {"size", "cornerRadius"});
  t.groundSize = extents<2>(member(g, "ground", "size"), "ground.size");
  if (g.contains("cornerRadius"))
    t.cornerRadius =
        number(g["cornerRadius"], "ground.cornerRadius", 0, std::min(t.groundSize.x, t.groundSize.y) / 2);
}

void readRoads(const json& root, TownData& t) {
  auto road = [](const json& j, const std::string& f) {
    object(j, f, {"position", "size"});
    return Road{vec3(member(j, f, "position"), f + ".position"),
                extents<2>(member(j, f, "size"), f + ".size")};
  };
  t.roads = list<Road>(root, "roads", 500, road, false);
}

void readBuildings(const json& root, TownData& t) {
  t.buildings = list<Building>(root, "buildings", 1000, [](const json& j, const std::string& f) {
    object(j, f, {"name", "kind", "position", "size", "rotation", "health"});
    Building b;
    b.name = text(member(j, f, "name"), f + ".name");
    b.kind = j.contains("kind") ? text(j["kind"], f + ".kind") : "house";
    b.position = vec3(member(j, f, "position"), f + ".position");
    b.size = extents<3>(member(j, f, "size"), f + ".size");
    if (j.contains("rotation")) b.rotation = rotation(j["rotation"], f + ".rotation");
    b.health = health(member(j, f, "health"), f + ".health");
    return b;
  });
}

void readPickups(const json& root, TownData& t) {
  auto pickup = [](const json& j, const std::string& f) {
    object(j, f, {"kind", "position", "health"});
    Pickup p;
    p.kind = j.contains("kind") ? text(j["kind"], f + ".kind") : "crate";
    p.position = vec3(member(j, f, "position"), f + ".position");
    p.health = health(member(j, f, "health"), f + ".health");
    return p;
  };
  t.pickups = list<Pickup>(root, "pickups", 200, pickup, false);
}

void readProps(const json& root, TownData& t) {
  auto prop = [](const json& j, const std::string& f) {
    object(j, f, {"kind", "position", "rotation"});
    Prop p;
    p.kind = text(member(j, f, "kind"), f + ".kind");
    p.position = vec3(member(j, f, "position"), f + ".position");
    if (j.contains("rotation")) p.rotation = rotation(j["rotation"], f + ".rotation");
    return p;
  };
  t.props = list<Prop>(root, "props", 2000, prop, false);
}

void readSpawns(const json& root, TownData& t) {
  t.spawnPoints =
      list<mt::Vec3>(root, "spawnPoints", 64, [](const json& j, const std::string& f) { return vec3(j, f); });
  // The opponent spawning draws between 8 and one fewer than the points.
  if (t.spawnPoints.size() <= 8)
    refuse("spawnPoints", "need more than 8, found " + std::to_string(t.spawnPoints.size()));
  t.playerSpawns = list<Placement>(root, "playerSpawns", 64, placement);
  if (t.playerSpawns.empty()) refuse("playerSpawns", "need at least 1, found 0");
  t.villagerSpawns = list<Placement>(root, "villagerSpawns", 50, placement);
  if (t.villagerSpawns.empty()) refuse("villagerSpawns", "need at least 1, found 0");
}

void readVillagerGroup(const json& root, TownData& t) {
  if (!root.contains("villagerGroup")) return;
  const json& g = object(root["villagerGroup"], "villagerGroup", {"count", "health", "speed", "spread"});
  if (g.contains("count")) t.villagerGroup.count = integer(g["count"], "villagerGroup.count", 1, 20);
  if (g.contains("health")) t.villagerGroup.health = health(g["health"], "villagerGroup.health");
  if (g.contains("speed")) t.villagerGroup.speed = number(g["speed"], "villagerGroup.speed", 0, 100);
  if (g.contains("spread")) t.villagerGroup.spread = number(g["spread"], "villagerGroup.spread", 0, 100);
}

void readEnemyNames(const json& root, TownData& t) {
  t.enemyNames = list<std::string>(root, "enemyNames", 1000,
                                   [](const json& j, const std::string& f) { return text(j, f); });
  size_t neededNames = t.spawnPoints.size() - 1;
  if (t.enemyNames.size() < neededNames)
    refuse("enemyNames", "need at least " + std::to_string(neededNames) +
                             " (one fewer than spawnPoints), found " + std::to_string(t.enemyNames.size()));
}

void readSkins(const json& root, TownData& t) {
  auto skin = [](const json& j, const std::string& f) {
    object(j, f, {"name", "species", "color", "price"});
    Skin s;
    s.name = text(member(j, f, "name"), f + ".name");
    s.species = j.contains("species") ? species(j["species"], f + ".species") : "bear";
    s.color = color(member(j, f, "color"), f + ".color");
    s.price = integer(member(j, f, "price"), f + ".price", 0, kMaxPoints);
    return s;
  };
  t.skins = list<Skin>(root, "skins", 64, skin, false);
  if (t.skins.empty()) t.skins.push_back(Skin{"Sunny Bear", "bear", {0.93f, 0.62f, 0.28f, 1}, 0});
}

void readOpponentSpecies(const json& root, TownData& t) {
  t.opponentSpecies = list<std::string>(root, "opponentSpecies", 64, species, false);
  if (t.opponentSpecies.empty()) t.opponentSpecies = {"bear"};
}

void readAds(const json& root, TownData& t) {
  if (!root.contains("ads")) return;
  const json& a =
      object(root["ads"], "ads",
             {"bannerId", "interstitialId", "videoGameId", "bannerPosition", "loadSeconds", "fillRate"});
  if (a.contains("bannerId")) t.ads.bannerId = text(a["bannerId"], "ads.bannerId");
  if (a.contains("interstitialId")) t.ads.interstitialId = text(a["interstitialId"], "ads.interstitialId");
  if (a.contains("videoGameId")) t.ads.videoGameId = text(a["videoGameId"], "ads.videoGameId");
  if (a.contains("bannerPosition")) {
    t.ads.bannerPosition = text(a["bannerPosition"], "ads.bannerPosition");
    const std::string& p = t.ads.bannerPosition;
    if (p != "top" && p != "bottom" && p != "custom" && p != "none")
      refuse("ads.bannerPosition",
             "must be top, bottom, custom or none, found \"" + mt::text::shortForMessage(p) + "\"");
  }
  if (a.contains("loadSeconds")) t.ads.loadSeconds = number(a["loadSeconds"], "ads.loadSeconds", 0, 60);
  if (a.contains("fillRate")) t.ads.fillRate = number(a["fillRate"], "ads.fillRate", 0, 1);
}

void readStore(const json& root, TownData& t) {
  if (!root.contains("store")) return;
  const json& s = object(root["store"], "store", {"appPageAddress", "appId", "developerPageAddress"});
  if (s.contains("appPageAddress"))
    t.store.appPageAddress = text(s["appPageAddress"], "store.appPageAddress", kMaxAddress);
  if (s.contains("appId")) t.store.appId = text(s["appId"], "store.appId");
  if (s.contains("developerPageAddress"))
    t.store.developerPageAddress = text(s["developerPageAddress"], "store.developerPageAddress", kMaxAddress);
}

/// The town file's top-level fields, each with the step that reads it (and checks it, or gives
/// its default when absent), in the order they are read: later steps may rely on earlier ones.
struct TopLevelField {
  std::string_view key;
  void (*read)(const json& root, TownData& t);
};
constexpr TopLevelField kTopLevel[] = {
    {"matchTime", readMatchTime},
    {"pointslevel", readLevels},
    {"ground", readGround},
    {"roads", readRoads},
    {"buildings", readBuildings},
    {"pickups", readPickups},
    {"props", readProps},
    {"spawnPoints", readSpawns},
    {"playerSpawns", nullptr},    // read with the spawn points
    {"villagerSpawns", nullptr},  // read with the spawn points
    {"villagerGroup", readVillagerGroup},
    {"enemyNames", readEnemyNames},
    {"skins", readSkins},
    {"opponentSpecies", readOpponentSpecies},
    {"ads", readAds},
    {"store", readStore},
};

TownData read(const json& root) {
  if (!root.is_object()) refuse("(top level)", std::string("must be an object, found ") + typeName(root));
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> out;
    for (const TopLevelField& f : kTopLevel) out.push_back(f.key);
    return out;
  }();
  onlyKnown(root, "", keys);
  TownData t;
  for (const TopLevelField& f : kTopLevel)
    if (f.read) f.read(root, t);
  return t;
}

/// FNV-1a over the document as nlohmann writes it back (keys sorted, no spacing), so that the
/// same town laid out differently in its file keeps its digest.
std::string digestOf(const json& root) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : root.dump()) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Sixteen hex digits and the terminator. Zero padding keeps the digest the same length for small
  // values.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

}  // namespace

// Returns the town, or nullopt with error set. On success error is left untouched, so callers
// should test the result and not the string.
std::optional<TownData> parse(std::string_view text, std::string_view label, std::string& error) {
  // One line however the text is broken: the parser's message can quote a whole bad token.
  auto fail = [&](const std::string& why) {
    error = std::string(label) + ": " + mt::text::shortForMessage(why, 200);
    return std::nullopt;
  };
  // The cheap checks come first: size, then nesting in a single pass, and only then the parser,
  // which allocates memory for what it reads.
  if (text.size() > kMaxFileBytes)
    return fail("is " + std::to_string(text.size()) + " bytes; a town file holds at most " +
                std::to_string(kMaxFileBytes) + " bytes");
  if (size_t at = tooDeep(text); at != std::string_view::npos)
    return fail("nests arrays and objects more than " + std::to_string(kMaxNesting) + " deep (at byte " +
                std::to_string(at) + ")");
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors and numbers beyond a double's range alike.
    return fail(std::string("not valid JSON (") + e.what() + ")");
  }
  try {
    TownData t = read(root);
    // Taken from the whole document, so a key that read ignores still changes the digest.
    t.digest = digestOf(root);
    return t;
  } catch (const Refusal& r) {
    return fail(r.what());
  } catch (const json::exception& e) {
    return fail(e.what());
  }
}

std::optional<TownData> load(const std::string& path, std::string& error) {
  std::error_code ec;
  // Tested first because opening a folder as a file can succeed on some platforms and fail only on
  // reading. The error_code form reports trouble without throwing; a missing path simply goes on
  // to the open check.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder; give the path of a town file (.json)";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  // With no slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path becomes the
  // label. "towns/small.json" becomes "small.json".
  std::string label = path.substr(path.find_last_of('/') + 1);
  if (!in) {
    error = path + ": cannot be opened (check the path and its read permission)";
    return std::nullopt;
  }
  // Read one byte past the limit, no more: a device or a pipe may never end.
  std::string bytes(kMaxFileBytes + 1, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  // A file shorter than the buffer ends the read with the eof and fail bits set, which is the
  // normal case; only the bad bit means a real read error.
  if (in.bad()) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  // Cuts the buffer to what was actually read. A file of exactly 4,194,304 bytes passes the next
  // test; one more byte is refused.
  bytes.resize(size_t(in.gcount()));
  if (bytes.size() > kMaxFileBytes) {
    error = path + ": is larger than " + std::to_string(kMaxFileBytes) + " bytes; a town file is far smaller";
    return std::nullopt;
  }
  return parse(bytes, label, error);
}

std::string_view defaultsText() {
  return embeddedTownJson;
}

// Parsed on the first call and kept for the life of the program, so the returned reference stays
// valid. A failure throws instead of filling an error string, since the text is part of the
// program and not the user's input.
const TownData& defaults() {
  static const TownData data = [] {
    std::string error;
    auto t = parse(embeddedTownJson, "town.json", error);
    if (!t) throw std::logic_error("the built-in town is broken: " + error);
    return *t;
  }();
  return data;
}

}  // namespace town
