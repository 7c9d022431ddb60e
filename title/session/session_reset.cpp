#include "title/session/session_reset.h"

#include <string>

#include "host/runtime/memory.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x54B82, Cdecl, void()> kResetProgressClock;
constexpr Entry<0x67C4D, Cdecl, void()> kResetClearUnlockMask;
constexpr Entry<0x50B38, Cdecl, uint32_t()> kResetHudFrameManager;
constexpr Entry<0x698E2, Cdecl, uint32_t()> kResetScriptManagerInstance;
constexpr Entry<0x6976B, Thiscall, void(uint32_t manager)> kResetScriptManagerClear;
constexpr Entry<0x691BC, Cdecl, void()> kResetClearPendingText;
constexpr Entry<0x69054, Cdecl, void()> kResetClearNamedValues;
constexpr Entry<0x7ED6D, Cdecl, int32_t()> kResetPlayerPorts;
constexpr Entry<0x5079F, Cdecl, void()> kResetTextEntryList;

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
  kResetProgressClock(c);
  kResetClearUnlockMask(c);
  const uint32_t manager = kResetHudFrameManager(c);
  for (uint32_t i = 0; i < kHudFrameManagerWordCount; ++i)
    memory::Store32(manager + kHudFrameManagerWordsOffset + 4 * i, 0xFFFFFFFFu);
  kResetScriptManagerClear(c, kResetScriptManagerInstance(c));
  kResetClearPendingText(c);
  kResetClearNamedValues(c);
  kResetPlayerPorts(c);
  kResetTextEntryList(c);
}
GUEST_ROUTINE(kResetSessionStateAt, ResetSessionState, Cdecl);

}  // namespace session
