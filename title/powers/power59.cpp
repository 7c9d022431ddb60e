// Power 59 of hero 9: the aimed and held beam fan.

#include "title/powers/power59.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/script/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The effect kind, the name and the address of the speed, which the launch reads from guest
// memory.
constexpr FanPowerVolley kP59Volley{48, kPower59VolleyName, kPower59Speed.kAddress};
// Byte offsets in the kind record of a launched object. The group starts at 28 and is 56 bytes
// long, so the record ends at 84.
constexpr uint32_t kP59KindValue = 20, kP59KindValueB = 24, kP59KindGroup = 28;

Power59Instance& P59(uint32_t self) { return memory::Ref<Power59Instance>(self); }

}  // namespace

// The shared constructor runs first, and then this power's own table and flags are written over
// the result.
uint32_t Power59::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 59, 9, kPower59KeyName, kPower59NameB, kPower59NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower59Vtable;
  d.flags[0] = 0;
  d.flags[1] = d.flags[2] = 1;
  d.flags[3] = d.flags[4] = d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower59ConstructAt, Power59::Construct, guest::Thiscall);

// Returns 0 when the allocation fails, without running the constructor. Position and heading
// change places on the way to Construct.
uint32_t Power59::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = FanPowerCreate(c, sizeof(Power59Instance));
  if (at == 0) return 0;
  return Power59Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower59CreateInstanceAt, Power59::CreateInstance, guest::Thiscall);

// The base must be built before the stat is read, since the lookup goes through the instance's
// level and hero. The fan comes next, because the choice of start name follows its segment count.
uint32_t Power59Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  FanPowerConstructBase(c, self, level, hero, descriptor, kPower59InstanceVtable);
  // Drops any fraction of the stat, so 7.9 gives seven segments.
  const int32_t count = fpu::Truncate(FanPowerStat(c, self, FanPowerStatName::kNamed05));
  FanPowerAttachFan(c, self, kPower59ModelA, kPower59ModelB, count);
  FanPowerPlayStart(c, self, FanPowerName(self, kPower59Start), kPower59MarkerTime.kAddress);
  // Adds the beam bit and keeps whatever flags are already set.
  memory::Store32(self + kFanPowerFlags, memory::Load32(self + kFanPowerFlags) | kFanPowerFlagBeams);
  FanPower(self).fan.scale = kPower59RowScale();
  FanPowerPlaySound(c, self, kPower59StartSound);
  FanPower(self).base.kind = 1;
  return self;
}
GUEST_ROUTINE(kPower59InstanceConstructAt, Power59Instance::Construct, guest::Thiscall);

// The body gets this class's table address and writes it back into the instance before tearing it
// down.
void Power59Instance::Destruct(X86Context& c, uint32_t self) { FanPowerDestructBody(c, self, kPower59InstanceVtable); }
GUEST_ROUTINE(kPower59InstanceDestructAt, Power59Instance::Destruct, guest::Thiscall);

// The flags decide whether the memory is freed after destruction. The returned address is then
// just a number and must not be read through.
uint32_t Power59Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  FanPowerFree(c, self, flags);
  return self;
}
GUEST_ROUTINE(kPower59InstanceDeletingDestructorAt, Power59Instance::DeletingDestructor, guest::Thiscall);

// The order of the three routines is the phase numbering: 0 aims, 1 holds, 2 releases. Reordering
// them would break the phase values stored below.
void Power59Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  FanPowerUpdate(c, self, {&UpdateAiming, &UpdateHolding, &UpdateReleasing});
}
GUEST_ROUTINE(kPower59InstanceUpdateAt, Power59Instance::Update, guest::Thiscall);

// Aims until the aiming time is over, and that same update starts the hold. The fan itself is
// first updated on the next one.
void Power59Instance::UpdateAiming(X86Context& c, uint32_t self) {
  if (FanPowerStillAiming(self)) {
    FanPowerAim(c, self);
    return;
  }
  FanPowerStartHold(c, self, FanPowerName(self, kPower59Hold), kPower59Channel);
  // The handle is kept because UpdateHolding needs it to stop this sound.
  P59(self).heldSound = FanPowerPlaySound(c, self, kPower59HeldSound);
  script::kHoldSound(c, P59(self).heldSound);
  FanPower(self).phase = 1;
}
GUEST_ROUTINE(kPower59UpdateAimingAt, Power59Instance::UpdateAiming, guest::Thiscall);

// Runs the fan while the input is down. The first update that finds it released does the whole
// changeover once, since phase 2 keeps it from coming back here.
void Power59Instance::UpdateHolding(X86Context& c, uint32_t self) {
  if (!FanPowerInputReleased(c, self)) {
    FanPowerUpdateFan(c, self);
    return;
  }
  FanPowerPlayRelease(c, self, FanPowerName(self, kPower59Release));
  // Takes the owner out of the channel that the start of the hold put it in.
  FanPowerResetChannel(c, FanPower(self).base.owner);
  FanPowerPlaySound(c, self, kPower59ReleaseSound);
  script::kStopSound(c, P59(self).heldSound);
  // Cleared after the stop, so that the old handle can't be used for a sound that has ended.
  P59(self).heldSound = -1;
  FanPower(self).base.kind = 3;
  FanPower(self).phase = 2;
}
GUEST_ROUTINE(kPower59UpdateHoldingAt, Power59Instance::UpdateHolding, guest::Thiscall);

// Launches one object per segment once the release is due, then fills in the fields that are
// particular to this kind.
void Power59Instance::UpdateReleasing(X86Context& c, uint32_t self) {
  if (!FanPowerReleaseDue(self)) return;
  for (int32_t i = 0; i < FanPower(self).fan.count; ++i) {
    const uint32_t kind = FanPowerLaunch(c, self, i, kP59Volley);
    // A failed launch has no record to write to. It costs only that segment's object, and the loop
    // goes on.
    if (kind == 0) continue;
    memory::StoreF32(kind + kP59KindValue, FanPowerStat(c, self, FanPowerStatName::kNamed1BD528));
    // Evaluated inside the loop, so each object gets a value of its own.
    memory::StoreF32(kind + kP59KindValueB, FanPowerScaledValueB(c, self));
    // The source doesn't depend on i: every object receives a copy of the first segment's group.
    memory::MoveInGuest(kind + kP59KindGroup, self + kFanPowerFirstGroup, sizeof(ParticleGroupRef));
  }
}
GUEST_ROUTINE(kPower59UpdateReleasingAt, Power59Instance::UpdateReleasing, guest::Thiscall);

}  // namespace powers
