#pragma once
// The level a new game starts on: its packs, its scene with a floor, and the hero's packs and
// items, as the level load and the hero's construction read them.

#include <array>
#include <cstdint>
#include <string>

#include "program/synthetic_disc.h"

namespace disc {

// The text the main menu's first entry traces to start a new game (one player).
std::string NewGameCommand();

// The level's one mesh: a square of this half extent (world units) centred on the origin and
// lying on the floor, its texture four quadrants of these colours (0xAARRGGBB: far left, far
// right, near left and near right as the view from the hero's start sees them, far being +y).
inline constexpr float kLevelMeshHalf = 48.0f;
extern const std::array<uint32_t, 4> kLevelTextureColours;
// Hero 0's colour, the one colour of its model's texture, and how far above the hero's place its
// model (a flat arrow over that place) lies.
extern const uint32_t kHeroColour;
inline constexpr int16_t kHeroModelLift = 2;

// Writes the new game's level and the hero's packs into the disc.
void WriteHeroLevel(SyntheticDisc& d);

}  // namespace disc
