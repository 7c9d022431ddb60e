// The charge aura's update.

#include "title/components/charge_aura_component.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/effect_support.h"
#include "title/components/owner_effect_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

// Advances a charge aura by one update, working on a record in guest memory that carries all state
// between updates. Update raises the owner's value and a hero's energy, sinks the spiral's top
// once the aura is full, draws and tints, then grows the level and counts the time. EmitSpiral
// runs only between the begin and end calls of the aura's particle group. FinishAura runs last
// because it deletes the component, after which self must not be used.
constexpr guest::Entry<0x22E1C, Thiscall, void(uint32_t self, uint32_t position, int32_t angle)> kAuraGroupPlace;

constexpr guest::ImageConstant<float, 0x1B4FF8> kAuraAgeUnit;
constexpr guest::ImageConstant<float, 0x1B4F38> kAuraStartRadius;
constexpr guest::ImageConstant<float, 0x1B49F4> kAuraGrowth;
constexpr guest::ImageConstant<float, 0x1B4A04> kAuraRadiusRate;
constexpr guest::ImageConstant<float, 0x1B4788> kAuraRadiusSteps;
constexpr guest::ImageConstant<float, 0x1B5918> kAuraInwardSpeed;
constexpr guest::ImageConstant<float, 0x1B5914> kAuraHomeSpeed;
constexpr guest::ImageConstant<float, 0x1B5910> kAuraSparkSpeed;
constexpr guest::ImageConstant<float, 0x1B58B4> kAuraTintSpeed;
constexpr guest::ImageConstant<float, 0x1B5904> kAuraTintAlpha;
constexpr guest::ImageConstant<float, 0x1B3D70> kAuraTintLimit;

constexpr uint32_t kAuraOrigin = 0x2AFA3C;
constexpr uint32_t kAuraPlayerEnergy = 0x44, kAuraPlayerMaxEnergy = 0x48;
constexpr uint32_t kAuraHeroCharging = 0x3D4;
constexpr uint32_t kAuraPlayerHero = 0x100000;
// The low 24 bits of the tint; the alpha is placed in the top byte on each update that draws.
constexpr uint32_t kAuraTintColour = 0x141E28;

ChargeAuraComponent& ChargeAura(uint32_t self) { return memory::Ref<ChargeAuraComponent>(self); }

// The hero owner's player record, or 0 for another owner.
uint32_t AuraPlayerSlot(X86Context& c, uint32_t self) {
  const uint32_t owner = FxOwner(c, self);
  if (!(uint32_t(FxMask(c, owner)) & kAuraPlayerHero)) return 0;
  return FxPlayerSlotOf(owner);
}

// Works from the top down: the first particle sits at the maximum with the widest radius, and each
// later one is 3 lower, further round and closer in. The radius is not clamped; below zero the
// particle lies on the opposite side and the inward velocity still points to the axis.
void EmitSpiral(X86Context& c, uint32_t self, double k, float age) {
  const ChargeAuraComponent& a = ChargeAura(self);
  const double scale = a.scale;
  const Vec3f origin = memory::Ref<Vec3f>(kAuraOrigin);
  const double radiusStep = fpu::Round(c, kAuraRadiusSteps() * k);
  // Turns the whole spiral with the game tick. The product is unsigned so that it wraps instead of
  // overflowing; tick 2 at scale 1.5 gives 500 * 1.5 = 750.
  const int32_t turn =
      fpu::Truncate(fpu::Round(c, double(int32_t(uint32_t(state::GameTick.Get()) * 250u)) * scale));
  double radius = kAuraStartRadius();
  int32_t i = 0, along = 0;
  // The body runs before the test, so even a level of 0 would emit one particle; the caller has to
  // check for that. A level of 7 gives i = 0, 3 and 6.
  do {
    // The cast wraps the sum to 16 bits. For the second particle at scale 1.5 and turn 750: 1500 *
    // 1.5 + 750 = 3000.
    const int32_t angle = int16_t(fpu::Truncate(fpu::Round(c, double(along) * scale)) + turn);
    const double s = math::kSinAngle16(c, angle), co = math::kCosAngle16(c, angle);
    const Vec3f at = {float(fpu::Round(c, origin.x + fpu::Round(c, radius * co))),
                      float(fpu::Round(c, origin.y + fpu::Round(c, radius * s))),
                      float(fpu::Round(c, origin.z + fpu::Round(c, double(a.maximum) - i)))};
    Vec3f velocity;
    // While full, particles head for the origin itself, height included; before that they move
    // level, towards the axis.
    if (a.full) {
      velocity = FxScaled(c, FxScaled(c, FxDifference(c, origin, at), kAuraHomeSpeed()), scale);
    } else {
      const Vec3f inward = {float(fpu::Round(c, -radius * co)), float(fpu::Round(c, -radius * s)), 0.0f};
      velocity = FxScaled(c, FxScaled(c, inward, kAuraInwardSpeed()), scale);
    }
    EmitParticle(c, kChargeAuraSpiralTemplate, at, velocity, age);
    if (kRandomPercentChance(c, 8)) {
      // The velocity already holds the scale, so a spark is scaled by it a second time.
      velocity = FxScaled(c, velocity, fpu::Round(c, scale * kAuraSparkSpeed()));
      EmitParticle(c, kChargeAuraSparkTemplate, at, velocity, age);
    }
    radius = fpu::Round(c, radius - radiusStep);
    i += 3;
    along += 1500;
  } while (double(i) < ChargeAura(self).level);
}

// At the end: the listed objects' lists run at full rate, the value and a hero's energy are
// set to their maxima.
void FinishAura(X86Context& c, uint32_t self) {
  if (ChargeAura(self).notify) {
    // A node holds the next link at +0 and its object at +12. A node without an object is passed
    // over, not taken as the end. The link is read after the object's call, so the node must
    // outlive that call.
    for (uint32_t node = ChargeAura(self).listed; node != 0; node = memory::Load32(node)) {
      const uint32_t object = memory::Load32(node + 12);
      if (object != 0) CallObjectSlot<void(uint32_t, float)>(c, FxSlot(c, object, kFxSlotList), 12, 1.0f);
    }
  }
  const uint32_t value = FxSlot(c, FxOwner(c, self), kFxSlotValue);
  CallObjectSlot<void(uint32_t, float)>(c, value, 10, float(FxSlotFloat(c, value, 7)));
  if (const uint32_t slot = AuraPlayerSlot(c, self)) {
    memory::Store8(FxOwner(c, self) + kAuraHeroCharging, 0);
    memory::StoreF32(slot + kAuraPlayerEnergy, memory::LoadF32(slot + kAuraPlayerMaxEnergy));
  }
  DeleteComponent(c, self);
}

}  // namespace

bool ChargeAuraComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t value = FxSlot(c, FxOwner(c, self), kFxSlotValue);
  const double now = FxSlotFloat(c, value, 9);
  CallObjectSlot<void(uint32_t, float)>(c, value, 10, float(fpu::Round(c, now + ChargeAura(self).valueGain)));
  if (const uint32_t slot = AuraPlayerSlot(c, self))
    memory::StoreF32(slot + kAuraPlayerEnergy,
                     float(fpu::Round(c, double(memory::LoadF32(slot + kAuraPlayerEnergy)) + ChargeAura(self).energyGain)));

  ChargeAuraComponent& a = ChargeAura(self);
  const double scale = a.scale, unit = kAuraAgeUnit();
  // The age is the scaled unit, cut to a whole number, less the unit: unit 2 at scale 1.5 gives 3
  // - 2 = 1.
  const float age = float(fpu::Round(c, double(fpu::Truncate(fpu::Round(c, scale * unit))) - unit));
  const double grow = fpu::Round(c, scale * kAuraGrowth());
  const double k = fpu::Round(c, scale * kAuraRadiusRate());

  bool draw = !a.done;
  if (a.full && !a.done) {
    a.maximum = float(fpu::Round(c, double(a.maximum) - grow));
    // A top of exactly 0 still draws; only passing below it sets done, and that same update
    // already draws nothing.
    if (a.maximum < 0.0f) {
      a.done = 1;
      a.maximum = 0.0f;
      draw = false;
    }
  }
  if (draw) {
    const uint32_t group = self + offsetof(ChargeAuraComponent, groupCreated);
    // The group is created on the first update that draws and kept from then on.
    if (a.groupCreated == 0) {
      a.group = kCreateParticleGroup(c);
      a.groupCreated = 1;
    }
    const int32_t heading = FxSlotAngle(c, FxOwner(c, self), kFxSlotHeading);
    // Placed anew before each begin, which keeps the group at the owner's position and heading.
    kAuraGroupPlace(c, group, FxSlot(c, FxOwner(c, self), kFxSlotPosition), heading);
    kParticleGroupRefBegin(c, group);
    if (ChargeAura(self).level > 0.0f) EmitSpiral(c, self, k, age);
    kEndParticleGroup(c, ChargeAura(self).group);
    ChargeAuraComponent& t = ChargeAura(self);
    t.tintCounter = int32_t(uint32_t(t.tintCounter) + 1);
    // The tint grows in step with the counter up to the limit. With scale 1.5 and speed 0.25 the
    // first update gives 0.375.
    const double f = std::min(fpu::Round(c, fpu::Round(c, t.tintCounter * scale) * kAuraTintSpeed()),
                              double(kAuraTintLimit()));
    const uint32_t alpha = uint32_t(fpu::Truncate(fpu::Round(c, f * kAuraTintAlpha())));
    CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, FxSlot(c, FxOwner(c, self), kFxSlotRender), 12,
                                                 alpha << 24 | kAuraTintColour);
  }
  ChargeAuraComponent& g = ChargeAura(self);
  // Full is set an update after the growth that reached the maximum, and the top starts to sink on
  // the update after that. From then on the level stays put, as the maximum only falls.
  if (g.level >= g.maximum)
    g.full = 1;
  else
    g.level = float(fpu::Round(c, double(g.level) + grow));
  g.elapsed = int32_t(uint32_t(g.elapsed) + 1);
  // Finishes only when the count exceeds the duration: with 140, a count of 140 carries on and 141
  // ends the aura. The record is not touched after this call.
  if (g.elapsed > g.duration) FinishAura(c, self);
  return true;
}
GUEST_ROUTINE(0x26A0A, ChargeAuraComponent::Update, Thiscall);

}  // namespace components
