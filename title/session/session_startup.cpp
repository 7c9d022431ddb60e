// The session services' start-up.

#include "title/session/session_startup.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/slot_calls.h"
#include "title/platform/entries.h"
#include "title/session/session_state.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x1AB7B, Thiscall, uint32_t(uint32_t self)> kStartupViewStateConstruct;
constexpr Entry<0x6A089, Cdecl, uint32_t(int32_t id)> kStartupPowerDescriptorById;
constexpr Entry<0x4AD3B, Cdecl, void()> kStartupLoadHudTextures;
constexpr Entry<0x642FF, Cdecl, void()> kStartupCreateWorldIndex;
constexpr Entry<0x148B31, Cdecl, void()> kStartupFrontEndInit;
constexpr Entry<0x13FD24, Cdecl, int32_t(int32_t code, int32_t a, int32_t b)> kStartupFormatSaveText;
constexpr Entry<0xE1B16, Cdecl, void()> kStartupDoNothing;
constexpr Entry<0x67C16, Cdecl, void()> kStartupResetSaveStatus;
constexpr Entry<0x22086, Cdecl, void()> kStartupResetModalScreenState;
constexpr Entry<0x7139D, Cdecl, void(uint8_t keep)> kStartupInitHero;
constexpr Entry<0x45340, Cdecl, double(uint32_t k1, uint32_t k2, uint32_t k3)> kStartupGetFloatByKeys;

constexpr uint32_t kStartupDescriptorResetSlot = 1;
constexpr uint32_t kStartupTuningKeys[3] = {0x1B8A60, 0x1B8A78, 0x1B8A80};  // texts of the image
constexpr guest::ImageConstant<float, 0x1B4948> kStartupTuningScale;
constexpr uint32_t kStartupGlyphPairsA[4] = {0x7D, 0x1, 0x7C, 0x7E};
constexpr uint32_t kStartupGlyphPairsB[4] = {0x7C, 0x4, 0x7E, 0x8};

}  // namespace

void ResetAllPowerDescriptors(X86Context& c) {
  for (int32_t id = 1;; ++id) {
    const uint32_t descriptor = kStartupPowerDescriptorById(c, id);
    if (descriptor == 0) return;
    components::CallObjectSlot<void(uint32_t)>(c, descriptor, kStartupDescriptorResetSlot);
  }
}
GUEST_ROUTINE(0x45B8B, ResetAllPowerDescriptors, Cdecl);

void InitSessionServices(X86Context& c) {
  if ((memory::Load8(kViewObjectGuard) & 1) == 0) {
    memory::Store8(kViewObjectGuard, memory::Load8(kViewObjectGuard) | 1);
    kStartupViewStateConstruct(c, kViewObjectStorage);
  }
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
  kStartupLoadHudTextures(c);
  kStartupCreateWorldIndex(c);
  kStartupFrontEndInit(c);
  kStartupFormatSaveText(c, 0, 0, 0);
  kStartupDoNothing(c);
  kStartupResetSaveStatus(c);
  kStartupResetModalScreenState(c);
  kStartupInitHero(c, 0);
  const double value = kStartupGetFloatByKeys(c, kStartupTuningKeys[0], kStartupTuningKeys[1], kStartupTuningKeys[2]);
  HeroTuningValue = uint16_t(fpu::Truncate(fpu::Round(c, value * kStartupTuningScale())));
}
GUEST_ROUTINE(0x45BAD, InitSessionServices, Cdecl);

}  // namespace session
