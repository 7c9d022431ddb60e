#pragma once
// The action interpreter: runs a timeline's pre-decoded action lists. Every value is a text;
// each timeline has a value stack of its own, and the Trace action is the menus' command
// channel to the game.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace frontend {

// Formats, words and factors of the interpreter; they stand in for the image's data.
// The action interpreter, whose entry and those of the routines between it and the front end's update
// no piece gives, reads the scan and count formats and the two truth words.
inline constexpr const char* kSwfInterpreterReader = "the action interpreter (RunActions)";
inline constexpr const char* kSwfInterpreterUnreached =
    "neither its entry nor those of the routines between it and the front end's update (001496D5: the input "
    "step, the timelines' tick and frame, the run of their actions) is known, each call among many that only "
    "their order tells apart, four calls deep or more";
GUEST_STAND_IN_TEXT(kSwfScanFormat, 30, 0x34000, "%f");
GUEST_UNREACHED(kSwfScanFormat, 0, kSwfInterpreterReader, kSwfInterpreterUnreached);
GUEST_NEEDED(kSwfScanFormat, 0, "the menus' actions read every text as the number 0");
GUEST_STAND_IN_TEXT(kSwfIntegralFormat, 30, 0x34010, "%d");
GUEST_STAND_IN_TEXT(kSwfFractionalFormat, 30, 0x34020, "%g");
GUEST_STAND_IN_TEXT(kSwfCountFormat, 30, 0x34030, "%d");
GUEST_UNREACHED(kSwfCountFormat, 0, kSwfInterpreterReader, kSwfInterpreterUnreached);
GUEST_NEEDED(kSwfCountFormat, 0, "the counts the menus' actions push and the commands answer are not the game's texts");
GUEST_STAND_IN_TEXT(kSwfCharacterFormat, 30, 0x34040, "%c");
GUEST_STAND_IN_VALUE(float, kSwfIntegralTolerance, 30, 0x34050, 0.0001f);
GUEST_UNREACHED(kSwfIntegralTolerance, 0, kSwfInterpreterReader,
                "neither its entry nor those of the routines between it and the front end's update (001496D5) is "
                "known: the update reaches it through the timelines' playback, a callback registered by address, "
                "and more calls than a locator follows");
GUEST_STAND_IN_VALUE(float, kSwfEmptyDivisor, 30, 0x34054, 0.0001f);
GUEST_STAND_IN_VALUE(float, kSwfTrueValue, 30, 0x34058, 1.0f);
GUEST_STAND_IN_VALUE(float, kSwfPropertyScale, 30, 0x3405C, 0.01f);
GUEST_STAND_IN_TEXT(kSwfTrueWord, 30, 0x34060, "true");
GUEST_UNREACHED(kSwfTrueWord, 0, kSwfInterpreterReader, kSwfInterpreterUnreached);
GUEST_NEEDED(kSwfTrueWord, 0, "the menus' actions take the game's word for true as 0");
GUEST_STAND_IN_TEXT(kSwfFalseWord, 30, 0x34070, "false");
GUEST_UNREACHED(kSwfFalseWord, 0, kSwfInterpreterReader, kSwfInterpreterUnreached);
GUEST_NEEDED(kSwfFalseWord, 0, "the menus' actions read the game's word for false as a number");
GUEST_STAND_IN_TEXT(kSwfReservedVariable, 30, 0x34080, "undefined");
GUEST_STAND_IN_TEXT(kSwfScaleText, 30, 0x34090, "100");
GUEST_STAND_IN_TEXT(kSwfRotationText, 30, 0x340A0, "0");
GUEST_STAND_IN_TEXT(kSwfPathSeparator, 30, 0x340B0, "/");
GUEST_STAND_IN_TEXT(kSwfLevelPrefix, 30, 0x340C0, "_level");
GUEST_STAND_IN_TEXT(kSwfMovieExtension, 30, 0x340D0, "swf");
GUEST_STAND_IN_TEXT(kSwfSecondExtension, 30, 0x340E0, "htm");
GUEST_STAND_IN_TEXT(kSwfGetUrlLevelName, 30, 0x340F0, "_level1");
GUEST_STAND_IN_TEXT(kSwfCommandPrefix, 30, 0x34100, "FEC");
GUEST_VALUE_RULE(kSwfCommandPrefix, guest::LengthWithin(3, 3, "the Trace action compares the command prefix over 3 characters"));
// Found in the texts the front end's movies push for their Trace actions (swf_command_prefix.h):
// no locator reads it, as neither RunActions nor a routine that calls it has an entry known here.
GUEST_FOUND_IN_FILES(kSwfCommandPrefix, 0,
                     "the texts the front end's movies push for their Trace actions, as each movie is read");
GUEST_NEEDED(kSwfCommandPrefix, 0, "the menus' commands are dropped: a menu's entries start nothing");
// Where GetSpriteProperty writes its results; shared by every timeline.
inline constexpr uint32_t kSwfPropertyTextBytes = 128;
GUEST_UNLOCATED_DATA(kSwfPropertyText, 30, 0x34200, kSwfPropertyTextBytes);

void RunActions(X86Context& c, uint32_t timeline, uint32_t first);
uint32_t ResolveTargetPath(X86Context& c, uint32_t timeline, uint32_t path);
uint32_t GetSpriteProperty(X86Context& c, uint32_t timeline, int32_t index);
void SetSpriteProperty(X86Context& c, uint32_t timeline, int32_t index, uint32_t value);

}  // namespace frontend
