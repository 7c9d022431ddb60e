// The session services' start-up.

#include "title/session/session_startup.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/slot_calls.h"
#include "title/platform/entries.h"
#include "title/session/session_state.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kStartupDescriptorResetSlot = 1;
constexpr uint32_t kStartupTuningKeys[3] = {0x1B8A60, 0x1B8A78, 0x1B8A80};  // texts of the image
constexpr guest::ImageConstant<float, 0x1B4948> kStartupTuningScale;
constexpr uint32_t kStartupGlyphPairsA[4] = {0x7D, 0x1, 0x7C, 0x7E};
constexpr uint32_t kStartupGlyphPairsB[4] = {0x7C, 0x4, 0x7E, 0x8};

}  // namespace

void ResetAllPowerDescriptors(X86Context& c) {
  // Ids count up from 1 without an upper bound. The first id whose lookup gives 0 ends the walk,
  // so a descriptor that comes after a gap in the ids is not reset.
  for (int32_t id = 1;; ++id) {
    const uint32_t descriptor = mainloop::kPowerDescriptorById(c, id);
    if (descriptor == 0) return;
    components::CallObjectSlot<void(uint32_t)>(c, descriptor, kStartupDescriptorResetSlot);
  }
}
GUEST_ROUTINE(0x45B8B, ResetAllPowerDescriptors, Cdecl);

void InitSessionServices(X86Context& c) {
  // Bit 0 alone decides, and the other bits of the guard are kept: 0x80 becomes 0x81. The bit is
  // set before the constructor is called.
  if ((memory::Load8(kViewObjectGuard) & 1) == 0) {
    memory::Store8(kViewObjectGuard, memory::Load8(kViewObjectGuard) | 1);
    camera::kViewStateConstruct(c, kViewObjectStorage);
  }
  // Stored on each start-up, also when the construction was skipped, so a pointer cleared in
  // between is put back.
  ViewObject = kViewObjectStorage;
  ResetAllPowerDescriptors(c);
  memory::Store32(0x2C2F6C, 0);
  memory::Store8(0x2C301A, 0);
  PauseOverlayByte = 0;
  HeroViewScreenByte = 0;
  OverlayLock = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    memory::Store32(kButtonGlyphPairsA + 4 * i, kStartupGlyphPairsA[i]);
    memory::Store32(kButtonGlyphPairsB + 4 * i, kStartupGlyphPairsB[i]);
  }
  platform::AllowedButtonsA = 4;
  platform::AllowedButtonsB = 8;
  kLoadHudTextures(c);
  core::kPathServiceCreate(c);
  kFrontEndInit(c);
  platform::kSaveDeviceRequest(c, 0, 0, 0);
  kDoNothing(c);
  platform::kClearSaveStatus(c);
  mainloop::kResetModalScreensSeen(c);
  mainloop::kHeroInit(c, 0);
  const double value = kTextDatabaseGetFloatByKeys(c, kStartupTuningKeys[0], kStartupTuningKeys[1], kStartupTuningKeys[2]);
  // The scaled value is truncated toward zero and cut to its low 16 bits. With a scale of 60, 2.5
  // gives 150, -0.99 gives -59 (stored as 0xFFC5) and 1100 gives 66000, of which 0x01D0 is left.
  HeroTuningValue = uint16_t(fpu::Truncate(fpu::Round(c, value * kStartupTuningScale())));
}
GUEST_ROUTINE(0x45BAD, InitSessionServices, Cdecl);

}  // namespace session
