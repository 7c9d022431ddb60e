// SummonCircle's core particles: the random direction, the gathering sphere that flows into
// the core and the band of sparks along the circle's side.

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/characters/npc_type01.h"
#include "title/characters/summon_circle.h"
#include "title/components/object_routines.h"
#include "title/effects/particle_emission.h"
#include "title/math/vector.h"
#include "title/world/world_calls.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xA39A7, guest::Conv<guest::kResultXmm0>, float()> kSummonFxRandomFloat;
constexpr Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kSummonFxNormalize;
constexpr Entry<0x5A07F, Thiscall, double(uint32_t self)> kSummonFxNextRandomFloat;
constexpr Entry<components::kSideDirectionFromAngle16At, Thiscall, uint32_t(uint32_t object, uint32_t out)>
    kSummonFxSideDirection;
constexpr Entry<0x60571, Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)> kSummonFxEmit;

constexpr int kSummonGatherParticles = 30;
constexpr int kSummonBandParticles = 12;

double SummonFxSlot(X86Context& c, uint32_t self, uint32_t slot) {
  return world::WorldSlot<double(uint32_t)>(c, self, slot);
}

}  // namespace

uint32_t SummonCircleRandomDirection(X86Context& c, uint32_t out) {
  math::Vec3f& v = memory::Ref<math::Vec3f>(out);
  const float x = kSummonFxRandomFloat(c) * kSummonCircleRandomScale() - 1.0f;
  v.x = x;
  const float y = kSummonFxRandomFloat(c) * kSummonCircleRandomScale() - 1.0f;
  memory::Ref<math::Vec3f>(out).y = y;
  const float z = kSummonFxRandomFloat(c) * kSummonCircleRandomScale() - 1.0f;
  memory::Ref<math::Vec3f>(out).z = z;
  guest::StackFrame frame(c);
  auto copy = frame.New<math::Vec3f>();
  kSummonFxNormalize(c, out, copy.address);
  return out;
}
GUEST_ROUTINE(kSummonCircleRandomDirectionAt, SummonCircleRandomDirection, Cdecl);

void SummonCircleEmitSwirl(X86Context& c, uint32_t self, uint32_t emitter, float spread, int count) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  auto velocity = frame.New<math::Vec3f>();
  auto d = frame.New<math::Vec3f>();
  math::Vec3f centre = world::WorldPosition(c, self);
  const double raise = fpu::Round(c, double(kRoundingHalf()) * SummonFxSlot(c, self, core::kSlotHeight));
  centre.z = float(fpu::Round(c, double(centre.z) + raise));
  for (int i = 0; i < count; ++i) {
    SummonCircleRandomDirection(c, d.address);
    const double r = kSummonFxNextRandomFloat(c, self);
    const double distance = fpu::Round(c, double(spread) * fpu::Round(c, 1.0 + r));
    const math::Vec3f dir = *d;
    const float vx = float(fpu::Round(c, double(dir.x) * distance));
    const float vy = float(fpu::Round(c, double(dir.y) * distance));
    const float vz = float(fpu::Round(c, double(dir.z) * distance));
    *point = {float(fpu::Round(c, double(centre.x) - vx)), float(fpu::Round(c, double(centre.y) - vy)),
              float(fpu::Round(c, double(centre.z) - vz))};
    *velocity = {vx, vy, vz};
    kSummonFxEmit(c, emitter, point.address, velocity.address, 0.0f);
  }
}

void SummonCircleEmitBand(X86Context& c, uint32_t self, uint32_t emitter) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  const double height = fpu::Round(c, double(kSummonCircleBandHeight()) * SummonFxSlot(c, self, core::kSlotHeight));
  const double width = fpu::Round(c, double(kSummonCircleBandWidth()) * SummonFxSlot(c, self, core::kSlotRadius));
  auto side = frame.New<math::Vec3f>();
  kSummonFxSideDirection(c, self, side.address);
  const math::Vec3f s = *side;
  const math::Vec3f position = world::WorldPosition(c, self);
  const double offset = kSummonCircleBandOffset();
  const math::Vec3f base = {float(fpu::Round(c, double(position.x) + fpu::Round(c, double(s.x) * offset))),
                            float(fpu::Round(c, double(position.y) + fpu::Round(c, double(s.y) * offset))),
                            float(fpu::Round(c, double(position.z) + fpu::Round(c, double(s.z) * offset)))};
  for (int i = 0; i < kSummonBandParticles; ++i) {
    const double h = fpu::Round(c, height * kSummonFxNextRandomFloat(c, self));
    const double r = kSummonFxNextRandomFloat(c, self);
    const double w = fpu::Round(c, width * fpu::Round(c, fpu::Round(c, 2.0 * r) - 1.0));
    *point = {float(fpu::Round(c, double(base.x) + fpu::Round(c, double(s.x) * w))),
              float(fpu::Round(c, double(base.y) + fpu::Round(c, double(s.y) * w))),
              float(fpu::Round(c, fpu::Round(c, double(base.z) + fpu::Round(c, double(s.z) * w)) + h))};
    kSummonFxEmit(c, emitter, point.address, kNpcZeroVector, 0.0f);
  }
}

void SummonCircle::DrawCore(X86Context& c, uint32_t self, bool withGather) {
  effects::EmissionCullFlag = 0;
  if (withGather)
    SummonCircleEmitSwirl(c, self, kSummonCircleGatherEmitter, kSummonCircleGatherDistance(), kSummonGatherParticles);
  SummonCircleEmitBand(c, self, kSummonCircleBandEmitter);
  effects::EmissionCullFlag = 1;
}
GUEST_ROUTINE(kSummonCircleDrawCoreAt, SummonCircle::DrawCore, Thiscall);

}  // namespace characters
