// Power 70: the grappling beam of hero 12.

#include "title/powers/power70.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kInstanceConstructAt, Thiscall,
                uint32_t(uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor, uint8_t start)>
    kP70InstanceConstruct;
constexpr Entry<kInstanceDestructAt, Thiscall, void(uint32_t self)> kP70InstanceDestruct;
constexpr Entry<kInstanceEndAt, Thiscall, void(uint32_t self)> kP70End;
constexpr Entry<kPowerBeamConstructAt, Thiscall,
                uint32_t(uint32_t self, int32_t count, float mass, float length, float stiffness, float damping)>
    kP70BeamConstruct;
constexpr Entry<kPowerBeamReleaseBufferAt, Thiscall, void(uint32_t self)> kP70BeamReleaseBuffer;
constexpr Entry<0x13C80, Thiscall, uint32_t(uint32_t handle)> kP70HandleInit;
constexpr Entry<0x528A8, Cdecl, void(uint32_t handle)> kP70ReleaseLinks;
constexpr Entry<0x9B782, Cdecl,
                int32_t(uint32_t owner, uint32_t altName, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out)>
    kP70PlayOwnerAnimation;
constexpr Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kP70FindPackItem;
constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP70OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP70OperatorDelete;

constexpr uint32_t kP70Pack = 608;

Power70Instance& P70(uint32_t self) { return memory::Ref<Power70Instance>(self); }
uint32_t P70Field(uint32_t self, size_t offset) { return self + uint32_t(offset); }
uint32_t P70Pack(uint32_t owner) { return memory::Load32(memory::Load32(owner + kP70Pack)); }

const dispatch::OwnedVtable kPower70InstanceTable(
    "Power70Instance", {&guest::Thunk<&Power70Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power70Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

}  // namespace

uint32_t Power70Instance::Vtable() { return kPower70InstanceTable.address(); }

uint32_t Power70CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = kP70OperatorNew(c, sizeof(Power70Instance));
  if (at == 0) return 0;
  return Power70Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower70Vtable, kDescriptorStartSlot, Power70CreateInstance::Call, Thiscall);

uint32_t Power70Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kP70InstanceConstruct(c, self, level, owner, descriptor, 1);
  P70(self).base.vtable = Vtable();
  P70(self).phase = 0;
  kP70BeamConstruct(c, P70Field(self, offsetof(Power70Instance, beam)), kPower70BeamPoints, kPower70BeamMass(),
                    kPower70BeamLength(), kPower70BeamStiffness(), kPower70BeamDamping());
  P70(self).endTick = 0;
  P70(self).animation = 0;
  P70(self).hookModel = 0;
  P70(self).hookModelSecond = 0;
  kP70HandleInit(c, P70Field(self, offsetof(Power70Instance, target)));
  P70(self).trail = 0;
  const int32_t length = kP70PlayOwnerAnimation(c, owner, 0, kPower70CastAnimation, 1, kPower70Blend(), 0x806,
                                                P70Field(self, offsetof(Power70Instance, animation)));
  P70(self).endTick = state::GameTick + length;
  P70(self).hookModel = kP70FindPackItem(c, P70Pack(owner), kPower70HookModel, 1);
  P70(self).hookModelSecond = kP70FindPackItem(c, P70Pack(owner), kPower70HookModelSecond, 1);
  return self;
}
GUEST_ROUTINE(kPower70InstanceConstructAt, Power70Instance::Construct, Thiscall);

void Power70Instance::Destruct(X86Context& c, uint32_t self) {
  P70(self).base.vtable = Vtable();
  kP70ReleaseLinks(c, P70Field(self, offsetof(Power70Instance, target)));
  kP70BeamReleaseBuffer(c, P70Field(self, offsetof(Power70Instance, beam)));
  kP70InstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower70InstanceDestructAt, Power70Instance::Destruct, Thiscall);

uint32_t Power70Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) kP70OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower70InstanceDeletingDestructorAt, Power70Instance::DeletingDestructor, Thiscall);

void Power70Instance::EndWhenDue(X86Context& c, uint32_t self) {
  if (state::GameTick >= P70(self).endTick) kP70End(c, self);
}
GUEST_ROUTINE(kPower70EndWhenDueAt, Power70Instance::EndWhenDue, Thiscall);

void Power70Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  switch (P70(self).phase) {
    case 3:
      EndWhenDue(c, self);
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kPower70InstanceUpdateAt, Power70Instance::Update, Thiscall);

}  // namespace powers
