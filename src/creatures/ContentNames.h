#pragma once
// The names the game's content meets by: the tags that tell what an object is, the animator's
// parameters the body is posed from, the objects found by name, and the animal models a town may
// choose. Each is spelt once, here; designers' data and the automation protocol use the same
// spellings.
#include <array>
#include <string_view>

namespace content {

// Tags: one exact string per object.
inline constexpr std::string_view kTagPlayer = "Player";        ///< the player's animal
inline constexpr std::string_view kTagEnemy = "Enemy";          ///< an opponent animal
inline constexpr std::string_view kTagPickups = "Pickups";      ///< crates, barrels, cones and villagers
inline constexpr std::string_view kTagBuildings = "Buildings";  ///< what a bite knocks down

// Animator parameters of an animal.
inline constexpr std::string_view kAnimWalking = "Walking";  ///< bool: the legs move
inline constexpr std::string_view kAnimAttack = "Attack";    ///< trigger: one bite
inline constexpr std::string_view kAnimDeath = "Death";      ///< bool: the death pose

// Objects found by name.
inline constexpr std::string_view kHitBox = "HitBox";  ///< the bite's trigger volume ahead of the snout

/// The animal models the game draws; a town's skins and opponents choose among these.
inline constexpr std::array<std::string_view, 6> kSpecies = {"bear", "fox", "pig", "cat", "dog", "bunny"};

}  // namespace content
