// NpcType11's small states: the walk of the move state with its charge modes, the death entry,
// the timed tethered hold and the idle-type operations.

#include "host/runtime/fpu.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type11_calls.h"
#include "title/components/entries.h"
#include "title/core/lighting.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/scene/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

uint32_t N11StateOwner(uint32_t state) { return memory::Ref<NpcType11SimpleState>(state).owner; }

// The percentage draw on the global random state, taken inline.
uint32_t N11PercentDraw() {
  // The state is advanced before it is read, and the upper 16 bits give 0 to 99. From state 13210
  // the next one is 1527442993, whose upper half is 23306, so the draw is 6.
  math::RandomState = math::RandomState.Get() * 1664525u + 1013904223u;
  return (math::RandomState.Get() >> 16) % 100u;
}

uint32_t N11Route(uint32_t owner) {
  return N11At(owner, &NpcType11::model) + offsetof(members::AnimatedPartHolder, route);
}

}  // namespace

// The animation comes first because it depends on the mode stored before entry; after the second
// call that mode is 1.
void NpcType11MoveStateEnter(X86Context& c, uint32_t self) {
  NpcType11MoveStatePlayModeAnimation(c, self);
  NpcType11MoveStateSetMode(c, self, 1);
}
GUEST_ROUTINE(kNpcType11MoveStateEnterAt, NpcType11MoveStateEnter, guest::Thiscall);

void NpcType11MoveStateUpdate(X86Context& c, uint32_t self) {
  const uint32_t owner = N11StateOwner(self);
  // The answer is kept and used twice, so steering and turning happen in the same updates.
  const bool steer = kIsClockOnInterval(c, kNpc11SteerInterval());
  if (steer) NpcType11::SteerTowardsTarget(c, owner);
  members::kClearEntry(c, N11Route(owner));
  // Only the walk turns here. In the charge modes the NPC keeps its heading and the root motion
  // carries it straight on.
  if (memory::Ref<NpcType11MoveState>(self).mode == 1 && steer) {
    // The vector lives in guest memory because the routines below take addresses, not values.
    guest::StackFrame frame(c);
    auto dir = frame.New<math::Vec3f>();
    // The same vector first holds the route's point and is then turned into the direction to it.
    members::kGetCurrentPointVec3(c, N11Route(owner), dir.address);
    const math::Vec3f P = N11Position(c, owner);
    *dir = {float(fpu::Round(c, double(dir->x) - P.x)), float(fpu::Round(c, double(dir->y) - P.y)),
            float(fpu::Round(c, double(dir->z) - P.z))};
    math::kVec3fNormalize(c, dir.address, dir.address);
    const math::Vec3f d = *dir;
    NpcType11::TurnTowardsDirection(c, owner, d.x, d.y, d.z, kNpc11WalkTurnRate());
    // The order of the two conditions matters: a random number is drawn only when the interval has
    // come round. Draws 0 to 6 pass, 7 in 100.
    if (kIsClockOnInterval(c, kNpc11ChargeInterval()) && N11PercentDraw() <= 6) {
      const uint32_t t = N11HandleObject(c, N11At(owner, &NpcType11::target));
      if (t != 0) {
        const float h = kNpc11EyeHeight();
        const math::Vec3f S = N11Position(c, owner), T = N11Position(c, t);
        const float sz = float(fpu::Round(c, double(S.z) + h));
        const float ox = float(fpu::Round(c, double(T.x) - S.x));
        const float oy = float(fpu::Round(c, double(T.y) - S.y));
        // The ray takes an offset, not an end point. Both ends are raised by the same height, so
        // with heights 5 and 9 the offset is 4.
        const float oz = float(fpu::Round(c, fpu::Round(c, double(T.z) + h) - sz));
        const double f = scene::kRaycastFloorPatches(c, core::FloorObjectWord, S.x, S.y, sz, ox, oy, oz, 1.0f, 15);
        // Only the exact nothing-hit answer lets the charge start. The second draw is made after
        // that test and splits the two charge modes evenly.
        if (f == double(kNpc11RayNothingHit())) NpcType11MoveStateSetMode(c, self, N11PercentDraw() < 50 ? 3 : 2);
      }
    }
  }
  if (memory::Ref<NpcType11MoveState>(self).mode != 1) {
    // A charge started above is counted in the same update, so its count is already 1. The update
    // that brings it to 50 returns to the walk.
    if (++memory::Ref<NpcType11MoveState>(self).modeFrames == 50) NpcType11MoveStateSetMode(c, self, 1);
  }
  {
    guest::StackFrame frame(c);
    auto motion = frame.New<math::Vec3f>();
    auto moved = frame.New<uint32_t>();
    // The heading is read at this point so that a turn made earlier in the update already steers
    // the motion.
    members::kGetMotion(c, N11Part(owner), motion.address, N11Heading(c, owner));
    core::kMoveWithCollision(c, owner, motion.address, 0, 0, moved.address, 0);
    auto at = frame.New<math::Vec3f>();
    *at = N11Position(c, owner);
    const float radius = float(CharSlot<double(uint32_t)>(c, owner, core::kSlotRadius));
    at->z = float(core::kFloorHeightAtSimple(c, core::FloorObjectWord, at->x, at->y, at->z, radius));
    CharSlot<void(uint32_t, uint32_t)>(c, owner, kCharSlotSetPosition, at.address);
  }
  members::kClearEntry(c, N11Route(owner));
}
GUEST_ROUTINE(kNpcType11MoveStateUpdateAt, NpcType11MoveStateUpdate, guest::Thiscall);

// Pushes the death animation, then clears the three named object slots in order.
void NpcType11DeadStateEnter(X86Context& c, uint32_t self) {
  const uint32_t owner = N11StateOwner(self);
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kNpc11AttackPack, kNpc11DeathAnimation);
  animation::kAnimationPlayerPushBlended(c, N11Player(owner), item, kNpc11AttackBlend(), 6);
  for (uint32_t name : {kNpc11SlotName0, kNpc11SlotName1, kNpc11SlotName2})
    components::kObjectSlotClearActive(c, components::kObjectSlotFindByName(c, name), 0);
}
GUEST_ROUTINE(kNpcType11DeadStateEnterAt, NpcType11DeadStateEnter, guest::Thiscall);

// Coming from state 4 itself counts as a renewal and leaves the end tick alone, otherwise the hold
// would start over each time. A fresh entry at tick 1000 holds until 1180.
void NpcType11TetheredStateEnter(X86Context& c, uint32_t self) {
  const uint32_t owner = N11StateOwner(self);
  if (N11(owner).stateMachine.previous == 4) return;
  memory::Ref<NpcType11TetheredState>(self).endTick = state::GameTick + 180;
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kNpc11BasePack, kNpc11TetheredAnimation);
  animation::kAnimationPlayerPushBlended(c, N11Player(owner), item, kNpc11ReactionBlend(), 1);
}
GUEST_ROUTINE(kNpcType11TetheredStateEnterAt, NpcType11TetheredStateEnter, guest::Thiscall);

// When the hold ends the new state is entered twice: once by the switch, once more here.
void NpcType11TetheredStateUpdate(X86Context& c, uint32_t self) {
  const uint32_t owner = N11StateOwner(self);
  // Tested before the clock, so an NPC that is out leaves for state 1 however much of the hold
  // remains.
  if ((uint32_t(core::kGetStateMask(c, owner)) & kStateOut) != 0) {
    N11(owner).stateMachine.requested = 1;
  } else if (state::GameTick < memory::Ref<NpcType11TetheredState>(self).endTick) {
    // Asking for state 4 again overwrites whatever other request was waiting, and the return skips
    // the switch below.
    N11(owner).stateMachine.requested = 4;
    return;
  } else {
    N11(owner).stateMachine.requested = 0;
  }
  kN11ApplyRequest(c, N11At(owner, &NpcType11::stateMachine));
  // Must follow the switch: `current` then names the new state, whose first table entry is called
  // below.
  const Npc11StateSwitch& m = N11(owner).stateMachine;
  CharSlot<void(uint32_t)>(c, memory::Load32(m.table + 4u * m.current), 0);
}
GUEST_ROUTINE(kNpcType11TetheredStateUpdateAt, NpcType11TetheredStateUpdate, guest::Thiscall);

// Uses the reaction blend and no flags, unlike the attack pack's idle below, which takes the
// attack blend and 0x803.
void NpcType11PlayIdleFromBasePack(X86Context& c, uint32_t self) {
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kNpc11BasePack, kNpc11IdleAnimation);
  animation::kAnimationPlayerPushBlended(c, N11Player(N11StateOwner(self)), item, kNpc11ReactionBlend(), 0);
}
GUEST_ROUTINE(kNpcType11PlayIdleFromBasePackAt, NpcType11PlayIdleFromBasePack, guest::Thiscall);

void NpcType11PlayIdleFromAttackPack(X86Context& c, uint32_t self) {
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kNpc11AttackPack, kNpc11IdleAnimation);
  animation::kAnimationPlayerPushBlended(c, N11Player(N11StateOwner(self)), item, kNpc11AttackBlend(), 0x803);
}
GUEST_ROUTINE(kNpcType11PlayIdleFromAttackPackAt, NpcType11PlayIdleFromAttackPack, guest::Thiscall);

// Steering comes first because it may pick another hero, and the handle is read afterwards. Unlike
// the walk, this turns straight to the target and not to a point of the route.
void NpcType11TrackTarget(X86Context& c, uint32_t self) {
  const uint32_t owner = N11StateOwner(self);
  NpcType11::SteerTowardsTarget(c, owner);
  const uint32_t t = N11HandleObject(c, N11At(owner, &NpcType11::target));
  if (t == 0) return;
  const math::Vec3f P = N11Position(c, owner), T = N11Position(c, t);
  // Equal positions would give a zero vector, which has no direction to normalise.
  if (P.x == T.x && P.y == T.y && P.z == T.z) return;
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  *d = {float(fpu::Round(c, double(T.x) - P.x)), float(fpu::Round(c, double(T.y) - P.y)),
        float(fpu::Round(c, double(T.z) - P.z))};
  math::kVec3fNormalize(c, d.address, d.address);
  const math::Vec3f v = *d;
  NpcType11::TurnTowardsDirection(c, owner, v.x, v.y, v.z, kNpc11IdleTurnRate());
}
GUEST_ROUTINE(kNpcType11TrackTargetAt, NpcType11TrackTarget, guest::Thiscall);

}  // namespace characters
