// NpcType11's per-frame update: it waits until a hero crosses the activation line, steps its
// components and model, turns towards its target, chooses between walking and its six attacks
// and runs its current state. Also the move state's mode setter and test.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type11_calls.h"
#include "title/core/lighting.h"
#include "title/state/frame.h"
#include "title/world/object_frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/scene/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

// The component list's frame step.
constexpr uint32_t kN11ListSlotStep = 7;
constexpr uint32_t kN11StateSlotUpdate = 2;

void N11ChooseAttack(uint32_t self, int32_t k) {
  N11(self).attackMachine.chosenAttack = k;
  N11(self).pendingState = 3;
}

}  // namespace

void NpcType11::UpdateFrame(X86Context& c, uint32_t self) {
  if (N11(self).started == 0) N11(self).started = 1;
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 0x40);
  if (N11(self).dormant != 0) {
    for (uint32_t p = 0; p < 2; ++p) {
      const uint32_t hero = PlayerHero(p);
      // An empty player slot wakes nothing.
      if (hero != 0 && N11Position(c, hero).y > kNpc11ActivationLine()) N11(self).dormant = 0;
    }
    return;
  }
  {
    guest::StackFrame frame(c);
    auto record = frame.New<world::MotionStep>();
    record->object = self;
    record->scale = 1.0f;
    CharSlot<uint8_t(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kN11ListSlotStep, record.address);
    members::kMemberHUpdate(c, N11At(self, &NpcType11::model) + offsetof(members::AnimatedPartHolder, route), record.address,
                  N11At(self, &NpcType11::moveGoal), 1);
    members::kAnimatedPartUpdate(c, N11Part(self), record.address, 1.0f);
  }
  if (N11(self).stateMachine.requested != 1) {
    const uint8_t current = N11(self).stateMachine.current;
    bool decide = true;
    if (current == 1) return;
    if (current == 4) {
      N11(self).stateMachine.requested = 4;
      decide = false;
    } else if (current != 2 && current != 3) {
      const uint32_t t = N11HandleObject(c, N11At(self, &NpcType11::target));
      if (t != 0) {
        const math::Vec3f P = N11Position(c, self), T = N11Position(c, t);
        const float dx = float(fpu::Round(c, double(T.x) - P.x));
        const float dy = float(fpu::Round(c, double(T.y) - P.y));
        const float dz = float(fpu::Round(c, double(T.z) - P.z));
        if (dx != 0.0f || dy != 0.0f || dz != 0.0f) TurnTowardsDirection(c, self, dx, dy, dz, kNpc11TurnRate());
      }
    }
    if (decide) {
      ChooseAction(c, self);
      if (N11(self).pendingState != -1) {
        N11(self).stateMachine.requested = uint8_t(N11(self).pendingState);
        N11(self).pendingState = -1;
      }
    }
  }
  kN11ApplyRequest(c, N11At(self, &NpcType11::stateMachine));
  const uint32_t state = memory::Load32(N11(self).stateMachine.table + 4u * N11(self).stateMachine.current);
  CharSlot<void(uint32_t)>(c, state, kN11StateSlotUpdate);
}
GUEST_ROUTINE(kNpcType11UpdateFrameAt, NpcType11::UpdateFrame, guest::Thiscall);

uint8_t NpcType11::ChooseAction(X86Context& c, uint32_t self) {
  const uint8_t current = N11(self).stateMachine.current;
  const uint32_t move = N11At(self, &NpcType11::moveState);
  if (!(current == 0 || (current == 2 && NpcType11MoveStateIsModeTwoOrThree(move) == 0))) return 0;
  const uint32_t handle = N11At(self, &NpcType11::target);
  const uint32_t t = N11HandleObject(c, handle);
  if (t == 0) return 0;
  const int32_t heroState = int32_t(memory::Load32(t + kHeroStateOffset));
  if (heroState == 3 || heroState == 4 || heroState == 5) return 0;

  const math::Vec3f P = N11Position(c, self), T = N11Position(c, t);
  guest::StackFrame frame(c);
  auto ground = frame.New<math::Vec3f>();
  auto facingDir = frame.New<math::Vec3f>();
  const float dx = float(fpu::Round(c, double(T.x) - P.x));
  const float dy = float(fpu::Round(c, double(T.y) - P.y));
  const float height = float(fpu::Round(c, double(T.z) - P.z));
  const double distance = std::sqrt(fpu::Round(c, fpu::Round(c, double(dx) * dx) + fpu::Round(c, double(dy) * dy)));
  if (dx == 0.0f && dy == 0.0f) {
    *ground = {1.0f, 0.0f, 0.0f};
  } else {
    *ground = {dx, dy, 0.0f};
    math::kVec3fNormalize(c, ground.address, ground.address);
  }
  camera::kDirectionFromAngle16(c, self, facingDir.address);
  const math::Vec3f g = *ground, f = *facingDir;
  const double facing = fpu::Round(
      c, fpu::Round(c, fpu::Round(c, double(f.x) * g.x) + fpu::Round(c, double(f.y) * g.y)) + fpu::Round(c, double(f.z) * g.z));

  // 4. A hero in its alternative mode close in front.
  if (distance < kNpc11R0() && memory::Load8(t + kN11HeroVariantByte) != 0 && facing > kNpc11C0()) {
    N11ChooseAttack(self, 0);
    return 1;
  }
  if (facing > kNpc11FacingThreshold()) {
    // 6. The ranged attack over a clear line.
    if (distance >= kNpc11R5Min() && distance <= kNpc11R5Max() && facing > kNpc11C5()) {
      const float h = kNpc11SightHeight();
      const float sz = float(fpu::Round(c, double(P.z) + h));
      const float tz = float(fpu::Round(c, double(T.z) + h));
      const double hit = scene::kRaycastFloorPatches(c, core::FloorObjectWord, P.x, P.y, sz, dx, dy,
                                                 float(fpu::Round(c, double(tz) - sz)), 1.0f, 15);
      if (hit == double(kNpc11RayNothingHit())) {
        N11ChooseAttack(self, 5);
        return 1;
      }
    }
    // 7. A charge or the grab.
    if (distance <= kNpc11R4() && facing > kNpc11C34()) {
      if (kCharPercentChance(c, 30) != 0) {
        N11(self).pendingState = 2;
        members::kSetTargetObject(c, N11At(self, &NpcType11::moveGoal), core::kObjectHandleGet(c, handle));
        NpcType11MoveStateSetMode(c, move, kCharPercentChance(c, 50) != 0 ? 2 : 3);
        return 1;
      }
      N11ChooseAttack(self, 4);
      return 1;
    }
    // 8. Now and then one of the melee attacks.
    if (kIsClockOnInterval(c, kNpc11DecisionInterval()) && kCharPercentChance(c, 30) != 0) {
      if (distance > kNpc11R3Min() && distance < kNpc11R3Max() && facing > kNpc11C34()) {
        N11ChooseAttack(self, 3);
        return 1;
      }
      if (distance <= kNpc11R2() && facing > kNpc11C0() && kCharPercentChance(c, 50) != 0) {
        N11ChooseAttack(self, 2);
        return 1;
      }
      if (distance <= kNpc11R1() && height < kNpc11H1()) {
        N11ChooseAttack(self, 1);
        return 1;
      }
    }
  }
  // 10. Walk.
  if (N11(self).stateMachine.current == 2) return 0;
  SteerTowardsTarget(c, self);
  N11(self).pendingState = 2;
  return 1;
}
GUEST_ROUTINE(kNpcType11ChooseActionAt, NpcType11::ChooseAction, guest::Thiscall);

uint32_t NpcType11MoveStateIsModeTwoOrThree(uint32_t self) {
  return (memory::Ref<NpcType11MoveState>(self).mode & ~1) == 2 ? 1u : 0u;
}
GUEST_ROUTINE(kNpcType11MoveStateIsModeTwoOrThreeAt, NpcType11MoveStateIsModeTwoOrThree, guest::Thiscall);

void NpcType11MoveStatePlayModeAnimation(X86Context& c, uint32_t self) {
  const NpcType11MoveState& m = memory::Ref<NpcType11MoveState>(self);
  static constexpr uint32_t kNames[4] = {kNpc11ModeAnimation0, kNpc11ModeAnimation1, kNpc11ModeAnimation2,
                                         kNpc11ModeAnimation3};
  // A mode outside the four passes no name.
  const uint32_t name = uint32_t(m.mode) < 4 ? kNames[m.mode] : 0;
  const uint32_t owner = m.owner;
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kNpc11AttackPack, name);
  animation::kAnimationPlayerPushBlended(c, N11Player(owner), item, kNpc11AttackBlend(), 0x803);
}
GUEST_ROUTINE(kNpcType11MoveStatePlayModeAnimationAt, NpcType11MoveStatePlayModeAnimation, guest::Thiscall);

void NpcType11MoveStateSetMode(X86Context& c, uint32_t self, int32_t mode) {
  if (memory::Ref<NpcType11MoveState>(self).mode == mode) return;
  memory::Ref<NpcType11MoveState>(self).mode = mode;
  if (N11(memory::Ref<NpcType11MoveState>(self).owner).stateMachine.current == 2) {
    NpcType11MoveStatePlayModeAnimation(c, self);
    memory::Ref<NpcType11MoveState>(self).modeFrames = 0;
  }
}
GUEST_ROUTINE(kNpcType11MoveStateSetModeAt, NpcType11MoveStateSetMode, guest::Thiscall);

}  // namespace characters
