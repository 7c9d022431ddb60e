// What the world does to the hero's movement: collisions cut its velocity; and whether the
// hero carries something.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/core/entries.h"

namespace hero {
namespace {

using guest::Thiscall;
using math::Vec3f;

// Slot 34 is called on the hero and yields its motion object; slots 4 and 5 are called on that
// object, slot 3 on the controller.
constexpr uint32_t kEventsMotionSlot = 34;
constexpr uint32_t kMotionSetVelocitySlot = 4;
constexpr uint32_t kMotionGetVelocitySlot = 5;
constexpr uint32_t kAiCollisionSlot = 3;
// Separate bits: one collision may carry several, and OnCollision handles each that is set.
constexpr uint32_t kCollisionWall = 1;
constexpr uint32_t kCollisionObject = 2;
constexpr uint32_t kCollisionFloor = 4;
// Tested in the hero's mask and in the other object's mask respectively. Either bit, when set,
// makes the hero stop at the object.
constexpr uint32_t kHeroPassesBit = 0x800;
constexpr uint32_t kOtherPassesBit = 0x1000;
constexpr int32_t kKnockbackState = 4;
constexpr guest::ImageConstant<float, 0x1B3D48> kEventsZero;
constexpr guest::ImageConstant<float, 0x1BD0CC> kBounceFactor;
// A squared speed, compared with x² + y² so that no square root is needed.
constexpr guest::ImageConstant<float, 0x1B4A68> kRestingSpeed2;

// The object's first word is its table, with four bytes per slot: slot 34 is read at table + 136.
uint32_t EventsVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// Reads through the address the member returns, not through the buffer passed in, and copies the
// vector out before the frame holding that buffer ends.
Vec3f Velocity(X86Context& c, uint32_t motion) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.New<Vec3f>().address;
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, EventsVirtual(motion, kMotionGetVelocitySlot), motion, out);
  return memory::Ref<Vec3f>(at);
}

// The motion member takes the new velocity by address.
void SetVelocity(X86Context& c, uint32_t motion, uint32_t hero, Vec3f v) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.New<Vec3f>().address;
  memory::Ref<Vec3f>(at) = v;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, EventsVirtual(motion, kMotionSetVelocitySlot), motion,
                                                              hero, at);
}

}  // namespace

// Handles the wall, object and floor bits in that order, reading the velocity anew for each. If
// the motion reports what was last set, wall and floor together turn (3, 4, 5) into (0, 0, 5) and
// then (0, 0, 0).
void HeroCharacter::OnCollision(X86Context& c, uint32_t self, uint32_t flags, uint32_t other) {
  const int32_t player = Hero(self).player;
  // The controller, if there is one, hears of the collision before any velocity changes and gets
  // the flags unfiltered.
  if (const uint32_t controller = PlayerSlotOf(player).aiController) {
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, EventsVirtual(controller, kAiCollisionSlot),
                                                               controller, flags, other);
  }
  const uint32_t motion = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, EventsVirtual(self, kEventsMotionSlot), self);
  if ((flags & kCollisionWall) != 0) {
    const Vec3f v = Velocity(c, motion);
    // Only the horizontal parts are cleared, so a hero that hits a wall in the air keeps rising or
    // falling.
    SetVelocity(c, motion, self, {0.0f, 0.0f, v.z});
  }
  if ((flags & kCollisionObject) != 0) {
    // A collision without an object counts as blocking; the null test also has to come first,
    // since the last condition reads the other's mask.
    const bool passes = other != 0 && (Hero(self).base.stateMaskLow & kHeroPassesBit) == 0 &&
                        (memory::Ref<core::GameObject>(other).stateMaskLow & kOtherPassesBit) == 0;
    if (!passes) {
      const Vec3f v = Velocity(c, motion);
      SetVelocity(c, motion, self, {0.0f, 0.0f, v.z});
    }
  }
  if ((flags & kCollisionFloor) != 0) {
    Vec3f v = Velocity(c, motion);
    // A hero with no horizontal speed skips the bounce, and only the final call below acts.
    if (Hero(self).currentState == kKnockbackState && (v.x != kEventsZero() || v.y != kEventsZero())) {
      const double k = kBounceFactor();
      v = {float(fpu::Round(c, v.x * k)), float(fpu::Round(c, v.y * k)), float(fpu::Round(c, v.z * k))};
      SetVelocity(c, motion, self, v);
      // Judges the speed after the bounce and without the vertical part. With a factor of 0.5 and
      // a limit of 1, (1, 1, 5) becomes (0.5, 0.5, 2.5), whose 0.5 is below 1, so the hero rests.
      const double speed2 = fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y));
      if (speed2 < kRestingSpeed2()) {
        v = {0.0f, 0.0f, 0.0f};
        SetVelocity(c, motion, self, v);
      }
    }
    // Uses the local v, so the bounced or rested horizontal speed is kept while the vertical part
    // ends at zero.
    SetVelocity(c, motion, self, {v.x, v.y, 0.0f});
  }
}
GUEST_ROUTINE(kOnCollisionAt, HeroCharacter::OnCollision, guest::Thiscall);

bool HeroCharacter::IsCarrying(uint32_t self) {
  const int32_t mode = Hero(self).carryMode;
  return mode == 1 || mode == 4;
}
GUEST_ROUTINE(kIsCarryingAt, HeroCharacter::IsCarrying, guest::Thiscall);

}  // namespace hero

namespace hero {
namespace {

constexpr uint32_t kEventsCarryHolderSlot = 36;
constexpr uint32_t kCarryHolderHandleSlot = 2;
constexpr int32_t kThrowAction = 8;
// A bit of the mask's high word, so it must be tested against stateMaskHigh and not stateMaskLow.
constexpr uint32_t kUnthrowableHighBit = 4;

}  // namespace

// Only actions 0 and 8 can be allowed. Carry mode 1 adds a condition to action 8: the carried
// object decides. Mode 4, other modes and a slot without a hero follow the plain rule at the end.
bool IsPlayerActionAllowed(X86Context& c, int32_t i, int32_t action) {
  const uint32_t self = PlayerSlotOf(i).hero;
  if (self != 0 && Hero(self).carryMode == 1 && action == kThrowAction) {
    // The carried object is reached in three steps: the hero yields its holder, the holder a
    // handle, and the handle the object.
    const uint32_t holder =
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, EventsVirtual(self, kEventsCarryHolderSlot), self);
    const uint32_t handle =
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, EventsVirtual(holder, kCarryHolderHandleSlot), holder);
    const uint32_t carried = core::kObjectHandleGet(c, handle);
    return (memory::Ref<core::GameObject>(carried).stateMaskHigh & kUnthrowableHighBit) == 0;
  }
  return action == 0 || action == kThrowAction;
}
GUEST_ROUTINE(kIsPlayerActionAllowedAt, IsPlayerActionAllowed, guest::Cdecl);

}  // namespace hero
