#pragma once
// The action interpreter: runs a timeline's pre-decoded action lists. Every value is a text;
// each timeline has a value stack of its own, and the Trace action is the menus' command
// channel to the game.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/frontend/entries.h"
#include "title/hero/hero_voice.h"
#include "title/libs/entries.h"

namespace frontend {

// Formats, words and factors of the interpreter; they stand in for the image's data.
// The update (001496D5) reaches the action interpreter in three calls: the input step is the one
// of its calls that plays a hero's voice line (0007DADC) once; of the input step's calls, the
// timeline's event is the one that calls a routine that calls the front-end command dispatcher
// (0014F231) once, as the interpreter's Trace action does (the timeline's tick reaches it only
// through the frame's run, one call further); and of the event's calls, the interpreter is the one
// that calls the dispatcher once. There each value is read in the case of the action that uses it
// and nothing else of its kind: the scan format handed to the two scans of Less, the count format
// to the print of StringLength, the true word to the two compares of And, the false word to the
// compare of Not that is not the true word's, and the tolerance compared in Equals (the true value,
// which Equals may compare where the other value is the false word, is no small fraction).
constexpr guest::Locator SwfInterpreterLocator(guest::Locator l) {
  return l.ThroughCallThatCalls(hero::kPlayHeroVoiceLineAt, 1)
      .ThroughCallThatCallsOneThatCalls(kRunFrontEndCommandAt, 1)
      .ThroughCallThatCalls(kRunFrontEndCommandAt, 1);
}
inline constexpr uint32_t kSwfActionEquals = 0x0E, kSwfActionLess = 0x0F, kSwfActionAnd = 0x10,
                          kSwfActionNot = 0x12, kSwfActionStringLength = 0x14;
GUEST_STAND_IN_TEXT(kSwfScanFormat, 30, 0x34000, "%f");
GUEST_LOCATE(kSwfScanFormat, 0,
             SwfInterpreterLocator(guest::CallArgument(kFrontEndUpdateAt, guest::kAnyTitleRoutine, 1, 1)
                                       .DataArgumentOnly()
                                       .InCase(kSwfActionLess)
                                       .OfDistinct(1)));
GUEST_NEEDED(kSwfScanFormat, 0, "the menus' actions read every text as the number 0");
GUEST_STAND_IN_TEXT(kSwfIntegralFormat, 30, 0x34010, "%d");
GUEST_STAND_IN_TEXT(kSwfFractionalFormat, 30, 0x34020, "%g");
GUEST_STAND_IN_TEXT(kSwfCountFormat, 30, 0x34030, "%d");
GUEST_LOCATE(kSwfCountFormat, 0,
             SwfInterpreterLocator(guest::CallArgument(kFrontEndUpdateAt, libs::kSprintfAddress, 1, 1)
                                       .DataArgumentOnly()
                                       .InCase(kSwfActionStringLength)
                                       .OfDistinct(1)));
GUEST_NEEDED(kSwfCountFormat, 0, "the counts the menus' actions push and the commands answer are not the game's texts");
GUEST_STAND_IN_TEXT(kSwfCharacterFormat, 30, 0x34040, "%c");
GUEST_STAND_IN_VALUE(float, kSwfIntegralTolerance, 30, 0x34050, 0.0001f);
GUEST_LOCATE(kSwfIntegralTolerance, 0,
             SwfInterpreterLocator(guest::FloatRead(kFrontEndUpdateAt, 1)
                                       .For(guest::kCompared)
                                       .Among(1.0e-9, 0.5)
                                       .InCase(kSwfActionEquals)
                                       .OfDistinct(1)
                                       .Within(1.0e-9, 0.5)));
GUEST_STAND_IN_VALUE(float, kSwfEmptyDivisor, 30, 0x34054, 0.0001f);
GUEST_STAND_IN_VALUE(float, kSwfTrueValue, 30, 0x34058, 1.0f);
GUEST_STAND_IN_VALUE(float, kSwfPropertyScale, 30, 0x3405C, 0.01f);
GUEST_STAND_IN_TEXT(kSwfTrueWord, 30, 0x34060, "true");
GUEST_LOCATE(kSwfTrueWord, 0,
             SwfInterpreterLocator(guest::CallArgument(kFrontEndUpdateAt, crt::kStricmp.kAddress, 1,
                                                       guest::kTheDataArgument)
                                       .DataArgumentOnly()
                                       .InCase(kSwfActionAnd)
                                       .OfDistinct(1)));
GUEST_NEEDED(kSwfTrueWord, 0, "the menus' actions take the game's word for true as 0");
GUEST_STAND_IN_TEXT(kSwfFalseWord, 30, 0x34070, "false");
GUEST_LOCATE(kSwfFalseWord, 0,
             SwfInterpreterLocator(guest::CallArgument(kFrontEndUpdateAt, crt::kStricmp.kAddress, 1,
                                                       guest::kTheDataArgument)
                                       .DataArgumentOnly()
                                       .InCase(kSwfActionNot)
                                       .OtherThan(guest::AddressOf(kSwfTrueWord))
                                       .OfDistinct(1)));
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
// Found in the texts the front end's movies push for their Trace actions (swf_command_prefix.h),
// as each movie is read: no locator reads it from the Trace action's compare.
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
