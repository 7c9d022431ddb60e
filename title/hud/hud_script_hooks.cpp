// The shared HUD script and the HUD frame manager with its hooks.

#include "title/hud/hud_script_hooks.h"

#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/script/entries.h"
#include "title/script/script_manager.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The element constructor the hook set's array constructor runs, and the exit thunks of the
// statics made on first use.
constexpr guest::EntryAddress<0x509ED, Thiscall, uint32_t(uint32_t self)> kScriptRefDerivedConstructAt;
constexpr guest::EntryAddress<0x17C322, Cdecl, void()> kFrameManagerExitRoutine;
constexpr guest::EntryAddress<0x17C321, Cdecl, void()> kSharedScriptExitRoutine;
constexpr uint32_t kFrameCallbackName = 0x1B9998;
constexpr int32_t kFrameCallbackOrder = 125;
constexpr uint32_t kSharedScriptName = 0x1B9980;

ScriptHookSet& Set(uint32_t self) { return memory::Ref<ScriptHookSet>(self); }
script::ScriptRefDerived& Record(uint32_t self) { return memory::Ref<script::ScriptRefDerived>(self); }
uint32_t RefOf(uint32_t record) { return record + offsetof(script::ScriptRefDerived, ref); }

}  // namespace

uint32_t ScriptRefDerivedConstruct(X86Context& c, uint32_t self) {
  Record(self).vtable = script::kScriptRefDerivedVtable;
  script::kScriptRefCtor(c, RefOf(self));
  Record(self).value = 0;
  return self;
}
GUEST_ROUTINE(kScriptRefDerivedConstructAt, ScriptRefDerivedConstruct, Thiscall);

int32_t ScriptRefDerivedRunWithCounter(X86Context& c, uint32_t self, uint16_t value) {
  script::kScriptRefPushArg(c, RefOf(self), value);
  return script::kScriptRefRunEntry(c, RefOf(self));
}
GUEST_ROUTINE(0x50A07, ScriptRefDerivedRunWithCounter, Thiscall);

// The set's hook operation: every step counts, a due hook runs with the count before the step
// and its answer is the hook's next delay.
int32_t ScriptRefDerivedCountAndRun(X86Context& c, uint32_t record, uint8_t run) {
  const uint16_t old = uint16_t(Record(record).value);
  Record(record).value = int16_t(old + 1);
  return run != 0 ? ScriptRefDerivedRunWithCounter(c, record, old) : 0;
}
GUEST_ROUTINE(0x50A23, ScriptRefDerivedCountAndRun, guest::Stdcall);

uint32_t ScriptHookSet::Construct(X86Context& c, uint32_t self) {
  Set(self).vtable = kScriptHookSetVtable;
  Set(self).running = 0;
  crt::kVectorConstructorIterator(c, self + offsetof(ScriptHookSet, hooks), sizeof(script::ScriptRefDerived),
                                   int32_t(kScriptHookCount), kScriptRefDerivedConstructAt);
  for (int32_t& delay : Set(self).delays) delay = -1;
  return self;
}
GUEST_ROUTINE(0x50A48, ScriptHookSet::Construct, Thiscall);

void ScriptHookSet::Destroy(X86Context& c, uint32_t self) {
  Set(self).vtable = kScriptHookSetVtable;
  crt::kVectorDestructorIterator(c, self + offsetof(ScriptHookSet, hooks), sizeof(script::ScriptRefDerived),
                                 int32_t(kScriptHookCount), script::kScriptRefDerivedDestroyAt);
}
GUEST_ROUTINE(0x50A78, ScriptHookSet::Destroy, Thiscall);

uint32_t ScriptHookSet::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x50A91, ScriptHookSet::DeletingDestructor, Thiscall);

uint32_t HudFrameManagerConstruct(X86Context& c, uint32_t self) {
  ScriptHookSet::Construct(c, self);
  Set(self).vtable = kHudFrameManagerVtable;
  return self;
}
GUEST_ROUTINE(0x50B04, HudFrameManagerConstruct, Thiscall);

uint32_t HudFrameManagerDeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Set(self).vtable = kHudFrameManagerVtable;
  ScriptHookSet::Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x50B16, HudFrameManagerDeletingDestructor, Thiscall);

// Made on first use; registered again whenever something cleared the registration byte.
uint32_t GetHudFrameManager(X86Context& c) {
  if (!(HudFrameManagerMade & 1)) {
    HudFrameManagerMade = HudFrameManagerMade | 1;
    HudFrameManagerConstruct(c, kHudFrameManager);
    crt::kAtexit(c, kFrameManagerExitRoutine);
  }
  if (HudFrameManagerRegistered == 0) {
    core::kRegisterFrameCallback(c, kHudFrameManagerCallbackAt, kFrameCallbackOrder, kFrameCallbackName, 0);
    HudFrameManagerRegistered = 1;
  }
  return kHudFrameManager;
}
GUEST_ROUTINE(0x50B38, GetHudFrameManager, Cdecl);

// The hooks pause while an overlay holds the game.
void HudFrameManagerCallback(X86Context& c) {
  if (state::SessionMode != 0) return;
  mainloop::kScriptHookSetUpdate(c, GetHudFrameManager(c));
}
GUEST_ROUTINE(kHudFrameManagerCallbackAt, HudFrameManagerCallback, Cdecl);

// The cached script is looked up again whenever it reports itself invalid (the empty script
// always does, so a script loaded later is found).
uint32_t GetSharedScriptSlot(X86Context& c) {
  if (!(SharedHudScriptMade & 1)) {
    SharedHudScriptMade = SharedHudScriptMade | 1;
    SharedHudScript = 0;
    crt::kAtexit(c, kSharedScriptExitRoutine);
  }
  const uint32_t cached = SharedHudScript;
  const uint32_t script = cached != 0 ? cached : script::kEmptyScript;
  if (!guest::CallAt<Thiscall, bool(uint32_t)>(c, core::VirtualSlot(script, script::kSlotIsRunnable), script))
    SharedHudScript = script::kScriptManagerFind(c, core::kScriptManagerInstance(c), kSharedScriptName);
  return SharedHudScript.kAddress;
}
GUEST_ROUTINE(0x50AAD, GetSharedScriptSlot, Cdecl);

}  // namespace hud
