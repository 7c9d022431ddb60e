// Keyed text and stat lookups: each key becomes a keyed-lookup record, the database answers.

#include "title/session/keyed_lookups.h"

#include "title/core/object_system.h"
#include "title/main/game_state.h"
#include "title/math/constants.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using mainloop::TextLookupRecord;

constexpr uint32_t kFloatSlot = 9;
constexpr uint32_t kIntSlot = 10;
constexpr uint32_t kHasEntrySlot = 14;
constexpr uint32_t kGameObjectType = 0x1DCEC4;
constexpr uint32_t kHeroBit = 0x100000;
constexpr uint32_t kHeroPlayerIndex = 0x368;
constexpr uint32_t kPlayerSlotSize = 184;

struct KeyRecords {
  uint32_t first, second, third;
};

// The lookups run from the third key to the first; the database takes them in key order.
KeyRecords LookupKeys(X86Context& c, guest::StackFrame& frame, uint32_t key1, uint32_t key2, uint32_t key3) {
  const KeyRecords r{frame.New<TextLookupRecord>().address, frame.New<TextLookupRecord>().address,
                     frame.New<TextLookupRecord>().address};
  script::kKeyedLookupSingletonLookup(c, r.third, key3);
  script::kKeyedLookupSingletonLookup(c, r.second, key2);
  script::kKeyedLookupSingletonLookup(c, r.first, key1);
  return r;
}

template <class R>
R AskDatabase(X86Context& c, uint32_t slot, const KeyRecords& r) {
  const uint32_t db = core::kTextDatabaseInstance(c);
  return guest::CallAt<Thiscall, R(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(db) + 4 * slot), db, r.first, r.second, r.third);
}

}  // namespace

double TextDatabaseGetFloatByKeys(X86Context& c, uint32_t key1, uint32_t key2, uint32_t key3) {
  guest::StackFrame frame(c);
  return AskDatabase<double>(c, kFloatSlot, LookupKeys(c, frame, key1, key2, key3));
}
GUEST_ROUTINE(0x45340, TextDatabaseGetFloatByKeys, Cdecl);

// A missing entry is the database's answer, passed on unchanged.
int32_t TextDatabaseGetIntByKeys(X86Context& c, uint32_t key1, uint32_t key2, uint32_t key3) {
  guest::StackFrame frame(c);
  return AskDatabase<int32_t>(c, kIntSlot, LookupKeys(c, frame, key1, key2, key3));
}
GUEST_ROUTINE(0x45381, TextDatabaseGetIntByKeys, Cdecl);

// The unit default for anything but a hero character with a row for the two fixed keys.
double GetCharacterStatByFixedKeys(X86Context& c, uint32_t object) {
  if (object == 0) return math::kOne();
  if (!(uint32_t(core::kGetStateMask(c, object)) & kHeroBit)) return math::kOne();
  const uint32_t hero = crt::kDynamicCast(c, object, 0, kGameObjectType, core::kHeroCharacterType, 0);
  if (hero == 0) return math::kOne();
  const uint32_t player = memory::Load32(hero + kHeroPlayerIndex);
  const uint32_t heroIndex = memory::Load32(state::kPlayerSlots + kPlayerSlotSize * player);
  const uint32_t name = memory::Load32(kHeroNameTable + 4 * heroIndex);
  {
    guest::StackFrame frame(c);
    const KeyRecords r = LookupKeys(c, frame, kHeroStatTableKey, kHeroStatColumnKey, name);
    if ((AskDatabase<uint32_t>(c, kHasEntrySlot, r) & 0xFF) == 0) return math::kOne();
  }
  return TextDatabaseGetFloatByKeys(c, kHeroStatTableKey, kHeroStatColumnKey, name);
}
GUEST_ROUTINE(0x46C4E, GetCharacterStatByFixedKeys, Cdecl);

}  // namespace session
