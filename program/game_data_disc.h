#pragma once
// The game's data that the program does not hold at an address of its own, as a player's disc
// gives it: the render programs, which a maintainer names in the game-data table by their
// address in the image, and the front end's names, which the program's locators find in the
// code of the routines that read them (the routines' code is otherwise absent: only those
// references are written).

#include <string>

#include "program/synthetic_disc.h"

namespace disc {

// The front end's packs and movies as this disc names them (not as the program's stand-ins do).
inline constexpr const char* kStartupPack = "fe_start";
inline constexpr const char* kOpenPack = "fe_menus";
inline constexpr const char* kEnterMovie = "fe_enter.swf";
inline constexpr const char* kScreenMovie = "fe_screen.swf";
inline constexpr const char* kMainMenuMovie = "fe_main.swf";
inline constexpr const char* kOtherMenuMovie = "fe_main_b.swf";
inline constexpr const char* kHeroMovie = "fe_heroes.swf";
// The level the session starts on, given to the program as a text of the game-data table.
inline constexpr const char* kFrontEndLevel = "fe_level";

// The twelve vertex programs and fourteen pixel-shader definitions, in free read-only data,
// and their game-data entries.
void WriteRenderPrograms(SyntheticDisc& d);

// The code references that hand the front end's pack and movie names to the routines that
// find them, the names themselves, and the start level's entry.
void WriteFrontEndNames(SyntheticDisc& d);

}  // namespace disc
