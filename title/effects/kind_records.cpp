/*
 * Fills parameter records, delayed-call entries and text entries directly in guest memory, and
 * binds each routine to its title address. The constructors work in place on a block the caller
 * provides and return its address. A parameter record takes its numbers from one row of the text
 * database, or from fixed defaults when the row does not exist. AddSlotEntry is the one routine
 * here that allocates; it links an entry into the manager only once the entry is complete.
 */
#include "title/effects/kind_records.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/session/entries.h"

#include <string>

#include "host/runtime/fpu.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B3D70> kKindRecordOne;
// The text database's slots for the table: its count of entries and the key of entry n.
constexpr uint32_t kKindRecordCountSlot = 19;
constexpr uint32_t kKindRecordKeySlot = 23;

// Two loads: the object's first word gives its table of routines, then the 4-byte entry is read.
// Slot 19 is at byte 76 and slot 23 at byte 92.
uint32_t TextDatabaseSlot(uint32_t db, uint32_t slot) { return memory::Load32(memory::Load32(db) + 4 * slot); }

void CopyEntryText(uint32_t to, uint32_t from) {
  const std::string text = memory::ReadGuestCString(from, kTextEntryTextMax);
  memory::WriteGuestCString(to, text, kTextEntryTextMax + 1);
}

}  // namespace

uint32_t KindRecordConstruct(X86Context& c, uint32_t self, int32_t kind) {
  Ptr<KindRecord> r = self;
  r->kind = kind;
  // Only the row is clamped; the record keeps the kind as given. Kind -4 is stored as -4 but reads
  // row 0.
  const int32_t row = kind < 0 ? 0 : kind;
  guest::StackFrame frame(c);
  const uint32_t table = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, table, kKindTableKey);
  const uint32_t db = core::kTextDatabaseInstance(c);
  // The count must stay signed: an answer of -1 then fails the row test even for row 0, and the
  // defaults apply.
  const int32_t rows = int32_t(
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, TextDatabaseSlot(db, kKindRecordCountSlot), db, table));
  if (row < rows) {
    const uint32_t key = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(
        c, TextDatabaseSlot(db, kKindRecordKeySlot), db, table, row);
    r->speed = float(session::kTextDatabaseGetFloatByKeys(c, kKindTableKey, key, kKindSpeedKey));
    r->spread = float(session::kTextDatabaseGetFloatByKeys(c, kKindTableKey, key, kKindSpreadKey));
    r->damage = float(session::kTextDatabaseGetFloatByKeys(c, kKindTableKey, key, kKindDamageKey));
  } else {
    r->speed = kKindRecordOne();
    r->spread = 0.0f;
    r->damage = 0.0f;
  }
  // No column is read for this field, so both paths clear it here.
  r->extra = 0.0f;
  return self;
}
GUEST_ROUTINE(0xE7E34, KindRecordConstruct, guest::Thiscall);

uint32_t KindRecordCopy(uint32_t self, uint32_t source) {
  memory::Ref<KindRecord>(self) = memory::Ref<KindRecord>(source);
  return self;
}
GUEST_ROUTINE(0xE7D1B, KindRecordCopy, guest::Thiscall);

uint32_t SlotEntryConstruct(X86Context& c, uint32_t self, uint32_t routine, int32_t count, float value, float x,
                            float y, float z) {
  Ptr<SlotEntry> e = self;
  e->callback = routine;
  // The count goes through a float on its way in.
  e->delay = fpu::ToInt32(c, double(float(count)));
  e->param = value;
  e->position = {x, y, z};
  e->object = 0;
  return self;
}
GUEST_ROUTINE(0xE7D40, SlotEntryConstruct, guest::Thiscall);

void AddSlotEntry(X86Context& c, uint32_t manager, uint32_t routine, int32_t count, float value, float x, float y,
                  float z, uint32_t word) {
  Ptr<components::SegmentEffectManager> m = manager;
  uint32_t slot = 0;
  while (slot < components::kSlotEntryCapacity && m->slotEntries[slot]) ++slot;
  // Tested before the allocation, so a full table drops the request without taking a block.
  if (slot == components::kSlotEntryCapacity) return;
  const uint32_t entry = core::kAllocWithTagA(c, sizeof(SlotEntry));
  // A block that could not be had is neither kept nor counted: the count covers real entries only.
  if (!entry) return;
  SlotEntryConstruct(c, entry, routine, count, value, x, y, z);
  // The constructor has just zeroed this field, so the word must be stored after it; without a
  // routine it stays 0.
  if (routine) Ptr<SlotEntry>(entry)->object = word;
  m->slotEntries[slot] = entry;
  m->slotEntryCount = m->slotEntryCount + 1;
}
GUEST_ROUTINE(0xE7DC5, AddSlotEntry, guest::Thiscall);

// textB comes before textA in the arguments, yet textA fills keyB and textB fills keyA. The fourth
// argument is kept as a raw word.
uint32_t TextEntryConstruct(uint32_t self, int32_t first, uint32_t textB, uint32_t textA, uint32_t fourth,
                            int32_t fifth) {
  Ptr<TextEntry> e = self;
  e->delay = first;
  e->extraWord = uint32_t(fifth);
  // Each text is cut to what its field holds.
  CopyEntryText(self + offsetof(TextEntry, keyB), textA);
  CopyEntryText(self + offsetof(TextEntry, keyA), textB);
  e->messageKind = int32_t(fourth);
  return self;
}
GUEST_ROUTINE(0xE7D86, TextEntryConstruct, guest::Thiscall);

}  // namespace effects
