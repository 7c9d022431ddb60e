#pragma once
// The level a new game starts on: its packs, its scene with a floor, and the hero's packs and
// items, as the level load and the hero's construction read them.

#include <string>

#include "program/synthetic_disc.h"

namespace disc {

// The text the main menu's first entry traces to start a new game (one player).
std::string NewGameCommand();

// Writes the new game's level and the hero's packs into the disc.
void WriteHeroLevel(SyntheticDisc& d);

}  // namespace disc
