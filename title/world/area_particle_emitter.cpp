// AreaParticleEmitter: construction, the per-frame emission from the object's own generator,
// and the enable switch.

#include "title/world/area_particle_emitter.h"

#include <algorithm>
#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace world {
namespace {

using guest::Thiscall;

// Guest address of the property key that holds the size of the area.
constexpr uint32_t kAreaSizeKey = 0x1B3D88;
constexpr uint32_t kAreaTemplate = 0x453740;
constexpr int32_t kAreaParticles = 50;

constexpr guest::ImageConstant<float, 0x1B4994> kAreaSmallestSize;
constexpr guest::ImageConstant<float, 0x1B7F50> kAreaRise;
constexpr guest::ImageConstant<float, 0x1B49F4> kAreaSpeed;

}  // namespace

uint32_t AreaParticleEmitter::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                        uint32_t properties, int32_t heading) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kAreaParticleEmitterVtable);
  core::kSetIndexedShort4(c, self, uint32_t(heading));
  // A size below the smallest allowed, zero and negative values included, is raised to it.
  const float size = std::max(kAreaSmallestSize(), float(core::kFindPropertyFloatIn(c, properties, kAreaSizeKey, 0)));
  // The setter takes a plain word, so the float's bit pattern is passed unchanged. A numeric
  // conversion would drop the fraction and store a different value.
  core::kSetIndexedWord8(c, self, std::bit_cast<uint32_t>(size));
  core::kEnterListState10(c, self);
  // Sets both halves outright, without merging in the bits that were there before.
  core::kSetStateMask(c, self, 0x220200, 0xA0);
  memory::Ref<AreaParticleEmitter>(self).enabled = 1;
  return self;
}
GUEST_ROUTINE(0xFE3E7, AreaParticleEmitter::Construct, Thiscall);

// Scatters 50 particles per call over a flat patch around the object. Its half-axes are the
// forward and side directions, each scaled by the radius, so the patch turns with the heading.
void AreaParticleEmitter::Update(X86Context& c, uint32_t self) {
  if (memory::Ref<AreaParticleEmitter>(self).enabled == 0) return;
  const auto R = [&](double v) { return fpu::Round(c, v); };
  guest::StackFrame frame(c);
  const uint32_t forward = frame.Alloc(12), side = frame.Alloc(12), point = frame.Alloc(12), v = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, self, forward);
  const double k1 = WorldSlot<double(uint32_t)>(c, self, kSlotRadius);
  const math::Vec3f f = LevelVec(forward);
  const math::Vec3f a{float(R(f.x * k1)), float(R(f.y * k1)), float(R(f.z * k1))};
  components::kSideDirectionFromAngle16(c, self, side);
  const double k2 = WorldSlot<double(uint32_t)>(c, self, kSlotRadius);
  const math::Vec3f s = LevelVec(side);
  const math::Vec3f b{float(R(s.x * k2)), float(R(s.y * k2)), float(R(s.z * k2))};
  math::Vec3f base = WorldPosition(c, self);
  // The rise is added once, so all particles of a call start from the same raised base.
  base.z = float(R(double(base.z) + kAreaRise()));
  for (int32_t i = 0; i < kAreaParticles; ++i) {
    // The order of draws, ra, rb and then rc, decides which value the generator gives to which
    // use. A draw of 0.75 becomes 0.5, half a radius along the side axis for ra; rb does the same
    // along the forward axis.
    const float ra = float(R(R(2.0 * core::kNextRandomFloat(c, self)) - 1.0));
    const float rb = float(R(R(2.0 * core::kNextRandomFloat(c, self)) - 1.0));
    const auto at = [&](float o, float ac, float bc) { return float(R(R(o + R(double(ac) * rb)) + R(double(bc) * ra))); };
    LevelStoreVec(point, {at(base.x, a.x, b.x), at(base.y, a.y, b.y), at(base.z, a.z, b.z)});
    const double rc = core::kNextRandomFloat(c, self);
    // The random part only adds to the base speed: rc = 0.5 gives one and a half times kAreaSpeed.
    // The velocity has a z part alone, so particles rise straight up.
    const double speed = R(double(kAreaSpeed()) * R(1.0 + rc));
    LevelStoreVec(v, {float(R(0.0 * speed)), float(R(0.0 * speed)), float(R(1.0 * speed))});
    script::kEmit(c, kAreaTemplate, point, v, 0.0f);
  }
}
GUEST_ROUTINE(0xFE47B, AreaParticleEmitter::Update, Thiscall);

// Any nonzero flag is stored as 1. The next Update reads it and emits nothing while it is 0.
void AreaParticleEmitter::SetEnabled(uint32_t self, uint32_t flag) {
  memory::Ref<AreaParticleEmitter>(self).enabled = flag != 0 ? 1 : 0;
}
GUEST_ROUTINE(0xFE646, AreaParticleEmitter::SetEnabled, Thiscall);

}  // namespace world
