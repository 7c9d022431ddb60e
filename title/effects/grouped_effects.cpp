/*
 * Emits three particle effects, each partly into a group record stored inside the kind object and
 * partly in world space. Every operation begins its group at a point, emits positions relative to
 * that point, ends the group, and only then emits the rest with world positions. Begin and end
 * must stay paired around the grouped loop, since emissions in between go to the group. Random
 * draws come from shared state, so the order of the calls decides which particle gets which value.
 */
#include "title/effects/grouped_effects.h"

#include "title/effects/kind_fx_calls.h"
#include "title/components/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using kindfx::K;
using kindfx::Vec3f;

constexpr uint32_t kPuffGrouped = 0x4515E0, kPuffTrail = 0x451638;
constexpr uint32_t kTipGrouped = 0x4518F8, kTipSmoke = 0x451950;
constexpr uint32_t kSprayGrouped = 0x451BB8, kSprayA = 0x451AB0, kSprayB = 0x451B60, kSprayFan = 0x451B08;

using kindfx::Rnd;
using kindfx::RndF;

// r16 times the draw-to-unit factor.
double Unit(X86Context& c) { return Rnd(c, double(kindfx::R16(c)) * K<0x1B4954>()); }

// One side of the spray: a speed, its direction, then a start point around P.
void SprayParticle(X86Context& c, const Vec3f& p0, uint32_t def) {
  // Takes eight draws in a fixed order: one for speed, three for its direction, one for the start
  // distance and three for that direction.
  const double speed = Rnd(c, double(kindfx::R16(c)) * K<0x1C4FA8>());
  const Vec3f v = kindfx::Dir(c, speed);
  const double e = Rnd(c, Rnd(c, Unit(c) * K<0x1B4788>()) + K<0x1B4944>());
  kindfx::Emit(c, def, kindfx::Add(c, p0, kindfx::Dir(c, e)), v);
}

}  // namespace

void BeginKindGroup(X86Context& c, uint32_t group, const Vec3f& at, const Vec3f& facing) {
  guest::StackFrame frame(c);
  // The transform routine takes guest addresses, so both vectors are copied into the guest frame
  // first.
  auto p = frame.New<Vec3f>();
  auto d = frame.New<Vec3f>();
  *p = at;
  *d = facing;
  components::kSetTransformFromDirection(c, group, p.address, d.address);
  components::kParticleGroupRefBegin(c, group);
}
void EndKindGroup(X86Context& c, uint32_t group) {
  components::kEndParticleGroup(c, memory::Load32(group + kGroupHandle));
}

void EffectGroupedLevelPuff(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f p0 = kindfx::Load(position);
  const uint32_t group = self + kLevelPuffGroup;
  BeginKindGroup(c, group, p0, {0.0f, 1.0f, 0.0f});
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t level = int32_t(memory::Load32(self + kLevelPuffLevel));
    // Adding 1 keeps the spread above zero at level 0, where the trail loop below emits nothing.
    const double e = Rnd(c, Rnd(c, double(level) + 1.0) * K<0x1B4FD4>());
    kindfx::EmitStill(c, kPuffGrouped, kindfx::Sphere(c, e));
  }
  EndKindGroup(c, group);
  const Vec3f v = kindfx::Scale(c, kindfx::NormalisedAt(c, direction), K<0x1B4FD0>());
  for (int32_t i = 0; i < int32_t(memory::Load32(self + kLevelPuffLevel)); ++i) kindfx::Emit(c, kPuffTrail, p0, v);
}
GUEST_ROUTINE(0xEC6A0, EffectGroupedLevelPuff, Thiscall);

// The group sits at the tip, the length ahead of P along D.
void EffectGroupedBeamTip(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f n = kindfx::NormalisedAt(c, direction);
  const double length = double(int32_t(memory::Load32(self + kBeamTipLength)));
  // From the origin along (0, 3, 4) with length 10, n is (0, 0.6, 0.8) and the tip is (0, 6, 8).
  const Vec3f tip = kindfx::Add(c, kindfx::Load(position), kindfx::Scale(c, n, length));
  const uint32_t group = self + kBeamTipGroup;
  BeginKindGroup(c, group, tip, {0.0f, 0.0f, 1.0f});
  // One random offset serves twice: relative to the group here, then added to the tip for the
  // smoke outside it.
  const Vec3f g = kindfx::Dir(c, K<0x1B4944>());
  kindfx::Emit(c, kTipGrouped, g, {0.0f, 0.0f, K<0x1B4A68>()});
  EndKindGroup(c, group);
  kindfx::Emit(c, kTipSmoke, kindfx::Add(c, tip, g), {0.0f, 0.0f, K<0x1B4A6C>()});
  for (int32_t i = 0; i < 5; ++i) {
    // Only x and y of the random point are used, as sideways speed; the upward speed is fixed.
    const Vec3f s = kindfx::Sphere(c, K<0x1B49F4>());
    kindfx::Emit(c, kTipSmoke, tip, {s.x, s.y, K<0x1B4A68>()});
  }
}
GUEST_ROUTINE(0xED05A, EffectGroupedBeamTip, Thiscall);

// 540 draws of RandomState per call: 25 x 4 in the group, 20 x 16 around P, 30 x 4 in the fan.
void EffectGroupedSpray(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f p0 = kindfx::Load(position);
  const uint32_t group = self + kGroupedSprayGroup;
  BeginKindGroup(c, group, p0, {0.0f, 1.0f, 0.0f});
  for (int32_t i = 0; i < 25; ++i) {
    const double t = Rnd(c, Rnd(c, Unit(c) * K<0x1B49F4>()) + K<0x1B4FD4>());
    kindfx::EmitStill(c, kSprayGrouped, kindfx::Dir(c, t));
  }
  EndKindGroup(c, group);
  for (int32_t i = 0; i < 20; ++i) {
    SprayParticle(c, p0, kSprayA);
    SprayParticle(c, p0, kSprayB);
  }
  const Vec3f n = kindfx::NormalisedAt(c, direction);
  // For n = (1, 0, 0) this is (0, -1, 0). It is not normalised again: it shortens as n tilts, and
  // a vertical n makes it zero, leaving no sideways spread.
  const Vec3f m = {n.y, -n.x, 0.0f};  // across n, in the horizontal plane
  for (int32_t i = 0; i < 30; ++i) {
    const double across = Rnd(c, Rnd(c, Unit(c) * K<0x1B4FF8>()) - K<0x1B4FE8>());
    const double lift = Rnd(c, double(kindfx::R16(c)) * K<0x1C4FA4>());
    // Adding 1 before scaling keeps the forward speed between one and two times the factor for a
    // unit draw from 0 to 1.
    const double ahead = Rnd(c, Rnd(c, Unit(c) + 1.0) * K<0x1B49F4>());
    const Vec3f v = {RndF(c, Rnd(c, m.x * across) + Rnd(c, n.x * ahead)),
                     RndF(c, Rnd(c, m.y * across) + Rnd(c, n.y * ahead)), RndF(c, Rnd(c, n.z * ahead) + lift)};
    const double k = Rnd(c, Rnd(c, Unit(c) * K<0x1B4B2C>()) - K<0x1B4B34>());
    Vec3f p = kindfx::Add(c, p0, kindfx::Scale(c, m, k));
    p.z = RndF(c, double(p.z) - K<0x1B4FD4>());
    kindfx::Emit(c, kSprayFan, p, v);
  }
}
GUEST_ROUTINE(0xED44D, EffectGroupedSpray, Thiscall);

}  // namespace effects
