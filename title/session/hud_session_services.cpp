// Game-session services for the HUD: level number, view fades, timed messages, entry search,
// flag slots, the default-colour rectangle and the pad prompt's action.

#include "title/session/hud_session_services.h"

#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/main/loading.h"
#include "title/state/session.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x140460, Cdecl, uint32_t(int32_t port)> kServicesReturnsOne;

constexpr uint32_t kNoLevelNumberName = 0x1B8E88;  // a level name that stands for number 0 (image)
constexpr guest::Global<uint32_t, 0x2C44F4> kPromptCountdownWord;
constexpr guest::Global<uint8_t, 0x2C450C> kPromptByte;
constexpr guest::Global<uint32_t, 0x2C3020> kPauseHoldOff;
constexpr uint32_t kPauseHoldOffSteps = 4;
constexpr uint32_t kDefaultRectColour = 0x80808080;

uint32_t ViewLevel(uint32_t p) { return kPlayerViewLevels + p; }
uint32_t ViewFade(uint32_t p) { return kPlayerViewFades + p; }
uint32_t FlagSlot(int32_t p, int32_t i) {
  return kPlayerFlagSlots + kPlayerFlagSlotStride * uint32_t(p) + 4 * uint32_t(i);
}

}  // namespace

int32_t ParseGlobalNumberOption(X86Context& c) {
  if (memory::Load8(state::kCurrentLevelName) == 0) return -1;
  if (crt::kStricmp(c, state::kCurrentLevelName, kNoLevelNumberName) == 0) return 0;
  return crt::kAtoi(c, state::kCurrentLevelName + 1);
}
GUEST_ROUTINE(0x4A93B, ParseGlobalNumberOption, Cdecl);

uint32_t IsPlayerViewShown(uint32_t player) {
  if (player >= 2) return 0;
  return memory::Load8(ViewLevel(player)) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x4A988, IsPlayerViewShown, Cdecl);

// A fade in stops at a level of 128 or more (as a signed byte), so a level already there does
// not move and its state stays 1.
void StepPlayerViewFade(int32_t player) {
  const uint32_t p = uint32_t(player);
  const uint8_t level = memory::Load8(ViewLevel(p));
  switch (memory::Load8(ViewFade(p))) {
    case kViewFadingIn:
      if (int8_t(level) >= 0) {
        memory::Store8(ViewLevel(p), uint8_t(level + 16));
        if (level == 112) memory::Store8(ViewFade(p), 0);
      }
      break;
    case kViewFadingOut:
      if (level != 0) {
        memory::Store8(ViewLevel(p), uint8_t(level - 16));
        if (uint8_t(level - 16) == 0) memory::Store8(ViewFade(p), 0);
      }
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(0x4AA3A, StepPlayerViewFade, Cdecl);

void ShowHudMessage(X86Context& c, uint32_t text, int16_t countdown, int32_t port, uint8_t force) {
  if (port != -1 && kServicesReturnsOne(c, port) == 0) return;
  if (force == 0 && state::SessionGate != 0) return;
  mainloop::kWStrCopy(c, kHudMessageText, text);
  HudMessageCountdown = countdown;
  HudMessageForce = force;
}
GUEST_ROUTINE(0x4A9A6, ShowHudMessage, Cdecl);

uint32_t FindGroupEntryByName(X86Context& c, uint32_t outA, uint32_t outB, int32_t group, int32_t count,
                              uint32_t name) {
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t entry = kGroupEntries + kGroupStride * uint32_t(group) + uint32_t(sizeof(GroupEntry)) * uint32_t(k);
    if (crt::kStricmp(c, entry + offsetof(GroupEntry, name), name) != 0) continue;
    memory::Store32(outA, memory::Ref<GroupEntry>(entry).valueA);
    memory::Store32(outB, memory::Ref<GroupEntry>(entry).valueB);
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(0x4A9EE, FindGroupEntryByName, Cdecl);

// Slots 4 to 7 count only while the slot they depend on (1, 2, 3 and 3) is clear.
int32_t CountPlayerFlagSlots(int32_t player, int32_t excluded) {
  static constexpr int32_t kDependsOn[8] = {-1, -1, -1, -1, 1, 2, 3, 3};
  int32_t count = 0;
  for (int32_t i = 0; i < 8; ++i) {
    if (memory::Load32(FlagSlot(player, i)) == 0 || i == excluded) continue;
    if (kDependsOn[i] >= 0 && memory::Load32(FlagSlot(player, kDependsOn[i])) != 0) continue;
    ++count;
  }
  return count;
}
GUEST_ROUTINE(0x4AA7C, CountPlayerFlagSlots, Cdecl);

// The prompt's display time ends and the words that held the pause are released.
uint32_t PadPromptAction(X86Context& c, uint32_t element) {
  script::kSetParamFloat(c, element, 0.0f);
  kPromptCountdownWord = 0;
  kPromptByte = 0;
  mainloop::LoadingOverlayByte = 0;
  kPauseHoldOff = kPauseHoldOffSteps;
  return 1;
}
GUEST_ROUTINE(kPadPromptActionAt, PadPromptAction, Cdecl);

void DrawRectDefaultColour(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t layer) {
  mainloop::kDrawSpriteEntry(c, texture, x, y, layer, kDefaultRectColour);
}
GUEST_ROUTINE(0x4A96A, DrawRectDefaultColour, Cdecl);

}  // namespace session
