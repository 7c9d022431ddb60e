// The damage aura's per-update method.

#include "title/components/damage_aura.h"

#include "host/runtime/fpu.h"
#include "title/components/damage_event.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Under this level mode the aura also needs a live attacker.
constexpr guest::Global<uint8_t, 0x2C301C> kAuraLevelModeByte;
// An address, not a value: the group emissions pass it as their velocity pointer, and the damage
// call passes it again as the impulse.
constexpr uint32_t kAuraStillVelocity = 0x2AFA3C;
constexpr uint32_t kAuraPowerName = 0x1B59BC;
constexpr guest::ImageConstant<float, 0x1B3D70> kAuraOne;
constexpr guest::ImageConstant<float, 0x1B4954> kAuraDrawUnit;   // a 16-bit draw to 0..1
constexpr guest::ImageConstant<float, 0x1B4990> kAuraHalf;       // centres the radius walk
constexpr guest::ImageConstant<float, 0x1B4994> kAuraTopHeight;  // the third particle's height
constexpr guest::ImageConstant<float, 0x1B59B8> kAuraRiseScale;  // a draw to the rising speed
constexpr guest::ImageConstant<float, 0x1B4FE8> kAuraDamageScale;

constexpr uint32_t kAuraDeadBit = 0x800000;
constexpr uint32_t kAuraLightBit = 0x1000;
constexpr uint32_t kAuraFlags = 0x4000080;
constexpr uint32_t kAuraLightFlags = 128;
// Angles are 16-bit with 0x4000 as a quarter turn, so 3000 turns the owner by about 16.5 degrees
// per update.
constexpr int32_t kAuraSpin = 3000;
constexpr uint16_t kAuraAngleStep = 2500;
constexpr int32_t kAuraDamagePeriod = 15;
constexpr uint32_t kAuraSetHeadingSlot = 2;
constexpr uint32_t kAuraMotionFlagsSlot = 11;  // of the movement object
constexpr uint32_t kAuraNoSpinBit = 0x8;

DamageAuraComponent& Aura(uint32_t self) { return memory::Ref<DamageAuraComponent>(self); }

bool AuraDead(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object)) & kAuraDeadBit; }

// Runs the component's deleting destructor with argument 1 and answers false, so that Update can
// return the call directly; self must not be read afterwards.
bool AuraDelete(X86Context& c, uint32_t self) {
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, self, kDeletingDestructorSlot, 1u);
  return false;
}

// One step of a ring's random walk: radius += r * K - 0.5.
float AuraWalk(X86Context& c, float radius) {
  const double r = double(math::kRandomNext(c) & 0xFFFF);
  // Each operation is rounded separately, product, difference, then sum; merging them could change
  // the low bits of the result. A draw that scales to 0.25 moves the radius by -0.25.
  const double step = fpu::Round(c, fpu::Round(c, r * kAuraDrawUnit()) - kAuraHalf());
  return float(fpu::Round(c, step + radius));
}

struct AuraOffset {
  double x, y;
};
// (radius cos a, -radius sin a) of a ring element.
AuraOffset AuraRingOffset(X86Context& c, const DamageAuraRing& ring) {
  const int32_t a = int16_t(ring.angle);
  const double cosine = math::kCosAngle16(c, a);
  const double sine = math::kSinAngle16(c, a);
  return {fpu::Round(c, double(ring.radius) * cosine), -fpu::Round(c, double(ring.radius) * sine)};
}

// The emitter takes guest addresses, so the host-side position is copied into a guest frame first;
// velocity already is such an address and passes through.
void AuraEmit(X86Context& c, uint32_t def, const math::Vec3f& at, uint32_t velocity) {
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  *p = at;
  script::kEmit(c, def, p.address, velocity, 0.0f);
}

// The live update: spin, the rings in the group and in the world, and the damage.
bool AuraLive(X86Context& c, uint32_t self, uint32_t owner, uint32_t attacker) {
  guest::StackFrame frame(c);
  // The position slot answers an address, so its contents are copied: the group's origin and the
  // world ring then share one position, whatever the calls in between do.
  auto p = frame.New<math::Vec3f>();
  *p = memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
  const uint32_t movement = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kSlotMovement);
  if (!(CallObjectSlot<uint32_t(uint32_t)>(c, movement, kAuraMotionFlagsSlot) & kAuraNoSpinBit)) {
    const int32_t heading = int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading));
    CallObjectSlot<void(uint32_t, int32_t)>(c, owner, kAuraSetHeadingSlot, heading - kAuraSpin);
  }
  auto up = frame.New<math::Vec3f>();
  *up = {0.0f, kAuraOne(), 0.0f};
  const uint32_t group = self + offsetof(DamageAuraComponent, particles);
  kSetTransformFromDirection(c, group, p.address, up.address);
  // Emissions up to kEndParticleGroup are placed relative to the group's transform, which is why
  // this loop uses bare offsets and the later one adds p.
  kParticleGroupRefBegin(c, group);
  for (uint32_t k = 0; k < kDamageAuraRingCount; ++k) {
    Aura(self).rings[k].radius = AuraWalk(c, Aura(self).rings[k].radius);
    // Copied after the walk and before the angle step, so the three emissions share the new radius
    // and the old angle.
    const DamageAuraRing ring = Aura(self).rings[k];
    const AuraOffset o = AuraRingOffset(c, ring);
    math::Vec3f local{float(o.x), float(o.y), ring.height};
    AuraEmit(c, Aura(self).defA, local, kAuraStillVelocity);
    AuraEmit(c, Aura(self).defB, local, kAuraStillVelocity);
    // The 16-bit sum wraps at a full turn: 65000 + 2500 leaves 1964.
    Aura(self).rings[k].angle = uint16_t(ring.angle + kAuraAngleStep);  // seen from the next update on
    local.z = kAuraTopHeight();
    AuraEmit(c, Aura(self).defC, local, kAuraStillVelocity);
  }
  kEndParticleGroup(c, Aura(self).particles.group);
  auto v = frame.New<math::Vec3f>();
  for (uint32_t k = 0; k < kDamageAuraRingCount; ++k) {
    Aura(self).rings[k].radius = AuraWalk(c, Aura(self).rings[k].radius);
    // This copy reads the angle the first loop has just advanced, so the world particle stands one
    // step further round than its group counterparts, on a radius walked twice this update: a ring
    // at angle 13884 there is emitted here at 16384.
    const DamageAuraRing ring = Aura(self).rings[k];
    const AuraOffset o = AuraRingOffset(c, ring);
    const math::Vec3f world{float(fpu::Round(c, p->x + o.x)), float(fpu::Round(c, p->y + o.y)),
                            float(fpu::Round(c, double(p->z) + ring.height))};
    const double r2 = double(math::kRandomNext(c) & 0xFFFF);
    *v = {float(fpu::Round(c, o.x * kAuraHalf())), float(fpu::Round(c, o.y * kAuraHalf())),
          float(fpu::Round(c, r2 * kAuraRiseScale()))};
    AuraEmit(c, Aura(self).defC, world, v.address);
  }
  // Damage follows the global tick, not the aura's age; the signed remainder is also 0 at tick 0
  // and at negative multiples such as -15.
  if (int32_t(state::GameTick) % kAuraDamagePeriod == 0) {
    const uint32_t flags = (uint32_t(core::kGetStateMask(c, owner)) & kAuraLightBit) ? kAuraLightFlags : kAuraFlags;
    const float amount = float(fpu::Round(c, double(kAuraDamageScale()) * Aura(self).damageBase));
    mainloop::kApplyDamage(c, owner, attacker, amount, amount, flags, 0, 0, 0, kAuraStillVelocity);
  }
  return true;
}

}  // namespace

bool DamageAuraComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  if (!(Aura(self).flags & 1)) return AuraDelete(c, self);
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  if (AuraDead(c, owner)) return AuraDelete(c, self);
  uint32_t attacker = 0;
  if (kAuraLevelModeByte != 0) {
    if (Aura(self).attacker == 0) return AuraDelete(c, self);
    attacker = core::kObjectHandleGet(c, self + offsetof(DamageAuraComponent, attacker));
    // From here on the update runs with the attacker in hand.
    if (AuraDead(c, attacker)) return AuraDelete(c, self);
  } else {
    // Without the mode the handle is resolved with no test for empty or dead, and the update goes
    // on with whatever object comes back.
    attacker = core::kObjectHandleGet(c, self + offsetof(DamageAuraComponent, attacker));
  }
  // The end tick no longer belongs to the aura's life: with endTick 510, the update at tick 510
  // offers the proc and deals no damage, though 510 is a multiple of 15.
  if (int32_t(state::GameTick) >= Aura(self).endTick) {
    const uint32_t last = core::kObjectHandleGet(c, self + offsetof(DamageAuraComponent, attacker));
    mainloop::kTryHeroPowerProc(c, owner, last, kAuraPowerName);
    return AuraDelete(c, self);
  }
  return AuraLive(c, self, owner, attacker);
}
GUEST_ROUTINE(0x29EB5, DamageAuraComponent::Update, Thiscall);

}  // namespace components
