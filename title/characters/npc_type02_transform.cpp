// NpcType02's transformation: a fixed 1050-frame sequence of lightning, particle rings, a
// collapsing vortex, sounds and rumble, ending in the second form.

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

// The frame marks in table order, with their values.
constexpr uint32_t kN2MarkAt[9] = {0x454088, 0x454084, 0x454080, 0x45407C, 0x454078,
                                   0x454074, 0x454070, 0x45406C, 0x454068};
constexpr int32_t kN2MarkValue[9] = {120, 180, 300, 480, 540, 840, 960, 1020, 1050};
// One index serves both tables and the guard bits, so the tables and this enum must keep the same
// order. Index 4, for example, means value 540 at 0x454078 under guard bit 0x10.
enum N2MarkIndex { kN2MarkSparksFrom, kN2MarkRingFrom, kN2MarkSparksTo, kN2MarkLightningFrom, kN2MarkVortexFrom, kN2MarkRampFrom, kN2MarkEightFrom, kN2MarkWhiteAt, kN2MarkDoneAt };

constexpr uint32_t kN2ScriptTransform = 0x1C8738;
constexpr uint32_t kN2ScriptIdle = 0x1C7E50;
constexpr uint32_t kN2PackBlast = 0x1B47DC;
constexpr uint32_t kN2PackFirst = 0x1C83D4;
constexpr uint32_t kN2PackSecond = 0x1C85A0;
// The Word constants are addresses of words that hold a string address, so they go through Load32
// at the time of use. The Pack constants are passed on as they are.
constexpr uint32_t kN2LoopPackWord = 0x1E6678;
constexpr uint32_t kN2LoopSoundWord = 0x1E6660;
constexpr uint32_t kN2BlastSoundWordA = 0x1E66C8;
constexpr uint32_t kN2BlastSoundWordB = 0x1E66CC;
constexpr uint32_t kN2SparkParticles = 0x453C30;
constexpr uint32_t kN2VortexParticles = 0x453C88;
constexpr uint32_t kN2EightParticles = 0x453D38;
// These two routines are not called here. Their addresses go to N2Delayed, which queues them with
// a value and a point.
constexpr guest::EntryAddress<0xEF83F, guest::Cdecl, void(uint32_t position, float param)> kN2EffectPair;
constexpr guest::EntryAddress<0x110B6E, guest::Cdecl, void(uint32_t position, float param)> kN2EffectBurstRoutine;
constexpr uint32_t kN2CompanionType = 0x1C8344;
constexpr uint32_t kN2LastCreatedCharacter = 0x453A68;
constexpr uint32_t kN2ViewObjectWord = 0x2C2FA4;

// Fills the mark's word on its first use and sets its guard bit, then reads the word back. Later
// calls skip the store, so a word changed in memory after that is what the sequence follows, not
// the constant.
int32_t N2Mark(N2MarkIndex m) {
  if ((NpcType02TransformGuards.Get() & (1u << m)) == 0) {
    NpcType02TransformGuards = NpcType02TransformGuards.Get() | (1u << m);
    memory::Store32(kN2MarkAt[m], uint32_t(kN2MarkValue[m]));
  }
  return int32_t(memory::Load32(kN2MarkAt[m]));
}

// The cut to 16 bits keeps the result in 0 to 65535, so the remainders taken from it are never
// negative and can serve as indexes and percentages.
int32_t N2Random(X86Context& c, uint32_t self) { return int32_t(uint16_t(core::kNextRandom(c, self))); }

// Returns a copy, so callers can raise p.z to aim an effect without moving the character.
math::Vec3f N2Position(X86Context& c, uint32_t self) {
  return memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
}

// The world point of model section n.
void N2SectionPoint(X86Context& c, uint32_t self, int32_t n, uint32_t out) {
  // The point comes back through out, which must be a guest address with room for three floats.
  memory::Ref<math::Vec3f>(out) = {0.0f, 0.0f, 0.0f};
  const uint32_t skeleton = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsModel);
  const uint32_t render = CharMember(c, self, kCharSlotRender);
  const math::Vec3f p = N2Position(c, self);
  const float scale = float(CharSlot<double(uint32_t)>(c, self, 15));
  const uint32_t pose = CharMember(c, skeleton, 10);
  const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
  const uint32_t model = CharMember(c, render, 1);
  core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, heading, n, out, 0, 0, scale);
}

void N2Segment(X86Context& c, uint32_t a, uint32_t b, uint32_t lifetime, uint32_t width, float param) {
  components::kAddSegment(c, components::kGetSegmentEffectManager(c), a, b, lifetime, width, param, N1F<0x1B4990>(), 255, 100, 120, 0);
}

void N2Delayed(X86Context& c, uint32_t routine, int32_t delay, float value, const math::Vec3f& at) {
  components::kAddSlotEntry(c, components::kGetSegmentEffectManager(c), routine, delay, value, at.x, at.y, at.z, 0);
}

void N2Tint(X86Context& c, uint32_t self, uint32_t colour) {
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotRender), 10, colour);
}

// The sum is formed in double, put through fpu::Round and only then narrowed to float. Regrouping
// a chain of these calls can change the low bits of a result, so keep the order of operations.
float N2Add(X86Context& c, double a, double b) { return float(fpu::Round(c, a + b)); }
float N2Mul(X86Context& c, double a, double b) { return float(fpu::Round(c, a * b)); }

// Each call emits 100 particles: 50 random angles, each used on both sides of the raised centre.
// Only x and y are mirrored; z gets the same offset on both sides. q and v are scratch vectors in
// guest memory, overwritten for each particle.
void N2Sparks(X86Context& c, uint32_t self, uint32_t q, uint32_t v) {
  math::Vec3f p = N2Position(c, self);
  p.z = N2Add(c, p.z, N2(self).value1340);
  if (kCharPercentChance(c, 50) != 0) audio::kPlaySoundByNameAt(c, kN2PackBlast, 0x1B8094, p.x, p.y, p.z, 1.0f);
  const double f = N1F<0x1B58B0>();
  for (int32_t k = 0; k < 50; ++k) {
    const int32_t a = components::kRandomIntInRange(c, -0xFFFE, 0xFFFE);
    const double cs = math::kCosAngle16(c, a), sn = math::kSinAngle16(c, a);
    const float fc = float(fpu::Round(c, f * cs)), fs = float(fpu::Round(c, f * sn));
    for (int side : {1, -1}) {
      math::Vec3f& at = memory::Ref<math::Vec3f>(q);
      at = {N2Add(c, p.x, side * fc), N2Add(c, p.y, side * fs), N2Add(c, p.z, fs)};
      // Taken from the rounded point rather than from fc and fs, so the vector is exactly what
      // separates the emitted point from the centre, after float rounding.
      memory::Ref<math::Vec3f>(v) = {N2Add(c, at.x, -double(p.x)), N2Add(c, at.y, -double(p.y)), N2Add(c, at.z, -double(p.z))};
      script::kEmit(c, kN2SparkParticles, q, v, 0.0f);
    }
  }
}

}  // namespace

// Runs once per frame and picks its steps from stateTimer, which it reads but does not advance.
// Several steps test for equality with a mark, so the timer must pass through every value: a
// skipped 540 would leave the loop sound unstarted, and a skipped 1050 would leave the state
// without its ending.
void NpcType02::StateTransform(X86Context& c, uint32_t self) {
  const int32_t t = N2(self).stateTimer;
  const int32_t sparksFrom = N2Mark(kN2MarkSparksFrom), ringFrom = N2Mark(kN2MarkRingFrom), sparksTo = N2Mark(kN2MarkSparksTo);
  const int32_t lightningFrom = N2Mark(kN2MarkLightningFrom), vortexFrom = N2Mark(kN2MarkVortexFrom), rampFrom = N2Mark(kN2MarkRampFrom);
  const int32_t eightFrom = N2Mark(kN2MarkEightFrom), whiteAt = N2Mark(kN2MarkWhiteAt), doneAt = N2Mark(kN2MarkDoneAt);
  guest::StackFrame frame(c);
  // The routines called below take vectors by guest address, so these live on the guest stack. v1
  // and v2 are shared by all the steps, and each step must fill them again before use.
  const uint32_t ring = frame.Alloc(4 * 12);
  const uint32_t v1 = frame.Alloc(12), v2 = frame.Alloc(12);
  if (t == 1) {
    kCharacterSetTargetPlayer(c, self, -1);
    kCharacterStartNamedScript(c, self, kN2ScriptTransform);
  }
  // The timer test comes first, so no random number is drawn for this step up to frame 480. From
  // 481 on, a hit links two random pairs of body sections, with lifetimes of 20 to 49.
  if (t > lightningFrom && N2Random(c, self) % 100 < 5) {
    for (int k = 0; k < 2; ++k) {
      const int32_t n1 = N2Random(c, self) % 60;
      const int32_t n2 = N2Random(c, self) % 60;
      N2SectionPoint(c, self, n1, v1);
      N2SectionPoint(c, self, n2, v2);
      N2Segment(c, v1, v2, uint32_t(N2Random(c, self) % 30 + 20), 150, N1F<0x1B4A68>());
      if (N2Random(c, self) % 100 < 20) N2Delayed(c, kN2EffectPair, 0, N1F<0x1B58B0>(), memory::Ref<math::Vec3f>(v1));
    }
  }
  if (t > sparksFrom && t < sparksTo && N2Random(c, self) % 100 < 8) N2Sparks(c, self, v1, v2);
  if (t == ringFrom) {
    // An empty slot or a hero whose mask has a kStateOut bit is skipped before its state word is
    // read. Of the rest, only a hero in state 17 is asked to go to state 0.
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t hero = PlayerHero(i);
      if (hero == 0 || (uint32_t(core::kGetStateMask(c, hero)) & kStateOut) != 0) continue;
      if (memory::Load32(hero + kHeroStateOffset) == 17) components::kRequestState(c, hero, 0);
    }
    math::Vec3f& p = memory::Ref<math::Vec3f>(v1);
    p = N2Position(c, self);
    p.z = N2Add(c, p.z, N1F<0x1B49F4>());
    camera::kViewStateStartTurnAround(c, memory::Load32(kN2ViewObjectWord), v1, N1F<0x1B4E0C>(), N1F<0x1B4A78>(), 80);
  }
  if (t > ringFrom && t < doneAt) {
    const math::Vec3f p = N2Position(c, self);
    // Growth is measured against the lightning mark: frame 240 gives 240 / 480 = 0.5. The cap then
    // holds the ring's size and speed steady.
    float f = float(double(t) / double(lightningFrom));
    if (f > N1F<0x1B3D70>()) f = N1F<0x1B3D70>();
    const float h = N2Add(c, N2(self).value1340, p.z);
    const float r = N2Mul(c, f, N1F<0x1B4A58>());
    // The spin is kept in a global, so it carries over from frame to frame and is shared by every
    // character running this state. It restarts at zero once it passes its limit.
    float spin = N2Add(c, N2Add(c, N2Mul(c, f, N1F<0x1B49FC>()), N1F<0x1B3D70>()), NpcType02TransformSpin.Get());
    if (spin > N1F<0x1BA3A8>()) spin = 0.0f;
    NpcType02TransformSpin = spin;
    const int32_t a0 = fpu::Truncate(fpu::Round(c, double(spin) * 500.0));
    const float z = N2Add(c, N2Mul(c, f, N1F<0x1B3D48>()), h);
    for (int32_t k = 0; k < 4; ++k) {
      // The four points get offsets 0, 0x3FFF, 0x7FFE and 0xBFFD from the common angle.
      const int32_t a = a0 + k * 0x3FFF;
      memory::Ref<math::Vec3f>(ring + 12 * uint32_t(k)) = {N2Add(c, p.x, fpu::Round(c, r * math::kCosAngle16(c, a))),
                                                          N2Add(c, p.y, fpu::Round(c, r * math::kSinAngle16(c, a))), z};
      script::kEmit(c, kN2SparkParticles, ring + 12 * uint32_t(k), kNpcZeroVector, 0.0f);
    }
    if (N2Random(c, self) % 100 < 20) {
      // The two picks are independent, so i and j can name the same point. Either way six extra
      // particles are emitted, three for each pick.
      const uint32_t i = uint32_t(N2Random(c, self) & 3), j = uint32_t(N2Random(c, self) & 3);
      N2Segment(c, ring + 12 * i, ring + 12 * j, 5, 100, N1F<0x1B4FE8>());
      for (int k = 0; k < 3; ++k) {
        script::kEmit(c, kN2SparkParticles, ring + 12 * i, kNpcZeroVector, 0.0f);
        script::kEmit(c, kN2SparkParticles, ring + 12 * j, kNpcZeroVector, 0.0f);
      }
    }
    if (t > lightningFrom && N2Random(c, self) % 100 < 20) {
      // The colour follows the parity of the game tick, so hits on odd and even ticks differ. A
      // tint set here is not undone by this step; the next one set in the sequence is the white at
      // frame 1020.
      N2Tint(c, self, (state::GameTick.Get() & 1) != 0 ? 0x646464u : 0u);
      const int32_t m = N2Random(c, self) % 3 + 1;
      for (int32_t k = 0; k < m; ++k) {
        const uint32_t i = uint32_t(N2Random(c, self) & 3);
        const int32_t n = N2Random(c, self) % 60;
        N2SectionPoint(c, self, n, v1);
        N2Segment(c, ring + 12 * i, v1, 5, 150, N1F<0x1B4FE8>());
        if (N2Random(c, self) % 100 < 20) {
          const math::Vec3f v = memory::Ref<math::Vec3f>(v1);
          N2Delayed(c, kN2EffectPair, 0, N1F<0x1B58B0>(), v);
          audio::kPlaySoundByNameAt(c, kN2PackFirst, 0x1C8724, v.x, v.y, v.z, 1.0f);
        }
      }
    }
  }
  if (t >= vortexFrom) {
    if (t == vortexFrom) {
      const uint32_t sound =
          core::FindExpectedSample(c, "characters", memory::Load32(kN2LoopPackWord), memory::Load32(kN2LoopSoundWord));
      // The handle is kept in the character because the sound is stopped 480 frames later, at the
      // white mark.
      N2(self).loopSoundHandle = script::kPlaySound(c, sound, self, 1.0f);
      script::kHoldSound(c, N2(self).loopSoundHandle);
    }
    // The inner radius shrinks by a fixed amount each frame and is stored back, so the collapse
    // continues from frame to frame and rests at zero.
    float radius = N2Add(c, N2(self).value1332, -double(N1F<0x1B4A0C>()));
    if (radius < 0.0f) radius = 0.0f;
    N2(self).value1332 = radius;
    math::Vec3f p = N2Position(c, self);
    p.z = N2Add(c, p.z, N2(self).value1340);
    float r = radius;
    const int32_t tick = state::GameTick.Get();
    // Runs 263 times, with i from 0 to 262000. The tick term turns the whole spiral by 1500 per
    // game tick, while r widens from the inner radius particle by particle until it reaches the
    // outer limit.
    for (int32_t i = 0; i <= 0x3FFF7; i += 1000) {
      const int32_t a = tick * 1500 + i;
      const double lift = fpu::Round(c, double(N1F<0x1B3D70>()) - fpu::Round(c, double(i) * N1F<0x1C871C>()));
      memory::Ref<math::Vec3f>(v1) = {
          N2Add(c, p.x, fpu::Round(c, r * math::kCosAngle16(c, a))), N2Add(c, p.y, fpu::Round(c, r * math::kSinAngle16(c, a))),
          float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(N1F<0x1B3D48>()) * r) + p.z) -
                                  fpu::Round(c, lift * N2(self).word1336)))};
      if (r < N1F<0x1B4A58>()) r = N2Add(c, r, N1F<0x1C8720>());
      script::kEmit(c, kN2VortexParticles, v1, kNpcZeroVector, 0.0f);
    }
  }
  if (t >= rampFrom) {
    if (t == rampFrom) audio::kPlaySoundByName(c, kN2PackFirst, 0x1C8420, self, 1.0f);
    const float w = N2(self).word1336, v = N2(self).value1340;
    // First word1336 climbs until it reaches value1340, then both sink by the same amount until
    // value1340 is down to its floor. The ring and vortex above have already been drawn from the
    // old values, so a change shows one frame later.
    if (w < v) {
      N2(self).word1336 = N2Add(c, w, N1F<0x1B3D70>());
    } else if (v > N1F<0x1B4FD4>()) {
      N2(self).value1340 = N2Add(c, v, -double(N1F<0x1B4FC8>()));
      N2(self).word1336 = N2Add(c, w, -double(N1F<0x1B4FC8>()));
    }
  }
  if (t >= eightFrom && t < whiteAt) {
    if (t == eightFrom) audio::kPlaySoundByName(c, kN2PackFirst, 0x1C840C, self, 1.0f);
    session::kRumbleAllPlayers(c, N1F<0x1B4B34>(), 1);
    // The first frame only lays out the eight starting points. They are stored in the character
    // because the later frames all start from them.
    if (t == eightFrom) {
      const math::Vec3f p = N2Position(c, self);
      const double reach = N1F<0x1B4A54>();
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t a = k * 0x1FFF;
        N2(self).pointsB[k] = {N2Add(c, p.x, fpu::Round(c, reach * math::kCosAngle16(c, a))),
                               N2Add(c, p.y, fpu::Round(c, reach * math::kSinAngle16(c, a))), N1F<0x1B49F4>()};
      }
    } else {
      // The share of the way covered, from 1/60 at frame 961 to 59/60 at 1019; frame 990 gives 30
      // / 60 = 0.5. The character's position is read afresh, so the points still close in on it if
      // it moves.
      const float f = float(double(t - eightFrom) / double(whiteAt - eightFrom));
      math::Vec3f target = N2Position(c, self);
      target.z = N2Add(c, target.z, N1F<0x1B49F4>());
      for (int32_t k = 0; k < 8; ++k) {
        const math::Vec3f b = N2(self).pointsB[k];
        core::kRandomPointInUnitSphere(c, self, v2);
        const math::Vec3f s = memory::Ref<math::Vec3f>(v2);
        const double spread = N1F<0x1B4788>();
        auto axis = [&](float from, float to, float rnd) {
          return N2Add(c, N2Add(c, from, fpu::Round(c, fpu::Round(c, double(to) - from) * f)), fpu::Round(c, rnd * spread));
        };
        memory::Ref<math::Vec3f>(v1) = {axis(b.x, target.x, s.x), axis(b.y, target.y, s.y), axis(b.z, target.z, s.z)};
        script::kEmit(c, kN2EightParticles, v1, kNpcZeroVector, 0.0f);
        if (N2Random(c, self) % 100 < 20) N2Segment(c, v1, v1, 5, 100, N1F<0x1B4A6C>());
      }
    }
  }
  if (t == whiteAt) {
    script::kStopSound(c, N2(self).loopSoundHandle);
    // Cleared so that the handle of the stopped sound is not kept.
    N2(self).loopSoundHandle = -1;
    N2Tint(c, self, 0xFFFFFF);
    for (int32_t k = 0; k < 12; ++k) {
      const math::Vec3f p = N2Position(c, self);
      const float dx = N2Add(c, N2Mul(c, camera::kRandomFloat(c), N1F<0x1B49C8>()), -double(N1F<0x1B4A6C>()));
      const float dy = N2Add(c, N2Mul(c, camera::kRandomFloat(c), N1F<0x1B49C8>()), -double(N1F<0x1B4A6C>()));
      const float dz = N2Add(c, N2Mul(c, camera::kRandomFloat(c), N1F<0x1C8718>()), -double(N1F<0x1B4FE8>()));
      const math::Vec3f at = {N2Add(c, p.x, dx), N2Add(c, p.y, dy), N2Add(c, p.z, dz)};
      // The random factor is 0 to 7, so the first burst has no delay and the twelfth can have up
      // to 7 * 11 = 77.
      N2Delayed(c, kN2EffectBurstRoutine, (N2Random(c, self) & 7) * k, N1F<0x1B49F4>(), at);
    }
  }
  if (t >= whiteAt && t < doneAt) {
    session::kRumbleAllPlayers(c, N1F<0x1B49F4>(), 1);
    // The chance is drawn before the frame test, so a random draw is used up at frame 1020 too,
    // although a blast is certain there.
    if (kCharPercentChance(c, 10) != 0 || t == whiteAt) {
      const uint32_t word = kCharPercentChance(c, 50) != 0 ? kN2BlastSoundWordA : kN2BlastSoundWordB;
      script::kPlaySound(c, core::FindExpectedSample(c, "characters", kN2PackBlast, memory::Load32(word)), self, 1.0f);
    }
  }
  // Everything below happens once, on the last frame, and ends by leaving this state.
  if (t != doneAt) return;
  NpcType02& n = N2(self);
  n.soundBankName = kN2PackSecond;
  n.secondForm = 1;
  components::kCallObjectHooks(c, self);
  const uint32_t vitals = CharMember(c, self, kCharSlotHealth);
  const double maximum = CharSlot<double(uint32_t)>(c, vitals, 7);
  // Health is set to a fraction of the maximum, whatever was left of it: with a maximum of 300 and
  // a factor of 0.5 it becomes 150.
  CharSlot<void(uint32_t, float)>(c, vitals, 10, float(fpu::Round(c, maximum * N1F<0x1B5918>())));
  const uint32_t render = CharMember(c, self, kCharSlotRender);
  CharSlot<void(uint32_t, uint32_t)>(c, render, 2, core::FindExpectedModel(c, "characters", kN2PackSecond, 0x1C8708));
  const uint32_t render2 = CharMember(c, self, kCharSlotRender);
  CharSlot<void(uint32_t, uint32_t)>(c, render2, 4, core::FindExpectedPicture(c, "characters", kN2PackSecond, 0x1C86F8));
  kCharacterStartNamedScript(c, self, kN2ScriptIdle);
  N2Tint(c, self, 0x80808080u);
  CharSlot<void(uint32_t, float)>(c, self, 14, N1F<0x1B8524>());
  // Restores the saved mask without bit 0x80 of the high word. The CharChangeMask call further
  // down puts 0xC0 on it, so a saved 0x84 becomes 0x04 here and 0xC4 at the end.
  core::kSetStateMask(c, self, N2(self).savedMaskLow, N2(self).savedMaskHigh & ~0x80u);
  N2Delayed(c, kN2EffectBurstRoutine, 0, N1F<0x1B49F4>(), N2Position(c, self));
  const int32_t frames[5] = {12, 23, 98, 105, 55};
  for (int i = 0; i < 5; ++i) N2(self).eventFrame[i] = frames[i];
  const math::Vec3f p = N2Position(c, self);
  // The heading is sign-extended before it is passed as 32 bits: 0x0100 stays 0x100, but 0xC000
  // becomes 0xFFFFC000.
  const int32_t heading = int16_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
  const uint32_t companion = kN2InvokeEventHook(c, kN2CompanionType, p.x, p.y, p.z, uint32_t(heading), 0.0f);
  // Without a hook nothing comes back, and there is nothing to set up.
  if (companion != 0) {
    CharSlot<void(uint32_t, float)>(c, companion, 14, N1F<0x1B8524>());
    core::kSetStateMask(c, companion, 0x1200, 0);
  }
  math::kObjectHandleSet(c, kN2LastCreatedCharacter, self);
  N2(self).ignoreDamage = 0;
  for (int32_t i = 0; i < 2; ++i) {
    // Only the sessions of computer-driven players are told of the new form; the others are left
    // alone.
    if (platform::kIsPlayerSlotAiDriven(c, i) == 0) continue;
    CharSlot<void(uint32_t)>(c, PlayerSession(uint32_t(i)), 6);
    CharSlot<void(uint32_t, uint32_t)>(c, PlayerSession(uint32_t(i)), 11, self);
  }
  CharChangeMask(c, self, 0, 0, 0xC0, 0);
  // The timer goes back to zero together with the state change, so state 11 starts counting from
  // the beginning.
  N2(self).stateTimer = 0;
  N2(self).previousState = 10;
  N2(self).state = 11;
}

}  // namespace characters
