#pragma once
// The names of the meshes the renderer's library builds in code. Scene builders put these in
// MeshRenderer::mesh; the desktop renderer draws anything it does not know as a grey unit cube
// centred on its object.
//
// Sizes, at object scale 1 (world units): every mesh stands on its object's origin (y = 0 is the
// ground under it) and faces +z. Scale the object to size it. The material's colour tints the
// mesh's main surfaces (fur, walls, canopies, shirts; the ground and roads are that colour); a
// UI Image on the same object (the circle under an animal) tints it as well.
namespace mt::mesh {

// Animals: about 1.0 long, 0.9 tall, 0.6 wide; a body of a few primitives, posed from the
// animator ("Walking", "Attack", "Death") of the object or its nearest ancestor.
inline constexpr const char* kAnimalBear = "animal.bear";
inline constexpr const char* kAnimalFox = "animal.fox";
inline constexpr const char* kAnimalPig = "animal.pig";
inline constexpr const char* kAnimalCat = "animal.cat";
inline constexpr const char* kAnimalDog = "animal.dog";
inline constexpr const char* kAnimalBunny = "animal.bunny";
inline constexpr const char* kVillager = "villager";  // a small person 0.8 tall; walks while it moves
inline constexpr const char* kCrown = "crown";        // 0.5 across, 0.3 tall; hang it above the head
inline constexpr const char* kCircle = "circle";      // flat ring of radius 0.7 lying on the ground

// Town.
inline constexpr const char* kGround = "ground";  // grass, unit square (x, z in -0.5..0.5), top at y = 0
inline constexpr const char* kRoad = "road";      // asphalt with a dashed centre line along z, unit square
inline constexpr const char* kHouse =
    "building.house";  // unit footprint (x, z in -0.5..0.5), 1 tall with roof:
inline constexpr const char* kShop = "building.shop";  //   scale by (width, height, depth)
inline constexpr const char* kTower = "building.tower";
inline constexpr const char* kBarn = "building.barn";
inline constexpr const char* kTree = "tree";             // about 2.6 tall
inline constexpr const char* kBush = "bush";             // about 0.8 tall, 1.2 across
inline constexpr const char* kLamp = "lamp";             // street lamp 2.4 tall
inline constexpr const char* kCrate = "pickup.crate";    // 0.8 cube
inline constexpr const char* kBarrel = "pickup.barrel";  // 0.9 tall, 0.6 across
inline constexpr const char* kCone = "pickup.cone";      // traffic cone 0.7 tall
inline constexpr const char* kFence = "fence";           // 2.0 along x, 0.6 tall
inline constexpr const char* kWater = "water";  // open water round the ground, top just below the ground's:
/// The water is a unit square with a dry middle (x, z within +-kWaterDryHalf) where the ground
/// lies and hides it; scaled by the ground's size / (2 * kWaterDryHalf) its dry middle is just
/// inside the ground's rim.
inline constexpr float kWaterDryHalf = 0.0625f;

// Effects: animated by the renderer from MeshRenderer::createdAt over about one second, then
// invisible (the effect object ends itself).
inline constexpr const char* kExplosion = "fx.explosion";   // burst about 2.5 across
inline constexpr const char* kDeathParticles = "fx.death";  // puffs and hearts about 1.5 across

}  // namespace mt::mesh
