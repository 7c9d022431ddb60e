// HeroCharacterBase: numbers from the text database for the object's definition record.

#include "title/world/hero_character_base.h"

#include "host/runtime/fpu.h"
#include "title/main/game_state.h"
#include "title/world/world_calls.h"

namespace world {
namespace {

// The column keys of the definition numbers, one word per index.
constexpr uint32_t kHeroDefinitionKeys = 0x1E54AC;
constexpr uint32_t kHeroDatabaseNumberSlot = 4;
constexpr uint32_t kHeroDefinitionTextSize = 64;
constexpr uint32_t kHeroDefinitionPrefix = 2;  // "~~"
// The entry kind that holds a number.
constexpr uint32_t kHeroNumberEntry = 1;

}  // namespace

// The table key is "~~" and the pack name, cut to fit the 64-byte text with its terminator.
int32_t LookupDefinitionNumber(X86Context& c, uint32_t object, int32_t index, uint32_t key) {
  guest::StackFrame frame(c);
  const uint32_t text = frame.Alloc(kHeroDefinitionTextSize);
  memory::FillGuest(text, 0, kHeroDefinitionTextSize);
  memory::Store8(text, '~');
  memory::Store8(text + 1, '~');
  const uint32_t pack = memory::Load32(memory::Load32(object + kHeroDefinitionRecord));
  const uint32_t room = kHeroDefinitionTextSize - kHeroDefinitionPrefix - 1;
  memory::MoveInGuest(text + kHeroDefinitionPrefix, pack, WorldTextLength(pack, room));
  auto a = frame.New<mainloop::TextLookupRecord>(), b = frame.New<mainloop::TextLookupRecord>(),
       t = frame.New<mainloop::TextLookupRecord>();
  kWorldKeyedLookup(c, a.address, memory::Load32(kHeroDefinitionKeys + 4 * uint32_t(index)));
  kWorldKeyedLookup(c, b.address, key);
  kWorldKeyedLookup(c, t.address, text);
  const uint32_t db = kWorldTextDatabase(c);
  const uint32_t r = WorldSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(c, db, kHeroDatabaseNumberSlot,
                                                                                       t.address, b.address, a.address, 1);
  if (r == 0 || memory::Load32(r) != kHeroNumberEntry) return -1;
  return WorldTruncate32(memory::LoadF32(r + 4));
}
GUEST_ROUTINE(0xDF18C, LookupDefinitionNumber, guest::Cdecl);

}  // namespace world
