#pragma once
// The options a caller of the damage routine fills in before passing them along (up to four
// keyed entries), and the reset of the impact effects' bookkeeping at a level reset.

#include <cstddef>
#include <cstdint>

#include "host/runtime/globals.h"
#include "title/main/entries.h"

namespace mainloop {

struct DamageKeyedEntry {
  int16_t key;  // -1: free
  int16_t first;
  int16_t second;
  int16_t third;
};

// The options follow 16 bytes of the record that the routines here never touch, so the two
// bytes sit at +32 and +33 and the keyed entries start at +34. Callers keep the record on
// their stack (the damage passes of the debris pieces, for one).
inline constexpr uint32_t kDamageOptionsFields = 16;
struct DamageOptionsFields {
  int16_t groupA[4];
  int16_t groupB[4];
  uint8_t bytes[2];
  DamageKeyedEntry entries[4];
};
static_assert(sizeof(DamageOptionsFields) == 50);
static_assert(offsetof(DamageOptionsFields, entries) == 18);
inline constexpr int32_t kDamageKeyedEntries = 4;
inline constexpr uint32_t kDamageOptionsRecordSize = kDamageOptionsFields + sizeof(DamageOptionsFields);

// The impact effects' kind table (22 records), their sound list and its count of entries.
inline constexpr uint32_t kImpactEffectEntries = 22;
inline constexpr uint32_t kImpactEffectEntrySize = 16;
GUEST_DATA(kImpactEffectTable, 0x1DFDA0, kImpactEffectEntries * kImpactEffectEntrySize);
GUEST_GLOBAL(uint32_t, ImpactEffectBlock, 0x437370);
GUEST_GLOBAL(uint32_t, ImpactEffectCompanion, 0x437374);

void DamageOptionsInit(uint32_t self);                                                          // DamageOptions::Init
int32_t DamageOptionsSetKeyed(uint32_t self, int32_t key, int32_t first, int32_t second, int32_t third);  // ::SetKeyed
void ResetImpactEffects(X86Context& c);

}  // namespace mainloop
