// Whether the pad of this step asks for an equipped power that may start now. The hero only
// answers; the calling state moves it to the power-use state, which picks the button itself.

#include "host/runtime/memory.h"
#include "title/hero/hero_attachments.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x883D6, Thiscall, void(uint32_t state)> kInputSignalPowerRefused;

constexpr guest::ImageConstant<float, 0x1B4A24> kInputEnergyFloor;
// One button word per player, indexed by the slot number.
constexpr uint32_t kInputModifierBindings = 0x2C43B8;
constexpr uint32_t kInputOptionRecord = 0x2ADF14;
constexpr uint32_t kInputHintFlags = 0x44A804;
// One bit of a byte that holds other flags too, so it must be joined in and not stored over them.
constexpr uint8_t kInputPowerHintShown = 0x2;
constexpr uint32_t kInputDescriptorName = 260;
constexpr uint32_t kInputUsableSlot = 2;
constexpr uint32_t kInputCostSlot = 3;

uint32_t InputVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

}  // namespace

// Returns 1 only when the modifier is down, an equipped power's button is in the pressed word and
// every check passes. It starts nothing itself. A refusal for lack of energy is signalled to the
// power-use state; the other refusals are silent.
uint8_t HeroCharacterHandlePowerInput(X86Context& c, uint32_t self, uint32_t pad) {
  const int32_t slot = Hero(self).player;
  const uint32_t pressed = memory::Load32(pad + 16);
  const bool modifier = kIsPadButtonDown(c, pad, memory::Load32(kInputModifierBindings + 4 * uint32_t(slot))) != 0;
  const uint32_t powerState = Hero(self).stateTable[kStatePowerUse];
  // Below the floor no power is looked up at all. Each equipped entry whose button is pressed
  // signals its own refusal, so two pressed buttons signal twice.
  if (PlayerSlotOf(slot).energy < kInputEnergyFloor()) {
    if (modifier) {
      for (int32_t e = 0; e < script::kCountEquippedPowers(c, slot); ++e) {
        if ((uint32_t(kGetPowerButton(c, slot, e)) & pressed) != 0) kInputSignalPowerRefused(c, powerState);
      }
    }
    return 0;
  }
  const int32_t state = Hero(self).currentState;
  if (state == 3 || state == 4 || state == 5 || state == kStateDefeated) return 0;
  if (!modifier) return 0;
  int32_t e = 0;
  const int32_t count = script::kCountEquippedPowers(c, slot);
  while (e < count && (uint32_t(kGetPowerButton(c, slot, e)) & pressed) == 0) ++e;
  // The first pressed entry decides. If it fails a check below, a later pressed entry is not
  // tried.
  if (e >= count) return 0;
  const uint32_t descriptor = mainloop::kPowerDescriptorById(c, PlayerSlotOf(slot).powers[e].id);
  // An id without a descriptor ends here, before its address is used for the name and the virtual
  // calls.
  if (descriptor == 0) return 0;
  const uint8_t rank = mainloop::kHeroGetSubRecordByteAtName(c, PlayerSlotAddress(slot), descriptor + kInputDescriptorName);
  const int32_t level = mainloop::kEffectivePowerLevel(c, rank);
  const uint8_t ok = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(
      c, InputVirtual(descriptor, kInputUsableSlot), descriptor, self, level);
  // The rank is tested only after the call, so the descriptor is asked even at rank 0.
  if (ok == 0 || rank == 0) return 0;
  // With this option flag set the cost is neither asked for nor compared.
  if (mainloop::kHasFlag4(c, kInputOptionRecord) == 0) {
    const double cost = guest::CallAt<Thiscall, double(uint32_t, int32_t, int32_t)>(
        c, InputVirtual(descriptor, kInputCostSlot), descriptor, rank, slot);
    // Energy equal to the cost is enough: 50 against 50 passes, 50 against 50.5 is refused.
    if (double(PlayerSlotOf(slot).energy) < cost) {
      kInputSignalPowerRefused(c, powerState);
      return 0;
    }
  }
  // The entries with key 0 are removed only the first time a power is granted; the bit then blocks
  // a repeat.
  if ((memory::Load8(kInputHintFlags) & kInputPowerHintShown) == 0) {
    kSegmentEffectManagerRemoveEntriesWithKey(c, components::kGetSegmentEffectManager(c), 0);
    memory::Store8(kInputHintFlags, memory::Load8(kInputHintFlags) | kInputPowerHintShown);
  }
  return 1;
}
GUEST_ROUTINE(kHandlePowerInputAt, HeroCharacterHandlePowerInput, guest::Thiscall);

}  // namespace hero
