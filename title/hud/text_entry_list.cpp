// The text-entry list over its text table: entries are added by name, counted, removed one
// count at a time and described by their table text.

#include "title/hud/text_entry_list.h"

#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/guest_text.h"
#include "title/main/game_state.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Slots of the text database over a table's key record.
constexpr uint32_t kEntryListCountSlot = 19;  // (table) -> number of entries
constexpr uint32_t kEntryListIndexSlot = 21;  // (table, name) -> index or -1
constexpr uint32_t kEntryListTextSlot = 23;   // (table, index) -> text
// An entry count the list never reaches by adding one at a time; a saved slot holding it is
// not appended to.
constexpr uint16_t kEntryListRefusedCount = 255;

TextEntry& EntryAt(int32_t i) { return memory::Ref<TextEntry>(kTextEntries + sizeof(TextEntry) * uint32_t(i)); }

uint32_t KeyRecord(X86Context& c, guest::StackFrame& frame, uint32_t key) {
  const uint32_t record = frame.New<mainloop::TextLookupRecord>().address;
  script::kKeyedLookupSingletonLookup(c, record, key);
  return record;
}

template <class R, class... A>
R AskTextDatabase(X86Context& c, uint32_t slot, A... args) {
  const uint32_t db = core::kTextDatabaseInstance(c);
  return guest::CallAt<Thiscall, R(uint32_t, A...)>(c, memory::Load32(memory::Load32(db) + 4 * slot), db, args...);
}

// The first entry holding the index, or the count when none does.
int32_t FindIndex(int32_t index) {
  int32_t i = 0;
  while (i < TextEntryCount && int32_t(EntryAt(i).index) != index) ++i;
  return i;
}

}  // namespace

void TextEntryList::Clear() {
  TextEntryCount = 0;
  memory::FillGuest(kTextEntries, 0, kTextEntryBytes);
}
GUEST_ROUTINE(0x5079F, TextEntryList::Clear, Cdecl);

int32_t TextEntryList::Save(uint32_t destination) {
  const int32_t count = TextEntryCount;
  memory::MoveInGuest(destination, kTextEntries, uint32_t(count) * sizeof(TextEntry));
  return count;
}
GUEST_ROUTINE(0x507BB, TextEntryList::Save, Cdecl);

uint32_t TextEntryList::WriteRecord(uint32_t destination) {
  memory::Store32(destination, uint32_t(TextEntryCount.Get()));
  memory::MoveInGuest(destination + 4, kTextEntries, kTextEntryBytes);
  return kTextEntryRecordBytes;
}
GUEST_ROUTINE(0x50802, TextEntryList::WriteRecord, Cdecl);

// A saved count outside the list's room would let the next addition run past the 32 entries:
// it is brought back into 0..32. The entries themselves load as they were saved.
uint32_t TextEntryList::Load(uint32_t source) {
  int32_t count = int32_t(memory::Load32(source));
  if (count < 0 || count > kTextEntryCapacity) {
    log::Print(log::kError, "game: saved text-entry count %d is outside 0..%d; clamped", count, kTextEntryCapacity);
    count = count < 0 ? 0 : kTextEntryCapacity;
  }
  TextEntryCount = count;
  memory::MoveInGuest(kTextEntries, source + 4, kTextEntryBytes);
  return kTextEntryRecordBytes;
}
GUEST_ROUTINE(0x5082A, TextEntryList::Load, Cdecl);

uint32_t TextEntryList::Describe(X86Context& c, int32_t index) {
  guest::StackFrame frame(c);
  const uint32_t table = KeyRecord(c, frame, kTextEntryTableKey);
  return AskTextDatabase<uint32_t>(c, kEntryListTextSlot, table, index);
}
GUEST_ROUTINE(0x507DB, TextEntryList::Describe, Cdecl);

bool TextEntryList::Add(X86Context& c, uint32_t name) {
  if (TextEntryCount == kTextEntryCapacity) return false;
  int32_t index;
  {
    guest::StackFrame frame(c);
    const uint32_t nameRecord = KeyRecord(c, frame, name);
    const uint32_t table = KeyRecord(c, frame, kTextEntryTableKey);
    index = AskTextDatabase<int32_t>(c, kEntryListIndexSlot, table, nameRecord);
  }
  if (index == -1) return false;
  return AddIndex(index);
}
GUEST_ROUTINE(0x50852, TextEntryList::Add, Cdecl);

bool TextEntryList::AddIndex(int32_t index) {
  const int32_t i = FindIndex(index);
  TextEntry& e = EntryAt(i);
  if (i < TextEntryCount) {
    e.count = uint16_t(e.count + 1);
    return true;
  }
  if (e.count == kEntryListRefusedCount) return false;
  e.index = uint16_t(index);
  e.count = uint16_t(e.count + 1);
  TextEntryCount = TextEntryCount + 1;
  return true;
}

void TextEntryList::RemoveOne(X86Context& c, uint32_t name) {
  int32_t k = 0;
  {
    guest::StackFrame frame(c);
    const int32_t n = AskTextDatabase<int32_t>(c, kEntryListCountSlot, KeyRecord(c, frame, kTextEntryTableKey));
    for (; k < n; ++k) {
      guest::StackFrame each(c);
      const uint32_t text = AskTextDatabase<uint32_t>(c, kEntryListTextSlot, KeyRecord(c, each, kTextEntryTableKey), k);
      if (core::GuestStrcmp(text, name) == 0) break;
    }
  }
  const int32_t i = FindIndex(k);
  const int32_t count = TextEntryCount;
  if (i >= count) return;
  TextEntry& e = EntryAt(i);
  const uint16_t before = e.count;
  e.count = uint16_t(before - 1);
  if (before != 1) return;
  for (int32_t j = i; j + 1 < count; ++j) EntryAt(j) = EntryAt(j + 1);
  TextEntryCount = count - 1;
  EntryAt(count - 1) = {0, 0};
}
GUEST_ROUTINE(0x508E2, TextEntryList::RemoveOne, Cdecl);

int32_t TextEntryList::CountTextsStartingB(X86Context& c) {
  int32_t sum = 0;
  for (int32_t i = 0; i < TextEntryCount; ++i) {
    const TextEntry e = EntryAt(i);
    if (memory::Load8(Describe(c, e.index)) == 'b') sum += e.count;
  }
  return sum;
}
GUEST_ROUTINE(0x509B3, TextEntryList::CountTextsStartingB, Cdecl);

}  // namespace hud
