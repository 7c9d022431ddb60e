// Random vectors over the title's global generator, and the small record routines the powers
// share: a particle group's release, a cue's target read as null, a timer's remaining ticks,
// byte fills and element constructors.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_cues.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/effects/entries.h"

namespace powers {

using math::Vec3f;

namespace {

constexpr guest::ImageConstant<float, 0x1B4944> kVectorsFloatSpan;
constexpr guest::ImageConstant<float, 0x1B3D70> kVectorsOne;
constexpr guest::ImageConstant<float, 0x1B5894> kVectorsShortScale;

// One component from the global random float: spread over the span, then moved down by one.
float VectorsFloatComponent(X86Context& c) { return camera::kRandomFloat(c) * kVectorsFloatSpan() - kVectorsOne(); }

// One component from RandomNext's 16-bit value, on the x87 unit.
float VectorsShortComponent(X86Context& c) {
  const uint32_t r = math::kRandomNext(c) & 0xFFFF;
  return float(fpu::Round(c, fpu::Round(c, double(r) * kVectorsShortScale()) - kVectorsOne()));
}

void VectorsNormalizeInto(X86Context& c, const Vec3f& v, uint32_t out) {
  guest::StackFrame frame(c);
  auto local = frame.New<Vec3f>();
  *local = v;
  math::kVec3fNormalize(c, local.address, out);
}

}  // namespace

uint32_t RandomVectorInUnitSphere(X86Context& c, uint32_t out) {
  Vec3f v;
  do {
    v.x = VectorsFloatComponent(c);
    v.y = VectorsFloatComponent(c);
    v.z = VectorsFloatComponent(c);
  } while (!(v.x * v.x + v.y * v.y + v.z * v.z <= kVectorsOne()));
  memory::Ref<Vec3f>(out) = v;
  return out;
}
GUEST_ROUTINE(0x9B536, RandomVectorInUnitSphere, guest::Cdecl);
GUEST_ROUTINE(0xA39D0, RandomVectorInUnitSphere, guest::Cdecl);

// Not uniform over the sphere: the cube's draw is normalised without a rejection step.
uint32_t RandomUnitDirection(X86Context& c, uint32_t out) {
  Vec3f v;
  v.x = VectorsFloatComponent(c);
  v.y = VectorsFloatComponent(c);
  v.z = VectorsFloatComponent(c);
  VectorsNormalizeInto(c, v, out);
  return out;
}
GUEST_ROUTINE(0x9B5BC, RandomUnitDirection, guest::Cdecl);

uint32_t GlobalRandomInUnitSphere(X86Context& c, uint32_t out) {
  Vec3f v;
  double d2;
  do {
    v.x = VectorsShortComponent(c);
    v.y = VectorsShortComponent(c);
    v.z = VectorsShortComponent(c);
    d2 = fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y));
    d2 = fpu::Round(c, d2 + fpu::Round(c, double(v.z) * v.z));
  } while (!(d2 <= kVectorsOne()));
  memory::Ref<Vec3f>(out) = v;
  return out;
}
GUEST_ROUTINE(0x9364D, GlobalRandomInUnitSphere, guest::Cdecl);

uint32_t GlobalRandomDirection(X86Context& c, uint32_t out) {
  Vec3f v;
  v.x = VectorsShortComponent(c);
  v.y = VectorsShortComponent(c);
  v.z = VectorsShortComponent(c);
  VectorsNormalizeInto(c, v, out);
  return out;
}
GUEST_ROUTINE(kGlobalRandomDirectionAt, GlobalRandomDirection, guest::Cdecl);

void ParticleGroupRef::Release(X86Context& c, uint32_t self) {
  ParticleGroupRef& r = memory::Ref<ParticleGroupRef>(self);
  effects::kDestroyParticleGroup(c, r.group);
  r.group = 0;
  r.created = 0;
}
GUEST_ROUTINE(kParticleGroupReleaseAt, ParticleGroupRef::Release, guest::Thiscall);

uint32_t PowerCue::TargetOrNull(X86Context& c, uint32_t self) {
  const uint32_t handle = self + uint32_t(offsetof(PowerCue, target));
  if (core::kObjectHandleIs(c, handle, 0)) return 0;
  return core::kObjectHandleGet(c, handle);
}
GUEST_ROUTINE(0x9B62D, PowerCue::TargetOrNull, guest::Thiscall);

// The ticks left of a record holding a start tick at +16 and a duration at +20; 0 once over.
uint32_t TimerRemaining(uint32_t self) {
  const int32_t left = int32_t(memory::Load32(self + 16) + memory::Load32(self + 20) - uint32_t(state::GameTick));
  return left < 0 ? 0u : uint32_t(left);
}
GUEST_ROUTINE(0x93753, TimerRemaining, guest::Thiscall);

// A range that ends before it begins fills nothing.
void FillRange(uint32_t begin, uint32_t end, int32_t value) {
  if (end > begin) memory::FillGuest(begin, uint8_t(value), end - begin);
}
GUEST_ROUTINE(0x93633, FillRange, guest::Cdecl);

uint32_t HandleSlotInit(uint32_t self) {
  memory::Store32(self, 0xFFFFFFFFu);
  memory::Store32(self + 4, 0);
  memory::Store32(self + 8, 0);
  memory::Store32(self + 12, 0);
  return self;
}
GUEST_ROUTINE(0x9377F, HandleSlotInit, guest::Thiscall);

}  // namespace powers
