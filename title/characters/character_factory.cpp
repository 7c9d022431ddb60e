/*
 * Turns a type name into a constructed guest character and later tears the recorded ones down. A
 * table scan picks a row, whose size goes to the guest allocator and whose constructor is called
 * in one of three argument shapes. The result goes into the row's registry word, if it has one,
 * and into the last-created handle, and a non-null object gets one state bit set. The reset
 * deletes whatever those words hold, so each must be zero or a live object when it runs;
 * characters of rows without a word are not reached by it.
 */
#include "title/characters/character_factory.h"

#include <initializer_list>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/characters/character_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// How a class's constructor takes the entity.
enum class FactoryArgs { kHeading, kNoHeading, kVariant };

// Name, constructor and slot are guest addresses, and slot is where the word lives, not what it
// holds. Size and constructor must belong to the same class, because the constructor runs on a
// block of exactly that size.
struct FactoryRow {
  uint32_t name;         // the type name (equal ignoring case), or the text it contains
  bool contains;
  uint32_t size;
  uint32_t constructor;
  FactoryArgs args;
  uint32_t slot;         // 0: none
};

// In the order the names are tested; the first hit wins.
constexpr FactoryRow kFactoryRows[] = {
    {0x1C8398, false, 2032, 0x111378, FactoryArgs::kHeading, NpcType02Slot.kAddress},
    {0x1C7A70, false, 2560, 0x12FCF2, FactoryArgs::kHeading, NpcType07Slot.kAddress},
    {0x1C838C, false, 1288, 0x1249BA, FactoryArgs::kHeading, NpcType09Slot.kAddress},
    {0x1C837C, false, 1392, 0x11CAF1, FactoryArgs::kHeading, NpcType05Slot.kAddress},
    {0x1C49CC, false, 4848, 0x11696E, FactoryArgs::kHeading, NpcType03Slot.kAddress},
    {0x1C836C, false, 1688, 0x119A7E, FactoryArgs::kHeading, NpcType04Slot.kAddress},
    {0x1C835C, false, 1472, 0x122399, FactoryArgs::kHeading, NpcType06Slot.kAddress},
    {0x1C8344, false, 136, 0xF78CE, FactoryArgs::kNoHeading, 0},
    {0x1C8330, false, 1536, 0x10CC26, FactoryArgs::kHeading, NpcType01Slot.kAddress},
    {kVariantClassText, true, 1152, 0x12A63F, FactoryArgs::kVariant, 0},
    {0x1C831C, false, 1456, 0x138970, FactoryArgs::kHeading, NpcType08Slot.kAddress},
    {0x1C8308, false, 1024, 0x13286E, FactoryArgs::kHeading, NpcType11Slot.kAddress},
};
// Kept outside the table because it is the fallback: its name of 0 is never compared.
constexpr FactoryRow kFactoryPlainCharacter = {0, false, 1144, 0x1087B8, FactoryArgs::kHeading, 0};

// The constructors, with the arguments each form passes them.
auto FactoryConstructorsOf(FactoryArgs args) {
  // A row of another form yields 0 in place of its address, so a constructor is listed only under
  // the signature it takes.
  return [args](const FactoryRow& row) { return row.args == args ? row.constructor : 0u; };
}
// These signatures must agree with the calls in CreateCharacter, argument for argument.
GUEST_HANDED_ENTRIES(kFactoryRows, FactoryConstructorsOf(FactoryArgs::kHeading), "character constructor",
                     uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                              uint32_t properties),
                     guest::Thiscall);
GUEST_HANDED_ENTRIES(std::initializer_list<FactoryRow>{kFactoryPlainCharacter},
                     FactoryConstructorsOf(FactoryArgs::kHeading), "character constructor",
                     uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                              uint32_t properties),
                     guest::Thiscall);
// This form has no heading: properties follows z directly.
GUEST_HANDED_ENTRIES(kFactoryRows, FactoryConstructorsOf(FactoryArgs::kNoHeading), "character constructor",
                     uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties),
                     guest::Thiscall);
// Here the variant comes before the name, right after self.
GUEST_HANDED_ENTRIES(kFactoryRows, FactoryConstructorsOf(FactoryArgs::kVariant), "character constructor",
                     uint32_t(uint32_t self, int32_t variant, uint32_t name, float x, float y, float z,
                              uint32_t heading, uint32_t properties),
                     guest::Thiscall);

// The order the reset deletes the recorded characters in.
constexpr uint32_t kFactoryResetOrder[] = {
    NpcType02Slot.kAddress, NpcType09Slot.kAddress, NpcType05Slot.kAddress, NpcType03Slot.kAddress,
    NpcType03SecondSlot.kAddress, NpcType04Slot.kAddress, NpcType06Slot.kAddress, NpcType01Slot.kAddress,
    NpcType08Slot.kAddress, NpcType07Slot.kAddress, NpcType11Slot.kAddress,
};

// The entity's name is the text searched and the row's text is what is looked for. Letter case
// matters only in the contains form.
bool FactoryRowMatches(X86Context& c, const FactoryRow& row, uint32_t name) {
  if (row.contains) return crt::kStrstr(c, name, row.name) != 0;
  return crt::kStricmp(c, name, row.name) == 0;
}

}  // namespace

// Returns the constructed object, or 0 when the allocation fails.
uint32_t CreateCharacter(X86Context& c, uint32_t name, float x, float y, float z, uint32_t heading,
                         uint32_t properties) {
  const FactoryRow* row = &kFactoryPlainCharacter;
  for (const FactoryRow& r : kFactoryRows) {
    if (FactoryRowMatches(c, r, name)) {
      row = &r;
      break;
    }
  }
  // A copy, since the check below may redirect this creation to another word while the row stays
  // constant.
  uint32_t slot = row->slot;
  // The first of this class keeps its word; later ones go to the second.
  if (slot == NpcType03Slot.kAddress && NpcType03Slot != 0) slot = NpcType03SecondSlot.kAddress;
  int32_t variant = 0;
  if (row->args == FactoryArgs::kVariant) {
    const uint32_t length = libs::kStrlen(c, name);
    // The last character counts from '1': a name ending in '4' gives 0x34 - 0x31 = 3, and '0'
    // gives -1. The signed cast makes bytes from 0x80 up negative, so 0xE1 gives -31 - 49 = -80.
    variant = int32_t(int8_t(memory::Load8(name + length - 1))) - '1';
  }
  uint32_t object = core::kOperatorNew(c, row->size);
  if (object != 0) {
    switch (row->args) {
      case FactoryArgs::kHeading:
        // What the constructor returns, rather than the allocated address, is what gets recorded
        // and returned.
        object = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
            c, row->constructor, object, name, x, y, z, heading, properties);
        break;
      case FactoryArgs::kNoHeading:
        object = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
            c, row->constructor, object, name, x, y, z, properties);
        break;
      case FactoryArgs::kVariant:
        object = guest::CallAt<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
            c, row->constructor, object, variant, name, x, y, z, heading, properties);
        break;
    }
  }
  // Runs for a null object too, so a failed allocation leaves the word at 0. A previous instance
  // is replaced here without being deleted.
  if (slot != 0) memory::Store32(slot, object);
  math::kObjectHandleSet(c, kLastCreatedCharacter, object);
  if (object == 0) return 0;
  // Bit 0x40 of the high half is bit 38 of the 64-bit mask. The other bits stay: a high half of
  // 0x103 becomes 0x143.
  CharChangeMask(c, object, 0, 0, 0x40, 0);
  return object;
}
GUEST_ROUTINE(0x10E3F2, CreateCharacter, guest::Cdecl);

void ResetCharacterRegistry(X86Context& c) {
  // The handle is let go before the deletions, so it no longer refers to a character while they
  // run.
  math::kObjectHandleSet(c, kLastCreatedCharacter, 0);
  memory::FillGuest(kLastCharacterLabel, 0, kLastCharacterLabelSize);
  for (const uint32_t slot : kFactoryResetOrder) {
    const uint32_t object = memory::Load32(slot);
    if (object == 0) continue;
    CharSlot<uint32_t(uint32_t, uint32_t)>(c, object, kCharSlotDelete, 1u);
    // Cleared only after the delete call, which therefore still finds the object in its word. A
    // second reset then skips it.
    memory::Store32(slot, 0);
  }
}
GUEST_ROUTINE(0x10E804, ResetCharacterRegistry, guest::Cdecl);

}  // namespace characters
