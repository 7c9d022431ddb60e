/*
 * Prepares and fills a caller's damage options record in guest memory, and clears the impact
 * effects' state. Init has to run before the first SetKeyed, because SetKeyed recognises a free
 * entry only by the key -1 that Init writes. GUEST_ROUTINE binds each function to its guest entry.
 */
#include "title/main/damage_options.h"
#include "title/core/entries.h"

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace mainloop {
namespace {

DamageOptionsFields& Options(uint32_t self) { return memory::Ref<DamageOptionsFields>(self + kDamageOptionsFields); }

}  // namespace

void DamageOptionsInit(uint32_t self) {
  DamageOptionsFields& o = Options(self);
  for (int i = 0; i < 4; ++i) o.groupA[i] = 0;
  for (int i = 0; i < 4; ++i) o.groupB[i] = 0;
  o.bytes[0] = o.bytes[1] = 255;
  for (DamageKeyedEntry& e : o.entries) e.key = -1;
}
GUEST_ROUTINE(kDamageOptionsInitAt, DamageOptionsInit, guest::Thiscall);

int32_t DamageOptionsSetKeyed(uint32_t self, int32_t key, int32_t first, int32_t second, int32_t third) {
  // Entries fill from the front and none is freed here, so reaching a free one proves the key is
  // not stored further on.
  for (DamageKeyedEntry& e : Options(self).entries) {
    if (e.key != -1 && int32_t(e.key) != key) continue;
    e = {int16_t(key), int16_t(first), int16_t(second), int16_t(third)};
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(kDamageOptionsSetKeyedAt, DamageOptionsSetKeyed, guest::Thiscall);

void ResetImpactEffects(X86Context& c) {
  for (uint32_t i = 0; i < kImpactEffectEntries; ++i) {
    const uint32_t entry = kImpactEffectTable + kImpactEffectEntrySize * i;
    memory::Store16(entry + 4, 0);
    memory::Store8(entry + 6, 0);
  }
  if (const uint32_t block = ImpactEffectBlock) {
    core::kMemFreeUncounted(c, block);
    // The zeroed pointer keeps a second reset from freeing the same block again.
    ImpactEffectBlock = 0;
  }
  ImpactEffectCompanion = 0;
}
GUEST_ROUTINE(kResetImpactEffectsAt, ResetImpactEffects, guest::Cdecl);

}  // namespace mainloop
