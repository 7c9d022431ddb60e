// The power descriptors' base table in the image, with the slots the hero, the partner's power
// choice and the energy code call: the stat load, the activation test, the energy cost, the
// partner score and the flag-4 test are the base's own routines. The power's target for a hero
// and the extra condition the partner scoring asks of flag-4 powers lie at places of the image
// nothing names (powers that have a target put their own in its place) and stand in: no target
// (0), and the condition not met (0), so the score gains nothing from it. So does the start of a
// use, which every power class puts its own in place of: a descriptor of the base alone starts
// nothing (no running power, 0), which the hero's start of a power takes as it takes a failed
// allocation.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/powers/power_base.h"

namespace powers {
namespace {

using guest::Thiscall;

constexpr uint32_t kBaseDescriptorScoreSlot = kDescriptorScoreSlot, kBaseDescriptorTargetSlot = kDescriptorTargetSlot,
                   kBaseDescriptorFlag4Slot = kDescriptorFlag4Slot, kBaseDescriptorConditionSlot = kDescriptorConditionSlot;
constexpr uint32_t kBaseDescriptorScoreAt = 0x6A095;

GUEST_IMAGE_VTABLE(
    kPowerDescriptorVtable, "PowerDescriptor",
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kDescriptorLoadSlot, "PowerDescriptor::LoadStats",
                                                  kDescriptorLoadStatsAt),
    guest::Slot<Thiscall, uint8_t(uint32_t self, uint32_t hero, int32_t level)>(
        kDescriptorCanActivateSlot, "PowerDescriptor::CanActivate", kDescriptorCanActivateAt),
    guest::Slot<Thiscall, float(uint32_t self, int32_t level, int32_t slot)>(
        kDescriptorCostSlot, "PowerDescriptor::EnergyCostPerSecond", kDescriptorEnergyCostAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self, int32_t level, uint32_t hero, uint32_t position, int32_t heading)>(
        kDescriptorStartSlot, "PowerDescriptor slot 4 (start a use)"),
    guest::Slot<Thiscall, int32_t(uint32_t self, uint32_t situation)>(kBaseDescriptorScoreSlot, "ScorePartnerPower",
                                                                      kBaseDescriptorScoreAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t hero)>(kBaseDescriptorTargetSlot,
                                                                  "PowerDescriptor slot 6 (target for a hero)"),
    guest::Slot<Thiscall, uint8_t(uint32_t self, int32_t force)>(kBaseDescriptorFlag4Slot, "PowerDescriptor::TestFlag4",
                                                                 kDescriptorTestFlag4At),
    guest::Slot<Thiscall, uint8_t(uint32_t self, uint32_t hero)>(kBaseDescriptorConditionSlot,
                                                                 "PowerDescriptor slot 8 (partner's condition)"));

}  // namespace

uint32_t PowerDescriptorTargetStandIn(uint32_t, uint32_t) { return 0; }
uint8_t PowerDescriptorConditionStandIn(uint32_t, uint32_t) { return 0; }
uint32_t PowerDescriptorStartStandIn(uint32_t, int32_t, uint32_t, uint32_t, int32_t) { return 0; }

GUEST_STAND_IN_VIRTUAL(kPowerDescriptorVtable, kBaseDescriptorTargetSlot, PowerDescriptorTargetStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerDescriptorVtable, kBaseDescriptorConditionSlot, PowerDescriptorConditionStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerDescriptorVtable, kDescriptorStartSlot, PowerDescriptorStartStandIn, Thiscall);

}  // namespace powers
