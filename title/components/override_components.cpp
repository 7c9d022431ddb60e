// Owner-override components: the script hook that takes over the owner's high state bits and
// model hook, and the timed appearance component that records scale, property and render word;
// both put their owner back when they end.

#include "title/components/override_components.h"

#include "title/components/attach.h"
#include "title/components/early_component_tables.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

namespace {

constexpr Entry<0x2C0BC, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kOverrideBaseConstruct;
constexpr Entry<0x2C0F3, Thiscall, void(uint32_t self)> kOverrideBaseDestroy;
constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kOverrideHandleGet;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kOverrideGetStateMask;
constexpr Entry<0x5D91F, Thiscall, void(uint32_t self, uint32_t low, uint32_t high)> kOverrideSetStateMask;
constexpr Entry<0x22B41, Thiscall, uint32_t(uint32_t self)> kScriptRefWithWordConstruct;
constexpr Entry<0x22B9D, Thiscall, uint32_t(uint32_t self, uint32_t source)> kScriptRefWithWordAssign;
constexpr Entry<0x6945D, Thiscall, void(uint32_t self)> kOverrideScriptRefDestroy;

constexpr uint32_t kOverrideHighBits = 0x1E;
constexpr uint32_t kOverrideSlotModel = 35;
constexpr uint32_t kOverrideSlotHookHolder = 10;

uint32_t OverrideOwner(X86Context& c, uint32_t self) {
  return kOverrideHandleGet(c, self + offsetof(RegisteredObject, owner));
}
// The object that holds the owner model's hook (owner slot 35, then slot 10).
uint32_t HookHolder(X86Context& c, uint32_t owner) {
  const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kOverrideSlotModel);
  return CallObjectSlot<uint32_t(uint32_t)>(c, model, kOverrideSlotHookHolder);
}

uint32_t ScriptHookDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  ScriptHookComponent::Destroy(c, self);
  return EarlyComponentDeletingDestructor(c, self, flags, ScriptHookComponentVtable());
}
uint32_t TypedMDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  TypedComponentM::Destroy(c, self);
  return EarlyComponentDeletingDestructor(c, self, flags, TypedComponentMVtable());
}

COMPONENT_OWNED_TABLE(kScriptHookComponentTable, "ScriptHookComponent",
                      (&guest::Thunk<&ScriptHookDeleting, Thiscall>),
                      TypeLocatorOf(kScriptHookComponentTypeRecord.kAddress));
COMPONENT_OWNED_TABLE(kTypedComponentMTable, "TypedComponentM", (&guest::Thunk<&TypedMDeleting, Thiscall>),
                      TypeLocatorOf(kTypedComponentMTypeRecord.kAddress));

}  // namespace

uint32_t ScriptHookComponentVtable() { return kScriptHookComponentTable.address(); }
uint32_t TypedComponentMVtable() { return kTypedComponentMTable.address(); }

uint32_t ScriptHookComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t, uint32_t stateBits,
                                        uint32_t value, uint32_t countSource) {
  kOverrideBaseConstruct(c, self, owner);
  ScriptHookComponent& h = memory::Ref<ScriptHookComponent>(self);
  h.value = value;
  h.savedLowBits = 0;
  h.savedHighBits = 0;
  h.base.vtable = ScriptHookComponentVtable();
  kScriptRefWithWordConstruct(c, self + offsetof(ScriptHookComponent, savedHook));
  h.count = countSource ? memory::Load32(countSource) : 128;
  const uint32_t target = OverrideOwner(c, self);
  const uint64_t mask = kOverrideGetStateMask(c, target);
  const uint32_t high = uint32_t(mask >> 32);
  h.savedHighBits = high & kOverrideHighBits;
  kOverrideSetStateMask(c, target, uint32_t(mask), (stateBits & kOverrideHighBits) | (high & ~kOverrideHighBits));
  const uint32_t current = CallObjectSlot<uint32_t(uint32_t)>(c, HookHolder(c, target), 4);
  kScriptRefWithWordAssign(c, self + offsetof(ScriptHookComponent, savedHook), current);
  guest::StackFrame frame(c);
  const uint32_t hook = frame.Alloc(sizeof(ScriptRefWithWord));
  kScriptRefWithWordConstruct(c, hook);
  memory::Ref<ScriptRefWithWord>(hook).word = kScriptHookCallbackAt;
  CallObjectSlot<void(uint32_t, uint32_t)>(c, HookHolder(c, target), 3, hook);
  kOverrideScriptRefDestroy(c, hook);
  return self;
}

void ScriptHookComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, ScriptHookComponentVtable());
  const ScriptHookComponent& h = memory::Ref<ScriptHookComponent>(self);
  const uint32_t target = OverrideOwner(c, self);
  const uint64_t mask = kOverrideGetStateMask(c, target);
  kOverrideSetStateMask(c, target, uint32_t(mask) | h.savedLowBits,
                        h.savedHighBits | (uint32_t(mask >> 32) & ~kOverrideHighBits));
  CallObjectSlot<void(uint32_t, uint32_t)>(c, HookHolder(c, target), 3, self + offsetof(ScriptHookComponent, savedHook));
  kOverrideScriptRefDestroy(c, self + offsetof(ScriptHookComponent, savedHook));
}

bool AttachScriptHookComponent(X86Context& c, uint32_t owner, uint32_t extraArg, uint32_t stateBits, uint32_t value,
                               uint32_t countSource) {
  return AttachGetOrAdd(c, owner, kScriptHookComponentType, sizeof(ScriptHookComponent), [&](uint32_t at) {
    return ScriptHookComponent::Construct(c, at, owner, extraArg, stateBits, value, countSource);
  });
}
GUEST_ROUTINE(kAttachScriptHookComponentAt, AttachScriptHookComponent, Cdecl);

uint32_t TypedComponentM::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t duration, float size) {
  kOverrideBaseConstruct(c, self, owner);
  TypedComponentM& m = memory::Ref<TypedComponentM>(self);
  m.base.vtable = TypedComponentMVtable();
  m.counter = m.duration = duration;
  m.ended = m.spare = 0;
  kScriptRefWithWordConstruct(c, self + offsetof(TypedComponentM, hook));
  const uint32_t target = OverrideOwner(c, self);
  const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, target, core::kSlotRender);
  m.savedRenderWord = CallObjectSlot<uint32_t(uint32_t)>(c, part, 7);
  m.savedScale = float(CallObjectSlot<double(uint32_t)>(c, target, core::kSlotScale));
  m.savedProperty = float(CallObjectSlot<double(uint32_t)>(c, target, core::kSlotRadius));
  m.sizeFactor = size > kTypedComponentMMinimumSize() ? size : kTypedComponentMMinimumSize();
  return self;
}
GUEST_ROUTINE(kTypedComponentMConstructAt, TypedComponentM::Construct, Thiscall);

void TypedComponentM::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, TypedComponentMVtable());
  const TypedComponentM& m = memory::Ref<TypedComponentM>(self);
  const uint32_t target = OverrideOwner(c, self);
  CallObjectSlot<void(uint32_t, float)>(c, target, 14, m.savedScale);
  CallObjectSlot<void(uint32_t, float)>(c, target, 4, m.savedProperty);
  if (const uint32_t companion = FindComponent(c, target, kTypedComponentMCompanionType))
    DeleteComponent(c, companion);
  kOverrideScriptRefDestroy(c, self + offsetof(TypedComponentM, hook));
}

}  // namespace components
