// Construction of the oriented rectangle and of the particle-group reference.
#include "title/components/value_records.h"

#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B3D70> kRecordsOne;

}  // namespace

uint32_t OrientedRect::Construct(X86Context& c, uint32_t self, uint32_t centre, float extra, uint32_t halfExtents,
                                 uint32_t angle) {
  Ptr<OrientedRect> r = self;
  r->centre[0] = memory::LoadF32(centre);
  r->centre[1] = memory::LoadF32(centre + 4);
  r->halfExtents[0] = memory::Load32(halfExtents);
  r->halfExtents[1] = memory::Load32(halfExtents + 4);
  r->extra = extra;
  // Only the low 16 bits count, read as signed: 0xC000 becomes -16384, a quarter turn backwards.
  const int32_t a = int16_t(angle);
  const double cosine = math::kCosAngle16(c, a);
  const double sine = math::kSinAngle16(c, a);
  // axisA is axisB turned by a further quarter turn, so the two stay perpendicular. At 0x4000 the
  // sine is 1 and the cosine 0, which gives axisA (-1, 0) and axisB (0, 1).
  r->axisA[0] = float(-sine);
  r->axisA[1] = float(cosine);
  r->axisB[0] = float(cosine);
  r->axisB[1] = float(sine);
  return self;
}
GUEST_ROUTINE(0x2BE1A, OrientedRect::Construct, guest::Thiscall);

uint32_t ParticleGroupRef::Construct(X86Context& c, uint32_t self) {
  Ptr<ParticleGroupRef> g = self;
  g->created = 0;
  g->group = 0;
  math::kClearBlock48(c, self + offsetof(ParticleGroupRef, transform));
  // The transform routine takes guest addresses, so both vectors must live on the guest stack, and
  // the frame has to outlast the call.
  guest::StackFrame frame(c);
  auto origin = frame.New<math::Vec3f>();
  auto direction = frame.New<math::Vec3f>();
  *direction = {0.0f, kRecordsOne(), 0.0f};
  // Runs last, since clearing the block afterwards would wipe out the transform it sets.
  kSetTransformFromDirection(c, self, origin.address, direction.address);
  return self;
}
GUEST_ROUTINE(kParticleGroupRefConstructAt, ParticleGroupRef::Construct, guest::Thiscall);

}  // namespace components
