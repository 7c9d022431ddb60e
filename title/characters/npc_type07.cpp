// NpcType07's construction and teardown, and the arena grid and beam entries it owns.

#include "title/characters/npc_type07.h"

#include <cstring>

#include "title/characters/character_calls.h"
#include "host/runtime/fpu.h"
#include "title/components/damage_event.h"
#include "title/components/entries.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Builds and tears down NpcType07 and filters the hits it takes. Construct runs Character's
// constructor first, installs a table that mixes own slots with forwards to Character, fills the
// fields, and allocates the ArenaGrid that Destroy later frees. The beam entries lie inside the
// object and need no release. OnHit limits the damage by state and phase, then hands the event to
// Character's own handling.
constexpr Entry<dispatch::TitleEntry(13, 0x905), Thiscall, void(uint32_t self)> kN7SoundRefStopForward;

// Slot that OnHit calls on the health member to read the current health.
constexpr uint32_t kN7VitalsCurrent = 9;

constexpr uint32_t kN7StateListed = 0x1000, kN7StatePending = 0x200000;
// Cells of the grid that start set, as (first, last) index ranges.
constexpr std::pair<uint32_t, uint32_t> kArenaGridStartCells[] = {{3, 4},   {6, 7},   {14, 14}, {18, 18},
                                                                  {23, 31}, {33, 54}, {56, 64}, {68, 74},
                                                                  {79, 85}};

NpcType07& N7(uint32_t self) { return memory::Ref<NpcType07>(self); }

// Slots the class does not replace run Character's, read from its table when called.
template <uint32_t Slot>
void N7ForwardToCharacter(X86Context& c) {
  // Table entries are 4 bytes, so slot 5 is read at byte 20. The jump passes the context on
  // unchanged, so one template serves slots of any signature.
  dispatch::JumpIndirect(c, memory::Load32(members::kCharacterVtable + 4 * Slot));
}
// Chooses the function for a slot at compile time. An own method must keep the signature of the
// Character slot it replaces, since callers go through the table.
template <uint32_t Slot>
HostFunction N7Slot() {
  if constexpr (Slot == core::kSlotDelete) return &guest::Thunk<&NpcType07::DeletingDestructor, Thiscall>;
  if constexpr (Slot == kCharSlotHit) return &guest::Thunk<&NpcType07::OnHit, Thiscall>;
  if constexpr (Slot == core::kSlotUpdate) return &guest::Thunk<&NpcType07::UpdateFrame, Thiscall>;
  if constexpr (Slot == core::kSlotContact) return &guest::Thunk<&NpcType07::AttachTo, Thiscall>;
  if constexpr (Slot == core::kSlotDraw) return &guest::Thunk<&NpcType07::PrepareRender, Thiscall>;
  return &N7ForwardToCharacter<Slot>;
}
template <uint32_t... Slots>
dispatch::OwnedVtable N7Table(std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("NpcType07", {N7Slot<Slots>()...});
}
// Covers slots 0 to 47; a replaced slot with a higher number would never enter the table.
const dispatch::OwnedVtable kNpcType07Table = N7Table(std::make_integer_sequence<uint32_t, 48>());

}  // namespace

uint32_t NpcType07Vtable() { return kNpcType07Table.address(); }

uint32_t ArenaGrid::Construct(uint32_t self) {
  ArenaGrid& g = memory::Ref<ArenaGrid>(self);
  std::memset(g.cells, 0, sizeof g.cells);
  // Both ends of a range count. With 11 columns, 33 to 54 fills rows 3 and 4 completely, and 23 to
  // 31 fills columns 1 to 9 of row 2. In all 60 of the 88 cells start set.
  for (const auto& [first, last] : kArenaGridStartCells)
    for (uint32_t i = first; i <= last; ++i) g.cells[i] = 1;
  g.parity = 0;
  g.variant = -1;
  g.stampTick = 0;
  g.running = 0;
  g.minionsPresent = 0;
  return self;
}
GUEST_ROUTINE(kArenaGridConstructAt, ArenaGrid::Construct, Thiscall);

// Leaves active unwritten; NpcType07::Construct sets beamSegmentCount to 0, so no entry counts as
// used yet.
uint32_t BeamSegment::Construct(uint32_t self) {
  BeamSegment& s = memory::Ref<BeamSegment>(self);
  s.start = {0.0f, 0.0f, 0.0f};
  s.end = {0.0f, 0.0f, 0.0f};
  return self;
}
GUEST_ROUTINE(kBeamSegmentConstructAt, BeamSegment::Construct, Thiscall);

uint32_t NpcType07::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                              uint32_t properties) {
  members::kCharacterConstruct(c, self, name, x, y, z, word5, properties);
  NpcType07& n = N7(self);
  // Stored after Character's constructor so that this class's table is the one that remains.
  n.base.base.vtable = NpcType07Vtable();
  // The fields lifeFrames, savedHeight, baseScale, baseRadius, baseHeight, spawnTypeName, beamFade
  // and beamTurnBalance are not set in this function; they need a value before they are first
  // read.
  n.state = 0;
  n.stateFrames = 0;
  n.contactDamageOn = 0;
  n.shieldUp = 0;
  n.shieldSources = 4;
  n.phase = 1;
  n.retreatRequest = 0;
  n.holdPose = 0;
  n.vulnerable = 1;
  n.spawnTimer = 0;
  n.tintColour = 0;
  n.spawnsLeft = 0;
  n.nearAnchor = 0;
  n.introTimer = -1;
  n.lowHealthEventDone = 0;
  n.chargeDirection = {0.0f, 0.0f, 0.0f};
  n.finalStage = 0;
  n.finalArmed = 0;
  n.phase3MusicDone = 0;
  n.phase3Armed = 0;
  n.finalMusicDone = 0;
  n.pendingCountdown = -1;
  n.ball = 0;
  n.ballField = 0;
  n.ballProp = 0;
  n.retreatStart = {0.0f, 0.0f, 0.0f};
  n.retreatPoint = {0.0f, 0.0f, 0.0f};
  n.beamGrowth = 0.0f;
  for (uint32_t i = 0; i < kNpcType07BeamCapacity; ++i)
    BeamSegment::Construct(self + offsetof(NpcType07, beamSegments) + i * sizeof(BeamSegment));
  N7(self).beamSegmentCount = 0;
  N7(self).beamTarget = 0;
  audio::kSoundRefConstruct(c, self + offsetof(NpcType07, beamSound), kNpcType07SoundBank, kNpcType07BeamSoundName);
  audio::kSoundRefConstruct(c, self + offsetof(NpcType07, shieldSound), kNpcType07SoundBank, kNpcType07ShieldSoundName);
  core::kEnterListState10(c, self);
  core::kSetSizeFactor(c, self, 1.0f);
  const uint32_t grid = core::kAllocWithTagA(c, sizeof(ArenaGrid));
  // A failed allocation leaves arenaGrid at 0, so users of the grid have to test it.
  N7(self).arenaGrid = grid != 0 ? ArenaGrid::Construct(grid) : 0;
  CharChangeMask(c, self, kN7StateListed, 0, 0, 0);
  components::kAttachTypedComponentJ(c, self, 1, 0, 1);
  CharChangeMask(c, self, kN7StatePending, 0, 0, 0);
  return self;
}
GUEST_ROUTINE(kNpcType07ConstructAt, NpcType07::Construct, Thiscall);

// Puts back this class's table first, so that virtual calls during teardown reach its own slots.
// The sounds go in the reverse of their construction order, and Character's part goes last because
// the rest is built on it.
void NpcType07::Destroy(X86Context& c, uint32_t self) {
  N7(self).base.base.vtable = NpcType07Vtable();
  core::kMemFreeUncounted(c, N7(self).arenaGrid);
  kN7SoundRefStopForward(c, self + offsetof(NpcType07, shieldSound));
  kN7SoundRefStopForward(c, self + offsetof(NpcType07, beamSound));
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(kNpcType07DestroyAt, NpcType07::Destroy, Thiscall);

uint32_t NpcType07::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 asks for the memory to be freed as well. The returned address must then not be used as
  // an object.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType07DeletingDestructorAt, NpcType07::DeletingDestructor, Thiscall);

void NpcType07::OnHit(X86Context& c, uint32_t self, uint32_t hit) {
  components::DamageEvent& e = memory::Ref<components::DamageEvent>(hit);
  if (N7(self).vulnerable == 0) e.amount = 0.0f;
  // Clears flags and impulse on every hit, so Character's handling receives the damage without a
  // push.
  e.flags = 0;
  e.impulse = {0.0f, 0.0f, 0.0f};
  const uint32_t vitals = CharMember(c, self, kCharSlotHealth);
  const double h = CharSlot<double(uint32_t)>(c, vitals, kN7VitalsCurrent);
  const double left = fpu::Round(c, h - double(memory::Ref<components::DamageEvent>(hit).amount));
  const double minimum = kNpcType07RetreatMinimumHealth();
  // The floor of 1 is nested in this test, so it works as long as the minimum is at least 1.
  if (left < minimum) {
    const int32_t state = N7(self).state;
    // In these states health stops at the minimum. With health 60, a minimum of 50 and a hit of
    // 25, 35 would be left, so the amount is cut to 10.
    if (state == kN7StateReposition || (state >= kN7StateRetreat && state <= kN7StateRelease)) {
      memory::Ref<components::DamageEvent>(hit).amount = float(fpu::Round(c, h - minimum));
    } else if (left < 1.0 && N7(self).phase != 4) {
      // Before phase 4 a hit leaves at least 1 health: with 5 health a hit of 20 becomes 4.
      memory::Ref<components::DamageEvent>(hit).amount = float(fpu::Round(c, h - 1.0));
    }
  }
  // Health already under the minimum makes the cut amount negative, as 40 - 50 = -10; without this
  // line the hit would heal.
  if (memory::Ref<components::DamageEvent>(hit).amount < 0.0f) memory::Ref<components::DamageEvent>(hit).amount = 0.0f;
  members::kTakeHit(c, self, hit);
}
GUEST_ROUTINE(kNpcType07OnHitAt, NpcType07::OnHit, Thiscall);

}  // namespace characters
