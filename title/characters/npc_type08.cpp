// NpcType08's construction, destruction and its own table of operations.

#include "title/characters/npc_type08.h"

#include <utility>

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type08_calls.h"
#include "title/core/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

// The table the class's objects carry: the slots it replaces, the others tail-jump to the
// character's table in the image.
constexpr uint32_t kNpc08BaseVtable = members::kCharacterVtable;
// The table covers slots 0 to 43. An own entry with a higher slot number would never be looked up,
// so it would be dropped without an error.
constexpr uint32_t kNpc08SlotCount = 44;

// The character's table is read on each call, at four bytes a slot, so slot 30 is loaded from
// offset 120. Control then jumps instead of calling, which leaves the caller's arguments and
// return address in place for the character's routine.
template <uint32_t Slot>
void Npc08ForwardToCharacterSlot(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(kNpc08BaseVtable + 4 * Slot));
}

using Npc08OwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;

template <uint32_t Slot>
HostFunction Npc08OwnOrBase(Npc08OwnSlots own) {
  // The first match wins, so a slot listed twice keeps its earlier entry.
  for (const auto& [slot, fn] : own)
    if (slot == Slot) return fn;
  return &Npc08ForwardToCharacterSlot<Slot>;
}

template <uint32_t... Slots>
dispatch::OwnedVtable Npc08MakeTable(Npc08OwnSlots own, std::integer_sequence<uint32_t, Slots...>) {
  // The sequence expands to one lookup per slot in ascending order, which puts each function at
  // the index of its slot.
  return dispatch::OwnedVtable("NpcType08", {Npc08OwnOrBase<Slots>(own)...});
}

const dispatch::OwnedVtable kNpc08Table =
    Npc08MakeTable({{kCharSlotDelete, &guest::Thunk<&NpcType08::DeletingDestructor, Thiscall>},
                    {core::kSlotUpdate, &guest::Thunk<&NpcType08::UpdateFrame, Thiscall>},
                    {core::kSlotContact, &guest::Thunk<&NpcType08::AttachTo, Thiscall>},
                    {kCharSlotHit, &guest::Thunk<&NpcType08::OnHit, Thiscall>},
                    {kCharSlotParts, &guest::Thunk<&NpcType08::GetParts, Thiscall>}},
                   std::make_integer_sequence<uint32_t, kNpc08SlotCount>());

// The glow cue of the heal.
constexpr uint32_t kNpc08HealCueSize = 48;
constexpr uint32_t kNpc08HealCueColour = 0x0200DC00;

}  // namespace

uint32_t NpcType08Vtable() { return kNpc08Table.address(); }

uint32_t NpcType08::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                              uint32_t heading, uint32_t properties) {
  // The base goes first: the table stored next must be the last one written, and the health read
  // further down belongs to the character part.
  members::kCharacterConstruct(c, self, name, x, y, z, heading, properties);
  N8(self).base.base.vtable = NpcType08Vtable();
  NpcType08& n = N8(self);
  n.startPending = 1;
  n.hitReactionActive = n.tauntActive = n.held = n.flinchActive = n.healActive = n.ringsExposed = 0;
  n.lowHealthTriggered = 0;
  n.previousState = n.state = n.attackKind = -1;
  n.stateFrames = 0;
  n.lastAttackKind = -1;
  n.hitReactionCount = 0;
  n.healthMark = -1;
  n.staggerDamage = 0.0f;
  kN8ArenaConstruct(c, self + offsetof(NpcType08, arena));
  for (float& r : N8(self).ringRadius) r = 0.0f;

  uint32_t cue = core::kAllocWithTagA(c, kNpc08HealCueSize);
  // A failed allocation skips the constructor and leaves 0 in healCue, meaning no cue.
  if (cue != 0) cue = components::kPowerCueConstruct(c, cue, self, kNpc08HealCueColour, 10, 50, kNpc08HealCueFade(), 1, 1);
  N8(self).healCue = cue;

  // These are class-wide, so constructing another NpcType08 sets them again for those already
  // alive.
  Npc08StaggerFraction = kNpc08StaggerFractionNormal();
  Npc08WallRadius = 302;
  const double maximum = N8MaxHealth(c, self);
  // With a factor of 0.08, a maximum health of 1000 gives a threshold of 80.
  Npc08HeavyHitDamage = float(fpu::Round(c, maximum * kNpc08HeavyHitFactor()));
  core::kEnterListState10(c, self);
  kN8AttachTypedComponentJ(c, self, 1, 0, 1);
  return self;
}
GUEST_ROUTINE(0x138970, NpcType08::Construct, guest::Thiscall);

// Teardown runs in reverse order of construction. The class's own table is put back first, so
// virtual calls made while the arena is destroyed still land on this class.
void NpcType08::Destroy(X86Context& c, uint32_t self) {
  N8(self).base.base.vtable = NpcType08Vtable();
  kN8ArenaDestroy(c, self + offsetof(NpcType08, arena));
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(kNpc08Entry(0x260), NpcType08::Destroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed as well. The returned address is then only a
// value and must not be dereferenced.
uint32_t NpcType08::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpc08Entry(0x261), NpcType08::DeletingDestructor, guest::Thiscall);

// The model accessor hands out the character's parts block itself, which keeps its action
// controller and target slots where the character routines look for them.
uint32_t NpcType08::GetParts(uint32_t self) { return self + uint32_t(offsetof(members::Character, parts)); }
GUEST_ROUTINE(kNpc08Entry(0x262), NpcType08::GetParts, guest::Thiscall);

}  // namespace characters
