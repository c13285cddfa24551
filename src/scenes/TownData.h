#pragma once
// The scene designer's values for the town: what stands where, the spawn points, the names, the
// points-per-level table and the shop data. assets/town.json ships inside the binary as the
// default; `--town FILE` replaces it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace town {

/// A point with a heading (degrees about the vertical axis; 0 faces +z).
struct Placement {
  mt::Vec3 position{0};
  float rotation = 0;
};

struct Building {
  std::string name;
  std::string kind;  ///< house, shop, tower or barn
  mt::Vec3 position{0};
  mt::Vec3 size{4, 3, 4};  ///< width (x), height, depth (z) in world units
  float rotation = 0;
  int health = 10;
};

struct Pickup {
  std::string kind;  ///< crate, barrel or cone
  mt::Vec3 position{0};
  int health = 2;
};

struct Prop {
  std::string kind;  ///< tree, bush, lamp: scenery, not edible
  mt::Vec3 position{0};
  float rotation = 0;
};

struct Road {
  mt::Vec3 position{0};
  mt::Vec2 size{5, 10};  ///< x and z extents
};

struct VillagerGroup {
  int count = 5;        ///< villagers per group
  int health = 1;       ///< each villager's health, also its points
  float speed = 2;      ///< walking speed, world units per second
  float spread = 1.4f;  ///< distance between villagers of a group
};

struct Skin {
  std::string name;
  std::string species;  ///< the animal model: bear, fox, pig, cat, dog, bunny
  mt::Color color;
  int price = 0;
};

struct AdSettings {
  std::string bannerId, interstitialId, videoGameId;
  std::string bannerPosition = "bottom";  ///< top, bottom, custom or none
  float loadSeconds = 1.5f;               ///< simulated network: time to load an ad
  float fillRate = 0.9f;                  ///< simulated network: share of loads that succeed
};

struct StoreSettings {
  std::string appPageAddress, appId, developerPageAddress;
};

struct TownData {
  float matchTime = 120;
  std::vector<int> pointslevel;
  mt::Vec2 groundSize{110, 110};
  /// Radius of the edge's rounded corners (0: square corners), at most half the ground's width.
  float cornerRadius = 0;
  std::vector<Road> roads;
  std::vector<Building> buildings;
  std::vector<Pickup> pickups;
  std::vector<Prop> props;
  std::vector<mt::Vec3> spawnPoints;
  std::vector<Placement> playerSpawns;
  std::vector<Placement> villagerSpawns;
  VillagerGroup villagerGroup;
  std::vector<std::string> enemyNames;
  std::vector<Skin> skins;
  std::vector<std::string> opponentSpecies;
  AdSettings ads;
  StoreSettings store;
  /// 16 hex digits naming the town's content (set by parse): recordings carry it, so a match is
  /// never replayed on another town.
  std::string digest;
};

/// Reads and checks town data. On a rule the game relies on being broken, gives nothing and one
/// line in `error`, such as "town.json: spawnPoints: need more than 8, found 6".
std::optional<TownData> parse(std::string_view json, std::string_view label, std::string& error);
/// Reads a town file from disk (the label is the file's name).
std::optional<TownData> load(const std::string& path, std::string& error);
/// The town that ships inside the binary.
const TownData& defaults();
/// Its file's text, as shipped.
std::string_view defaultsText();

}  // namespace town
