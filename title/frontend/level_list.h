#pragma once
// Loaded movies in levels: a level list holds one record per loaded movie in ascending level
// number (equal numbers in loading order). The level number is the decimal number after the
// six-character prefix of the level name.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace frontend {

struct SwfLevel {
  uint32_t movie;         // +0
  char fileName[32];      // +4
  char levelName[32];     // +36
  int32_t number;         // +68
  uint32_t next;          // +72
  uint32_t prev;          // +76
};
static_assert(sizeof(SwfLevel) == 80 && offsetof(SwfLevel, levelName) == 36 && offsetof(SwfLevel, number) == 68 &&
              offsetof(SwfLevel, next) == 72 && offsetof(SwfLevel, prev) == 76);

inline constexpr uint32_t kSwfLevelPrefixLength = 6;
inline constexpr uint32_t kSwfMovieBytes = 1164;

// The two level names that successive loads of the hero movie alternate between (two text
// pointers of the image).
GUEST_IMAGE_DATA(kFrontEndLevelNames, 0x1E8FE4, 8);
// The five movie names the front end recognises and the level name shared by the first four.
// These stand in for the game's data.
GUEST_STAND_IN_TEXTS(kFrontEndMovieNames, 30, 0xE000, 16, "menu_enter.swf", "menu_open_a.swf", "menu_open_b.swf",
                     "menu_screen.swf", "menu_hero.swf");
// Found in the image: what OpenFrontEndMovie hands stricmp.
GUEST_LOCATE(kFrontEndMovieNames, 0, guest::CallArgument(0x149447, 0x164A87, 1, guest::kTheDataArgument).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kFrontEndMovieNames, 1, guest::CallArgument(0x149447, 0x164A87, 2, guest::kTheDataArgument).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kFrontEndMovieNames, 2, guest::CallArgument(0x149447, 0x164A87, 3, guest::kTheDataArgument).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kFrontEndMovieNames, 3, guest::CallArgument(0x149447, 0x164A87, 4, guest::kTheDataArgument).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kFrontEndMovieNames, 4, guest::CallArgument(0x149447, 0x164A87, 5, guest::kTheDataArgument).InTheOrderTheyRun().Of(5));
GUEST_STAND_IN_TEXT(kFrontEndSharedLevelName, 30, 0xE050, "_level0");
// Found in the image: the level name OpenFrontEndMovie hands LoadSwfMovie for the first four
// movies, the one text of the image among its calls' fourth arguments (the hero movie's level is
// the one its toggle picks from a table of the title's words).
GUEST_LOCATE(kFrontEndSharedLevelName, 0,
             guest::CallArgument(0x149447, guest::kAnyTitleRoutine, 1, 3).DataArgumentOnly());

// The level number of a name: 0 for a name shorter than the prefix.
int32_t SwfLevelNumber(uint32_t levelName);

uint32_t LoadSwfMovie(X86Context& c, uint32_t list, uint32_t fileName, uint32_t image, uint32_t levelName);
void UnloadLevelByName(X86Context& c, uint32_t list, uint32_t levelName);
void OpenFrontEndMovie(X86Context& c, uint32_t fileName, uint32_t image);

struct SwfLevelListOps {
  static uint8_t Has(uint32_t self, int32_t number);
  static uint32_t RootOf(uint32_t self, int32_t number);
  static void Unload(X86Context& c, uint32_t self, int32_t number);
  static uint32_t FindByName(uint32_t self, uint32_t levelName);
  static void ReleaseDisplay(X86Context& c, uint32_t self);
  static void DeleteAll(X86Context& c, uint32_t self);
  static void ResetAll(X86Context& c, uint32_t self);
  static void StartAll(X86Context& c, uint32_t self, uint16_t frame, int32_t flag);
};

}  // namespace frontend
