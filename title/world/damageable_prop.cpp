// DamageableProp: construction, the hit that only marks the state mask, the step that
// follows the activation and feeds the members, the draw and the saved state.

#include "title/world/damageable_prop.h"

#include "host/runtime/fpu.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// TakeHit compares with a strict greater-than, so a hit of exactly this amount is not a strong
// one.
constexpr guest::ImageConstant<float, 0x1B3D48> kPropStrongHitThreshold;
constexpr guest::ImageConstant<float, 0x1B3D70> kPropOne;
constexpr guest::ImageConstant<float, 0x1B4A94> kPropLeastActivationRadius;

// Slots of the owned-object list, the part holder, MemberE's parameter block and the value
// pair used here.
constexpr uint32_t kOwnedDraw = 6, kOwnedStep = 7, kOwnedHit = 8;
constexpr uint32_t kHolderStep = 1;
constexpr uint32_t kMemberEParams = 12, kParamsActivationRange = 9;
constexpr uint32_t kValueFlags = 5;
constexpr uint32_t kPropActiveBit = 0x10;

// Calls the given slot of the value pair with no further arguments, so the pair's table pointer
// must be set first.
double PropValue(X86Context& c, uint32_t self, uint32_t slot) {
  return WorldSlot<double(uint32_t)>(c, DamageableProp::HitPoints(self), slot);
}

// Only adds bits: the mask is read, the low half gains the bits, and the high half goes back
// unchanged.
void PropOrStateLow(X86Context& c, uint32_t self, uint32_t bits) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | bits, uint32_t(mask >> 32));
}

}  // namespace

uint32_t DamageableProp::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                   uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kDamageablePropVtable);
  kSimplePartsConstruct(c, self + offsetof(DamageableProp, partHolder));
  mainloop::kMemberAConstruct(c, self + offsetof(DamageableProp, renderPart));
  ValuePair& points = memory::Ref<DamageableProp>(self).hitPoints;
  // The pair is set up by hand instead of by a constructor call, and its table has to be in place
  // before anything reads the values through it.
  points.vtable = kValuePairVtable;
  points.first = points.second = 0.0f;
  effects::kOwnedObjectListConstruct(c, OwnedObjects(self));
  PropOrStateLow(c, self, kPropStateBit);
  core::kSetIndexedShort68(c, self, 2);
  mainloop::kApplyDefinition(c, self);
  core::kEnterListState40(c, self);
  return self;
}
GUEST_ROUTINE(0xD71E7, DamageableProp::Construct, guest::Thiscall);

// Takes the members down in the reverse of the order Construct built them, with the base last. The
// value pair needs no call.
void DamageableProp::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kDamageablePropVtable);
  effects::kOwnedObjectListDestroy(c, OwnedObjects(self));
  mainloop::kMemberADestroy(c, RenderPart(self));
  kSimplePartsDestroy(c, self + offsetof(DamageableProp, partHolder));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xD728B, DamageableProp::Destroy, guest::Thiscall);

uint32_t DamageableProp::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xD825E, DamageableProp::DeletingDestructor, guest::Thiscall);

uint32_t DamageableProp::RenderPart(uint32_t self) { return self + offsetof(DamageableProp, renderPart); }
GUEST_ROUTINE(0xD7276, DamageableProp::RenderPart, guest::Thiscall);
uint32_t DamageableProp::HitPoints(uint32_t self) { return self + offsetof(DamageableProp, hitPoints); }
GUEST_ROUTINE(0xD727D, DamageableProp::HitPoints, guest::Thiscall);
uint32_t DamageableProp::OwnedObjects(uint32_t self) { return self + offsetof(DamageableProp, ownedObjects); }
GUEST_ROUTINE(0xD7284, DamageableProp::OwnedObjects, guest::Thiscall);

// Passes the hit to the owned objects, then lowers the current value and records the outcome only
// as bits in the state mask. With 10 left and a hit of 4, 6 is stored.
void DamageableProp::TakeHit(X86Context& c, uint32_t self, uint32_t record) {
  WorldSlot<void(uint32_t, uint32_t)>(c, OwnedObjects(self), kOwnedHit, record);
  // The owned objects have had the record by now, so they hear of hits even when the prop is used
  // up.
  if (PropValue(c, self, kValueCurrent) <= 0.0) return;
  const uint64_t flags = WorldSlot<uint64_t(uint32_t)>(c, HitPoints(self), kValueFlags);
  // Bit 32 of the flags, the lowest of the high half, blocks the loss and both marks.
  if ((flags >> 32) & 1) return;
  const float amount = memory::LoadF32(record + 8);
  const double left = fpu::Round(c, PropValue(c, self, kValueCurrent) - amount);
  WorldSlot<void(uint32_t, float)>(c, HitPoints(self), kValueSetCurrent, float(left));
  // The value is read again after the setter, so the choice follows what the pair now reports, not
  // the computed remainder. A strong hit is marked only if something is left; a weaker one that
  // leaves something marks nothing.
  if (amount > kPropStrongHitThreshold() && PropValue(c, self, kValueCurrent) > 0.0)
    PropOrStateLow(c, self, kPropStrongHit);
  else if (PropValue(c, self, kValueCurrent) <= 0.0)
    PropOrStateLow(c, self, kPropUsedUp);
}
GUEST_ROUTINE(0xD72D9, DamageableProp::TakeHit, guest::Thiscall);

void DamageableProp::Draw(X86Context& c, uint32_t self) {
  WorldSlot<void(uint32_t)>(c, OwnedObjects(self), kOwnedDraw);
  effects::kUpdateRenderPart(c, self, 0, 1, 1);
}
GUEST_ROUTINE(0xD72BA, DamageableProp::Draw, guest::Thiscall);

// Compares the active bit before and after the distance check. Returns 1 when the object has just
// become active, 2 when it has just stopped, and 0 when nothing changed.
uint32_t UpdateActivationFlags(X86Context& c, uint32_t self) {
  const bool wasActive = (memory::Ref<core::GameObject>(self).stateMaskLow & kPropActiveBit) != 0;
  const uint32_t params = WorldMember(c, WorldMember(c, self, kSlotMemberE), kMemberEParams);
  double r = WorldSlot<double(uint32_t)>(c, params, kParamsActivationRange);
  // Keeps the radius from falling below the minimum. Written as a negated comparison, it also
  // replaces a NaN.
  if (!(r > kPropLeastActivationRadius())) r = kPropLeastActivationRadius();
  core::kUpdateActivationByDistance(c, self, WorldTruncate32(r));
  const bool isActive = (memory::Ref<core::GameObject>(self).stateMaskLow & kPropActiveBit) != 0;
  uint32_t flags = 0;
  if (wasActive && !isActive) flags |= 2;
  if (!wasActive && isActive) flags |= 1;
  return flags;
}

// Builds one step record in the guest frame and hands it first to the owned objects, then to the
// part holder. The record is gone when the method returns, so its address must not be kept.
void DamageableProp::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto step = frame.New<MotionStep>();
  step->object = self;
  step->scale = kPropOne();
  step->displacement = {0.0f, 0.0f, 0.0f};
  step->turn = 0;
  step->flags = 0;
  // The activation check has to come before the two calls below, because they learn of the change
  // through these flags.
  step->flags |= UpdateActivationFlags(c, self);
  WorldSlot<void(uint32_t, uint32_t)>(c, OwnedObjects(self), kOwnedStep, step.address);
  WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(DamageableProp, partHolder), kHolderStep, step.address);
  kDimRenderPartColors(c, self);
}
GUEST_ROUTINE(0xD827A, DamageableProp::Update, guest::Thiscall);

// Saves 8 bytes: the render part's group word, then the current value as a share of the maximum.
// With 50 of 200 left, 0.25 is written.
uint32_t DamageableProp::WriteState(X86Context& c, uint32_t self, uint32_t buffer) {
  memory::Store32(buffer, WorldSlot<uint32_t(uint32_t)>(c, RenderPart(self), kPartGroupWord));
  const double current = PropValue(c, self, kValueCurrent);
  memory::StoreF32(buffer + 4, float(fpu::Round(c, current / PropValue(c, self, kValueMaximum))));
  return 8;
}
GUEST_ROUTINE(0xD738C, DamageableProp::WriteState, guest::Thiscall);

// Reads the layout WriteState produces and must change along with it. The share is applied to the
// maximum in force now, so 0.25 with a maximum of 400 restores 100. The marks in the state mask
// are not part of these bytes.
uint32_t DamageableProp::ReadState(X86Context& c, uint32_t self, uint32_t buffer) {
  WorldSlot<void(uint32_t, uint32_t)>(c, RenderPart(self), kPartSetGroupWord, memory::Load32(buffer));
  const double points = fpu::Round(c, memory::LoadF32(buffer + 4) * PropValue(c, self, kValueMaximum));
  WorldSlot<void(uint32_t, float)>(c, HitPoints(self), kValueSetCurrent, float(points));
  return 8;
}
GUEST_ROUTINE(0xD73EC, DamageableProp::ReadState, guest::Thiscall);

}  // namespace world
