// NpcType09's per-frame update, drawing, events, choice of target hero, turning and the
// pending-state check, and its decision step.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/effects/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

constexpr int32_t kN9RetargetTicks = 120;
constexpr uint32_t kN9ListEvent = 10;
constexpr uint32_t kN9RefRecordBytes = 20;
constexpr uint32_t kN9RefRecordHandle = 8;

// The planar distance between two points.
double N9PlanarDistance(X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  *d = {a.x - b.x, a.y - b.y, a.z - b.z};
  return core::kVec2fLength(c, d.address);
}

uint32_t N9Goal(uint32_t self) { return self + offsetof(NpcType09, moveGoal); }

}  // namespace

uint32_t N9TargetObject(X86Context& c, uint32_t self) {
  return N9(self).target == 0 ? 0 : core::kObjectHandleGet(c, self + offsetof(NpcType09, target));
}

void NpcType09::UpdateFrame(X86Context& c, uint32_t self) {
  for (int32_t i = 0; i < state::PlayerSlotCount.Get(); ++i) {
    if (platform::kIsPlayerSlotAiDriven(c, i) == 0) continue;
    kN9SessionSetFloatParameter(c, PlayerSession(uint32_t(i)), kN9ChanceSummon());
  }
  guest::StackFrame frame(c);
  auto record = frame.New<FrameStepRecord>();
  record->object = self;
  record->factor = 1.0f;
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN10SlotOwnedObjects), kN10ListStep, record.address);
  const uint32_t model = CharMember(c, self, kN10SlotModel);
  members::kMemberHUpdate(c, members::kGetMemberH(c, model), record.address, N9Goal(self), 1);
  members::kAnimatedPartUpdate(c, members::kGetAnimatedPart(c, CharMember(c, self, kN10SlotModel)), record.address, 1.0f);

  const NpcStateMachine& m = N9(self).stateMachine;
  if (m.current == kN9DyingState) {
    CallStateSlot(c, NpcStateObject(N9Machine(self), kN9DyingState), kStateSlotUpdate);
    return;
  }
  if (m.current == kN9ApproachState && m.requested != kN9ApproachState && m.requested != kNoStateRequest) {
    members::kSetTargetObject(c, N9Goal(self), 0);
  }
  if (state::GameTick.Get() % kN9RetargetTicks == 0) ChooseNearestHero(c, self);
  if (N9(self).noTurn == 0 && m.current != kN9SummonState && m.current != kN9ApproachState &&
      N9(self).target != 0) {
    const math::Vec3f from = N10Position(c, self);
    const math::Vec3f to = N10Position(c, N9TargetObject(c, self));
    const math::Vec3f d = {to.x - from.x, to.y - from.y, to.z - from.z};
    if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) TurnTowardsDirection(c, self, d.x, d.y, d.z, kN9TurnRate());
  }
  NpcStateMachine::ApplyRequest(c, N9Machine(self));
  if (CheckPendingState(c, self) != 0) {
    N9Request(self, uint8_t(N9(self).pendingState));
    N9(self).pendingState = -1;
  }
  CallStateSlot(c, NpcStateObject(N9Machine(self), N9(self).stateMachine.current), kStateSlotUpdate);
  ChooseAction(c, self);
}
GUEST_ROUTINE(kNpcType09UpdateFrameAt, NpcType09::UpdateFrame, Thiscall);

void NpcType09::Draw(X86Context& c, uint32_t self) {
  if (N9(self).hidden != 0) return;
  CharSlot<void(uint32_t)>(c, CharMember(c, self, kN10SlotOwnedObjects), kN10ListDraw);
  effects::kUpdateRenderPart(c, self, 0, 1, 1);
  CallStateSlot(c, NpcStateObject(N9Machine(self), N9(self).stateMachine.current), kStateSlotDraw);
}
GUEST_ROUTINE(kNpcType09DrawAt, NpcType09::Draw, Thiscall);

void NpcType09::OnEvent(X86Context& c, uint32_t self, uint32_t kind, uint32_t object) {
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(kN9RefRecordBytes);
  effects::kRefRecordConstruct(c, record, self, kind, object);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN10SlotOwnedObjects), kN9ListEvent, record);
  if (object != 0) {
    const uint32_t goal = kN9GoalHandle(c, N9Goal(self));
    if (core::kObjectHandleIs(c, goal, object) != 0 && N9(self).stateMachine.current == kN9ApproachState) N9Request(self, 0);
  }
  math::kReleaseLinks(c, record + kN9RefRecordHandle);
}
GUEST_ROUTINE(kNpcType09OnEventAt, NpcType09::OnEvent, Thiscall);

void NpcType09::ChooseNearestHero(X86Context& c, uint32_t self) {
  double distance[2];
  for (int32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(uint32_t(i));
    if (hero == 0 || N10IsOut(c, hero)) {
      distance[i] = kN9MissingHeroDistance();
    } else {
      distance[i] = DistanceToPlayerHero(c, self, i);
    }
  }
  const uint32_t handle = self + offsetof(NpcType09, target);
  math::kObjectHandleSet(c, handle, distance[1] > distance[0] ? PlayerHero(0) : PlayerHero(1));
  if (N9(self).target != 0 && N10IsOut(c, core::kObjectHandleGet(c, handle))) math::kObjectHandleSet(c, handle, 0);
}
GUEST_ROUTINE(kNpcType09ChooseNearestHeroAt, NpcType09::ChooseNearestHero, Thiscall);

void NpcType09::TurnTowardsDirection(X86Context& c, uint32_t self, float x, float y, float z, float rate) {
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  auto n = frame.New<math::Vec3f>();
  *d = {x, y, z};
  math::kVec3fNormalize(c, d.address, n.address);
  const int32_t heading = int32_t(N10Heading(c, self));
  const int32_t target = kCharAtan2Angle16(c, d->y, d->x);
  if (kN9ModelTurnQuery(c, CharMember(c, self, kN10SlotModel)) != 0) rate = kN9TurnRate();
  const int32_t next = math::kTurnTowardsAngle16(c, heading, target, rate, -1.0f, -1.0f);
  CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, next);
}
GUEST_ROUTINE(kNpcType09TurnTowardsDirectionAt, NpcType09::TurnTowardsDirection, Thiscall);

void NpcType09::SetPendingState(X86Context& c, uint32_t self, int32_t state) {
  members::kSetTargetObject(c, N9Goal(self), 0);
  N9(self).pendingState = state;
}
GUEST_ROUTINE(kNpcType09SetPendingStateAt, NpcType09::SetPendingState, Thiscall);

uint8_t NpcType09::CheckPendingState(X86Context& c, uint32_t self) {
  const NpcType09& n = N9(self);
  if (n.pendingState == -1) return 0;
  if (n.pendingState != kN9AttackState || n.attackState.currentAttack != 3 || n.target == 0) return 1;
  const math::Vec3f from = N10Position(c, self);
  const math::Vec3f to = N10Position(c, N9TargetObject(c, self));
  if (N9PlanarDistance(c, from, to) < double(kN9FarDistance())) return 1;
  if (N9(self).stateMachine.current != kN9ApproachState) {
    ChooseNearestHero(c, self);
    members::kSetTargetObject(c, N9Goal(self), N9TargetObject(c, self));
    NpcType09ApproachState::SetMode(c, self + offsetof(NpcType09, approachState), 1);
    N9Request(self, kN9ApproachState);
  }
  return 0;
}
GUEST_ROUTINE(kNpcType09CheckPendingStateAt, NpcType09::CheckPendingState, Thiscall);

}  // namespace characters
