// NpcType11's construction and destruction, its member accessors and its attach operation, the
// tables of its embedded states, and its attack machine, which runs one attack state at a time
// and moves the NPC by the root motion of the playing animation.

#include "title/characters/npc_type11.h"

#include "host/runtime/fpu.h"
#include "title/characters/npc_type11_calls.h"
#include "title/components/object_vtable.h"
#include "title/core/lighting.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/world/hit_point_members.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::Entry<0x3596E, Cdecl, uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t cc)>
    kN11AttachTypedComponentJ;

// The component list's operation that takes a reference record.
constexpr uint32_t kN11ListSlotRecord = 10;
// States and attack states number their operations differently. An attack state's table begins
// with its deleting destructor, so its Enter, Exit and Update sit one place later than a state's.
// Mixing the two sets would run the wrong routine.
constexpr uint32_t kN11StateSlotEnter = 0, kN11StateSlotExit = 1;
constexpr uint32_t kN11AttackSlotEnter = 1, kN11AttackSlotExit = 2, kN11AttackSlotUpdate = 3;

// A table slot that runs the routine bound at `Address`.
template <uint32_t Address>
void N11Forward(X86Context& c) {
  // The context is handed on untouched, so one template serves routines of any signature;
  // arguments and result are a matter between the table's caller and the target.
  dispatch::JumpIndirect(c, Address);
}

// Entries here are pairs of slot number and routine, unlike the state tables below, where the
// position in the list is itself the slot number.
const dispatch::OwnedVtable kNpcType11Table = components::GameObjectTable(
    "NpcType11", {{core::kSlotDelete, &guest::Thunk<&NpcType11::DeletingDestructor, Thiscall>},
                  {core::kSlotUpdate, &guest::Thunk<&NpcType11::UpdateFrame, Thiscall>},
                  {25, &guest::Thunk<&NpcType11::AttachTo, Thiscall>},
                  {kCharSlotHit, &guest::Thunk<&NpcType11::OnHit, Thiscall>},
                  {kCharSlotRender, &guest::Thunk<&NpcType11::GetRenderPart, Thiscall>},
                  {kCharSlotHealth, &guest::Thunk<&NpcType11::GetVitals, Thiscall>},
                  {kCharSlotComponents, &guest::Thunk<&NpcType11::GetOwnedObjects, Thiscall>}});

// The states' tables: Enter, Exit, Update, Draw, SetOwner.
const dispatch::OwnedVtable kNpcType11IdleTable(
    "NpcType11IdleState", {&N11Forward<kNpcType11PlayIdleFromAttackPackAt>, &N11Forward<kNpcType11StateNothingAt>,
                           &N11Forward<kNpcType11TrackTargetAt>, &N11Forward<kNpcType11StateNothingAt>,
                           &N11Forward<kNpcType11StateSetOwnerAt>});
// Update does nothing here, so whatever this state does through its table happens in Enter.
const dispatch::OwnedVtable kNpcType11DeadTable(
    "NpcType11DeadState", {&N11Forward<kNpcType11DeadStateEnterAt>, &N11Forward<kNpcType11StateNothingAt>,
                           &N11Forward<kNpcType11StateNothingAt>, &N11Forward<kNpcType11StateNothingAt>,
                           &N11Forward<kNpcType11StateSetOwnerAt>});
const dispatch::OwnedVtable kNpcType11MoveTable(
    "NpcType11MoveState", {&N11Forward<kNpcType11MoveStateEnterAt>, &N11Forward<kNpcType11StateNothingAt>,
                           &N11Forward<kNpcType11MoveStateUpdateAt>, &N11Forward<kNpcType11StateNothingAt>,
                           &N11Forward<kNpcType11StateSetOwnerAt>});
// The attack machine is itself one of the seven states, at index 3, and passes Enter, Exit and
// Update on to the chosen attack. Of the state tables, this is the one with a working Exit.
const dispatch::OwnedVtable kNpcType11MachineTable(
    "NpcType11AttackMachine", {&N11Forward<kNpcType11AttackMachineEnterAt>, &N11Forward<kNpcType11AttackMachineExitAt>,
                               &N11Forward<kNpcType11AttackMachineUpdateAt>, &N11Forward<kNpcType11StateNothingAt>,
                               &N11Forward<kNpcType11StateSetOwnerAt>});
const dispatch::OwnedVtable kNpcType11TetheredTable(
    "NpcType11TetheredState", {&N11Forward<kNpcType11TetheredStateEnterAt>, &N11Forward<kNpcType11StateNothingAt>,
                               &N11Forward<kNpcType11TetheredStateUpdateAt>, &N11Forward<kNpcType11StateNothingAt>,
                               &N11Forward<kNpcType11StateSetOwnerAt>});
// States 5 and 6 run the same routines as each other and differ from the idle state only in Enter,
// which takes the idle animation from the base pack instead of the attack pack.
const dispatch::OwnedVtable kNpcType11State5Table(
    "NpcType11State5", {&N11Forward<kNpcType11PlayIdleFromBasePackAt>, &N11Forward<kNpcType11StateNothingAt>,
                        &N11Forward<kNpcType11TrackTargetAt>, &N11Forward<kNpcType11StateNothingAt>,
                        &N11Forward<kNpcType11StateSetOwnerAt>});
const dispatch::OwnedVtable kNpcType11State6Table(
    "NpcType11State6", {&N11Forward<kNpcType11PlayIdleFromBasePackAt>, &N11Forward<kNpcType11StateNothingAt>,
                        &N11Forward<kNpcType11TrackTargetAt>, &N11Forward<kNpcType11StateNothingAt>,
                        &N11Forward<kNpcType11StateSetOwnerAt>});

// The attack states' tables: deleting destructor, Enter, Exit, Update.
const dispatch::OwnedVtable kNpcType11AttackBaseTable(
    "NpcType11AttackState", {&N11Forward<kNpcType11AttackStateDeletingDestructorAt>,
                             &N11Forward<kNpcType11AttackExitAt>, &N11Forward<kNpcType11AttackExitAt>,
                             &N11Forward<kNpcType11StateNothingAt>});
// Slot must be 0 to 5. The Enter entries occupy 0x1F0 to 0x1F5 and the Update entries 0x1F6 to
// 0x1FB, so slot 4 gives 0x1F4 and 0x1FA, while a slot of 6 would take slot 0's Update as its
// Enter.
template <uint32_t Slot>
dispatch::OwnedVtable N11AttackTable(const char* name) {
  return dispatch::OwnedVtable(name, {&N11Forward<kNpcType11AttackStateDeletingDestructorAt>,
                                      &N11Forward<NpcType11AttackEnterAt(Slot)>, &N11Forward<kNpcType11AttackExitAt>,
                                      &N11Forward<NpcType11AttackUpdateAt(Slot)>});
}
// The order must match the offsets array in the machine's constructor, since both are indexed by
// the same k: the grab is 4 and attack E is 5.
const dispatch::OwnedVtable kNpcType11AttackTables[6] = {
    N11AttackTable<0>("NpcType11AttackA"), N11AttackTable<1>("NpcType11AttackB"),
    N11AttackTable<2>("NpcType11AttackC"), N11AttackTable<3>("NpcType11AttackD"),
    N11AttackTable<4>("NpcType11GrabAttack"), N11AttackTable<5>("NpcType11AttackE")};

// There is no range check here, so callers must make sure k is 0 to 5 and that the constructor has
// filled the slots.
uint32_t N11MachineSlot(uint32_t machine, int32_t k) {
  return memory::Ref<NpcType11AttackMachine>(machine).slots[k];
}

}  // namespace

// Builds the six embedded attack states and the slot list that leads to them. The owner is not set
// here; it arrives later through the SetOwner slot, which must run before Enter, Exit or Update
// uses it.
uint32_t NpcType11AttackMachineConstruct(X86Context& c, uint32_t self) {
  NpcType11AttackMachine& m = memory::Ref<NpcType11AttackMachine>(self);
  m.vtable = kNpcType11MachineTable.address();
  // The offsets are listed because the spacing is uneven: the grab state takes 12 bytes and the
  // others 24, so attack E lies at 116, not at 128 as a fixed step of 24 from 8 would give.
  const uint32_t offsets[6] = {offsetof(NpcType11AttackMachine, attackA), offsetof(NpcType11AttackMachine, attackB),
                               offsetof(NpcType11AttackMachine, attackC), offsetof(NpcType11AttackMachine, attackD),
                               offsetof(NpcType11AttackMachine, grab), offsetof(NpcType11AttackMachine, attackE)};
  for (uint32_t k = 0; k < 6; ++k) {
    const uint32_t state = self + offsets[k];
    auto& s = memory::Ref<NpcType11AttackState>(state);
    // The base table is in place while the handle is initialised, and the attack's own table
    // replaces it afterwards. Destruction goes back through the same base table.
    s.vtable = kNpcType11AttackBaseTable.address();
    s.endTick = 0;
    math::kObjectHandleInit(c, state + offsetof(NpcType11AttackState, handle));
    memory::Ref<NpcType11AttackState>(state).vtable = kNpcType11AttackTables[k].address();
    memory::Ref<NpcType11AttackMachine>(self).slots[k] = state;
  }
  // Read as unsigned, -1 is 4294967295 and fails the "below 6" tests, so Exit and Update do
  // nothing until Enter has picked an attack.
  memory::Ref<NpcType11AttackMachine>(self).currentAttack = -1;
  // Slot 4, the grab, is what Enter starts if nobody writes another choice first.
  memory::Ref<NpcType11AttackMachine>(self).chosenAttack = 4;
  return self;
}
GUEST_ROUTINE(kNpcType11AttackMachineConstructAt, NpcType11AttackMachineConstruct, Thiscall);

// Takes the states down from slot 5 to slot 0, the reverse of construction, and releases each
// handle's links. No memory is freed, because the states are embedded in the machine.
void NpcType11AttackMachineDestroy(X86Context& c, uint32_t self) {
  memory::Ref<NpcType11AttackMachine>(self).vtable = kNpcType11MachineTable.address();
  for (int32_t k = 5; k >= 0; --k) {
    const uint32_t state = N11MachineSlot(self, k);
    memory::Ref<NpcType11AttackState>(state).vtable = kNpcType11AttackBaseTable.address();
    math::kReleaseLinks(c, state + offsetof(NpcType11AttackState, handle));
  }
}
GUEST_ROUTINE(kNpcType11AttackMachineDestroyAt, NpcType11AttackMachineDestroy, Thiscall);

uint32_t NpcType11AttackStateDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Ref<NpcType11AttackState>(self).vtable = kNpcType11AttackBaseTable.address();
  math::kReleaseLinks(c, self + offsetof(NpcType11AttackState, handle));
  // Bit 0 of flags asks for the memory to be freed as well. It must be clear for a state embedded
  // in the machine, whose address is not an allocation of its own.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType11AttackStateDeletingDestructorAt, NpcType11AttackStateDeletingDestructor, Thiscall);

// Copies the choice into currentAttack, so a later write to chosenAttack waits for the next Enter
// and leaves the running attack alone.
void NpcType11AttackMachineEnter(X86Context& c, uint32_t self) {
  auto& m = memory::Ref<NpcType11AttackMachine>(self);
  m.currentAttack = m.chosenAttack;
  // The unsigned comparison rejects negative values as well as those of 6 and above.
  if (uint32_t(m.currentAttack) < 6) {
    const uint32_t state = N11MachineSlot(self, m.currentAttack);
    CharSlot<void(uint32_t, uint32_t)>(c, state, kN11AttackSlotEnter, m.owner);
  } else {
    // With no valid attack to run, the machine asks for state 0, idle. This only records the
    // request; the current state stays as it is here.
    N11(m.owner).stateMachine.requested = 0;
  }
}
GUEST_ROUTINE(kNpcType11AttackMachineEnterAt, NpcType11AttackMachineEnter, Thiscall);

// Ends the attack that Enter started, not the one now in chosenAttack. currentAttack keeps its
// value afterwards, until the next Enter overwrites it.
void NpcType11AttackMachineExit(X86Context& c, uint32_t self) {
  const auto& m = memory::Ref<NpcType11AttackMachine>(self);
  if (uint32_t(m.currentAttack) < 6)
    CharSlot<void(uint32_t, uint32_t)>(c, N11MachineSlot(self, m.currentAttack), kN11AttackSlotExit, m.owner);
}
GUEST_ROUTINE(kNpcType11AttackMachineExitAt, NpcType11AttackMachineExit, Thiscall);

// Runs one frame in a fixed order: move by the animation's motion, turn by its turn, then update
// the attack, which therefore sees the NPC's new position and heading.
void NpcType11AttackMachineUpdate(X86Context& c, uint32_t self) {
  if (uint32_t(memory::Ref<NpcType11AttackMachine>(self).currentAttack) >= 6) return;
  const uint32_t owner = memory::Ref<NpcType11AttackMachine>(self).owner;
  {
    // The two temporaries live in this frame, so their addresses must not be used after the block
    // closes.
    guest::StackFrame frame(c);
    auto motion = frame.New<math::Vec3f>();
    auto moved = frame.New<uint32_t>();
    // The motion is taken with the heading from before this frame's turn. Swapping the two steps
    // would bend the path of the animation.
    members::kGetMotion(c, N11Part(owner), motion.address, N11Heading(c, owner));
    core::kMoveWithCollision(c, owner, motion.address, 0, 0, moved.address, 0);
  }
  const uint32_t turn = members::kGetTurn(c, N11Part(owner));
  // Headings are 16 bits wide and wrap round: 0xFFF0 plus a turn of 0x20 gives 0x0010. A negative
  // turn works too, as its low 16 bits add up to the same result.
  CharSlot<void(uint32_t, int32_t)>(c, owner, kCharSlotSetHeading,
                                    int32_t(uint16_t(N11Heading(c, owner) + uint16_t(turn))));
  const int32_t k = memory::Ref<NpcType11AttackMachine>(self).currentAttack;
  const uint8_t running = CharSlot<uint8_t(uint32_t, uint32_t)>(c, N11MachineSlot(self, k), kN11AttackSlotUpdate, owner);
  // A zero result means the attack has finished, and state 0 is requested. Any other value keeps
  // the machine running for the next frame.
  if (running == 0) N11(owner).stateMachine.requested = 0;
}
GUEST_ROUTINE(kNpcType11AttackMachineUpdateAt, NpcType11AttackMachineUpdate, Thiscall);

// One routine serves all seven states because each keeps its owner at offset 4, whatever follows
// it. A new state type must keep that layout.
void NpcType11StateSetOwner(uint32_t self, uint32_t owner) { memory::Ref<NpcType11SimpleState>(self).owner = owner; }
GUEST_ROUTINE(kNpcType11StateSetOwnerAt, NpcType11StateSetOwner, Thiscall);

// Exit and Draw of the states, which have no work there.
void NpcType11StateNothing(uint32_t) {}
GUEST_ROUTINE(kNpcType11StateNothingAt, NpcType11StateNothing, Thiscall);

// The fifth word goes nowhere: the base takes position, name and properties only.
uint32_t NpcType11::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t,
                              uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // The switch starts with current and requested both 0, the idle state. It already points at
  // stateTable, whose entries are filled in only further down, so no state may be dispatched
  // before then.
  N11(self).stateMachine = {0, 0, 0, 0, N11At(self, &NpcType11::stateTable)};
  // Written after the base constructor so that this class's table is the one that stays in the
  // object.
  N11(self).base.vtable = kNpcType11Table.address();
  components::kMemberBConstruct(c, N11At(self, &NpcType11::motion));
  members::kMemberFConstruct(c, N11At(self, &NpcType11::moveGoal));
  mainloop::kMemberAConstruct(c, N11At(self, &NpcType11::renderPart));
  math::kObjectHandleInit(c, N11At(self, &NpcType11::target));
  world::kMemberGConstruct(c, N11At(self, &NpcType11::vitals));
  effects::kOwnedObjectListConstruct(c, N11At(self, &NpcType11::ownedObjects));
  world::kAnimatedPartHolderConstruct(c, N11At(self, &NpcType11::model), self);
  NpcType11& n = N11(self);
  n.pendingState = -1;
  n.idleState.vtable = kNpcType11IdleTable.address();
  n.deadState.vtable = kNpcType11DeadTable.address();
  n.moveState.vtable = kNpcType11MoveTable.address();
  n.moveState.mode = 0;
  n.moveState.modeFrames = 0;
  for (uint32_t& w : n.moveState.words) w = 0;
  NpcType11AttackMachineConstruct(c, N11At(self, &NpcType11::attackMachine));
  N11(self).tetheredState.vtable = kNpcType11TetheredTable.address();
  N11(self).state5.vtable = kNpcType11State5Table.address();
  N11(self).state6.vtable = kNpcType11State6Table.address();
  N11(self).started = 0;
  N11(self).dormant = 1;
  core::kEnterListState10(c, self);
  const uint32_t goal = N11At(self, &NpcType11::moveGoal);
  members::kMemberFReset(c, goal);
  members::kSetTargetObject(c, goal, 0);
  const uint32_t definition = N11(self).base.name;
  // The comparison ignores case. An object whose name equals kEmptyObjectName skips all three
  // definition reads and keeps the values set so far.
  if (crt::kStricmp(c, definition, core::kEmptyObjectName) != 0) {
    components::kReadDefinitionProperties(c, self, definition);
    world::kReadDefinitionBehaviour(c, self, definition);
    world::kReadDefinitionValuePair(c, self, definition);
  }
  // The position in this list is the state number used in requests: 0 is idle and 3 the attack
  // machine. Reordering it would change the meaning of every stored number.
  const uint32_t states[7] = {N11At(self, &NpcType11::idleState),     N11At(self, &NpcType11::deadState),
                              N11At(self, &NpcType11::moveState),     N11At(self, &NpcType11::attackMachine),
                              N11At(self, &NpcType11::tetheredState), N11At(self, &NpcType11::state5),
                              N11At(self, &NpcType11::state6)};
  for (uint32_t k = 0; k < 7; ++k) N11(self).stateTable[k] = states[k];
  // Slot 4 is SetOwner. Each state must know its owner before any Enter runs, since Enter receives
  // only the state's own address.
  for (uint32_t k = 0; k < 7; ++k) CharSlot<void(uint32_t, uint32_t)>(c, states[k], 4, self);

  const float size = N11(self).base.word8;
  // The floor height found at x and y replaces the caller's z, which serves only as input to the
  // base constructor and this query. The size used is the one before scaling.
  const float height = float(core::kFloorHeightAtSimple(c, core::FloorObjectWord, x, y, z, size));
  {
    guest::StackFrame frame(c);
    auto at = frame.New<math::Vec3f>();
    *at = {x, y, height};
    core::kSetPosition(c, self, at.address);
  }
  const uint64_t mask = core::kGetStateMask(c, self);
  // The mask is 64 bits wide and passed as two halves. Setting 0x40 in the upper half sets bit 38
  // and keeps the rest: 0x1 becomes 0x4000000001.
  core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 0x40);
  // The first state is entered by hand, as no switch has taken place. Its table entry and owner
  // must both be set by now.
  CharSlot<void(uint32_t)>(c, N11(self).stateTable[N11(self).stateMachine.current], kN11StateSlotEnter);
  kN11AttachTypedComponentJ(c, self, 1, 1, 1);
  // The product is formed in double precision, rounded by fpu::Round and only then narrowed to
  // float. Scaling comes after the floor query, which used the unscaled size.
  kN11SetIndexedWord8(c, self, float(fpu::Round(c, double(N11(self).base.word8) * kNpc11SizeScale())));
  core::kMarkUnculled(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType11ConstructAt, NpcType11::Construct, Thiscall);

// The member calls run in the reverse order of construction, with the base object last.
void NpcType11::Destroy(X86Context& c, uint32_t self) {
  N11(self).base.vtable = kNpcType11Table.address();
  // The current state's Exit comes first, while the members are still intact. In state 3 it
  // reaches the running attack through the machine's slots, so it must precede the machine's
  // destruction.
  CharSlot<void(uint32_t)>(c, N11(self).stateTable[N11(self).stateMachine.current], kN11StateSlotExit);
  NpcType11AttackMachineDestroy(c, N11At(self, &NpcType11::attackMachine));
  world::kAnimatedPartHolderDestroy(c, N11At(self, &NpcType11::model));
  effects::kOwnedObjectListDestroy(c, N11At(self, &NpcType11::ownedObjects));
  math::kReleaseLinks(c, N11At(self, &NpcType11::target));
  mainloop::kMemberADestroy(c, N11At(self, &NpcType11::renderPart));
  members::kMemberFDestroy(c, N11At(self, &NpcType11::moveGoal));
  components::kMemberBDestroy(c, N11At(self, &NpcType11::motion));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kNpcType11DestroyAt, NpcType11::Destroy, Thiscall);

// Bit 0 of flags decides whether the memory is freed too: 1 destroys and frees, 0 only destroys.
// After a free the returned address is just a number and must not be followed.
uint32_t NpcType11::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType11DeletingDestructorAt, NpcType11::DeletingDestructor, Thiscall);

// This accessor and the two below return addresses inside the NPC, so the results are valid only
// as long as the NPC itself.
uint32_t NpcType11::GetRenderPart(uint32_t self) { return N11At(self, &NpcType11::renderPart); }
GUEST_ROUTINE(kNpcType11GetRenderPartAt, NpcType11::GetRenderPart, Thiscall);
uint32_t NpcType11::GetOwnedObjects(uint32_t self) { return N11At(self, &NpcType11::ownedObjects); }
GUEST_ROUTINE(kNpcType11GetOwnedObjectsAt, NpcType11::GetOwnedObjects, Thiscall);
uint32_t NpcType11::GetVitals(uint32_t self) { return N11At(self, &NpcType11::vitals); }
GUEST_ROUTINE(kNpcType11GetVitalsAt, NpcType11::GetVitals, Thiscall);

// Builds a temporary reference record from this NPC and the two arguments and hands it to the
// component list, which is fetched through the object's table rather than by a direct member
// address.
void NpcType11::AttachTo(X86Context& c, uint32_t self, uint32_t a, uint32_t b) {
  guest::StackFrame frame(c);
  auto record = frame.New<world::RefRecord>();
  effects::kRefRecordConstruct(c, record.address, self, a, b);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kN11ListSlotRecord, record.address);
  // The record's handle is released while the frame still holds it. Otherwise a link could remain
  // to stack memory that is about to be reused.
  math::kReleaseLinks(c, record.address + offsetof(world::RefRecord, striker));
}
GUEST_ROUTINE(kNpcType11AttachToAt, NpcType11::AttachTo, Thiscall);

}  // namespace characters
