// The expendable object: its hit points and their hits.

#include "title/world/expendable_object.h"

#include "host/runtime/fpu.h"
#include "title/math/handles_and_floats.h"
#include "title/world/object_frame.h"
#include "title/world/plain_object_deletion.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4A58> kExpendablePoints;
constexpr guest::ImageConstant<float, 0x1B3D70> kExpendableUnit;

// The pair is reached through the object's own virtual slot and not by adding 88 to self, so an
// object whose table answers with another pair is served as well.
uint32_t ExpendablePoints(X86Context& c, uint32_t self) { return WorldMember(c, self, kSlotHitPoints); }
double ExpendableCurrent(X86Context& c, uint32_t self) {
  return WorldSlot<double(uint32_t)>(c, ExpendablePoints(c, self), kValueCurrent);
}

}  // namespace

uint32_t ExpendableObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                     uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Stored after the base constructor has run, so this class's table is the one that stays; later
  // slot lookups on self go through it.
  memory::Store32(self, kExpendableObjectVtable);
  ValuePair& v = memory::Ref<ExpendableObject>(self).hitPoints;
  v.vtable = kValuePairVtable;
  // Both halves are zeroed before a setter runs, so no setter can meet leftover memory in the
  // pair.
  v.first = v.second = 0.0f;
  // The address is computed from the field offset here, with no slot call, because the pair being
  // set up is known to be the object's own.
  const uint32_t points = self + offsetof(ExpendableObject, hitPoints);
  WorldSlot<void(uint32_t, float)>(c, points, kValueSetCurrent, kExpendablePoints());
  WorldSlot<void(uint32_t, float)>(c, points, kValueSetMaximum, kExpendablePoints());
  // Applied after the default points are stored, so nothing the definition writes to them is
  // overwritten here.
  mainloop::kApplyDefinition(c, self);
  core::kSetIndexedShort68(c, self, 2);
  return self;
}
GUEST_ROUTINE(0xD91F8, ExpendableObject::Construct, Thiscall);

uint32_t ExpendableObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return DeletePlainObject(c, self, flags, kExpendableObjectVtable);
}
GUEST_ROUTINE(0xD929D, ExpendableObject::DeletingDestructor, Thiscall);

void ExpendableObject::Deplete(X86Context& c, uint32_t self) {
  // Only the current value drops to zero; the object is not retired here. That waits for TakeHit:
  // a later hit of 0.25 truncates to 0, and 0 - 0.25 is not above zero.
  WorldSlot<void(uint32_t, float)>(c, ExpendablePoints(c, self), kValueSetCurrent, 0.0f);
}
GUEST_ROUTINE(0xD9285, ExpendableObject::Deplete, Thiscall);

void ExpendableObject::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto step = frame.New<MotionStep>();
  // Only the object and the scale are filled in. The shared update also reads a displacement, a
  // turn and flags, and these must stay zero, as New leaves them, for the object to keep still.
  MotionStep& s = memory::Ref<MotionStep>(step.address);
  s.object = self;
  s.scale = kExpendableUnit();
  mainloop::kUpdateObjectFrame(c, self, step.address);
}
GUEST_ROUTINE(0xD92BF, ExpendableObject::Update, Thiscall);

// The whole-number part of the amount comes off the hit points, but the retire test
// subtracts the float amount once more: a first hit of half the points (a whole number)
// retires the object.
void ExpendableObject::TakeHit(X86Context& c, uint32_t self, uint32_t record) {
  const float amount = memory::LoadF32(record + offsetof(math::HitRecord, strength));
  // Truncation drops the fraction towards zero: 5.75 takes off 5, 0.5 takes off nothing, and -2
  // raises 10 to 12.
  const int32_t whole = fpu::Truncate(amount);
  const double current = ExpendableCurrent(c, self);
  // The lowered value is stored before the retire test reads it back. With 10 points, a hit of 4
  // stores 6 and tests 6 - 4 = 2, so the object stays; a hit of 5 stores 5 and tests 0, so it
  // retires.
  WorldSlot<void(uint32_t, float)>(c, ExpendablePoints(c, self), kValueSetCurrent,
                                   float(fpu::Round(c, current - double(whole))));
  if (fpu::Round(c, ExpendableCurrent(c, self) - amount) <= 0.0) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0xD92FE, ExpendableObject::TakeHit, Thiscall);

// The self-hit is guarded by the strike record's result word, which no receiver gets the
// chance to set between the record's construction and the test: it never runs.
void ExpendableObject::StruckBy(X86Context& c, uint32_t self, uint32_t flags, uint32_t striker) {
  guest::StackFrame frame(c);
  auto strike = frame.New<RefRecord>();
  effects::kRefRecordConstruct(c, strike.address, self, flags, striker);
  if (memory::Ref<RefRecord>(strike.address).result != 0) {
    auto hit = frame.New<math::HitRecord>();
    math::kHitRecordConstruct(c, hit.address, self);
    const double maximum = WorldSlot<double(uint32_t)>(c, ExpendablePoints(c, self), kValueMaximum);
    memory::Ref<math::HitRecord>(hit.address).strength = float(maximum);
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotHit, hit.address);
    math::kHitRecordDestroy(c, hit.address);
  }
  // Constructing the strike record links it to the striker. The link has to be released on both
  // paths before the frame goes away, or the striker would keep a referrer in dead stack memory.
  math::kReleaseLinks(c, strike.address + offsetof(RefRecord, striker));
}
GUEST_ROUTINE(0xD9392, ExpendableObject::StruckBy, Thiscall);

}  // namespace world
