// SummonCircle's core particles: the random direction, the gathering sphere that flows into
// the core and the band of sparks along the circle's side.

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/characters/npc_type01.h"
#include "title/characters/summon_circle.h"
#include "title/components/object_routines.h"
#include "title/effects/particle_emission.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int kSummonGatherParticles = 30;
constexpr int kSummonBandParticles = 12;

double SummonFxSlot(X86Context& c, uint32_t self, uint32_t slot) {
  return world::WorldSlot<double(uint32_t)>(c, self, slot);
}

}  // namespace

// Fills the vector at out with three draws, each scaled and shifted by -1, then normalises it in
// place and returns the same address. The draws come from the camera's generator and not from the
// one tied to an object.
uint32_t SummonCircleRandomDirection(X86Context& c, uint32_t out) {
  math::Vec3f& v = memory::Ref<math::Vec3f>(out);
  const float x = camera::kRandomFloat(c) * kSummonCircleRandomScale() - 1.0f;
  v.x = x;
  const float y = camera::kRandomFloat(c) * kSummonCircleRandomScale() - 1.0f;
  memory::Ref<math::Vec3f>(out).y = y;
  const float z = camera::kRandomFloat(c) * kSummonCircleRandomScale() - 1.0f;
  memory::Ref<math::Vec3f>(out).z = z;
  guest::StackFrame frame(c);
  // The normalising call needs a second vector to write to; its content is not used afterwards.
  auto copy = frame.New<math::Vec3f>();
  math::kVec3fNormalize(c, out, copy.address);
  return out;
}
GUEST_ROUTINE(kSummonCircleRandomDirectionAt, SummonCircleRandomDirection, Cdecl);

// Spreads the work over two ticks: with 7 sections, an even tick handles 0, 2, 4 and 6 and an odd
// one 1, 3 and 5. Each handled section gets two sparkles.
void SummonCircle::EmitModelSparkles(X86Context& c, uint32_t self) {
  const uint32_t part = world::WorldMember(c, self, world::kSlotRenderPart);
  const uint32_t model = world::WorldMember(c, part, world::kPartModel);
  const int32_t sections = core::kModelSectionEnd(c, model);
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(sizeof(math::Matrix43));
  // Cleared first, so the matrix holds no leftover stack contents should the call below not fill
  // it.
  memory::FillGuest(matrix, 0, sizeof(math::Matrix43));
  components::kGetAttachedWorldMatrix(c, self, matrix);
  auto at = frame.New<math::Vec3f>();
  auto point = frame.New<math::Vec3f>();
  auto d = frame.New<math::Vec3f>();
  const uint32_t extent = frame.Alloc(4);
  effects::EmissionCullFlag = 0;
  // Even sections on even ticks, odd ones on odd ticks.
  for (int32_t i = 0; i < sections; ++i) {
    if ((i & 1) != (state::GameTick & 1)) continue;
    core::kModelSectionPoint(c, model, at.address, i, matrix, extent, 1.0f);
    for (int k = 0; k < 2; ++k) {
      SummonCircleRandomDirection(c, d.address);
      const math::Vec3f p = *at, r = *d;
      // The direction has unit length, so each sparkle starts exactly this far from the section's
      // point, on a sphere around it.
      const double spread = kSummonCircleSparkleSpread();
      *point = {float(fpu::Round(c, double(p.x) + fpu::Round(c, double(r.x) * spread))),
                float(fpu::Round(c, double(p.y) + fpu::Round(c, double(r.y) * spread))),
                float(fpu::Round(c, double(p.z) + fpu::Round(c, double(r.z) * spread)))};
      script::kEmit(c, kSummonCircleSparkleEmitter, point.address, kNpcZeroVector, 0.0f);
    }
  }
  effects::EmissionCullFlag = 1;
}
GUEST_ROUTINE(kSummonCircleEmitModelSparklesAt, SummonCircle::EmitModelSparkles, Thiscall);

// Places each particle away from the centre and gives it a velocity equal to the way back, so one
// unit of time brings it to the centre from any distance. The caller has to clear EmissionCullFlag
// first; both callers here do.
void SummonCircleEmitSwirl(X86Context& c, uint32_t self, uint32_t emitter, float spread, int count) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  auto velocity = frame.New<math::Vec3f>();
  auto d = frame.New<math::Vec3f>();
  math::Vec3f centre = world::WorldPosition(c, self);
  // Lifts the target from the circle's position to a fixed share of its height, so the particles
  // flow into the body.
  const double raise = fpu::Round(c, double(kRoundingHalf()) * SummonFxSlot(c, self, core::kSlotHeight));
  centre.z = float(fpu::Round(c, double(centre.z) + raise));
  for (int i = 0; i < count; ++i) {
    SummonCircleRandomDirection(c, d.address);
    const double r = core::kNextRandomFloat(c, self);
    // Distances run from one to two times spread. With spread 10 and a draw of 0.5 the distance is
    // 15; for direction (1, 0, 0) and a centre at x 100 the particle starts at 85 with velocity
    // 15.
    const double distance = fpu::Round(c, double(spread) * fpu::Round(c, 1.0 + r));
    const math::Vec3f dir = *d;
    // Narrowed to float once and used for both point and velocity, so the two match exactly.
    const float vx = float(fpu::Round(c, double(dir.x) * distance));
    const float vy = float(fpu::Round(c, double(dir.y) * distance));
    const float vz = float(fpu::Round(c, double(dir.z) * distance));
    *point = {float(fpu::Round(c, double(centre.x) - vx)), float(fpu::Round(c, double(centre.y) - vy)),
              float(fpu::Round(c, double(centre.z) - vz))};
    *velocity = {vx, vy, vz};
    script::kEmit(c, emitter, point.address, velocity.address, 0.0f);
  }
}

// Lays out the same band as UpdateTwinBeams, without the sparks. Here the products stay in double
// until they are added, while BeamScaled narrows them to float first, so sharing one helper could
// shift positions in the last bits.
void SummonCircleEmitBand(X86Context& c, uint32_t self, uint32_t emitter) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  const double height = fpu::Round(c, double(kSummonCircleBandHeight()) * SummonFxSlot(c, self, core::kSlotHeight));
  const double width = fpu::Round(c, double(kSummonCircleBandWidth()) * SummonFxSlot(c, self, core::kSlotRadius));
  auto side = frame.New<math::Vec3f>();
  components::kSideDirectionFromAngle16(c, self, side.address);
  const math::Vec3f s = *side;
  const math::Vec3f position = world::WorldPosition(c, self);
  const double offset = kSummonCircleBandOffset();
  const math::Vec3f base = {float(fpu::Round(c, double(position.x) + fpu::Round(c, double(s.x) * offset))),
                            float(fpu::Round(c, double(position.y) + fpu::Round(c, double(s.y) * offset))),
                            float(fpu::Round(c, double(position.z) + fpu::Round(c, double(s.z) * offset)))};
  for (int i = 0; i < kSummonBandParticles; ++i) {
    // As in the beams' band, the height is drawn first and the sideways place second; the order
    // decides which random number goes where.
    const double h = fpu::Round(c, height * core::kNextRandomFloat(c, self));
    const double r = core::kNextRandomFloat(c, self);
    // Signed distance from the base: with width 4, a draw of 0.75 gives 2 and a draw of 0 gives
    // -4.
    const double w = fpu::Round(c, width * fpu::Round(c, fpu::Round(c, 2.0 * r) - 1.0));
    *point = {float(fpu::Round(c, double(base.x) + fpu::Round(c, double(s.x) * w))),
              float(fpu::Round(c, double(base.y) + fpu::Round(c, double(s.y) * w))),
              float(fpu::Round(c, fpu::Round(c, double(base.z) + fpu::Round(c, double(s.z) * w)) + h))};
    // Band particles start at rest, and the caller's emitter decides their look: DrawCore and
    // UpdateVortex each pass their own.
    script::kEmit(c, emitter, point.address, kNpcZeroVector, 0.0f);
  }
}

// The gathering sphere is optional because the spawner mode shows only the band, while the gather
// and minion wave modes ask for both.
void SummonCircle::DrawCore(X86Context& c, uint32_t self, bool withGather) {
  effects::EmissionCullFlag = 0;
  if (withGather)
    SummonCircleEmitSwirl(c, self, kSummonCircleGatherEmitter, kSummonCircleGatherDistance(), kSummonGatherParticles);
  SummonCircleEmitBand(c, self, kSummonCircleBandEmitter);
  // Leaves the flag at 1 whatever it was before, so a caller that wants to emit more afterwards
  // has to clear it again.
  effects::EmissionCullFlag = 1;
}
GUEST_ROUTINE(kSummonCircleDrawCoreAt, SummonCircle::DrawCore, Thiscall);

}  // namespace characters
