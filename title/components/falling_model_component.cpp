// The falling model's draw and its area hit.

#include "title/components/falling_model_component.h"

#include "host/runtime/fpu.h"
#include "title/components/owner_effect_calls.h"
#include "title/math/matrix.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

// HitArea passes two x, y, radius triples and, on a nonzero answer, takes the two floats at `out`
// as the push before scaling.
constexpr guest::Entry<0x3943F, Cdecl, uint8_t(uint32_t a, uint32_t b, uint32_t out)> kFallingDistanceTest2D;
constexpr guest::Entry<0x5C83C, Cdecl,
                       uint32_t(uint32_t object, uint32_t displacement, float third, uint32_t flag, uint32_t contact,
                                uint32_t quiet)>
    kFallingMoveWithCollision;

constexpr guest::ImageConstant<float, 0x1B58E8> kFallingLitStrength;
constexpr guest::ImageConstant<float, 0x1B4FE8> kFallingLitFactor;
constexpr guest::ImageConstant<float, 0x1B4948> kFallingPushFactor;

// Sizes the result list and bounds the loop over it, so both uses must stay equal.
constexpr int32_t kFallingQueryCapacity = 32;
constexpr uint32_t kFallingExcludeLow = 0x800200;
// The first picks the bits copied from the owner, the second is added whatever the owner has: an
// owner with high bits 0x12 excludes 0x12 | 0x24 = 0x36.
constexpr uint32_t kFallingOwnerHighBits = 0x1A, kFallingExcludeHigh = 0x24;

// The member's section mask, second item and model, then the draw at the stored position.
void DrawFallingModel(X86Context& c, uint32_t self, uint32_t m) {
  const uint32_t member = self + offsetof(FallingModelComponent, model);
  // The 64-bit mask is handed to the draw as two words, low one first.
  const uint64_t sections = CallObjectSlot<uint64_t(uint32_t)>(c, member, 5);
  const uint32_t second = FxSlot(c, member, 3);
  const uint32_t model = FxSlot(c, member, 1);
  const Vec3f p = memory::Ref<FallingModelComponent>(self).position;
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 1, m, 0, uint32_t(sections), uint32_t(sections >> 32));
}

}  // namespace

// Draws nothing while the delay is above zero. Otherwise it sets translation, scale and rotation
// in that order on one matrix. A resting model gets a single fixed turn, a falling one turns about
// three axes and adds a lit draw after the model.
void FallingModelComponent::Draw(X86Context& c, uint32_t self) {
  const FallingModelComponent& f = memory::Ref<FallingModelComponent>(self);
  if (f.delay > 0) return;
  guest::StackFrame frame(c);
  // The matrix sits in guest memory because the math and draw routines take it by guest address.
  const uint32_t m = frame.Alloc(sizeof(math::Matrix43));
  math::kSetTranslation(c, m, f.position.x, f.position.y, f.position.z);
  math::kMatrix33Scale(c, m, f.scale);
  if (f.resting) {
    // While resting, fallOrAngle holds the angle about axis 2, cut to a whole number.
    math::kRotateAboutAxis(c, m, 2, fpu::Truncate(f.fallOrAngle));
    DrawFallingModel(c, self, m);
    return;
  }
  // The spin follows the game clock, so every falling model turns in step.
  const uint32_t tick = uint32_t(state::GameTick.Get());
  // Unsigned products wrap where signed ones would overflow: tick * 1500 passes 2^32 at tick
  // 2863312 and goes on from 704.
  math::kRotateAboutAxis(c, m, 0, int32_t(tick * 500u));
  math::kRotateAboutAxis(c, m, 1, int32_t(tick * 1000u));
  math::kRotateAboutAxis(c, m, 2, int32_t(tick * 1500u));
  const uint32_t member = self + offsetof(FallingModelComponent, model);
  // The scale slot is called on both sides of the model draw; this result becomes the lit draw's
  // third argument, the later one its fourth.
  const float lz = float(FxSlotFloat(c, member, kFxSlotScale));
  DrawFallingModel(c, self, m);
  const FallingModelComponent& g = memory::Ref<FallingModelComponent>(self);
  const float size = float(FxSlotFloat(c, member, kFxSlotScale));
  // Each product is rounded by itself, so merging the two multiplications could change the last
  // bits.
  const float strength =
      float(fpu::Round(c, fpu::Round(c, kFallingLitStrength() * double(g.strength)) * kFallingLitFactor()));
  core::kDrawModelLit(c, g.position.x, g.position.y, lz, size, strength, 1);
}
GUEST_ROUTINE(0x24CBE, FallingModelComponent::Draw, Thiscall);

// Objects of the owner's kind (its high state bits 0x2, 0x8, 0x10) and objects out of play are
// never found; the owner itself may be pushed but is never damaged.
void FallingModelComponent::HitArea(X86Context& c, uint32_t self, float radius, float minimum, float maximum,
                                    int32_t flags) {
  // Finds objects in a box around the model, then either pushes them or damages them, as `flags`
  // selects. The damage range is used only in the second case.
  const uint32_t owner = FxOwner(c, self);
  const uint32_t high = uint32_t(FxMask(c, owner) >> 32);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, kFallingExcludeLow);
  memory::Store32(mask + 4, (high & kFallingOwnerHighBits) | kFallingExcludeHigh);
  // The mask has to be in place before the query and is popped straight after it, so that it does
  // not filter later queries.
  core::kPushQueryExcludeMask(c, mask);
  const uint32_t list = frame.Alloc(4 * kFallingQueryCapacity);
  const Vec3f p = memory::Ref<FallingModelComponent>(self).position;
  const double r = radius;
  // The box reaches `radius` each way on all three axes: a position of (100, 200, 5) and a radius
  // of 10 span (90, 190, -5) to (110, 210, 15).
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - r)), float(fpu::Round(c, p.y - r)),
                            float(fpu::Round(c, p.z - r)), float(fpu::Round(c, p.x + r)),
                            float(fpu::Round(c, p.y + r)), float(fpu::Round(c, p.z + r)), list,
                            kFallingQueryCapacity);
  core::kPopQueryExcludeMask(c);
  // Allocated once outside the loop, so the frame does not grow with each object.
  const uint32_t area = frame.Alloc(12), body = frame.Alloc(12), out = frame.Alloc(8), d = frame.Alloc(12);
  for (int32_t i = 0; i < kFallingQueryCapacity; ++i) {
    const uint32_t x = memory::Load32(list + 4 * uint32_t(i));
    // A zero entry ends a list that is not full; a full one ends at the capacity.
    if (x == 0) break;
    if (flags == kFallingModelPushOnly) {
      const Vec3f centre = memory::Ref<FallingModelComponent>(self).position;
      // The third float carries the radius instead of z, so height plays no part in this test.
      memory::Ref<Vec3f>(area) = {centre.x, centre.y, radius};
      const Vec3f at = memory::Ref<Vec3f>(FxSlot(c, x, kFxSlotPosition));
      memory::Ref<Vec3f>(body) = {at.x, at.y, float(FxSlotFloat(c, x, kFxSlotRadius))};
      // Cleared for each object so that no offset from the one before is left in it.
      memory::Store64(out, 0);
      if (kFallingDistanceTest2D(c, body, area, out)) {
        const double k = kFallingPushFactor();
        // The push keeps z at 0 and so acts only in the x, y plane.
        memory::Ref<Vec3f>(d) = {float(fpu::Round(c, memory::LoadF32(out) * k)),
                                 float(fpu::Round(c, memory::LoadF32(out + 4) * k)), 0.0f};
        kFallingMoveWithCollision(c, x, d, 0.0f, 0, 0, 0);
      }
    } else {
      const uint32_t attacker = FxOwner(c, self);
      // Damage has no circle test, so it goes to whatever the box query returned except the owner.
      if (x != attacker) mainloop::kApplyDamage(c, x, attacker, minimum, maximum, uint32_t(flags), 0, 0, 0, 0);
    }
  }
}
GUEST_ROUTINE(0x24E37, FallingModelComponent::HitArea, Thiscall);

}  // namespace components
