#pragma once
// Routines and data of the script, text and string subsystem that no known image address
// locates: routines at unlocated title entries, data in the runtime's unlocated block.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"

namespace script {

// Screen scaling.
inline constexpr uint32_t kSetScreenScaleModeAt = dispatch::TitleEntry(12, 0x600);
inline constexpr uint32_t kScreenWidthScaledAt = dispatch::TitleEntry(12, 0x601);

GUEST_UNLOCATED_GLOBAL(uint8_t, ScreenScaleMode, 12, 0x60000, 0);
// Unit scales of the two modes: the front end lays its screens out in 640 x 480 units, and
// in 1280 x 720 units once it switches to the second mode.
GUEST_UNLOCATED_VALUE(float, kUnitScaleX0, 12, 0x68000, 1.0f / 640.0f);
GUEST_UNLOCATED_VALUE(float, kUnitScaleX1, 12, 0x68004, 1.0f / 1280.0f);
GUEST_UNLOCATED_VALUE(float, kUnitScaleY0, 12, 0x68008, 1.0f / 480.0f);
GUEST_UNLOCATED_VALUE(float, kUnitScaleY1, 12, 0x6800C, 1.0f / 720.0f);
GUEST_UNLOCATED_VALUE(float, kScreenRoundingOffset, 12, 0x68010, 0.5f);
GUEST_UNLOCATED_VALUE(float, kScreenRoundingSign, 12, 0x68014, 0.0f);

}  // namespace script

namespace script {

// Keyed hash tables: the key classes' operations and the tables' routines.
inline constexpr uint32_t kIntKeyHashAt = dispatch::TitleEntry(12, 0x700);
inline constexpr uint32_t kIntKeyEqualsAt = dispatch::TitleEntry(12, 0x701);
inline constexpr uint32_t kStringKeyHashAt = dispatch::TitleEntry(12, 0x702);
inline constexpr uint32_t kStringKeyEqualsAt = dispatch::TitleEntry(12, 0x703);
inline constexpr uint32_t kWideStringKeyHashAt = dispatch::TitleEntry(12, 0x704);
inline constexpr uint32_t kWideStringKeyEqualsAt = dispatch::TitleEntry(12, 0x705);
inline constexpr uint32_t kHashKeyAssignAt = dispatch::TitleEntry(12, 0x706);
inline constexpr uint32_t kIntKeyDeletingDestructorAt = dispatch::TitleEntry(12, 0x707);
inline constexpr uint32_t kStringKeyDeletingDestructorAt = dispatch::TitleEntry(12, 0x708);
inline constexpr uint32_t kWideStringKeyDeletingDestructorAt = dispatch::TitleEntry(12, 0x709);
// Per instantiation, in the order 8-bit name, UTF-16 name, address (IntKey).
inline constexpr uint32_t kStringTableConstructAt = dispatch::TitleEntry(12, 0x710);
inline constexpr uint32_t kWideTableConstructAt = dispatch::TitleEntry(12, 0x711);
inline constexpr uint32_t kIntTableConstructAt = dispatch::TitleEntry(12, 0x712);
inline constexpr uint32_t kStringTableInitAt = dispatch::TitleEntry(12, 0x713);
inline constexpr uint32_t kWideTableInitAt = dispatch::TitleEntry(12, 0x714);
inline constexpr uint32_t kIntTableInitAt = dispatch::TitleEntry(12, 0x715);
inline constexpr uint32_t kStringTableInsertAt = dispatch::TitleEntry(12, 0x716);
inline constexpr uint32_t kWideTableInsertAt = dispatch::TitleEntry(12, 0x717);
inline constexpr uint32_t kIntTableInsertAt = dispatch::TitleEntry(12, 0x718);
inline constexpr uint32_t kStringTableDestroyAt = dispatch::TitleEntry(12, 0x719);
inline constexpr uint32_t kWideTableDestroyAt = dispatch::TitleEntry(12, 0x71A);
inline constexpr uint32_t kIntTableDestroyAt = dispatch::TitleEntry(12, 0x71B);
inline constexpr uint32_t kStringTableDeletingDestructorAt = dispatch::TitleEntry(12, 0x71C);
inline constexpr uint32_t kWideTableDeletingDestructorAt = dispatch::TitleEntry(12, 0x71D);
inline constexpr uint32_t kIntTableDeletingDestructorAt = dispatch::TitleEntry(12, 0x71E);
// Shared by every instantiation.
inline constexpr uint32_t kHashTableFindAt = dispatch::TitleEntry(12, 0x720);
inline constexpr uint32_t kHashTableRemoveAt = dispatch::TitleEntry(12, 0x721);
inline constexpr uint32_t kHashTableRemoveByValueAt = dispatch::TitleEntry(12, 0x722);
inline constexpr uint32_t kHashTableForEachAt = dispatch::TitleEntry(12, 0x723);
inline constexpr uint32_t kHashTableClearAt = dispatch::TitleEntry(12, 0x724);
inline constexpr uint32_t kHashTableReportPoolAt = dispatch::TitleEntry(12, 0x725);

}  // namespace script

namespace script {

// The name registry: its creation, construction, the destructor's walk callback, and its
// virtual operations at 0x740 + slot (slot 3, the text lookup, stands at its own address).
inline constexpr uint32_t kKeyFreeCallbackAt = dispatch::TitleEntry(12, 0x73D);
inline constexpr uint32_t kKeyedLookupCreateAt = dispatch::TitleEntry(12, 0x73E);
inline constexpr uint32_t kKeyedLookupConstructAt = dispatch::TitleEntry(12, 0x73F);
inline constexpr uint32_t KeyedLookupSlotEntry(uint32_t slot) { return dispatch::TitleEntry(12, 0x740 + slot); }
inline constexpr uint32_t kKeyedLookupSlotCount = 27;

}  // namespace script

namespace script {

// The text index's cell key and its table instantiation.
inline constexpr uint32_t kCellKeyConstructAt = dispatch::TitleEntry(12, 0x760);
inline constexpr uint32_t kCellKeySetAt = dispatch::TitleEntry(12, 0x761);
inline constexpr uint32_t kCellKeySetFromNamesAt = dispatch::TitleEntry(12, 0x762);
inline constexpr uint32_t kCellKeyAssignAt = dispatch::TitleEntry(12, 0x763);
inline constexpr uint32_t kCellKeyHashAt = dispatch::TitleEntry(12, 0x764);
inline constexpr uint32_t kCellKeyEqualsAt = dispatch::TitleEntry(12, 0x765);
inline constexpr uint32_t kTextIndexConstructAt = dispatch::TitleEntry(12, 0x768);
inline constexpr uint32_t kTextIndexInitAt = dispatch::TitleEntry(12, 0x769);
inline constexpr uint32_t kTextIndexInsertAt = dispatch::TitleEntry(12, 0x76A);
inline constexpr uint32_t kTextIndexDestroyAt = dispatch::TitleEntry(12, 0x76B);
inline constexpr uint32_t kTextIndexDeletingDestructorAt = dispatch::TitleEntry(12, 0x76C);
// Growable arrays, one class per element size: 32-bit words (name arrays and the table
// list), 12-byte cells, 48-byte load statistics. Routines at base + 0..6: construct, reserve,
// grow, add, remove at (words only), destruct, deleting destructor.
inline constexpr uint32_t kWordArrayAt = dispatch::TitleEntry(12, 0x770);
inline constexpr uint32_t kCellArrayAt = dispatch::TitleEntry(12, 0x778);
inline constexpr uint32_t kStatsArrayAt = dispatch::TitleEntry(12, 0x780);
enum GrowArrayRoutine : uint32_t {
  kArrayConstruct = 0, kArrayReserve = 1, kArrayGrow = 2, kArrayAdd = 3, kArrayRemoveAt = 4,
  kArrayDestruct = 5, kArrayDeletingDestructor = 6,
};
inline constexpr uint32_t ArrayEntry(uint32_t base, uint32_t routine) { return base + 4 * routine; }
// Table-file cursors and pooled names.
inline constexpr uint32_t kReadTableStringAt = dispatch::TitleEntry(12, 0x788);
inline constexpr uint32_t kReadTableWStringAt = dispatch::TitleEntry(12, 0x789);
inline constexpr uint32_t kWriteTableStringAt = dispatch::TitleEntry(12, 0x78A);
inline constexpr uint32_t kWriteTableWStringAt = dispatch::TitleEntry(12, 0x78B);
inline constexpr uint32_t kRegisterNameAt = dispatch::TitleEntry(12, 0x78C);
inline constexpr uint32_t kRegisterPoolStringAt = dispatch::TitleEntry(12, 0x78D);
inline constexpr uint32_t kRegisterPoolWStringAt = dispatch::TitleEntry(12, 0x78E);

}  // namespace script

namespace script {

// The text database: its operations of slot s stand at 0x790 + s, except those the image
// locates (Load 0x44D79, IsLanguageName 0x446E0, GetLanguageName 0x44695).
inline constexpr uint32_t kTextDatabaseSlotCount = 38;
inline constexpr uint32_t TextDatabaseSlotEntry(uint32_t slot) {
  return slot == 0 ? 0x44D79 : slot == 30 ? 0x446E0 : slot == 31 ? 0x44695 : dispatch::TitleEntry(12, 0x790 + slot);
}
inline constexpr uint32_t kTextStoreBaseDeletingDestructorAt = dispatch::TitleEntry(12, 0x7C0);
inline constexpr uint32_t kTextDatabaseFindTableAt = dispatch::TitleEntry(12, 0x7C1);

}  // namespace script
