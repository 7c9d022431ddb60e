// NpcType03's update step and its states 0 to 4: idle, engaged with its idle gesture,
// waiting, the two strikes and the close attack.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type03.h"
#include "title/characters/npc_type03_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

// The image's jump table of the state switch.
constexpr uint32_t kN3StateJumpTable = 0x118271;
// Update compares the state with this count as an unsigned number, so a negative state fails the
// test as well and the jump table is not read past entry 7.
constexpr uint32_t kN3StateCount = 8;
constexpr uint32_t kN3UpdateEmitter = 0x4540A0;
constexpr uint32_t kN3GestureEmitter = 0x4540F8;

constexpr uint32_t kN3ScriptClose = 0x1C88D4;
constexpr uint32_t kN3ScriptStrikeA = 0x1C83AC;
constexpr uint32_t kN3ScriptStrikeB = 0x1C87C0;
constexpr uint32_t kN3ScriptGestureA = 0x1C7E38;
constexpr uint32_t kN3ScriptGestureB = 0x1C7E28;

// The lunge's window and the frame that ends its lock, integers of the image.
constexpr guest::ImageConstant<int32_t, 0x1E6704> kN3LungeFirst;
constexpr guest::ImageConstant<int32_t, 0x1E6708> kN3LungeEnd;
constexpr guest::ImageConstant<int32_t, 0x1E6710> kN3LungeUnlock;

constexpr uint32_t kN3BehaviourMode = 8;
constexpr uint32_t kN3BehaviourSetMode = 6;

// Resets the frame counter along with the state. Update adds one before it runs a state, so a
// newly entered state sees stateFrames as 1 on its first step.
void N3Enter(uint32_t self, int32_t state) {
  N3(self).stateFrames = 0;
  N3(self).state = state;
}
bool N3InZone(X86Context& c, uint32_t self, float range) {
  return kN3QueryNearbyObjects(c, self, range, N3F<0x1B9568>(), N3F<0x1C87AC>(), N3F<0x1C87B0>());
}
// The node's world point and direction, the direction scaled, emitted from the point.
void N3EmitFromNode(X86Context& c, uint32_t self, int32_t node, float scale, uint32_t emitter) {
  guest::StackFrame frame(c);
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  *a = {};
  *b = {};
  components::kGetNodeWorldPoints(c, self, node, a.address, b.address);
  const math::Vec3f v = *b;
  *b = {float(fpu::Round(double(v.x) * scale)), float(fpu::Round(double(v.y) * scale)),
        float(fpu::Round(double(v.z) * scale))};
  script::kEmit(c, emitter, a.address, b.address, 0.0f);
}
void N3RunState(X86Context& c, uint32_t self, uint32_t state) {
  // The index is not checked here, so the caller must keep state below kN3StateCount. The switch
  // turns known table addresses into direct calls, and any other address is still called through
  // the guest.
  const uint32_t handler = memory::Load32(kN3StateJumpTable + 4 * state);
  switch (handler) {
    case 0x117E1A: NpcType03::RunState0(c, self); break;
    case 0x117E57: NpcType03::RunState1(c, self); break;
    case 0x11744E: NpcType03::RunState2(c, self); break;
    case 0x117466: NpcType03::RunState3(c, self); break;
    case 0x117490: NpcType03::RunState4(c, self); break;
    case 0x1174E9: NpcType03::RunState5(c, self); break;
    case 0x116F33: NpcType03::RunState6(c, self); break;
    case 0x1170BC: NpcType03::RunState7(c, self); break;
    default: guest::CallAt<guest::Thiscall, void(uint32_t)>(c, handler, self); break;
  }
}

}  // namespace

// Settles the behaviour mode and the forced changes to states 0 and 6 first, then advances the
// frame and runs the state that results. A forced change therefore takes effect in the same
// update.
void NpcType03::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  *v = {};
  const uint32_t motion = CharMember(c, self, kN3SlotMotion);
  CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, motion, 4, self, v.address);
  // Cleared ahead of the state step, so a flag set in an earlier update does not carry over and
  // has to be set again to stay on.
  N3(self).glow23On = N3(self).glow13On = N3(self).boltLinesOn = 0;

  const uint32_t parts = CharMember(c, self, kCharSlotParts);
  const uint32_t record = CharMember(c, CharMember(c, parts, kPartsTarget), kChannelRecord);
  auto h = frame.New<uint32_t>();
  // This local handle copy is released by kReleaseLinks on the last line. An early return added in
  // between would have to release it too.
  core::kCopyObjectHandle(c, h.address, CharMember(c, record, 5));

  const uint32_t behaviour = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsBehaviour);
  const uint32_t target = core::kObjectHandleGet(c, h.address);
  const uint32_t mode = CharMember(c, behaviour, kN3BehaviourMode);
  // State 6 takes the else branch whatever the target's byte holds. The mode bits are tested first
  // so that a mode already in force is not set again.
  if (N3(self).state != 6 && memory::Load8(target + 978) != 0) {
    if ((mode & 0x2) == 0) CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, kN3BehaviourSetMode, self, 2u);
  } else if ((mode & 0x1) == 0) {
    CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, kN3BehaviourSetMode, self, 1u);
  }
  // EnterState0 does not stop the bolt sound, so that happens here first; -1 means no sound is
  // held. The test for state 0 keeps the counter from being reset on every update while the target
  // is out.
  if ((uint32_t(core::kGetStateMask(c, target)) & kStateOut) != 0 && N3(self).state != 0) {
    if (N3(self).boltSound != -1) N3StopBoltSound(c, self);
    EnterState0(c, self);
  }
  // Comes after the target check, so state 6 wins when both apply. States 6 and 7 are excluded
  // because entering 6 again would restart its frame count.
  if ((uint32_t(core::kGetStateMask(c, self)) & 0x7) != 0 && N3(self).state != 6 && N3(self).state != 7) {
    EnterState6(c, self);
  }
  members::kUpdateFrame(c, self);
  N3(self).stateFrames += 1;
  const uint32_t state = uint32_t(N3(self).state);
  if (state < kN3StateCount) N3RunState(c, self, state);
  // Reads the state again because the step above may have changed it. Both nodes emit on every
  // fourth game tick.
  if (N3(self).state != 6 && N3(self).state != 7 && state::GameTick.Get() % 4 == 0) {
    for (int32_t node : {7, 8}) N3EmitFromNode(c, self, node, N3F<0x1B4A6C>(), kN3UpdateEmitter);
  }
  // Cleared after the state step, so a hit flagged before this update is still visible to that
  // step.
  N3(self).hitFlag = 0;
  math::kReleaseLinks(c, h.address);
}
GUEST_ROUTINE(0x117FDA, NpcType03::Update, guest::Thiscall);

void NpcType03::EnterState0(X86Context& c, uint32_t self) {
  PlayLoopA(c, self);
  N3Enter(self, 0);
  CharacterSetAIFlag400000(c, self);
}
GUEST_ROUTINE(0x116C4F, NpcType03::EnterState0, guest::Thiscall);

// States 2, 3 and 4 all return through here. Bit 39 is cleared before the target test, so it is
// also off when the call is diverted to state 2. In that case clearing flag 10 and ending the
// gesture wait until state 2 comes back here.
void NpcType03::EnterState1(X86Context& c, uint32_t self) {
  SetStateMaskBit39(c, self, 0);
  if (CharacterTargetInStates3To5(c, self)) {
    EnterState2(c, self);
    return;
  }
  N3Enter(self, 1);
  CharacterAIClearFlag10(c, self);
  // Puts gestureKind back to 0. A leftover 2 or 3 from a strike would match neither branch in
  // RunState1, and no idle gesture would start.
  EndGesture(c, self);
  // Drops an alert raised before this state, so RunState1 does not answer it with a strike on its
  // first step.
  N3(self).zoneAlert = 0;
  CharacterEngagePlayer(c, self, 3, 1);
}
GUEST_ROUTINE(0x1173CC, NpcType03::EnterState1, guest::Thiscall);

void NpcType03::EnterState2(X86Context& c, uint32_t self) {
  PlayLoopA(c, self);
  N3Enter(self, 2);
  CharacterSetTargetPlayer(c, self, 3);
}
GUEST_ROUTINE(0x116DB3, NpcType03::EnterState2, guest::Thiscall);

void NpcType03::EnterState3(X86Context& c, uint32_t self) {
  PlayLoopA(c, self);
  N3Enter(self, 3);
  CharacterAIAddFlag10(c, self);
  if (kCharPercentChance(c, 50) != 0) {
    BeginStrikeA(c, self);
  } else {
    BeginStrikeB(c, self);
  }
  // Set once the strike has begun. Strike B clears it at the unlock frame in LungeStep; otherwise
  // it stays set until EnterState1.
  SetStateMaskBit39(c, self, 1);
}
GUEST_ROUTINE(0x116DD8, NpcType03::EnterState3, guest::Thiscall);

void NpcType03::EnterState4(X86Context& c, uint32_t self) {
  PlayLoopA(c, self);
  N3Enter(self, 4);
  CharacterAIAddFlag10(c, self);
  CharacterStartNamedScript(c, self, kN3ScriptClose);
}
GUEST_ROUTINE(0x116E1E, NpcType03::EnterState4, guest::Thiscall);

// Unlike EnterState0, this stops a held bolt sound itself, so callers need not do it first.
void NpcType03::EnterState6(X86Context& c, uint32_t self) {
  StopLoops(c, self);
  if (N3(self).boltSound != -1) N3StopBoltSound(c, self);
  CharacterSetAIFlag400000(c, self);
  N3Enter(self, 6);
}
GUEST_ROUTINE(0x116EF8, NpcType03::EnterState6, guest::Thiscall);

void NpcType03::EnterState7(X86Context& c, uint32_t self) {
  CharacterSetAIFlag400000(c, self);
  N3Enter(self, 7);
}
GUEST_ROUTINE(0x1166D8, NpcType03::EnterState7, guest::Thiscall);

void NpcType03::BeginStrikeA(X86Context& c, uint32_t self) {
  N3(self).gestureKind = 2;
  CharacterStartNamedScript(c, self, kN3ScriptStrikeA);
  CharacterCheckPlayersInRange2(c, self, N3F<0x1E670C>(), N3F<0x1C87B8>());
}
GUEST_ROUTINE(0x1165C0, NpcType03::BeginStrikeA, guest::Thiscall);

// The value 3 in gestureKind is what makes RunState3 call LungeStep. The velocity is worked out
// once, from the facing angle at this moment, so later turning does not bend the lunge.
void NpcType03::BeginStrikeB(X86Context& c, uint32_t self) {
  N3(self).gestureKind = 3;
  CharacterStartNamedScript(c, self, kN3ScriptStrikeB);
  {
    guest::StackFrame frame(c);
    auto d = frame.New<math::Vec3f>();
    auto n = frame.New<math::Vec3f>();
    camera::kDirectionFromAngle16(c, self, d.address);
    math::kVec3fNormalize(c, d.address, n.address);
    const math::Vec3f u = *d;
    const double k = N3F<0x1C87B4>();
    N3(self).lungeVelocity = {float(fpu::Round(u.x * k)), float(fpu::Round(u.y * k)), float(fpu::Round(u.z * k))};
  }
  CharacterCheckPlayersInRange2(c, self, N3F<0x1E670C>(), N3F<0x1C87B8>());
}
GUEST_ROUTINE(0x1165F6, NpcType03::BeginStrikeB, guest::Thiscall);

void NpcType03::LungeStep(X86Context& c, uint32_t self) {
  const int32_t f = N3(self).stateFrames;
  // The first frame is included and the end frame is not: a window from 10 to 12 would move on
  // frames 10 and 11.
  if (kN3LungeFirst() <= f && f < kN3LungeEnd()) {
    core::kMoveWithCollision(c, self, N3Field(self, N3(self).lungeVelocity), 0, 0, 0, 0);
  }
  // An equality test is enough because the counter rises by one per update. A strike that ends
  // before this frame is unlocked by EnterState1 instead.
  if (N3(self).stateFrames == kN3LungeUnlock()) SetStateMaskBit39(c, self, 0);
}
GUEST_ROUTINE(0x11668E, NpcType03::LungeStep, guest::Thiscall);

// The clock gate comes before the chance rolls. When it opens, a gesture starts 40 percent of the
// time, which makes 20 percent for each of the two scripts.
void NpcType03::StartGesture(X86Context& c, uint32_t self) {
  if (!IsClockOnInterval(c, N3F<0x1B4990>())) return;
  if (kCharPercentChance(c, 40) == 0) return;
  PlayLoopB(c, self);
  N3(self).gestureKind = 1;
  const bool first = kCharPercentChance(c, 50) != 0;
  CharacterStartNamedScript(c, self, first ? kN3ScriptGestureA : kN3ScriptGestureB);
  // UpdateGesture reads this to pick the emitting node: 1 gives node 7, 0 gives node 8.
  N3(self).gestureVariant = first ? 1 : 0;
}
GUEST_ROUTINE(0x117421, NpcType03::StartGesture, guest::Thiscall);

void NpcType03::UpdateGesture(X86Context& c, uint32_t self) {
  CharacterTurnTowardsTarget(c, self);
  if (state::GameTick.Get() % 2 == 0) {
    N3EmitFromNode(c, self, N3(self).gestureVariant == 1 ? 7 : 8, N3F<0x1B4A68>(), kN3GestureEmitter);
  }
  // Ending the gesture returns gestureKind to 0, which lets RunState1 try for another one.
  if (CharacterAIModeBelow2(c, self)) EndGesture(c, self);
}
GUEST_ROUTINE(0x116CC7, NpcType03::UpdateGesture, guest::Thiscall);

void NpcType03::EndGesture(X86Context& c, uint32_t self) {
  PlayLoopC(c, self);
  N3(self).gestureKind = 0;
}
GUEST_ROUTINE(0x116C6E, NpcType03::EndGesture, guest::Thiscall);

void NpcType03::RunState0(X86Context& c, uint32_t self) {
  CharacterSetTargetPlayer(c, self, 3);
  const double d = CharacterDistanceToTarget(c, self);
  // The distance is to the target picked just above. State 1 leaves beyond the same limit, so at
  // exactly that distance neither state hands over to the other.
  if (CharacterTargetHasState8(c, self) && d < N3F<0x1E66FC>()) EnterState1(c, self);
}
GUEST_ROUTINE(0x117E1A, NpcType03::RunState0, guest::Thiscall);

// The gesture is stepped first, then the tests run in order of priority: waiting, losing the
// target, a zone alert, the target in the close zone, and last a timed attack from further off.
void NpcType03::RunState1(X86Context& c, uint32_t self) {
  if (N3(self).gestureKind == 0) {
    StartGesture(c, self);
  } else if (N3(self).gestureKind == 1) {
    UpdateGesture(c, self);
  }
  if (CharacterTargetInStates3To5(c, self)) {
    EnterState2(c, self);
    return;
  }
  const double d = CharacterDistanceToTarget(c, self);
  // Written as a negated comparison so that a distance that is not a number also counts as out of
  // range.
  if (!(d <= N3F<0x1E66FC>()) || !CharacterTargetHasState8(c, self)) {
    EnterState0(c, self);
    return;
  }
  if (N3(self).zoneAlert) {
    // The alert is used up even when the zone query finds nothing, in which case the ordinary
    // checks below still run.
    N3(self).zoneAlert = 0;
    if (N3InZone(c, self, N3F<0x1E66F8>())) {
      EnterState3(c, self);
      return;
    }
  }
  const float zone = float(fpu::Round(double(N3F<0x1E66F8>()) * N3F<0x1B7FA4>()));
  if (kN3IsTargetInZone(c, self, zone, N3F<0x1B9568>(), N3F<0x1C87AC>(), N3F<0x1C87B0>())) {
    // The 16-bit cast keeps the remainder between 0 and 99. A remainder of 17 picks state 4, 35
    // picks state 5 and 60 picks state 3, so the shares are about 20, 20 and 60 percent.
    const uint32_t r = uint32_t(uint16_t(core::kNextRandom(c, self))) % 100;
    if (r < 20) {
      EnterState4(c, self);
    } else if (r < 40) {
      EnterState5(c, self);
    } else {
      EnterState3(c, self);
    }
    return;
  }
  if (IsClockOnInterval(c, N3F<0x1B5918>())) {
    const int32_t a = CharacterFacingAngleToTarget(c, self);
    const double dd = CharacterDistanceToTarget(c, self);
    // The chance is rolled last, after angle and distance pass. With the second roll, states 4 and
    // 5 get 25 percent each; the strikes of state 3 are not offered here.
    if (a <= 179 && dd < N3F<0x1E6700>() && kCharPercentChance(c, 50) != 0) {
      if (kCharPercentChance(c, 50) != 0) {
        EnterState4(c, self);
      } else {
        EnterState5(c, self);
      }
    }
  }
}
GUEST_ROUTINE(0x117E57, NpcType03::RunState1, guest::Thiscall);

void NpcType03::RunState2(X86Context& c, uint32_t self) {
  if (!CharacterTargetInStates3To5(c, self)) EnterState1(c, self);
}
GUEST_ROUTINE(0x11744E, NpcType03::RunState2, guest::Thiscall);

void NpcType03::RunState3(X86Context& c, uint32_t self) {
  // Runs before the exit test, so the lunge still gets its step on the update that ends the state.
  // Strike A has gestureKind 2 and skips it.
  if (N3(self).gestureKind == 3) LungeStep(c, self);
  if (CharacterAIModeBelow2(c, self)) EnterState1(c, self);
}
GUEST_ROUTINE(0x117466, NpcType03::RunState3, guest::Thiscall);

void NpcType03::RunState4(X86Context& c, uint32_t self) {
  CharacterTurnTowardsTarget(c, self);
  // Acts on one frame, the thirtieth step of the state. If the AI mode drops below 2 sooner, the
  // state ends without either effect; on frame 30 itself the effect comes before the exit.
  if (N3(self).stateFrames == 30) {
    if (CharacterDistanceToTarget(c, self) > N3F<0x1E6714>()) {
      CharacterSendTargetHeroSideways(c, self, N3F<0x1B59A0>());
    } else {
      CharacterNotifyTargetedPlayers(c, self);
    }
  }
  if (CharacterAIModeBelow2(c, self)) EnterState1(c, self);
}
GUEST_ROUTINE(0x117490, NpcType03::RunState4, guest::Thiscall);

}  // namespace characters
