#pragma once
// Progress state: where the current game stands (a progress state word, the previous
// state, an outcome byte, a short history, a play clock in update steps, a countdown) and
// the named signed-byte progress values the scripts set and read; plus the loading of a
// level's pack, script and object table by level name.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace core {

inline constexpr uint32_t kProgressValues = 0x314DD0;
inline constexpr uint32_t kProgressValuesSize = 512;
inline constexpr guest::Global<int32_t, 0x314FD0> ProgressStepCounter;
inline constexpr guest::Global<uint8_t, 0x314FDA> ProgressOutcome;
inline constexpr guest::Global<uint8_t, 0x314FDD> LevelStartFlag;
inline constexpr guest::Global<int8_t, 0x314FDE> HistoryLength;
inline constexpr uint32_t kProgressHistory = 0x314FE0;
inline constexpr int32_t kProgressHistorySize = 6;
inline constexpr guest::Global<int32_t, 0x315010> PlayClock;
inline constexpr guest::Global<int32_t, 0x315018> ProgressCountdown;
inline constexpr guest::Global<int32_t, 0x315038> ProgressAux;
inline constexpr guest::Global<int32_t, 0x31503C> ProgressBlock;
inline constexpr guest::Global<int32_t, 0x315050> PreviousProgressState;
inline constexpr guest::Global<int32_t, 0x315054> ProgressState;
inline constexpr guest::Global<int32_t, 0x3161D8> ClockSubCounter;
inline constexpr uint32_t kMaxProgressName = 127;

// Words of the game-session code and the frame code that the routines test.
inline constexpr guest::Global<int32_t, 0x2C44EC> SessionMode;
inline constexpr guest::Global<uint8_t, 0x316AC2> PauseByte;
inline constexpr uint32_t kPlayerSlots = 0x44A820;
inline constexpr guest::Global<int32_t, 0x1E0010> PlayerCount;

// Texts and the health threshold of the title's data (placeholders: not located yet).
inline constexpr uint32_t kLevelPackFormat = 0x1D0500;
inline constexpr uint32_t kLevelScriptName = 0x1D0510;
inline constexpr uint32_t kLevelEntryName1 = 0x1D0520;
inline constexpr uint32_t kLevelEntryName2 = 0x1D0530;
inline constexpr uint32_t kObjectTableName = 0x1D0540;
inline constexpr uint32_t kClockCallbackName = 0x1D0550;
inline constexpr uint32_t kFrameCallbackName = 0x1D0560;
inline constexpr uint32_t kCountdownCallbackName = 0x1D0570;
inline constexpr guest::ImageConstant<float, 0x1D0580> kLivingHealthThreshold;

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
