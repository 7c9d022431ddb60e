// Power 47's drawing: two spirals of particles that wind outwards and upwards round the hero
// and turn with the clock, hand trails from the hero to the first two held objects with a cloud
// of sprites (levels 4 and 5 only), and the five particle templates the power owns, set up by
// each use and faded out by the release.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power47.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;
using U = uint32_t;

constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)> kP47FxReinit;

constexpr uint32_t kP47FxStillVector = 0x2AFA3C, kP47FxSpriteTexture = 0x2C2FD8;
constexpr guest::ImageConstant<float, 0x1B4990> kP47FxK;
constexpr guest::ImageConstant<float, 0x1B479C> kP47FxRampA;
constexpr guest::ImageConstant<float, 0x1B49DC> kP47FxRampB;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP47FxRampStart;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP47FxLift;  // T3's height; the sprite cloud's radius
constexpr guest::ImageConstant<float, 0x1B4A24> kP47FxT3Rise;
constexpr guest::ImageConstant<float, 0x1B3D48> kP47FxSpiralRise;
constexpr guest::ImageConstant<float, 0x1B4B34> kP47FxJitter;
constexpr guest::ImageConstant<float, 0x1B4A70> kP47FxT5ChargeFactor;
constexpr guest::ImageConstant<float, 0x1B58B0> kP47FxT5Offset;
constexpr guest::ImageConstant<float, 0x1B84E0> kP47FxT5Gravity;
constexpr guest::ImageConstant<float, 0x1B4944> kP47FxSparkle;
constexpr guest::ImageConstant<float, 0x1B6718> kP47FxTrailBase;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP47FxCloudRise;
constexpr guest::ImageConstant<float, 0x1C0450> kP47FxSpriteSize;
constexpr guest::ImageConstant<float, 0x1B49F4> kP47FxTrailCap;
// The templates' constructor lists read these image floats.
constexpr guest::ImageConstant<float, 0x1B957C> kP47FxSizeA;
constexpr guest::ImageConstant<float, 0x1B4A6C> kP47FxSizeB;
constexpr guest::ImageConstant<float, 0x1B4F38> kP47FxT3SizeA;
constexpr guest::ImageConstant<float, 0x1B6168> kP47FxT3SizeB;
constexpr guest::ImageConstant<float, 0x1B4FF8> kP47FxT5SizeA;
// The release fade's start values.
constexpr guest::ImageConstant<float, 0x1E49C4> kP47FxFadeT1;
constexpr guest::ImageConstant<float, 0x1E49C8> kP47FxFadeT3;
constexpr guest::ImageConstant<float, 0x1E49CC> kP47FxFadeT2;
constexpr guest::ImageConstant<float, 0x1B8494> kP47FxFadeT12End;
constexpr guest::ImageConstant<float, 0x1B4788> kP47FxFadeT3End;
constexpr guest::ImageConstant<float, 0x1B4A68> kP47FxFadeT4;
constexpr guest::ImageConstant<float, 0x1B7AFC> kP47FxFadeT5;

// Angles are in 16-bit units, with 0x4000 a quarter turn, so 1250 a tick brings the clock round in
// about 52 ticks. The other two values, times a spin counter, give the angle between neighbouring
// segments.
constexpr int32_t kP47FxClockTurn = 1250, kP47FxCalmTurn = 150, kP47FxChargedTurn = 225;
// Counter A's upper bound is exclusive and B's is inclusive: A goes from 198 to 97, B from 300 to
// 50. Values below 97 and 50 come up only in the run that follows a start at 8.
constexpr int32_t kP47FxSpinAFirst = 97, kP47FxSpinAEnd = 199, kP47FxSpinBFirst = 50, kP47FxSpinBLast = 300;
constexpr int32_t kP47FxRampUpdates = 59, kP47FxBareEvery = 9, kP47FxT5First = 4, kP47FxT5Last = 14;
constexpr uint32_t kP47FxBurstChance = 14, kP47FxBigTurn = 201;
constexpr int32_t kP47FxTrailBright = 255, kP47FxTrailWidth = 200;
constexpr uint32_t kP47FxPositionSlot = 1, kP47FxHeightSlot = 7;
constexpr int32_t kP47FxHolding = 1;

Power47Instance& P47Fx(uint32_t self) { return memory::Ref<Power47Instance>(self); }
// Hands back a copy, so a value taken here does not follow the object if it moves later in the
// same draw.
Vec3f P47FxPosition(X86Context& c, uint32_t o) {
  return memory::Ref<Vec3f>(PowerCallSlot(c, o, kP47FxPositionSlot));
}
// The ramp of the hold phase's first 60 updates; 1.0 otherwise.
double P47FxRamp(const X86Context& c, uint32_t self) {
  if (P47Fx(self).phase != kP47FxHolding || P47Fx(self).updates > kP47FxRampUpdates) return 1.0;
  // With the tests' constants update 10 gives 10 x 0.0625 x 0.25 + 0.125 = 0.28125. Each product
  // and sum is rounded separately, so regrouping them could change the last bits.
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, double(P47Fx(self).updates) * kP47FxRampA()) * kP47FxRampB()) +
                           kP47FxRampStart());
}
// Truncation goes towards zero: 3 x 0.75 = 2.25 becomes 2, and 3 x -0.25 = -0.75 becomes 0. The
// result may be negative.
int32_t P47FxFade(const X86Context& c, double value, double keep) { return fpu::Truncate(fpu::Round(c, value * keep)); }
void P47FxEmit(X86Context& c, uint32_t def, uint32_t position, uint32_t velocity) {
  script::kEmit(c, def, position, velocity, 0.0f);
}
// Template T5 as the hold phase draws it, with its fourth value and its gravity.
void P47FxReinitT5(X86Context& c, int32_t a4, float gravity) {
  kP47FxReinit(c, kPower47TemplateT5, 35, 25, 15, U(a4), 35, 25, 15, 0, kP47FxT5SizeA(), kP47FxSparkle(), gravity, 0,
               1, 6, 0);
}

}  // namespace

// Sets up T1 to T4. The level reaches only T3, through lifetime; T5 waits for the hold phase or
// the fade, which give it values of their own.
void Power47Instance::SetUpTemplates(X86Context& c, uint32_t, int32_t lifetime) {
  kP47FxReinit(c, kPower47TemplateT1, 35, 37, 20, 10, 129, 83, 55, 9, kP47FxSizeA(), kP47FxSizeB(), kP47FxTrailCap(),
               0, 1, 6, 0);
  kP47FxReinit(c, kPower47TemplateT2, 35, 37, 20, 60, 95, 63, 35, 9, kP47FxSizeA(), kP47FxSizeB(), kP47FxTrailCap(),
               0, 0, 6, 0);
  kP47FxReinit(c, kPower47TemplateT3, 35, 37, 20, U(lifetime), 95, 63, 35, 3, kP47FxT3SizeA(), kP47FxT3SizeB(), 0.0f,
               1, 0, 6, 0);
  // T4 borrows the trail cap and the lift as its two sizes, so a change to either constant for the
  // trails, the sprite cloud or T3 alters T4 too.
  kP47FxReinit(c, kPower47TemplateT4, 0, 0, 0, 20, 0, 0, 0, 40, kP47FxTrailCap(), kP47FxLift(), 0.0f, 0, 0, 6, 0);
}

void Power47Instance::FadeTemplates(X86Context& c, uint32_t self) {
  // Progress through the release: update 2 of 8 gives 0.25. The last update may pass the end, as
  // 10 of 8 does with 1.25, which makes keep -0.25 and the faded template values negative.
  const float d = float(fpu::Round(c, double(P47Fx(self).updates) / double(P47Fx(self).frames)));
  // Bit 0 of the guard lets the ring size be captured once for every use of the power. A later
  // release with ringScale 3.0 still works from the 1.5 that the first one stored.
  if ((Power47ReleaseRingGuard & 1) == 0) {
    Power47ReleaseRingGuard = Power47ReleaseRingGuard | 1;
    Power47ReleaseRingSize = P47Fx(self).ringScale;
  }
  const double keep = fpu::Round(c, 1.0 - d);
  kP47FxReinit(c, kPower47TemplateT1, 35, 37, 20, U(P47FxFade(c, kP47FxFadeT1(), keep)), 129, 83, 55,
               U(P47FxFade(c, kP47FxFadeT12End(), keep)), kP47FxSizeA(), kP47FxSizeB(), kP47FxTrailCap(), 0, 1, 6, 0);
  kP47FxReinit(c, kPower47TemplateT2, 35, 37, 20, U(P47FxFade(c, kP47FxFadeT2(), keep)), 95, 63, 35,
               U(P47FxFade(c, kP47FxFadeT12End(), keep)), kP47FxSizeA(), kP47FxSizeB(), kP47FxTrailCap(), 0, 0, 6, 0);
  kP47FxReinit(c, kPower47TemplateT3, 35, 37, 20, U(P47FxFade(c, kP47FxFadeT3(), keep)), 95, 63, 35,
               U(P47FxFade(c, kP47FxFadeT3End(), keep)), kP47FxT3SizeA(), kP47FxT3SizeB(), 0.0f, 1, 0, 6, 0);
  // The sizes here differ from those in SetUpTemplates, and kP47FxFadeT4 serves twice: faded as
  // the fourth value and unfaded as the first size.
  kP47FxReinit(c, kPower47TemplateT4, 0, 0, 0, U(P47FxFade(c, kP47FxFadeT4(), keep)), 0, 0, 0,
               U(P47FxFade(c, kP47FxSizeB(), keep)), kP47FxFadeT4(), kP47FxSparkle(), 0.0f, 0, 0, 6, 0);
  // T5 must be set before DrawRings below, because outside the hold phase the spirals emit it as
  // it stands. Its gravity here is the trail cap, not the hold's kP47FxT5Gravity.
  P47FxReinitT5(c, P47FxFade(c, kP47FxFadeT5(), keep), kP47FxTrailCap());
  int32_t brightness = P47FxFade(c, kP47FxTrailCap(), keep);
  if (brightness < 0) brightness = 0;
  DrawTrails(c, self, brightness);
  DrawRings(c, self, float(fpu::Round(c, double(Power47ReleaseRingSize) * keep)));
}

// Steps each spin counter before drawing with it, so the spacing between segments changes on every
// call and the spirals seem to wind. A charge of exactly 1.0 still counts as calm.
void Power47Instance::DrawRings(X86Context& c, uint32_t self, float scale) {
  const int32_t turn = P47Fx(self).charge <= 1.0f ? kP47FxCalmTurn : kP47FxChargedTurn;
  P47Fx(self).spinA = P47Fx(self).spinA + 1 < kP47FxSpinAEnd ? P47Fx(self).spinA + 1 : kP47FxSpinAFirst;
  DrawRingSegments(c, self, turn, P47Fx(self).spinA, 0, P47Fx(self).firstRingEnd, scale);
  P47Fx(self).spinB = P47Fx(self).spinB + 1 <= kP47FxSpinBLast ? P47Fx(self).spinB + 1 : kP47FxSpinBFirst;
  // The second spiral carries on the first one's indices and turns the other way. With
  // firstRingEnd 2, turn 150 and spinB 9 its first angle is -150 x 9 x 2 = -2700.
  DrawRingSegments(c, self, -turn, P47Fx(self).spinB, P47Fx(self).firstRingEnd, P47Fx(self).secondRingEnd, scale);
}
GUEST_ROUTINE(kPower47InstanceDrawRingsAt, Power47Instance::DrawRings, guest::Thiscall);

void Power47Instance::DrawRingSegments(X86Context& c, uint32_t self, int32_t turn, int32_t spin, int32_t first,
                                       int32_t end, float) {
  const uint32_t hero = P47Fx(self).base.owner;
  // Multiplied unsigned because a large tick count would overflow a signed int. Wrapping at 32
  // bits leaves the low 16 bits, and so the angle, unchanged.
  const int32_t clock = int32_t(uint32_t(state::GameTick) * uint32_t(kP47FxClockTurn));
  const double s0 = math::kSinAngle16(c, clock), c0 = math::kCosAngle16(c, clock);
  double z = P47FxPosition(c, hero).z;
  double r = P47Fx(self).ringStart;
  const double ramp = P47FxRamp(c, self);
  const int32_t step = turn * spin;
  int32_t a = step * first;
  // An empty range leaves before the scratch memory is taken and before the random state moves on.
  if (first >= end) return;

  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), velocity = frame.Alloc(12), q = frame.Alloc(12), j = frame.Alloc(12),
                 x = frame.Alloc(12), random = frame.Alloc(12);
  const double k = kP47FxK();
  for (int32_t i = first; i < end; ++i, a += step) {
    const double s = math::kSinAngle16(c, a), cs = math::kCosAngle16(c, a);
    // x and y are measured afresh from the hero for each segment, while z and r carry over from
    // the one before; that makes the path a rising, widening spiral.
    const Vec3f h = P47FxPosition(c, hero);
    const double px = fpu::Round(c, h.x + fpu::Round(c, r * cs));
    const double py = fpu::Round(c, h.y + fpu::Round(c, r * s));
    z = fpu::Round(c, z + fpu::Round(c, double(P47Fx(self).ringRise) * ramp));
    // Segments 0, 9, 18 and 27 get no T3, so a run of 16 from index 0 emits 14.
    if (i % kP47FxBareEvery != 0) {
      const Vec3f at = P47FxPosition(c, hero);
      // T3 starts at one height above the hero for every segment; the spiral's shape is in the
      // velocity, which points from the hero to the segment with its rise scaled down.
      memory::Ref<Vec3f>(point) = {float(px), float(py), float(fpu::Round(c, at.z + double(kP47FxLift())))};
      memory::Ref<Vec3f>(velocity) = {float(fpu::Round(c, px - at.x)), float(fpu::Round(c, py - at.y)),
                                      float(fpu::Round(c, fpu::Round(c, z - at.z) * kP47FxT3Rise()))};
      P47FxEmit(c, kPower47TemplateT3, point, velocity);
    }
    // The radius grows between the two uses: T3 above had the old one, the point q gets the new
    // one. From 2 with growth 0.25, segment 0 places q with 2.25.
    r = fpu::Round(c, r + P47Fx(self).ringGrowth);
    const Vec3f qv{float(fpu::Round(c, px + fpu::Round(c, fpu::Round(c, c0 * k) * r))),
                   float(fpu::Round(c, py + fpu::Round(c, fpu::Round(c, s0 * k) * r))),
                   float(fpu::Round(c, z + fpu::Round(c, r * kP47FxSpiralRise())))};
    memory::Ref<Vec3f>(q) = qv;
    // The next segment climbs from the height as rounded to float, not from the double. Here 30.5
    // + 2.25 x 0.5 = 31.625 is carried on.
    z = qv.z;
    kRandomInUnitSphere(c, self, random);
    memory::Ref<Vec3f>(j) = PowerAddScaled(c, qv, memory::Ref<Vec3f>(random), kP47FxJitter());
    // The index runs across both spirals, so where the first ends decides who gets these: at level
    // 1 it ends at 12, and 12 to 14 fall in the second.
    if (i >= kP47FxT5First && i <= kP47FxT5Last) {
      if (P47Fx(self).phase == kP47FxHolding) {
        const double v = fpu::Round(
            c, fpu::Round(c, fpu::Round(c, fpu::Round(c, double(P47Fx(self).charge) * k) - k) * kP47FxT5ChargeFactor()) +
                   kP47FxT5Offset());
        // With K 0.5, factor 8 and offset 12, charge 1.0 gives 12 and charge 2.0 gives 16. The
        // set-up must come before the emission that is to show it.
        P47FxReinitT5(c, fpu::Truncate(v), kP47FxT5Gravity());
      }
      P47FxEmit(c, kPower47TemplateT5, q, kP47FxStillVector);
      P47FxEmit(c, kPower47TemplateT1, j, kP47FxStillVector);
    }
    P47FxEmit(c, kPower47TemplateT2, j, kP47FxStillVector);
    P47FxEmit(c, kPower47TemplateT2, j, kP47FxStillVector);
    // The state advances once per segment whether or not a burst follows, so the sequence depends
    // only on the number of segments. Residues 0 to 14 of 100 pass, a 15 in 100 chance.
    P47Fx(self).base.random = P47Fx(self).base.random * 1664525u + 1013904223u;
    if ((P47Fx(self).base.random >> 16) % 100 <= kP47FxBurstChance) {
      // The comparison is signed: only the first spiral when charged, at 225, gets four. The
      // second one passes -225 and stays at two.
      const int32_t bursts = turn >= int32_t(kP47FxBigTurn) ? 4 : 2;
      const double spread = fpu::Round(c, double(P47Fx(self).charge) * kP47FxSparkle());
      // Bursts fly level and outwards along the segment's angle: at a quarter turn with charge 1.0
      // it is (0, 0.5, 0) x 2 = (0, 1, 0).
      memory::Ref<Vec3f>(velocity) = {float(fpu::Round(c, fpu::Round(c, k * cs) * spread)),
                                      float(fpu::Round(c, fpu::Round(c, k * s) * spread)),
                                      float(fpu::Round(c, 0.0 * spread))};
      for (int32_t b = 0; b < bursts; ++b) {
        kRandomInUnitSphere(c, self, random);
        memory::Ref<Vec3f>(x) = PowerAddScaled(c, qv, memory::Ref<Vec3f>(random), kP47FxSparkle());
        P47FxEmit(c, kPower47TemplateT4, x, velocity);
        P47FxEmit(c, kPower47TemplateT4, x, velocity);
      }
    }
  }
}
GUEST_ROUTINE(kPower47InstanceDrawRingSegmentsAt, Power47Instance::DrawRingSegments, guest::ThisCdecl);

void Power47Instance::DrawTrails(X86Context& c, uint32_t self, int32_t brightness) {
  const int32_t level = mainloop::kEffectivePowerLevel(c, P47Fx(self).base.level);
  if (level < 4 || P47Fx(self).phase != kP47FxHolding) return;
  // One trail per pair the start phase made: never more than three, whatever the level.
  int32_t trails = level - 2;
  if (trails > 3) trails = 3;
  const int32_t sprites = 3 * level - 3;
  const uint32_t hero = P47Fx(self).base.owner;
  Vec3f p = P47FxPosition(c, hero);
  Vec3f e{p.x, p.y, float(fpu::Round(c, double(p.z) + kP47FxTrailBase()))};

  uint32_t targets[2] = {0, 0};
  int32_t found = 0;
  // An empty slot ends the search, which relies on the held list having no gaps. A held object
  // that cannot be taken is passed over without using up a trail.
  for (int32_t i = 0; i < kPower47MostHeld && found < 2; ++i) {
    const uint32_t slot = self + offsetof(Power47Instance, held) + 4 * uint32_t(i);
    if (memory::Load32(slot) == 0) break;
    const uint32_t o = core::kObjectHandleGet(c, slot);
    if (CanTake(c, self, o)) targets[found++] = o;
  }
  int32_t b = brightness;
  // e and b keep their values from one trail to the next. With two targets the third trail repeats
  // the second's end at full brightness; with none, each runs to the point above the hero.
  for (int32_t k = 0; k < trails; ++k) {
    if (k < found) {
      const Vec3f t = P47FxPosition(c, targets[k]);
      const double lift = fpu::Round(c, PowerCallSlotFloat(c, targets[k], kP47FxHeightSlot) * kP47FxK());
      e = {t.x, t.y, float(fpu::Round(c, t.z + lift))};
      b = kP47FxTrailBright;
    }
    components::kMoveTrailPair(c, P47Fx(self).trails[k], p.x, p.y, p.z, e.x, e.y, e.z, b, kP47FxTrailWidth);
  }

  // This is the height step between sprites, not their size: 2.5 x 0.28125 = 0.703125 at update
  // 10. p is a local copy, so raising it does not move the hero.
  const double size = fpu::Round(c, P47FxRamp(c, self) * kP47FxCloudRise());
  // Taken from the argument, not from b, so the cloud stays at half the caller's brightness even
  // when the trails reach a target: 101 gives 50.
  const int32_t faint = brightness >> 1;
  guest::StackFrame frame(c);
  const uint32_t random = frame.Alloc(12);
  for (int32_t m = 0; m < sprites; ++m) {
    kRandomInUnitSphere(c, self, random);
    const Vec3f x = PowerAddScaled(c, p, memory::Ref<Vec3f>(random), kP47FxLift());
    audio::kQueueSprite(c, x.x, x.y, x.z, kP47FxLift(), kP47FxSpriteSize(), 20, 20, 60, faint,
                      memory::Load32(kP47FxSpriteTexture), 0, 2);
    p.z = float(fpu::Round(c, p.z + size));
  }
}
GUEST_ROUTINE(kPower47InstanceDrawTrailsAt, Power47Instance::DrawTrails, guest::Thiscall);

}  // namespace powers
