/*
 * Builds and answers for a marker object in guest memory, and manages a small script reference
 * entry with a 16-bit value beside it. The marker's constructor runs the base constructor, swaps
 * in a host-made table and then adjusts fields and state bits from five property keys. Calls
 * through that table reach either the four accessors here or the base table's own slot. The state
 * mask belongs to the base object and is read and written through its accessors, while the
 * exclusion mask is the marker's own and is what the filter tests. The functions take guest
 * addresses and are bound to fixed guest entry points by the macros after them.
 */
#include "title/script/marker_object.h"

#include <cstring>
#include <utility>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "title/core/hero_copy.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

MaskedMarkerObject& Marker(uint32_t self) { return memory::Ref<MaskedMarkerObject>(self); }

// Each state change goes through the base class so its list and index side effects happen.
void MarkerOrState(X86Context& c, uint32_t self, uint32_t bits) {
  // The mask is 64 bits wide but is written back as two words. Only the low word gains bits; the
  // high word goes back exactly as it was read.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | bits, uint32_t(mask >> 32));
}

void MarkerClearState(X86Context& c, uint32_t self, uint32_t bits) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) & ~bits, uint32_t(mask >> 32));
}

// Operations the marker leaves to the base class: the base table's slot, read when called.
template <size_t Slot>
void MarkerBaseSlot(X86Context& c) {
  // Entries are 4 bytes wide, so slot 22 is read 88 bytes into the base table. Reading it here
  // instead of copying it at build time means a later change to the base table takes effect.
  dispatch::JumpIndirect(c, memory::Load32(core::kGameObjectVtable + 4 * uint32_t(Slot)));
}

// The base table's operations up to the highest slot any caller uses.
constexpr size_t kMarkerSlotCount = 48;

// The choice is made at compile time, so the table holds a direct thunk for the four overridden
// slots and a forwarding function for the others.
template <size_t Slot>
constexpr HostFunction MarkerSlot() {
  if constexpr (Slot == core::kSlotPosition) return &guest::Thunk<&MaskedMarkerObject::GetPosition, Thiscall>;
  else if constexpr (Slot == core::kSlotHeading) return &guest::Thunk<&MaskedMarkerObject::GetHeading, Thiscall>;
  else if constexpr (Slot == core::kSlotRadius) return &guest::Thunk<&MaskedMarkerObject::GetValueA, Thiscall>;
  else if constexpr (Slot == core::kSlotHeight) return &guest::Thunk<&MaskedMarkerObject::GetValueB, Thiscall>;
  else return &MarkerBaseSlot<Slot>;
}

template <size_t... Slots>
uint32_t MakeMarkerVtable(std::index_sequence<Slots...>) {
  // A function-local static, so the table is built once and later calls return the same address,
  // which the constructor stores in its objects.
  static const dispatch::OwnedVtable table("MaskedMarkerObject", {MarkerSlot<Slots>()...});
  return table.address();
}

}  // namespace

uint32_t MaskedMarkerVtable() { return MakeMarkerVtable(std::make_index_sequence<kMarkerSlotCount>()); }
// The initialiser exists for its side effect: the table gets built during static initialisation
// instead of at the first construction.
[[maybe_unused]] static const uint32_t kMaskedMarkerVtableMade = MaskedMarkerVtable();

uint32_t MaskedMarkerObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                       int32_t heading, uint32_t properties) {
  // The base constructor must come first. It sets up the object and its mask, and the table
  // address and default values written below replace what it left.
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  MaskedMarkerObject& m = Marker(self);
  m.base.word8 = kMarkerValueAInit();
  m.base.objectHeight = kMarkerValueBInit();
  m.base.vtable = MaskedMarkerVtable();
  m.exclusionLow = 0;
  m.exclusionHigh = kMarkerExclusionHigh;
  // Keeps the low 16 bits, so a heading of 0x11234 is stored as 0x1234.
  m.base.rectAngle = uint16_t(heading);
  MarkerOrState(c, self, kMarkerListState);
  MarkerOrState(c, self, kMarkerStateA);
  // The second value key wins when both are present.
  for (uint32_t key = 0; key < 2; ++key)
    if (core::kFindProperty(c, self, MarkerKey(key), 0) != 0)
      Marker(self).base.word8 = float(core::kGetPropertyInt(c, self, MarkerKey(key), 0));
  // Has to follow the key loop, since it judges the final value. The constant covers three bits,
  // 0x20000, 0x800 and 0x200.
  if (Marker(self).base.word8 == kMarkerZero()) MarkerOrState(c, self, kMarkerStateZeroValue);
  // There is no presence test for this key or the next two, so a missing key and an explicit 0 act
  // alike.
  if (core::kGetPropertyInt(c, self, MarkerKey(2), 0) != 0) {
    MarkerOrState(c, self, kMarkerStateKey3);
    Marker(self).base.objectHeight = kMarkerOne();
  }
  if (core::kGetPropertyInt(c, self, MarkerKey(3), 0) != 0) MarkerOrState(c, self, kMarkerStateKey4);
  if (core::kGetPropertyInt(c, self, MarkerKey(4), 0) != 0) {
    // The default exclusion of 30 becomes 26 once bit 0x04 is dropped, so objects carrying that
    // high bit now pass the filter.
    Marker(self).exclusionHigh &= ~kMarkerExclusionKey5Bit;
    MarkerClearState(c, self, kMarkerStateKey5Cleared);
  }
  // This is the same 0x200 bit that SetActive(false) sets, so a new marker starts out inactive
  // until SetActive(true) clears it.
  MarkerOrState(c, self, kMarkerStateFinal);
  return self;
}
GUEST_ROUTINE(kMaskedMarkerConstructAt, MaskedMarkerObject::Construct, Thiscall);

// Hands back the guest address of the position inside the object, not a copy, so the result is
// valid only as long as the object is.
uint32_t MaskedMarkerObject::GetPosition(uint32_t self) { return self + offsetof(core::GameObject, position); }
GUEST_ROUTINE(kMaskedMarkerGetPositionAt, MaskedMarkerObject::GetPosition, Thiscall);

uint16_t MaskedMarkerObject::GetHeading(uint32_t self) { return Marker(self).base.rectAngle; }
GUEST_ROUTINE(kMaskedMarkerGetHeadingAt, MaskedMarkerObject::GetHeading, Thiscall);

float MaskedMarkerObject::GetValueA(uint32_t self) { return Marker(self).base.word8; }
GUEST_ROUTINE(kMaskedMarkerGetValueAAt, MaskedMarkerObject::GetValueA, Thiscall);

float MaskedMarkerObject::GetValueB(uint32_t self) { return Marker(self).base.objectHeight; }
GUEST_ROUTINE(kMaskedMarkerGetValueBAt, MaskedMarkerObject::GetValueB, Thiscall);

void MaskedMarkerObject::SetValueB(uint32_t self, float value) { Marker(self).base.objectHeight = value; }
GUEST_ROUTINE(kMaskedMarkerSetValueBAt, MaskedMarkerObject::SetValueB, Thiscall);

bool MaskedMarkerObject::PassesFilter(X86Context& c, uint32_t self, uint32_t other) {
  const uint64_t mask = core::kGetStateMask(c, other);
  const MaskedMarkerObject& m = Marker(self);
  // Both halves must be free of shared bits. With the default masks of 0 and 30, a high word of
  // 0x10 is refused and 0x20 passes, whatever the low word holds.
  return (uint32_t(mask) & m.exclusionLow) == 0 && (uint32_t(mask >> 32) & m.exclusionHigh) == 0;
}
GUEST_ROUTINE(kMaskedMarkerPassesFilterAt, MaskedMarkerObject::PassesFilter, Thiscall);

void MaskedMarkerObject::SetActive(X86Context& c, uint32_t self, bool active) {
  if (active) MarkerClearState(c, self, kMarkerInactive);
  else MarkerOrState(c, self, kMarkerInactive);
}
GUEST_ROUTINE(kMaskedMarkerSetActiveAt, MaskedMarkerObject::SetActive, Thiscall);

// ---- Script hook entry

uint32_t ScriptRefDerived::Construct(X86Context& c, uint32_t self, uint32_t ref) {
  // The reference sits after the entry's own table pointer, so the copy is made at the offset of
  // that member and not at self.
  kScriptRefCopy(c, self + offsetof(ScriptRefDerived, ref), ref);
  ScriptRefDerived& d = memory::Ref<ScriptRefDerived>(self);
  d.vtable = kScriptRefDerivedVtable;
  d.value = 0;
  return self;
}
GUEST_ROUTINE(kScriptRefDerivedConstructAt, ScriptRefDerived::Construct, Thiscall);

uint32_t ScriptRefDerived::Assign(X86Context& c, uint32_t self, uint32_t source) {
  kScriptRefAssign(c, self + offsetof(ScriptRefDerived, ref), source + offsetof(ScriptRefDerived, ref));
  memory::Ref<ScriptRefDerived>(self).value = memory::Ref<ScriptRefDerived>(source).value;
  return self;
}
GUEST_ROUTINE(kScriptRefDerivedAssignAt, ScriptRefDerived::Assign, Thiscall);

void ScriptRefDerived::Destroy(X86Context& c, uint32_t self) {
  // The entry's own table goes back before the embedded reference is destroyed. The entry's memory
  // is left to the caller or to DeletingDestructor.
  memory::Ref<ScriptRefDerived>(self).vtable = kScriptRefDerivedVtable;
  kScriptRefDtor(c, self + offsetof(ScriptRefDerived, ref));
}
GUEST_ROUTINE(kScriptRefDerivedDestroyAt, ScriptRefDerived::Destroy, Thiscall);

uint32_t ScriptRefDerived::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 frees the memory. The address is returned either way, so after a free it serves as
  // a value and must not be read through.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kScriptRefDerivedDeletingDtorAt, ScriptRefDerived::DeletingDestructor, Thiscall);
GUEST_VIRTUAL(kScriptRefDerivedVtable, 0, ScriptRefDerived::DeletingDestructor, Thiscall);

uint32_t ZeroBlock36Construct(uint32_t self) {
  memory::FillGuest(self, 0, kZeroBlock36Size);
  return self;
}
GUEST_ROUTINE(kZeroBlock36ConstructAt, ZeroBlock36Construct, Thiscall);

}  // namespace script
