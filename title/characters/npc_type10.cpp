// NpcType10's construction, destruction, accessors, tables and the filling of its shared move
// tables.

#include "title/characters/npc_type10.h"

#include "host/runtime/fpu.h"
#include "title/characters/npc_type10_calls.h"
#include "title/characters/npc_type10_values.h"
#include "title/components/object_vtable.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;
using guest::Thunk;

void N10StateNothing(uint32_t) {}
GUEST_ROUTINE(kNpcType10StateNothingAt, N10StateNothing, Thiscall);

// Operations the state objects do not need take the owner and do nothing (Draw answers "done").
void N10AttackNothing(uint32_t, uint32_t) {}
GUEST_ROUTINE(kNpcType10AttackNothingAt, N10AttackNothing, Thiscall);
uint8_t N10AttackBaseDraw(uint32_t, uint32_t) { return 0; }

uint32_t N10AttackDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

const dispatch::OwnedVtable kN10Table = components::GameObjectTable(
    "NpcType10", {{core::kSlotDelete, &Thunk<&NpcType10::DeletingDestructor, Thiscall>},
                  {core::kSlotUpdate, &Thunk<&NpcType10::UpdateFrame, Thiscall>},
                  {core::kSlotDraw, &Thunk<&NpcType10::Draw, Thiscall>},
                  {core::kSlotContact, &Thunk<&NpcType10::OnContact, Thiscall>},
                  {kCharSlotHit, &Thunk<&NpcType10::OnHit, Thiscall>},
                  {kN10SlotMotion, &Thunk<&NpcType10::GetMotion, Thiscall>},
                  {kN10SlotModel, &Thunk<&NpcType10::GetModel, Thiscall>},
                  {kN10SlotRenderPart, &Thunk<&NpcType10::GetRenderPart, Thiscall>},
                  {kN10SlotVitals, &Thunk<&NpcType10::GetVitals, Thiscall>},
                  {kN10SlotOwnedObjects, &Thunk<&NpcType10::GetOwnedObjects, Thiscall>}});

constexpr HostFunction kN10Nothing = &Thunk<&N10StateNothing, Thiscall>;
constexpr HostFunction kN10SetOwner = &Thunk<&NpcType10::StateSetOwner, Thiscall>;

const dispatch::OwnedVtable kN10StateTables[5] = {
    {"NpcType10IdleState",
     {&Thunk<&NpcType10::PlayIdleAnimation, Thiscall>, kN10Nothing, &Thunk<&NpcType10::IdleUpdate, Thiscall>,
      kN10Nothing, kN10SetOwner}},
    {"NpcType10DeadState",
     {&Thunk<&NpcType10::PlayVariantLoop, Thiscall>, kN10Nothing, &Thunk<&NpcType10::RootMotionHomeStep, Thiscall>,
      kN10Nothing, kN10SetOwner}},
    {"NpcType10ChargeState",
     {&Thunk<&NpcType10ChargeState::Enter, Thiscall>, kN10Nothing, &Thunk<&NpcType10ChargeState::Update, Thiscall>,
      kN10Nothing, kN10SetOwner}},
    {"NpcType10EngageState",
     {&Thunk<&NpcType10::PlayIdleAnimation, Thiscall>, kN10Nothing, &Thunk<&NpcType10::EngageUpdate, Thiscall>,
      kN10Nothing, kN10SetOwner}},
    {"NpcType10RecoverState",
     {&Thunk<&NpcType10RecoverState::Enter, Thiscall>, kN10Nothing,
      &Thunk<&NpcType10RecoverState::Update, Thiscall>, kN10Nothing, kN10SetOwner}},
};

const dispatch::OwnedVtable kN10MachineTable(
    "NpcType10AttackMachine",
    {&Thunk<&NpcType10AttackMachine::Enter, Thiscall>, &Thunk<&NpcType10AttackMachine::Exit, Thiscall>,
     &Thunk<&NpcType10AttackMachine::Update, Thiscall>, &Thunk<&NpcType10AttackMachine::Draw, Thiscall>, kN10SetOwner});

constexpr HostFunction kN10AttackDelete = &Thunk<&N10AttackDeletingDestructor, Thiscall>;
constexpr HostFunction kN10AttackIdle = &Thunk<&N10AttackNothing, Thiscall>;

const dispatch::OwnedVtable kN10AttackTables[4] = {
    {"NpcType10MeleeAttack",
     {kN10AttackDelete, &Thunk<&NpcType10MeleeAttack::Enter, Thiscall>, kN10AttackIdle,
      &Thunk<&NpcType10MeleeAttack::Draw, Thiscall>}},
    {"NpcType10BarrageAttack",
     {kN10AttackDelete, &Thunk<&NpcType10BarrageAttack::Enter, Thiscall>, kN10AttackIdle,
      &Thunk<&NpcType10BarrageAttack::Draw, Thiscall>}},
    {"NpcType10SpreadShotAttack",
     {kN10AttackDelete, &Thunk<&NpcType10SpreadShotAttack::Enter, Thiscall>, kN10AttackIdle,
      &Thunk<&NpcType10SpreadShotAttack::Draw, Thiscall>}},
    {"NpcType10MarkedShotAttack",
     {kN10AttackDelete, &Thunk<&NpcType10MarkedShotAttack::Enter, Thiscall>, kN10AttackIdle,
      &Thunk<&NpcType10MarkedShotAttack::Draw, Thiscall>}},
};
const dispatch::OwnedVtable kN10AttackBaseTable(
    "NpcType10Attack", {kN10AttackDelete, kN10AttackIdle, kN10AttackIdle, &Thunk<&N10AttackBaseDraw, Thiscall>});

// The base's destruction: its own table back, its target released.
void N10AttackDestroy(X86Context& c, uint32_t self) {
  memory::Ref<NpcType10Attack>(self).vtable = kN10AttackBaseTable.address();
  math::kReleaseLinks(c, self + offsetof(NpcType10Attack, target));
}

uint32_t N10AttackDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  N10AttackDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType10AttackDeletingDestructorAt, N10AttackDeletingDestructor, Thiscall);

void N10AttackConstruct(X86Context& c, uint32_t self, uint32_t table) {
  NpcType10Attack& a = memory::Ref<NpcType10Attack>(self);
  a.vtable = table;
  a.endTick = 0;
  math::kObjectHandleInit(c, self + offsetof(NpcType10Attack, target));
}

// Move-table helpers: a hit and a record written field by field.
NpcType10MoveHit Hit(float time, float minRange, float maxRange, float maxAngle, float angleOffset, float damage,
                     int32_t kind) {
  return {time, minRange, maxRange, maxAngle, angleOffset, damage, kind};
}
void Limits(NpcType10Move& m, float minDistance, float maxDistance, float facing, int32_t weight, uint8_t high,
            uint8_t low, int32_t early, int32_t hitCount) {
  m.minDistance = minDistance;
  m.maxDistance = maxDistance;
  m.maxFacingError = facing;
  m.weight = weight;
  m.reachHigh = high;
  m.reachLow = low;
  m.earlyFrames = early;
  m.hitCount = hitCount;
}

}  // namespace

uint32_t NpcType10Vtable() { return kN10Table.address(); }
uint32_t NpcType10StateVtable(uint32_t state) { return kN10StateTables[state].address(); }
uint32_t NpcType10AttackMachineVtable() { return kN10MachineTable.address(); }
uint32_t NpcType10AttackVtable(uint32_t index) {
  if (index >= 8) return kN10AttackBaseTable.address();
  return kN10AttackTables[index < 5 ? 0 : index - 4].address();
}

void NpcType10::FillMoveTables() {
  const float facing = kN10MeleeFacing();
  // Melee attack 0: a lunge whose hits kind 0x40000000.
  NpcType10Move& a00 = Move10(NpcType10MeleeMove(0, 0));
  Limits(a00, kN10Attack0MinDistance(), kN10Attack0MaxDistance(), facing, 30, 0, 1, 30, 1);
  a00.hits[0] = Hit(kN10Attack0Time(), kN10Attack0MinRange(), kN10Attack0MaxRange(), kN10MeleeAngle(), 0.0f,
                    kN10Attack0Damage(), 0x40000000);
  NpcType10Move& a01 = Move10(NpcType10MeleeMove(0, 1));
  a01 = a00;
  a01.maxDistance = kN10Attack0MaxDistanceLong();
  a01.weight = 15;
  a01.hitCount = 2;
  a01.hits[1] = Hit(kN10Attack0SecondTime(), kN10Attack0MinRange(), kN10Attack0MaxRange(), kN10MeleeAngle(), 0.0f,
                    kN10Attack0Damage(), 0x40000000);
  Move10(NpcType10MeleeMove(0, 2)) = a01;

  // Melee attack 1: a sweep; variants 1 and 2 strike three and five times.
  NpcType10Move& a10 = Move10(NpcType10MeleeMove(1, 0));
  Limits(a10, 0.0f, kN10Attack1MaxDistance(), facing, 10, 0, 1, 0, 1);
  a10.hits[0] = Hit(kN10Attack1Time(), 0.0f, kN10Attack1Range(), kN10MeleeAngle(), 0.0f, kN10Attack1Damage(),
                    0x10000000);
  NpcType10Move& a11 = Move10(NpcType10MeleeMove(1, 1));
  a11 = a10;
  a11.minDistance = kN10Attack1FarMin();
  a11.maxDistance = kN10Attack1FarMax();
  a11.hitCount = 3;
  for (int32_t k = 0; k < 3; ++k) {
    a11.hits[k] = Hit(kN10Attack1Time() + float(k) * kN10Attack1Spacing(), 0.0f, kN10Attack1Range(),
                      kN10MeleeAngle(), 0.0f, kN10Attack1ComboDamage(), 0);
  }
  NpcType10Move& a12 = Move10(NpcType10MeleeMove(1, 2));
  a12 = a11;
  a12.hitCount = 5;
  for (int32_t k = 3; k < 5; ++k) {
    a12.hits[k] = Hit(kN10Attack1Time() + float(k) * kN10Attack1Spacing(), 0.0f, kN10Attack1Range(),
                      kN10MeleeAngle(), 0.0f, kN10Attack1ComboDamage(), 0x40000000);
  }

  // Melee attack 2: aimed strikes off the heading.
  NpcType10Move& a20 = Move10(NpcType10MeleeMove(2, 0));
  Limits(a20, 0.0f, kN10Attack2MaxDistance(), facing, 15, 0, 1, 45, 1);
  a20.hits[0] = Hit(kN10Attack2Time(), 0.0f, kN10Attack2Range(), kN10MeleeAngle(), kN10Attack2Offset(),
                    kN10Attack2Damage(), 0x10000000);
  NpcType10Move& a21 = Move10(NpcType10MeleeMove(2, 1));
  a21 = a20;
  a21.weight = 10;
  a21.hitCount = 2;
  a21.hits[0].angleOffset = 0.0f;
  a21.hits[1] = Hit(kN10Attack2SecondTime(), 0.0f, kN10Attack2Range(), kN10MeleeAngle(), kN10Attack2Offset(),
                    kN10Attack2Damage(), 0x10000000);
  NpcType10Move& a22 = Move10(NpcType10MeleeMove(2, 2));
  a22 = a21;
  a22.hitCount = 3;
  a22.hits[0].kind = 0x04000000;
  a22.hits[2] = Hit(kN10Attack2ThirdTime(), 0.0f, kN10Attack2Range(), kN10MeleeAngle(), 0.0f, kN10Attack2Damage(),
                    0x10000000);

  // Melee attack 3: one blow against a target above.
  NpcType10Move& a30 = Move10(NpcType10MeleeMove(3, 0));
  Limits(a30, 0.0f, kN10Attack3MaxDistance(), facing, 10, 1, 0, 0, 1);
  a30.hits[0] = Hit(kN10Attack3Time(), 0.0f, kN10Attack3Range(), kN10MeleeAngle(), 0.0f, kN10Attack3Damage(),
                    0x10000000);
  for (int32_t v = 1; v <= 2; ++v) {
    NpcType10Move& a3v = Move10(NpcType10MeleeMove(3, v));
    a3v = a30;
    a3v.hits[0].damage = kN10Attack3StrongDamage();
  }

  // Melee attack 4: a rush that hurts only by contact.
  NpcType10Move& a40 = Move10(NpcType10MeleeMove(4, 0));
  Limits(a40, kN10Attack4MinDistance(), kN10Attack4MaxDistance(), facing, 10, 0, 1, 0, 0);
  for (NpcType10MoveHit& h : a40.hits) h = {};
  Move10(NpcType10MeleeMove(4, 1)) = a40;
  Move10(NpcType10MeleeMove(4, 2)) = a40;

  // The special records: shots, the barrage and the charge.
  NpcType10Move& s0 = Move10(NpcType10SpecialMove(0));
  Limits(s0, kN10ShotMinDistance(), kN10ShotMaxDistance(), kN10ShotFacing(), 20, 1, 1, 0, 3);
  for (int32_t k = 0; k < 5; ++k) s0.hits[k] = Hit(kN10MarkedShotTime() + float(k) * kN10ShotSpacing(), 0, 0, 0, 0, 0, 0);
  NpcType10Move& s1 = Move10(NpcType10SpecialMove(1));
  s1 = s0;
  s1.reachHigh = 0;
  s1.hitCount = 5;
  for (int32_t k = 0; k < 5; ++k) s1.hits[k] = Hit(kN10SpreadShotTime() + float(k) * kN10ShotSpacing(), 0, 0, 0, 0, 0, 0);
  NpcType10Move& s2 = Move10(NpcType10SpecialMove(2));
  Limits(s2, kN10BarrageMinDistance(), kN10BarrageMaxDistance(), kN10BarrageFacing(), 8, 1, 0, 0, 1);
  for (NpcType10MoveHit& h : s2.hits) h = {};
  s2.hits[0].maxRange = kN10BarrageStopDistance();
  NpcType10Move& s3 = Move10(NpcType10SpecialMove(3));
  s3 = s2;
  s3.reachHigh = 0;
  s3.reachLow = 1;
  s3.hitCount = 0;
  s3.hits[0].maxRange = 0.0f;
  NpcType10Move& s4 = Move10(NpcType10SpecialMove(4));
  Limits(s4, kN10ChargeMinDistance(), kN10ChargeMaxDistance(), kN10ChargeFacing(), 8, 1, 1, 0, 1);
  for (NpcType10MoveHit& h : s4.hits) h = {};
  s4.hits[0].time = kN10ChargeTime();
  s4.hits[0].maxRange = kN10ChargeStopDistance();
}
GUEST_ROUTINE(kNpcType10FillMoveTablesAt, NpcType10::FillMoveTables, guest::Cdecl);

uint32_t NpcType10AttackMachine::Construct(X86Context& c, uint32_t self) {
  NpcType10AttackMachine& m = memory::Ref<NpcType10AttackMachine>(self);
  m.base.vtable = kN10MachineTable.address();
  for (uint32_t i = 0; i < 5; ++i) {
    const uint32_t a = self + offsetof(NpcType10AttackMachine, melee) + 40 * i;
    N10AttackConstruct(c, a, kN10AttackTables[0].address());
    memory::Ref<NpcType10MeleeAttack>(a).index = int32_t(i);
    memory::Ref<NpcType10MeleeAttack>(a).item = 0;
    memory::Ref<NpcType10MeleeAttack>(a).hitMarker = 0;
    memory::Ref<NpcType10MeleeAttack>(a).moveRecord = 0;
    memory::Ref<NpcType10MeleeAttack>(a).hitIndex = 0;
  }
  N10AttackConstruct(c, self + offsetof(NpcType10AttackMachine, barrage), kN10AttackTables[1].address());
  N10AttackConstruct(c, self + offsetof(NpcType10AttackMachine, spread), kN10AttackTables[2].address());
  N10AttackConstruct(c, self + offsetof(NpcType10AttackMachine, marked), kN10AttackTables[3].address());
  NpcType10AttackMachine& after = memory::Ref<NpcType10AttackMachine>(self);
  after.spread.item = 0;
  after.marked.item = 0;
  after.marked.hitMarker = 0;
  after.marked.hitIndex = 0;
  for (uint32_t i = 0; i < 5; ++i) after.attacks[i] = self + offsetof(NpcType10AttackMachine, melee) + 40 * i;
  after.attacks[5] = self + offsetof(NpcType10AttackMachine, barrage);
  after.attacks[6] = self + offsetof(NpcType10AttackMachine, spread);
  after.attacks[7] = self + offsetof(NpcType10AttackMachine, marked);
  after.currentAttack = 0;
  after.nextAttack = 0;
  return self;
}
GUEST_ROUTINE(kNpcType10AttackMachineConstructAt, NpcType10AttackMachine::Construct, Thiscall);

void NpcType10AttackMachine::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<NpcType10AttackMachine>(self).base.vtable = kN10MachineTable.address();
  N10AttackDestroy(c, self + offsetof(NpcType10AttackMachine, marked));
  N10AttackDestroy(c, self + offsetof(NpcType10AttackMachine, spread));
  N10AttackDestroy(c, self + offsetof(NpcType10AttackMachine, barrage));
  for (int32_t i = 4; i >= 0; --i) N10AttackDestroy(c, self + offsetof(NpcType10AttackMachine, melee) + 40 * uint32_t(i));
}
GUEST_ROUTINE(kNpcType10AttackMachineDestroyAt, NpcType10AttackMachine::Destroy, Thiscall);

void NpcType10::StateSetOwner(uint32_t state, uint32_t owner) { memory::Ref<NpcState>(state).owner = owner; }
GUEST_ROUTINE(kNpcType10StateSetOwnerAt, NpcType10::StateSetOwner, Thiscall);

uint32_t NpcType10::Construct(X86Context& c, uint32_t self, int32_t variant, uint32_t name, float x, float y, float z,
                              uint32_t, uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  N10(self).base.vtable = kN10Table.address();
  NpcStateMachine& sm = N10(self).stateMachine;
  sm.current = sm.requested = sm.previous = 0;
  sm.table = self + offsetof(NpcType10, stateTable);
  N10(self).idleState.vtable = kN10StateTables[0].address();
  N10(self).deadState.vtable = kN10StateTables[1].address();
  N10(self).chargeState.base.vtable = kN10StateTables[2].address();
  N10(self).engageState.vtable = kN10StateTables[3].address();
  N10(self).recoverState.base.vtable = kN10StateTables[4].address();
  NpcType10AttackMachine::Construct(c, self + offsetof(NpcType10, attackMachine));
  audio::kSoundRefConstruct(c, self + offsetof(NpcType10, loopSound), kN10LoopSoundBank, kN10LoopSoundName);
  N10(self).variant = variant;
  world::kAnimatedPartHolderConstruct(c, self + offsetof(NpcType10, model), self);
  components::kMemberBConstruct(c, self + offsetof(NpcType10, motion));
  mainloop::kMemberAConstruct(c, self + offsetof(NpcType10, renderPart));
  effects::kOwnedObjectListConstruct(c, self + offsetof(NpcType10, ownedObjects));
  world::kMemberGConstruct(c, self + offsetof(NpcType10, vitals));
  math::kObjectHandleInit(c, self + offsetof(NpcType10, target));
  math::kObjectHandleInit(c, self + offsetof(NpcType10, contactObject));
  NpcType10& n = N10(self);
  n.contactTick = 0;
  n.contactDamageOn = n.awake = n.viewModeSeen = 0;

  FillMoveTables();
  core::kEnterListState10(c, self);
  const uint32_t definition = N10(self).base.name;
  if (crt::kStricmp(c, definition, kN10EmptyDefinitionName) != 0) {
    components::kReadDefinitionProperties(c, self, definition);
    world::kReadDefinitionBehaviour(c, self, definition);
    world::kReadDefinitionValuePair(c, self, definition);
  }
  int32_t& v = N10(self).variant;
  if (v > 2) v = 2;
  if (v < 0) v = 0;
  CharChangeMask(c, self, 0, 0, 0x40, 0);
  const uint32_t states[6] = {self + uint32_t(offsetof(NpcType10, idleState)),
                              self + uint32_t(offsetof(NpcType10, deadState)),
                              self + uint32_t(offsetof(NpcType10, chargeState)),
                              self + uint32_t(offsetof(NpcType10, engageState)),
                              self + uint32_t(offsetof(NpcType10, recoverState)),
                              self + uint32_t(offsetof(NpcType10, attackMachine))};
  for (uint32_t i = 0; i < 6; ++i) N10(self).stateTable[i] = states[i];
  for (uint32_t state : states) {
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(state, kStateSlotSetOwner), state, self);
  }
  // The mask follows the index as the factory gave it, not the clamped variant.
  if (variant != 0) {
    members::kSetVariantBits(c, self + offsetof(NpcType10, renderPart), 1u << (uint32_t(variant - 1) & 31));
  }
  CallStateSlot(c, NpcStateObject(N10Machine(self), N10(self).stateMachine.current), kStateSlotEnter);
  const double radius = CharSlot<double(uint32_t)>(c, self, core::kSlotRadius);
  kN1SetIndexedWord8(c, self, float(fpu::Round(c, radius * double(kN10RadiusFactor()))));
  kN1AttachTypedComponentJ(c, self, 1, 1, 1);
  return self;
}
GUEST_ROUTINE(0x12A63F, NpcType10::Construct, Thiscall);

void NpcType10::Destroy(X86Context& c, uint32_t self) {
  N10(self).base.vtable = kN10Table.address();
  CallStateSlot(c, NpcStateObject(N10Machine(self), N10(self).stateMachine.current), kStateSlotExit);
  math::kReleaseLinks(c, self + offsetof(NpcType10, contactObject));
  math::kReleaseLinks(c, self + offsetof(NpcType10, target));
  effects::kOwnedObjectListDestroy(c, self + offsetof(NpcType10, ownedObjects));
  mainloop::kMemberADestroy(c, self + offsetof(NpcType10, renderPart));
  components::kMemberBDestroy(c, self + offsetof(NpcType10, motion));
  world::kAnimatedPartHolderDestroy(c, self + offsetof(NpcType10, model));
  kN10SoundRefStopForward(c, self + offsetof(NpcType10, loopSound));
  NpcType10AttackMachine::Destroy(c, self + offsetof(NpcType10, attackMachine));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kNpcType10DestroyAt, NpcType10::Destroy, Thiscall);

uint32_t NpcType10::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType10DeletingDestructorAt, NpcType10::DeletingDestructor, Thiscall);

uint32_t NpcType10::GetModel(uint32_t self) { return self + offsetof(NpcType10, model); }
GUEST_ROUTINE(kNpcType10GetModelAt, NpcType10::GetModel, Thiscall);
uint32_t NpcType10::GetMotion(uint32_t self) { return self + offsetof(NpcType10, motion); }
GUEST_ROUTINE(kNpcType10GetMotionAt, NpcType10::GetMotion, Thiscall);
uint32_t NpcType10::GetRenderPart(uint32_t self) { return self + offsetof(NpcType10, renderPart); }
GUEST_ROUTINE(kNpcType10GetRenderPartAt, NpcType10::GetRenderPart, Thiscall);
uint32_t NpcType10::GetOwnedObjects(uint32_t self) { return self + offsetof(NpcType10, ownedObjects); }
GUEST_ROUTINE(kNpcType10GetOwnedObjectsAt, NpcType10::GetOwnedObjects, Thiscall);
uint32_t NpcType10::GetVitals(uint32_t self) { return self + offsetof(NpcType10, vitals); }
GUEST_ROUTINE(kNpcType10GetVitalsAt, NpcType10::GetVitals, Thiscall);

}  // namespace characters
