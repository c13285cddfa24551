#include "scenes/TownData.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace town {

extern const std::string_view embeddedTownJson;

namespace {

using nlohmann::json;

/// A broken rule: the message names the field and the rule.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& field, const std::string& rule) {
  throw Refusal(field + ": " + rule);
}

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

const json& member(const json& obj, const std::string& field, const char* key) {
  if (!obj.contains(key)) refuse(field + "." + key, "missing");
  return obj.at(key);
}

float number(const json& j, const std::string& field) {
  if (!j.is_number()) refuse(field, std::string("must be a number, found ") + typeName(j));
  return j.get<float>();
}

int integer(const json& j, const std::string& field) {
  if (!j.is_number_integer()) refuse(field, std::string("must be a whole number, found ") + typeName(j));
  return j.get<int>();
}

std::string text(const json& j, const std::string& field) {
  if (!j.is_string()) refuse(field, std::string("must be a string, found ") + typeName(j));
  return j.get<std::string>();
}

const json& array(const json& j, const std::string& field) {
  if (!j.is_array()) refuse(field, std::string("must be an array, found ") + typeName(j));
  return j;
}

mt::Vec3 vec3(const json& j, const std::string& field) {
  if (!j.is_array() || j.size() != 3) refuse(field, "must be an array of 3 numbers [x, y, z]");
  return {number(j[0], field + "[0]"), number(j[1], field + "[1]"), number(j[2], field + "[2]")};
}

mt::Vec2 vec2(const json& j, const std::string& field) {
  if (!j.is_array() || j.size() != 2) refuse(field, "must be an array of 2 numbers");
  return {number(j[0], field + "[0]"), number(j[1], field + "[1]")};
}

mt::Color color(const json& j, const std::string& field) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    refuse(field, "must be an array of 3 or 4 numbers in [0, 1]");
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    c[i] = number(j[i], field + "[" + std::to_string(i) + "]");
    if (c[i] < 0 || c[i] > 1) refuse(field, "components must lie in [0, 1]");
  }
  return {c[0], c[1], c[2], c[3]};
}

int health(const json& j, const std::string& field) {
  int h = integer(j, field);
  if (h < 1) refuse(field, "must be at least 1, found " + std::to_string(h));
  return h;
}

std::string indexed(const std::string& field, size_t i) {
  return field + "[" + std::to_string(i) + "]";
}

Placement placement(const json& j, const std::string& field) {
  if (!j.is_object())
    refuse(field, std::string("must be an object {position, rotation}, found ") + typeName(j));
  Placement p;
  p.position = vec3(member(j, field, "position"), field + ".position");
  if (j.contains("rotation")) p.rotation = number(j["rotation"], field + ".rotation");
  return p;
}

template <class T, class Fn>
std::vector<T> list(const json& root, const char* key, Fn each, bool required = true) {
  std::vector<T> out;
  if (!root.contains(key)) {
    if (required) refuse(key, "missing");
    return out;
  }
  const json& a = array(root[key], key);
  for (size_t i = 0; i < a.size(); ++i) out.push_back(each(a[i], indexed(key, i)));
  return out;
}

TownData read(const json& root) {
  if (!root.is_object()) refuse("(top level)", std::string("must be an object, found ") + typeName(root));
  TownData t;
  if (root.contains("matchTime")) {
    t.matchTime = number(root["matchTime"], "matchTime");
    if (t.matchTime <= 0) refuse("matchTime", "must be above 0 seconds");
  }

  t.pointslevel =
      list<int>(root, "pointslevel", [](const json& j, const std::string& f) { return integer(j, f); });
  if (t.pointslevel.empty()) refuse("pointslevel", "need at least 1 entry, found 0");
  if (t.pointslevel[0] < 1)
    refuse("pointslevel[0]", "must be at least 1, found " + std::to_string(t.pointslevel[0]));
  for (size_t i = 1; i < t.pointslevel.size(); ++i)
    if (t.pointslevel[i] <= t.pointslevel[i - 1])
      refuse(indexed("pointslevel", i), "must be greater than the entry before it (" +
                                            std::to_string(t.pointslevel[i - 1]) + "), found " +
                                            std::to_string(t.pointslevel[i]));

  if (root.contains("ground")) t.groundSize = vec2(member(root["ground"], "ground", "size"), "ground.size");
  t.roads = list<Road>(
      root, "roads",
      [](const json& j, const std::string& f) {
        return Road{vec3(member(j, f, "position"), f + ".position"), vec2(member(j, f, "size"), f + ".size")};
      },
      false);
  t.buildings = list<Building>(root, "buildings", [](const json& j, const std::string& f) {
    Building b;
    b.name = text(member(j, f, "name"), f + ".name");
    b.kind = j.contains("kind") ? text(j["kind"], f + ".kind") : "house";
    b.position = vec3(member(j, f, "position"), f + ".position");
    b.size = vec3(member(j, f, "size"), f + ".size");
    if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) refuse(f + ".size", "every extent must be above 0");
    if (j.contains("rotation")) b.rotation = number(j["rotation"], f + ".rotation");
    b.health = health(member(j, f, "health"), f + ".health");
    return b;
  });
  t.pickups = list<Pickup>(
      root, "pickups",
      [](const json& j, const std::string& f) {
        Pickup p;
        p.kind = j.contains("kind") ? text(j["kind"], f + ".kind") : "crate";
        p.position = vec3(member(j, f, "position"), f + ".position");
        p.health = health(member(j, f, "health"), f + ".health");
        return p;
      },
      false);
  t.props = list<Prop>(
      root, "props",
      [](const json& j, const std::string& f) {
        Prop p;
        p.kind = text(member(j, f, "kind"), f + ".kind");
        p.position = vec3(member(j, f, "position"), f + ".position");
        if (j.contains("rotation")) p.rotation = number(j["rotation"], f + ".rotation");
        return p;
      },
      false);

  t.spawnPoints =
      list<mt::Vec3>(root, "spawnPoints", [](const json& j, const std::string& f) { return vec3(j, f); });
  // The opponent spawning draws between 8 and one fewer than the points.
  if (t.spawnPoints.size() <= 8)
    refuse("spawnPoints", "need more than 8, found " + std::to_string(t.spawnPoints.size()));
  t.playerSpawns = list<Placement>(root, "playerSpawns", placement);
  if (t.playerSpawns.empty()) refuse("playerSpawns", "need at least 1, found 0");
  t.villagerSpawns = list<Placement>(root, "villagerSpawns", placement);
  if (t.villagerSpawns.empty()) refuse("villagerSpawns", "need at least 1, found 0");

  if (root.contains("villagerGroup")) {
    const json& g = root["villagerGroup"];
    if (!g.is_object()) refuse("villagerGroup", std::string("must be an object, found ") + typeName(g));
    if (g.contains("count")) t.villagerGroup.count = integer(g["count"], "villagerGroup.count");
    if (t.villagerGroup.count < 1) refuse("villagerGroup.count", "must be at least 1");
    if (g.contains("health")) t.villagerGroup.health = health(g["health"], "villagerGroup.health");
    if (g.contains("speed")) t.villagerGroup.speed = number(g["speed"], "villagerGroup.speed");
    if (g.contains("spread")) t.villagerGroup.spread = number(g["spread"], "villagerGroup.spread");
  }

  t.enemyNames =
      list<std::string>(root, "enemyNames", [](const json& j, const std::string& f) { return text(j, f); });
  size_t neededNames = t.spawnPoints.size() - 1;
  if (t.enemyNames.size() < neededNames)
    refuse("enemyNames", "need at least " + std::to_string(neededNames) +
                             " (one fewer than spawnPoints), found " + std::to_string(t.enemyNames.size()));

  t.skins = list<Skin>(
      root, "skins",
      [](const json& j, const std::string& f) {
        Skin s;
        s.name = text(member(j, f, "name"), f + ".name");
        s.species = j.contains("species") ? text(j["species"], f + ".species") : "bear";
        s.color = color(member(j, f, "color"), f + ".color");
        s.price = integer(member(j, f, "price"), f + ".price");
        if (s.price < 0) refuse(f + ".price", "must not be negative");
        return s;
      },
      false);
  if (t.skins.empty()) t.skins.push_back(Skin{"Sunny Bear", "bear", {0.93f, 0.62f, 0.28f, 1}, 0});
  t.opponentSpecies = list<std::string>(
      root, "opponentSpecies", [](const json& j, const std::string& f) { return text(j, f); }, false);
  if (t.opponentSpecies.empty()) t.opponentSpecies = {"bear"};

  if (root.contains("ads")) {
    const json& a = root["ads"];
    if (!a.is_object()) refuse("ads", std::string("must be an object, found ") + typeName(a));
    if (a.contains("bannerId")) t.ads.bannerId = text(a["bannerId"], "ads.bannerId");
    if (a.contains("interstitialId")) t.ads.interstitialId = text(a["interstitialId"], "ads.interstitialId");
    if (a.contains("videoGameId")) t.ads.videoGameId = text(a["videoGameId"], "ads.videoGameId");
    if (a.contains("bannerPosition")) {
      t.ads.bannerPosition = text(a["bannerPosition"], "ads.bannerPosition");
      const std::string& p = t.ads.bannerPosition;
      if (p != "top" && p != "bottom" && p != "custom" && p != "none")
        refuse("ads.bannerPosition", "must be top, bottom, custom or none, found \"" + p + "\"");
    }
    if (a.contains("loadSeconds")) t.ads.loadSeconds = number(a["loadSeconds"], "ads.loadSeconds");
    if (a.contains("fillRate")) t.ads.fillRate = number(a["fillRate"], "ads.fillRate");
    if (t.ads.fillRate < 0 || t.ads.fillRate > 1) refuse("ads.fillRate", "must lie in [0, 1]");
  }
  if (root.contains("store")) {
    const json& s = root["store"];
    if (!s.is_object()) refuse("store", std::string("must be an object, found ") + typeName(s));
    if (s.contains("appPageAddress"))
      t.store.appPageAddress = text(s["appPageAddress"], "store.appPageAddress");
    if (s.contains("appId")) t.store.appId = text(s["appId"], "store.appId");
    if (s.contains("developerPageAddress"))
      t.store.developerPageAddress = text(s["developerPageAddress"], "store.developerPageAddress");
  }
  return t;
}

}  // namespace

std::optional<TownData> parse(std::string_view text, std::string_view label, std::string& error) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // nlohmann's message carries the byte position; keep it on one line.
    std::string what = e.what();
    for (char& c : what)
      if (c == '\n') c = ' ';
    error = std::string(label) + ": not valid JSON (" + what + ")";
    return std::nullopt;
  }
  try {
    return read(root);
  } catch (const Refusal& r) {
    error = std::string(label) + ": " + r.what();
  } catch (const json::exception& e) {
    error = std::string(label) + ": " + e.what();
  }
  return std::nullopt;
}

std::optional<TownData> load(const std::string& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder; give the path of a town file (.json)";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string label = path.substr(path.find_last_of('/') + 1);
  if (!in) {
    error = path + ": cannot be opened (check the path and its read permission)";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return parse(buffer.str(), label, error);
}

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
