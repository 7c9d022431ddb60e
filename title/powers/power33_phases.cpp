// The small routines of the power 33 class that its update and its walls reach through their
// entries: the side direction of an angle, a wall's destructor (the walls share one looping sound,
// stopped when the last of them goes) and two phase steps of the running instance.
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power33.h"
#include "title/powers/power_cues.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/powers/entries.h"

namespace powers {

// The wall's own table while it is torn down, then its base class's.
inline constexpr uint32_t kPower33ObjectVtable = 0x1BEB1C;
inline constexpr uint32_t kPower33ObjectBaseVtable = 0x1C2F24;

namespace {

constexpr guest::ImageConstant<float, 0x1B49C0> kP33PhasesBlend;
constexpr uint32_t kP33PhasesWallAltName = 0x1BEAC4, kP33PhasesWallName = 0x1BEAD8;
constexpr uint32_t kP33PhasesName1 = 0x1BEBD0, kP33PhasesName3 = 0x1BEBD8;
constexpr int32_t kP33PhasesLength1 = 18, kP33PhasesLength3 = 9999;

}  // namespace

uint32_t SideDirectionOfAngle16(X86Context& c, uint32_t out, int16_t angle) {
  const float s = float(math::kSinAngle16(c, angle));
  const float co = float(math::kCosAngle16(c, angle));
  memory::Ref<math::Vec3f>(out) = {s, -co, 0.0f};
  return out;
}
GUEST_ROUTINE(0xA8D10, SideDirectionOfAngle16, guest::Cdecl);

void Power33ObjectDestroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kPower33ObjectVtable);
  core::kWorldIndexRemove(c, self);
  CageWallCount = CageWallCount - 1;
  if (CageWallCount == 0) {
    script::kStopSound(c, CageWallSound);
    CageWallSound = -1;
  }
  memory::Store32(self, kPower33ObjectBaseVtable);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xA8D41, Power33ObjectDestroy, guest::Thiscall);

bool Power33PhaseOver(uint32_t self) {
  const Power33Instance& p = memory::Ref<Power33Instance>(self);
  return int32_t(uint32_t(state::GameTick) - p.phase.setTick) > int32_t(p.phase.delay);
}

void Power33InstanceStepPhase0(X86Context& c, uint32_t self) {
  if (!Power33PhaseOver(self)) return;
  guest::StackFrame frame(c);
  auto found = frame.New<uint32_t>();
  kPlayOwnerAnimationByName(c, memory::Ref<Power33Instance>(self).base.owner, kP33PhasesWallAltName, kP33PhasesWallName,
                           1, kP33PhasesBlend(), 0x803, found.address);
  PowerTrigger::Set(self + uint32_t(offsetof(Power33Instance, phase)), 1, kP33PhasesName1, kP33PhasesLength1);
}
GUEST_ROUTINE(0xA8D74, Power33InstanceStepPhase0, guest::Thiscall);

void Power33InstanceStepPhase2(X86Context& c, uint32_t self) {
  if (!Power33PhaseOver(self)) return;
  PowerTrigger::Set(self + uint32_t(offsetof(Power33Instance, phase)), 3, kP33PhasesName3, kP33PhasesLength3);
  memory::Ref<Power33Instance>(self).endTick = uint32_t(state::GameTick);
}
GUEST_ROUTINE(0xA8DC4, Power33InstanceStepPhase2, guest::Thiscall);

}  // namespace powers
