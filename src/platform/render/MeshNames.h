#pragma once
// The names of the meshes the renderer's library builds in code. Scene builders put these in
// MeshRenderer::mesh; the desktop renderer draws anything it does not know as a grey box.
namespace mt::mesh {

// Animals: a body of a few primitives, posed from the animator ("Walking", "Attack", "Death").
inline constexpr const char* kAnimalBear = "animal.bear";
inline constexpr const char* kAnimalFox = "animal.fox";
inline constexpr const char* kAnimalPig = "animal.pig";
inline constexpr const char* kAnimalCat = "animal.cat";
inline constexpr const char* kAnimalDog = "animal.dog";
inline constexpr const char* kAnimalBunny = "animal.bunny";
inline constexpr const char* kVillager = "villager";  // a small person, walking pose
inline constexpr const char* kCrown = "crown";
inline constexpr const char* kCircle = "circle";  // flat ring on the ground under an animal

// Town.
inline constexpr const char* kGround = "ground";         // grass plane, unit square scaled by the object
inline constexpr const char* kRoad = "road";             // asphalt strip, unit square scaled by the object
inline constexpr const char* kHouse = "building.house";  // unit footprint, scaled to the building size
inline constexpr const char* kShop = "building.shop";
inline constexpr const char* kTower = "building.tower";
inline constexpr const char* kBarn = "building.barn";
inline constexpr const char* kTree = "tree";
inline constexpr const char* kBush = "bush";
inline constexpr const char* kLamp = "lamp";
inline constexpr const char* kCrate = "pickup.crate";
inline constexpr const char* kBarrel = "pickup.barrel";
inline constexpr const char* kCone = "pickup.cone";
inline constexpr const char* kFence = "fence";

// Effects: animated by the renderer from MeshRenderer::createdAt.
inline constexpr const char* kExplosion = "fx.explosion";
inline constexpr const char* kDeathParticles = "fx.death";

}  // namespace mt::mesh
