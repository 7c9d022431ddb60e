#pragma once
// Game-state services the front end calls: the save marker (a set of 64 bits whose run of set
// bits from bit 1 upward says how many entries of the game's start-name list are open), the
// byte the cancel step raises and the byte the front end reads before it opens.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "host/runtime/bind.h"

namespace mainloop {

inline constexpr uint32_t kGetSessionPresetByteAt = dispatch::TitleEntry(10, 0xF40);     // () -> byte
inline constexpr uint32_t kGameResetSaveMarkerAt = dispatch::TitleEntry(10, 0xF46);      // ()
inline constexpr uint32_t kGameCancelStepAt = dispatch::TitleEntry(10, 0xF47);           // ()
inline constexpr uint32_t kGameFirstClearMarkerBitAt = dispatch::TitleEntry(10, 0xF4F);  // () -> index

// The game's words behind them, which no known image address locates: the marker starts with
// no bit set, and both bytes start clear (the opened front end then waits for a start press and
// starts its text panel in its boxed form).
GUEST_UNLOCATED_GLOBAL(uint64_t, GameSaveMarker, 10, 0xF9400, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameCancelStepByte, 10, 0xF9408, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameSessionPresetByte, 10, 0xF9409, 0);

// The highest index the marker query answers.
inline constexpr int32_t kSaveMarkerLimit = 48;

uint8_t GetSessionPresetByte();
void GameResetSaveMarker();
void GameCancelStep();
int32_t GameFirstClearMarkerBit();

}  // namespace mainloop

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace mainloop {

inline constexpr guest::Entry<kGameCancelStepAt, guest::Cdecl, void()> kGameCancelStep;
inline constexpr guest::Entry<kGameFirstClearMarkerBitAt, guest::Cdecl, int32_t()> kGameFirstClearMarkerBit;
inline constexpr guest::Entry<kGameResetSaveMarkerAt, guest::Cdecl, void()> kGameResetSaveMarker;
inline constexpr guest::Entry<kGetSessionPresetByteAt, guest::Cdecl, uint8_t()> kGetSessionPresetByte;

}  // namespace mainloop
