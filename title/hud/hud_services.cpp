// The HUD families' shared look-up of textures in a pack directory.

#include "title/hud/hud_services.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/script/entries.h"

namespace hud {

// The table is fetched anew for this call and reached through its vtable. The limit is passed on
// unchanged.
uint32_t KeyedText(X86Context& c, uint32_t key, int32_t limit) {
  constexpr uint32_t kKeyedTextSlot = 2;
  const uint32_t table = script::kKeyedLookupSingletonInstance(c);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t)>(
      c, core::VirtualSlot(table, kKeyedTextSlot), table, key, 0u, limit);
}

// A found entry holds its data's address in its second word; the zero test must come before that
// word is read.
uint32_t HudTextureData(X86Context& c, uint32_t directory, uint32_t name) {
  const uint32_t entry = core::FindExpectedDirectoryEntry(c, "hud", "picture", directory, name, 1);
  return entry != 0 ? memory::Load32(entry + 4) : 0;
}

}  // namespace hud
