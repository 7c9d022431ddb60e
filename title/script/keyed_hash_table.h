#pragma once
// The title's chained hash table from a polymorphic key to one 32-bit value. Every key is an
// object of a key class whose virtual operations hash it, compare it and copy it; every node
// is such a key object followed by the value and the chain link, taken from the table's own
// block pool. The name registry's three key classes live here: IntKey (a 32-bit value),
// StringKey (an 8-bit name, case-free) and WideStringKey (a UTF-16 name).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

// A key of the registry's classes: the class table and one key word (the integer, or a guest
// pointer to the name text, which the key never owns).
struct HashKey {
  uint32_t vtable;  // +0
  uint32_t word;    // +4
};
static_assert(sizeof(HashKey) == 8);

// A node of the registry's tables: the key object, its value and the next node of the chain.
struct HashNode {
  HashKey key;    // +0
  uint32_t value; // +8
  uint32_t next;  // +12
};
static_assert(sizeof(HashNode) == 16 && offsetof(HashNode, next) == 12);

struct KeyedHashTable {
  uint32_t vtable;       // +0   one slot: the deleting destructor
  uint32_t buckets;      // +4   bucket-count words, each a chain head or 0
  uint32_t bucketCount;  // +8
  int32_t count;         // +12
  char name[26];         // +16  the allocation tag of the buckets and the pool
  uint8_t pad42[2];      // +42
  uint32_t pool;         // +44  BlockPool of node-size blocks
  uint32_t spare;        // +48
  uint8_t mode[2];       // +52  0 in every table: the tables only chain
  uint8_t pad54[2];      // +54

  // Shared by all instantiations.
  static uint8_t Find(X86Context& c, uint32_t self, uint32_t key, uint32_t valueOut);
  static uint8_t Remove(X86Context& c, uint32_t self, uint32_t key);
  static int32_t RemoveByValue(X86Context& c, uint32_t self, uint32_t value);
  static uint8_t ForEach(X86Context& c, uint32_t self, uint32_t callback);
  static void Clear(X86Context& c, uint32_t self);
  static void ReportPool(X86Context& c, uint32_t self);
};
static_assert(sizeof(KeyedHashTable) == 56 && offsetof(KeyedHashTable, pool) == 44);

// The class tables of the three key classes: hash, equals, assign, deleting destructor.
struct HashKeyVtable {
  uint32_t hash, equals, assign, deletingDestructor;
};
GUEST_FIXED_VALUE(HashKeyVtable, kIntKeyVtable, 12, 0x70000,
                  (HashKeyVtable{kIntKeyHashAt, kIntKeyEqualsAt, kHashKeyAssignAt,
                                 kIntKeyDeletingDestructorAt}), guest::kFixedOwnEntries);
GUEST_FIXED_VALUE(HashKeyVtable, kStringKeyVtable, 12, 0x70010,
                  (HashKeyVtable{kStringKeyHashAt, kStringKeyEqualsAt, kHashKeyAssignAt,
                                 kStringKeyDeletingDestructorAt}), guest::kFixedOwnEntries);
GUEST_FIXED_VALUE(HashKeyVtable, kWideStringKeyVtable, 12, 0x70020,
                  (HashKeyVtable{kWideStringKeyHashAt, kWideStringKeyEqualsAt, kHashKeyAssignAt,
                                 kWideStringKeyDeletingDestructorAt}), guest::kFixedOwnEntries);
// The tables' own class tables, one slot each.
GUEST_FIXED_VALUE(uint32_t, kStringTableVtable, 12, 0x70030, kStringTableDeletingDestructorAt, guest::kFixedOwnEntries);
GUEST_FIXED_VALUE(uint32_t, kWideTableVtable, 12, 0x70034, kWideTableDeletingDestructorAt, guest::kFixedOwnEntries);
GUEST_FIXED_VALUE(uint32_t, kIntTableVtable, 12, 0x70038, kIntTableDeletingDestructorAt, guest::kFixedOwnEntries);
// Buckets per unit of capacity of the registry's three tables.
// These stand in for the game's data.
GUEST_STAND_IN_VALUE(float, kHashLoadFactor, 12, 0x7003C, 1.5f);
// Found in the image: the one word the 8-bit name table's initialisation reads, the load factor it
// hands on. The way there: the registry's instance (0x113CA) creates it, the creation's one call
// that hands the table's capacity, 2,800, is the constructor, whose first call builds the 8-bit
// name table, which hands the construction the keyed tables share its own initialisation.
GUEST_LOCATE(kHashLoadFactor, 0,
             guest::WordRead(0x113CA, 1)
                 .Of(1)
                 .ThroughCall(1, 1)
                 .ThroughCallThatHands(2800)
                 .ThroughCall(1)
                 .ThroughHandedEntry()
                 .Within(0.01, 100.0));

inline constexpr uint32_t kHashNodeSize = 16;

// The key classes' operations (thiscall on the key).
uint32_t IntKeyHash(uint32_t self);
uint8_t IntKeyEquals(uint32_t self, uint32_t other);
uint32_t StringKeyHash(X86Context& c, uint32_t self);
uint8_t StringKeyEquals(X86Context& c, uint32_t self, uint32_t other);
uint32_t WideStringKeyHash(uint32_t self);
uint8_t WideStringKeyEquals(X86Context& c, uint32_t self, uint32_t other);
void HashKeyAssign(uint32_t self, uint32_t other);

// The routines each instantiation runs with its own classes and sizes: construction (stores the
// table's class table, copies the name, runs the instantiation's initialisation), the
// initialisation (buckets from the capacity and the load constant, a pool of node-size
// blocks), insertion (nodes of the key class with keyWords key words) and destruction.
uint32_t HashTableConstruct(X86Context& c, uint32_t self, uint32_t capacity, uint32_t name, uint32_t vtable,
                            uint32_t initEntry);
void HashTableInit(X86Context& c, uint32_t self, uint32_t capacity, float loadFactor, uint32_t nodeSize);
void HashTableInsert(X86Context& c, uint32_t self, uint32_t key, uint32_t valuePointer, uint32_t nodeVtable,
                     uint32_t keyWords = 1);
void HashTableDestroy(X86Context& c, uint32_t self, uint32_t vtable);

// The hashes of a key word, as the classes compute them.
uint32_t HashInt(uint32_t k);
uint32_t HashWideText(uint32_t text);

}  // namespace script
