/*
 * Spawns the particles and sound of an explosion, in two variants built from the same phase
 * helpers. SpawnEffectBurst puts its constants in a BurstLook and runs shell, trails, fire puffs,
 * smoke puffs and sound in turn; SpawnEffectSpray skips the trails and pushes its shell along a
 * direction. The phases use up random numbers as they go, so reordering them, or the draws inside
 * one, changes the particles a given random state produces.
 */
#include "title/effects/explosion_bursts.h"

#include "title/effects/ballistic_sprays.h"
#include "title/effects/effect_spawner_steps.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace effects {
namespace {

using guest::Cdecl;
using math::Vec3f;
using steps::R;

template <uint32_t A>
using BurstK = guest::ImageConstant<float, A>;

// Some image words have several roles: 0x1B4FD4 caps the burst's size, scales the smoke scatter
// and supplies the spray's puff spread base and rise, so altering one word can shift several
// phases.
constexpr BurstK<0x1B4FD4> kBurstMaximumSize;
constexpr BurstK<0x1B4944> kBurstSmallBound;
constexpr BurstK<0x1B8070> kBurstMediumBound;
constexpr BurstK<0x1B4990> kBurstHalf;
constexpr BurstK<0x1B4B28> kBurstPointsPerSize;
constexpr BurstK<0x1B83E0> kBurstTrailStep;
constexpr BurstK<0x1B7F50> kBurstRiseBase;
constexpr BurstK<0x1B4788> kBurstPuffSpeed;

// What differs between the two routines: each phase's constants, as floats read from the image.
struct BurstLook {
  float shellRadius, shellSpeed, shellParameter;
  float puffCountFactor;
  float puffSpreadFactor;  // 0 for a spread of r + puffSpreadBase
  bool puffSpreadScaled;
  float puffSpreadBase, puffRise;
  float smokeSpeedFactor, smokeSpeedBase;
};

// A null push leaves the velocity purely radial, and a count of zero or less emits nothing.
void Shell(X86Context& c, const Vec3f& origin, float size, int32_t count, uint32_t def, const BurstLook& look,
           const Vec3f* push) {
  guest::StackFrame frame(c);
  auto sample = frame.New<Vec3f>();
  const double radius = R(c, double(size) * look.shellRadius);
  const double speed = R(c, double(size) * look.shellSpeed);
  for (int32_t i = 0; i < count; ++i) {
    *sample = {0.0f, 0.0f, 0.0f};
    SpawnerRandomInUnitSphereInPlace(c, sample.address);
    const Vec3f v = steps::Scale(c, *sample, radius);
    // Dividing by the length makes the speed independent of how far out the particle starts. A
    // sample of (0, 0.5, 0) at size 3 with factors 2 and 3 gives v = (0, 3, 0) and a velocity of
    // (0, 9, 0).
    Vec3f velocity = steps::Scale(c, steps::DividedByLength(c, v), speed);
    if (push) velocity = steps::Add(c, velocity, *push);
    const Vec3f position = steps::Add(c, origin, v);
    const float parameter = float(R(c, double(steps::Draw16(c)) * look.shellParameter));
    steps::Emit(c, def, position, velocity, parameter);
  }
}

// Puffs never move down.
Vec3f BurstUpward(Vec3f v) {
  // Mirrored rather than clamped, which keeps the speed: a z of -0.5 becomes 0.5.
  if (v.z < 0.0f) v.z = -v.z;
  return v;
}

void FirePuffs(X86Context& c, const Vec3f& origin, float size, int32_t count, const BurstLook& look) {
  for (int32_t i = 0; i < count; ++i) {
    const double r = components::kObjectRandomFloat(c);
    // With factor 0.5, base 0.25 and r = 0.5 the scaled spread is 0.5; a size of 2 then makes s =
    // 1.
    const double spread = look.puffSpreadScaled ? R(c, R(c, r * look.puffSpreadFactor) + look.puffSpreadBase)
                                                : R(c, r + look.puffSpreadBase);
    const double s = R(c, spread * size);
    Vec3f position = steps::AddScaled(c, origin, DrawObjectSeedPointInSphere(c), s);
    const double r2 = components::kObjectRandomFloat(c);
    // The rise is added after the scatter and does not grow with size.
    position.z = float(R(c, double(position.z) + R(c, R(c, r2 * look.puffRise) + kBurstRiseBase())));
    const Vec3f velocity =
        BurstUpward(steps::Scale(c, DrawObjectSeedPointInSphere(c), R(c, double(size) * kBurstPuffSpeed())));
    steps::Emit(c, kBurstFireTemplate, position, velocity);
  }
}

void SmokePuffs(X86Context& c, const Vec3f& origin, float size, int32_t count, uint32_t def, const BurstLook& look) {
  for (int32_t i = 0; i < count; ++i) {
    const Vec3f position =
        steps::AddScaled(c, origin, DrawObjectSeedPointInSphere(c), R(c, double(kBurstMaximumSize()) * size));
    const double r = components::kObjectRandomFloat(c);
    // Size plays no part here, while a fire puff's speed is proportional to it.
    const double speed = R(c, R(c, r * look.smokeSpeedFactor) + look.smokeSpeedBase);
    const Vec3f velocity = BurstUpward(steps::Scale(c, DrawObjectSeedPointInSphere(c), speed));
    steps::Emit(c, def, position, velocity);
  }
}

// The explosion sound of the blast's size; both bounds are strict.
void BurstSound(X86Context& c, float x, float y, float z, float size) {
  // Large is the fallback, and the small bound must be tested before the medium one, since a small
  // size passes both tests.
  uint32_t name = memory::Load32(kBurstLargeSoundWord);
  if (size < kBurstSmallBound())
    name = memory::Load32(kBurstSmallSoundWord);
  else if (size < kBurstMediumBound())
    name = memory::Load32(kBurstMediumSoundWord);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "effects", kEffectSoundPack, name), x, y, z, 1.0f);
}

int32_t PuffCount(X86Context& c, float size, float factor) { return 2 - fpu::Truncate(R(c, double(size) * factor)); }

}  // namespace

void SpawnEffectBurst(X86Context& c, float x, float y, float z, float size, uint32_t smoke, uint32_t trail,
                      uint32_t shell, uint32_t quiet) {
  // The stack arguments start past the return address: x, y and z at +0 to +8, size at +12, then
  // the three templates. Defaults and the clamped size are written back to these slots, where they
  // can be read after the return.
  const uint32_t arguments = c.esp + 4;
  if (!smoke) smoke = kBurstSmokeTemplate;
  if (!trail) trail = kBurstTrailTemplate;
  if (!shell) shell = kBurstShellTemplate;
  memory::Store32(arguments + 16, smoke);
  memory::Store32(arguments + 20, trail);
  memory::Store32(arguments + 24, shell);
  // Clamped before anything uses it, so counts, distances and the sound all follow the capped
  // size.
  if (kBurstMaximumSize() < size) size = kBurstMaximumSize();
  memory::StoreF32(arguments + 12, size);
  int32_t points = steps::RoundHalfAway(c, R(c, R(c, double(size) * kBurstHalf()) * kBurstPointsPerSize()));
  if (points > kBallisticPointLimit) points = kBallisticPointLimit;

  // The image words are loaded on each call, and the initialiser is positional, so it must keep
  // the field order of BurstLook.
  const BurstLook look{BurstK<0x1B83EC>()(), BurstK<0x1B83E8>()(), BurstK<0x1B83E4>()(), BurstK<0x1B821C>()(),
                       BurstK<0x1B4788>()(), true,            BurstK<0x1B4994>()(), BurstK<0x1B3E48>()(),
                       BurstK<0x1B4A68>()(), BurstK<0x1B4A58>()()};
  const Vec3f origin{x, y, z};
  Shell(c, origin, size, kBurstShellCount, shell, look, nullptr);
  ThrowBallisticPoints(c, {origin, size, points, kBurstTrailSteps, trail, nullptr, false, kBurstTrailStep()});
  const int32_t puffs = PuffCount(c, size, look.puffCountFactor);
  FirePuffs(c, origin, size, puffs, look);
  SmokePuffs(c, origin, size, puffs, smoke, look);
  // Just the low byte counts: 0x100 still plays the sound.
  if (!uint8_t(quiet)) BurstSound(c, x, y, z, size);
}
GUEST_ROUTINE(0x40A70, SpawnEffectBurst, guest::Cdecl);

// Unlike the burst, this neither clamps size nor takes templates, and the caller sets the shell
// count. The direction is a guest address that is read even when shellCount is 0.
void SpawnEffectSpray(X86Context& c, float x, float y, float z, float size, uint32_t direction, uint32_t quiet,
                      int32_t shellCount) {
  const BurstLook look{BurstK<0x1B4944>()(), BurstK<0x1B49FC>()(), BurstK<0x1B8220>()(), BurstK<0x1B821C>()(),
                       1.0f,            false,           BurstK<0x1B4FD4>()(), BurstK<0x1B4FD4>()(),
                       BurstK<0x1B58B0>()(), BurstK<0x1B4F38>()()};
  const Vec3f origin{x, y, z};
  const Vec3f push = steps::LoadVec(direction);
  Shell(c, origin, size, shellCount, kBurstShellTemplate, look, &push);
  FirePuffs(c, origin, size, PuffCount(c, size, look.puffCountFactor), look);
  // Smoke has its own count factor here, so its number can differ from the fire puffs'.
  SmokePuffs(c, origin, size, PuffCount(c, size, BurstK<0x1B58C0>()()), kBurstSmokeTemplate, look);
  if (!uint8_t(quiet)) BurstSound(c, x, y, z, size);
}
GUEST_ROUTINE(0x3F247, SpawnEffectSpray, guest::Cdecl);

}  // namespace effects
