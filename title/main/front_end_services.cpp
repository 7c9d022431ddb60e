/*
 * Reads and sets the game-state words behind the front end's calls, through routines bound to
 * guest entries.
 */
#include "title/main/front_end_services.h"

#include "host/runtime/bind.h"

namespace mainloop {

uint8_t GetSessionPresetByte() { return GameSessionPresetByte; }
GUEST_ROUTINE(kGetSessionPresetByteAt, GetSessionPresetByte, guest::Cdecl);

// Sets all 64 bits, so GameFirstClearMarkerBit then answers its limit, 48.
void GameResetSaveMarker() { GameSaveMarker = ~uint64_t{0}; }
GUEST_ROUTINE(kGameResetSaveMarkerAt, GameResetSaveMarker, guest::Cdecl);

void GameCancelStep() { GameCancelStepByte = 1; }
GUEST_ROUTINE(kGameCancelStepAt, GameCancelStep, guest::Cdecl);

// Bit 0 is never asked: the count of open entries starts at 1.
int32_t GameFirstClearMarkerBit() {
  const uint64_t marker = GameSaveMarker;
  // A marker of 0 answers 1; with bits 1 and 2 set it answers 3.
  int32_t index = 1;
  while (index < kSaveMarkerLimit && ((marker >> index) & 1) != 0) ++index;
  return index;
}
GUEST_ROUTINE(kGameFirstClearMarkerBitAt, GameFirstClearMarkerBit, guest::Cdecl);

}  // namespace mainloop
