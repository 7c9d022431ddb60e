// NpcType03's lightning attack (state 5): the charge glows, the gliding aim point and the two
// jittered bolts that are traced and damage what they strike; and its collapse (state 6) and
// discharge (state 7).

#include <utility>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/characters/npc_type03.h"
#include "title/characters/npc_type03_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

// Each routine advances one character by one tick, working on its record through N3(self).
// EnterState5 stores the first aim, the target and unmeasured bolt lengths; RunState5 then takes
// its phase from stateFrames, moves the aim, and from frame 60 calls N3Bolt for each bolt in turn,
// passing on the flag by which the first can block the second. Bolt lengths stay in the record, so
// ticks without a trace still have one to draw with. RunState6 widens a ring by a global radius
// until it enters state 7, whose handler marks a region and throws sparks.
constexpr uint32_t kN3ScriptLightning = 0x1C88E4;
constexpr uint32_t kN3SparkEmitter = 0x454150;
constexpr uint32_t kN3RingEmitter = 0x4541A8;
constexpr uint32_t kN3RingSparkEmitter = 0x454200;
constexpr uint32_t kN3DischargeEmitter = 0x454258;
constexpr guest::EntryAddress<0xEF83F, guest::Cdecl, void(uint32_t position, float param)> kN3EffectPairRoutine;
constexpr uint32_t kN3BoltElements = 50;
constexpr uint32_t kN3BoltDamageKind = 0x40000000;

// Forms each component in double and rounds it to float through fpu::Round. The grouping of calls
// decides the low bits: Mul(Mul(side, r), jitter) rounds twice, so folding it into one product can
// change the result.
struct N3Math {
  const X86Context& c;
  float R(double v) const { return float(fpu::Round(c, v)); }
  math::Vec3f Add(const math::Vec3f& a, const math::Vec3f& b) const { return {R(double(a.x) + b.x), R(double(a.y) + b.y), R(double(a.z) + b.z)}; }
  math::Vec3f Sub(const math::Vec3f& a, const math::Vec3f& b) const { return {R(double(a.x) - b.x), R(double(a.y) - b.y), R(double(a.z) - b.z)}; }
  math::Vec3f Mul(const math::Vec3f& a, double k) const { return {R(a.x * k), R(a.y * k), R(a.z * k)}; }
};

// The vector at `at` normalised in place by the title's routine.
math::Vec3f N3Normalised(X86Context& c, guest::StackFrame& frame, const math::Vec3f& v) {
  auto a = frame.New<math::Vec3f>();
  auto r = frame.New<math::Vec3f>();
  *a = v;
  // The second cell only takes the routine's output argument; the value returned is what it leaves
  // in the first, so the input has to be this private copy.
  math::kVec3fNormalize(c, a.address, r.address);
  return *a;
}
double N3Length(X86Context& c, guest::StackFrame& frame, const math::Vec3f& v) {
  auto a = frame.New<math::Vec3f>();
  *a = v;
  return core::kVec3fLength(c, a.address);
}
float N3FloorBelow(X86Context& c, const math::Vec3f& p) {
  return float(core::kFloorHeightAtSimple(c, memory::Load32(kN3PatchListWord), p.x, p.y, p.z, N3F<0x1B4994>()));
}
math::Vec3f N3Node(X86Context& c, guest::StackFrame& frame, uint32_t self, int32_t node) {
  auto p = frame.New<math::Vec3f>();
  *p = {};
  components::kGetNodeWorldPosition(c, self, node, p.address);
  return *p;
}

// One bolt: measured, pulled back, traced on every seventh tick, jittered into its 50 lines
// and sparking at its end. Returns whether it struck with the amount that blocks the other.
bool N3Bolt(X86Context& c, uint32_t self, uint32_t k, const math::Vec3f& aim, const math::Vec3f& offset,
            const math::Vec3f& side, const math::Vec3f& up, bool struck) {
  const N3Math m{c};
  guest::StackFrame frame(c);
  const float sign = k == 0 ? N3F<0x1B3D70>() : N3F<0x1B47FC>();
  float NpcType03::*length = k == 0 ? &NpcType03::boltLength0 : &NpcType03::boltLength1;
  const math::Vec3f s = N3Node(c, frame, self, k == 0 ? 2 : 3);
  const math::Vec3f e = m.Add(aim, m.Mul(offset, sign));
  const float l = float(N3Length(c, frame, m.Sub(e, s)));
  const math::Vec3f dir = N3Normalised(c, frame, m.Sub(e, s));
  // Replaces the unmeasured mark set by EnterState5 on the first bolt tick, which need not be a
  // tracing tick. Later ticks keep the length of the last trace.
  if (N3(self).*length == N3F<0x1B47FC>()) N3(self).*length = l;
  const math::Vec3f hdir = N3Normalised(c, frame, {dir.x, dir.y, 0.0f});
  const math::Vec3f pulled = m.Sub(s, m.Mul(hdir, N3F<0x1B4994>()));
  const math::Vec3f toEnd = m.Sub(e, pulled);
  const float l2 = float(N3Length(c, frame, toEnd));
  const math::Vec3f d = N3Normalised(c, frame, toEnd);
  // Stops the trace short of the aim, but not below a minimum. With 3 and 1 at the two addresses,
  // a distance of 100 gives 97 and one of 3.5 gives 0.5, raised to 1; the negated test also raises
  // a NaN.
  float reach = m.R(double(l2) - N3F<0x1B3E48>());
  if (!(reach > N3F<0x1B7F50>())) reach = N3F<0x1B7F50>();

  if (state::GameTick.Get() % 7 == 0 && !struck) {
    auto hit = frame.New<uint32_t>();
    *hit = 0;
    const math::Vec3f move = m.Mul(d, reach);
    const float f = float(scene::kCastSegmentAgainstWorld(c, memory::Load32(kN3PatchListWord), pulled.x, pulled.y, pulled.z,
                                                    move.x, move.y, move.z, 1.0f, self, hit.address, 0, 0, 0, 0, 1));
    N3(self).*length = m.R(double(reach) * f);
    if (*hit == 0) {
      N3(self).*length = l;
    } else {
      const uint32_t object = *hit;
      const uint32_t w = CharMember(c, CharMember(c, object, kN3SlotStruckKind), 2);
      float amount;
      // Bit 0 of the word without high state bit 0x10 takes the first amount and leaves the other
      // bolt free; every other object takes the second amount and blocks the bolt still to come in
      // this tick.
      if ((w & 0x1) != 0 && (uint32_t(core::kGetStateMask(c, object) >> 32) & 0x10) == 0) {
        amount = N3F<0x1B5904>();
      } else {
        amount = N3F<0x1B7EFC>();
        struck = true;
      }
      mainloop::kApplyDamage(c, object, self, amount, amount, kN3BoltDamageKind, 0, 0, 0, 0);
      // Gives back the distance that was taken off the reach: 97 at a fraction of 0.5 is 48.5, and
      // with 3 added the bolt is 51.5 long.
      N3(self).*length = m.R(double(N3(self).*length) + N3F<0x1B3E48>());
    }
  }
  const math::Vec3f end = m.Add(pulled, m.Mul(d, N3(self).*length));

  const double jitter = N3F<0x1B4DF0>();
  const double one = N3F<0x1B3D70>();
  for (uint32_t i = 0; i < kN3BoltElements; ++i) {
    const uint32_t el = kN3BoltElements * k + i;
    // With `one` at 1, fractions 0.5 and 1.0 give r1 = 0 and r2 = 1, a shift along `up` alone. The
    // same shift goes to both ends, so the line stays parallel to the bolt. Each line draws two
    // fractions and then three integers; another order would hand the same random values to
    // different fields.
    const float r1 = m.R(m.R(2.0 * core::kNextRandomFloat(c, self)) - one);
    const float r2 = m.R(m.R(2.0 * core::kNextRandomFloat(c, self)) - one);
    const math::Vec3f j = m.Add(m.Mul(m.Mul(side, r1), jitter), m.Mul(m.Mul(up, r2), jitter));
    N3(self).boltStart[el] = m.Add(s, j);
    N3(self).boltEnd[el] = m.Add(end, j);
    N3(self).boltRed[el] = core::kNextRandom(c, self) & 15;
    N3(self).boltGreen[el] = core::kNextRandom(c, self) & 15;
    // The mask drops the sign before the remainder, so the value lies in 0 to 99 even for a
    // negative draw.
    N3(self).boltBlue[el] = int32_t((uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % 100);
  }

  if (state::GameTick.Get() % 16 != 0) {
    components::kAddSlotEntry(c, components::kGetSegmentEffectManager(c), kN3EffectPairRoutine, 0, 1.0f, end.x, end.y, end.z, 0);
    auto u = frame.New<math::Vec3f>();
    auto p = frame.New<math::Vec3f>();
    for (int i = 0; i < 10; ++i) {
      NpcType03::RandomUnitVector(c, u.address);
      const math::Vec3f uv = *u;
      const double spread = N3F<0x1B4B34>();
      *p = {m.R(end.x + m.R(uv.x * spread)), m.R(end.y + m.R(uv.y * spread)), end.z};
      script::kEmit(c, kN3SparkEmitter, p.address, kN3ZeroVector, 0.0f);
    }
  }
  return struck;
}

}  // namespace

// strikeFrom is left alone, since RunState5 fills it from strikeTo at frame 30, before its first
// use. boltTarget is kept so that a change of target can end the attack.
void NpcType03::EnterState5(X86Context& c, uint32_t self) {
  PlayLoopA(c, self);
  N3(self).stateFrames = 0;
  N3(self).state = 5;
  CharacterAIAddFlag10(c, self);
  CharacterStartNamedScript(c, self, kN3ScriptLightning);
  N3(self).strikeTo = N3Position(c, CharacterGetTarget(c, self));
  N3(self).strikeTo.z = N3FloorBelow(c, N3(self).strikeTo);
  N3(self).boltTarget = CharacterGetTarget(c, self);
  N3(self).boltLength0 = N3(self).boltLength1 = N3F<0x1B47FC>();
  CharacterSendTargetHeroSideways(c, self, N3F<0x1B4DF0>());
}
GUEST_ROUTINE(0x116E4E, NpcType03::EnterState5, guest::Thiscall);

// Sets the glows, finds this frame's aim, fires the bolts, turns the character and only then tests
// for the end, so from frame 60 on the frame that leaves the state has still fired.
void NpcType03::RunState5(X86Context& c, uint32_t self) {
  const N3Math m{c};
  guest::StackFrame frame(c);
  const int32_t h = N3(self).stateFrames;
  if (h < 60) {
    N3(self).glow13On = 1;
    // Remainders 0 to 9 spread over 0 to 255, as in 4 * 255 / 9 = 113. The other glow climbs to 59
    // * 170 / 60 = 167 and jumps to 255 at frame 60.
    N3(self).glow13Value = (h % 10) * 255 / 9;
    N3(self).glow23On = 1;
    N3(self).glow23Value = (h % 60) * 170 / 60;
  } else {
    N3(self).glow23On = 1;
    N3(self).glow23Value = 255;
  }
  auto aim = frame.New<math::Vec3f>();
  *aim = N3(self).strikeTo;
  if (h >= 30) {
    if (h % 30 == 0) {
      N3(self).strikeFrom = N3(self).strikeTo;
      const math::Vec3f p = N3Position(c, self);
      // Uses the outgoing strikeTo, so it must come before the new one is stored: the next aim is
      // the target's position pushed on in the direction from the character to the last aim.
      const math::Vec3f d = N3Normalised(c, frame, m.Sub(N3(self).strikeTo, p));
      const math::Vec3f t = N3Position(c, CharacterGetTarget(c, self));
      N3(self).strikeTo = m.Add(t, m.Mul(d, N3F<0x1B3E48>()));
      N3(self).strikeTo.z = N3FloorBelow(c, N3(self).strikeTo);
    }
    // With 1/30 at the address, frame 45 gives t = 0.5, halfway. Frame 60 gives t = 0 on a
    // strikeFrom that has just taken the old strikeTo, so the aim glides on without a jump.
    const float t = m.R(double(h % 30) * N3F<0x1B58B4>());
    const float rest = m.R(double(N3F<0x1B3D70>()) - t);
    *aim = m.Add(m.Mul(N3(self).strikeFrom, rest), m.Mul(N3(self).strikeTo, t));
  }
  if (h >= 60) {
    if (h == 60) {
      const math::Vec3f p = N3Position(c, self);
      const uint32_t sound = core::FindExpectedSample(c, "characters", kN3SoundPack, kN3BoltItem);
      N3(self).boltSound = audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f);
      script::kHoldSound(c, N3(self).boltSound);
    }
    N3(self).boltLinesOn = 1;
    const math::Vec3f p = N3Position(c, self);
    const math::Vec3f n = N3Normalised(c, frame, m.Sub(*aim, p));
    auto nv = frame.New<math::Vec3f>();
    auto sv = frame.New<math::Vec3f>();
    *nv = n;
    mainloop::kSideVector(c, sv.address, nv.address);
    const math::Vec3f side = *sv;
    // The cross product of side and n, each product rounded before the difference; n = (1, 0, 0)
    // and side = (0, -1, 0) give up = (0, 0, 1).
    const math::Vec3f up = {m.R(m.R(double(side.y) * n.z) - m.R(double(side.z) * n.y)),
                            m.R(m.R(double(side.z) * n.x) - m.R(double(side.x) * n.z)),
                            m.R(m.R(double(side.x) * n.y) - m.R(double(side.y) * n.x))};
    const math::Vec3f offset = m.Mul(side, N3F<0x1B49E0>());
    bool struck = false;
    for (uint32_t k = 0; k < 2; ++k) struck = N3Bolt(c, self, k, *aim, offset, side, up, struck);
  }
  CharacterTurnTowardsPoint(c, self, aim.address);
  if (CharacterAIModeBelow2(c, self)) {
    N3StopBoltSound(c, self);
    EnterState1(c, self);
    return;
  }
  if (N3(self).hitFlag != 0 || CharacterGetTarget(c, self) != N3(self).boltTarget) {
    N3StopBoltSound(c, self);
    CharacterSetAIFlag400000(c, self);
    EnterState1(c, self);
  }
}
GUEST_ROUTINE(0x1174E9, NpcType03::RunState5, guest::Thiscall);

void NpcType03::RunState6(X86Context& c, uint32_t self) {
  const N3Math m{c};
  // Runs before the wait check, so bit 0x200 is cleared on each frame of this state and state 7
  // begins without it.
  CharChangeMask(c, self, 0, 0x200, 0, 0);
  if (N3(self).stateFrames <= 175) return;
  guest::StackFrame frame(c);
  const int32_t chance =
      fpu::Truncate(fpu::Round(c, double(m.R(double(NpcType03CollapseRadius.Get()) * N3F<0x1B5958>())) * N3F<0x1B4A58>()));
  auto p = frame.New<math::Vec3f>();
  auto w = frame.New<math::Vec3f>();
  for (int i = 0; i < 100; ++i) {
    uint32_t a = uint16_t(core::kNextRandom(c, self));
    // Folds the two highest draws back into the range 0 to 0xFFFD: 0xFFFE becomes 0 and 0xFFFF
    // becomes 1.
    if (a > 0xFFFD) a -= 0xFFFE;
    const float s = float(math::kSinAngle16(c, int32_t(a)));
    const float k = float(math::kCosAngle16(c, int32_t(a)));
    const float r = NpcType03CollapseRadius.Get();
    *p = m.Add(N3Position(c, self), {m.R(double(k) * r), m.R(double(s) * r), m.R(double(r) * N3F<0x1B3D48>())});
    script::kEmit(c, kN3RingEmitter, p.address, kN3ZeroVector, 0.0f);
    *w = {m.R(double(k) * N3F<0x1B4A68>()), m.R(double(s) * N3F<0x1B4A68>()), 0.0f};
    if (kCharPercentChance(c, chance) != 0) script::kEmit(c, kN3RingSparkEmitter, p.address, w.address, 0.0f);
  }
  // One global radius, not a field of the record. A step of 8 against a limit of 20 gives rings at
  // 0, 8 and 16; 24 is over, and without the reset the next collapse would start from there.
  NpcType03CollapseRadius = m.R(double(NpcType03CollapseRadius.Get()) + N3F<0x1B4B34>());
  if (NpcType03CollapseRadius.Get() > N3F<0x1B5904>()) {
    NpcType03CollapseRadius = 0.0f;
    EnterState7(c, self);
  }
}
GUEST_ROUTINE(0x116F33, NpcType03::RunState6, guest::Thiscall);

void NpcType03::RunState7(X86Context& c, uint32_t self) {
  const N3Math m{c};
  guest::StackFrame frame(c);
  const math::Vec3f at = N3Position(c, self);
  // Both ends of the x range and the y bound are excluded. The bit is only set here, so leaving
  // the box does not clear it.
  if (at.x > N3F<0x1C88F4>() && at.x < N3F<0x1B616C>() && at.y > N3F<0x1BD138>()) CharChangeMask(c, self, 0x200, 0, 0, 0);
  if (kCharPercentChance(c, 15) != 0) {
    const uint32_t model = CharMember(c, CharMember(c, self, kCharSlotRender), 1);
    const int32_t n = core::kModelSectionEnd(c, model);
    // A model without sections has nothing to arc between.
    if (n > 0) {
      // The 16-bit cut and the unsigned remainder keep the index in 0 to n - 1: a draw of 0x10009
      // with 7 sections is 9 % 7 = 2. Both draws may pick the same section.
      const int32_t i1 = int32_t(uint32_t(uint16_t(core::kNextRandom(c, self))) % uint32_t(n));
      const int32_t i2 = int32_t(uint32_t(uint16_t(core::kNextRandom(c, self))) % uint32_t(n));
      auto q1 = frame.New<math::Vec3f>();
      auto q2 = frame.New<math::Vec3f>();
      *q1 = {};
      *q2 = {};
      const uint32_t part = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsModel);
      for (const auto& [index, out] : {std::pair{i1, q1.address}, std::pair{i2, q2.address}}) {
        const math::Vec3f own = N3Position(c, self);
        const int32_t heading = int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
        const float scale = float(CharSlot<double(uint32_t)>(c, self, kN3SlotScale));
        const uint32_t drawModel = CharMember(c, CharMember(c, self, kCharSlotRender), 1);
        core::kModelSectionPointPlaced(c, drawModel, part, own.x, own.y, own.z, heading, index, out, 0, 0, scale);
      }
      components::kAddSegment(c, components::kGetSegmentEffectManager(c), q1.address, q2.address, 7, 200, N3F<0x1B4A6C>(), N3F<0x1B4990>(),
                    255, 100, 120, 0);
      if (kCharPercentChance(c, 25) != 0) components::kEmitRandomEffectPair(c, q1.address, N3F<0x1B4FE8>());
    }
  }
  auto p = frame.New<math::Vec3f>();
  auto u = frame.New<math::Vec3f>();
  auto v = frame.New<math::Vec3f>();
  auto dir = frame.New<math::Vec3f>();
  for (int32_t node : {2, 3}) {
    *p = {};
    components::kGetNodeWorldPosition(c, self, node, p.address);
    RandomUnitVector(c, u.address);
    *v = m.Mul(*u, N3F<0x1B4990>());
    // The spark starts ahead of the node along the heading, while its velocity is the random
    // vector alone.
    camera::kDirectionFromAngle16(c, self, dir.address);
    *p = m.Add(*p, m.Mul(*dir, N3F<0x1C87B8>()));
    const float k = m.R(core::kNextRandomFloat(c, self) * N3F<0x1B7B24>());
    script::kEmit(c, kN3DischargeEmitter, p.address, v.address, k);
  }
}
GUEST_ROUTINE(0x1170BC, NpcType03::RunState7, guest::Thiscall);

}  // namespace characters
