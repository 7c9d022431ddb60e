#include "title/powers/power33.h"

#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"

namespace powers {

namespace {

constexpr guest::Entry<0x3748B, guest::Cdecl, double(int32_t angle)> kP33CosAngle16;
constexpr guest::Entry<0x37520, guest::Cdecl, double(int32_t angle)> kP33SinAngle16;
constexpr guest::Entry<0x637F1, guest::Cdecl, void(uint32_t object)> kP33WorldIndexRemove;
constexpr guest::Entry<0x6C560, guest::Cdecl, void(int32_t handle)> kP33StopSound;
constexpr guest::Entry<0x5D7EA, guest::Thiscall, void(uint32_t self)> kP33GameObjectDestroy;
constexpr guest::Entry<kPlayOwnerAnimationByNameAt, guest::Cdecl,
                       int32_t(uint32_t owner, uint32_t altName, uint32_t name, int32_t mode, float blend,
                               uint32_t flags, uint32_t out)>
    kP33PlayOwnerAnimation;

constexpr guest::ImageConstant<float, 0x1B49C0> kP33Blend;
constexpr uint32_t kP33WallAltName = 0x1BEAC4, kP33WallName = 0x1BEAD8;
constexpr uint32_t kP33Phase1Name = 0x1BEBD0, kP33Phase3Name = 0x1BEBD8;
constexpr int32_t kP33Phase1Length = 18, kP33Phase3Length = 9999;

}  // namespace

uint32_t SideDirectionOfAngle16(X86Context& c, uint32_t out, int16_t angle) {
  const float s = float(kP33SinAngle16(c, angle));
  const float co = float(kP33CosAngle16(c, angle));
  memory::Ref<math::Vec3f>(out) = {s, -co, 0.0f};
  return out;
}
GUEST_ROUTINE(0xA8D10, SideDirectionOfAngle16, guest::Cdecl);

void Power33ObjectDestroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kPower33ObjectVtable);
  kP33WorldIndexRemove(c, self);
  Power33ObjectCount = Power33ObjectCount - 1;
  if (Power33ObjectCount == 0) {
    kP33StopSound(c, Power33ObjectSound);
    Power33ObjectSound = -1;
  }
  memory::Store32(self, kPower33ObjectBaseVtable);
  kP33GameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xA8D41, Power33ObjectDestroy, guest::Thiscall);

bool Power33PhaseOver(uint32_t self) {
  const Power33Instance& p = memory::Ref<Power33Instance>(self);
  return int32_t(uint32_t(state::GameTick) - p.phase.setTick) > int32_t(p.phase.b);
}

void Power33InstanceStepPhase0(X86Context& c, uint32_t self) {
  if (!Power33PhaseOver(self)) return;
  guest::StackFrame frame(c);
  auto found = frame.New<uint32_t>();
  kP33PlayOwnerAnimation(c, memory::Ref<Power33Instance>(self).base.owner, kP33WallAltName, kP33WallName, 1,
                         kP33Blend(), 0x803, found.address);
  PowerTrigger::Set(self + uint32_t(offsetof(Power33Instance, phase)), 1, kP33Phase1Name, kP33Phase1Length);
}
GUEST_ROUTINE(0xA8D74, Power33InstanceStepPhase0, guest::Thiscall);

void Power33InstanceStepPhase2(X86Context& c, uint32_t self) {
  if (!Power33PhaseOver(self)) return;
  PowerTrigger::Set(self + uint32_t(offsetof(Power33Instance, phase)), 3, kP33Phase3Name, kP33Phase3Length);
  memory::Ref<Power33Instance>(self).endTick = uint32_t(state::GameTick);
}
GUEST_ROUTINE(0xA8DC4, Power33InstanceStepPhase2, guest::Thiscall);

}  // namespace powers
