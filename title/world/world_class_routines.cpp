// The shared small routines of the world-object classes.

#include "title/world/world_class_routines.h"

#include "host/runtime/fpu.h"
#include "title/world/plain_object_deletion.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xFDF7B, Thiscall, void(uint32_t self)> kClassDispenserDestroy;
constexpr Entry<0xFE6A6, Thiscall, void(uint32_t self)> kClassCarrierDestroy;
constexpr Entry<0xFE8B7, Thiscall, void(uint32_t self)> kClassChildHolderDestroy;
constexpr Entry<0x102E72, Thiscall, void(uint32_t self)> kClassGridNodeDestroy;

constexpr guest::ImageConstant<float, 0x1B49DC> kClassSourceLift;
constexpr guest::ImageConstant<float, 0x1B7B10> kClassSparkRadius;
constexpr guest::ImageConstant<float, 0x1B47FC> kClassMinusOne;
constexpr guest::ImageConstant<float, 0x1B6168> kClassSegmentA;
constexpr guest::ImageConstant<float, 0x1B4990> kClassSegmentB;

constexpr uint32_t kClassHeldCharacter = 0x453A3C;
constexpr uint32_t kClassStopperType = 0x1DD714;
constexpr uint32_t kClassSparksSuppressed = 0x2C44EC;
constexpr uint32_t kClassSparkTemplate = 0x452FB0;
constexpr uint32_t kClassNoVelocity = 0x2AFA3C;
constexpr uint32_t kClassFindComponent = 2;
constexpr uint32_t kClassValuePair = 96, kClassValueOwner = 88;
constexpr uint32_t kClassDispenserSecondBase = 248;
constexpr uint32_t kClassAreaEmitterVtable = 0x1C6F7C;
constexpr uint32_t kClassPusherHolder = 152, kClassRingFieldPart = 120;

// The class's destructor steps, then the free when bit 0 of the flags is set.
template <class F>
uint32_t ClassDelete(X86Context& c, uint32_t self, uint32_t flags, F destroy) {
  destroy();
  // Bit 0 alone decides the free, so flags of 3 free the object and flags of 2 do not. After a
  // free the returned self is just an address and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// A unit vector from the object's generator: a point in the unit sphere, normalised.
math::Vec3f ClassSparkDirection(X86Context& c, uint32_t self, uint32_t scratch) {
  core::kRandomPointInUnitSphere(c, self, scratch);
  math::kVec3fNormalize(c, scratch, scratch);
  return memory::Ref<math::Vec3f>(scratch);
}

// p + u x k, each component rounded as the x87 leaves it.
math::Vec3f ClassOffset(const X86Context& c, const math::Vec3f& p, const math::Vec3f& u, double k) {
  // The product and the sum are rounded separately before the narrowing to float; folding them
  // into one step can change the last bits. With p.y 200, u.y 0.6 and k 10 the result is 206.
  return {float(fpu::Round(c, fpu::Round(c, u.x * k) + p.x)), float(fpu::Round(c, fpu::Round(c, u.y * k) + p.y)),
          float(fpu::Round(c, fpu::Round(c, u.z * k) + p.z))};
}

}  // namespace

int32_t ModelPointForSlot(uint32_t, int32_t slot) {
  // The numbers do not map in order: slot 3 gives 4 and slot 4 gives 3. Slot 1, negative slots and
  // those above 4 fall to 0.
  switch (slot) {
    case 0: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 3;
    default: return 0;
  }
}
GUEST_ROUTINE(0xFD445, ModelPointForSlot, Thiscall);

uint8_t HighStateFilter(X86Context& c, uint32_t, uint32_t object) {
  const uint32_t high = uint32_t(core::kGetStateMask(c, object) >> 32);
  // Bit 0x10 of the high half settles the answer here, and the attachment is not consulted. With
  // 0x50 the held character passes; 0x10 without 0x40 fails even for that character.
  if (high & 0x10) {
    const uint32_t held = memory::Load32(kClassHeldCharacter);
    return (high & 0x40) && held != 0 && object == held ? 1 : 0;
  }
  if ((high & 0x02) == 0) return 1;
  const uint32_t holder = WorldMember(c, object, kSlotAttachment);
  if (WorldSlot<uint8_t(uint32_t)>(c, holder, kAttachmentHangs) == 0) return 1;
  const uint32_t handle = WorldMember(c, holder, kAttachmentParentHandle);
  // A zero first word means the handle holds no object, so it is tested before the handle is
  // resolved.
  if (memory::Load32(handle) == 0) return 1;
  const uint32_t parent = core::kObjectHandleGet(c, handle);
  // A parent whose high half is 0x12 gives 0; one with 0x02 gives 1.
  return (uint32_t(core::kGetStateMask(c, parent) >> 32) & 0x10) ? 0 : 1;
}
GUEST_ROUTINE(0xFE263, HighStateFilter, Thiscall);

void ValuePairDamageEntry(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t values = self + kClassValuePair;
  const double value = WorldSlot<double(uint32_t)>(c, values, kValueCurrent);
  // The loss is the float at +8 of the record: 5 less 2 stores 3. Nothing here stops at zero, so 1
  // less 2 passes -1 to the setter.
  WorldSlot<void(uint32_t, float)>(c, values, kValueSetCurrent,
                                   float(fpu::Round(c, value - memory::LoadF32(record + 8))));
  // The value is read back through its slot, so what the setter kept decides. Retiring does not
  // end the routine: the hit mark below can still be made, and a further hit that leaves the value
  // at or below zero retires again.
  if (WorldSlot<double(uint32_t)>(c, values, kValueCurrent) <= 0.0) core::kGameObjectRetire(c, self);
  if (memory::Load32(self + kClassValueOwner) == 0) return;
  const uint32_t sourceRecord = memory::Load32(record);
  // The record's first word leads to a block with the source's handle at +4; with a zero handle
  // there is no position to mark.
  if (memory::Load32(sourceRecord + 4) == 0) return;
  const uint32_t owner = core::kObjectHandleGet(c, self + kClassValueOwner);
  const uint32_t list = WorldMember(c, owner, kSlotComponents);
  const uint32_t stopper = WorldSlot<uint32_t(uint32_t, uint32_t)>(c, list, kClassFindComponent, kClassStopperType);
  if (stopper == 0) return;
  const uint32_t source = core::kObjectHandleGet(c, sourceRecord + 4);
  math::Vec3f p = WorldPosition(c, source);
  // `p` is a copy, so raising it leaves the source where it is. A source at z 3 with height 4 and
  // a factor of 0.5 is marked at z 5; with bit 0x40000000 set the mark stays at 3.
  if ((uint32_t(core::kGetStateMask(c, source)) & 0x40000000) == 0) {
    const double h = WorldSlot<double(uint32_t)>(c, source, kSlotHeight);
    p.z = float(fpu::Round(c, fpu::Round(c, h * kClassSourceLift()) + p.z));
  }
  kAddHitMark(c, stopper, p.x, p.y, p.z, 20);
}
GUEST_ROUTINE(0xFE303, ValuePairDamageEntry, Thiscall);

void EmitArcSparks(X86Context& c, uint32_t self) {
  // Returns before the first draw, so a suppressed call takes nothing from the object's generator.
  if (memory::Load32(kClassSparksSuppressed) != 0) return;
  guest::StackFrame frame(c);
  auto u = frame.New<math::Vec3f>();
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  auto point = frame.New<math::Vec3f>();
  // Masking to 16 bits first keeps the remainder from being negative. Remainders 0 to 9 pass,
  // about one call in ten: a masked draw of 110 leaves 10 and adds no segment.
  if ((uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % 100 <= 9) {
    const math::Vec3f d = ClassSparkDirection(c, self, u.address);
    const double r = kClassSparkRadius(), m = kClassMinusOne();
    const math::Vec3f av = {float(fpu::Round(c, d.x * r)), float(fpu::Round(c, d.y * r)),
                            float(fpu::Round(c, d.z * r))};
    // The second end is the first one mirrored through the object, so the segment is centred on
    // its position and is twice the radius long.
    const math::Vec3f bv = {float(fpu::Round(c, av.x * m)), float(fpu::Round(c, av.y * m)),
                            float(fpu::Round(c, av.z * m))};
    const math::Vec3f pa = WorldPosition(c, self);
    memory::Ref<math::Vec3f>(a.address) = ClassOffset(c, pa, av, 1.0);
    const math::Vec3f pb = WorldPosition(c, self);
    memory::Ref<math::Vec3f>(b.address) = ClassOffset(c, pb, bv, 1.0);
    // Lifetimes run from 30 to 44: a draw of 14 gives 44, and 15 wraps to 30. This draw is made
    // only when a segment is added.
    const int32_t lifetime = 30 + int32_t((uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % 15);
    const uint32_t manager = components::kGetSegmentEffectManager(c);
    components::kAddSegment(c, manager, a.address, b.address, lifetime, 100, kClassSegmentA(), kClassSegmentB(), 255, 100,
                     120, 0);
  }
  // These sparks are emitted with or without a segment, each with a fresh direction. As the
  // direction has unit length, they start on the sphere of the spark radius and not inside it.
  for (int i = 0; i < 20; ++i) {
    const math::Vec3f d = ClassSparkDirection(c, self, u.address);
    memory::Ref<math::Vec3f>(point.address) = ClassOffset(c, WorldPosition(c, self), d, kClassSparkRadius());
    script::kEmit(c, kClassSparkTemplate, point.address, kClassNoVelocity, 0.0f);
  }
}
GUEST_ROUTINE(0xFF742, EmitArcSparks, Thiscall);

uint32_t LinkedObjectDispenserDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  kClassDispenserDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x102CE3, LinkedObjectDispenserDeletingDestructor, Thiscall);

uint32_t LinkedObjectDispenserDeletingDestructorThunk(X86Context& c, uint32_t base, uint32_t flags) {
  // The second base lies inside the object, so the step back must come first: both the destructor
  // and the free need the object's start. The returned address is that start too, not `base`.
  return LinkedObjectDispenserDeletingDestructor(c, base - kClassDispenserSecondBase, flags);
}
GUEST_ROUTINE(0xFE6C7, LinkedObjectDispenserDeletingDestructorThunk, Thiscall);

uint32_t AreaParticleEmitterDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return DeletePlainObject(c, self, flags, kClassAreaEmitterVtable);
}
GUEST_ROUTINE(0xFE6EE, AreaParticleEmitterDeletingDestructor, Thiscall);

uint32_t ComponentCarrierDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return ClassDelete(c, self, flags, [&] { kClassCarrierDestroy(c, self); });
}
GUEST_ROUTINE(0x102F5A, ComponentCarrierDeletingDestructor, Thiscall);

uint32_t ChildHoldingObjectDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return ClassDelete(c, self, flags, [&] { kClassChildHolderDestroy(c, self); });
}
GUEST_ROUTINE(0x102FCA, ChildHoldingObjectDeletingDestructor, Thiscall);

uint32_t GridNodeObjectDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return ClassDelete(c, self, flags, [&] { kClassGridNodeDestroy(c, self); });
}
GUEST_ROUTINE(0x103570, GridNodeObjectDeletingDestructor, Thiscall);

uint32_t AnimatedHeroPusherDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return ClassDelete(c, self, flags, [&] {
    // The holder at +152 is part of the object, so it is taken down before the base steps run on
    // the whole.
    kAnimatedPartHolderDestroy(c, self + kClassPusherHolder);
    kGroupObjectDestroy(c, self);
  });
}
GUEST_ROUTINE(0x10243D, AnimatedHeroPusherDeletingDestructor, Thiscall);

uint32_t PulseRingFieldDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return ClassDelete(c, self, flags, [&] {
    mainloop::kMemberADestroy(c, self + kClassRingFieldPart);
    core::kGameObjectDestroy(c, self);
  });
}
GUEST_ROUTINE(0x1027D1, PulseRingFieldDeletingDestructor, Thiscall);

}  // namespace world
