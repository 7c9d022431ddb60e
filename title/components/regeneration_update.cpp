/*
 * Each update handles energy first and health second, in the slot record that the owner's player
 * index selects. The order matters: in some modes the last energy gain decides whether health
 * receives its base gain. RegenBase works out that gain and RegenTransfer moves it, while the
 * delayed health transfer is written out because it also clears counters. The countdown, the wait
 * counter and the slot's floats carry state from one update to the next.
 */
#include "title/components/regeneration_update.h"

#include <cstddef>

#include "host/runtime/fpu.h"
#include "title/components/param_components.h"
#include "title/components/slot_calls.h"
#include "title/core/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kRegenVitalsSlot = 9;
constexpr uint32_t kRegenStill = 0x8;  // the owner's state bit that stops all regeneration
constexpr int32_t kRegenModeNone = 12;
constexpr int32_t kRegenModeEnergyKept = 17;
constexpr guest::ImageConstant<float, 0x1B5958> kRegenMinGain;
constexpr guest::ImageConstant<float, 0x1B5954> kRegenEnergyBase;
constexpr guest::ImageConstant<float, 0x1B5950> kRegenHealthBase;

// A value raised by a gain, at most its maximum, and the reserve lowered by it, at least 0.
void RegenTransfer(X86Context& c, float& value, float maximum, float& reserve, double gain) {
  const float raised = float(fpu::Round(c, double(value) + gain));
  value = raised > maximum ? maximum : raised;
  // The reserve pays the whole gain even if the value was capped: 19 of 20 with a gain of 2 ends
  // at 20, and a reserve of 5 still drops to 3.
  const float lowered = float(fpu::Round(c, double(reserve) - gain));
  reserve = lowered < 0.0f ? 0.0f : lowered;
}

// The base gain: base × maximum × factor × rate b.
double RegenBase(X86Context& c, float base, float maximum, float factor, float rateB) {
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, double(base) * maximum) * factor) * rateB);
}

}  // namespace

bool RegenerationComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  const int32_t mode = int32_t(memory::Load32(owner + kRegenHeroMode));
  if (mode == kRegenModeNone) return true;
  // The negated comparison makes a NaN stop the update too, along with zero and negative values.
  if (!(CallObjectSlot<double(uint32_t)>(c, owner + kRegenHeroVitals, kRegenVitalsSlot) > 0.0)) return true;
  if (uint32_t(core::kGetStateMask(c, owner)) & kRegenStill) return true;

  DualParamComponent& g = memory::Ref<DualParamComponent>(self);
  const uint32_t slot = kRegenSlots + kRegenSlotSize * memory::Load32(owner + kRegenHeroPlayerIndex);
  float& energy = memory::Ref<float>(slot + kRegenSlotEnergy);
  const float maxEnergy = memory::LoadF32(slot + kRegenSlotMaxEnergy);
  float& energyReserve = memory::Ref<float>(slot + kRegenSlotEnergyReserve);

  // After its countdown an empty energy reserve is refilled to what is missing.
  if (mode != kRegenModeEnergyKept && energy < maxEnergy && energyReserve == 0.0f) {
    // The count is tested as signed, so 1 becomes 0 and refills, and 0 becomes -1 and refills too.
    // Nothing here reloads it.
    g.wordC = uint16_t(g.wordC - 1);
    if (int16_t(g.wordC) <= 0) energyReserve = float(fpu::Round(c, double(maxEnergy) - energy));
  }

  const float energyBefore = energy;
  double gain = 0.0;
  bool baseEnergy = true;
  if (energyReserve > 0.0f) {
    gain = fpu::Round(c, fpu::Round(c, double(g.scaleB) * g.floatD) * g.floatC);
    RegenTransfer(c, energy, maxEnergy, energyReserve, gain);
    baseEnergy = !(gain >= kRegenMinGain());
  }
  if (baseEnergy && energy < maxEnergy) {
    // This replaces the reserve's gain instead of adding to it, so the health step below sees only
    // the last one: 0.125 followed by 0.15625 leaves 0.15625.
    gain = RegenBase(c, kRegenEnergyBase(), maxEnergy, g.scaleB, g.floatD);
    RegenTransfer(c, energy, maxEnergy, energyReserve, gain);
  }

  float& health = memory::Ref<float>(slot + kRegenSlotHealth);
  const float maxHealth = memory::LoadF32(slot + kRegenSlotMaxHealth);
  float& healthReserve = memory::Ref<float>(slot + kRegenSlotHealthReserve);
  bool baseHealth;
  if (mode == 1 || mode == 15 || mode == kRegenModeEnergyKept) {
    baseHealth = gain < kRegenMinGain();
  } else if (health < maxHealth && memory::Load32(slot + kRegenSlotHero) != 0) {
    const uint32_t hero = memory::Load32(slot + kRegenSlotHero);
    // The old count is compared, so a delay of 2 waits at 0 and 1 and transfers on the third
    // update.
    const int16_t waited = int16_t(memory::Load16(hero + kRegenHeroDelayCounter));
    memory::Store16(hero + kRegenHeroDelayCounter, uint16_t(waited + 1));
    if (waited < int16_t(g.param.wordB)) {
      baseHealth = true;
    } else {
      const double moved = fpu::Round(c, fpu::Round(c, double(g.scaleA) * g.param.floatParam) * g.param.level);
      const float raised = float(fpu::Round(c, double(health) + moved));
      // Only overshooting clears the counters: with 1 moved, 99.5 does so, while 99 lands exactly
      // on 100 and leaves them as they are.
      if (raised > maxHealth) {
        health = maxHealth;
        memory::Store16(hero + kRegenHeroDelayCounter, 0);
        memory::Store16(hero + kRegenHeroSecondCounter, 0);
      } else {
        health = raised;
      }
      const float lowered = float(fpu::Round(c, double(healthReserve) - moved));
      healthReserve = lowered < 0.0f ? 0.0f : lowered;
      baseHealth = moved < kRegenMinGain();
    }
  } else {
    baseHealth = true;
  }
  // Health is read again here, so a transfer that just filled it rules out the base.
  if (baseHealth && health < maxHealth) {
    const double d = RegenBase(c, kRegenHealthBase(), maxHealth, g.scaleA, g.param.floatParam);
    RegenTransfer(c, health, maxHealth, healthReserve, d);
  }

  // In mode 17 the energy gained this update is taken back; the reserves keep their changes.
  if (mode == kRegenModeEnergyKept) energy = energyBefore;
  return true;
}
GUEST_ROUTINE(0x27653, RegenerationComponentUpdate, Thiscall);

}  // namespace components
