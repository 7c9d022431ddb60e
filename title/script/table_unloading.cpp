/*
 * Takes tables out of the text database, gives their names back to the registry, and adds, interns
 * and reports what the database holds. A name is a registry record whose first word is the text's
 * address, and tables using the same spelling share it. A record is therefore unregistered, then
 * cleared from the loaded tables, and only then freed. Unloading a file works through unloading
 * tables by name, which drops the index keys while the names are still readable, destroys the
 * table and last takes it off the list.
 */
#include "title/script/table_files.h"

#include <utility>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/libs/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/script/text_index.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<ArrayEntry(kWordArrayAt, kArrayDestruct), Thiscall, void(uint32_t)> kUnloadWordsDestruct;
constexpr Entry<ArrayEntry(kCellArrayAt, kArrayDestruct), Thiscall, void(uint32_t)> kUnloadCellsDestruct;
constexpr Entry<ArrayEntry(kWordArrayAt, kArrayRemoveAt), Thiscall, uint8_t(uint32_t, int32_t)> kUnloadWordsRemoveAt;
constexpr Entry<kCellKeySetFromNamesAt, Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)> kUnloadCellKeySetFromNames;
// The third of the fonts the title's main function loads at start.
constexpr uint32_t kUnloadReportFontWord = 0x2C300C;

TextTable& UnloadTable(uint32_t t) { return memory::Ref<TextTable>(t); }
// The object's first word is the address of its routine table, with 4 bytes per slot, so slot 3 is
// read at table + 12.
uint32_t UnloadSlot(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
// A forgotten name is a zero record and yields a zero text, which SameText never matches.
uint32_t NameTextOf(uint32_t record) { return record ? memory::Load32(record) : 0; }

uint32_t WordAt(uint32_t array, int32_t i) { return memory::Load32(memory::Ref<GrowArray>(array).data + 4 * uint32_t(i)); }
// The announced count and the array's length can differ. Walking the smaller one keeps WordAt,
// which has no bounds check of its own, inside the array: a count of 3 over 2 held names gives 2.
int32_t BoundedCount(uint32_t array, int32_t count) {
  const int32_t held = memory::Ref<GrowArray>(array).count;
  return count < held ? count : held;
}

// Returns the routine's address and hands the registry out by reference, because the call that
// follows needs the same object as its first argument.
uint32_t RegistrySlot(X86Context& c, uint32_t slot, uint32_t& registry) {
  registry = KeyedLookupSingleton::Instance(c);
  return UnloadSlot(registry, slot);
}
uint32_t FindOrRegisterName(X86Context& c, uint32_t text) {
  uint32_t registry;
  const uint32_t at = RegistrySlot(c, kSlotFindOrRegister, registry);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint8_t)>(c, at, registry, text, 0);
}
uint32_t FindOrRegisterWideName(X86Context& c, uint32_t text) {
  uint32_t registry;
  const uint32_t at = RegistrySlot(c, kSlotFindOrRegisterWide, registry);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, at, registry, text);
}

bool SameText(X86Context& c, uint32_t a, uint32_t b) { return a && b && crt::kStricmp(c, a, b) == 0; }

}  // namespace

// Looks for U: or u: at the start, after one optional pair of tildes. ~~U:x skips 2 bytes and
// matches; ~U:x does not, as its first byte is a tilde. Each && stops at the closing zero, so a
// short text such as U is not read past its end.
uint8_t IsMarkedTableName(uint32_t text) {
  if (text == 0) return 0;
  uint32_t at = text;
  if (memory::Load8(at) == '~' && memory::Load8(at + 1) == '~') at += 2;
  const uint8_t first = memory::Load8(at);
  return (first == 'U' || first == 'u') && memory::Load8(at + 1) == ':';
}
GUEST_ROUTINE(kIsMarkedTableNameAt, IsMarkedTableName, guest::Cdecl);

// Clears every reference to the record: names, the cells from `firstCell` on and the table name.
void TextTableForgetName(uint32_t self, uint32_t record, int32_t firstCell) {
  for (const size_t field : {offsetof(TextTable, columnNames), offsetof(TextTable, rowNames)}) {
    const GrowArray& names = memory::Ref<GrowArray>(self + uint32_t(field));
    for (int32_t i = 0; i < names.count; ++i)
      if (memory::Load32(names.data + 4 * uint32_t(i)) == record) memory::Store32(names.data + 4 * uint32_t(i), 0);
  }
  const GrowArray& cells = UnloadTable(self).cells;
  for (int32_t i = firstCell < 0 ? 0 : firstCell; i < cells.count; ++i) {
    TextCell& cell = memory::Ref<TextCell>(cells.data + sizeof(TextCell) * uint32_t(i));
    if (cell.string == record) cell.string = 0;
  }
  if (UnloadTable(self).name == record) UnloadTable(self).name = 0;
}
GUEST_ROUTINE(kTextTableForgetNameAt, TextTableForgetName, guest::Thiscall);

void TextDatabaseForgetName(uint32_t self, uint32_t record, uint8_t markedOnly) {
  const GrowArray& tables = memory::Ref<TextDatabase>(self).tables;
  for (int32_t i = 0; i < tables.count; ++i) {
    const uint32_t table = memory::Load32(tables.data + 4 * uint32_t(i));
    // The name is tested before the table is changed, since clearing it would make the table look
    // unmarked. A table whose name is already gone counts as unmarked and is passed over.
    if (markedOnly && !IsMarkedTableName(NameTextOf(UnloadTable(table).name))) continue;
    TextTableForgetName(table, record, 0);
  }
}
GUEST_ROUTINE(kTextDatabaseForgetNameAt, TextDatabaseForgetName, guest::Thiscall);

// Releases a name this table registered with its own packed copy. Every loaded table forgets
// the record before it goes back to the registry, so no table keeps a freed record.
uint8_t TextTableReleaseName(X86Context& c, uint32_t self, uint32_t record, uint32_t unused) {
  if (record == 0) return 0;
  // Only a text inside this table's packed range, both ends included, is the table's to release.
  // Another one, such as a name that an earlier file registered, returns 0 and stays registered
  // for its owner.
  const uint32_t name = memory::Load32(record);
  if (name < UnloadTable(self).poolLow || name > UnloadTable(self).poolHigh) return 0;
  const uint32_t registry = KeyedLookupSingleton::Instance(c);
  const bool wide = memory::Ref<NameKey>(record).wide != 0;
  // Wide and narrow texts leave through different slots. This has to come first, while the record
  // still holds its text and before the memory behind it is given up.
  guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint8_t)>(
      c, UnloadSlot(registry, wide ? kSlotUnregisterWide : kSlotUnregister), registry, name, 0);
  if (const uint32_t db = core::kTextDatabaseInstance(c))
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint8_t)>(c, kTextDatabaseForgetNameAt, db, record, 0);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, UnloadSlot(registry, kSlotFreeKey), registry, record);
  return 1;
}
GUEST_ROUTINE(kTextTableReleaseNameAt, TextTableReleaseName, guest::Thiscall);

void TextTableDestruct(X86Context& c, uint32_t self) {
  CachedTextTable = 0;
  // Fields are read afresh: releasing one name clears its other uses in this table too.
  const uint32_t columns = self + offsetof(TextTable, columnNames), rows = self + offsetof(TextTable, rowNames);
  // One spelling has one record, so a column and a row of the same name share it. Releasing the
  // column also zeroes the row's word, and the row loop then skips it; without that the record
  // would be freed twice.
  for (int32_t i = 0; i < BoundedCount(columns, UnloadTable(self).columnCount); ++i)
    if (const uint32_t record = WordAt(columns, i)) TextTableReleaseName(c, self, record, 0);
  for (int32_t i = 0; i < BoundedCount(rows, UnloadTable(self).rowCount); ++i)
    if (const uint32_t record = WordAt(rows, i)) TextTableReleaseName(c, self, record, 0);
  for (int32_t i = 0; i < UnloadTable(self).cells.count; ++i) {
    // A copy, because the release zeroes the string field in place. Two cells with the same text
    // behave like shared names: the first releases the record and the second then reads zero.
    const TextCell cell = memory::Ref<TextCell>(UnloadTable(self).cells.data + sizeof(TextCell) * uint32_t(i));
    if ((cell.type == kCellString || cell.type == kCellWString) && cell.string)
      TextTableReleaseName(c, self, cell.string, 0);
  }
  if (const uint32_t name = UnloadTable(self).name) TextTableReleaseName(c, self, name, 0);
  CachedTextTable = 0;
  // The arrays go last, because until here each release walks them to clear its record.
  kUnloadCellsDestruct(c, self + offsetof(TextTable, cells));
  kUnloadWordsDestruct(c, rows);
  kUnloadWordsDestruct(c, columns);
}
GUEST_ROUTINE(kTextTableDestructAt, TextTableDestruct, guest::Thiscall);

// Removes the first table of the name: its keys leave the index (also where an entry points at
// a cell of another table of that name), its owned names are released, the object is freed.
uint8_t TextDatabaseUnloadTable(X86Context& c, uint32_t self, uint32_t name) {
  const uint32_t list = self + offsetof(TextDatabase, tables);
  int32_t found = -1;
  for (int32_t i = 0; i < memory::Ref<GrowArray>(list).count && found < 0; ++i)
    if (SameText(c, NameTextOf(UnloadTable(WordAt(list, i)).name), name)) found = i;
  if (found < 0) return 0;
  const uint32_t table = WordAt(list, found);
  {
    // Keys are removed while the names still exist, since each key is built from the table's,
    // column's and row's text. A table of 2 columns and 3 rows takes 6 removals. The inner block
    // ends the stack frame before the table is destroyed.
    guest::StackFrame frame(c);
    const uint32_t t = frame.Alloc(8), k = frame.Alloc(8), r = frame.Alloc(8), key = frame.Alloc(sizeof(CellKey));
    kCellKeyConstruct(c, key);
    const uint32_t columns = table + offsetof(TextTable, columnNames), rows = table + offsetof(TextTable, rowNames);
    for (int32_t col = 0; col < BoundedCount(columns, UnloadTable(table).columnCount); ++col) {
      for (int32_t row = 0; row < BoundedCount(rows, UnloadTable(table).rowCount); ++row) {
        kKeyedLookupSingletonLookup(c, t, NameTextOf(UnloadTable(table).name));
        kKeyedLookupSingletonLookup(c, k, NameTextOf(WordAt(columns, col)));
        kKeyedLookupSingletonLookup(c, r, NameTextOf(WordAt(rows, row)));
        kUnloadCellKeySetFromNames(c, key, t, k, r);
        kKeyedHashTableRemove(c, self + offsetof(TextDatabase, index), key);
      }
    }
  }
  // The table stays on the list while it is destroyed, because TextDatabaseForgetName reaches this
  // table's own repeated names through that list. Taking it off earlier would leave records behind
  // that have already been freed.
  TextTableDestruct(c, table);
  core::kMemFreeUncounted(c, table);
  kUnloadWordsRemoveAt(c, list, found);
  return 1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbUnloadTable), TextDatabaseUnloadTable, guest::Thiscall);

uint8_t TextDatabaseUnloadFile(X86Context& c, uint32_t self, uint32_t fileName) {
  const uint32_t list = self + offsetof(TextDatabase, tables);
  // The loop head has no step: a successful unload shortens the list and keeps the index, and a
  // pass without one moves the index on. One of the two happens each time, so the loop ends.
  for (int32_t i = 0; i < memory::Ref<GrowArray>(list).count;) {
    // The reference is good only until the unload call, which can free this object; the name is
    // read as an argument before that.
    const TextTable& table = UnloadTable(WordAt(list, i));
    // A table whose name is gone can no longer be unloaded by name; it is passed over.
    if (SameText(c, NameTextOf(table.file), fileName) &&
        guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t)>(c, UnloadSlot(self, kDbUnloadTable), self,
                                                             NameTextOf(table.name)))
      continue;
    ++i;
  }
  uint32_t registry;
  const uint32_t unregister = RegistrySlot(c, kSlotUnregister, registry);
  guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint8_t)>(c, unregister, registry, fileName, 1);
  guest::CallAt<Thiscall, void(uint32_t)>(c, UnloadSlot(registry, kSlotTrimPools), registry);
  core::kBlockPoolTrim(c, memory::Ref<TextDatabase>(self).index.pool);
  return 1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbUnloadFile), TextDatabaseUnloadFile, guest::Thiscall);

// A cell outside every table; the index takes it in front of any older entry of its key.
uint32_t TextDatabaseAddCell(X86Context& c, uint32_t self, uint32_t table, uint32_t column, uint32_t row) {
  const uint32_t t = FindOrRegisterName(c, table), k = FindOrRegisterName(c, column), r = FindOrRegisterName(c, row);
  const uint32_t cell = core::kAllocWithTag(c, sizeof(TextCell), kTextTableTag);
  // The cell lies in no table's array, so destroying a table does not reach it. It starts unset,
  // with number and string zero.
  if (cell) memory::Ref<TextCell>(cell) = TextCell{kCellUnset, 0.0f, 0};
  guest::StackFrame frame(c);
  const uint32_t key = frame.Alloc(sizeof(CellKey)), value = frame.Alloc(4);
  kCellKeyConstruct(c, key);
  kCellKeySet(c, key, NameTextOf(t), NameTextOf(k), NameTextOf(r));
  memory::Store32(value, cell);
  kTextIndexInsert(c, self + offsetof(TextDatabase, index), key, value);
  return cell;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbAddCell), TextDatabaseAddCell, guest::Thiscall);

// Registers in place what a table holds as texts; nothing is copied.
void TextDatabaseInternTable(X86Context& c, uint32_t self, uint32_t table) {
  // Before this routine the fields hold text addresses, afterwards record addresses. It must run
  // once per table: a second pass would take the records themselves for texts.
  UnloadTable(table).name = FindOrRegisterName(c, UnloadTable(table).name);
  const uint32_t columns = table + offsetof(TextTable, columnNames), rows = table + offsetof(TextTable, rowNames);
  for (const auto& [array, count] : {std::pair{columns, UnloadTable(table).columnCount}, std::pair{rows, UnloadTable(table).rowCount}}) {
    for (int32_t i = 0; i < BoundedCount(array, count); ++i) {
      const uint32_t word = memory::Ref<GrowArray>(array).data + 4 * uint32_t(i);
      memory::Store32(word, FindOrRegisterName(c, memory::Load32(word)));
    }
  }
  for (int32_t i = 0; i < UnloadTable(table).cells.count; ++i) {
    const uint32_t cell = UnloadTable(table).cells.data + sizeof(TextCell) * uint32_t(i);
    const TextCell value = memory::Ref<TextCell>(cell);
    if (value.type == kCellString) memory::Ref<TextCell>(cell).string = FindOrRegisterName(c, value.string);
    if (value.type == kCellWString) memory::Ref<TextCell>(cell).string = FindOrRegisterWideName(c, value.string);
  }
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbInternTable), TextDatabaseInternTable, guest::Thiscall);

// Gives every table's name records back to the registry. A record leaves the registry's
// tables and every table's fields before it is freed, so none is freed twice or left behind.
void TextDatabaseReleaseAllNames(X86Context& c, uint32_t self) {
  uint32_t registry;
  RegistrySlot(c, kSlotFreeKey, registry);
  auto release = [&](uint32_t record) {
    // Forgetting a record zeroes its word wherever it stands, so a name shared by three tables is
    // released at the first and skipped at the others. There is no test of the packed range here,
    // so names registered in place go back too.
    if (record == 0) return;
    const bool wide = memory::Ref<NameKey>(record).wide != 0;
    guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint8_t)>(
        c, UnloadSlot(registry, wide ? kSlotUnregisterWide : kSlotUnregister), registry, memory::Load32(record), 0);
    TextDatabaseForgetName(self, record, 0);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, UnloadSlot(registry, kSlotFreeKey), registry, record);
  };
  const uint32_t list = self + offsetof(TextDatabase, tables);
  for (int32_t i = 0; i < memory::Ref<GrowArray>(list).count; ++i) {
    const uint32_t table = WordAt(list, i);
    const uint32_t columns = table + offsetof(TextTable, columnNames), rows = table + offsetof(TextTable, rowNames);
    for (int32_t k = 0; k < BoundedCount(columns, UnloadTable(table).columnCount); ++k) release(WordAt(columns, k));
    for (int32_t k = 0; k < BoundedCount(rows, UnloadTable(table).rowCount); ++k) release(WordAt(rows, k));
    release(UnloadTable(table).name);
  }
  // The tables stay on the list with their names zeroed, so only the index is emptied, whose keys
  // were built from these names.
  kKeyedHashTableClear(c, self + offsetof(TextDatabase, index));
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbReleaseAllNames), TextDatabaseReleaseAllNames, guest::Thiscall);

void TextDatabaseReportIndex(X86Context& c, uint32_t self) { kReportPool(c, self + offsetof(TextDatabase, index)); }
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbReportIndex), TextDatabaseReportIndex, guest::Thiscall);

// The load statistics as a text overlay: headings, one line per file, a total line.
void TextDatabaseDrawLoadReport(X86Context& c, uint32_t self, float x, int32_t y) {
  kSetTextStyle(c, memory::Load32(kUnloadReportFontWord), 7, 0x7F7F7F7Fu, -1);
  guest::StackFrame frame(c);
  const uint32_t line = frame.Alloc(256);
  const int32_t left = fpu::Truncate(x);
  bool first = true;
  // The first line stands at y and each later one 18 lower, so y = 100 gives 100, 118, 136. All
  // lines share one buffer, which must be filled before each call.
  auto draw = [&] {
    if (!first) y += 18;
    first = false;
    kDrawNarrowText(c, left, y, line, 100000);
  };
  for (uint32_t i = 0; i < 3; ++i) {
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t)>(c, libs::kSprintfAddress, line, kLoadReportHeadings + 64 * i);
    draw();
  }
  int32_t seconds = 0, secondTimes = 0, size = 0, growth = 0;
  const GrowArray& stats = memory::Ref<TextDatabase>(self).loadStats;
  for (int32_t i = 0; i < stats.count; ++i) {
    const uint32_t record = stats.data + sizeof(TableLoadStats) * uint32_t(i);
    const TableLoadStats s = memory::Ref<TableLoadStats>(record);
    // The name is the record's first field, so the record's address serves as the string argument.
    // A load of 2.75 seconds, 5000 bytes and a growth of 3000 shows as 2, 4 and 2. Growth is a
    // signed change, hence the signed division.
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t)>(
        c, libs::kSprintfAddress, line, kLoadReportLineFormat, record,
        fpu::Truncate(fpu::Round(c, double(s.seconds) - s.secondTime)), int32_t(s.fileSize / 1024),
        runtime::DivideSigned(c, s.growth, 1024));
    draw();
    // Seconds are cut per file, so two files of 1.6 seconds add up to 2. Bytes are summed whole
    // and divided once: two files of 1000 bytes show 0 KB each but 1 KB in the total.
    seconds += fpu::Truncate(s.seconds);
    secondTimes += fpu::Truncate(s.secondTime);
    size += int32_t(s.fileSize);
    growth += s.growth;
  }
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t)>(c, libs::kSprintfAddress, line, kLoadReportHeadings + 64 * 3);
  draw();
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(
      c, libs::kSprintfAddress, line, kLoadReportTotalFormat, seconds - secondTimes, secondTimes, seconds,
      runtime::DivideSigned(c, size, 1024), runtime::DivideSigned(c, growth, 1024));
  draw();
  platform::kQueueStateCommand(c);
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbDrawLoadReport), TextDatabaseDrawLoadReport, guest::Thiscall);

}  // namespace script
