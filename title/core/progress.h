#pragma once
// Progress state: where the current game stands (a progress state word, the previous
// state, an outcome byte, a short history, a play clock in update steps, a countdown) and
// the named signed-byte progress values the scripts set and read; plus the loading of a
// level's pack, script and object table by level name.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/state/session.h"

namespace core {

inline constexpr uint32_t kProgressValuesSize = 512;
GUEST_DATA(kProgressValues, 0x314DD0, kProgressValuesSize);
GUEST_GLOBAL(int32_t, ProgressStepCounter, 0x314FD0);
GUEST_GLOBAL(uint8_t, ProgressOutcome, 0x314FDA);
GUEST_GLOBAL(uint8_t, LevelStartFlag, 0x314FDD);
GUEST_GLOBAL(int8_t, HistoryLength, 0x314FDE);
inline constexpr int32_t kProgressHistorySize = 6;
GUEST_DATA(kProgressHistory, 0x314FE0, kProgressHistorySize * 8);
GUEST_GLOBAL(int32_t, PlayClock, 0x315010);
GUEST_GLOBAL(int32_t, ProgressCountdown, 0x315018);
GUEST_GLOBAL(int32_t, ProgressAux, 0x315038);
GUEST_GLOBAL(int32_t, ProgressBlock, 0x31503C);
GUEST_GLOBAL(int32_t, PreviousProgressState, 0x315050);
GUEST_GLOBAL(int32_t, ProgressState, 0x315054);
GUEST_GLOBAL(int32_t, ClockSubCounter, 0x3161D8);
inline constexpr uint32_t kMaxProgressName = 127;

// Words of the game-session code and the frame code that the routines test (declared with
// the session's words).
using state::SessionMode;
using state::PauseByte;
using state::kPlayerSlots;
using state::PlayerCount;

// Texts and the health threshold of the title's data. They are not known here; these
// stand in for the image's.
GUEST_STAND_IN_TEXT(kLevelPackFormat, 8, 0x1400, "lv_%s");
// Found in the image: what LoadLevelScripts hands sprintf.
GUEST_LOCATE(kLevelPackFormat, 0, guest::CallArgument(0x54F98, 0x1620E6, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kLevelScriptName, 8, 0x1410, "level.scr");
// Found in the image: the script's name LoadLevelScripts hands ScriptManager::Load.
GUEST_LOCATE(kLevelScriptName, 0, guest::CallArgument(0x54F98, 0x697A1, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kLevelEntryName1, 8, 0x1420, "start");
// Found in the image: the two entry names LoadLevelScripts hands the shared script's virtual run
// call, the first before the object table is restored and the second after it, in the order the
// calls run (a compiler may lay the restore's branch out between or after them).
GUEST_LOCATE(kLevelEntryName1, 0,
             guest::CallArgument(0x54F98, guest::kCallThroughPointer, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kLevelEntryName2, 8, 0x1430, "main");
GUEST_LOCATE(kLevelEntryName2, 0,
             guest::CallArgument(0x54F98, guest::kCallThroughPointer, 2, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kObjectTableName, 8, 0x1440, "objects");
// Found in the image: what LoadLevelScripts hands FindPackDirectoryEntry.
GUEST_LOCATE(kObjectTableName, 0, guest::CallArgument(0x54F98, 0x532E7, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kClockCallbackName, 8, 0x1450, "play clock");
// Found in the image: what InitProgressState hands RegisterFrameCallback.
GUEST_LOCATE(kClockCallbackName, 0, guest::CallArgument(0x54EB5, 0x3A8CE, 1, 2).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kFrameCallbackName, 8, 0x1460, "progress");
// Found in the image: what InitProgressState hands RegisterFrameCallback.
GUEST_LOCATE(kFrameCallbackName, 0, guest::CallArgument(0x54EB5, 0x3A8CE, 2, 2).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kCountdownCallbackName, 8, 0x1470, "countdown");
// Found in the image: what ArmProgressCountdown hands FindFrameCallbackByName.
GUEST_LOCATE(kCountdownCallbackName, 0, guest::CallArgument(0x54ACE, 0x3A144, 1, 0).Of(1));
GUEST_STAND_IN_VALUE(float, kLivingHealthThreshold, 8, 0x1480, 0.0f);
// Found in the image: the health ReportOutcome compares with, its only float constant.
GUEST_LOCATE(kLivingHealthThreshold, 0, guest::FloatRead(0x54B9B, 1).Of(1).Within(-1000.0, 1000.0));

int32_t GetProgressState();
void ArmProgressCountdown(X86Context& c);
void SetProgressAux(int32_t value);
void RecordProgressHistory();
void SetProgressState(int32_t state, int32_t keep);
void AppendProgressValue(uint32_t place, uint32_t name, int32_t value);
void ResetProgressClock();
void ReportOutcome(X86Context& c, int32_t outcome);
void EnterProgressState5();
void ProgressClockStep(X86Context& c);
void SetProgressValue(X86Context& c, uint32_t name, int32_t value, int32_t notify);
int32_t GetProgressValue(X86Context& c, uint32_t name);
void InitProgressState(X86Context& c, int32_t block);
void LoadLevelScripts(X86Context& c, uint32_t level);
uint32_t Identity(uint32_t value);

}  // namespace core
