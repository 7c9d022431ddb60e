// MemberB's routines: construction, the per-step motion, and the vector and flag accessors.

#include "title/members/member_b.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/trap.h"
#include "title/components/object_routines.h"
#include "title/core/conversions.h"
#include "title/math/random.h"
#include "title/members/member_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"

namespace members {
namespace {

using guest::Thiscall;

// Used for two products: with the step time it gives the fall added per step, with the contact
// time the limit k in OnContact.
constexpr guest::ImageConstant<float, 0x1DE2A4> kMemberBGravity;
constexpr guest::ImageConstant<float, 0x1BD248> kMemberBStepTime;
// The constants named Squared are compared with x*x + y*y, so no root is needed; a new limit of
// speed 3 has to be stored as 9.
constexpr guest::ImageConstant<float, 0x1B4790> kMemberBSlowSquared;
constexpr guest::ImageConstant<float, 0x1C7890> kMemberBDragDefeated;
constexpr guest::ImageConstant<float, 0x1BD0CC> kMemberBDrag;
constexpr guest::ImageConstant<float, 0x1B4B34> kMemberBStopSquared;
constexpr guest::ImageConstant<float, 0x1B4A0C> kMemberBContactTime;
constexpr guest::ImageConstant<float, 0x1C7A2C> kMemberBHardSideSquared;
constexpr guest::ImageConstant<float, 0x1B4A34> kMemberBContactFriction;
constexpr guest::ImageConstant<float, 0x1B4990> kMemberBHeroDamageFactor;
constexpr guest::ImageConstant<float, 0x1B3D48> kMemberBLeastDamage;
constexpr guest::ImageConstant<float, 0x1B4994> kMemberBDebrisRadiusBase;
constexpr guest::ImageConstant<float, 0x1B3E48> kMemberBDebrisRadiusLeast;
constexpr guest::ImageConstant<float, 0x1B4FD4> kMemberBRumblePerWeight;
// The text database keys of the contact damage value: its table and its column.
constexpr uint32_t kMemberBDamageTableKey = 0x1BD304;
constexpr uint32_t kMemberBDamageColumnKey = 0x1BAEB4;
constexpr uint32_t kMemberBHasEntrySlot = 14;

constexpr guest::Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t vector)>
    kMemberBVec3fLength;

// Bits of MemberB's own flags, as is the bit 2 that Step tests as a literal.
constexpr uint32_t kMemberBNoContactDamage = 4;
constexpr uint32_t kMemberBOwnerDamageNext = 1;
// Bits in the low half of the 64-bit state mask, which is why the tests cast it to 32 bits first.
constexpr uint32_t kMemberBKeyedObject = 0x200000;
constexpr uint32_t kMemberBHeroObject = 0x100000;
// A mask of two bits, either of which makes a side contact.
constexpr uint32_t kMemberBContactSide = 3;
constexpr uint32_t kMemberBContactSecond = 4;
constexpr uint32_t kMemberBContactIgnore = 8;
constexpr uint32_t kMemberBDebrisContact = 4;
constexpr uint32_t kMemberBSlotDamageable = 8;  // slot 37's member: takes contact damage (byte)
constexpr uint32_t kMemberBSlotFloor = 15;      // the render part's floor height
constexpr uint32_t kMemberBSlotDefaultDamage = 7;

// The parts member's animation state flags (slot 35 -> 6 -> 8): bit 1 = the animation moves
// the object itself.
uint32_t MemberBAnimationFlags(X86Context& c, uint32_t owner) {
  const uint32_t parts = MemberOf(c, owner, kObjParts);
  const uint32_t controller = MemberOf(c, parts, 6);
  return MemberSlot<uint32_t(uint32_t)>(c, controller, 8);
}

void MemberBInit(X86Context& c, MemberB& b) {
  b.vector = {0.0f, 0.0f, 0.0f};
  // Both Construct and Reset come through here, so a value given by SetFallAmount lasts only until
  // the next Reset.
  b.fall = float(fpu::Round(c, double(kMemberBGravity()) * kMemberBStepTime()));
  b.flags = 0;
}

double MemberBSquaredXY(X86Context& c, const math::Vec3f& v) {
  // Each product and the sum are rounded on their own; folding the steps together could change the
  // last bits and tip a comparison with a limit.
  return fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y));
}

uint8_t MemberBFlagsOf(X86Context& c, uint32_t self) {
  // Asks through the table and not the field, so the getter in the object's table decides.
  return MemberSlot<uint8_t(uint32_t)>(c, self, kMemberBSlotGetFlags);
}

bool MemberBTakesDamage(X86Context& c, uint32_t object) {
  return MemberSlot<uint8_t(uint32_t)>(c, MemberOf(c, object, kObjMemberD), kMemberBSlotDamageable) != 0;
}

// The owner's share of a hard contact: the pending mark is spent, and the owner takes the
// contact value capped by its speed, or its own default damage when it has no value.
void MemberBDamageOwner(X86Context& c, uint32_t self, uint32_t owner, uint32_t attacker, bool has, float amount,
                        uint32_t vector) {
  // The mark is cleared before the damage is applied, so one mark serves one contact. The other
  // bits survive: flags 3 become 2.
  MemberSlot<void(uint32_t, uint32_t)>(c, self, kMemberBSlotSetFlags,
                                       uint32_t(MemberBFlagsOf(c, self) & ~kMemberBOwnerDamageNext));
  float d;
  if (has) {
    // The vector is the copy taken before OnContact changed the motion; the stored one may already
    // be zero and would cap the damage at 0. A value of 30 at speed 12 gives 12, at speed 50 it
    // gives 30.
    const double length = kMemberBVec3fLength(c, vector);
    d = amount < length ? amount : float(length);
  } else {
    d = float(MemberSlot<double(uint32_t)>(c, MemberOf(c, owner, kObjMemberG), kMemberBSlotDefaultDamage));
  }
  mainloop::kApplyDamage(c, owner, attacker, d, d, 0, 0, 0, 0, 0);
}

// Debris thrown around the owner on a plain contact of the second kind. The spread divides
// by the owner's whole size; an owner smaller than one unit throws nothing.
void MemberBThrowDebris(X86Context& c, uint32_t owner) {
  const float h = float(MemberSlot<double(uint32_t)>(c, MemberOf(c, owner, kObjMemberA), kMemberBSlotFloor));
  const float y = memory::LoadF32(MemberOf(c, owner, kObjPosition) + 4);
  const float x = memory::LoadF32(MemberOf(c, owner, kObjPosition));
  // Drawn before the size is tested, so the random sequence moves on by one even when nothing is
  // thrown.
  const int32_t r1 = int32_t(math::RandomNext() & 0xFFFF);
  const int32_t n = int32_t(core::TruncInt64(MemberSlot<double(uint32_t)>(c, owner, kObjSize)));
  if (n == 0) return;
  // r1 is never negative, so for a positive n the spread lies in 0 to n - 1. The radius uses the
  // untruncated size: size 3.5 gives n = 3, r1 = 10 gives spread 1, and 4.5 is added to the base.
  const int32_t spread = runtime::RemainderSigned(c, r1, n);
  const double size = MemberSlot<double(uint32_t)>(c, owner, kObjSize);
  double radius = fpu::Round(c, double(kMemberBDebrisRadiusBase()) + fpu::Round(c, size + spread));
  if (kMemberBDebrisRadiusLeast() > radius) radius = kMemberBDebrisRadiusLeast();
  // The low 16 bits are taken as a signed angle, so 0xC000 becomes -16384.
  const int16_t angle = int16_t(math::RandomNext() & 0xFFFF);
  mainloop::kAddRingAtAngle(c, x, y, h, angle, float(radius), 5, 0, 0);
}

}  // namespace

uint32_t MemberB::Construct(X86Context& c, uint32_t self) {
  MemberB& b = memory::Ref<MemberB>(self);
  b.vtable = kMemberBVtable;
  MemberBInit(c, b);
  return self;
}
GUEST_ROUTINE(0x105890, MemberB::Construct, Thiscall);

void MemberB::Destroy(uint32_t self) { memory::Ref<MemberB>(self).vtable = kMemberBVtable; }
GUEST_ROUTINE(0x1039B8, MemberB::Destroy, Thiscall);

void MemberB::Reset(X86Context& c, uint32_t self) { MemberBInit(c, memory::Ref<MemberB>(self)); }
GUEST_ROUTINE(0x1039BF, MemberB::Reset, Thiscall);

// Takes the owner from the record's first word, works out the new vector in a local copy, stores
// it and adds it to the displacement at record + 8. The result tells whether the owner was moving
// on entry: one that starts to fall in this step still answers 0, and one brought to rest in it
// answers 1.
uint8_t MemberB::Step(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t o = memory::Load32(record);
  math::Vec3f v = memory::Ref<MemberB>(self).vector;
  const uint8_t moving = (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) ? 1 : 0;
  const bool animated = (MemberBAnimationFlags(c, o) & 2) != 0;
  if (animated || MemberSlot<uint8_t(uint32_t)>(c, MemberOf(c, o, kObjMemberD), 9) != 0) {
    v.z = 0.0f;
  } else if ((MemberSlot<uint8_t(uint32_t)>(c, self, kMemberBSlotGetFlags) & 2) != 0 &&
             MemberSlot<uint8_t(uint32_t)>(c, MemberOf(c, o, kObjMemberD), 8) == 0 &&
             fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y)) <
                 kMemberBSlowSquared()) {
    // Rest needs all three: flag bit 2, an owner that takes no contact damage, and a slow x/y
    // speed. The z speed is not looked at, so it is dropped as well.
    v = {0.0f, 0.0f, 0.0f};
  } else {
    // The fall is added before the displacement is: from rest with fall f, three steps give speeds
    // f, 2f and 3f, and a total of 6f.
    v.z = float(fpu::Round(c, double(v.z) + memory::Ref<MemberB>(self).fall));
  }
  if ((MemberBAnimationFlags(c, o) & 2) != 0 && (v.x != 0.0f || v.y != 0.0f)) {
    const float f = (core::kGetStateMask(c, o) & 0x800000) ? kMemberBDragDefeated() : kMemberBDrag();
    v.x = float(fpu::Round(c, double(v.x) * f));
    v.y = float(fpu::Round(c, double(v.y) * f));
    // Drag alone only shrinks the speed towards zero, so below this limit it is cut to exactly 0;
    // otherwise the owner would go on counting as moving.
    if (fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y)) < kMemberBStopSquared())
      v.x = v.y = 0.0f;
  }
  memory::Ref<MemberB>(self).vector = v;
  math::Vec3f& d = memory::Ref<math::Vec3f>(record + 8);
  // Added to what the record already holds, so displacement put there earlier in the step is kept.
  d.x = float(fpu::Round(c, double(d.x) + v.x));
  d.y = float(fpu::Round(c, double(d.y) + v.y));
  d.z = float(fpu::Round(c, double(d.z) + v.z));
  return moving;
}
GUEST_ROUTINE(0x1039FF, MemberB::Step, Thiscall);

// Adds to the stored vector and does not replace it. Unlike SetVector it does not wake a resting
// owner.
void MemberB::AddVectorFrom(X86Context& c, uint32_t self, uint32_t record) {
  const math::Vec3f& p = memory::Ref<math::Vec3f>(record + 20);
  MemberB& b = memory::Ref<MemberB>(self);
  b.vector.x = float(fpu::Round(c, double(b.vector.x) + p.x));
  b.vector.y = float(fpu::Round(c, double(b.vector.y) + p.y));
  b.vector.z = float(fpu::Round(c, double(b.vector.z) + p.z));
}
GUEST_ROUTINE(0x103C05, MemberB::AddVectorFrom, Thiscall);

// Returns the address it was given, as a routine returning a structure through a caller's buffer
// does.
uint32_t MemberB::GetVector(uint32_t self, uint32_t out) {
  memory::Ref<math::Vec3f>(out) = memory::Ref<MemberB>(self).vector;
  return out;
}
GUEST_ROUTINE(0x103C39, MemberB::GetVector, Thiscall);

// A non-zero vector wakes an owner that rests in list state 0x80.
void MemberB::SetVector(X86Context& c, uint32_t self, uint32_t owner, uint32_t vector) {
  const math::Vec3f v = memory::Ref<math::Vec3f>(vector);
  memory::Ref<MemberB>(self).vector = v;
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return;
  if (core::kGetStateMask(c, owner) & 0x80) core::kEnterListState10(c, owner);
}
GUEST_ROUTINE(0x103C4C, MemberB::SetVector, Thiscall);

double MemberB::GetFallAmount(uint32_t self) { return memory::Ref<MemberB>(self).fall; }
GUEST_ROUTINE(0x103CA9, MemberB::GetFallAmount, Thiscall);

void MemberB::SetFallAmount(uint32_t self, float value) { memory::Ref<MemberB>(self).fall = value; }
GUEST_ROUTINE(0x103CAD, MemberB::SetFallAmount, Thiscall);

uint8_t MemberB::GetFlags(uint32_t self) { return memory::Ref<MemberB>(self).flags; }
GUEST_ROUTINE(0x103CBB, MemberB::GetFlags, Thiscall);

// Replaces the whole byte, so to change one bit a caller has to read the flags first, as
// MemberBDamageOwner does.
void MemberB::SetFlags(uint32_t self, uint32_t value) { memory::Ref<MemberB>(self).flags = uint8_t(value); }
GUEST_ROUTINE(0x103CBF, MemberB::SetFlags, Thiscall);

// A collision of the owner: stops or damps the motion, and a hard contact hurts, shows an
// impact, may throw debris and shakes the pads.
void MemberB::OnContact(X86Context& c, uint32_t self, uint32_t record) {
  ContactRecord& r = memory::Ref<ContactRecord>(record);
  // Both the field and the flag are needed to ignore a contact; the return comes before the vector
  // or the result bits change.
  if (r.ignorable != 0 && (r.flags & kMemberBContactIgnore)) return;
  guest::StackFrame frame(c);
  const uint32_t a = r.mover;
  auto v = frame.New<math::Vec3f>();
  *v = memory::Ref<MemberB>(self).vector;
  // The speed tests below use this copy and the damage uses *v, so both see the motion as it was
  // before the contact altered the stored vector.
  const math::Vec3f vIn = *v;
  const double k = fpu::Round(c, double(kMemberBGravity()) * kMemberBContactTime());
  // b is 0 when the contact has no other object, and each later use of b tests for that.
  const uint32_t b = kMembersHandleDiffers(c, record + 8, 0) ? core::kObjectHandleGet(c, record + 8) : 0;
  bool heavier = false;
  // The owner counts as heavier only if both objects have state bit 32 and its slot 9 value is at
  // least the other's: 3 against 3 passes, 3 against 4 does not. A heavier owner keeps its vector
  // through the whole contact.
  if (b != 0 && (core::kGetStateMask(c, b) >> 32 & 1) && (core::kGetStateMask(c, a) >> 32 & 1) &&
      MemberSlot<int32_t(uint32_t)>(c, a, kObjSlot9) >= MemberSlot<int32_t(uint32_t)>(c, b, kObjSlot9))
    heavier = true;
  bool hard = false;
  math::Vec3f& vector = memory::Ref<MemberB>(self).vector;
  bool friction = true;
  if (r.flags & kMemberBContactSide) {
    // This limit decides only whether the contact is hard; a slower side contact alters the motion
    // all the same.
    if (MemberBSquaredXY(c, vIn) > kMemberBHardSideSquared()) {
      r.result |= 2;
      hard = true;
    }
    if (!heavier) vector = {0.0f, 0.0f, vIn.z < 0.0f ? vIn.z : 0.0f};
  }
  if (r.flags & kMemberBContactSecond) {
    // Needs a z speed below -k and an x/y speed above k: with k = 2, z = -3 and x/y squared 5 is
    // hard, since 5 > 4, while x/y squared 3 is not.
    if (vIn.z < -k && MemberBSquaredXY(c, vIn) > fpu::Round(c, k * k)) {
      r.result |= 1;
      hard = true;
    }
    if (heavier) {
      friction = false;
    } else {
      vector = {0.0f, 0.0f, 0.0f};
    }
  }
  if (friction && !heavier) {
    vector.z = 0.0f;
    // x or y can be non-zero here only if neither the side bits nor the second bit was set, as
    // those branches clear both for an owner that is not heavier.
    if ((vector.x != 0.0f || vector.y != 0.0f) && !(uint32_t(core::kGetStateMask(c, a)) & kMemberBKeyedObject)) {
      const double f = kMemberBContactFriction();
      vector.x = float(fpu::Round(c, vector.x * f));
      vector.y = float(fpu::Round(c, vector.y * f));
      vector.z = float(fpu::Round(c, vector.z * f));
      if (MemberBSquaredXY(c, vector) < kMemberBStopSquared()) vector = {0.0f, 0.0f, 0.0f};
    }
  }
  // The motion is settled by now; what follows, from damage to rumble, is for hard contacts of
  // owners without the keyed state bit.
  if (!hard || (uint32_t(core::kGetStateMask(c, a)) & kMemberBKeyedObject)) return;

  // The keys live in the guest frame because the lookups and the query take guest addresses. They
  // are filled as column, row and table but handed over as table, row and column; the row comes
  // from the owner's word at +44.
  auto k1 = frame.New<uint64_t>(), k2 = frame.New<uint64_t>(), k3 = frame.New<uint64_t>();
  script::kKeyedLookupSingletonLookup(c, k1.address, kMemberBDamageColumnKey);
  script::kKeyedLookupSingletonLookup(c, k2.address, memory::Load32(a + 44));
  script::kKeyedLookupSingletonLookup(c, k3.address, kMemberBDamageTableKey);
  const uint32_t db = core::kTextDatabaseInstance(c);
  // Asked before the value is read, so that a missing entry can be told from an entry of 0:
  // without one, amount stays 0 and the owner takes its default damage.
  const bool has = MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, db, kMemberBHasEntrySlot, k3.address,
                                                                               k2.address, k1.address) != 0;
  float amount = 0.0f;
  if (has) {
    amount = float(mainloop::kTextDatabaseGetIntByKeys(c, kMemberBDamageTableKey, memory::Load32(a + 44), kMemberBDamageColumnKey));
    // The scaled amount is also the one passed on for the owner's own damage.
    if (b != 0 && (uint32_t(core::kGetStateMask(c, b)) & kMemberBHeroObject))
      amount = float(fpu::Round(c, double(amount) * kMemberBHeroDamageFactor()));
  }
  if (b != 0) {
    // Compares the slot 9 values without the state bit 32 test, so it can name the owner the
    // greater one even where heavier is false.
    const uint32_t kind = MemberSlot<int32_t(uint32_t)>(c, a, kObjSlot9) >= MemberSlot<int32_t(uint32_t)>(c, b, kObjSlot9)
                              ? 0x8000000u
                              : 0x4000000u;
    if (!(MemberBFlagsOf(c, self) & kMemberBNoContactDamage)) {
      if (MemberBTakesDamage(c, b) && amount > kMemberBLeastDamage())
        mainloop::kApplyDamage(c, b, a, amount, amount, kind, 0, 0, 0, 0);
    }
    // The flags are read again after the other object was hurt, so a change made during that call
    // counts. A pending mark hurts the owner even if it is heavier or takes no contact damage.
    if (!(MemberBFlagsOf(c, self) & kMemberBNoContactDamage) &&
        ((MemberBFlagsOf(c, self) & kMemberBOwnerDamageNext) || (!heavier && MemberBTakesDamage(c, a))))
      MemberBDamageOwner(c, self, a, b, has, amount, v.address);
    const uint32_t position = MemberOf(c, a, kObjPosition);
    const float size = float(MemberSlot<double(uint32_t)>(c, a, kObjSize));
    // Stands outside the damage tests, so the impact shows even when the flags forbid contact
    // damage.
    effects::kSpawnImpactEffectBetween(c, position, size, a, b, 1);
  } else if (!(MemberBFlagsOf(c, self) & kMemberBNoContactDamage) &&
             (MemberBTakesDamage(c, a) || (MemberBFlagsOf(c, self) & kMemberBOwnerDamageNext))) {
    // No attacker is passed, and heavier needs no test, since it can be true only with another
    // object.
    MemberBDamageOwner(c, self, a, 0, has, amount, v.address);
  }
  // Compares the whole flag word: 4 alone throws debris, while 5, with a side bit added, does not.
  if (r.flags == kMemberBDebrisContact) MemberBThrowDebris(c, a);
  const int32_t w = MemberSlot<int32_t(uint32_t)>(c, a, kObjSlot9);
  // The added 1 keeps a slot 9 value of 0 from giving no rumble; a value of 2 gives three times
  // the unit.
  session::kRumbleAllPlayers(c, float(fpu::Round(c, double(w + 1) * kMemberBRumblePerWeight())), 0);
}
GUEST_ROUTINE(0x1058C4, MemberB::OnContact, Thiscall);

}  // namespace members
