// Power 58 of hero 9: the one-segment aimed shot with a held sound.

#include "title/powers/power58.h"

#include "host/runtime/memory.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/script/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr FanPowerVolley kP58Volley{47, kPower58VolleyName, kPower58Speed.kAddress};
// Byte offsets inside the kind object that FanPowerLaunch returns: a float, and the particle group
// handed over at launch.
constexpr uint32_t kP58KindValue = 20, kP58KindGroup = 24;
constexpr int32_t kP58NoSound = -1;

Power58Instance& P58(uint32_t self) { return memory::Ref<Power58Instance>(self); }

}  // namespace

uint32_t Power58::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 58, 9, kPower58KeyName, kPower58NameB, kPower58NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower58Vtable;
  d.flags[0] = 0;
  d.flags[1] = d.flags[2] = 1;
  d.flags[3] = d.flags[4] = d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower58ConstructAt, Power58::Construct, guest::Thiscall);

// A failed allocation gives 0 and nothing is constructed. The heading and position are passed on,
// but the constructor does not use them.
uint32_t Power58::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = FanPowerCreate(c, sizeof(Power58Instance));
  if (at == 0) return 0;
  return Power58Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower58CreateInstanceAt, Power58::CreateInstance, guest::Thiscall);

uint32_t Power58Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  FanPowerConstructBase(c, self, level, hero, descriptor, kPower58InstanceVtable);
  FanPowerAttachFan(c, self, kPower58ModelA, kPower58ModelB, 1);
  // Must be set before the instance can be destroyed: the destructor takes any value other than -1
  // for a playing sound and would stop whatever the memory held.
  P58(self).heldSound = kP58NoSound;
  FanPowerPlayStart(c, self, memory::Load32(kPower58Start), kPower58MarkerTime.kAddress);
  // The flag is added to the word so that the bits already set there stay.
  memory::Store32(self + kFanPowerFlags, memory::Load32(self + kFanPowerFlags) | kFanPowerFlagParticles);
  FanPower(self).fan.scale = kPower58RowScale();
  FanPowerPlaySound(c, self, kPower58StartSound);
  FanPower(self).base.kind = 1;
  return self;
}
GUEST_ROUTINE(kPower58InstanceConstructAt, Power58Instance::Construct, guest::Thiscall);

// A use that ends while held (the hero's End) would leave the held sound playing: it is
// stopped here too.
void Power58Instance::Destruct(X86Context& c, uint32_t self) {
  FanPower(self).base.vtable = kPower58InstanceVtable;
  if (P58(self).heldSound != kP58NoSound) {
    script::kStopSound(c, P58(self).heldSound);
    // Cleared after the stop, so the handle cannot be stopped again.
    P58(self).heldSound = kP58NoSound;
  }
  FanPowerDestructBody(c, self, kPower58InstanceVtable);
}
GUEST_ROUTINE(kPower58InstanceDestructAt, Power58Instance::Destruct, guest::Thiscall);

uint32_t Power58Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  FanPowerFree(c, self, flags);
  return self;
}
GUEST_ROUTINE(kPower58InstanceDeletingDestructorAt, Power58Instance::DeletingDestructor, guest::Thiscall);

// The steps are listed in phase order: aiming is 0, holding 1, releasing 2. The first two store
// the next phase themselves, so reordering the list means changing those numbers too.
void Power58Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  FanPowerUpdate(c, self, {&UpdateAiming, &UpdateHolding, &UpdateReleasing});
}
GUEST_ROUTINE(kPower58InstanceUpdateAt, Power58Instance::Update, guest::Thiscall);

// While aiming goes on, only the aim is updated. The part below runs once, because it ends by
// setting phase 1; the handle is kept so that the release or the destructor can stop the sound.
void Power58Instance::UpdateAiming(X86Context& c, uint32_t self) {
  if (FanPowerStillAiming(self)) {
    FanPowerAim(c, self);
    return;
  }
  FanPowerStartHold(c, self, FanPowerName(self, kPower58Hold), kPower58Channel);
  FanPowerPlaySound(c, self, kPower58HoldStartSound);
  P58(self).heldSound = FanPowerPlaySound(c, self, kPower58HeldSound);
  script::kHoldSound(c, P58(self).heldSound);
  FanPower(self).phase = 1;
}
GUEST_ROUTINE(kPower58UpdateAimingAt, Power58Instance::UpdateAiming, guest::Thiscall);

// Until the input is released only the fan is updated. On release the held sound is stopped and
// its handle set to -1, which keeps the destructor from stopping it a second time. base.kind goes
// from the constructor's 1 to 3 here, and phase 2 then waits for the launch.
void Power58Instance::UpdateHolding(X86Context& c, uint32_t self) {
  if (!FanPowerInputReleased(c, self)) {
    FanPowerUpdateFan(c, self);
    return;
  }
  FanPowerPlayRelease(c, self, FanPowerName(self, kPower58Release));
  FanPowerResetChannel(c, FanPower(self).base.owner);
  FanPowerPlaySound(c, self, kPower58ReleaseSound);
  script::kStopSound(c, P58(self).heldSound);
  P58(self).heldSound = kP58NoSound;
  FanPower(self).base.kind = 3;
  FanPower(self).phase = 2;
}
GUEST_ROUTINE(kPower58UpdateHoldingAt, Power58Instance::UpdateHolding, guest::Thiscall);

// Does nothing until the release is due, then launches segment 0, the only one. The phase is not
// changed here.
void Power58Instance::UpdateReleasing(X86Context& c, uint32_t self) {
  if (!FanPowerReleaseDue(self)) return;
  const uint32_t kind = FanPowerLaunch(c, self, 0, kP58Volley);
  // A failed launch gives 0, and the writes below would then land at guest addresses 20 and 24.
  if (kind == 0) return;
  memory::StoreF32(kind + kP58KindValue, FanPowerStat(c, self, FanPowerStatName::kNamed14));
  // The instance's first particle group goes over to the launched object, and this happens only
  // after a successful launch, so a failed one leaves the group with the instance.
  memory::MoveInGuest(kind + kP58KindGroup, self + kFanPowerFirstGroup, sizeof(ParticleGroupRef));
}
GUEST_ROUTINE(kPower58UpdateReleasingAt, Power58Instance::UpdateReleasing, guest::Thiscall);

}  // namespace powers
