/*
 * Makes a target fade out of play by means of a component attached to it. AttachVanish builds the
 * component unless the target already carries one, and the component then lives on its updates:
 * Update drops it if the target has gone, otherwise UpdateLiving sends the grown value, tints the
 * render part and counts down. When the count falls below zero the target is retired and the
 * component deletes itself. A return of 0 from either update means the component no longer exists,
 * so the caller must not touch it again.
 */
#include "title/powers/vanish_component.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_components.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace powers {

namespace {

constexpr guest::ImageConstant<float, 0x1B479C> kVanishSecondsPerStep;
constexpr guest::ImageConstant<float, 0x1B4948> kVanishStepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B4990> kVanishGrowthRate;
constexpr guest::ImageConstant<float, 0x1B3D70> kVanishOne;
constexpr guest::ImageConstant<float, 0x1BBD90> kVanishFade;
// Held against x * x + y * y with no root taken, so it is a squared speed.
constexpr guest::ImageConstant<float, 0x1B4790> kVanishStillSpeed;

constexpr uint32_t kVanishStateGone = 0x800000, kVanishColour = 0x78000000;
constexpr int32_t kVanishFadeUpdates = 60;
constexpr uint32_t kVanishSetValueSlot = 14, kVanishMotionSlot = 34, kVanishMotionVelocitySlot = 5,
                   kVanishRenderPartSlot = 38, kVanishTintSlot = 10;

VanishComponent& Vanish(uint32_t self) { return memory::Ref<VanishComponent>(self); }
uint32_t VanishSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}

// The value grows with the time the component has lived, up to the strength.
void VanishGrow(X86Context& c, uint32_t self, uint32_t owner) {
  // The difference is taken unsigned, so it survives a wrap of the counter: from 0xFFFFFFFE to 1
  // is 3 ticks. A second call within one tick adds nothing.
  const uint32_t now = uint32_t(state::GameTick);
  const double ticks = double(int32_t(now - Vanish(self).lastTick));
  Vanish(self).elapsed = float(fpu::Round(c, Vanish(self).elapsed + fpu::Round(c, ticks * kVanishSecondsPerStep())));
  Vanish(self).lastTick = now;
  // Growth is capped before the strength scales it. At 0.25 seconds a tick, rate 0.5 and strength
  // 8, the third tick gives 0.75 x 0.5 x 8 = 3, and from the eighth on the value is the strength
  // itself.
  double g = fpu::Round(c, double(Vanish(self).elapsed) * kVanishGrowthRate());
  if (g > double(kVanishOne())) g = kVanishOne();
  const float value = float(fpu::Round(c, g * Vanish(self).strength));
  guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(owner, kVanishSetValueSlot), owner, value);
}

}  // namespace

uint8_t AttachVanish(X86Context& c, uint32_t target, int32_t level, uint32_t table) {
  // The search comes before the allocation, so a second attach neither restarts the clock nor
  // changes the strength.
  if (FindPowerComponent(c, target, kVanishTypeId)) return 0;
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(VanishComponent)));
  if (!at) return 0;
  VanishComponent::Construct(c, at, target, level, table);
  return AddPowerComponentOrDelete(c, target, at) ? 1 : 0;
}
GUEST_ROUTINE(0x9A7EF, AttachVanish, guest::Cdecl);

uint32_t VanishComponent::Construct(X86Context& c, uint32_t self, uint32_t target, int32_t level, uint32_t table) {
  components::kRegisteredObjectConstruct(c, self, target);
  VanishComponent& v = Vanish(self);
  v.vtable = kVanishVtable;
  v.level = level;
  v.lastTick = uint32_t(state::GameTick);
  v.elapsed = 0.0f;
  v.sound = -1;
  v.still = 1;
  v.strength = 0.0f;
  // Growth reads lastTick, elapsed and strength, so all three must be set by now. With the
  // strength still zero it sends the target a 0.
  VanishGrow(c, self, core::kObjectHandleGet(c, self + uint32_t(offsetof(VanishComponent, owner))));
  Vanish(self).strength = kStatTableGetNamed13(c, table, level);
  const double steps = fpu::Round(c, double(kStatTableGetNamed14(c, table, level)) * kVanishStepsPerSecond());
  Vanish(self).remaining = int32_t(steps);
  return self;
}
GUEST_ROUTINE(0x98817, VanishComponent::Construct, guest::Thiscall);

uint8_t VanishComponent::Update(X86Context& c, uint32_t self) {
  const uint32_t handle = self + uint32_t(offsetof(VanishComponent, owner));
  // The null handle is tested first, so the state mask is asked only of an owner the handle really
  // holds.
  if (core::kObjectHandleIs(c, handle, 0) || (uint32_t(core::kGetStateMask(c, core::kObjectHandleGet(c, handle))) & kVanishStateGone)) {
    DeletePowerComponent(c, self);
    return 0;
  }
  return UpdateLiving(c, self);
}
GUEST_ROUTINE(0x988E8, VanishComponent::Update, guest::Thiscall);

uint8_t VanishComponent::UpdateLiving(X86Context& c, uint32_t self) {
  const uint32_t owner = core::kObjectHandleGet(c, self + uint32_t(offsetof(VanishComponent, owner)));
  VanishGrow(c, self, owner);
  // The cut follows the sending of the value, so it first shows in the next update.
  if (Vanish(self).remaining <= kVanishFadeUpdates - 1)
    Vanish(self).strength = float(fpu::Round(c, double(Vanish(self).strength) * kVanishFade()));
  const uint32_t motion = VanishSlot(c, owner, kVanishMotionSlot);
  const math::Vec3f v = memory::Ref<math::Vec3f>(VanishSlot(c, motion, kVanishMotionVelocitySlot));
  const double s = fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y));
  // A speed exactly on the threshold leaves the flag as it is. The sound is stopped only on the
  // update that clears the flag, not on each update in motion.
  if (Vanish(self).still) {
    if (s > double(kVanishStillSpeed())) {
      script::kStopSound(c, Vanish(self).sound);
      Vanish(self).still = 0;
    }
  } else if (s < double(kVanishStillSpeed())) {
    Vanish(self).still = 1;
  }
  const uint32_t part = VanishSlot(c, owner, kVanishRenderPartSlot);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(part, kVanishTintSlot), part,
                                                           kVanishColour);
  // The count runs past zero: a component built with 80 returns 1 from 80 updates and retires its
  // target in the next.
  Vanish(self).remaining -= 1;
  if (Vanish(self).remaining >= 0) return 1;
  core::kGameObjectRetire(c, owner);
  DeletePowerComponent(c, self);
  return 0;
}
GUEST_ROUTINE(0x98931, VanishComponent::UpdateLiving, guest::Thiscall);

void VanishComponent::Destroy(X86Context& c, uint32_t self) {
  Vanish(self).vtable = kVanishVtable;
  // Called whatever the handle holds, -1 included.
  script::kStopSound(c, Vanish(self).sound);
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x95675, VanishComponent::Destroy, guest::Thiscall);

uint32_t VanishComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of the flags asks for the memory to be freed too; without it the component is only
  // destroyed.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x988CC, VanishComponent::DeletingDestructor, guest::Thiscall);

}  // namespace powers
