/*
 * Reads a binary table file held in guest memory into text tables, indexes their cells by table,
 * column and row name, and packs the texts that are kept back into the same buffer. The loader
 * first walks a record with the bounds checker, then parses it, packs it and indexes it, before it
 * touches the next one. Reading and packing each have their own position in the buffer, and the
 * pack position must not overtake the read position. Packing turns text addresses into registered
 * names, which the index keys are built from, so a table has to be packed before its cells are
 * indexed. The loader returns how many bytes of the buffer remain in use, and leaves a statistics
 * record for the file.
 */
#include "title/script/table_files.h"

#include <optional>
#include <string>
#include <vector>

#include "host/shell/log.h"
#include "title/core/allocator.h"
#include "title/script/keyed_lookup.h"
#include "title/script/text_index.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The title's named timer (a stack object of at least 140 bytes).
constexpr uint32_t kNamedTimerSize = 140;

// The cursor argument is the guest address of a word that holds the read position, not the
// position itself; the reader moves that word past the text it returns.
constexpr Entry<kReadTableStringAt, Cdecl, uint32_t(uint32_t cursor, uint32_t sizeOut)> kTableFileReadString;
constexpr Entry<kReadTableWStringAt, Cdecl, uint32_t(uint32_t cursor)> kTableFileReadWString;
constexpr Entry<kRegisterNameAt, Cdecl, uint32_t(uint32_t text)> kTableFileRegisterName;
constexpr Entry<kRegisterPoolStringAt, Cdecl, uint32_t(uint32_t table, uint32_t pool, uint32_t text)>
    kTableFileRegisterPoolString;
constexpr Entry<kRegisterPoolWStringAt, Cdecl, uint32_t(uint32_t table, uint32_t pool, uint32_t text)>
    kTableFileRegisterPoolWString;
constexpr Entry<ArrayEntry(kWordArrayAt, kArrayConstruct), Thiscall, uint32_t(uint32_t, int32_t)> kTableFileWordsConstruct;
constexpr Entry<ArrayEntry(kWordArrayAt, kArrayReserve), Thiscall, void(uint32_t, int32_t)> kTableFileWordsReserve;
// The add entries take the guest address of the element, so a plain value must first be put in
// guest memory, as AddWordTo does.
constexpr Entry<ArrayEntry(kWordArrayAt, kArrayAdd), Thiscall, void(uint32_t, uint32_t)> kTableFileWordsAdd;
constexpr Entry<ArrayEntry(kWordArrayAt, kArrayRemoveAt), Thiscall, uint8_t(uint32_t, int32_t)> kTableFileWordsRemoveAt;
constexpr Entry<ArrayEntry(kCellArrayAt, kArrayConstruct), Thiscall, uint32_t(uint32_t, int32_t)> kTableFileCellsConstruct;
constexpr Entry<ArrayEntry(kCellArrayAt, kArrayReserve), Thiscall, void(uint32_t, int32_t)> kTableFileCellsReserve;
constexpr Entry<ArrayEntry(kCellArrayAt, kArrayAdd), Thiscall, void(uint32_t, uint32_t)> kTableFileCellsAdd;
constexpr Entry<ArrayEntry(kStatsArrayAt, kArrayAdd), Thiscall, void(uint32_t, uint32_t)> kTableFileStatsAdd;
constexpr Entry<kTextTableDestructAt, Thiscall, void(uint32_t)> kTableFileTableDestruct;

TextDatabase& LoaderDb(uint32_t self) { return memory::Ref<TextDatabase>(self); }
TextTable& LoaderTable(uint32_t t) { return memory::Ref<TextTable>(t); }
// Two loads: the object's first word is its method table, and the entry sits 4 * slot bytes into
// it.
uint32_t LoaderSlot(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// The registry's memory figure: the bytes of its tables' nodes and of its key pool.
uint32_t RegistryMemoryFigure(X86Context& c, uint32_t registry) {
  guest::StackFrame frame(c);
  const uint32_t usage = frame.Alloc(sizeof(RegistryUsage));
  const uint32_t poolOut = frame.Alloc(4);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, LoaderSlot(registry, kSlotGetMemoryUsage), registry, usage, poolOut, 0);
  uint32_t bytes = memory::Ref<RegistryUsage>(usage).bytes;
  // Without a key pool the figure is the node bytes alone.
  if (const uint32_t pool = memory::Load32(poolOut)) {
    const core::BlockPool& p = memory::Ref<core::BlockPool>(pool);
    bytes += uint32_t(p.inUse) * p.blockSize;
  }
  return bytes;
}

// Table files may come from the player's replaceable files: before a record is parsed, one
// pass checks that every count, text and cell of it lies inside the buffer.
struct TableFileBounds {
  // Exclusive: the first address after the buffer.
  uint32_t end;

  // The position after the zero of an 8-bit text at `at`, when the zero lies inside.
  std::optional<uint32_t> Text(uint32_t at) const {
    for (uint32_t p = at; p < end; ++p)
      if (memory::Load8(p) == 0) return p + 1;
    return std::nullopt;
  }
  // The same for a UTF-16 text, after its pad byte on an odd position.
  std::optional<uint32_t> WideText(uint32_t at) const {
    // The pad depends on the address, not on the offset in the record: a text at 0x1001 starts at
    // 0x1002, one at 0x1002 starts there.
    uint32_t p = at + (at & 1);
    // Both bytes of a unit must lie inside, and the subtraction cannot wrap because p < end is
    // tested first.
    for (; p < end && end - p >= 2; p += 2)
      if (memory::Load16(p) == 0) return p + 2;
    return std::nullopt;
  }
  // Compares against the room left instead of adding first, so a huge count cannot wrap round.
  // With end at 110, 8 bytes from 100 give 108, while 11 bytes give nothing.
  std::optional<uint32_t> Skip(uint32_t at, uint64_t bytes) const {
    if (at > end || bytes > end - at) return std::nullopt;
    return uint32_t(at + bytes);
  }
  // The end of the table record at `at`: name, counts, names and cell data.
  std::optional<uint32_t> Record(uint32_t at) const {
    auto p = Text(at);
    if (!p) return std::nullopt;
    auto counts = Skip(*p, 8);
    if (!counts) return std::nullopt;
    const uint32_t columns = memory::Load32(*p), rows = memory::Load32(*p + 4);
    p = counts;
    // The sum is taken in 64 bits, since two 32-bit counts could wrap to a small number. Each name
    // needs at least its zero byte, so an oversized count soon runs into the end and stops the
    // loop.
    for (uint64_t i = 0; i < uint64_t(columns) + rows && p; ++i) p = Text(*p);
    if (!p) return std::nullopt;
    const uint64_t cells = uint64_t(columns) * rows;
    // The loader keeps every cell in one array of 12-byte cells counted in 32 bits.
    if (cells > uint64_t(INT32_MAX) / sizeof(TextCell)) return std::nullopt;
    uint8_t types = 0;
    for (uint64_t i = 0; i < cells && p; ++i) {
      // One byte holds the types of four cells, two bits each from the lowest up, and stands
      // before the data of those four. The byte 0xE4 gives the types 0, 1, 2 and 3 in that order.
      if (i % 4 == 0) {
        if (*p >= end) return std::nullopt;
        types = memory::Load8(*p);
        p = *p + 1;
      }
      switch ((types >> (2 * (i % 4))) & 3) {
        case kCellNumber: p = Skip(*p, 4); break;
        case kCellString: p = Text(*p); break;
        case kCellWString: p = WideText(*p); break;
        // The remaining type has no data after the type byte, so the position stays where it is.
        default: break;
      }
    }
    return p;
  }
};

// Fills a statistics record for the file name, replacing the record of the same name.
void RecordLoadStats(X86Context& c, uint32_t self, uint32_t name, float seconds, uint32_t size, int32_t growth) {
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(sizeof(TableLoadStats));
  TableLoadStats& stats = memory::Ref<TableLoadStats>(record);
  memory::FillGuest(record, 0, sizeof(TableLoadStats));
  // The name is cut to leave room for its zero. A load without a file name keeps the empty name
  // from the fill above, so all such loads share one record.
  if (name) memory::WriteGuestCString(record, memory::ReadGuestCString(name, sizeof stats.name - 1), sizeof stats.name);
  stats.seconds = seconds;
  stats.secondTime = 0.0f;
  stats.fileSize = size;
  stats.growth = growth;
  const GrowArray& list = LoaderDb(self).loadStats;
  for (int32_t i = 0; i < list.count; ++i) {
    const uint32_t other = list.data + sizeof(TableLoadStats) * uint32_t(i);
    // Both sides are read back from their records, so names are compared as stored; two long names
    // that agree up to the cut count as the same file.
    if (memory::ReadGuestCString(other, sizeof stats.name) == memory::ReadGuestCString(record, sizeof stats.name)) {
      memory::MoveInGuest(other, record, sizeof(TableLoadStats));
      return;
    }
  }
  kTableFileStatsAdd(c, self + offsetof(TextDatabase, loadStats), record);
}

// Appends one 32-bit value to a word array by way of a temporary guest stack word, and hands the
// value back.
uint32_t AddWordTo(X86Context& c, uint32_t array, uint32_t value) {
  guest::StackFrame frame(c);
  const uint32_t element = frame.Alloc(4);
  memory::Store32(element, value);
  kTableFileWordsAdd(c, array, element);
  return value;
}

// A table that never made it into the database: nothing of it is registered, so its release
// must find no names.
void DiscardTable(X86Context& c, uint32_t table) {
  TextTable& t = LoaderTable(table);
  t.columnCount = 0;
  t.rowCount = 0;
  t.name = 0;
  kTableFileTableDestruct(c, table);
  core::kMemFreeUncounted(c, table);
}

// Takes the table off the database's list if it is the last entry. The loader calls this before
// DiscardTable, so that the list does not keep the address of freed memory.
void RemoveLastTable(uint32_t self, uint32_t table) {
  GrowArray& list = LoaderDb(self).tables;
  if (list.count > 0 && memory::Load32(list.data + 4 * uint32_t(list.count - 1)) == table) list.count -= 1;
}

}  // namespace

// Builds an empty table in memory the caller has allocated. The two numbers only size the arrays;
// the counts stay 0 until the loader has read the real ones.
uint32_t TextTableConstruct(X86Context& c, uint32_t self, int32_t columns, int32_t rows) {
  TextTable& t = LoaderTable(self);
  t.file = 0;
  t.name = 0;
  t.columnCount = 0;
  t.rowCount = 0;
  kTableFileWordsConstruct(c, self + offsetof(TextTable, columnNames), columns);
  LoaderTable(self).columnNames.growthStep = kTableNameGrowth;
  kTableFileWordsConstruct(c, self + offsetof(TextTable, rowNames), rows);
  LoaderTable(self).rowNames.growthStep = kTableNameGrowth;
  kTableFileCellsConstruct(c, self + offsetof(TextTable, cells), columns * rows);
  LoaderTable(self).cells.growthStep = kTableCellGrowth;
  // Until the loader stores the table's packed range, the limits span the whole address space.
  LoaderTable(self).poolLow = 0;
  LoaderTable(self).poolHigh = 0xFFFFFFFFu;
  return self;
}
GUEST_ROUTINE(kTextTableConstructAt, TextTableConstruct, guest::Thiscall);

// Enters one cell; a key already present keeps its older cell object, which takes the new
// value, so a reloaded table changes what the earlier cells show.
void TextDatabaseIndexCell(X86Context& c, uint32_t self, uint32_t table, uint32_t cell, uint32_t columnWord,
                           uint32_t rowWord) {
  guest::StackFrame frame(c);
  const uint32_t key = frame.Alloc(sizeof(CellKey));
  kCellKeyConstruct(c, key);
  // Each name is read through one more level: the table field and the array elements hold the
  // address of a registered entry, and the key takes that entry's first word. Before packing, the
  // same fields still point at raw text.
  kCellKeySet(c, key, memory::Load32(LoaderTable(table).name), memory::Load32(memory::Load32(columnWord)),
                       memory::Load32(memory::Load32(rowWord)));
  const uint32_t index = self + offsetof(TextDatabase, index);
  const uint32_t found = frame.Alloc(4);
  if (kKeyedHashTableFind(c, index, key, found)) {
    memory::MoveInGuest(memory::Load32(found), cell, sizeof(TextCell));
    return;
  }
  // The word that served as the lookup's output now carries the cell's address into the index.
  // Since the index refers to cells by address, the table's cell array must not be moved after
  // this.
  memory::Store32(found, cell);
  kTextIndexInsert(c, index, key, found);
}
GUEST_ROUTINE(kTextDatabaseIndexCellAt, TextDatabaseIndexCell, guest::Thiscall);

// Registers the table's names and string texts, copying the new ones to the pool; every copy
// lands no later than where its text was read, so nothing is overwritten before it is copied.
uint32_t TextDatabasePackTable(X86Context& c, uint32_t self, uint32_t table, uint32_t pool, uint32_t bytesOut) {
  guest::StackFrame frame(c);
  const uint32_t cursor = frame.Alloc(4);
  memory::Store32(cursor, pool);
  // The register calls advance the cursor by what they copy, and the field is overwritten with the
  // registered entry they return.
  LoaderTable(table).name = kTableFileRegisterPoolString(c, table, cursor, LoaderTable(table).name);
  const uint32_t at = memory::Load32(cursor);
  // The counts keep their place between the table name and the column names, as in the file. They
  // overwrite buffer bytes, so the whole record must have been parsed before packing starts.
  memory::Store32(at, uint32_t(LoaderTable(table).columnCount));
  memory::Store32(at + 4, uint32_t(LoaderTable(table).rowCount));
  memory::Store32(cursor, at + 8);
  for (const size_t field : {offsetof(TextTable, columnNames), offsetof(TextTable, rowNames)}) {
    const int32_t count = memory::Ref<GrowArray>(table + uint32_t(field)).count;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t word = memory::Ref<GrowArray>(table + uint32_t(field)).data + 4 * uint32_t(i);
      memory::Store32(word, kTableFileRegisterPoolString(c, table, cursor, memory::Load32(word)));
    }
  }
  // Number cells and empty cells take no pool space: their values already live in the cell array,
  // and the type bytes are not written again.
  for (int32_t i = 0; i < LoaderTable(table).cells.count; ++i) {
    const uint32_t cell = LoaderTable(table).cells.data + sizeof(TextCell) * uint32_t(i);
    const uint32_t type = memory::Ref<TextCell>(cell).type;
    if (type == kCellString)
      memory::Ref<TextCell>(cell).string = kTableFileRegisterPoolString(c, table, cursor, memory::Ref<TextCell>(cell).string);
    else if (type == kCellWString)
      memory::Ref<TextCell>(cell).string = kTableFileRegisterPoolWString(c, table, cursor, memory::Ref<TextCell>(cell).string);
  }
  const uint32_t end = memory::Load32(cursor);
  if (bytesOut) memory::Store32(bytesOut, end - pool);
  return end;
}
GUEST_ROUTINE(kTextDatabasePackTableAt, TextDatabasePackTable, guest::Thiscall);

uint32_t TextDatabaseLoad(X86Context& c, uint32_t self, uint32_t fileName, uint32_t data, uint32_t size) {
  const uint32_t registry = KeyedLookupSingleton::Instance(c);
  // Measured before anything is registered, so that the difference at the end is the growth this
  // load caused.
  const uint32_t memoryBefore = RegistryMemoryFigure(c, registry);
  guest::StackFrame frame(c);
  const uint32_t timer = frame.Alloc(kNamedTimerSize);
  kNamedTimerConstruct(c, timer, kTableLoadTimerFormat, fileName);
  const uint8_t cacheWasOn =
      guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, LoaderSlot(registry, kSlotUseCache), registry);
  auto setCache = [&](uint8_t on) {
    guest::CallAt<Thiscall, void(uint32_t, uint8_t)>(c, LoaderSlot(registry, kSlotSetCacheEnabled), registry, on);
  };
  // The cache stays off for the whole load; each way out puts back the state read just before.
  setCache(0);
  if (size == 0) {
    setCache(cacheWasOn);
    kNamedTimerDestroy(c, timer);
    return 0;
  }
  const std::string file = fileName ? memory::ReadGuestCString(fileName, 64) : std::string("?");
  // If the address plus the size wraps past 32 bits, the end is held at the highest address.
  const TableFileBounds bounds{data + size < data ? 0xFFFFFFFFu : data + size};
  const uint32_t cursor = frame.Alloc(4);
  const uint32_t code = frame.Alloc(4);
  const uint32_t written = frame.Alloc(4);
  const uint32_t cell = frame.Alloc(sizeof(TextCell));

  uint32_t inUse = 0;
  const auto header = bounds.Text(data);
  // The two bytes after the file name are the table count.
  if (!header || !bounds.Skip(*header, 2)) {
    log::Print(log::kError, "text: table file %s has no complete header; nothing of it is loaded", file.c_str());
  } else {
    memory::Store32(cursor, data);
    const uint32_t fileKey = kTableFileRegisterName(c, kTableFileReadString(c, cursor, 0));
    const uint32_t tableCount = memory::Load16(memory::Load32(cursor));
    memory::Store32(cursor, memory::Load32(cursor) + 2);
    // Packing begins after the table count, so the file name at the front of the buffer is not
    // overwritten.
    uint32_t pool = memory::Load32(cursor);
    uint32_t freed = 0;
    bool truncated = false;
    for (uint32_t n = 0; n < tableCount; ++n) {
      const uint32_t start = memory::Load32(cursor);
      // Checked before the table is allocated or the cursor moves; the parsing below relies on
      // this and tests no bounds itself.
      const auto recordEnd = bounds.Record(start);
      if (!recordEnd) {
        log::Print(log::kError, "text: table %u of table file %s runs past the end of the file; it and the rest are skipped",
                   n, file.c_str());
        truncated = true;
        break;
      }
      const uint32_t table = core::kAllocWithTag(c, sizeof(TextTable), kTextTableTag);
      if (table == 0) {
        log::Print(log::kError, "text: no memory for table %u of table file %s; the rest is skipped", n, file.c_str());
        truncated = true;
        break;
      }
      TextTableConstruct(c, table, kTableInitialColumns, kTableInitialRows);
      LoaderTable(table).file = fileKey;
      LoaderTable(table).name = kTableFileReadString(c, cursor, 0);
      bool skipped = false;
      // A filter result of 0 skips the table; without a filter every table is kept. A skipped
      // record is still read to its end, because that is how the cursor reaches the next one.
      if (const uint32_t filter = LoaderDb(self).filter)
        skipped = (guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t)>(c, filter, LoaderTable(table).name,
                                                                       memory::Load32(fileKey)) == 0);
      if (!skipped) AddWordTo(c, self + offsetof(TextDatabase, tables), table);
      const uint32_t columns = memory::Load32(memory::Load32(cursor));
      const uint32_t rows = memory::Load32(memory::Load32(cursor) + 4);
      memory::Store32(cursor, memory::Load32(cursor) + 8);
      LoaderTable(table).columnCount = int32_t(columns);
      // Both name arrays take their final size at once rather than growing two by two.
      if (int32_t(columns) > kTableInitialColumns)
        kTableFileWordsReserve(c, table + offsetof(TextTable, columnNames), int32_t(columns));
      if (!skipped && int32_t(rows) > kTableInitialRows)
        kTableFileWordsReserve(c, table + offsetof(TextTable, rowNames), int32_t(rows));
      for (uint32_t i = 0; i < columns; ++i)
        AddWordTo(c, table + offsetof(TextTable, columnNames), kTableFileReadString(c, cursor, 0));
      int32_t kept = 0;
      std::vector<bool> dropped(rows, false);
      for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t rowName = kTableFileReadString(c, cursor, 0);
        if (skipped) continue;
        // Reset for each row, so that a code left by an earlier row is not taken for this one's.
        memory::Store32(code, 0xFFFFFFFFu);
        const uint8_t language = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(
            c, LoaderSlot(self, kDbIsLanguageName), self, rowName, code);
        // Drops a row named after a language other than the current one; rows whose names are not
        // languages stay. The 0 holds the row's place until the cells are read, so that row
        // numbers still match the file.
        if (language && int32_t(memory::Load32(code)) != state::LanguageIndex) {
          AddWordTo(c, table + offsetof(TextTable, rowNames), 0);
          dropped[r] = true;
        } else {
          AddWordTo(c, table + offsetof(TextTable, rowNames), rowName);
          ++kept;
        }
      }
      LoaderTable(table).rowCount = int32_t(rows);
      bool noRoom = false;
      if (!skipped) {
        // Only the kept rows are counted. The request is at least 2 even when no row or column
        // remains, so a null array afterwards means that memory ran out, not that nothing was
        // asked for.
        const int32_t want = int32_t(columns) * kept + 2;
        kTableFileCellsReserve(c, table + offsetof(TextTable, cells), want);
        noRoom = LoaderTable(table).cells.data == 0;
      }
      const uint64_t cellCount = uint64_t(columns) * rows;
      uint8_t types = 0;
      for (uint64_t i = 0; i < cellCount; ++i) {
        // Read again for each cell, since the string readers move the cursor.
        uint32_t at = memory::Load32(cursor);
        if (i % 4 == 0) {
          types = memory::Load8(at);
          memory::Store32(cursor, ++at);
        }
        TextCell value{uint32_t(types >> (2 * (i % 4))) & 3, 0.0f, 0};
        if (value.type == kCellNumber) {
          value.number = memory::LoadF32(at);
          memory::Store32(cursor, at + 4);
        } else if (value.type == kCellString) {
          value.string = kTableFileReadString(c, cursor, 0);
        } else if (value.type == kCellWString) {
          value.string = kTableFileReadWString(c, cursor);
        }
        // Tested after the value has been read, so the cursor passes dropped cells too. Cells are
        // stored column by column, which makes i % rows the row; with no rows the loop does not
        // run and nothing is divided by 0.
        if (skipped || noRoom || dropped[size_t(i % rows)]) continue;
        memory::Ref<TextCell>(cell) = value;
        kTableFileCellsAdd(c, table + offsetof(TextTable, cells), cell);
      }
      const uint32_t recordLength = memory::Load32(cursor) - start;
      if (skipped || noRoom) {
        if (noRoom) {
          log::Print(log::kError, "text: no memory for the cells of table %u of table file %s; it is skipped", n,
                     file.c_str());
          RemoveLastTable(self, table);
        }
        // The whole record counts as freed and the pool position stays put, so the next kept table
        // is packed over it.
        freed += recordLength;
        DiscardTable(c, table);
        continue;
      }
      // Going from the last row down, a removal does not shift the rows still to be looked at.
      for (int32_t r = int32_t(rows) - 1; r >= 0; --r)
        if (memory::Load32(LoaderTable(table).rowNames.data + 4 * uint32_t(r)) == 0)
          kTableFileWordsRemoveAt(c, table + offsetof(TextTable, rowNames), r);
      // Must be the reduced count before packing and indexing, which both use it. With 2 columns
      // and rows a, b, c where b is dropped, cells 1 and 4 are left out and 4 remain; k = 3 then
      // gives column 3 / 2 = 1 and row 3 % 2 = 1, which is c.
      LoaderTable(table).rowCount = LoaderTable(table).rowNames.count;
      pool = TextDatabasePackTable(c, self, table, pool, written);
      const uint32_t bytes = memory::Load32(written);
      freed += recordLength - bytes;
      // The range is inclusive at both ends: packing 0x40 bytes from 0x1000 leaves the pool at
      // 0x1040 and gives 0x1000 to 0x103F.
      LoaderTable(table).poolLow = pool - bytes;
      LoaderTable(table).poolHigh = pool - 1;
      const TextTable& t = LoaderTable(table);
      // Runs after the last cell was added, when the array has its final place. A table left
      // without rows has no cells, so the division by the row count is not reached.
      for (int32_t k = 0; k < t.cells.count; ++k) {
        const TextTable& now = LoaderTable(table);
        TextDatabaseIndexCell(c, self, table, now.cells.data + sizeof(TextCell) * uint32_t(k),
                              now.columnNames.data + 4 * uint32_t(k / now.rowCount),
                              now.rowNames.data + 4 * uint32_t(k % now.rowCount));
      }
    }
    // A cut file keeps what was packed; what follows the pool is no longer referred to.
    inUse = truncated ? pool - data : size - freed;
  }
  const float seconds = float(kNamedTimerElapsed(c, timer));
  // Converted to signed, so a load after which the registry uses less memory gives a negative
  // growth.
  const int32_t growth = int32_t(RegistryMemoryFigure(c, registry) - memoryBefore);
  // Also reached when the header was incomplete, so such a file gets a record as well; only an
  // empty file leaves none.
  RecordLoadStats(c, self, fileName, seconds, size, growth);
  setCache(cacheWasOn);
  kNamedTimerDestroy(c, timer);
  return inUse;
}
GUEST_ROUTINE(kTextDatabaseLoadAt, TextDatabaseLoad, guest::Thiscall);

}  // namespace script
