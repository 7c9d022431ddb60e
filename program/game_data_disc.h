#pragma once
// The game's data that the program does not hold at an address of its own, as a player's disc
// gives it, every name and value the disc's own (none the program's stand-in): the render
// programs, which a maintainer names in the game-data table by their address in the image; the
// names on the way to the menu and to the new game's level, which the program's locators find
// in the code of the routines that read them (that code is compiled for the console's
// processor from compiled/ and placed at the routines' entries); and the few names no locator
// reaches, which the disc gives in its game-data table.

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
// The level the session starts on, and the one it leaves to when it ends: the new game's.
inline constexpr const char* kFrontEndLevel = "fe_level";
inline constexpr const char* kGameLevel = "gm_first";
// The levels' scripts: their packs' name format, the script's name, its two entry functions.
inline constexpr const char* kLevelScriptPackFormat = "sc_%s";
inline constexpr const char* kLevelScript = "lv.run";
inline constexpr const char* kLevelEntryFirst = "lv_begin";
inline constexpr const char* kLevelEntrySecond = "lv_main";
// The model shadows' pack and its items.
inline constexpr const char* kShadowPack = "sh_pack";
inline constexpr const char* kShadowPassItem = "sh_pass";
// A hero's model and texture items are named after its asset: the asset's name but for its last
// three characters, then one of these (the second is also the extension of the render pack's
// textures).
inline constexpr const char* kModelItemSuffix = "mdl";
inline constexpr const char* kTextureExtension = "tex";
// The front-end command that sets up the players: the commands' prefix and the command's name.
inline constexpr const char* kCommandPrefix = "QXC";
inline constexpr const char* kSetupPlayersName = "PlayersUp";
// That command's place among the game-action routine's names.
inline constexpr int kSetupPlayersCommand = 21;

// The compiled routines' optimisation level the disc carries (1 or 2).
inline constexpr int kDiscCompiledLevel = 2;
// The game-data table's entries the disc gives because no locator reaches them, by name.
inline constexpr const char* kTableOnlyNames[] = {"kSwfCommandPrefix", "kSessionMovieDefault"};

// The twelve vertex programs and fourteen pixel-shader definitions, in free read-only data,
// and their game-data entries.
void WriteRenderPrograms(SyntheticDisc& d);

// The compiled routines that hand the front end's, the session's, the shadows' and the level
// scripts' names on, placed at their entries, the names themselves, and the table's entries for
// the names no locator reaches.
void WriteFrontEndNames(SyntheticDisc& d, int level = kDiscCompiledLevel);

}  // namespace disc
