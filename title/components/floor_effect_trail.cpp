/*
 * Walks from a start point to an end point in fixed steps and emits four effects at each step, two
 * on either edge of a strip as wide as the owner dictates. The sideways offset, the direction of
 * the line, the velocity and the taper are worked out once before the loop. In the loop the floor
 * height is looked up under the line's point, and the effects are placed relative to that floor.
 * Vectors handed to guest routines live in a guest stack frame, since those routines take
 * addresses.
 */
#include "title/components/floor_effect_trail.h"

#include "host/runtime/fpu.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kFloorTrailLevel = 0x2AFD54;
// Passed on as the address of a velocity, whereas the word at kFloorTrailLevel is loaded and its
// value passed.
constexpr uint32_t kFloorTrailStill = 0x2AFA3C;
constexpr guest::ImageConstant<float, 0x1B49DC> kFloorTrailWidth;
constexpr guest::ImageConstant<float, 0x1B59A8> kFloorTrailRise;
constexpr guest::ImageConstant<float, 0x1B3D48> kFloorTrailMinLength;
constexpr guest::ImageConstant<float, 0x1B49F4> kFloorTrailBack;
constexpr guest::ImageConstant<float, 0x1B4B2C> kFloorTrailProbe;
constexpr guest::ImageConstant<float, 0x1B4994> kFloorTrailLift;
constexpr guest::ImageConstant<float, 0x1B4944> kFloorTrailStep;
constexpr guest::ImageConstant<float, 0x1B3D70> kFloorTrailOne;

// The product is formed in double and goes through fpu::Round before it is narrowed to float.
float FloorTrailScaled(X86Context& c, float v, double k) { return float(fpu::Round(c, double(v) * k)); }

}  // namespace

void EmitEffectTrail(X86Context& c, uint32_t def, uint32_t owner, uint32_t start, uint32_t end) {
  guest::StackFrame frame(c);
  auto side = frame.New<Vec3f>();
  auto unit = frame.New<Vec3f>();
  // The heading comes back as 16 unsigned bits and is read as signed, so 0xFFFF becomes -1 while
  // 0x1234 stays 4660.
  const int32_t a = int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading));
  const double sine = math::kSinAngle16(c, a);
  const double cosine = math::kCosAngle16(c, a);
  *side = {float(sine), float(-cosine), 0.0f};
  math::kVec3fNormalize(c, side.address, unit.address);
  // This is the offset to each side, so the edges lie twice as far apart: radius 2 times 1.5 puts
  // them 3 either way, 6 in all. The owner is asked before the length test, even when nothing is
  // then emitted.
  const double width =
      fpu::Round(c, CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotRadius) * double(kFloorTrailWidth()));
  const Vec3f s{FloorTrailScaled(c, unit->x, width), FloorTrailScaled(c, unit->y, width),
                FloorTrailScaled(c, unit->z, width)};

  const Vec3f from = memory::Ref<Vec3f>(start), to = memory::Ref<Vec3f>(end);
  auto delta = frame.New<Vec3f>();
  *delta = {float(fpu::Round(c, double(to.x) - from.x)), float(fpu::Round(c, double(to.y) - from.y)),
            float(fpu::Round(c, double(to.z) - from.z))};
  // A NaN length also fails the greater-than test below and returns.
  const float length = float(core::kVec3fLength(c, delta.address));
  // Too short a line (coincident points among them) emits nothing; the test comes before the
  // line's direction is divided out of its length.
  if (!(length > kFloorTrailMinLength())) return;
  const double inverse = fpu::Round(c, double(kFloorTrailOne()) / length);
  const Vec3f dir{FloorTrailScaled(c, delta->x, inverse), FloorTrailScaled(c, delta->y, inverse),
                  FloorTrailScaled(c, delta->z, inverse)};
  // The velocity points back along the line in x and y, but its z is the full amount upwards
  // whatever the slope: direction (1, 0, 0) with an amount of 2 gives (-2, 0, 2).
  auto velocity = frame.New<Vec3f>();
  const double back = kFloorTrailBack();
  *velocity = {float(fpu::Round(c, -double(dir.x) * back)), float(fpu::Round(c, -double(dir.y) * back)),
               float(fpu::Round(c, double(kFloorTrailOne()) * back))};
  const float rise =
      float(fpu::Round(c, CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotHeight) * double(kFloorTrailRise())));
  // The height lost per unit of line, so that the rise would reach zero at the end point: a rise
  // of 6 over a length of 8 loses 0.75 per unit.
  const float taper = float(fpu::Round(c, double(rise) / length));

  auto a1 = frame.New<Vec3f>();
  auto b1 = frame.New<Vec3f>();
  // The end itself is left out: length 8 with step 2 visits 0, 2, 4 and 6. The loop relies on a
  // step above zero to finish.
  for (float t = 0.0f; t < length; t = float(fpu::Round(c, double(t) + kFloorTrailStep()))) {
    const Vec3f p{float(fpu::Round(c, double(from.x) + fpu::Round(c, double(dir.x) * t))),
                  float(fpu::Round(c, double(from.y) + fpu::Round(c, double(dir.y) * t))),
                  float(fpu::Round(c, double(from.z) + fpu::Round(c, double(dir.z) * t)))};
    const float h = float(core::kFloorHeightAt(c, memory::Load32(kFloorTrailLevel), p.x, p.y, p.z, kFloorTrailProbe()));
    // The floor height takes the place of the line's own z, which serves just the lookup above. At
    // t = 2 with floor 103, rise 6 and taper 0.75 this gives 107.5.
    const float z = float(fpu::Round(c, fpu::Round(c, double(h) + rise) - fpu::Round(c, double(t) * taper)));
    *a1 = {float(fpu::Round(c, double(p.x) + s.x)), float(fpu::Round(c, double(p.y) + s.y)),
           float(fpu::Round(c, double(z) + s.z))};
    *b1 = {float(fpu::Round(c, double(p.x) - s.x)), float(fpu::Round(c, double(p.y) - s.y)),
           float(fpu::Round(c, double(z) - s.z))};
    // The template is chosen for each edge separately, from the same tapered point at which it is
    // emitted.
    script::kEmit(c, kChooseImpactParticleTemplate(c, a1.address), a1.address, velocity.address, 0.0f);
    script::kEmit(c, kChooseImpactParticleTemplate(c, b1.address), b1.address, velocity.address, 0.0f);
    const float lifted = float(fpu::Round(c, double(h) + kFloorTrailLift()));
    // The two points are reused with a new z, so the surface effects must be emitted before this.
    a1->z = lifted;
    b1->z = lifted;
    script::kEmit(c, def, a1.address, kFloorTrailStill, 0.0f);
    script::kEmit(c, def, b1.address, kFloorTrailStill, 0.0f);
  }
}
GUEST_ROUTINE(0x28FDC, EmitEffectTrail, Cdecl);

}  // namespace components
