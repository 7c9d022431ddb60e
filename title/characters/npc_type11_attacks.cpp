// NpcType11's six attack states: five play an attack animation and strike the heroes in an arc
// when its markers fire; the grab sends a grab beam at the target and lasts as long as the beam.

#include "host/runtime/fpu.h"
#include "title/characters/character_routines.h"
#include "title/characters/grab_beam_component.h"
#include "title/characters/npc_type11_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

// Returns a byte that the grab's Enter ignores, so the grab goes on whether or not a beam was
// attached.
constexpr guest::Entry<kNpcType11GrabBeamAttachAt, guest::Cdecl, uint8_t(uint32_t grabber, uint32_t target)>
    kN11AttachGrabBeam;
// The component list's search by kind.
constexpr uint32_t kN11ListSlotFind = 2;

// One row of the attack table, indexed by machine slot. The columns hold getters instead of
// numbers, so a value is read at Enter or at the strike that needs it. `limit` is the number of
// markers used in one run and `lead` the ticks by which the attack stops before its animation
// ends.
struct N11AttackKind {
  uint32_t name;
  float (*marker[2])();
  int32_t limit;
  float (*rMin)();
  float (*rMax)();
  float (*rise)();
  float (*angle)();
  float (*damage)();
  uint32_t kind;
  int32_t lead;
};

float N11Zero() { return 0.0f; }
// Gives a constant that is read by a call the plain function type that the table's columns need.
template <const auto& V>
float N11Value() {
  return V();
}

// By machine slot (4, the grab, has no entry of its own here).
const N11AttackKind kN11Attacks[6] = {
    {kNpc11AttackNameA, {&N11Value<kNpc11MarkerA0>, &N11Value<kNpc11MarkerA1>}, 2, &N11Zero,
     &N11Value<kNpc11CloseRange>, &N11Value<kNpc11ArcR1>, &N11Value<kNpc11ArcR1>, &N11Value<kNpc11DamageA>, 0x10000000, 30},
    {kNpc11AttackNameB, {&N11Value<kNpc11MarkerB0>, &N11Value<kNpc11MarkerB1>}, 2, &N11Zero, &N11Value<kNpc11RangeB>,
     &N11Value<kNpc11RiseB>, &N11Value<kNpc11AngleB>, &N11Value<kNpc11DamageB>, 0x10000000, 6},
    {kNpc11AttackNameC, {&N11Value<kNpc11MarkerC0>, &N11Value<kNpc11MarkerC1>}, 2, &N11Zero, &N11Value<kNpc11RangeC>,
     &N11Value<kNpc11ArcR1>, &N11Value<kNpc11AngleC>, &N11Value<kNpc11DamageC>, 0, 6},
    {kNpc11AttackNameD, {&N11Value<kNpc11MarkerD0>, nullptr}, 1, &N11Value<kNpc11CloseRange>,
     &N11Value<kNpc11RingRange>, &N11Value<kNpc11ArcR1>, &N11Value<kNpc11AngleC>, &N11Value<kNpc11DamageD>, 0x40000000, 15},
    {0, {nullptr, nullptr}, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0},
    {kNpc11AttackNameE, {&N11Value<kNpc11MarkerE0>, nullptr}, 1, &N11Value<kNpc11CloseRange>,
     &N11Value<kNpc11RingRange>, &N11Value<kNpc11ArcR1>, &N11Value<kNpc11AngleC>, &N11Value<kNpc11DamageA>, 0x40000000, 6},
};

NpcType11AnimationAttack& N11Attack(uint32_t self) { return memory::Ref<NpcType11AnimationAttack>(self); }

// The state object is reused from run to run, so the end tick and marker count are cleared before
// the animation is looked up and played. One marker is registered here; Update registers the
// second when the first has fired.
template <uint32_t Slot>
void N11AttackEnter(X86Context& c, uint32_t self, uint32_t owner) {
  const N11AttackKind& k = kN11Attacks[Slot];
  math::kObjectHandleSet(c, self + offsetof(NpcType11AttackState, handle), 0);
  N11Attack(self).base.endTick = 0;
  N11Attack(self).markerCount = 0;
  N11Attack(self).animation = core::FindExpectedAnimation(c, "characters", kNpc11AttackPack, k.name);
  animation::kAnimationPlayerPlay(c, N11Player(owner), N11Attack(self).animation, kNpc11AttackBlend(), kNpc11AttackBlend(), 0x800);
  // The fraction of the length is dropped: a length of 10.9 started at tick 500 ends at 510.
  N11Attack(self).base.endTick =
      state::GameTick + fpu::Truncate(double(animation::kAnimationLength(c, N11Attack(self).animation)));
  const int32_t count = N11Attack(self).markerCount;
  N11Attack(self).marker = animation::kAnimationClipAddMarker(c, N11Attack(self).animation, k.marker[count](), 3);
  // The ring attack registers its one marker without counting it.
  if (Slot != 3) N11Attack(self).markerCount = count + 1;
}

// Returns 1 while the attack runs. The marker is tested before the end is checked, so the update
// that ends the attack can still strike.
template <uint32_t Slot>
uint8_t N11AttackUpdate(X86Context& c, uint32_t self, uint32_t owner) {
  const N11AttackKind& k = kN11Attacks[Slot];
  // A result of 0 from the test means that the marker has fired. A marker of 0 means that none is
  // left, which keeps a spent attack from striking again.
  if (N11Attack(self).marker != 0 &&
      animation::kAnimationPlayerTestMarker(c, N11Player(owner), N11Attack(self).animation, N11Attack(self).marker, 1) == 0) {
    NpcType11StrikeInArc(c, owner, k.rMin(), k.rMax(), k.rise(), k.angle(), k.damage(), k.kind);
    const int32_t count = N11Attack(self).markerCount;
    // With a limit of 2, Enter leaves the count at 1; the first strike registers the second marker
    // and makes it 2, and the second strike clears the marker.
    if (Slot != 3 && count < k.limit) {
      N11Attack(self).marker = animation::kAnimationClipAddMarker(c, N11Attack(self).animation, k.marker[count](), 3);
      N11Attack(self).markerCount = count + 1;
    } else {
      N11Attack(self).marker = 0;
    }
  }
  // The comparison is for equality, so the trails are attached in one tick: an end tick of 1100
  // gives 1043, and an update at 1042 or 1044 attaches none.
  if (Slot == 1 && N11Attack(self).base.endTick - 57 == state::GameTick) {
    static constexpr uint32_t kChain[3][2] = {{3, 9}, {9, 7}, {7, 4}};
    for (const auto& nodes : kChain)
      components::kAttachTrailComponentMode3(c, owner, 35, nodes[0], nodes[1], 125, kNpc11TrailWidth(), 200, 200, 200, 4, kNpc11TrailValue(),
                      0.0f);
  }
  // With an end tick of 100 and a lead of 30, tick 69 still runs and tick 70 ends the attack.
  return state::GameTick < N11Attack(self).base.endTick - k.lead ? 1 : 0;
}

}  // namespace

// Makes named Enter and Update functions for one slot and binds each to that slot's guest address.
// SLOT must be a constant because it selects the template instance.
#define N11_ATTACK(SLOT, NAME)                                                                  \
  void NAME##Enter(X86Context& c, uint32_t self, uint32_t owner) { N11AttackEnter<SLOT>(c, self, owner); } \
  GUEST_ROUTINE(NpcType11AttackEnterAt(SLOT), NAME##Enter, guest::Thiscall);                     \
  uint8_t NAME##Update(X86Context& c, uint32_t self, uint32_t owner) { return N11AttackUpdate<SLOT>(c, self, owner); } \
  GUEST_ROUTINE(NpcType11AttackUpdateAt(SLOT), NAME##Update, guest::Thiscall)

N11_ATTACK(0, NpcType11AttackA);
N11_ATTACK(1, NpcType11AttackB);
N11_ATTACK(2, NpcType11AttackC);
N11_ATTACK(3, NpcType11AttackD);
N11_ATTACK(5, NpcType11AttackE);
#undef N11_ATTACK

// No exit work is asked of the attacks.
void NpcType11AttackExit(uint32_t, uint32_t) {}
GUEST_ROUTINE(kNpcType11AttackExitAt, NpcType11AttackExit, guest::Thiscall);

// Keeps nothing in its own state object: the beam component in the owner's list is the sole record
// that the grab is running.
void NpcType11GrabAttackEnter(X86Context& c, uint32_t, uint32_t owner) {
  // An empty handle yields the null game object here, not 0, and that object is passed on as the
  // target.
  const uint32_t target = core::kObjectHandleGet(c, N11At(owner, &NpcType11::target));
  kN11AttachGrabBeam(c, owner, target);
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kNpc11AttackPack, kNpc11GrabAnimation);
  animation::kAnimationPlayerPushBlended(c, N11Player(owner), item, kNpc11AttackBlend(), 0x803);
}
GUEST_ROUTINE(NpcType11AttackEnterAt(4), NpcType11GrabAttackEnter, guest::Thiscall);

// No clock is involved. Once the list's search by kind finds no grab beam the result is 0, which
// can be the first update if none was attached.
uint8_t NpcType11GrabAttackUpdate(X86Context& c, uint32_t, uint32_t owner) {
  const uint32_t list = CharMember(c, owner, kCharSlotComponents);
  return CharSlot<uint32_t(uint32_t, uint32_t)>(c, list, kN11ListSlotFind, GrabBeamComponentType()) != 0 ? 1 : 0;
}
GUEST_ROUTINE(NpcType11AttackUpdateAt(4), NpcType11GrabAttackUpdate, guest::Thiscall);

}  // namespace characters
