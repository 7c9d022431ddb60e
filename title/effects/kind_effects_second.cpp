#include "title/effects/kind_effects_second.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using kindfx::K;
using kindfx::Vec3f;

constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kSecondAtan2Angle16;

// Templates of the group (static emitter templates of the image).
constexpr uint32_t kFanParticle = 0x4509D8, kFanStreak = 0x450A30;
constexpr uint32_t kLineCloud = 0x450B38, kSpray8 = 0x450B90, kTripleA = 0x450BE8, kTripleB = 0x450C40;
constexpr uint32_t kSpray20 = 0x450CF0;
constexpr uint32_t kLineTenA[2] = {0x450D48, 0x450DA0}, kLineTenB[2] = {0x450EA8, 0x450F00};
constexpr uint32_t kDoubleCloudA[2] = {0x450DF8, 0x450E50}, kDoubleCloudB[2] = {0x450F58, 0x450FB0};
constexpr uint32_t kConeTip = 0x451008, kConeTail = 0x451060;
constexpr uint32_t kBlastSpray = 0x451168, kBlastRing = 0x451218, kPuffsTen = 0x4511C0, kRingsB = 0x451270;
constexpr uint32_t kTrailBehind = 0x4512C8, kScaledStillB = 0x451320, kByVariant = 0x451378;
constexpr uint32_t kRingsPuff = 0x451428, kRingsInner = 0x4513D0, kStreak = 0x451480;
constexpr uint32_t kPoints15 = 0x451798, kSparkle = 0x451848, kImpactCloud = 0x451A58, kJittered = 0x451DC8;

using kindfx::Rnd;
using kindfx::RndF;

// A point of a line along a unit direction: P + n * e.
Vec3f Along(const X86Context& c, const Vec3f& p, const Vec3f& n, double e) {
  return kindfx::Add(c, p, kindfx::Scale(c, n, e));
}

void LightFlash(X86Context& c, uint32_t position, LightFlashKind kind) {
  kindfx::LightFlash(c, kindfx::Load(position), LightFlashValues(kind));
}

// Ten points along the direction; the last five carry a second template.
void LineOfTen(X86Context& c, uint32_t position, uint32_t direction, const uint32_t (&defs)[2]) {
  const Vec3f n = kindfx::NormalisedAt(c, direction);
  const Vec3f p0 = kindfx::Load(position);
  double e = 0.0;
  for (int32_t i = 0; i < 10; ++i) {
    const Vec3f p = Along(c, p0, n, e);
    kindfx::EmitStill(c, defs[0], p);
    if (i > 4) kindfx::EmitStill(c, defs[1], p);
    e = Rnd(c, e + K<0x1B4944>());
  }
}

void DoubleCloud(X86Context& c, uint32_t position, const uint32_t (&defs)[2]) {
  const Vec3f p0 = kindfx::Load(position);
  for (int32_t i = 0; i < 50; ++i) {
    const Vec3f p = kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4788>()));
    const Vec3f v = kindfx::Ball(c, K<0x1B4A6C>());
    kindfx::Emit(c, defs[0], p, v);
    kindfx::Emit(c, defs[1], p, v);
  }
}

// Variant 4 and 30 have sizes of their own.
float VariantSize(uint32_t self) {
  switch (kindfx::Variant(self)) {
    case 4: return 1.0f;
    case 30: return K<0x1B4B34>();
    default: return K<0x1B4FD4>();
  }
}

bool IsNonZero(float v) { return v < 0.0f || v > 0.0f; }  // a NaN counts as zero

}  // namespace

kindfx::LightFlashSet LightFlashValues(LightFlashKind kind) {
  switch (kind) {
    case kFlashA:
      return {K<0x1B4A58>(), K<0x1B5904>(), K<0x1B4A58>(), K<0x1B8434>(), K<0x1B5904>(), K<0x1B5904>(), 0.0f, 0.0f,
              K<0x1B7AD0>(), K<0x1B4994>(), 1.0f, K<0x1B4990>()};
    case kFlashB:
      return {K<0x1B478C>(), K<0x1B5920>(), 0.0f, K<0x1B8434>(), 0.0f, 0.0f, 0.0f, 0.0f,
              K<0x1B7AD0>(), K<0x1B4994>(), 1.0f, K<0x1B4990>()};
    case kFlashC:
      return {K<0x1B842C>(), K<0x1B7B10>(), K<0x1B8430>(), K<0x1B8434>(), 0.0f, 0.0f, 0.0f, 0.0f,
              K<0x1B7AD0>(), K<0x1B4994>(), 1.0f, K<0x1B4990>()};
    case kFlashD:
      return {K<0x1B5904>(), K<0x1B4A74>(), K<0x1B49F4>(), K<0x1B8434>(), 0.0f, 0.0f, 0.0f, 0.0f,
              K<0x1B7AD0>(), K<0x1B4994>(), 1.0f, K<0x1B4990>()};
    case kFlashE:
      return {K<0x1B58D8>(), K<0x1B58D8>(), K<0x1B58D8>(), K<0x1B8434>(), K<0x1B5904>(), K<0x1B58D8>(),
              K<0x1B58D8>(), 0.0f, K<0x1B7AD0>(), K<0x1B4994>(), 1.0f, K<0x1B4990>()};
    case kFlashF:
      return {K<0x1B7AFC>(), K<0x1B7AFC>(), K<0x1B5904>(), K<0x1B8434>(), K<0x1B7AFC>(), K<0x1B7AFC>(),
              K<0x1B5904>(), 0.0f, K<0x1B4A70>(), K<0x1B4A68>(), 1.0f, K<0x1B4990>()};
    case kFlashG:
      return {K<0x1B4A70>(), K<0x1B58D8>(), K<0x1B4A6C>(), K<0x1B8434>(), K<0x1B4A70>(), K<0x1B58D8>(),
              K<0x1B4A6C>(), 0.0f, K<0x1B7AD0>(), K<0x1B4994>(), 1.0f, K<0x1B4990>()};
  }
  return {};
}

void TurnToDirection(X86Context& c, const Vec3f& d, uint32_t first, uint32_t second) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);  // cleared, then made the identity
  math::kMatrix43SetIdentity(c, m);
  math::kRotateAboutAxis(c, m, 2, kSecondAtan2Angle16(c, d.y, d.x) + 0x4000);
  auto plane = frame.New<math::Vec2f>();
  *plane = {d.x, d.y};
  const double length = core::kVec2fLength(c, plane.address);
  math::kRotateAboutAxis(c, m, 0, kSecondAtan2Angle16(c, float(length), d.z));
  math::kTransformVector(c, first, m, first);
  math::kTransformVector(c, second, m, second);
}

void EffectSpinSpriteMid(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  kindfx::Sprite(c, kindfx::Load(position), K<0x1B49F4>(), K<0x1B58EC>(), 200, 200, 25, 14, kindfx::kGlowSpriteWord,
                 (kindfx::GameTick() * 500) & 0xFFFF, 7);
}
GUEST_ROUTINE(0xEA3B4, EffectSpinSpriteMid, Thiscall);

// 33 particles fanned over a quarter turn each side of D's heading, every other one with a
// streak behind it. The angle runs as a signed 32-bit count; the angle routines take its low
// 16 bits.
void EffectHeadingFan(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f d = kindfx::Load(direction), p0 = kindfx::Load(position);
  const int32_t h = int16_t(kSecondAtan2Angle16(c, d.x, d.y));
  int32_t count = 0;
  for (int32_t a = h - 8191; a < h + 8191; a += 500) {
    const double co = math::kCosAngle16(c, a);
    const double si = math::kSinAngle16(c, a);
    const Vec3f p = {RndF(c, p0.x + si), RndF(c, p0.y + co), p0.z};
    const double k = K<0x1B4A6C>();
    const Vec3f v = {RndF(c, si * k), RndF(c, co * k), 0.0f};
    kindfx::Emit(c, kFanParticle, p, v);
    if (++count & 1) {
      const Vec3f w = kindfx::Scale(c, v, K<0x1B4990>());
      kindfx::Emit(c, kFanStreak, kindfx::Sub(c, p, w), w);
    }
  }
}
GUEST_ROUTINE(0xEA402, EffectHeadingFan, Thiscall);

void EffectLightFlashA(X86Context& c, uint32_t, uint32_t position, uint32_t, uint32_t) {
  LightFlash(c, position, kFlashA);
}
GUEST_ROUTINE(0xEA748, EffectLightFlashA, Thiscall);

void EffectLineAndCloud(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f n = kindfx::NormalisedAt(c, direction), p0 = kindfx::Load(position);
  for (int32_t i = 0; i < 10; ++i) {
    kindfx::EmitStill(c, kLineCloud, Along(c, p0, n, Rnd(c, 1.0 - double(i))));
    kindfx::EmitStill(c, kLineCloud, kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4FD4>())));
  }
}
GUEST_ROUTINE(0xEA7D5, EffectLineAndCloud, Thiscall);

void EffectSphereSpray8(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  for (int32_t i = 0; i < 8; ++i) {
    const Vec3f p = kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4FD4>()));
    const Vec3f v = kindfx::Sphere(c, K<0x1B4A6C>());
    kindfx::Emit(c, kSpray8, p, v);
  }
}
GUEST_ROUTINE(0xEA8FA, EffectSphereSpray8, Thiscall);

void EffectLightFlashB(X86Context& c, uint32_t, uint32_t position, uint32_t, uint32_t) {
  LightFlash(c, position, kFlashB);
}
GUEST_ROUTINE(0xEA9C0, EffectLightFlashB, Thiscall);

void EffectTripleCloud(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  for (int32_t i = 0; i < 12; ++i) {
    const Vec3f p = kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4FE0>()));
    kindfx::EmitStill(c, kTripleA, p);
    kindfx::EmitStill(c, kTripleB, p);
    kindfx::EmitStill(c, kLineCloud, kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4994>())));
  }
}
GUEST_ROUTINE(0xEAA4D, EffectTripleCloud, Thiscall);

void EffectSphereSpray20(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  for (int32_t i = 0; i < 20; ++i) {
    const Vec3f v = kindfx::Sphere(c, K<0x1B4FF8>());
    const Vec3f p = kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4A68>()));
    kindfx::Emit(c, kSpray20, p, v);
  }
}
GUEST_ROUTINE(0xEAB87, EffectSphereSpray20, Thiscall);

void EffectLightFlashC(X86Context& c, uint32_t, uint32_t position, uint32_t, uint32_t) {
  LightFlash(c, position, kFlashC);
}
GUEST_ROUTINE(0xEACAD, EffectLightFlashC, Thiscall);

void EffectLineTenA(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  LineOfTen(c, position, direction, kLineTenA);
}
GUEST_ROUTINE(0xEAD3E, EffectLineTenA, Thiscall);

void EffectDoubleCloudA(X86Context& c, uint32_t, uint32_t position, uint32_t) { DoubleCloud(c, position, kDoubleCloudA); }
GUEST_ROUTINE(0xEADFF, EffectDoubleCloudA, Thiscall);

void EffectLightFlashD(X86Context& c, uint32_t, uint32_t position, uint32_t, uint32_t) {
  LightFlash(c, position, kFlashD);
}
GUEST_ROUTINE(0xEAF0E, EffectLightFlashD, Thiscall);

void EffectLineTenB(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  LineOfTen(c, position, direction, kLineTenB);
}
GUEST_ROUTINE(0xEAF9F, EffectLineTenB, Thiscall);

void EffectDoubleCloudB(X86Context& c, uint32_t, uint32_t position, uint32_t) { DoubleCloud(c, position, kDoubleCloudB); }
GUEST_ROUTINE(0xEB060, EffectDoubleCloudB, Thiscall);

// Five pairs from the upward cone, turned to D unless D is zero (a NaN component counts as
// zero here).
void EffectConeBursts(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f d = kindfx::Load(direction), p0 = kindfx::Load(position);
  guest::StackFrame frame(c);
  auto shape = frame.New<EmitterShape>();
  *shape = kUpwardConeShape;
  auto o1 = frame.New<Vec3f>();
  auto o2 = frame.New<Vec3f>();
  for (int32_t i = 0; i < 5; ++i) {
    *o1 = {0.0f, 0.0f, 0.0f};
    *o2 = {0.0f, 0.0f, 0.0f};
    components::kRandomDirectionInCone(c, shape.address, o1.address, o2.address);
    if (IsNonZero(d.x) || IsNonZero(d.y) || IsNonZero(d.z)) TurnToDirection(c, d, o1.address, o2.address);
    const Vec3f back = kindfx::Scale(c, *o2, K<0x1B4A24>());
    const Vec3f tip = kindfx::Sub(c, kindfx::Add(c, p0, *o1), back);
    const Vec3f tail = kindfx::Sub(c, tip, back);
    kindfx::Emit(c, kConeTail, tail, *o2);
    kindfx::Emit(c, kConeTip, tip, *o2);
  }
}
GUEST_ROUTINE(0xEB16F, EffectConeBursts, Thiscall);

// Two sprays, a ring of 17 in D's frame, a flash sprite and light flash F.
void EffectDirectedBlast(X86Context& c, uint32_t, uint32_t position, uint32_t direction, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  const Vec3f n = kindfx::NormalisedAt(c, direction);
  kindfx::Scaled(c, p0, K<0x1C0814>(), kBlastSpray, kindfx::Scale(c, n, K<0x1B4FD4>()));
  kindfx::Scaled(c, p0, 1.0f, kBlastSpray, kindfx::NoVelocity());
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  math::kSetFromDirection(c, m, p0.x, p0.y, p0.z, n.x, n.y, n.z, 1.0f);
  const Vec3f w = kindfx::Scale(c, n, K<0x1B49C8>());
  auto local = frame.New<Vec3f>();
  auto turned = frame.New<Vec3f>();
  for (int32_t a = 0; a <= 0xFFFD; a += 4000) {
    const double si = math::kSinAngle16(c, a);
    const double co = math::kCosAngle16(c, a);
    *local = {float(co), 0.0f, float(si)};
    math::kTransformVector(c, turned.address, m, local.address);
    const Vec3f p = kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4B34>()));
    const Vec3f v = kindfx::Add(c, kindfx::Scale(c, *turned, K<0x1B4B2C>()), w);
    kindfx::Emit(c, kBlastRing, p, v);
  }
  kindfx::Sprite(c, p0, K<0x1B4798>(), K<0x1C4F94>(), 146, 75, 75, 200, kindfx::kGlowSpriteWord, 0, 2);
  LightFlash(c, position, kFlashF);
}
GUEST_ROUTINE(0xEB3C4, EffectDirectedBlast, Thiscall);

void EffectPuffsTen(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  for (int32_t i = 0; i < 10; ++i) kindfx::EmitStill(c, kPuffsTen, kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4FD4>())));
}
GUEST_ROUTINE(0xEB6BE, EffectPuffsTen, Thiscall);

// 20 particles thrown in random directions, then 44 crossed pairs around a full turn.
void EffectCrossedRingsB(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  for (int32_t i = 0; i < 20; ++i) kindfx::Emit(c, kRingsB, p0, kindfx::Dir(c, K<0x1B4A68>()));
  for (int32_t a = 0; a <= 0xFFFD; a += 1500) {
    const double s = math::kSinAngle16(c, a);
    const double co = math::kCosAngle16(c, a);
    const Vec3f p = kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B4B34>()));
    const double k = K<0x1B4F3C>();
    kindfx::Emit(c, kRingsB, p, {RndF(c, k * co), RndF(c, k * s), RndF(c, k * s)});
    kindfx::Emit(c, kRingsB, p, {RndF(c, k * co), RndF(c, k * -s), RndF(c, k * s)});
  }
}
GUEST_ROUTINE(0xEB769, EffectCrossedRingsB, Thiscall);

void EffectScaledStillA(X86Context& c, uint32_t, uint32_t position, uint32_t, uint32_t) {
  kindfx::Scaled(c, kindfx::Load(position), K<0x1B49FC>(), kTrailBehind, kindfx::NoVelocity());
}
GUEST_ROUTINE(0xEB8FE, EffectScaledStillA, Thiscall);

// The direction here is normalised exactly (Vec3Normalize), in a copy.
void EffectTrailBehind(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  guest::StackFrame frame(c);
  auto n = frame.New<Vec3f>();
  *n = kindfx::Load(direction);
  math::kVec3Normalize(c, n.address);
  const Vec3f p0 = kindfx::Load(position);
  double e = 0.0;
  for (int32_t i = 0; i < 20; ++i) {
    kindfx::EmitStill(c, kTrailBehind, Along(c, p0, *n, e));
    e = Rnd(c, e - 1.0);
  }
}
GUEST_ROUTINE(0xEB935, EffectTrailBehind, Thiscall);

void EffectScaledStillB(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  kindfx::Scaled(c, kindfx::Load(position), 1.0f, kScaledStillB, kindfx::NoVelocity());
}
GUEST_ROUTINE(0xEB9D8, EffectScaledStillB, Thiscall);

void EffectScaledLightByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t, uint32_t) {
  kindfx::Scaled(c, kindfx::Load(position), VariantSize(self), kByVariant, kindfx::NoVelocity());
  LightFlash(c, position, kFlashE);
}
GUEST_ROUTINE(0xEBA60, EffectScaledLightByVariant, Thiscall);

// The sphere is drawn for every particle, also when its radius is 0.
void EffectTrailByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  double e, r;
  int32_t passes;
  switch (kindfx::Variant(self)) {
    case 30: e = K<0x1B4944>(), r = 1.0, passes = 20; break;
    case 4: e = K<0x1B4990>(), r = 0.0, passes = 10; break;
    default: e = 1.0, r = K<0x1B4944>(), passes = 40; break;
  }
  const Vec3f n = kindfx::NormalisedAt(c, direction), p0 = kindfx::Load(position);
  for (int32_t i = 0; i < passes; ++i) {
    kindfx::EmitStill(c, kByVariant, kindfx::Add(c, Along(c, p0, n, e), kindfx::Sphere(c, r)));
    e = Rnd(c, e - 1.0);
  }
}
GUEST_ROUTINE(0xEBB40, EffectTrailByVariant, Thiscall);

void EffectScaledByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  kindfx::Scaled(c, kindfx::Load(position), VariantSize(self), kByVariant, kindfx::NoVelocity());
}
GUEST_ROUTINE(0xEBC76, EffectScaledByVariant, Thiscall);

// Seven shrinking rings along D (20, 17, ..., 2 particles), the first two doubled; the rest
// of the twenty rings only move on.
void EffectConeOfRings(X86Context& c, uint32_t, uint32_t position, uint32_t direction, uint32_t) {
  const Vec3f n = kindfx::NormalisedAt(c, direction), p0 = kindfx::Load(position);
  double s = K<0x1B49E0>(), e = 0.0;
  int32_t count = 20;
  for (int32_t j = 0; j < 20; ++j) {
    for (int32_t i = 0; i < count; ++i) {
      const Vec3f o = kindfx::Sphere(c, K<0x1B4944>());
      const Vec3f spread = kindfx::Sphere(c, s);
      const Vec3f p = Along(c, kindfx::Add(c, kindfx::Add(c, p0, spread), o), n, e);
      kindfx::Emit(c, kRingsPuff, p, n);
      if (j <= 1) kindfx::Emit(c, kRingsInner, p, n);
    }
    e = Rnd(c, e + K<0x1B49D8>());
    count -= 3;
    s = Rnd(c, s - K<0x1B49D0>());
  }
  LightFlash(c, position, kFlashG);
}
GUEST_ROUTINE(0xEBCDA, EffectConeOfRings, Thiscall);

void EffectBackwardStreak(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f n = kindfx::NormalisedAt(c, direction), p0 = kindfx::Load(position);
  const double s = Rnd(c, Rnd(c, double(kindfx::R16(c)) * K<0x1C4F98>()) + K<0x1B4FE8>());
  const Vec3f v = kindfx::Scale(c, n, -s);
  for (int32_t e = 1; e <= 4; ++e) kindfx::Emit(c, kStreak, Along(c, p0, n, double(e)), v);
}
GUEST_ROUTINE(0xEBEEB, EffectBackwardStreak, Thiscall);

void EffectPointsStillPair(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  kindfx::Points(c, p0, K<0x1B49D8>(), 10, 20, kRingsPuff, kindfx::NoVelocity());
  kindfx::Points(c, p0, K<0x1B4990>(), 10, 10, kStreak, kindfx::NoVelocity());
}
GUEST_ROUTINE(0xEBFEE, EffectPointsStillPair, Thiscall);

void EffectPointsStill15(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  kindfx::Points(c, kindfx::Load(position), K<0x1B4944>(), 15, 15, kPoints15, kindfx::NoVelocity());
}
GUEST_ROUTINE(0xECC69, EffectPointsStill15, Thiscall);

void EffectSparkle(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  kindfx::EmitStill(c, kSparkle, p0);
  for (int32_t i = 0; i < 5; ++i) kindfx::Emit(c, kSparkle, p0, kindfx::Sphere(c, K<0x1B49F4>()));
}
GUEST_ROUTINE(0xECCA4, EffectSparkle, Thiscall);

void EffectImpactCloud(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p0 = kindfx::Load(position);
  for (int32_t i = 0; i < 100; ++i) {
    const Vec3f p = kindfx::Add(c, p0, kindfx::Sphere(c, K<0x1B58F0>()));
    const Vec3f v = kindfx::Sphere(c, K<0x1B8410>());
    kindfx::Emit(c, kImpactCloud, p, v);
  }
  components::kSpawnImpactEffectAt(c, position, K<0x1B49F4>(), 20, 0, 0, 0);
}
GUEST_ROUTINE(0xED2E5, EffectImpactCloud, Thiscall);

void EffectScaledLight(X86Context& c, uint32_t, uint32_t position, uint32_t, uint32_t) {
  kindfx::Scaled(c, kindfx::Load(position), K<0x1B4B34>(), kJittered, kindfx::NoVelocity());
  LightFlash(c, position, kFlashE);
}
GUEST_ROUTINE(0xEDC06, EffectScaledLight, Thiscall);

void EffectTrailJittered(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f n = kindfx::NormalisedAt(c, direction), p0 = kindfx::Load(position);
  double e = K<0x1B4944>();
  for (int32_t i = 0; i < 20; ++i) {
    kindfx::EmitStill(c, kJittered, kindfx::Add(c, Along(c, p0, n, e), kindfx::Sphere(c, 1.0)));
    e = Rnd(c, e - 1.0);
  }
}
GUEST_ROUTINE(0xEDCBA, EffectTrailJittered, Thiscall);

void EffectBurstQuiet(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  kindfx::Burst(c, kindfx::Load(position), K<0x1B4990>(), 0, 0, 0, 1);
}
GUEST_ROUTINE(0xEDD94, EffectBurstQuiet, Thiscall);

}  // namespace effects
