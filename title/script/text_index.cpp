/*
 * Builds the structures behind text lookups in guest memory: hashed cell keys, a hash table over
 * them, growable arrays of three element sizes, and cursors that read or write strings in place.
 * The three array classes share one set of helpers, and their thin wrappers supply just the class
 * table and the element size. Cell keys compare names by pointer, so their words must come from
 * the name registry, which hands back the same record for a name it knows. The pool routines join
 * cursor and registry: they write a copy, register it, and move the pool cursor past it only if
 * the registry took that copy.
 */
#include "title/script/text_index.h"

#include "title/script/keyed_lookup.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

CellKey& Cell(uint32_t key) { return memory::Ref<CellKey>(key); }
GrowArray& Array(uint32_t self) { return memory::Ref<GrowArray>(self); }

// The registry's operations of slots 7 and 8, through its instance.
uint32_t FindOrRegisterThroughInstance(X86Context& c, uint32_t name) {
  const uint32_t r = KeyedLookupSingleton::Instance(c);
  // The registry's first word is its class table, and slot n lies 4 * n bytes into it, so the call
  // reaches whatever routine the table holds at that moment.
  const uint32_t slot = memory::Load32(memory::Load32(r) + 4 * kSlotFindOrRegister);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint8_t)>(c, slot, r, name, 0);
}
uint32_t FindOrRegisterWideThroughInstance(X86Context& c, uint32_t name) {
  const uint32_t r = KeyedLookupSingleton::Instance(c);
  const uint32_t slot = memory::Load32(memory::Load32(r) + 4 * kSlotFindOrRegisterWide);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, slot, r, name);
}

uint32_t ArrayConstruct(X86Context& c, uint32_t self, int32_t capacity, uint32_t vtable, uint32_t elementSize) {
  Array(self).vtable = vtable;
  // The request is in bytes: 12 cells of 12 bytes ask for 144. The fields are filled in after the
  // allocator has returned.
  const uint32_t data = core::kAllocWithTag(c, uint32_t(capacity) * elementSize, kGrowArrayTag);
  GrowArray& a = Array(self);
  a.data = data;
  a.count = 0;
  a.capacity = capacity;
  a.growthStep = 0;
  return self;
}
// Resizes the data to n elements, up or down. The count is cut to the new capacity, so 3 elements
// reserved down to 2 lose the last one; ArrayAdd's test for a full array relies on the count not
// passing the capacity.
void ArrayReserve(X86Context& c, uint32_t self, int32_t n, uint32_t elementSize) {
  Array(self).capacity = n;
  const uint32_t data = core::kMemRealloc(c, Array(self).data, uint32_t(n) * elementSize);
  GrowArray& a = Array(self);
  a.data = data;
  if (a.count > a.capacity) a.count = a.capacity;
}
void ArrayGrow(X86Context& c, uint32_t self, uint32_t elementSize) {
  // Both inputs are read before ArrayReserve stores the new capacity. With capacity 2 and step 2,
  // a word array asks for 4 elements, or 16 bytes.
  ArrayReserve(c, self, NextArrayCapacity(Array(self).capacity, Array(self).growthStep), elementSize);
}
// Takes the address of the element, not its value, and copies elementSize bytes from there to the
// end of the array.
void ArrayAdd(X86Context& c, uint32_t self, uint32_t element, uint32_t elementSize) {
  if (Array(self).count == Array(self).capacity) ArrayGrow(c, self, elementSize);
  // The fields are read after the growth, because the reallocation may have moved the data.
  const GrowArray& a = Array(self);
  memory::MoveInGuest(a.data + uint32_t(a.count) * elementSize, element, elementSize);
  Array(self).count += 1;
}
// Puts the class table back and frees the data block. The data pointer, count and capacity keep
// their old values, so the array must be constructed again before further use.
void ArrayDestruct(X86Context& c, uint32_t self, uint32_t vtable) {
  Array(self).vtable = vtable;
  core::kMemFreeUncounted(c, Array(self).data);
}

}  // namespace

int32_t NextArrayCapacity(int32_t capacity, uint16_t step) {
  if (step != 0) return capacity + step;
  // The bound is tested before doubling, so 999 gives 1998 but 1000 gives 1500: growth isn't
  // monotonic around it.
  return capacity <= 999 ? 2 * capacity : capacity + 500;
}

// Cell keys.
uint32_t CellKeyConstruct(uint32_t self) {
  // A hash of 0 agrees with three zero words, so a new key is consistent before its first
  // CellKeySet.
  Cell(self) = CellKey{kCellKeyVtable.kAddress, 0, 0, 0, 0};
  return self;
}
// Ties the function to the guest address through which callers such as the tests reach it. The
// convention must match the call: self travels as the thiscall receiver.
GUEST_ROUTINE(kCellKeyConstructAt, CellKeyConstruct, guest::Thiscall);

// Stores the three words and their hash together, so that they can't drift apart. The first factor
// is 65599 * 65599 = 4303228801 wrapped at 2^32, which leaves 8261505; the sum is therefore a
// base-65599 polynomial in table, column and row. Words 1, 2, 3 give 8392706, and 3, 2, 1 give
// 24915714, so the order counts.
uint32_t CellKeySet(uint32_t self, uint32_t table, uint32_t column, uint32_t row) {
  CellKey& k = Cell(self);
  k.table = table;
  k.column = column;
  k.row = row;
  k.hash = table * 8261505u + column * 65599u + row;
  return k.hash;
}
GUEST_ROUTINE(kCellKeySetAt, CellKeySet, guest::Thiscall);

// Takes the addresses of three name keys and uses the first word of each, the registered text
// pointer.
uint32_t CellKeySetFromNames(uint32_t self, uint32_t table, uint32_t column, uint32_t row) {
  return CellKeySet(self, memory::Load32(table), memory::Load32(column), memory::Load32(row));
}
GUEST_ROUTINE(kCellKeySetFromNamesAt, CellKeySetFromNames, guest::Thiscall);

void CellKeyAssign(uint32_t self, uint32_t other) {
  // The source is copied out first, so assigning a key to itself works. The hash is computed anew
  // from the words, and the class table of self stays as it was.
  const CellKey o = Cell(other);
  CellKeySet(self, o.table, o.column, o.row);
}
GUEST_ROUTINE(kCellKeyAssignAt, CellKeyAssign, guest::Thiscall);

// Returns the stored word without computing it. Code that writes table, column or row directly,
// past CellKeySet, leaves this value stale.
uint32_t CellKeyHash(uint32_t self) { return Cell(self).hash; }
GUEST_ROUTINE(kCellKeyHashAt, CellKeyHash, guest::Thiscall);

// Compares pointers, not characters: equal texts match only if both went through the registry. The
// hash takes no part.
uint8_t CellKeyEquals(uint32_t self, uint32_t other) {
  const CellKey &a = Cell(self), &b = Cell(other);
  return a.table == b.table && a.column == b.column && a.row == b.row;
}
GUEST_ROUTINE(kCellKeyEqualsAt, CellKeyEquals, guest::Thiscall);

// The text index: the keyed hash table of cell keys.
uint32_t TextIndexConstruct(X86Context& c, uint32_t self, uint32_t capacity, uint32_t name) {
  // The shared construction receives the initialisation as a guest address, so TextIndexInit must
  // stay bound at kTextIndexInitAt.
  return HashTableConstruct(c, self, capacity, name, kTextIndexVtable.kAddress, kTextIndexInitAt);
}
GUEST_ROUTINE(kTextIndexConstructAt, TextIndexConstruct, guest::Thiscall);

void TextIndexInit(X86Context& c, uint32_t self, uint32_t capacity, uint32_t mode) {
  // The node size of 28 bytes is the 20-byte key, a 4-byte value and a 4-byte link; a change to
  // CellKey must change it too.
  HashTableInit(c, self, capacity, kTextIndexLoadFactor(), kCellNodeSize);
}
GUEST_ROUTINE(kTextIndexInitAt, TextIndexInit, guest::Thiscall);

// The last argument is the address of the value word, so a caller may reuse one word for several
// inserts.
void TextIndexInsert(X86Context& c, uint32_t self, uint32_t key, uint32_t valuePointer) {
  HashTableInsert(c, self, key, valuePointer, kCellKeyVtable.kAddress, 4);
}
GUEST_ROUTINE(kTextIndexInsertAt, TextIndexInsert, guest::Thiscall);

void TextIndexDestroy(X86Context& c, uint32_t self) { HashTableDestroy(c, self, kTextIndexVtable.kAddress); }
GUEST_ROUTINE(kTextIndexDestroyAt, TextIndexDestroy, guest::Thiscall);

uint32_t TextIndexDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  TextIndexDestroy(c, self);
  // Bit 0 asks for the object's own memory to be freed as well; without it the memory stays with
  // the caller. The teardown comes first because it still reads the object. After a free, the
  // returned address is just a number.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kTextIndexDeletingDestructorAt, TextIndexDeletingDestructor, guest::Thiscall);

// 32-bit word arrays: a table's column and row names, the database's table list.
uint32_t WordArrayConstruct(X86Context& c, uint32_t self, int32_t capacity) {
  return ArrayConstruct(c, self, capacity, kWordArrayVtable.kAddress, 4);
}
// ArrayEntry makes the guest address from a class base and an operation, so the three classes use
// the same operation names.
GUEST_ROUTINE(ArrayEntry(kWordArrayAt, kArrayConstruct), WordArrayConstruct, guest::Thiscall);
void WordArrayReserve(X86Context& c, uint32_t self, int32_t n) { ArrayReserve(c, self, n, 4); }
GUEST_ROUTINE(ArrayEntry(kWordArrayAt, kArrayReserve), WordArrayReserve, guest::Thiscall);
void WordArrayGrow(X86Context& c, uint32_t self) { ArrayGrow(c, self, 4); }
GUEST_ROUTINE(ArrayEntry(kWordArrayAt, kArrayGrow), WordArrayGrow, guest::Thiscall);
void WordArrayAdd(X86Context& c, uint32_t self, uint32_t element) { ArrayAdd(c, self, element, 4); }
GUEST_ROUTINE(ArrayEntry(kWordArrayAt, kArrayAdd), WordArrayAdd, guest::Thiscall);

// Closes the gap by moving the later words down, which keeps their order: removing index 1 from 1,
// 2, 3, 4 leaves 1, 3, 4. The capacity doesn't shrink.
uint8_t WordArrayRemoveAt(uint32_t self, int32_t index) {
  GrowArray& a = Array(self);
  // The unsigned comparison refuses negative indexes too: -1 becomes 0xFFFFFFFF, which is no
  // smaller than the count.
  if (uint32_t(index) >= uint32_t(a.count)) return 0;
  for (int32_t i = index; i + 1 < a.count; ++i)
    memory::Store32(a.data + 4 * uint32_t(i), memory::Load32(a.data + 4 * uint32_t(i + 1)));
  a.count -= 1;
  return 1;
}
GUEST_ROUTINE(ArrayEntry(kWordArrayAt, kArrayRemoveAt), WordArrayRemoveAt, guest::Thiscall);

void WordArrayDestruct(X86Context& c, uint32_t self) { ArrayDestruct(c, self, kWordArrayVtable.kAddress); }
GUEST_ROUTINE(ArrayEntry(kWordArrayAt, kArrayDestruct), WordArrayDestruct, guest::Thiscall);
uint32_t WordArrayDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  WordArrayDestruct(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(ArrayEntry(kWordArrayAt, kArrayDeletingDestructor), WordArrayDeletingDestructor, guest::Thiscall);

// 12-byte cell arrays.
uint32_t CellArrayConstruct(X86Context& c, uint32_t self, int32_t capacity) {
  return ArrayConstruct(c, self, capacity, kCellArrayVtable.kAddress, 12);
}
GUEST_ROUTINE(ArrayEntry(kCellArrayAt, kArrayConstruct), CellArrayConstruct, guest::Thiscall);
void CellArrayReserve(X86Context& c, uint32_t self, int32_t n) { ArrayReserve(c, self, n, 12); }
GUEST_ROUTINE(ArrayEntry(kCellArrayAt, kArrayReserve), CellArrayReserve, guest::Thiscall);
void CellArrayGrow(X86Context& c, uint32_t self) { ArrayGrow(c, self, 12); }
GUEST_ROUTINE(ArrayEntry(kCellArrayAt, kArrayGrow), CellArrayGrow, guest::Thiscall);
// The element is the address of a whole 12-byte cell, which is copied; the caller may refill it
// for the next call.
void CellArrayAdd(X86Context& c, uint32_t self, uint32_t element) { ArrayAdd(c, self, element, 12); }
GUEST_ROUTINE(ArrayEntry(kCellArrayAt, kArrayAdd), CellArrayAdd, guest::Thiscall);
void CellArrayDestruct(X86Context& c, uint32_t self) { ArrayDestruct(c, self, kCellArrayVtable.kAddress); }
GUEST_ROUTINE(ArrayEntry(kCellArrayAt, kArrayDestruct), CellArrayDestruct, guest::Thiscall);
uint32_t CellArrayDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  CellArrayDestruct(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(ArrayEntry(kCellArrayAt, kArrayDeletingDestructor), CellArrayDeletingDestructor, guest::Thiscall);

// 48-byte load statistics arrays.
uint32_t StatsArrayConstruct(X86Context& c, uint32_t self, int32_t capacity) {
  // The element size here must match the one in the reserve, grow and add wrappers below, or
  // offsets and block sizes would disagree.
  return ArrayConstruct(c, self, capacity, kStatsArrayVtable.kAddress, 48);
}
GUEST_ROUTINE(ArrayEntry(kStatsArrayAt, kArrayConstruct), StatsArrayConstruct, guest::Thiscall);
void StatsArrayReserve(X86Context& c, uint32_t self, int32_t n) { ArrayReserve(c, self, n, 48); }
GUEST_ROUTINE(ArrayEntry(kStatsArrayAt, kArrayReserve), StatsArrayReserve, guest::Thiscall);
void StatsArrayGrow(X86Context& c, uint32_t self) { ArrayGrow(c, self, 48); }
GUEST_ROUTINE(ArrayEntry(kStatsArrayAt, kArrayGrow), StatsArrayGrow, guest::Thiscall);
void StatsArrayAdd(X86Context& c, uint32_t self, uint32_t element) { ArrayAdd(c, self, element, 48); }
GUEST_ROUTINE(ArrayEntry(kStatsArrayAt, kArrayAdd), StatsArrayAdd, guest::Thiscall);
void StatsArrayDestruct(X86Context& c, uint32_t self) { ArrayDestruct(c, self, kStatsArrayVtable.kAddress); }
GUEST_ROUTINE(ArrayEntry(kStatsArrayAt, kArrayDestruct), StatsArrayDestruct, guest::Thiscall);
uint32_t StatsArrayDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  StatsArrayDestruct(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(ArrayEntry(kStatsArrayAt, kArrayDeletingDestructor), StatsArrayDeletingDestructor, guest::Thiscall);

// Table-file cursors: a cursor is the address of a guest pointer that the routine advances.
uint32_t ReadTableString(uint32_t cursor, uint32_t sizeOut) {
  // The text is returned where it lies in the file data, so it lives as long as that data.
  const uint32_t text = memory::Load32(cursor);
  uint32_t n = 0;
  while (memory::Load8(text + n) != 0) ++n;
  memory::Store32(cursor, text + n + 1);
  // The size includes the terminator: "ab" reports 3 and moves the cursor by 3, and an empty text
  // reports 1. A sizeOut of 0 skips the report.
  if (sizeOut) memory::Store32(sizeOut, n + 1);
  return text;
}
GUEST_ROUTINE(kReadTableStringAt, ReadTableString, guest::Cdecl);

uint32_t ReadTableWString(X86Context& c, uint32_t cursor) {
  uint32_t text = memory::Load32(cursor);
  // Wide texts start at even addresses. A cursor at offset 3 reads from 4; with one unit and the
  // terminator it ends at 8.
  if (text & 1) text += 1;
  const uint32_t length = platform::kWStrLength(c, text);
  memory::Store32(cursor, text + 2 * length + 2);
  return text;
}
GUEST_ROUTINE(kReadTableWStringAt, ReadTableWString, guest::Cdecl);

uint32_t WriteTableString(uint32_t cursor, uint32_t text) {
  const uint32_t at = memory::Load32(cursor);
  uint32_t n = 0;
  for (uint8_t b;; ++n) {
    b = memory::Load8(text + n);
    // The byte is stored before the test for 0, so the terminator is copied as well. The
    // destination must have room for it.
    memory::Store8(at + n, b);
    if (b == 0) break;
  }
  memory::Store32(cursor, at + n + 1);
  return n + 1;
}
GUEST_ROUTINE(kWriteTableStringAt, WriteTableString, guest::Cdecl);

uint32_t WriteTableWString(uint32_t cursor, uint32_t text) {
  uint32_t at = memory::Load32(cursor);
  // One filler byte brings an odd cursor to an even address, matching the step that
  // ReadTableWString skips.
  if (at & 1) memory::Store8(at++, 0xFF);
  uint32_t n = 0;
  for (uint16_t u;; ++n) {
    u = memory::Load16(text + 2 * n);
    // Units are written low byte first.
    memory::Store8(at + 2 * n, uint8_t(u));
    memory::Store8(at + 2 * n + 1, uint8_t(u >> 8));
    if (u == 0) break;
  }
  memory::Store32(cursor, at + 2 * n + 2);
  // The filler isn't counted: "hi" written at offset 1 returns 6, while the cursor moves 7 bytes
  // to offset 8.
  return 2 * n + 2;
}
GUEST_ROUTINE(kWriteTableWStringAt, WriteTableWString, guest::Cdecl);

uint32_t RegisterName(X86Context& c, uint32_t text) { return FindOrRegisterThroughInstance(c, text); }
GUEST_ROUTINE(kRegisterNameAt, RegisterName, guest::Cdecl);

// The copy in the pool stays only when the registry now refers to it (the name was new).
uint32_t RegisterPoolString(X86Context& c, uint32_t table, uint32_t poolCursor, uint32_t text) {
  guest::StackFrame frame(c);
  const uint32_t copy = frame.Alloc(4);
  const uint32_t at = memory::Load32(poolCursor);
  // The writing goes through a private cursor, so the pool cursor is untouched until the registry
  // has answered.
  memory::Store32(copy, at);
  WriteTableString(copy, text);
  const uint32_t record = RegisterName(c, at);
  // For a known name the record points elsewhere, and the next string overwrites the copy. A new
  // "Fresh" moves the cursor by 6.
  if (record && memory::Load32(record) == at) memory::Store32(poolCursor, memory::Load32(copy));
  return record;
}
GUEST_ROUTINE(kRegisterPoolStringAt, RegisterPoolString, guest::Cdecl);

uint32_t RegisterPoolWString(X86Context& c, uint32_t table, uint32_t poolCursor, uint32_t text) {
  guest::StackFrame frame(c);
  const uint32_t copy = frame.Alloc(4);
  const uint32_t start = memory::Load32(poolCursor);
  // The address where WriteTableWString will put the first unit: 7 becomes 8, and 20 stays 20. The
  // private cursor still begins at the unrounded start, so that the filler gets written.
  const uint32_t at = (start + 1) & ~1u;
  memory::Store32(copy, start);
  WriteTableWString(copy, text);
  const uint32_t record = FindOrRegisterWideThroughInstance(c, at);
  if (record) {
    const uint32_t name = memory::Load32(record);
    // For a new one-unit name at offset 7 the pool cursor goes to 12, past filler, unit and
    // terminator. For a known name it stays at 7.
    if (name == at || name == at + 1) memory::Store32(poolCursor, memory::Load32(copy));
  }
  return record;
}
GUEST_ROUTINE(kRegisterPoolWStringAt, RegisterPoolWString, guest::Cdecl);

}  // namespace script
