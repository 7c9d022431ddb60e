// The guard component's update and hit handler, with the block animation and the deflection
// of projectiles.

#include "title/components/guard_component.h"

#include <array>

#include "host/runtime/fpu.h"
#include "title/components/damage_event.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Cast from the owner's position along its heading. The objects it meets come back as a linked
// list whose head is written at the address in list.
constexpr Entry<0xE5AB8, Cdecl,
                void(float x, float y, float z, uint32_t heading, float reachA, float reachB, uint32_t low,
                     uint32_t high, uint32_t list, uint32_t, uint32_t, uint32_t)>
    kGuardCompCastRayAtObjects;

constexpr guest::ImageConstant<float, 0x1B5970> kGuardFront;
constexpr guest::ImageConstant<float, 0x1B4990> kGuardPartial;
constexpr guest::ImageConstant<float, 0x1B4A20> kGuardBlendTime;
constexpr guest::ImageConstant<float, 0x1B596C> kGuardRayReach;
constexpr guest::ImageConstant<float, 0x1B478C> kGuardRayWidth;
constexpr guest::ImageConstant<float, 0x1B49C4> kGuardSideLeft;
constexpr guest::ImageConstant<float, 0x1B49C0> kGuardSideRight;
constexpr guest::ImageConstant<float, 0x1B4F08> kGuardAim;
constexpr guest::ImageConstant<float, 0x1B4944> kGuardReflect;
constexpr guest::ImageConstant<float, 0x1B3D48> kGuardUp;
constexpr uint32_t kGuardDeflectSoundName = 0x1B595C;

// Projectiles, the dead, the hidden and the high category 0x20 are not deflection targets.
constexpr std::array<uint32_t, 2> kGuardRayExclusion = {0x40820200, 0x20};
constexpr uint32_t kGuardRayCategory = 16;
constexpr uint32_t kGuardBlendFlags = 0x806;
constexpr int32_t kGuardHitTimer = 19;
// Bits 1 to 4 of the high word. GuardDeflect ORs the owner's into the projectile's mask.
constexpr uint32_t kGuardSideBits = 0x1E;  // of the high state word: the guard's side
constexpr uint32_t kGuardProjectileOwner = 92;
constexpr uint32_t kGuardVelocitySlot = 5;     // of a movement object: (out)
constexpr uint32_t kGuardSetVelocitySlot = 4;  // (object, velocity)

GuardComponent& Guard(uint32_t self) { return memory::Ref<GuardComponent>(self); }

// Replaces one bit field of flags and leaves the rest. The mask is given in place and also trims
// the value, so a large value cannot spill into its neighbours: flags 0x03, mask 0x06, shift 1 and
// value 2 give 0x01 | 0x04 = 0x05.
void GuardSetFlagField(uint32_t self, uint32_t mask, uint32_t shift, uint32_t value) {
  GuardComponent& g = Guard(self);
  g.flags = uint8_t((g.flags & ~mask) | ((value << shift) & mask));
}

// The shared gate of the update and the hit handler. Bit 0 alone is not enough: a pending mode
// other than 15 or -1 already ends the guard, even while the current mode is still 15.
bool GuardActive(uint32_t self, uint32_t owner) { return (Guard(self).flags & 1) && GuardModeHeld(owner); }

// Bits 1-2 take the animation's index; the owner blends into item 1 + index.
void GuardPlayBlockAnimation(X86Context& c, uint32_t self, uint32_t owner, uint32_t index) {
  // Stored before the blend so that the next blow can read it back as the animation to avoid.
  GuardSetFlagField(self, 0x06, 1, index);
  animation::kAnimationPlayerPushBlended(c, owner + kGuardOwnerAnimation, Guard(self).items[1 + index], kGuardBlendTime(),
                        kGuardBlendFlags);
}

// The slot answers with an address; the vector is copied out, so later calls cannot change what
// the caller holds.
math::Vec3f GuardPosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, object, core::kSlotPosition));
}

// Each product is formed in double and rounded through the context before it is narrowed to float.
math::Vec3f GuardScaled(X86Context& c, const math::Vec3f& v, double s) {
  return {float(fpu::Round(c, v.x * s)), float(fpu::Round(c, v.y * s)), float(fpu::Round(c, v.z * s))};
}

// The new velocity of a deflected projectile whose velocity, turned round, is r.
math::Vec3f GuardDeflection(X86Context& c, uint32_t owner, uint32_t attacker, uint32_t target, uint32_t zone,
                            const math::Vec3f& r) {
  // Normalize and length take guest addresses, so the vectors handed to them live in this frame.
  guest::StackFrame frame(c);
  auto rv = frame.New<math::Vec3f>();
  *rv = r;
  const math::Vec3f a = GuardPosition(c, attacker);
  // A target found by the ray wins over the zone. The projectile is sent from where it is towards
  // a point part way up the target, at its old speed: with the target at (0, 10, 0), a rise of 2
  // and the projectile at (0, 4, 2), d is (0, 6, 0).
  if (target) {
    const math::Vec3f t = GuardPosition(c, target);
    const double rise = fpu::Round(c, CallObjectSlot<double(uint32_t)>(c, target, core::kSlotHeight) * kGuardAim());
    auto d = frame.New<math::Vec3f>();
    *d = {float(fpu::Round(c, double(t.x) - a.x)), float(fpu::Round(c, double(t.y) - a.y)),
          float(fpu::Round(c, fpu::Round(c, t.z + rise) - a.z))};
    auto n = frame.New<math::Vec3f>();
    math::kVec3fNormalize(c, d.address, n.address);
    return GuardScaled(c, *n, core::kVec3fLength(c, rv.address));
  }
  if (zone != 0) {
    // Without a target, a hit from the side is mirrored about the horizontal line from the owner
    // to the projectile. The part of r along that line is kept and the part across it is reduced
    // by kGuardReflect times itself. With a factor of 2, r = (-3, 5, -1) and u = (0, 1, 0) give
    // (3, 5, 1).
    const math::Vec3f o = GuardPosition(c, owner);
    auto d = frame.New<math::Vec3f>();
    *d = {float(fpu::Round(c, double(a.x) - o.x)), float(fpu::Round(c, double(a.y) - o.y)), 0.0f};
    auto u = frame.New<math::Vec3f>();
    math::kVec3fNormalize(c, d.address, u.address);
    double dot = fpu::Round(c, fpu::Round(c, double(u->x) * r.x) + fpu::Round(c, double(u->y) * r.y));
    dot = fpu::Round(c, dot + fpu::Round(c, double(u->z) * r.z));
    const float along[3] = {u->x, u->y, u->z};
    const float rr[3] = {r.x, r.y, r.z};
    float w[3];
    for (int i = 0; i < 3; ++i) {
      const double across = fpu::Round(c, rr[i] - fpu::Round(c, along[i] * dot));
      w[i] = float(fpu::Round(c, rr[i] - fpu::Round(c, kGuardReflect() * across)));
    }
    return {w[0], w[1], w[2]};
  }
  // The heading comes back as unsigned 16 bits and is sign-extended: 0xC000 becomes -16384.
  const int32_t h = int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading));
  const double speed = core::kVec3fLength(c, rv.address);
  // A frontal hit flies off along the owner's heading with a fixed lift. The vector is not
  // normalized after the lift is added, so speed 5 with a lift of 0.25 gives 5 along the ground
  // and 1.25 upwards.
  const math::Vec3f facing{float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), kGuardUp()};
  return GuardScaled(c, facing, speed);
}

// Runs in a fixed order: find a target, choose the zone, read the old velocity, compute the new
// one, then hand the projectile over to the owner and set its velocity.
void GuardDeflect(X86Context& c, uint32_t self, uint32_t owner, uint32_t attacker, uint32_t attackerAt) {
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, kGuardRayExclusion[0]);
  memory::Store32(mask + 4, kGuardRayExclusion[1]);
  const uint32_t list = frame.Alloc(4);
  // The exclusion applies to queries until it is popped, so the pop follows the ray directly.
  core::kPushQueryExcludeMask(c, mask);
  const math::Vec3f o = GuardPosition(c, owner);
  const int32_t heading = int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading));
  kGuardCompCastRayAtObjects(c, o.x, o.y, o.z, uint32_t(heading), kGuardRayReach(), kGuardRayWidth(), 0,
                             kGuardRayCategory, list, 0, 0, 1);
  core::kPopQueryExcludeMask(c);
  // Only the first object on the list counts, and its address sits at +12 of the node. An empty
  // list leaves target at 0 and the zone decides.
  const uint32_t first = memory::Load32(list);
  const uint32_t target = first ? memory::Load32(first + 12) : 0;

  const double side = core::kSideDistanceTo(c, owner, attackerAt);
  // Both limits are strict, so a distance equal to either one is still the front, zone 0.
  const uint32_t zone = side < kGuardSideLeft() ? 1 : (side > kGuardSideRight() ? 2 : 0);
  GuardPlayBlockAnimation(c, self, owner, zone);

  const uint32_t movement = CallObjectSlot<uint32_t(uint32_t)>(c, attacker, kSlotMovement);
  auto v = frame.New<math::Vec3f>();
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, movement, kGuardVelocitySlot, v.address);
  const math::Vec3f r{-v->x, -v->y, -v->z};
  // The front is stored as 3 here, because 0 in these bits would look the same as no deflection.
  // The animation bits keep the plain 0 to 2.
  GuardSetFlagField(self, 0x18, 3, zone ? zone : 3);
  auto w = frame.New<math::Vec3f>();
  *w = GuardDeflection(c, owner, attacker, target, zone, r);

  // Two loads: the owner holds a pointer to its record, and the record's first word is the pack
  // name.
  const uint32_t pack = memory::Load32(memory::Load32(owner + kGuardOwnerRecord));
  if (const uint32_t sound = core::FindExpectedSample(c, "components", pack, kGuardDeflectSoundName))
    script::kPlaySound(c, sound, owner, 1.0f);
  const uint64_t theirs = core::kGetStateMask(c, attacker);
  const uint32_t ours = uint32_t(core::kGetStateMask(c, owner) >> 32);
  // The low word is written back as read and the side bits are added to the high word without
  // clearing others: 0x100 with 0x1E gives 0x11E.
  core::kSetStateMask(c, attacker, uint32_t(theirs), uint32_t(theirs >> 32) | (ours & kGuardSideBits));
  math::kObjectHandleSet(c, attacker + kGuardProjectileOwner, owner);
  const uint32_t mover = CallObjectSlot<uint32_t(uint32_t)>(c, attacker, kSlotMovement);
  CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, mover, kGuardSetVelocitySlot, attacker, w.address);
  // Comes last because target was taken from this list and has been used up to the new velocity.
  math::kReleaseLinks(c, list);
  Guard(self).timer = kGuardHitTimer;
}

}  // namespace

bool GuardComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  if (GuardActive(self, owner)) {
    // There is no floor, so the timer runs below zero when no hit renews it.
    Guard(self).timer -= 1;
    return true;
  }
  // The component destroys itself here, so self must not be touched afterwards; false reports that
  // it is gone.
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, self, kDeletingDestructorSlot, 1u);
  return false;
}
GUEST_ROUTINE(0x279D5, GuardComponent::Update, Thiscall);

// Blocks by rewriting the amount inside the event. Every early return leaves the event and the
// guard unchanged.
void GuardComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  if (!GuardActive(self, owner)) return;
  const uint32_t attacker = core::kObjectHandleGet(c, event + offsetof(DamageEvent, attacker));
  if ((memory::Ref<DamageEvent>(event).flags & kDamageUnblockable) || attacker == 0 ||
      attacker == core::kNullGameObject)
    return;
  const uint32_t at = CallObjectSlot<uint32_t(uint32_t)>(c, attacker, core::kSlotPosition);
  // Strict, so an attacker exactly at the threshold is not blocked.
  if (!(core::kForwardDistanceTo(c, owner, at) > kGuardFront())) return;  // from behind
  DamageEvent& e = memory::Ref<DamageEvent>(event);
  // Done before blows and projectiles part ways, so a deflected projectile loses its damage too. A
  // partly blockable hit of 8 with a factor of 0.5 keeps 4.
  e.amount = (e.flags & kDamagePartlyBlockable) ? float(fpu::Round(c, double(e.amount) * kGuardPartial())) : 0.0f;
  if (!(uint32_t(core::kGetStateMask(c, attacker)) & kProjectileBit)) {
    const uint32_t last = (Guard(self).flags >> 1) & 3;
    uint32_t b = 0;
    // Draws until the index differs from the last one. With 1 stored, a draw of 4 gives 1 and is
    // thrown away, and 5 gives 2. The loop can end because three indices are possible and one is
    // barred.
    do {
      b = (math::kRandomNext(c) & 0xFFFF) % 3;
    } while (b == last);
    GuardPlayBlockAnimation(c, self, owner, b);
    Guard(self).timer = kGuardHitTimer;
    return;
  }
  GuardDeflect(c, self, owner, attacker, at);
}
GUEST_ROUTINE(0x27A17, GuardComponent::OnDamageEvent, Thiscall);

}  // namespace components
