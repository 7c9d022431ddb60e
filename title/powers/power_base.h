#pragma once
// The hero powers' base: the static power descriptors with their stat tables, the registry
// by power id and the level override, the running power instances with their energy charges
// and random generators, and the entries of the shared power routines.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace powers {

// A power's reference to its stat table in the text database, with the two growth factors
// per hero level that loading reads.
struct StatTableRef {
  uint32_t vtable;        // +0
  char name[64];          // +4
  uint8_t nameEnd;        // +68, ends a 64-character name
  uint8_t loaded;         // +69
  uint8_t heroIndex;      // +70
  uint8_t pad71;
  float energyGrowth;     // +72
  float valueGrowth;      // +76

  // StatTableRef::StatTableRef, ~StatTableRef, the deleting destructor and Load
  static uint32_t Construct(uint32_t self);
  static void Destruct(uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static uint8_t Load(X86Context& c, uint32_t self, uint32_t tableName);
  // A named stat at a level (the caller passes the effective level).
  static float GetEnergyCost(X86Context& c, uint32_t self, int32_t level);
  static float GetNamed16(X86Context& c, uint32_t self, int32_t level);
  static float GetValueB(X86Context& c, uint32_t self, int32_t level);
};
static_assert(sizeof(StatTableRef) == 80 && offsetof(StatTableRef, nameEnd) == 68 &&
              offsetof(StatTableRef, loaded) == 69 && offsetof(StatTableRef, heroIndex) == 70 &&
              offsetof(StatTableRef, energyGrowth) == 72 && offsetof(StatTableRef, valueGrowth) == 76);

inline constexpr uint32_t kStatTableRefVtable = 0x1BD590;

// The static description of one power.
struct PowerDescriptor {
  uint32_t vtable;         // +0
  char nameC[256];         // +4
  char keyName[256];       // +260, the stat table's name and the key of the learned level
  char nameB[256];         // +516
  uint32_t id;             // +772, 1..79
  int32_t heroIndex;       // +776, negative: every hero
  StatTableRef stats;      // +780
  uint8_t flags[6];        // +860
  uint8_t pad866[6];

  // PowerDescriptor::PowerDescriptor
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex, uint32_t keyName,
                            uint32_t nameB, uint32_t nameC);
  static uint8_t LoadStats(X86Context& c, uint32_t self);
  static uint8_t CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level);
  static float EnergyCostPerSecond(X86Context& c, uint32_t self, int32_t level, int32_t slot);
  static uint8_t TestFlag4(uint32_t self, int32_t force);
  static int16_t OwnerLockValue(uint32_t self, int32_t level);
};
static_assert(sizeof(PowerDescriptor) == 872 && offsetof(PowerDescriptor, keyName) == 260 &&
              offsetof(PowerDescriptor, nameB) == 516 && offsetof(PowerDescriptor, id) == 772 &&
              offsetof(PowerDescriptor, heroIndex) == 776 && offsetof(PowerDescriptor, stats) == 780 &&
              offsetof(PowerDescriptor, flags) == 860);

inline PowerDescriptor& Descriptor(uint32_t self) { return memory::Ref<PowerDescriptor>(self); }

inline constexpr uint32_t kPowerDescriptorVtable = 0x1BA914;
inline constexpr uint32_t kPowerIdCount = 79;
// The descriptors stand one after another by id, the first at the array's start.
GUEST_DATA(kPowerDescriptors, 0x4176E0, kPowerIdCount * sizeof(PowerDescriptor));
inline constexpr uint32_t PowerDescriptorAddress(uint32_t id) {
  return kPowerDescriptors + (id - 1) * uint32_t(sizeof(PowerDescriptor));
}
// The registry: one descriptor pointer per power id (entry 0 unused), ended by a null entry.
GUEST_IMAGE_DATA(kPowerRegistry, 0x1DF2F8, (kPowerIdCount + 1) * 4);
// Every level query takes this level instead of the learned one while it lies in 1..5.
GUEST_GLOBAL(int32_t, PowerLevelOverride, 0x4176D8);

// Slots of a descriptor's table.
inline constexpr uint32_t kDescriptorLoadSlot = 1;
inline constexpr uint32_t kDescriptorCanActivateSlot = 2;
inline constexpr uint32_t kDescriptorCostSlot = 3;
inline constexpr uint32_t kDescriptorStartSlot = 4;
inline constexpr uint32_t kDescriptorScoreSlot = 5;
inline constexpr uint32_t kDescriptorTargetSlot = 6;
inline constexpr uint32_t kDescriptorFlag4Slot = 7;
inline constexpr uint32_t kDescriptorConditionSlot = 8;
// The base's answers in slots 6 and 8, which every power class that keeps them shares: no target
// for the hero (0), and the partner's extra condition not met (0).
uint32_t PowerDescriptorTargetStandIn(uint32_t self, uint32_t hero);
uint8_t PowerDescriptorConditionStandIn(uint32_t self, uint32_t hero);

// A value an instance's constructor reads, found in it through the descriptor's table: the
// descriptor's start operation runs its test (when it has one), allocates the instance and
// constructs it, its last of `calls` calls of the title's code.
constexpr guest::Locator InInstanceConstructor(uint32_t descriptorTable, uint32_t calls, guest::Locator l) {
  return guest::InVirtual(descriptorTable, kDescriptorStartSlot, l.ThroughCall(calls, calls));
}

// The running part of a power: one per use, in its owner's list of running powers.
struct PowerInstance {
  uint32_t vtable;          // +0
  uint32_t link;            // +4, in the owner's running list
  uint32_t random;          // +8
  int32_t level;            // +12
  uint32_t descriptor;      // +16
  uint32_t owner;           // +20, the HeroCharacter
  float one;                // +24
  int32_t kind;             // +28
  int32_t startTick;        // +32
  uint32_t word36;          // +36
  int32_t savedState;       // +40, the owner's state before the power
  int32_t lastChargeTick;   // +44

  // PowerInstance::PowerInstance and the base operations
  static uint32_t Construct(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor,
                            uint8_t start);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void End(X86Context& c, uint32_t self);
  static void ReleaseOwner(X86Context& c, uint32_t self);
  static uint8_t DrainEnergy(X86Context& c, uint32_t self, uint8_t first);
  static uint8_t UpdateSustained(X86Context& c, uint32_t self, int32_t minimumTicks);
  static void RefundEnergy(X86Context& c, uint32_t self);
  static float ScaledValue(X86Context& c, uint32_t self);
  static float ScaledValueB(X86Context& c, uint32_t self);
  static float RandomFloat(uint32_t self);
  static void RandomInUnitSphere(X86Context& c, uint32_t self, uint32_t out);
};
static_assert(sizeof(PowerInstance) == 48 && offsetof(PowerInstance, owner) == 20 &&
              offsetof(PowerInstance, startTick) == 32 && offsetof(PowerInstance, savedState) == 40 &&
              offsetof(PowerInstance, lastChargeTick) == 44);

inline PowerInstance& Instance(uint32_t self) { return memory::Ref<PowerInstance>(self); }

inline constexpr uint32_t kPowerInstanceVtable = 0x1BA950;
// Slots of an instance's table: the deleting destructor, the base's End and state-change
// answer, Update and Draw.
inline constexpr uint32_t kInstanceDeleteSlot = 0;
inline constexpr uint32_t kInstanceEndSlot = 1;
inline constexpr uint32_t kInstanceUpdateSlot = 3;
inline constexpr uint32_t kInstanceDrawSlot = 4;
// Every construction steps this generator and seeds the new instance from its high half.
inline constexpr guest::Global<uint32_t, 0x2AFA2C> PowerSeedState;
// The title's global generator, which RandomFloat steps.
inline constexpr guest::Global<uint32_t, 0x2AFA28> PowerRandomState;

// The hero's embedded power-use state and the fields of it the instances use.
inline constexpr uint32_t kHeroPowerUseState = 1732;
inline constexpr uint32_t kPowerUseCurrentInstance = 28;
inline constexpr uint32_t kHeroPowerLock = 540;
inline constexpr uint32_t kHeroVariant = 978;
inline constexpr uint32_t kHeroPowerBlock = 987;
// The hero's movement floats some powers hold at 0: its running speed and its smoothed stick
// magnitude.
inline constexpr uint32_t kPowerHeroRunningSpeed = 892;
inline constexpr uint32_t kPowerHeroStickBlend = 2036;

// The free-energy option's record.
inline constexpr uint32_t kPowerOptionRecord = 0x2ADF14;

// Entries of the base's routines.
inline constexpr uint32_t kStatTableConstructAt = 0x9351C;
inline constexpr uint32_t kStatTableDestructAt = 0x9352D;
inline constexpr uint32_t kStatTableDeletingDestructorAt = 0x93616;
inline constexpr uint32_t kStatTableLoadAt = 0x93534;
inline constexpr uint32_t kStatTableGetEnergyCostAt = 0x69B6A;
inline constexpr uint32_t kStatTableGetNamed16At = 0x69BBA;
inline constexpr uint32_t kStatTableGetValueBAt = 0x69BE2;
inline constexpr uint32_t kDescriptorConstructAt = 0x69C9B;
inline constexpr uint32_t kDescriptorLoadStatsAt = 0x69D44;
inline constexpr uint32_t kDescriptorCanActivateAt = 0x69D94;
inline constexpr uint32_t kDescriptorEnergyCostAt = 0x69E89;
inline constexpr uint32_t kDescriptorTestFlag4At = 0x69C83;
inline constexpr uint32_t kDescriptorOwnerLockAt = 0x69D6B;
inline constexpr uint32_t kEffectivePowerLevelAt = 0x69C6E;
inline constexpr uint32_t kPowerDescriptorByIdAt = 0x6A089;
inline constexpr uint32_t kInstanceConstructAt = 0x6A792;
inline constexpr uint32_t kInstanceDestructAt = 0x6A680;
inline constexpr uint32_t kInstanceDeletingDestructorAt = 0x6A83F;
inline constexpr guest::EntryAddress<0x69FD4, guest::Raw, void(X86Context& c)> kInstanceEndAt;
inline constexpr uint32_t kInstanceReleaseOwnerAt = 0x69F65;
inline constexpr uint32_t kInstanceDrainEnergyAt = 0x6A69A;
inline constexpr uint32_t kInstanceUpdateSustainedAt = 0x6A750;
inline constexpr uint32_t kInstanceRefundEnergyAt = 0x69F07;
inline constexpr uint32_t kInstanceScaledValueAt = 0x69FDF;
inline constexpr uint32_t kInstanceScaledValueBAt = 0x6A034;
inline constexpr uint32_t kInstanceRandomFloatAt = 0x9D3DE;
inline constexpr uint32_t kInstanceRandomInUnitSphereAt = 0x9D407;
inline constexpr uint32_t kRandomFloatAt = 0xA39A7;

int32_t EffectivePowerLevel(int32_t level);
uint32_t PowerDescriptorById(uint32_t id);
// RandomFloat: the global generator's next draw times the image's 16-bit scale, in XMM0.
float RandomFloat(X86Context& c);

}  // namespace powers
