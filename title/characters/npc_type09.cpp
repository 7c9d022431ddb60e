// NpcType09's construction, destruction, accessors and tables, and its attack state's
// construction, destruction and hand-over to the chosen attack.

#include "title/characters/npc_type09.h"

#include "host/runtime/fpu.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/components/object_vtable.h"
#include "title/components/value_records.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Thiscall;
using guest::Thunk;

// Shared filler for the Exit, Update and Draw slots of states that need no work there. It takes
// only the state, so those slots can be called without a check for an empty entry.
void N9StateNothing(uint32_t) {}
GUEST_ROUTINE(kNpcType09StateNothingAt, N9StateNothing, Thiscall);

// Attack operations an attack does not need take the owner and do nothing.
void N9AttackNothing(uint32_t, uint32_t) {}
GUEST_ROUTINE(kNpcType09AttackNothingAt, N9AttackNothing, Thiscall);
// Returns 0, which NpcType09AttackState::Update reads as "attack finished". An attack on the base
// table would therefore end on its first update instead of holding the owner in the attack state.
uint8_t N9AttackBaseUpdate(uint32_t, uint32_t) { return 0; }

// Declared ahead of its body because the attack tables below need its address, while the body
// needs kN9AttackBaseTable, which comes after them.
uint32_t N9AttackDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

const dispatch::OwnedVtable kN9Table = components::GameObjectTable(
    "NpcType09", {{core::kSlotDelete, &Thunk<&NpcType09::DeletingDestructor, Thiscall>},
                  {core::kSlotUpdate, &Thunk<&NpcType09::UpdateFrame, Thiscall>},
                  {core::kSlotDraw, &Thunk<&NpcType09::Draw, Thiscall>},
                  {core::kSlotContact, &Thunk<&NpcType09::OnEvent, Thiscall>},
                  {kCharSlotHit, &Thunk<&NpcType09::OnHit, Thiscall>},
                  {kN10SlotMotion, &Thunk<&NpcType09::GetMotion, Thiscall>},
                  {kN10SlotModel, &Thunk<&NpcType09::GetModel, Thiscall>},
                  {kN10SlotRenderPart, &Thunk<&NpcType09::GetRenderPart, Thiscall>},
                  {kN10SlotVitals, &Thunk<&NpcType09::GetVitals, Thiscall>},
                  {kN10SlotOwnedObjects, &Thunk<&NpcType09::GetOwnedObjects, Thiscall>}});

constexpr HostFunction kN9Nothing = &Thunk<&N9StateNothing, Thiscall>;
// Last entry of every state table. NpcType09::Construct calls it once per state through
// kStateSlotSetOwner to store the owner's address.
constexpr HostFunction kN9SetOwner = &Thunk<&NpcType09::StateSetOwner, Thiscall>;

// Rows are in state number order: 0 idle, 1 death, 2 summon, 3 approach, 4 attack, 5 hidden, 6
// displace. NpcType09::Construct picks rows by these numbers and fills stateTable in the same
// order, so a row moved here must move there too. The entries in a row are Enter, Exit, Update,
// Draw and set owner.
const dispatch::OwnedVtable kN9StateTables[7] = {
    {"NpcType09IdleState",
     {&Thunk<&NpcType09IdleState::Enter, Thiscall>, &Thunk<&NpcType09IdleState::Exit, Thiscall>,
      &Thunk<&NpcType09IdleState::Update, Thiscall>, kN9Nothing, kN9SetOwner}},
    {"NpcType09DeathState",
     {&Thunk<&NpcType09::DeathEnter, Thiscall>, kN9Nothing, kN9Nothing, kN9Nothing, kN9SetOwner}},
    {"NpcType09SummonState",
     {&Thunk<&NpcType09SummonState::Enter, Thiscall>, &Thunk<&NpcType09SummonState::Exit, Thiscall>,
      &Thunk<&NpcType09SummonState::Update, Thiscall>, &Thunk<&NpcType09SummonState::Draw, Thiscall>, kN9SetOwner}},
    {"NpcType09ApproachState",
     {&Thunk<&NpcType09ApproachState::Enter, Thiscall>, kN9Nothing, &Thunk<&NpcType09ApproachState::Update, Thiscall>,
      kN9Nothing, kN9SetOwner}},
    {"NpcType09AttackState",
     {&Thunk<&NpcType09AttackState::Enter, Thiscall>, &Thunk<&NpcType09AttackState::Exit, Thiscall>,
      &Thunk<&NpcType09AttackState::Update, Thiscall>, &Thunk<&NpcType09AttackState::Draw, Thiscall>, kN9SetOwner}},
    {"NpcType09HiddenState",
     {&Thunk<&NpcType09HiddenState::Enter, Thiscall>, &Thunk<&NpcType09HiddenState::Exit, Thiscall>,
      &Thunk<&NpcType09HiddenState::Update, Thiscall>, kN9Nothing, kN9SetOwner}},
    {"NpcType09DisplaceState",
     {&Thunk<&NpcType09DisplaceState::Enter, Thiscall>, kN9Nothing, &Thunk<&NpcType09DisplaceState::Update, Thiscall>,
      kN9Nothing, kN9SetOwner}},
};

// Attack tables: deleting destructor, Enter, Exit, Draw, Update (owner).
constexpr HostFunction kN9AttackDelete = &Thunk<&N9AttackDeletingDestructor, Thiscall>;
// Fills Enter, Exit or Draw where an attack has nothing to do. It doesn't suit the Update slot,
// whose caller reads a byte result that this function doesn't give.
constexpr HostFunction kN9AttackIdle = &Thunk<&N9AttackNothing, Thiscall>;

// Row order is the attack number: 0 combo, 1 beam, 2 burst, 3 lunge, 4 sweep.
// NpcType09AttackState::Construct places the embedded attacks in variants in the same order, so
// requestedAttack 3 runs the lunge.
const dispatch::OwnedVtable kN9AttackTables[5] = {
    {"NpcType09ComboAttack",
     {kN9AttackDelete, &Thunk<&NpcType09ComboAttack::Enter, Thiscall>, kN9AttackIdle, kN9AttackIdle,
      &Thunk<&NpcType09ComboAttack::Update, Thiscall>}},
    {"NpcType09BeamAttack",
     {kN9AttackDelete, &Thunk<&NpcType09BeamAttack::Enter, Thiscall>, &Thunk<&NpcType09BeamAttack::Exit, Thiscall>,
      &Thunk<&NpcType09BeamAttack::Draw, Thiscall>, &Thunk<&NpcType09BeamAttack::Update, Thiscall>}},
    {"NpcType09BurstAttack",
     {kN9AttackDelete, &Thunk<&NpcType09BurstAttack::Enter, Thiscall>, kN9AttackIdle, kN9AttackIdle,
      &Thunk<&NpcType09BurstAttack::Update, Thiscall>}},
    {"NpcType09LungeAttack",
     {kN9AttackDelete, &Thunk<&NpcType09LungeAttack::Enter, Thiscall>, kN9AttackIdle, kN9AttackIdle,
      &Thunk<&NpcType09LungeAttack::Update, Thiscall>}},
    {"NpcType09SweepAttack",
     {kN9AttackDelete, &Thunk<&NpcType09SweepAttack::Enter, Thiscall>, kN9AttackIdle, kN9AttackIdle,
      &Thunk<&NpcType09SweepAttack::Update, Thiscall>}},
};
// Kept outside the array because it belongs to no selectable attack. N9AttackDestroy puts it back
// on an attack being destroyed, and NpcType09AttackVtable returns it for any index of 5 or more.
const dispatch::OwnedVtable kN9AttackBaseTable(
    "NpcType09Attack",
    {kN9AttackDelete, kN9AttackIdle, kN9AttackIdle, kN9AttackIdle, &Thunk<&N9AttackBaseUpdate, Thiscall>});

// The attack slots.
constexpr uint32_t kN9AttackSlotEnter = 1;
// These numbers are positions in the attack tables, with the deleting destructor at 0. Draw comes
// before Update here, while the state tables have Update before Draw, so slot numbers can't be
// shared between the two kinds of table.
constexpr uint32_t kN9AttackSlotExit = 2;
constexpr uint32_t kN9AttackSlotDraw = 3;
constexpr uint32_t kN9AttackSlotUpdate = 4;

// The base's destruction: its own table back, its target released.
void N9AttackDestroy(X86Context& c, uint32_t self) {
  // From here on a virtual call reaches only the base entries, so no derived Enter, Exit, Draw or
  // Update can run on an attack whose target has been released.
  memory::Ref<NpcType09Attack>(self).vtable = kN9AttackBaseTable.address();
  math::kReleaseLinks(c, self + offsetof(NpcType09Attack, target));
}

// Destroys first, then frees only if bit 0 of flags is set: flags 1 or 3 free the memory, 0 or 2
// leave it. The attacks inside NpcType09AttackState are part of a larger block, so its Destroy
// calls N9AttackDestroy directly and never asks for a free. The returned address is just a number
// once the memory is gone.
uint32_t N9AttackDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  N9AttackDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType09AttackDeletingDestructorAt, N9AttackDeletingDestructor, Thiscall);

// Sets up only the part shared by all attacks: table, end tick and target handle. The caller must
// still set the fields of the particular attack. The handle initialised here is the one
// N9AttackDestroy releases, so the two calls belong in pairs.
void N9AttackConstruct(X86Context& c, uint32_t self, uint32_t table) {
  NpcType09Attack& a = memory::Ref<NpcType09Attack>(self);
  a.vtable = table;
  a.endTick = 0;
  math::kObjectHandleInit(c, self + offsetof(NpcType09Attack, target));
}

// The attack state's attack `n` when `n` is 0..4, else 0.
uint32_t N9CurrentAttack(uint32_t self) {
  const NpcType09AttackState& s = memory::Ref<NpcType09AttackState>(self);
  // The unsigned cast lets one comparison reject both ends of the range: -1 becomes 4294967295,
  // which is not below 5, so the result is 0. With currentAttack 2 the result is variants[2], the
  // burst attack.
  return uint32_t(s.currentAttack) < 5 ? s.variants[s.currentAttack] : 0;
}

}  // namespace

uint32_t NpcType09Vtable() { return kN9Table.address(); }
// The index isn't checked, so state must be 0..6. NpcType09AttackVtable below differs: it accepts
// any index and falls back to the base table.
uint32_t NpcType09StateVtable(uint32_t state) { return kN9StateTables[state].address(); }
uint32_t NpcType09AttackVtable(uint32_t index) {
  return index < 5 ? kN9AttackTables[index].address() : kN9AttackBaseTable.address();
}

// Builds the state in place inside its NpcType09 and leaves base.owner unset. The owner arrives
// later through the set owner slot, so none of Enter, Exit, Draw or Update may run before that.
uint32_t NpcType09AttackState::Construct(X86Context& c, uint32_t self) {
  memory::Ref<NpcState>(self).vtable = kN9StateTables[4].address();
  // Addresses of attacks embedded in this state, not separate allocations. They live exactly as
  // long as the state and must not be freed one by one.
  const uint32_t attacks[5] = {self + uint32_t(offsetof(NpcType09AttackState, comboAttack)),
                               self + uint32_t(offsetof(NpcType09AttackState, beamAttack)),
                               self + uint32_t(offsetof(NpcType09AttackState, burstAttack)),
                               self + uint32_t(offsetof(NpcType09AttackState, lungeAttack)),
                               self + uint32_t(offsetof(NpcType09AttackState, sweepAttack))};
  N9AttackConstruct(c, attacks[0], kN9AttackTables[0].address());
  {
    NpcType09ComboAttack& a = memory::Ref<NpcType09ComboAttack>(attacks[0]);
    a.animation = a.marker = 0;
    a.hitIndex = 0;
  }
  N9AttackConstruct(c, attacks[1], kN9AttackTables[1].address());
  memory::Ref<NpcType09BeamAttack>(attacks[1]).marker = 0;
  memory::Ref<NpcType09BeamAttack>(attacks[1]).animation = 0;
  // The particle reference is a member with its own constructor, so it is built in place rather
  // than zeroed like the plain fields around it.
  components::kParticleGroupRefConstruct(c, attacks[1] + offsetof(NpcType09BeamAttack, particles));
  {
    NpcType09BeamAttack& a = memory::Ref<NpcType09BeamAttack>(attacks[1]);
    a.beamStart = {0.0f, 0.0f, 0.0f};
    a.beamVector = {0.0f, 0.0f, 0.0f};
    a.beamOn = 0;
  }
  N9AttackConstruct(c, attacks[2], kN9AttackTables[2].address());
  memory::Ref<NpcType09BurstAttack>(attacks[2]).marker = 0;
  memory::Ref<NpcType09BurstAttack>(attacks[2]).animation = 0;
  N9AttackConstruct(c, attacks[3], kN9AttackTables[3].address());
  memory::Ref<NpcType09LungeAttack>(attacks[3]).animation = 0;
  memory::Ref<NpcType09LungeAttack>(attacks[3]).marker = 0;
  N9AttackConstruct(c, attacks[4], kN9AttackTables[4].address());
  {
    NpcType09SweepAttack& a = memory::Ref<NpcType09SweepAttack>(attacks[4]);
    a.marker = a.animation = 0;
    a.sweeping = 0;
  }
  NpcType09AttackState& s = memory::Ref<NpcType09AttackState>(self);
  // After this the attacks are reached through variants by number, and the code that runs them
  // needs no knowledge of their types.
  for (uint32_t i = 0; i < 5; ++i) s.variants[i] = attacks[i];
  // -1 means no attack has been entered yet, so N9CurrentAttack gives 0 and Exit, Draw and Update
  // do nothing.
  s.currentAttack = -1;
  // Unlike currentAttack this starts at a valid number, so entering the state before anyone has
  // chosen an attack runs the combo.
  s.requestedAttack = 0;
  return self;
}
GUEST_ROUTINE(kNpcType09AttackStateConstructAt, NpcType09AttackState::Construct, Thiscall);

// Takes the attacks down in reverse order of construction. The addresses in variants stay as they
// were but now lead to attacks on the base table, so an attack that needs its own Exit must get it
// before this call.
void NpcType09AttackState::Destroy(X86Context& c, uint32_t self) {
  N9AttackDestroy(c, self + offsetof(NpcType09AttackState, sweepAttack));
  N9AttackDestroy(c, self + offsetof(NpcType09AttackState, lungeAttack));
  N9AttackDestroy(c, self + offsetof(NpcType09AttackState, burstAttack));
  N9AttackDestroy(c, self + offsetof(NpcType09AttackState, beamAttack));
  N9AttackDestroy(c, self + offsetof(NpcType09AttackState, comboAttack));
}
GUEST_ROUTINE(kNpcType09AttackStateDestroyAt, NpcType09AttackState::Destroy, Thiscall);

uint32_t NpcType09AttackState::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType09AttackStateDeletingDestructorAt, NpcType09AttackState::DeletingDestructor, Thiscall);

// Copies the request into currentAttack once, so a change to requestedAttack during an attack has
// no effect until the state is entered again. The request isn't cleared here, so entering again
// without a new choice repeats the same attack.
void NpcType09AttackState::Enter(X86Context& c, uint32_t self) {
  NpcType09AttackState& s = memory::Ref<NpcType09AttackState>(self);
  const uint32_t owner = s.base.owner;
  s.currentAttack = s.requestedAttack;
  const uint32_t attack = N9CurrentAttack(self);
  // Reached when the requested number is outside 0..4, for example -1 or 5. No attack is started,
  // and the owner is asked to go to state 0, idle.
  if (attack == 0) {
    N9Request(owner, 0);
    return;
  }
  CharSlot<void(uint32_t, uint32_t)>(c, attack, kN9AttackSlotEnter, owner);
}
GUEST_ROUTINE(kNpcType09AttackStateEnterAt, NpcType09AttackState::Enter, Thiscall);

// Leaves currentAttack as it is, so the number of the last attack can still be read after the
// state ends. The next Enter overwrites it.
void NpcType09AttackState::Exit(X86Context& c, uint32_t self) {
  const uint32_t attack = N9CurrentAttack(self);
  if (attack != 0) CharSlot<void(uint32_t, uint32_t)>(c, attack, kN9AttackSlotExit, N9Owner(self));
}
GUEST_ROUTINE(kNpcType09AttackStateExitAt, NpcType09AttackState::Exit, Thiscall);

void NpcType09AttackState::Draw(X86Context& c, uint32_t self) {
  const uint32_t attack = N9CurrentAttack(self);
  if (attack != 0) CharSlot<void(uint32_t, uint32_t)>(c, attack, kN9AttackSlotDraw, N9Owner(self));
}
GUEST_ROUTINE(kNpcType09AttackStateDrawAt, NpcType09AttackState::Draw, Thiscall);

void NpcType09AttackState::Update(X86Context& c, uint32_t self) {
  const uint32_t attack = N9CurrentAttack(self);
  // No request is needed here, because Enter already asked for state 0 when it found no valid
  // attack.
  if (attack == 0) return;
  const uint32_t owner = N9Owner(self);
  // The attack decides its own length: a nonzero result keeps it running, and 0 ends it. Ending
  // also clears the owner's noTurn, so a value left from the attack doesn't carry over into idle.
  if (CharSlot<uint8_t(uint32_t, uint32_t)>(c, attack, kN9AttackSlotUpdate, owner) == 0) {
    N9(owner).noTurn = 0;
    N9Request(owner, 0);
  }
}
GUEST_ROUTINE(kNpcType09AttackStateUpdateAt, NpcType09AttackState::Update, Thiscall);

// Stores a plain back link. The states are embedded in their owner, so the address stays valid for
// the whole life of the state.
void NpcType09::StateSetOwner(uint32_t state, uint32_t owner) { memory::Ref<NpcState>(state).owner = owner; }
GUEST_ROUTINE(kNpcType09StateSetOwnerAt, NpcType09::StateSetOwner, Thiscall);

// The order matters throughout: base object, state machine, states, members, definition values,
// state table, owners, and only then the first Enter. The unnamed argument before properties is
// ignored.
uint32_t NpcType09::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t,
                              uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  NpcStateMachine& sm = N9(self).stateMachine;
  sm.current = sm.requested = sm.previous = 0;
  // The machine gets the address of stateTable now, but the entries are written further down. No
  // state may be looked up through the machine in between.
  sm.table = self + offsetof(NpcType09, stateTable);
  // Set after the base constructor has run, so virtual calls on the object reach this class's
  // functions from here on.
  N9(self).base.vtable = kN9Table.address();

  // The states.
  NpcType09IdleState& idle = N9(self).idleState;
  idle.base.vtable = kN9StateTables[0].address();
  memory::FillGuest(self + offsetof(NpcType09, idleState) + offsetof(NpcType09IdleState, pendingAnimation), 0, 64);
  idle.oneShotFrames = 0;
  N9(self).deathState.vtable = kN9StateTables[1].address();
  {
    NpcType09SummonState& s = N9(self).summonState;
    s.base.vtable = kN9StateTables[2].address();
    s.markerA = s.markerB = 0;
    s.markCount = s.endTick = s.mode = 0;
    s.animation = s.markModelA = s.markModelB = 0;
    s.point = {0.0f, 0.0f, 0.0f};
  }
  const uint32_t summon = self + offsetof(NpcType09, summonState);
  math::kClearBlock48(c, summon + offsetof(NpcType09SummonState, markMatrix));
  const uint32_t markA = core::FindExpectedModel(c, "characters", kN9PackName, kN9MarkModelA);
  N9(self).summonState.markModelA = markA;
  // This one is looked up as a picture and not as a model, although the field that receives it is
  // called markModelB.
  const uint32_t markB = core::FindExpectedPicture(c, "characters", kN9PackName, kN9MarkModelB);
  N9(self).summonState.markModelB = markB;
  N9(self).summonState.phaseSummon = 0;
  {
    NpcType09ApproachState& a = N9(self).approachState;
    a.base.vtable = kN9StateTables[3].address();
    a.mode = 0;
    a.lastPosition = {0.0f, 0.0f, 0.0f};
  }
  NpcType09AttackState::Construct(c, self + offsetof(NpcType09, attackState));
  N9(self).hiddenState.base.vtable = kN9StateTables[5].address();
  N9(self).hiddenState.duration = 0;
  N9(self).displaceState.base.vtable = kN9StateTables[6].address();
  N9(self).displaceState.mode = 0;

  // The members.
  N9(self).hidden = N9(self).ignoreHits = N9(self).holdDecisions = 0;
  world::kAnimatedPartHolderConstruct(c, self + offsetof(NpcType09, model), self);
  components::kMemberBConstruct(c, self + offsetof(NpcType09, motion));
  mainloop::kMemberAConstruct(c, self + offsetof(NpcType09, renderPart));
  effects::kOwnedObjectListConstruct(c, self + offsetof(NpcType09, ownedObjects));
  world::kMemberGConstruct(c, self + offsetof(NpcType09, vitals));
  members::kMemberFConstruct(c, self + offsetof(NpcType09, moveGoal));
  N9(self).phase = 0;
  // State numbers run from 0 to 6 and 0 is idle, so -1 is used as a value that names no state.
  N9(self).pendingState = -1;
  // These three handles are released in Destroy in the opposite order. A handle added here needs a
  // matching release there.
  math::kObjectHandleInit(c, self + offsetof(NpcType09, target));
  math::kObjectHandleInit(c, self + offsetof(NpcType09, summonedA));
  math::kObjectHandleInit(c, self + offsetof(NpcType09, summonedB));

  core::kEnterListState10(c, self);
  members::kMemberFReset(c, self + offsetof(NpcType09, moveGoal));
  members::kSetTargetObject(c, self + offsetof(NpcType09, moveGoal), 0);
  const uint32_t definition = N9(self).base.name;
  // The comparison ignores case. When the definition has the empty name, all three reads are
  // skipped and the values set so far stay in place. The reads run after the members are
  // constructed, so they find a complete object to fill.
  if (crt::kStricmp(c, definition, kN9EmptyDefinitionName) != 0) {
    components::kReadDefinitionProperties(c, self, definition);
    world::kReadDefinitionBehaviour(c, self, definition);
    world::kReadDefinitionValuePair(c, self, definition);
  }

  // Same order as kN9StateTables. The position in this list is the number used to request a state,
  // so swapping two entries would make a request run the wrong state.
  const uint32_t states[7] = {self + uint32_t(offsetof(NpcType09, idleState)),
                              self + uint32_t(offsetof(NpcType09, deathState)),
                              self + uint32_t(offsetof(NpcType09, summonState)),
                              self + uint32_t(offsetof(NpcType09, approachState)),
                              self + uint32_t(offsetof(NpcType09, attackState)),
                              self + uint32_t(offsetof(NpcType09, hiddenState)),
                              self + uint32_t(offsetof(NpcType09, displaceState))};
  for (uint32_t i = 0; i < 7; ++i) N9(self).stateTable[i] = states[i];
  // Every state must know its owner before any Enter runs, since handlers such as
  // NpcType09AttackState::Enter read base.owner at once.
  for (uint32_t state : states) {
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(state, kStateSlotSetOwner), state, self);
  }
  // current was zeroed above, so this enters the idle state. It is called directly because the
  // object starts in that state and no change of state leads to it.
  CallStateSlot(c, NpcStateObject(N9Machine(self), N9(self).stateMachine.current), kStateSlotEnter);

  // Stand on the floor.
  guest::StackFrame frame(c);
  // The position is built in guest memory because kSetPosition takes an address there, not a host
  // pointer. Only z, the height, is replaced; x and y stay as they were. Idle's Enter has already
  // run by now, so it saw the position before this adjustment.
  auto p = frame.New<math::Vec3f>();
  *p = N9(self).base.position;
  p->z = float(fpu::Round(c, core::kFloorHeightAtSimple(c, memory::Load32(kN9LevelWord), p->x, p->y, p->z,
                                                    N9(self).base.word8)));
  core::kSetPosition(c, self, p.address);
  kN9SetSizeFactor(c, self, kN9SizeFactor());
  CharChangeMask(c, self, 0, 0, 0x40, 0);
  for (uint32_t pack : {kN9SoundPackName, kN9PackName, kN9SharedPackA, kN9SharedPackB}) core::kLoadPackByName(c, pack);
  kN1AttachTypedComponentJ(c, self, 0, 0, 1);
  core::kMarkUnculled(c, self);
  N9(self).noTurn = 0;
  return self;
}
GUEST_ROUTINE(0x1249BA, NpcType09::Construct, Thiscall);

// Undoes Construct roughly backwards: state exit, handles, members, attack state, then the base
// object last, because everything else lies inside it.
void NpcType09::Destroy(X86Context& c, uint32_t self) {
  N9(self).base.vtable = kN9Table.address();
  // Must come first among the teardown steps. The current state's Exit may still need the target,
  // the model or the running attack, and once the attacks are destroyed their Exit entry does
  // nothing.
  CallStateSlot(c, NpcStateObject(N9Machine(self), N9(self).stateMachine.current), kStateSlotExit);
  // Puts the session's float parameter back to 1.0 for each AI-driven player slot and leaves the
  // other slots untouched.
  for (int32_t i = 0; i < state::PlayerSlotCount.Get(); ++i) {
    if (platform::kIsPlayerSlotAiDriven(c, i) == 0) continue;
    kN9SessionSetFloatParameter(c, PlayerSession(uint32_t(i)), 1.0f);
  }
  math::kReleaseLinks(c, self + offsetof(NpcType09, summonedB));
  math::kReleaseLinks(c, self + offsetof(NpcType09, summonedA));
  math::kReleaseLinks(c, self + offsetof(NpcType09, target));
  members::kMemberFDestroy(c, self + offsetof(NpcType09, moveGoal));
  effects::kOwnedObjectListDestroy(c, self + offsetof(NpcType09, ownedObjects));
  mainloop::kMemberADestroy(c, self + offsetof(NpcType09, renderPart));
  components::kMemberBDestroy(c, self + offsetof(NpcType09, motion));
  world::kAnimatedPartHolderDestroy(c, self + offsetof(NpcType09, model));
  // Called directly and not through the deleting destructor, because the attack state is part of
  // this object and has no memory of its own to free.
  NpcType09AttackState::Destroy(c, self + offsetof(NpcType09, attackState));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kNpcType09DestroyAt, NpcType09::Destroy, Thiscall);

// Bit 0 of flags again decides whether memory is freed, but the character goes through
// kOperatorDelete, while the attacks and the attack state use kMemFreeUncounted.
uint32_t NpcType09::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType09DeletingDestructorAt, NpcType09::DeletingDestructor, Thiscall);

// Like the four getters below, it returns the address of a member inside the object, not a copy.
// Changes made through it act on the character itself, and it must not be used after Destroy.
// Callers reach the getters through the kN10Slot entries of kN9Table.
uint32_t NpcType09::GetModel(uint32_t self) { return self + offsetof(NpcType09, model); }
GUEST_ROUTINE(kNpcType09GetModelAt, NpcType09::GetModel, Thiscall);
uint32_t NpcType09::GetMotion(uint32_t self) { return self + offsetof(NpcType09, motion); }
GUEST_ROUTINE(kNpcType09GetMotionAt, NpcType09::GetMotion, Thiscall);
uint32_t NpcType09::GetRenderPart(uint32_t self) { return self + offsetof(NpcType09, renderPart); }
GUEST_ROUTINE(kNpcType09GetRenderPartAt, NpcType09::GetRenderPart, Thiscall);
uint32_t NpcType09::GetOwnedObjects(uint32_t self) { return self + offsetof(NpcType09, ownedObjects); }
GUEST_ROUTINE(kNpcType09GetOwnedObjectsAt, NpcType09::GetOwnedObjects, Thiscall);
uint32_t NpcType09::GetVitals(uint32_t self) { return self + offsetof(NpcType09, vitals); }
GUEST_ROUTINE(kNpcType09GetVitalsAt, NpcType09::GetVitals, Thiscall);

}  // namespace characters
