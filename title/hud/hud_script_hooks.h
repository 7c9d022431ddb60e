#pragma once
// The HUD's scripted behaviour: the shared HUD script, found by name and cached in a slot, whose
// entries the elements run; and the HUD frame manager, a set of 22 scheduled script hooks that a
// frame callback steps once per frame.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/script/marker_object.h"

namespace hud {

// A set of 22 hooks: the delay of each (-1 idle, 0 or 1 due, above 1 frames to wait) and its
// script reference with a use counter.
inline constexpr uint32_t kScriptHookCount = 22;
struct ScriptHookSet {
  uint32_t vtable;
  uint8_t running;   // +0x04 the hook being run
  uint8_t pad05[3];
  int32_t delays[kScriptHookCount];                         // +0x08
  script::ScriptRefDerived hooks[kScriptHookCount];         // +0x60

  static uint32_t Construct(X86Context& c, uint32_t self);  // ScriptHookSet::ScriptHookSet
  static void Destroy(X86Context& c, uint32_t self);        // ScriptHookSet::~ScriptHookSet
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
};
static_assert(sizeof(ScriptHookSet) == 536 && offsetof(ScriptHookSet, delays) == 8 &&
              offsetof(ScriptHookSet, hooks) == 0x60);

inline constexpr uint32_t kScriptHookSetVtable = 0x1B9978;
inline constexpr uint32_t kHudFrameManagerVtable = 0x1B9990;
GUEST_DATA(kHudFrameManager, 0x2C4C20, sizeof(ScriptHookSet));
GUEST_GLOBAL(uint32_t, HudFrameManagerMade, 0x2C4E38);      // bit 0
GUEST_GLOBAL(uint8_t, HudFrameManagerRegistered, 0x2C4C10);
GUEST_GLOBAL(uint32_t, SharedHudScript, 0x2C4C14);
GUEST_GLOBAL(uint32_t, SharedHudScriptMade, 0x2C4C18);      // bit 0

// A frame callback (called with nothing).
inline constexpr guest::EntryAddress<0x50B89, guest::Cdecl, void()> kHudFrameManagerCallbackAt;

// The hook record's own routines (ScriptRefDerived::...).
uint32_t ScriptRefDerivedConstruct(X86Context& c, uint32_t self);
int32_t ScriptRefDerivedRunWithCounter(X86Context& c, uint32_t self, uint16_t value);
int32_t ScriptRefDerivedCountAndRun(X86Context& c, uint32_t record, uint8_t run);

uint32_t HudFrameManagerConstruct(X86Context& c, uint32_t self);  // HudFrameManager::HudFrameManager
uint32_t HudFrameManagerDeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
uint32_t GetHudFrameManager(X86Context& c);
void HudFrameManagerCallback(X86Context& c);
uint32_t GetSharedScriptSlot(X86Context& c);

}  // namespace hud
