// The power descriptors' base class: the names, hero and flags of a power, the loading of its
// stat table, the per-second energy cost, whether a hero may use it now, and the registry of
// descriptors by power id with the level override every level query goes through.

#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/powers/power_base.h"
#include "title/powers/power_steps.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kStatTableConstructAt, Thiscall, uint32_t(uint32_t self)> kDescStatTableConstruct;
constexpr Entry<kStatTableLoadAt, Thiscall, uint8_t(uint32_t self, uint32_t tableName)> kDescStatTableLoad;

constexpr guest::ImageConstant<float, 0x1B3D70> kDescOne;
// The states in which a person's hero may start a power: 0, 1, 6, 8 and 17.
constexpr uint32_t kDescUsableStates = 0x20143;
// Bit 20 of a hero's state mask; CanActivate refuses a hero without it.
constexpr uint32_t kDescPlayerHeroBit = 0x100000;
constexpr int32_t kDescNotEnoughEnergyVoice = 5;
constexpr uint32_t kDescNameLength = 255;
// Only an override from 1 to 5 counts; another value, 0 included, leaves the learned level in
// force.
constexpr int32_t kDescLowestOverride = 1;
constexpr int32_t kDescHighestOverride = 5;

// strncpy of 255 characters into a 256-byte field, whose last byte is then zero.
void DescCopyName(uint32_t field, uint32_t text) {
  // The read stops after 255 characters, so a longer name is cut and the copy cannot run past the
  // field. The zero fill pads a short name to the end, which leaves no bytes of earlier contents
  // behind it.
  const std::string s = memory::ReadGuestCString(text, kDescNameLength);
  memory::FillGuest(field, 0, kDescNameLength);
  memory::CopyToGuest(field, s.data(), s.size());
  memory::Store8(field + kDescNameLength, 0);
}

}  // namespace

// Builds a descriptor in place and answers its address. A null name leaves its field exactly as it
// was, so a caller that passes null over unfilled memory cannot rely on that field being empty.
uint32_t PowerDescriptor::Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex, uint32_t keyName,
                                    uint32_t nameB, uint32_t nameC) {
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPowerDescriptorVtable;
  d.id = id;
  d.heroIndex = heroIndex;
  kDescStatTableConstruct(c, self + offsetof(PowerDescriptor, stats));
  for (uint8_t& f : Descriptor(self).flags) f = 0;
  if (nameC) DescCopyName(self + offsetof(PowerDescriptor, nameC), nameC);
  if (nameB) DescCopyName(self + offsetof(PowerDescriptor, nameB), nameB);
  if (keyName) DescCopyName(self + offsetof(PowerDescriptor, keyName), keyName);
  return self;
}
GUEST_ROUTINE(kDescriptorConstructAt, PowerDescriptor::Construct, guest::Thiscall);

uint8_t PowerDescriptor::LoadStats(X86Context& c, uint32_t self) {
  PowerDescriptor& d = Descriptor(self);
  // A descriptor without a key name has no table to look up, so it answers 0 before touching the
  // stats.
  if (d.keyName[0] == 0) return 0;
  // Only the low byte is kept: 0x10C becomes 0x0C, and -1, the index of a power open to every
  // hero, becomes 0xFF.
  d.stats.heroIndex = uint8_t(d.heroIndex);
  return kDescStatTableLoad(c, self + offsetof(PowerDescriptor, stats), self + offsetof(PowerDescriptor, keyName));
}
GUEST_ROUTINE(kDescriptorLoadStatsAt, PowerDescriptor::LoadStats, guest::Thiscall);

// The checks run from owner and state down to energy, and the order shows: the voice line is
// played only when energy is the sole thing missing.
uint8_t PowerDescriptor::CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level) {
  if (level == 0) return 0;
  if ((core::kGetStateMask(c, hero) & kDescPlayerHeroBit) == 0) return 0;
  const int32_t player = hero::Hero(hero).player;
  const int32_t own = Descriptor(self).heroIndex;
  const int32_t user = hero::PlayerSlotOf(player).heroIndex;
  // A negative owner admits every hero. Otherwise a different user passes only if both indices are
  // in the sharing group: owner 5 with user 7 passes, owner 5 with user 6 does not.
  if (own >= 0 && own != user) {
    // Heroes 5, 7 and 8 share their powers.
    if (components::kIsTypeCodeFiveSevenOrEight(c, own) == 0 || components::kIsTypeCodeFiveSevenOrEight(c, user) == 0) return 0;
  }
  if (hero::Hero(hero).flag987 != 0) return 0;
  // A slot driven by the AI skips the state test, so a partner may start a power in a state that
  // would refuse a person.
  if (!platform::kIsPlayerSlotAiDriven(c, player)) {
    const int32_t state = hero::Hero(hero).currentState;
    // The range test must come before the shift, which is undefined for 32 or more; the unsigned
    // cast makes negative states fail it too. State 6 shifts 0x20143 down to 0x805, whose low bit
    // is set, while state 2 gives 0x8050 and is refused.
    if (uint32_t(state) >= 32 || ((kDescUsableStates >> state) & 1) == 0) return 0;
  }
  // With this option on, the cost is not even asked for.
  if (mainloop::kHasFlag4(c, kPowerOptionRecord) != 0) return 1;
  // The cost is called through the descriptor's own table, so a power class with its own cost
  // routine is charged by that one.
  const uint32_t cost = memory::Load32(Descriptor(self).vtable + 4 * kDescriptorCostSlot);
  const double perSecond = guest::CallAt<Thiscall, float(uint32_t, int32_t, int32_t)>(c, cost, self, level, player);
  // Only a cost above the energy refuses: 12 against 12 still starts the power.
  if (perSecond > double(hero::PlayerSlotOf(player).energy)) {
    if (!platform::kIsPlayerSlotAiDriven(c, player)) script::kPlayHeroVoiceLine(c, player, kDescNotEnoughEnergyVoice);
    return 0;
  }
  return 1;
}
GUEST_ROUTINE(kDescriptorCanActivateAt, PowerDescriptor::CanActivate, guest::Thiscall);

// The cost is the stat at the effective power level, times 1 plus the growth for each hero level
// above the first. A stat of 8, a growth of 0.25 and hero level 3 give 8 x (1 + 0.25 x 2) = 12.
// The override changes the power level only, not the hero level.
float PowerDescriptor::EnergyCostPerSecond(X86Context& c, uint32_t self, int32_t level, int32_t slot) {
  const double base = kStatTableGetEnergyCost(c, self + offsetof(PowerDescriptor, stats), EffectivePowerLevel(level));
  const int32_t heroLevel = hero::PlayerSlotOf(slot).level;
  // Each step is rounded on its own; merging them into one expression could change the last bits
  // of the result.
  const double grown = fpu::Round(c, double(Descriptor(self).stats.energyGrowth) * double(heroLevel - 1));
  const double factor = fpu::Round(c, double(kDescOne()) + grown);
  return float(fpu::Round(c, base * factor));
}
GUEST_ROUTINE(kDescriptorEnergyCostAt, PowerDescriptor::EnergyCostPerSecond, guest::Thiscall);

uint8_t PowerDescriptor::TestFlag4(uint32_t self, int32_t force) {
  if (force != 0) return 1;
  return Descriptor(self).flags[4] != 0 ? 1 : 0;
}
GUEST_ROUTINE(kDescriptorTestFlag4At, PowerDescriptor::TestFlag4, guest::Thiscall);

// The base answers 0 for whatever it is asked.
int16_t PowerDescriptor::OwnerLockValue(uint32_t, int32_t) { return 0; }
GUEST_ROUTINE(kDescriptorOwnerLockAt, PowerDescriptor::OwnerLockValue, guest::Thiscall);

int32_t EffectivePowerLevel(int32_t level) {
  const int32_t o = PowerLevelOverride;
  return o >= kDescLowestOverride && o <= kDescHighestOverride ? o : level;
}
GUEST_ROUTINE(kEffectivePowerLevelAt, EffectivePowerLevel, guest::Cdecl);

// Ids reach here from save data, so only the registry's own ids are looked up.
uint32_t PowerDescriptorById(uint32_t id) {
  if (id < 1 || id > kPowerIdCount) return 0;
  return memory::Load32(kPowerRegistry + 4 * id);
}
GUEST_ROUTINE(kPowerDescriptorByIdAt, PowerDescriptorById, guest::Cdecl);

}  // namespace powers
