#include "title/script/string_block_registry.h"

#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

uint32_t SetSlot(uint32_t index) { return StringBlockSet + 4 * (index & (kStringBlockSlots - 1)); }

// The strings of a block lie one after another; each is followed by padding up to a 16-bit
// zero word past its even end, and a string whose first byte is 0 ends the block.
uint32_t NextString(uint32_t s, uint32_t length) {
  uint32_t at = ((s + length) & ~1u) + 2;
  while (memory::Load16(at) != 0) at += 2;
  return at + 2;
}

template <class Visit>
void WalkStringBlock(X86Context& c, uint32_t block, Visit visit) {
  for (uint32_t s = block; memory::Load8(s) != 0;) {
    const uint32_t length = libs::kStrlen(c, s);
    visit(s, StringHash13(s, int32_t(length)));
    s = NextString(s, length);
  }
}

}  // namespace

// A one-at-a-time hash cut short: signed characters, an arithmetic shift in the mixing, and
// no last h + (h << 15) step.
uint32_t StringHash13(uint32_t text, int32_t length) {
  int32_t h = 0;
  for (int32_t i = 0; i < length; ++i) {
    h = int32_t(uint32_t(h) + uint32_t(int32_t(int8_t(memory::Load8(text + uint32_t(i))))));
    h = int32_t(uint32_t(h) * 1025u);
    h ^= h >> 6;
  }
  if (length > 0) h = int32_t(uint32_t(h) * 9u);
  return (uint32_t(h) ^ (uint32_t(h) >> 11)) & (kStringBlockSlots - 1);
}
GUEST_ROUTINE(0x72C2C, StringHash13, Cdecl);

// Linear probing to the first empty slot. The probe stops after one lap: a full set refuses
// the string rather than probing for ever.
void RegisterStringBlock(X86Context& c, uint32_t block) {
  WalkStringBlock(c, block, [](uint32_t s, uint32_t slot) {
    for (uint32_t n = 0; n < kStringBlockSlots; ++n, ++slot) {
      if (memory::Load32(SetSlot(slot)) == 0) {
        memory::Store32(SetSlot(slot), s);
        return;
      }
    }
    log::Print(log::kError, "string blocks: the set is full; the string at %08X is not registered", s);
  });
}
GUEST_ROUTINE(0x72CB6, RegisterStringBlock, Cdecl);

// Probing finds the slot that holds the string's address (never compares texts). A string
// that is not in the set is skipped after one lap instead of probing for ever.
void UnregisterStringBlock(X86Context& c, uint32_t block) {
  WalkStringBlock(c, block, [](uint32_t s, uint32_t slot) {
    for (uint32_t n = 0; n < kStringBlockSlots; ++n, ++slot) {
      if (memory::Load32(SetSlot(slot)) == s) {
        memory::Store32(SetSlot(slot), 0);
        return;
      }
    }
    log::Print(log::kError, "string blocks: the string at %08X is not in the set; nothing removed", s);
  });
}
GUEST_ROUTINE(0x72C64, UnregisterStringBlock, Cdecl);

// The service's static text lookup of the key in the default table; never null.
uint32_t LookupOrDefault(X86Context& c, uint32_t key) {
  const uint32_t service = kKeyedLookupSingletonInstance(c);
  const uint32_t entry = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(service) + 4 * kSlotLookUpTextStatic), service, key, 0);
  return entry ? entry : kLookupDefaultEntry;
}
GUEST_ROUTINE(0x72D08, LookupOrDefault, Cdecl);

}  // namespace script
