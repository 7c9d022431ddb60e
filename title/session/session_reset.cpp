/*
 * Puts the session back to its starting state in two stages: first direct stores to fixed guest
 * addresses, then calls into the services that own the remaining state. The calls run in a fixed
 * order, and two of them supply the objects that the steps after them work on.
 */
#include "title/session/session_reset.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"

#include <string>

#include "host/runtime/memory.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B3D70> kResetOne;

}  // namespace

void ResetSessionState(X86Context& c) {
  memory::Store32(kSessionWord2AE0E8, 0);
  memory::Store8(kSessionByte2C4528, 0);
  memory::Store32(kSessionWord2C44F0, 0);
  memory::Store8(kRingsShownByte, 1);
  memory::Store8(kSessionByte1DEFC4, 1);
  memory::Store8(kFrontEndActiveByte, 0);
  memory::Store8(kCurrentLevelNameByte, 0);
  memory::Store8(kSessionByte2AFA48, 0);
  memory::Store8(kSessionByte2C44E2, 0);
  // A fresh session starts on the last of the three presets, not on 0.
  memory::Store32(kRadarPresetIndex, 2);
  memory::Store8(kSessionByte2C2F06, 0);
  memory::StoreF32(kRadarZoom, kResetOne());
  memory::Store32(kPortSwapTick, 0);
  memory::Store8(kSessionByte2C3025, 0);
  memory::StoreF32(kSessionFloat2C2EE4, kResetOne());
  // The level name of the image fits the buffer; a longer one is cut rather than run past it.
  memory::WriteGuestCString(kSessionLevelBuffer,
                            memory::ReadGuestCString(kNextSessionLevelText, kSessionLevelBufferSize - 1),
                            kSessionLevelBufferSize);
  core::kResetProgressClock(c);
  platform::kClearUnlockMask(c);
  const uint32_t manager = script::kGetHudFrameManager(c);
  // Sets the words from +8 to +92 to -1. The two words before them belong to the manager and are
  // left alone.
  for (uint32_t i = 0; i < kHudFrameManagerWordCount; ++i)
    memory::Store32(manager + kHudFrameManagerWordsOffset + 4 * i, 0xFFFFFFFFu);
  script::kScriptManagerClear(c, core::kScriptManagerInstance(c));
  script::kClearPendingText(c);
  script::kClearTextBuffer4K(c);
  kResetPlayerPorts(c);
  mainloop::kTextEntryListClear(c);
}
GUEST_ROUTINE(kResetSessionStateAt, ResetSessionState, Cdecl);

}  // namespace session
