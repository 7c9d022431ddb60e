#include "title/script/table_files.h"

#include "title/script/keyed_lookup.h"
#include "title/script/text_index.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x1C90F, Cdecl, uint32_t()> kUnloadTextDatabase;
constexpr Entry<ArrayEntry(kWordArrayAt, kArrayDestruct), Thiscall, void(uint32_t)> kUnloadWordsDestruct;
constexpr Entry<ArrayEntry(kCellArrayAt, kArrayDestruct), Thiscall, void(uint32_t)> kUnloadCellsDestruct;

TextTable& UnloadTable(uint32_t t) { return memory::Ref<TextTable>(t); }
uint32_t UnloadSlot(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t NameTextOf(uint32_t record) { return record ? memory::Load32(record) : 0; }

uint32_t WordAt(uint32_t array, int32_t i) { return memory::Load32(memory::Ref<GrowArray>(array).data + 4 * uint32_t(i)); }
int32_t BoundedCount(uint32_t array, int32_t count) {
  const int32_t held = memory::Ref<GrowArray>(array).count;
  return count < held ? count : held;
}

}  // namespace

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
    if (markedOnly && !IsMarkedTableName(NameTextOf(UnloadTable(table).name))) continue;
    TextTableForgetName(table, record, 0);
  }
}
GUEST_ROUTINE(kTextDatabaseForgetNameAt, TextDatabaseForgetName, guest::Thiscall);

// Releases a name this table registered with its own packed copy. Every loaded table forgets
// the record before it goes back to the registry, so no table keeps a freed record.
uint8_t TextTableReleaseName(X86Context& c, uint32_t self, uint32_t record, uint32_t unused) {
  if (record == 0) return 0;
  const uint32_t name = memory::Load32(record);
  if (name < UnloadTable(self).poolLow || name > UnloadTable(self).poolHigh) return 0;
  const uint32_t registry = KeyedLookupSingleton::Instance(c);
  const bool wide = memory::Ref<NameKey>(record).wide != 0;
  guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint8_t)>(
      c, UnloadSlot(registry, wide ? kSlotUnregisterWide : kSlotUnregister), registry, name, 0);
  if (const uint32_t db = kUnloadTextDatabase(c))
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint8_t)>(c, kTextDatabaseForgetNameAt, db, record, 0);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, UnloadSlot(registry, kSlotFreeKey), registry, record);
  return 1;
}
GUEST_ROUTINE(kTextTableReleaseNameAt, TextTableReleaseName, guest::Thiscall);

void TextTableDestruct(X86Context& c, uint32_t self) {
  CachedTextTable = 0;
  // Fields are read afresh: releasing one name clears its other uses in this table too.
  const uint32_t columns = self + offsetof(TextTable, columnNames), rows = self + offsetof(TextTable, rowNames);
  for (int32_t i = 0; i < BoundedCount(columns, UnloadTable(self).columnCount); ++i)
    if (const uint32_t record = WordAt(columns, i)) TextTableReleaseName(c, self, record, 0);
  for (int32_t i = 0; i < BoundedCount(rows, UnloadTable(self).rowCount); ++i)
    if (const uint32_t record = WordAt(rows, i)) TextTableReleaseName(c, self, record, 0);
  for (int32_t i = 0; i < UnloadTable(self).cells.count; ++i) {
    const TextCell cell = memory::Ref<TextCell>(UnloadTable(self).cells.data + sizeof(TextCell) * uint32_t(i));
    if ((cell.type == kCellString || cell.type == kCellWString) && cell.string)
      TextTableReleaseName(c, self, cell.string, 0);
  }
  if (const uint32_t name = UnloadTable(self).name) TextTableReleaseName(c, self, name, 0);
  CachedTextTable = 0;
  kUnloadCellsDestruct(c, self + offsetof(TextTable, cells));
  kUnloadWordsDestruct(c, rows);
  kUnloadWordsDestruct(c, columns);
}
GUEST_ROUTINE(kTextTableDestructAt, TextTableDestruct, guest::Thiscall);

}  // namespace script
