// The point in front of an object, or at a named node of its model.

#include "title/components/point_in_front.h"

#include "host/runtime/fpu.h"
#include "title/components/owner_effect_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

// The share of the object's height that is added to z: 0.5 of a height of 8 raises the point by 4.
constexpr guest::ImageConstant<float, 0x1B4990> kPointHeightFraction;

}  // namespace

// The point is built in a guest stack frame, because the guest helpers take it by address, and
// reaches result at the end.
uint32_t PointInFrontOfObject(X86Context& c, uint32_t result, uint32_t object, uint32_t other, uint32_t key) {
  const uint32_t carrier = crt::kDynamicCast(c, object, 0, kPointGameObjectType, kPointNodeCarrierType, 0);
  guest::StackFrame frame(c);
  auto point = frame.New<Vec3f>();
  // Looking up a node needs both a carrier and a key; with either missing, the point is built from
  // position, heading, radius and height.
  if (carrier == 0 || key == 0) {
    Vec3f& l = *point;
    l = memory::Ref<Vec3f>(FxSlot(c, object, kFxSlotPosition));
    const int32_t h = FxSlotAngle(c, object, kFxSlotHeading);
    const double cosine = math::kCosAngle16(c, h);
    l.x = float(fpu::Round(c, l.x + fpu::Round(c, cosine * FxSlotFloat(c, object, kFxSlotRadius))));
    const double sine = math::kSinAngle16(c, h);
    l.y = float(fpu::Round(c, l.y + fpu::Round(c, sine * FxSlotFloat(c, object, kFxSlotRadius))));
    const double height = FxSlotFloat(c, object, kFxSlotHeight);
    l.z = float(fpu::Round(c, l.z + fpu::Round(c, kPointHeightFraction() * height)));
    if (other != 0) {
      // Along the line to the other object's position, until the point lies at its reach.
      const Vec3f q = memory::Ref<Vec3f>(FxSlot(c, other, kFxSlotPosition));
      auto d = frame.New<Vec3f>();
      *d = FxDifference(c, q, l);
      const double length = core::kVec3fLength(c, d.address);
      const double reach = FxSlotFloat(c, other, kFxSlotRadius);
      // A length of 10 and a reach of 2.5 give 0.75, which leaves the point 2.5 short of the other
      // object. A point already inside the reach gets a negative factor and moves outwards.
      const double k = fpu::Round(c, fpu::Round(c, length - reach) / length);
      *point = FxAddScaled(c, *point, *d, k);
    }
  } else {
    const int32_t n = kLookupDefinitionNumber(c, carrier, 0, key);
    // A negative number is no node: the point then stays as frame.New left it.
    if (n >= 0) FxNodeWorldPoint(c, [object] { return object; }, n, point.address);
  }
  memory::Ref<Vec3f>(result) = *point;
  return result;
}
GUEST_ROUTINE(0x24ADB, PointInFrontOfObject, Cdecl);

}  // namespace components
