#pragma once
// The text database's building blocks: the cell index (a keyed hash table whose key is the
// three registered name pointers of table, column and row), the growable arrays that hold
// tables, names, cells and load statistics, and the cursors that read texts out of a table
// file and copy names into its string pool.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"
#include "title/script/keyed_hash_table.h"

namespace script {

struct CellKey {
  uint32_t vtable;  // +0
  uint32_t table;   // +4   registered text pointers
  uint32_t column;  // +8
  uint32_t row;     // +12
  uint32_t hash;    // +16
};
static_assert(sizeof(CellKey) == 20);
inline constexpr uint32_t kCellNodeSize = 28;  // key, value (TextCell pointer), next

struct GrowArray {
  uint32_t vtable;     // +0
  uint32_t data;       // +4
  int32_t count;       // +8
  int32_t capacity;    // +12
  uint16_t growthStep; // +16  0: double below 1000, else add 500
  uint8_t pad[2];
};
static_assert(sizeof(GrowArray) == 20);

struct CellKeyVtable {
  uint32_t hash, equals, assign;
};
GUEST_FIXED_VALUE(CellKeyVtable, kCellKeyVtable, 12, 0x70200,
                  (CellKeyVtable{kCellKeyHashAt, kCellKeyEqualsAt, kCellKeyAssignAt}), guest::kFixedOwnEntries);
GUEST_FIXED_VALUE(uint32_t, kTextIndexVtable, 12, 0x7020C, kTextIndexDeletingDestructorAt, guest::kFixedOwnEntries);
// Buckets per unit of capacity of the text index.
// These stand in for the game's data.
GUEST_STAND_IN_VALUE(float, kTextIndexLoadFactor, 12, 0x70210, 1.25f);
// Found in the image: the one word the text index's initialisation reads, the load factor it hands
// on; TextDatabase::TextDatabase (0x44A18) builds the index by its second call (after its table
// list's), whose constructor hands the shared construction that initialisation.
GUEST_LOCATE(kTextIndexLoadFactor, 0,
             guest::WordRead(0x44A18, 1).Of(1).ThroughCall(2, 3).ThroughHandedEntry().Within(0.01, 100.0));
// The class tables of the three array classes (their deleting destructor in slot 0).
GUEST_FIXED_VALUE(uint32_t, kWordArrayVtable, 12, 0x70214, ArrayEntry(kWordArrayAt, kArrayDeletingDestructor),
                  guest::kFixedOwnEntries);
GUEST_FIXED_VALUE(uint32_t, kCellArrayVtable, 12, 0x70218, ArrayEntry(kCellArrayAt, kArrayDeletingDestructor),
                  guest::kFixedOwnEntries);
GUEST_FIXED_VALUE(uint32_t, kStatsArrayVtable, 12, 0x7021C, ArrayEntry(kStatsArrayAt, kArrayDeletingDestructor),
                  guest::kFixedOwnEntries);
GUEST_STAND_IN_TEXT(kGrowArrayTag, 12, 0x70220, "GrowArray");

// The next capacity of an array: n + step, or without a step 2n up to 999 and n + 500 beyond.
int32_t NextArrayCapacity(int32_t capacity, uint16_t step);

}  // namespace script
