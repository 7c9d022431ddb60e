/*
 * Implements two effect operations that take scatter from the owner's random generator and emit
 * lines and particles through the kindfx helpers. The streak reads a kept point and a level from
 * its StreakKind to set line length and ring density, while the burst needs just the owner. Ring
 * particles and the burst's last thirty use the general sphere sampler instead, so they leave the
 * owner's sequence alone.
 */
#include "title/effects/capped_streak_burst.h"

#include <atomic>

#include "host/shell/log.h"
#include "title/effects/kind_fx_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/effects/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using kindfx::K;
using kindfx::Vec3f;

constexpr uint32_t kStreakParticle = 0x451530, kStreakRing = 0x451588, kOwnerBurstSecond = 0x4514D8;
constexpr uint32_t kStreakLineValue = 0x3F800000;  // the float 1.0

// own(r): a point of the owner's own generator, times r.
Vec3f Own(X86Context& c, uint32_t owner, double r) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  core::kRandomPointInUnitSphere(c, owner, v.address);
  return kindfx::Scale(c, *v, r);
}

// Shared by all calls, so an excessive level is reported once per process, not on each effect.
std::atomic<bool> streakLevelLogged{false};

}  // namespace

void EffectCappedStreak(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const StreakKind& k = memory::Ref<StreakKind>(self);
  const Vec3f p = kindfx::Load(position), d = kindfx::Load(direction);
  guest::StackFrame frame(c);
  auto toKept = frame.New<Vec3f>();
  *toKept = kindfx::Sub(c, k.kept, p);
  // The streak is as long as the distance from p to the kept point, up to the cap. With the kept
  // point at p the length is zero and the lines start just around p.
  double length = core::kVec3fLength(c, toKept.address);
  if (length > double(K<0x1B4994>())) length = K<0x1B4994>();
  const Vec3f u = kindfx::Scale(c, kindfx::NormalisedAt(c, direction), length);
  // Uses the direction as passed in, so its magnitude carries into the particles' velocity, unlike
  // the normalised one used for the lines.
  const Vec3f w = kindfx::Scale(c, d, K<0x1B479C>());
  for (int32_t i = 0; i < 10; ++i) {
    const Vec3f e = kindfx::Add(c, kindfx::Sub(c, p, u), Own(c, k.owner, K<0x1B4994>()));
    kQueueLine(c, e.x, e.y, e.z, p.x, p.y, p.z, 64, 0, 255, 255, 64, 0, 255, 255, kStreakLineValue);
  }
  for (int32_t i = 0; i < 10; ++i) {
    // Position and velocity are drawn in separate statements because C++ leaves the order of
    // argument evaluation open, and swapping the draws would change both.
    const Vec3f at = kindfx::Add(c, p, Own(c, k.owner, K<0x1B4FD4>()));
    const Vec3f v = kindfx::Add(c, w, Own(c, k.owner, K<0x1B4FD4>()));
    kindfx::Emit(c, kStreakParticle, at, v);
  }
  // The ring's loop ends only by its step: a level of 8 or more is held at 7.
  int32_t level = k.level;
  if (level > kStreakHighestLevel) {
    if (!streakLevelLogged.exchange(true))
      log::Print(log::kError, "effects: streak level %d above %d; the ring is drawn at level %d", level,
                 kStreakHighestLevel, kStreakHighestLevel);
    level = kStreakHighestLevel;
  }
  // Level 0 steps by 15000 and gives 5 particles (0 to 60000); level 7 steps by 1000 and gives 66.
  // The 64-bit type keeps a very negative level from overflowing, and the do loop still emits one
  // particle then.
  const int64_t step = 15000 - 2000 * int64_t(level);
  int64_t a = 0;
  do {
    const double si = math::kSinAngle16(c, int32_t(a));
    const double co = math::kCosAngle16(c, int32_t(a));
    const double r = K<0x1B58B0>();
    const Vec3f v = {kindfx::RndF(c, co * r), kindfx::RndF(c, si * r), 0.0f};
    const Vec3f at = kindfx::Add(c, p, kindfx::Sphere(c, K<0x1B4B34>()));
    kindfx::Emit(c, kStreakRing, at, v, K<0x1B4A20>());
    a += step;
  } while (a <= 0xFFFD);
}
GUEST_ROUTINE(0xEC0E1, EffectCappedStreak, Thiscall);

// The first 200 particles add the reversed unit direction to a random point, so they lean against
// the direction but still scatter. They use 400 owner draws, position before velocity.
void EffectOwnerSeededBurst(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const uint32_t owner = kindfx::Owner(self);
  const Vec3f p = kindfx::Load(position), d = kindfx::Load(direction);
  const Vec3f m = kindfx::Normalised(c, {-d.x, -d.y, -d.z});
  for (int32_t i = 0; i < 100; ++i) {
    const Vec3f at = kindfx::Add(c, p, Own(c, owner, K<0x1B4994>()));
    const Vec3f v = kindfx::Scale(c, kindfx::Add(c, Own(c, owner, 1.0), m), K<0x1B4A68>());
    kindfx::Emit(c, kStreakParticle, at, v);
  }
  for (int32_t i = 0; i < 100; ++i) {
    const Vec3f at = kindfx::Add(c, p, Own(c, owner, K<0x1B4994>()));
    const Vec3f v = kindfx::Scale(c, kindfx::Add(c, Own(c, owner, 1.0), m), K<0x1B4FF8>());
    kindfx::Emit(c, kOwnerBurstSecond, at, v);
  }
  for (int32_t i = 0; i < 30; ++i) {
    const Vec3f at = kindfx::Add(c, p, kindfx::Sphere(c, 1.0));
    // Taking the velocity from the particle's own offset makes it fly straight out from p.
    const Vec3f v = kindfx::Scale(c, kindfx::Sub(c, at, p), K<0x1B4948>());
    kindfx::Emit(c, kStreakRing, at, v, K<0x1B9CA0>());
  }
}
GUEST_ROUTINE(0xEC439, EffectOwnerSeededBurst, Thiscall);

}  // namespace effects
