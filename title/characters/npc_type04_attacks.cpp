// NpcType04's heavy attacks on the heroes: the expanding shock ring (state 7), the charge and
// pursuit (state 8) and the pick-up-and-throw cycle (state 9).

#include "title/characters/npc_type04.h"
#include "title/characters/npc_type04_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

// Runs three heavy attacks as timelines, one call per frame, with actions tied to frame numbers.
// RunState7 grows a ring until it reaches its limit and damages each hero at most once; RunState8
// decides at frame 100 between that ring and a pursuit; RunState9 creates an object at the hand,
// carries it, throws it and may start over. Each ends by asking ChooseAttack for the next move or
// by entering another state, and clears the glow on the way out of its attack. The ring's radius
// and hit bytes are globals that must be reset on its first frame.
constexpr guest::Entry<0x453C2, guest::Cdecl, void(float strength, int32_t flag)> kN4RumbleAllPlayers;

GUEST_GLOBAL(float, NpcType04RingRadius, 0x454760);
constexpr uint32_t kN4RingHit = 0x454764;  // one byte per player
constexpr uint32_t kN4RingTemplate = 0x454600;
constexpr uint32_t kN4HandBurstA = 0x4544F8;
constexpr uint32_t kN4HandBurstB = 0x454550;
constexpr uint32_t kN4ThrowSoundItem = 0x1C8B60;
constexpr uint32_t kN4ThrowObjectType = 0x1C4844;
constexpr uint32_t kN4AttacksScriptTaunt = 0x1C8944;
constexpr uint32_t kN4AttacksScriptMiss = 0x1C8B4C;
constexpr uint32_t kN4AttacksScriptThrow = 0x1C89D0;
constexpr uint32_t kN4RingDamageKind = 0x10000000;
constexpr uint32_t kN4Thrown = 248;
// One unit short of a quarter of the 0x10000-unit circle. It is subtracted from the character's
// heading, so the carried object stays turned sideways to it.
constexpr int32_t kN4CarryTurn = 0x3FFF;

math::Vec3f N4Normalised(X86Context& c, guest::StackFrame& frame, const math::Vec3f& v) {
  auto a = frame.New<math::Vec3f>();
  auto r = frame.New<math::Vec3f>();
  *a = v;
  // The vector is normalised in place and the second output is not used. Both temporaries come
  // from the caller's frame, so the caller's vector is left unchanged.
  math::kVec3fNormalize(c, a.address, r.address);
  return *a;
}
// The target the character's AI tracks, through a copy of its handle.
uint32_t N4TargetHandleCopy(X86Context& c, guest::StackFrame& frame, uint32_t self) {
  const uint32_t record = CharMember(c, CharMember(c, CharMember(c, self, kCharSlotParts), kPartsTarget), kChannelRecord);
  auto h = frame.New<uint32_t>();
  // The copy is a handle of its own: the caller has to pass it to kReleaseLinks when done, as
  // RunState9 does on both of its uses.
  core::kCopyObjectHandle(c, h.address, CharMember(c, record, 5));
  return h.address;
}

}  // namespace

void NpcType04::RunState7(X86Context& c, uint32_t self) {
  const N4Math m{c};
  const int32_t n = N4(self).stateFrames;
  if (n == 1) {
    // Clearing both bytes lets the new ring hit each player once. Resetting the radius with them
    // also stops the finished radius of an earlier ring from ending this state before frame 40.
    memory::Store8(kN4RingHit, 0);
    memory::Store8(kN4RingHit + 1, 0);
    NpcType04RingRadius = 0.0f;
  }
  if (n == 20) NotifyPlayersInRange(c, self, N3F<0x1C581C>());
  if (n == 40) kN4RumbleAllPlayers(c, N3F<0x1B4FE8>(), 1);
  // The limit is tested before the step is added, so the last ring drawn can be slightly larger
  // than the limit.
  if (n >= 40 && NpcType04RingRadius.Get() < N3F<0x1B589C>()) {
    const float r = m.R(double(NpcType04RingRadius.Get()) + N3F<0x1B8534>());
    NpcType04RingRadius = r;
    guest::StackFrame frame(c);
    auto dir = frame.New<math::Vec3f>();
    camera::kDirectionFromAngle16(c, self, dir.address);
    const math::Vec3f f = N4Normalised(c, frame, *dir);
    const math::Vec3f p = N3Position(c, self);
    const double k = N3F<0x1B7F50>();
    // The centre lies a fixed distance ahead of the character and is raised by a constant; the
    // same centre serves the particles and the hit test.
    const math::Vec3f centre = {m.R(p.x + m.R(f.x * k)), m.R(p.y + m.R(f.y * k)),
                                m.R(m.R(p.z + m.R(f.z * k)) + N3F<0x1B49F4>())};
    auto point = frame.New<math::Vec3f>();
    // Places 66 particles at angles 0, 1000 and so on to 65000. The last gap, from 65000 to the
    // full circle at 65536, is only 536 units.
    for (int32_t a = 0; a <= 0xFFFD; a += 1000) {
      const double cs = math::kCosAngle16(c, a);
      const double sn = math::kSinAngle16(c, a);
      *point = {m.R(centre.x + m.R(r * cs)), m.R(centre.y + m.R(r * sn)),
                m.R(centre.z + m.R(double(r) * N3F<0x1B3D48>()))};
      script::kEmit(c, kN4RingTemplate, point.address, kN3ZeroVector, 0.0f);
    }
    auto at = frame.New<math::Vec3f>();
    *at = centre;
    for (uint32_t i = 0; i < 2; ++i) {
      // A player slot without a hero has nothing to hit.
      const uint32_t hero = PlayerHero(i);
      if (hero == 0) continue;
      const double d = core::kDistance2D(c, at.address, CharMember(c, hero, kCharSlotPosition));
      // Height of the hero over the centre, less the constant that raised it. Only an upper bound
      // is tested, so being high up avoids the hit but being low does not.
      const float z = m.R(m.R(double(N3Position(c, hero).z) - centre.z) - N3F<0x1B49F4>());
      // The whole disc counts, not just its edge. A hero who is too high is not marked, so coming
      // down inside the ring on a later frame still hurts.
      if (d <= r && memory::Load8(kN4RingHit + i) == 0 && z <= N3F<0x1B3E48>()) {
        mainloop::kApplyDamage(c, hero, self, N3F<0x1C8918>(), N3F<0x1C8918>(), kN4RingDamageKind, 0, 0, 0, 0);
        memory::Store8(kN4RingHit + i, 1);
      }
    }
    // The handover below therefore waits for a frame on which the ring no longer grows.
    return;
  }
  if (NpcType04RingRadius.Get() >= N3F<0x1B589C>() && CharacterAIModeBelow2(c, self)) {
    // The radius stays at its final size, so this test repeats on later frames until the AI mode
    // has dropped below 2.
    ChooseAttack(c, self);
    N4(self).glowAlpha = 0;
    N4(self).glowOn = 0;
  }
}
GUEST_ROUTINE(0x11A658, NpcType04::RunState7, guest::Thiscall);

// The branches form one chain, so at most one acts per frame. Frame 200 takes precedence over the
// contact test while a pursuit is armed.
void NpcType04::RunState8(X86Context& c, uint32_t self) {
  const double d = CharacterDistanceToTarget(c, self);
  const int32_t n = N4(self).stateFrames;
  if (n == 100) {
    if (d <= N4CloseRange()) {
      N4(self).glowOn = 0;
      EnterState7(c, self);
    } else {
      CharacterEngagePlayer(c, self, 3, 0);
      CharacterSetGoalValueA(c, self, N3F<0x1BD8E4>());
      N4(self).pursuitArmed = 1;
    }
  } else if (n == 200 && N4(self).pursuitArmed != 0) {
    // The pursuit has now lasted 100 frames, from 100 to 200, without meeting its end condition,
    // and is given up.
    CharacterStartNamedScript(c, self, kN4AttacksScriptTaunt);
    N4(self).pursuitArmed = 0;
    N4(self).glowOn = 0;
  } else if (d <= N3F<0x1B7AD0>() && N4(self).pursuitArmed != 0) {
    const uint32_t t = CharacterGetTarget(c, self);
    // The state mask has 64 bits; shifting by 32 and testing 0x8 looks at bit 35.
    if (((core::kGetStateMask(c, t) >> 32) & 0x8) != 0) {
      CharacterStartNamedScript(c, self, memory::Load8(t + 978) == 0 ? kN4AttacksScriptMiss : kN4AttacksScriptTaunt);
      // Disarming opens the last branch, which waits for the AI mode to drop below 2 before it
      // chooses again.
      N4(self).pursuitArmed = 0;
      N4(self).glowOn = 0;
    }
  } else if (CharacterAIModeBelow2(c, self) && N4(self).pursuitArmed == 0) {
    // Needs no earlier pursuit: it can also run before frame 100 when the AI mode is already below
    // 2.
    ChooseAttack(c, self);
  }
}
GUEST_ROUTINE(0x11A8E5, NpcType04::RunState8, guest::Thiscall);

// One cycle by throwFrames: effect and sound at 35, object created at 37, carried from 38, thrown
// at 77, and at 120 the decision whether to repeat.
void NpcType04::RunState9(X86Context& c, uint32_t self) {
  const N4Math m{c};
  guest::StackFrame frame(c);
  N4(self).throwFrames += 1;
  if (N4(self).throwFrames == 120) {
    const uint32_t h = N4TargetHandleCopy(c, frame, self);
    const uint32_t t = core::kObjectHandleGet(c, h);
    bool repeat = false;
    if ((uint32_t(core::kGetStateMask(c, t)) & kStateOut) != 0) {
      N4(self).glowOn = 0;
      ChooseAttack(c, self);
      N4(self).throwCount = 0;
    } else {
      const int32_t before = N4(self).throwCount;
      N4(self).throwCount = before + 1;
      // The old count is tested. Decisions that find 0, 1 and 2 allow another throw and the one
      // that finds 3 stops, which makes four throws in all.
      if (before == 3) {
        ChooseAttack(c, self);
        N4(self).glowOn = 0;
        N4(self).throwCount = 0;
      } else {
        // Reset before the range test, so the next cycle counts from 1 on the following frame.
        N4(self).throwFrames = 0;
        if (CharacterDistanceToTarget(c, self) <= N4CloseRange()) {
          EnterState4(c, self);
          N4(self).glowOn = 0;
          N4(self).throwCount = 0;
        } else {
          CharacterStartNamedScript(c, self, kN4AttacksScriptThrow);
          // Falls through to the hand code below with throwFrames at 0, where none of the frame
          // tests match.
          repeat = true;
        }
      }
    }
    // Every outcome of the decision comes through here, so the copied handle is released before
    // the return.
    math::kReleaseLinks(c, h);
    if (!repeat) return;
  } else if (N4(self).throwFrames >= 122) {
    // Catches a counter that ran past the decision at 120 without being reset.
    ChooseAttack(c, self);
    N4(self).throwCount = 0;
    N4(self).glowOn = 0;
    return;
  }

  auto p = frame.New<math::Vec3f>();
  auto a = frame.New<math::Vec3f>();
  *p = {};
  *a = {};
  components::kGetNodeWorldPoints(c, self, 0, p.address, a.address);
  const math::Vec3f dirA = N4Normalised(c, frame, *a);
  const math::Vec3f hand = *p;
  const int32_t n = N4(self).throwFrames;
  const double reach = N3F<0x1B49F4>();
  auto s = frame.New<math::Vec3f>();
  *s = {m.R(hand.x + m.R(dirA.x * reach)), m.R(hand.y + m.R(dirA.y * reach)), m.R(hand.z + m.R(dirA.z * reach))};
  if (n == 35) {
    kN4SpawnEffectBurst(c, hand.x, hand.y, hand.z, N3F<0x1B4944>(), 0, kN4HandBurstA, kN4HandBurstB, 0.0f);
    const uint32_t item = core::FindExpectedSample(c, "characters", 0x1C891C, kN4ThrowSoundItem);
    audio::kPlaySoundAtAt6C759(c, item, hand.x, hand.y, hand.z, 1.0f);
  }
  const int32_t heading = int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
  if (n == 37) {
    const math::Vec3f at = *s;
    const uint32_t o = world::kWorldInvokeEventHook(c, kN4ThrowObjectType, at.x, at.y, at.z, heading - kN4CarryTurn, 0);
    // Without a hook nothing is picked up and the handle stays empty.
    if (o != 0) {
      CharChangeMask(c, o, 0, 0, 0x810, 0);
      math::kObjectHandleSet(c, N4Field(self, N4(self).carried), o);
      // Besides the handle, the object is put on the carriedLinks list, which Destroy releases.
      core::kLinkPair(c, N4Field(self, N4(self).carriedLinks), o + 32, o);
    }
  }
  // Covers 40 frames with both ends included. On frame 77 the object is thus moved to the current
  // holding point before it is launched from there.
  if (n >= 38 && n <= 77) {
    const uint32_t o = core::kObjectHandleGet(c, N4Field(self, N4(self).carried));
    CharSlot<void(uint32_t, uint32_t)>(c, o, kCharSlotSetPosition, s.address);
    CharSlot<void(uint32_t, int32_t)>(c, o, kCharSlotSetHeading, heading - kN4CarryTurn);
  }
  if (n == 77) {
    const uint32_t h = N4TargetHandleCopy(c, frame, self);
    const math::Vec3f q = N3Position(c, core::kObjectHandleGet(c, h));
    const math::Vec3f sv = *s;
    const math::Vec3f d = N4Normalised(c, frame, {m.R(double(q.x) - sv.x), m.R(double(q.y) - sv.y), m.R(double(q.z) - sv.z)});
    // Aims straight at the target only if the character nearly faces it; otherwise the object
    // flies along the node's direction, so a target that got round to the side can be missed.
    math::Vec3f v = CharacterFacingAngleToTarget(c, self) < 10 ? d : dirA;
    const uint32_t t = CharacterGetTarget(c, self);
    if (((core::kGetStateMask(c, t) >> 32) & 0x8) != 0 && memory::Load8(t + 978) != 0) {
      const double k = N3F<0x1B4944>();
      // For a target in this condition the direction is rescaled and given extra height before the
      // speed is applied.
      v = {m.R(v.x * k), m.R(v.y * k), m.R(m.R(v.z * k) + N3F<0x1B4990>())};
    }
    const double sp = N3F<0x1B8498>();
    // The lift is added before the multiplication, so it grows with the speed: z becomes (v.z +
    // lift) * sp, not v.z * sp + lift.
    auto w = frame.New<math::Vec3f>();
    *w = {m.R(v.x * sp), m.R(v.y * sp), m.R(m.R(double(v.z) + N3F<0x1B4A24>()) * sp)};
    const uint32_t o = core::kObjectHandleGet(c, N4Field(self, N4(self).carried));
    CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, CharMember(c, o, kN3SlotMotion), 4, o, w.address);
    memory::Store8(o + kN4Thrown, 1);
    CharacterNotifyTargetedPlayers(c, self);
    math::kReleaseLinks(c, h);
  }
}
GUEST_ROUTINE(0x11A9EA, NpcType04::RunState9, guest::Thiscall);

}  // namespace characters
