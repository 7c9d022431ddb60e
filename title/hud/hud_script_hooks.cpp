// The shared HUD script and the HUD frame manager with its hooks.

#include "title/hud/hud_script_hooks.h"

#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/script/entries.h"
#include "title/script/script_manager.h"
#include "title/state/session.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x69449, Thiscall, uint32_t(uint32_t self)> kHooksScriptRefConstruct;
constexpr Entry<0x696A2, Thiscall, void(uint32_t ref, uint32_t value)> kHooksScriptRefRun;
constexpr Entry<0x696B5, Thiscall, int32_t(uint32_t ref)> kHooksScriptRefRunEntry;
constexpr Entry<libs::kVectorDestructorIteratorAt, guest::Stdcall,
                void(uint32_t first, uint32_t size, int32_t count, uint32_t destructor)>
    kHooksVectorDestructorIterator;
constexpr Entry<0x558B5, Cdecl, void(uint32_t block)> kHooksMemFreeUncounted;
constexpr Entry<0x3A8CE, Cdecl, void(uint32_t handler, int32_t order, uint32_t name, uint32_t mask)>
    kHooksRegisterFrameCallback;
constexpr Entry<0x1FD49, Thiscall, void(uint32_t set)> kHooksRunAll;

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
  kHooksScriptRefConstruct(c, RefOf(self));
  Record(self).value = 0;
  return self;
}
GUEST_ROUTINE(kScriptRefDerivedConstructAt, ScriptRefDerivedConstruct, Thiscall);

int32_t ScriptRefDerivedRunWithCounter(X86Context& c, uint32_t self, uint16_t value) {
  kHooksScriptRefRun(c, RefOf(self), value);
  return kHooksScriptRefRunEntry(c, RefOf(self));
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
  libs::kVectorConstructorIterator(c, self + offsetof(ScriptHookSet, hooks), sizeof(script::ScriptRefDerived),
                                   int32_t(kScriptHookCount), kScriptRefDerivedConstructAt);
  for (int32_t& delay : Set(self).delays) delay = -1;
  return self;
}
GUEST_ROUTINE(0x50A48, ScriptHookSet::Construct, Thiscall);

void ScriptHookSet::Destroy(X86Context& c, uint32_t self) {
  Set(self).vtable = kScriptHookSetVtable;
  kHooksVectorDestructorIterator(c, self + offsetof(ScriptHookSet, hooks), sizeof(script::ScriptRefDerived),
                                 int32_t(kScriptHookCount), script::kScriptRefDerivedDestroyAt);
}
GUEST_ROUTINE(0x50A78, ScriptHookSet::Destroy, Thiscall);

uint32_t ScriptHookSet::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(c, self);
  if (flags & 1) kHooksMemFreeUncounted(c, self);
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
  if (flags & 1) kHooksMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x50B16, HudFrameManagerDeletingDestructor, Thiscall);

// Made on first use; registered again whenever something cleared the registration byte.
uint32_t GetHudFrameManager(X86Context& c) {
  if (!(HudFrameManagerMade & 1)) {
    HudFrameManagerMade = HudFrameManagerMade | 1;
    HudFrameManagerConstruct(c, kHudFrameManager);
    libs::kAtexit(c, kFrameManagerExitRoutine);
  }
  if (HudFrameManagerRegistered == 0) {
    kHooksRegisterFrameCallback(c, kHudFrameManagerCallbackAt, kFrameCallbackOrder, kFrameCallbackName, 0);
    HudFrameManagerRegistered = 1;
  }
  return kHudFrameManager;
}
GUEST_ROUTINE(0x50B38, GetHudFrameManager, Cdecl);

// The hooks pause while an overlay holds the game.
void HudFrameManagerCallback(X86Context& c) {
  if (state::SessionMode != 0) return;
  kHooksRunAll(c, GetHudFrameManager(c));
}
GUEST_ROUTINE(kHudFrameManagerCallbackAt, HudFrameManagerCallback, Cdecl);

// The cached script is looked up again whenever it reports itself invalid (the empty script
// always does, so a script loaded later is found).
uint32_t GetSharedScriptSlot(X86Context& c) {
  if (!(SharedHudScriptMade & 1)) {
    SharedHudScriptMade = SharedHudScriptMade | 1;
    SharedHudScript = 0;
    libs::kAtexit(c, kSharedScriptExitRoutine);
  }
  const uint32_t cached = SharedHudScript;
  const uint32_t script = cached != 0 ? cached : script::kEmptyScript;
  if (!guest::CallAt<Thiscall, bool(uint32_t)>(c, core::VirtualSlot(script, script::kSlotIsRunnable), script))
    SharedHudScript = script::kScriptManagerFind(c, script::kScriptManagerInstance(c), kSharedScriptName);
  return SharedHudScript.kAddress;
}
GUEST_ROUTINE(0x50AAD, GetSharedScriptSlot, Cdecl);

}  // namespace hud
