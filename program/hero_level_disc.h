#pragma once
// The level a new game starts on: its packs, its scene with a floor, and the hero's packs and
// items, as the level load and the hero's construction read them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "program/synthetic_disc.h"

namespace disc {

// One level: an empty archive, the level pack with its scene item, its item directory file, and
// its script pack with the script whose two entry functions the load runs.
void WriteLevel(SyntheticDisc& d, const std::string& level, const std::string& sceneItem, std::vector<uint8_t> scene,
                std::vector<uint8_t> directory);
// The item directory of a level with no items (the first id -1).
std::vector<uint8_t> EmptyItemDirectory();

// The level's one mesh: a square of this half extent (world units) centred on the origin and
// lying on the floor, its texture four quadrants of these colours (0xAARRGGBB: far left, far
// right, near left and near right as the view from the hero's start sees them, far being +y).
inline constexpr float kLevelMeshHalf = 48.0f;
extern const std::array<uint32_t, 4> kLevelTextureColours;
// The level's floor: a square patch of this half extent around the origin, its samples every
// 1 / kFloorSamplesPerUnit units from its corner, those past the mesh standing this high (world
// units): a wall round the square. The hero's radius, with which the level's sweeps stop it
// there.
inline constexpr float kLevelFloorHalf = 64.0f;
inline constexpr int16_t kLevelWallHeight = 16;
inline constexpr float kHeroRadius = 4.0f;
// The radius of the hero's shadow on the floor round its place (world units).
inline constexpr float kHeroShadowRadius = 14.0f;
// Hero 0's colour, the one colour of its model's texture, and how far above the hero's place its
// model (a flat arrow over that place) lies.
extern const uint32_t kHeroColour;
inline constexpr int16_t kHeroModelLift = 2;

// How far a point of the floor is from the nearest sample of the wall round the square.
double DistanceToTheWall(double x, double y);

// Writes the new game's level and the hero's packs into the disc.
void WriteHeroLevel(SyntheticDisc& d);

}  // namespace disc
