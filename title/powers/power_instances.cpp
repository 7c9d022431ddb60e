// The running powers' base class: an instance joins its owner's running powers and becomes
// the power-use state's current one, takes an opening energy charge and then charges for the
// time it is held, gives the owner back its former state when it goes, and draws random
// numbers from a generator of its own.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/powers/power_base.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Asked with the instance's plain level, not the effective one, both at the start and at the
// release; the 16-bit result goes straight into the owner's lock halfword.
constexpr Entry<kDescriptorOwnerLockAt, Thiscall, int16_t(uint32_t descriptor, int32_t level)> kInstOwnerLockValue;

// Serves three roles below: the length of the opening charge, the base of the level factor and the
// shift that centres random coordinates on zero. Changing it moves all three.
constexpr guest::ImageConstant<float, 0x1B3D70> kInstOne;
// Turns a difference of game ticks into seconds, so a cost per second can be charged for the ticks
// since the last charge.
constexpr guest::ImageConstant<float, 0x1B479C> kInstStepSeconds;
constexpr guest::ImageConstant<float, 0x1B4954> kInstRandomScale;
// The owner's state requests that a release leaves in place: a hit, a fall, defeat.
constexpr int32_t kInstHitState = 3;
constexpr int32_t kInstFallState = 4;
constexpr int32_t kInstDefeatState = 12;
// The owner's component list and the tuning component the release tells about it.
constexpr uint32_t kInstComponentListSlot = 41;
constexpr uint32_t kInstFindComponentSlot = 2;
constexpr uint32_t kInstTuningComponentType = 0x1DDC3C;
constexpr uint32_t kInstTuningGetSlot = 30;
constexpr uint32_t kInstTuningSetSlot = 33;

// The object's first word is its table and slots are four bytes wide, so slot 41 is read at table
// + 164. The object must not be null.
uint32_t InstVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// The power-use state is embedded in the owner, so this is address arithmetic with no load.
uint32_t InstUseState(uint32_t self) { return Instance(self).owner + kHeroPowerUseState; }

int32_t InstSlot(uint32_t self) { return hero::Hero(Instance(self).owner).player; }

// The descriptor's cost per second at the instance's effective level, for its owner's slot.
double InstCostPerSecond(X86Context& c, uint32_t self) {
  const uint32_t d = Instance(self).descriptor;
  return guest::CallAt<Thiscall, float(uint32_t, int32_t, int32_t)>(
      c, InstVirtual(d, kDescriptorCostSlot), d, EffectivePowerLevel(Instance(self).level), InstSlot(self));
}

// Goes through the instance's own table, so a class with its own End gets it. The base's End
// deletes the instance, so callers must not touch self afterwards.
void InstEnd(X86Context& c, uint32_t self) {
  guest::CallAt<Thiscall, void(uint32_t)>(c, InstVirtual(self, kInstanceEndSlot), self);
}

// A stat scaled by the owner's hero level with the descriptor's value growth.
float InstScaled(X86Context& c, uint32_t self, double v) {
  // The growth counts levels above the first, so level 1 leaves the value as it is. With growth
  // 0.5 at level 4 the factor is 1 + 0.5 x 3 = 2.5, and a stat of 4 becomes 10.
  const PowerDescriptor& d = Descriptor(Instance(self).descriptor);
  const int32_t heroLevel = hero::PlayerSlotOf(InstSlot(self)).level;
  const double grown = fpu::Round(c, double(d.stats.valueGrowth) * double(heroLevel - 1));
  const double factor = fpu::Round(c, double(kInstOne()) + grown);
  return float(fpu::Round(c, v * factor));
}

}  // namespace

// Fills the base fields and, when start is set, ties the instance to its owner. The owner must be
// valid even when start is 0, because its previous state is read in both cases. lastChargeTick is
// left unset without a start; the opening charge is what writes it.
uint32_t PowerInstance::Construct(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor,
                                  uint8_t start) {
  PowerInstance& p = Instance(self);
  p.vtable = kPowerInstanceVtable;
  p.link = 0;
  // One shared seed steps once per instance and its upper 16 bits start that instance's generator,
  // so instances built in succession draw different sequences. From seed 0 the state becomes
  // 0x3C6EF35F and the instance gets 0x3C6E.
  PowerSeedState = PowerSeedState * 1664525u + 1013904223u;
  p.random = PowerSeedState >> 16;
  p.level = level;
  p.descriptor = descriptor;
  p.owner = owner;
  p.one = kInstOne();
  p.kind = 3;
  p.startTick = state::GameTick;
  p.word36 = 0;
  // Kept now so that ReleaseOwner can request this state again when the power goes.
  p.savedState = hero::Hero(owner).previousState;
  if (start != 0) {
    hero::kAttachObject(c, owner, self);
    hero::kSetActivePower(c, owner + kHeroPowerUseState, self);
    const int16_t lock = kInstOwnerLockValue(c, descriptor, level);
    memory::Store16(owner + kHeroPowerLock, uint16_t(lock));
    // Needs the level, descriptor and owner stored above. The result is not used: an owner short
    // of energy is left at zero and the instance still starts.
    DrainEnergy(c, self, 1);
  }
  return self;
}
GUEST_ROUTINE(kInstanceConstructAt, PowerInstance::Construct, guest::Thiscall);

// Charges the owner's energy for the time since the last charge, or for the opening amount when
// first is set. Returns 0 when the energy did not cover the cost, and 1 otherwise.
uint8_t PowerInstance::DrainEnergy(X86Context& c, uint32_t self, uint8_t first) {
  const double elapsed =
      first != 0 ? double(kInstOne())
                 : fpu::Round(c, double(state::GameTick - Instance(self).lastChargeTick) * double(kInstStepSeconds()));
  // Moved before the flag is tested, so ticks that pass while nothing is charged are not billed
  // later.
  Instance(self).lastChargeTick = state::GameTick;
  if (mainloop::kHasFlag4(c, kPowerOptionRecord) != 0) return 1;
  const int32_t slot = InstSlot(self);
  const double cost = InstCostPerSecond(c, self);
  hero::PlayerSlot& s = hero::PlayerSlotOf(slot);
  const double left = fpu::Round(c, double(s.energy) - fpu::Round(c, elapsed * cost));
  // Strictly below zero: a cost that uses up the energy exactly still passes, and the next charge
  // is the one that fails.
  if (left < 0.0) {
    s.energy = 0.0f;
    return 0;
  }
  s.energy = float(left);
  return 1;
}
GUEST_ROUTINE(kInstanceDrainEnergyAt, PowerInstance::DrainEnergy, guest::Thiscall);

// One step of a held power. A result of 1 means the instance has been ended, and with the base's
// End deleted, so the caller must leave it alone. The release is tested before the charge, so the
// step that ends on a release costs nothing.
uint8_t PowerInstance::UpdateSustained(X86Context& c, uint32_t self, int32_t minimumTicks) {
  // The button is looked at only once the minimum time has passed.
  if (state::GameTick >= Instance(self).startTick + minimumTicks &&
      (hero::kIsInputReleased(c, InstUseState(self)) & 0xFF) != 0) {
    InstEnd(c, self);
    return 1;
  }
  if (DrainEnergy(c, self, 0) == 0) {
    InstEnd(c, self);
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(kInstanceUpdateSustainedAt, PowerInstance::UpdateSustained, guest::Thiscall);

// Gives back one second's cost, capped at the slot's maximum: with a cost of 6 and a maximum of
// 80, 70 becomes 76 and then 80.
void PowerInstance::RefundEnergy(X86Context& c, uint32_t self) {
  const double cost = InstCostPerSecond(c, self);
  hero::PlayerSlot& s = hero::PlayerSlotOf(InstSlot(self));
  const double e = fpu::Round(c, double(s.energy) + cost);
  s.energy = float(e);
  if (double(s.energy) > double(s.maxEnergy)) s.energy = s.maxEnergy;
}
GUEST_ROUTINE(kInstanceRefundEnergyAt, PowerInstance::RefundEnergy, guest::Thiscall);

float PowerInstance::ScaledValue(X86Context& c, uint32_t self) {
  const uint32_t d = Instance(self).descriptor;
  const double v =
      kStatTableGetNamed16(c, d + offsetof(PowerDescriptor, stats), EffectivePowerLevel(Instance(self).level));
  return InstScaled(c, self, v);
}
GUEST_ROUTINE(kInstanceScaledValueAt, PowerInstance::ScaledValue, guest::Thiscall);

float PowerInstance::ScaledValueB(X86Context& c, uint32_t self) {
  const uint32_t d = Instance(self).descriptor;
  const double v =
      kStatTableGetValueB(c, d + offsetof(PowerDescriptor, stats), EffectivePowerLevel(Instance(self).level));
  return InstScaled(c, self, v);
}
GUEST_ROUTINE(kInstanceScaledValueBAt, PowerInstance::ScaledValueB, guest::Thiscall);

// Undoes what a started construction did to the owner. It may be called repeatedly, since the
// first call clears the current power and later ones stop at the test below.
void PowerInstance::ReleaseOwner(X86Context& c, uint32_t self) {
  const uint32_t owner = Instance(self).owner;
  const uint32_t use = owner + kHeroPowerUseState;
  // An instance that never started, or that another power has replaced, must not clear the current
  // power or change the owner's state.
  if (members::kGetMember28(c, use) != self) return;
  hero::kSetActivePower(c, use, 0);
  const int16_t lock = kInstOwnerLockValue(c, Instance(self).descriptor, Instance(self).level);
  memory::Store16(owner + kHeroPowerLock, uint16_t(lock));
  hero::kPowerUseStateResetUpperTracks(c, use);
  const int32_t pending = hero::Hero(owner).pendingState;
  if (pending != kInstHitState && pending != kInstFallState && pending != kInstDefeatState)
    components::kRequestState(c, owner, Instance(self).savedState);
  const uint32_t list = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, InstVirtual(owner, kInstComponentListSlot), owner);
  const uint32_t tuning = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, InstVirtual(list, kInstFindComponentSlot), list, kInstTuningComponentType);
  if (tuning != 0) {
    // The value read is handed back unchanged; the step matters for the setter call itself, not
    // for a new value.
    const uint16_t v =
        guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, InstVirtual(tuning, kInstTuningGetSlot), tuning);
    guest::CallAt<Thiscall, void(uint32_t, uint16_t)>(c, InstVirtual(tuning, kInstTuningSetSlot), tuning, v);
  }
}
GUEST_ROUTINE(kInstanceReleaseOwnerAt, PowerInstance::ReleaseOwner, guest::Thiscall);

// The base table goes in first, so a virtual call on the instance during the teardown reaches the
// base's routines and not those of a derived class already torn down. The links are released last,
// after the owner has let go.
void PowerInstance::Destruct(X86Context& c, uint32_t self) {
  Instance(self).vtable = kPowerInstanceVtable;
  ReleaseOwner(c, self);
  math::kReleaseLinks(c, self + offsetof(PowerInstance, link));
}
GUEST_ROUTINE(kInstanceDestructAt, PowerInstance::Destruct, guest::Thiscall);

uint32_t PowerInstance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed as well. The address returned afterwards is just a value
  // and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kInstanceDeletingDestructorAt, PowerInstance::DeletingDestructor, guest::Thiscall);

void PowerInstance::End(X86Context& c, uint32_t self) {
  if (self == 0) return;
  // Deletes through the table, so a derived class's own destructor runs before the memory is
  // freed.
  guest::CallAt<Thiscall, uint32_t(uint32_t, uint8_t)>(c, InstVirtual(self, kInstanceDeleteSlot), self, 1);
}
GUEST_ROUTINE(kInstanceEndAt, PowerInstance::End, guest::Thiscall);

// Steps the instance's 32-bit state, wrapping on overflow, and scales its upper 16 bits. From
// state 0 the upper half is 15470 and the result is 15470 / 65536, about 0.236.
float PowerInstance::RandomFloat(uint32_t self) {
  PowerInstance& p = Instance(self);
  p.random = p.random * 1664525u + 1013904223u;
  return float(p.random >> 16) * kInstRandomScale();
}
GUEST_ROUTINE(kInstanceRandomFloatAt, PowerInstance::RandomFloat, guest::Thiscall);

// Draws points in the cube from -1 to 1 and rejects those outside the ball, which keeps the spread
// even. Each try takes three draws in the order x, y, z, so the generator advances by a multiple
// of three. out receives three floats, written once a point is accepted.
void PowerInstance::RandomInUnitSphere(X86Context& c, uint32_t self, uint32_t out) {
  double x, y, z;
  do {
    x = fpu::Round(c, 2.0 * double(RandomFloat(self)) - double(kInstOne()));
    y = fpu::Round(c, 2.0 * double(RandomFloat(self)) - double(kInstOne()));
    z = fpu::Round(c, 2.0 * double(RandomFloat(self)) - double(kInstOne()));
  } while (fpu::Round(c, fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y)) + fpu::Round(c, z * z)) > 1.0);
  memory::StoreF32(out, float(x));
  memory::StoreF32(out + 4, float(y));
  memory::StoreF32(out + 8, float(z));
}
GUEST_ROUTINE(kInstanceRandomInUnitSphereAt, PowerInstance::RandomInUnitSphere, guest::Thiscall);

}  // namespace powers
