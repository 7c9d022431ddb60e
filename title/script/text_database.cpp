/*
 * Answers queries on a guest-memory database of text tables, by cell names or by column and row
 * numbers. Getters by name go through CellOf and the object's vtable to the hash index, while
 * positional getters find the table and compute the cell's address; both then share the same
 * helpers to check the cell type and read the value. Names and string cells refer to records whose
 * first word is the address of the text. The table found last and the language name are cached, so
 * some queries also write state. CreateTextSingletons sets up the keyed lookup before the
 * database.
 */
#include "title/script/text_database.h"

#include "host/runtime/game_data.h"
#include "title/libs/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/state/game_state.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Typed handles for calling guest routines by address. The word array pair serves the tables list
// and the stats array pair serves loadStats.
constexpr Entry<kKeyedLookupCreateAt, Cdecl, void()> kDbKeyedLookupCreate;
constexpr Entry<kTextIndexConstructAt, Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)> kDbIndexConstruct;
constexpr Entry<kTextIndexDestroyAt, Thiscall, void(uint32_t)> kDbIndexDestroy;
constexpr Entry<ArrayEntry(kWordArrayAt, kArrayConstruct), Thiscall, uint32_t(uint32_t, int32_t)> kDbWordArrayConstruct;
constexpr Entry<ArrayEntry(kWordArrayAt, kArrayDestruct), Thiscall, void(uint32_t)> kDbWordArrayDestruct;
constexpr Entry<ArrayEntry(kStatsArrayAt, kArrayConstruct), Thiscall, uint32_t(uint32_t, int32_t)> kDbStatsArrayConstruct;
constexpr Entry<ArrayEntry(kStatsArrayAt, kArrayDestruct), Thiscall, void(uint32_t)> kDbStatsArrayDestruct;

TextDatabase& DatabaseAt(uint32_t self) { return memory::Ref<TextDatabase>(self); }
TextTable& TextTableAt(uint32_t t) { return memory::Ref<TextTable>(t); }
// The index is embedded in the database, so this address is the object pointer its own routines
// expect.
uint32_t IndexOf(uint32_t self) { return self + offsetof(TextDatabase, index); }
// The object's first word is its vtable and entries are 4 bytes wide, so slot 4 is read at vtable
// + 16.
uint32_t Slot(uint32_t self, uint32_t slot) { return memory::Load32(memory::Load32(self) + 4 * slot); }

void NoteMissingCell(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r);

// The cell of (t, c, r) through the database's slot 4, as the typed getters ask for it.
uint32_t CellOf(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r) {
  // Going through the vtable lets an object with another slot entry answer in its own way. The
  // trailing 1 fills a parameter that TextDatabaseFindCell ignores.
  const uint32_t cell = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, Slot(self, kDbFindCell), self, t, col, r, 1);
  // This is diagnostic only: the caller still gets 0 and falls back to its own default.
  if (cell == 0) NoteMissingCell(c, self, t, col, r);
  return cell;
}
// Positions carry no names, so nothing is reported here, and the range rules of TextDatabaseCellAt
// apply unchanged.
uint32_t CellAtOf(X86Context& c, uint32_t self, uint32_t t, int32_t col, int32_t r) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t)>(
      c, Slot(self, kDbCellAt), self, t, col, r, 1);
}

// The cell key of three NameKeys on the guest stack: their first words.
uint32_t StackCellKey(guest::StackFrame& frame, uint32_t t, uint32_t col, uint32_t r) {
  // The key must lie in guest memory because the index lookup takes its address. It belongs to the
  // caller's frame, which therefore has to outlive the lookup.
  const uint32_t key = frame.Alloc(sizeof(CellKey));
  CellKey& k = memory::Ref<CellKey>(key);
  k.vtable = kCellKeyVtable.kAddress;
  k.table = memory::Load32(t);
  k.column = memory::Load32(col);
  k.row = memory::Load32(r);
  // The sum wraps at 32 bits; 8261505 is 65599 squared modulo 2^32, so this equals (table * 65599
  // + column) * 65599 + row. Words 1, 2, 3 give 8261505 + 131198 + 3 = 8392706. The words are text
  // addresses, not letters, so equal spelling at another address gives a different key.
  k.hash = k.table * 8261505u + k.column * 65599u + k.row;
  return key;
}

// Truncation toward zero; out of range gives the integer-indefinite value.
int32_t CellInt(float v) {
  // The comparison runs in double, where both bounds are exact. Writing it as a negated range test
  // also catches NaN, which fails both comparisons; 2.9 gives 2, -2.9 gives -2 and 3e9 gives
  // INT32_MIN.
  if (!(double(v) > -2147483649.0 && double(v) < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// A missing cell and a cell of another type both yield the default, so callers that must tell them
// from a stored number need TextDatabaseTryGetFloat.
float FloatOfCell(uint32_t cell) {
  if (cell && memory::Ref<TextCell>(cell).type == kCellNumber) return memory::Ref<TextCell>(cell).number;
  return kTextDefaultFloat();
}
// Same rule as FloatOfCell, but the fallback is 0.
int32_t IntOfCell(uint32_t cell) {
  if (cell && memory::Ref<TextCell>(cell).type == kCellNumber) return CellInt(memory::Ref<TextCell>(cell).number);
  return 0;
}
// The text of a string cell of the type: the registered record's first word.
uint32_t TextOfCell(uint32_t cell, uint32_t type) {
  // The type must match exactly: a narrow text is not converted for a wide request, nor the
  // reverse.
  if (!cell || memory::Ref<TextCell>(cell).type != type) return 0;
  const uint32_t record = memory::Ref<TextCell>(cell).string;
  return record ? memory::Load32(record) : 0;
}
bool CellHasType(uint32_t cell, uint32_t type) { return cell && memory::Ref<TextCell>(cell).type == type; }

// Does no range check; the callers compare the index with the table's count first.
uint32_t NameAt(const GrowArray& names, int32_t index) { return memory::Load32(names.data + 4 * uint32_t(index)); }

// The first index of a name in a name array by stricmp of the registered texts, or -1.
int32_t IndexOfName(X86Context& c, const GrowArray& names, int32_t count, uint32_t key) {
  // Scanning upward makes the lowest index win among duplicate names. Entries without a record are
  // skipped but still take up an index.
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t record = memory::Load32(names.data + 4 * uint32_t(i));
    if (record && crt::kStricmp(c, memory::Load32(record), memory::Load32(key)) == 0) return i;
  }
  return -1;
}
uint32_t FindTableOf(X86Context& c, uint32_t self, uint32_t key) {
  // Calls the routine by its guest address, so a hit may also change CachedTextTable.
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, kTextDatabaseFindTableAt, self, key);
}

// A getter found no cell: when a name it was given stands in for the game's own, say which of
// them the database lacks (the table, else its column or row). Looks only; the table cache stays.
void NoteMissingCell(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r) {
  const uint32_t tableName = memory::Load32(t), columnName = memory::Load32(col), rowName = memory::Load32(r);
  // Ordinary misses end here, before any scan, when none of the three names is one the runtime
  // marks as unlocated.
  if (!guest::IsUnlocatedData(tableName) && !guest::IsUnlocatedData(columnName) && !guest::IsUnlocatedData(rowName))
    return;
  const GrowArray& tables = DatabaseAt(self).tables;
  uint32_t table = 0;
  // The scan repeats the newest-first order of TextDatabaseFindTable, so the names are checked
  // against the table that search would pick when its cache does not answer.
  for (int32_t i = tables.count - 1; i >= 0 && table == 0; --i) {
    const uint32_t candidate = memory::Load32(tables.data + 4 * uint32_t(i));
    if (TextTableAt(candidate).name &&
        crt::kStricmp(c, memory::Load32(TextTableAt(candidate).name), tableName) == 0)
      table = candidate;
  }
  // Without a table there are no columns or rows to check, so the report ends with the table name.
  if (table == 0) return guest::NoteStandInNotFound(tableName, "the text database's tables");
  const std::string where = "text table \"" + memory::ReadGuestCString(tableName, 64) + "\"";
  const TextTable& found = TextTableAt(table);
  // Column and row are tested independently: both may be reported, or neither when the two names
  // exist but the index has no such cell.
  if (IndexOfName(c, found.columnNames, found.columnCount, col) < 0)
    guest::NoteStandInNotFound(columnName, ("the columns of " + where).c_str());
  if (IndexOfName(c, found.rowNames, found.rowCount, r) < 0)
    guest::NoteStandInNotFound(rowName, ("the rows of " + where).c_str());
}

}  // namespace

void TextDatabase::Create(X86Context& c) {
  const uint32_t object = core::kAllocWithTag(c, sizeof(TextDatabase), kTextDatabaseTag);
  // A failed allocation leaves the global pointer at 0, and Construct is not run on it.
  state::TextDatabasePointer = object ? Construct(c, object) : 0;
}
GUEST_ROUTINE(kTextDatabaseCreateAt, TextDatabase::Create, guest::Cdecl);

uint32_t TextDatabase::Construct(X86Context& c, uint32_t self) {
  // The base vtable goes in first and the database's own replaces it before the members are
  // constructed, in the order of C++ base and derived construction.
  DatabaseAt(self).vtable = kTextStoreBaseVtable.kAddress;
  DatabaseAt(self).vtable = kTextDatabaseVtable.kAddress;
  kDbWordArrayConstruct(c, self + offsetof(TextDatabase, tables), kTableListCapacity);
  kDbIndexConstruct(c, IndexOf(self), kTextIndexCapacity, kTextIndexName);
  // Together with a name of 0 this is the empty language cache. TextDatabaseGetLanguageName(-1)
  // matches it and returns 0 without reading the language table.
  DatabaseAt(self).languageCode = -1;
  DatabaseAt(self).languageName = 0;
  kDbStatsArrayConstruct(c, self + offsetof(TextDatabase, loadStats), kTableListCapacity);
  DatabaseAt(self).filter = 0;
  return self;
}
GUEST_ROUTINE(kTextDatabaseConstructAt, TextDatabase::Construct, guest::Thiscall);

void CreateTextSingletons(X86Context& c) {
  kDbKeyedLookupCreate(c);
  TextDatabase::Create(c);
}
GUEST_ROUTINE(kCreateTextSingletonsAt, CreateTextSingletons, guest::Cdecl);

uint32_t TextStoreBaseDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kTextStoreBaseVtable.kAddress);
  // Bit 0 decides whether the memory is released: flags 1 or 3 free it, 0 or 2 leave it to the
  // caller. The returned address must not be dereferenced after a free.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kTextStoreBaseDeletingDestructorAt, TextStoreBaseDeletingDestructor, guest::Thiscall);

uint32_t TextDatabaseDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // Members are destroyed in the reverse of their construction order, and the base step runs last
  // because it may free the memory they live in.
  kDbStatsArrayDestruct(c, self + offsetof(TextDatabase, loadStats));
  kDbIndexDestroy(c, IndexOf(self));
  kDbWordArrayDestruct(c, self + offsetof(TextDatabase, tables));
  return TextStoreBaseDeletingDestructor(c, self, flags);
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbDeletingDestructor), TextDatabaseDeletingDestructor, guest::Thiscall);

void TextDatabaseSetTableFilter(uint32_t self, uint32_t filter) { DatabaseAt(self).filter = filter; }
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbSetTableFilter), TextDatabaseSetTableFilter, guest::Thiscall);

// The last table found is kept; otherwise the newest table of the name answers.
uint32_t TextDatabaseFindTable(X86Context& c, uint32_t self, uint32_t key) {
  const uint32_t cached = CachedTextTable;
  // The cached table is used only if its name still matches the key, ignoring case. This test
  // comes before the list is consulted, so repeated queries on one table cost a single comparison.
  if (cached && TextTableAt(cached).name &&
      crt::kStricmp(c, memory::Load32(TextTableAt(cached).name), memory::Load32(key)) == 0)
    return cached;
  const GrowArray& tables = DatabaseAt(self).tables;
  // Later entries hide earlier ones: if indices 0 and 2 bear the same name, 2 is returned.
  for (int32_t i = tables.count - 1; i >= 0; --i) {
    const uint32_t t = memory::Load32(tables.data + 4 * uint32_t(i));
    if (TextTableAt(t).name && crt::kStricmp(c, memory::Load32(TextTableAt(t).name), memory::Load32(key)) == 0) {
      CachedTextTable = t;
      return t;
    }
  }
  // A miss leaves the cache as it was, so the previous table stays quick to find.
  return 0;
}
GUEST_ROUTINE(kTextDatabaseFindTableAt, TextDatabaseFindTable, guest::Thiscall);

uint32_t TextDatabaseFindCell(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r, uint32_t unused) {
  guest::StackFrame frame(c);
  const uint32_t key = StackCellKey(frame, t, col, r);
  const uint32_t out = frame.Alloc(4);
  // The output word is read only after a successful find. The match rests on the key built from
  // text addresses, unlike the table search, which compares letters.
  return kKeyedHashTableFind(c, IndexOf(self), key, out) ? memory::Load32(out) : 0;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbFindCell), TextDatabaseFindCell, guest::Thiscall);

uint8_t TextDatabaseTryGetFloat(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r, uint32_t out) {
  const uint32_t cell = CellOf(c, self, t, col, r);
  // On failure out is left untouched, so a caller can preset its own default there.
  if (!CellHasType(cell, kCellNumber)) return 0;
  memory::StoreF32(out, FloatOfCell(cell));
  return 1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbTryGetFloat), TextDatabaseTryGetFloat, guest::Thiscall);

uint8_t TextDatabaseTryGetInt(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r, uint32_t out) {
  const uint32_t cell = CellOf(c, self, t, col, r);
  if (!CellHasType(cell, kCellNumber)) return 0;
  // The stored float is truncated, so a cell holding 7.8 succeeds with 7.
  memory::Store32(out, uint32_t(IntOfCell(cell)));
  return 1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbTryGetInt), TextDatabaseTryGetInt, guest::Thiscall);

uint8_t TextDatabaseTryGetString(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r, uint32_t out) {
  const uint32_t cell = CellOf(c, self, t, col, r);
  if (!CellHasType(cell, kCellString)) return 0;
  // Success here means that the type matches: a string cell without a record still returns 1 and
  // stores 0.
  memory::Store32(out, TextOfCell(cell, kCellString));
  return 1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbTryGetString), TextDatabaseTryGetString, guest::Thiscall);

uint8_t TextDatabaseTryGetWString(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r, uint32_t out) {
  const uint32_t cell = CellOf(c, self, t, col, r);
  if (!CellHasType(cell, kCellWString)) return 0;
  memory::Store32(out, TextOfCell(cell, kCellWString));
  return 1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbTryGetWString), TextDatabaseTryGetWString, guest::Thiscall);

float TextDatabaseGetFloat(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r) {
  return FloatOfCell(CellOf(c, self, t, col, r));
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetFloat), TextDatabaseGetFloat, guest::Thiscall);

int32_t TextDatabaseGetInt(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r) {
  return IntOfCell(CellOf(c, self, t, col, r));
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetInt), TextDatabaseGetInt, guest::Thiscall);

uint32_t TextDatabaseGetString(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r) {
  // The result is the address of the record's text, not a copy; 0 stands for a missing cell, a
  // cell of another type or one without a record.
  return TextOfCell(CellOf(c, self, t, col, r), kCellString);
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetString), TextDatabaseGetString, guest::Thiscall);

uint32_t TextDatabaseGetWString(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r) {
  return TextOfCell(CellOf(c, self, t, col, r), kCellWString);
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetWString), TextDatabaseGetWString, guest::Thiscall);

uint8_t TextDatabaseHasValue(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r) {
  const uint32_t cell = CellOf(c, self, t, col, r);
  // A cell that exists but is empty counts as having no value; TextDatabaseHasKey does not make
  // this distinction.
  return cell && memory::Ref<TextCell>(cell).type != kCellEmpty;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbHasValue), TextDatabaseHasValue, guest::Thiscall);

uint8_t TextDatabaseHasKey(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r) {
  guest::StackFrame frame(c);
  const uint32_t key = StackCellKey(frame, t, col, r);
  // Asks the index directly, so neither the find-cell slot nor the missing-name report is
  // involved. The extra word receives the found value, which is not needed here.
  return kKeyedHashTableFind(c, IndexOf(self), key, frame.Alloc(4));
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbHasKey), TextDatabaseHasKey, guest::Thiscall);

uint8_t TextDatabaseHasTable(X86Context& c, uint32_t self, uint32_t t) { return FindTableOf(c, self, t) != 0; }
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbHasTable), TextDatabaseHasTable, guest::Thiscall);

int32_t TextDatabaseColumnIndex(X86Context& c, uint32_t self, uint32_t t, uint32_t name) {
  const uint32_t table = FindTableOf(c, self, t);
  // -1 covers both an unknown table and an unknown column; TextDatabaseHasTable tells the two
  // apart.
  return table ? IndexOfName(c, TextTableAt(table).columnNames, TextTableAt(table).columnCount, name) : -1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbColumnIndex), TextDatabaseColumnIndex, guest::Thiscall);

int32_t TextDatabaseRowIndex(X86Context& c, uint32_t self, uint32_t t, uint32_t name) {
  const uint32_t table = FindTableOf(c, self, t);
  return table ? IndexOfName(c, TextTableAt(table).rowNames, TextTableAt(table).rowCount, name) : -1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbRowIndex), TextDatabaseRowIndex, guest::Thiscall);

uint8_t TextDatabaseHasColumn(X86Context& c, uint32_t self, uint32_t t, uint32_t name) {
  // Calls the function itself, not the object's slot, so replacing the column index slot does not
  // affect this answer.
  return TextDatabaseColumnIndex(c, self, t, name) >= 0;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbHasColumn), TextDatabaseHasColumn, guest::Thiscall);

uint8_t TextDatabaseHasRow(X86Context& c, uint32_t self, uint32_t t, uint32_t name) {
  return TextDatabaseRowIndex(c, self, t, name) >= 0;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbHasRow), TextDatabaseHasRow, guest::Thiscall);

int32_t TextDatabaseColumnCount(X86Context& c, uint32_t self, uint32_t t) {
  const uint32_t table = FindTableOf(c, self, t);
  // -1 marks an unknown table, whereas 0 is a table without columns; a caller looping from 0 up to
  // the count does nothing in either case.
  return table ? TextTableAt(table).columnCount : -1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbColumnCount), TextDatabaseColumnCount, guest::Thiscall);

int32_t TextDatabaseRowCount(X86Context& c, uint32_t self, uint32_t t) {
  const uint32_t table = FindTableOf(c, self, t);
  return table ? TextTableAt(table).rowCount : -1;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbRowCount), TextDatabaseRowCount, guest::Thiscall);

uint32_t TextDatabaseColumnName(X86Context& c, uint32_t self, uint32_t t, int32_t index) {
  const uint32_t table = FindTableOf(c, self, t);
  // Valid indices run from 0 to columnCount - 1. The table test must come first, because the count
  // is read from the table.
  if (!table || index < 0 || index >= TextTableAt(table).columnCount) return 0;
  const uint32_t record = NameAt(TextTableAt(table).columnNames, index);
  return record ? memory::Load32(record) : 0;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbColumnName), TextDatabaseColumnName, guest::Thiscall);

uint32_t TextDatabaseRowName(X86Context& c, uint32_t self, uint32_t t, int32_t index) {
  const uint32_t table = FindTableOf(c, self, t);
  if (!table || index < 0 || index >= TextTableAt(table).rowCount) return 0;
  const uint32_t record = NameAt(TextTableAt(table).rowNames, index);
  return record ? memory::Load32(record) : 0;
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbRowName), TextDatabaseRowName, guest::Thiscall);

// Trusts its arguments: callers pass a loaded table and indices inside its counts.
uint32_t TextDatabaseCellAt(X86Context& c, uint32_t self, uint32_t t, int32_t col, int32_t r, uint32_t unused) {
  const TextTable& table = TextTableAt(FindTableOf(c, self, t));
  // Cells are 12 bytes each and stored column by column, so the row count is the stride. With 3
  // rows, column 2 and row 1 give cell 2 * 3 + 1 = 7, at byte offset 84.
  return table.cells.data + 12 * uint32_t(col * table.rowCount + r);
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbCellAt), TextDatabaseCellAt, guest::Thiscall);

float TextDatabaseGetFloatAt(X86Context& c, uint32_t self, uint32_t t, int32_t col, int32_t r) {
  // The position is not checked, but the type is: a cell that holds no number gives the default
  // float.
  return FloatOfCell(CellAtOf(c, self, t, col, r));
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetFloatAt), TextDatabaseGetFloatAt, guest::Thiscall);

int32_t TextDatabaseGetIntAt(X86Context& c, uint32_t self, uint32_t t, int32_t col, int32_t r) {
  return IntOfCell(CellAtOf(c, self, t, col, r));
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetIntAt), TextDatabaseGetIntAt, guest::Thiscall);

uint32_t TextDatabaseGetStringAt(X86Context& c, uint32_t self, uint32_t t, int32_t col, int32_t r) {
  return TextOfCell(CellAtOf(c, self, t, col, r), kCellString);
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetStringAt), TextDatabaseGetStringAt, guest::Thiscall);

uint32_t TextDatabaseGetWStringAt(X86Context& c, uint32_t self, uint32_t t, int32_t col, int32_t r) {
  return TextOfCell(CellAtOf(c, self, t, col, r), kCellWString);
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetWStringAt), TextDatabaseGetWStringAt, guest::Thiscall);

// A cell as a narrow text: numbers formatted (whole numbers without decimals), 8-bit texts as
// they are, UTF-16 texts cut to their low bytes; the buffer is shared by all calls.
uint32_t TextDatabaseGetCellText(X86Context& c, uint32_t self, uint32_t t, uint32_t col, uint32_t r,
                                 uint32_t typeOut) {
  const uint32_t cell = CellOf(c, self, t, col, r);
  if (!cell) {
    // The type code is what marks a missing cell, since the returned buffer address is the same as
    // for a formatted number.
    if (typeOut) memory::Store32(typeOut, kCellUnset);
    return CellTextBuffer;
  }
  const TextCell value = memory::Ref<TextCell>(cell);
  if (typeOut) memory::Store32(typeOut, value.type);
  switch (value.type) {
    case kCellEmpty:
      memory::Store8(CellTextBuffer, 0);
      return CellTextBuffer;
    case kCellNumber: {
      const int32_t n = CellInt(value.number);
      // A round trip through int32_t detects whole numbers: 3.0 gives 3 and matches, 2.5 gives 2
      // and does not. Values out of range become INT32_MIN and so take the float format, as does
      // NaN.
      if (float(n) == value.number)
        guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, CellTextBuffer,
                                                                   kCellIntegerFormat, n);
      else
        guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, double)>(c, libs::kSprintfAddress, CellTextBuffer,
                                                                  kCellFloatFormat, double(value.number));
      return CellTextBuffer;
    }
    case kCellString:
      // This returns the registered text itself, not the shared buffer, so the result must be
      // treated as read-only; a cell without a record gives 0.
      return value.string ? memory::Load32(value.string) : 0;
    case kCellWString: {
      const uint32_t text = value.string ? memory::Load32(value.string) : 0;
      uint32_t n = 0;
      // At most 64 units are copied, so with the terminator the buffer needs 65 bytes. A missing
      // text skips the loop and yields an empty string, not 0.
      for (; text && n < 64; ++n) {
        const uint16_t u = memory::Load16(text + 2 * n);
        if (u == 0) break;
        // Keeping the low byte is exact up to U+00FF; above that it loses information, so 0x0141
        // becomes 0x41, the letter A.
        memory::Store8(CellTextBuffer + n, uint8_t(u));
      }
      memory::Store8(CellTextBuffer + n, 0);
      return CellTextBuffer;
    }
    default:
      return 0;
  }
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetCellText), TextDatabaseGetCellText, guest::Thiscall);

uint8_t TextDatabaseIsLanguageName(X86Context& c, uint32_t self, uint32_t name, uint32_t codeOut) {
  for (uint32_t e = kLanguageTable.kAddress;; e += sizeof(LanguageEntry)) {
    const LanguageEntry entry = memory::Ref<LanguageEntry>(e);
    // An entry with name 0 ends the table. This test has to precede the comparison, which would
    // otherwise be given that zero as a text; codeOut stays unwritten on a miss.
    if (entry.name == 0) return 0;
    if (crt::kStricmp(c, entry.name, name) == 0) {
      if (codeOut) memory::Store32(codeOut, uint32_t(entry.code));
      return 1;
    }
  }
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbIsLanguageName), TextDatabaseIsLanguageName, guest::Thiscall);

// Every caller passes the title language; the entry is looked up for it, not for the argument.
uint32_t TextDatabaseGetLanguageName(uint32_t self, int32_t code) {
  // A hit on the cached code skips the scan of the table.
  if (code == DatabaseAt(self).languageCode) return DatabaseAt(self).languageName;
  const int32_t language = state::LanguageIndex;
  for (uint32_t e = kLanguageTable.kAddress;; e += sizeof(LanguageEntry)) {
    const LanguageEntry entry = memory::Ref<LanguageEntry>(e);
    // Reaching the end leaves the cached pair unchanged, so the next call scans again.
    if (entry.name == 0) return 0;
    if (entry.code == language) {
      // The code stored is the entry's, equal to the title language, so later calls hit the cache
      // when they pass that value. Code and name must be set together, as the check above returns
      // the name on the strength of the code.
      DatabaseAt(self).languageCode = entry.code;
      DatabaseAt(self).languageName = entry.name;
      return entry.name;
    }
  }
}
GUEST_ROUTINE(TextDatabaseSlotEntry(kDbGetLanguageName), TextDatabaseGetLanguageName, guest::Thiscall);

}  // namespace script
