// Power 56 of hero 9: the aimed fan of power 55 with its own names, kind-45 volley objects
// that carry a size from the power's table, and a release that starts its animation before
// the hero's second animation channel is reset.

#include "title/powers/power56.h"

#include "host/runtime/fpu.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Thiscall;

// The speed is given as the address of the image constant and not as its value, so this table can
// be built at compile time without reading the guest image.
constexpr FanPowerVolley kP56Volley{45, kPower56VolleyName, kPower56Speed.kAddress};
// Byte offset of the size float within the object that FanPowerLaunch returns.
constexpr uint32_t kP56KindSize = 20;

}  // namespace

// The table and flags are written after the shared constructor has run, so the values of this
// power are the ones that remain.
uint32_t Power56::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 56, 9, kPower56KeyName, kPower56NameB, kPower56NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower56Vtable;
  d.flags[0] = 0;
  d.flags[1] = d.flags[2] = 1;
  d.flags[3] = d.flags[4] = d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower56ConstructAt, Power56::Construct, guest::Thiscall);

// Returns 0 when the allocation gives no memory. Construct takes heading before position and both
// ahead of the level, so the arguments change order here; the two are plain words, and a swap
// would still compile.
uint32_t Power56::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = FanPowerCreate(c, sizeof(Power56Instance));
  if (at == 0) return 0;
  return Power56Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower56CreateInstanceAt, Power56::CreateInstance, guest::Thiscall);

uint32_t Power56Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  FanPowerConstructBase(c, self, level, hero, descriptor, kPower56InstanceVtable);
  // The stat is cut to a whole number, so 1.5 gives one segment and 2.0 gives two.
  const int32_t count = fpu::Truncate(FanPowerStat(c, self, FanPowerStatName::kNamed05));
  // The fan has to be attached before the start animation is chosen, because FanPowerName gets
  // just the instance and the pair, and its choice follows the segment count.
  FanPowerAttachFan(c, self, kPower56ModelA, kPower56ModelB, count);
  FanPowerPlayStart(c, self, FanPowerName(self, kPower56Start), kPower56MarkerTime.kAddress);
  FanPower(self).fan.scale = kPower56RowScale();
  FanPower(self).base.kind = 1;
  FanPowerPlaySound(c, self, kPower56StartSound);
  return self;
}
GUEST_ROUTINE(kPower56InstanceConstructAt, Power56Instance::Construct, guest::Thiscall);

void Power56Instance::Destruct(X86Context& c, uint32_t self) { FanPowerDestructBody(c, self, kPower56InstanceVtable); }
GUEST_ROUTINE(kPower56InstanceDestructAt, Power56Instance::Destruct, guest::Thiscall);

uint32_t Power56Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  FanPowerFree(c, self, flags);
  return self;
}
GUEST_ROUTINE(kPower56InstanceDeletingDestructorAt, Power56Instance::DeletingDestructor, guest::Thiscall);

// The handlers stand in phase order: aiming is 0, holding 1, releasing 2. The phase numbers stored
// by the handlers must keep matching these places.
void Power56Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  FanPowerUpdate(c, self, {&UpdateAiming, &UpdateHolding, &UpdateReleasing});
}
GUEST_ROUTINE(kPower56InstanceUpdateAt, Power56Instance::Update, guest::Thiscall);

void Power56Instance::UpdateAiming(X86Context& c, uint32_t self) {
  if (FanPowerStillAiming(self)) {
    FanPowerAim(c, self);
    return;
  }
  // Exactly one segment selects the first channel name; another count, zero included, selects the
  // second.
  FanPowerStartHold(c, self, FanPowerName(self, kPower56Hold),
                    FanPower(self).fan.count == 1 ? kPower56Channel.one : kPower56Channel.more);
  FanPower(self).phase = 1;
}
GUEST_ROUTINE(kPower56UpdateAimingAt, Power56Instance::UpdateAiming, guest::Thiscall);

// Unlike power 55, the release animation starts before the channel is reset.
void Power56Instance::UpdateHolding(X86Context& c, uint32_t self) {
  if (!FanPowerInputReleased(c, self)) return;
  FanPowerPlayRelease(c, self, FanPowerName(self, kPower56Release));
  FanPowerResetChannel(c, FanPower(self).base.owner);
  FanPowerPlaySound(c, self, kPower56ReleaseSound);
  FanPower(self).base.kind = 3;
  FanPower(self).phase = 2;
}
GUEST_ROUTINE(kPower56UpdateHoldingAt, Power56Instance::UpdateHolding, guest::Thiscall);

void Power56Instance::UpdateReleasing(X86Context& c, uint32_t self) {
  if (!FanPowerReleaseDue(self)) return;
  for (int32_t i = 0; i < FanPower(self).fan.count; ++i) {
    const uint32_t kind = FanPowerLaunch(c, self, i, kP56Volley);
    // A segment without an object is passed over, since storing its size would write to address
    // 20; the later segments are still launched.
    if (kind == 0) continue;
    const double size = FanPowerStat(c, self, FanPowerStatName::kNamed02);
    // The product is formed in double, rounded, then narrowed. With a stat of 2.5 and a factor of
    // 4 the stored size is 10.
    memory::StoreF32(kind + kP56KindSize, float(fpu::Round(c, size * kPower56SizeFactor())));
  }
}
GUEST_ROUTINE(kPower56UpdateReleasingAt, Power56Instance::UpdateReleasing, guest::Thiscall);

}  // namespace powers
