// Particles over a model's section elements.

#include "title/session/model_particles.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B5894> kParticlesDrawScale;  // of a 16-bit draw

// Takes the low 16 bits of a random number, scales them and subtracts one. With a scale of
// 1/32768, 0 gives -1 and 49152 gives 1.5 - 1 = 0.5.
double Draw(X86Context& c) {
  const double r = double(math::kRandomNext(c) & 0xFFFF);
  return fpu::Round(c, fpu::Round(c, r * kParticlesDrawScale()) - math::kOne());
}

// A point in the unit sphere, drawn three coordinates at a time until one lies inside.
Vec3f PointInUnitSphere(X86Context& c) {
  for (;;) {
    // Separate initialisers fix the order of the draws as x, y, z. As arguments of one call their
    // order would be unspecified, and the same random sequence could give another point.
    const float x = float(Draw(c)), y = float(Draw(c)), z = float(Draw(c));
    const double xy = fpu::Round(c, fpu::Round(c, double(x) * x) + fpu::Round(c, double(y) * y));
    // A point exactly on the sphere is accepted. A rejected one costs three more draws.
    if (fpu::Round(c, xy + fpu::Round(c, double(z) * z)) <= math::kOne()) return {x, y, z};
  }
}

Vec3f Scaled(X86Context& c, const Vec3f& v, float s) {
  return {float(fpu::Round(c, double(v.x) * s)), float(fpu::Round(c, double(v.y) * s)),
          float(fpu::Round(c, double(v.z) * s))};
}

}  // namespace

void EmitParticlesOverModel(X86Context& c, uint32_t origin, uint32_t heading, uint32_t model, uint32_t pose,
                            int32_t count, float speed, uint32_t effect, uint32_t direction, uint32_t offset) {
  const int32_t elements = core::kModelSectionEnd(c, model);
  // Leaves before any random number is used, and keeps the remainder by elements below from
  // dividing by zero.
  if (elements == 0) return;
  guest::StackFrame frame(c);
  const uint32_t p = frame.New<Vec3f>().address, second = frame.New<Vec3f>().address,
                 v = frame.New<Vec3f>().address;
  const Vec3f o = memory::Ref<Vec3f>(origin);
  for (int32_t i = 0; i < count; ++i) {
    // A given direction uses no random numbers, so each particle then takes one draw, for its
    // element, instead of at least four.
    const Vec3f d = direction != 0 ? memory::Ref<Vec3f>(direction) : PointInUnitSphere(c);
    memory::Ref<Vec3f>(v) = Scaled(c, d, speed);
    const int32_t k = int32_t(math::kRandomNext(c) & 0xFFFF) % elements;
    core::kModelSectionPointPlaced(c, model, pose, o.x, o.y, o.z, int32_t(heading), k, p, second, 0, math::kOne());
    if (offset != 0) {
      const Vec3f a = memory::Ref<Vec3f>(p), b = memory::Ref<Vec3f>(offset);
      memory::Ref<Vec3f>(p) = {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
                               float(fpu::Round(c, double(a.z) + b.z))};
    }
    // Chosen after the offset is added, so the floor is looked up at the point where the particle
    // really starts.
    const uint32_t def = effect == kFloorChosenEffect ? components::kChooseImpactParticleTemplate(c, p) : effect;
    script::kEmit(c, def, p, v, 0.0f);
  }
}
GUEST_ROUTINE(0x465CA, EmitParticlesOverModel, Cdecl);

}  // namespace session
