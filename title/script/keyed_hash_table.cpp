/*
 * Implements a chained hash table held in guest memory: self, key and node arguments are 32-bit
 * guest addresses. A lookup asks the key's class table for a hash, takes it modulo the bucket
 * count and walks that bucket's chain, letting each node compare itself with the key. Construction
 * zeroes the table and then runs the instantiation's initialisation, which must supply buckets and
 * pool before anything is inserted or looked up. The narrow, wide and integer tables differ in
 * class tables and entry addresses; searching, removal, iteration and clearing are shared.
 */
#include "title/script/keyed_hash_table.h"

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/core/allocator.h"
#include "title/libs/crt_string.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr guest::InlineEntry<libs::kTolowerAt, Cdecl, int32_t(int32_t character), &crt::Tolower> kHashTolower;

KeyedHashTable& Table(uint32_t self) { return memory::Ref<KeyedHashTable>(self); }

// A node ends with its value and its chain link, after a key object whose size depends on the
// class: the shared routines find both from the node size, the block size of the table's pool.
struct NodeLayout {
  uint32_t valueOffset;
  uint32_t Value(uint32_t n) const { return memory::Load32(n + valueOffset); }
  uint32_t NextLink(uint32_t n) const { return n + valueOffset + 4; }
  uint32_t Next(uint32_t n) const { return memory::Load32(NextLink(n)); }
};
// The last 8 bytes of a block hold value and link, so a block size of 16 gives valueOffset 8 and a
// link at 12, as in HashNode. Without a pool the registry's node size is assumed.
NodeLayout LayoutOf(uint32_t self) {
  const uint32_t pool = Table(self).pool;
  return NodeLayout{(pool ? memory::Ref<core::BlockPool>(pool).blockSize : kHashNodeSize) - 8};
}

// The key's virtual operations, through its class table.
uint32_t KeyHash(X86Context& c, uint32_t key) {
  // A key's first word is the address of its class table. Offsets 0, 4 and 8 in these three
  // helpers follow the field order of HashKeyVtable and must change with it.
  const uint32_t slot = memory::Load32(memory::Load32(key) + 0);
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, slot, key);
}
bool KeyEquals(X86Context& c, uint32_t key, uint32_t other) {
  const uint32_t slot = memory::Load32(memory::Load32(key) + 4);
  return guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t)>(c, slot, key, other) != 0;
}
void KeyAssign(X86Context& c, uint32_t key, uint32_t other) {
  const uint32_t slot = memory::Load32(memory::Load32(key) + 8);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, slot, key, other);
}

// Returns the address of the bucket word rather than the chain head in it, so callers can also
// replace the head. With 165 buckets, hash 0x202 (514) selects bucket 19, at buckets + 76. A
// bucket count of 0 would divide by zero.
uint32_t BucketOf(X86Context& c, uint32_t self, uint32_t key) {
  const KeyedHashTable& t = Table(self);
  return t.buckets + 4 * (KeyHash(c, key) % t.bucketCount);
}

// Shifts the running hash as the title does: arithmetically, on the hash taken as signed.
uint32_t HashStep(uint32_t h, uint32_t c) { return uint32_t(int32_t(h) >> 28) + h * 8 + c; }

// Bit 0 of flags decides whether the key's memory is freed. Text that the key word points at is
// left alone, since the key does not own it.
uint32_t KeyDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags, uint32_t vtable) {
  memory::Store32(self, vtable);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}

}  // namespace

// The routines each instantiation runs with its own classes and sizes.
void HashTableInit(X86Context& c, uint32_t self, uint32_t capacity, float loadFactor, uint32_t nodeSize) {
  KeyedHashTable& t = Table(self);
  const uint32_t name = self + offsetof(KeyedHashTable, name);
  // Capacity 110 with a load factor of 1.5 gives 165 buckets, an array of 660 bytes. The
  // truncation drops any fraction left in the product.
  const double buckets = fpu::Round(c, double(capacity) * double(loadFactor));
  t.bucketCount = uint32_t(fpu::Truncate(buckets));
  const uint32_t array = core::kAllocWithTag(c, t.bucketCount * 4, name);
  // Every lookup goes through the buckets: a table without them cannot run.
  if (array == 0 || Table(self).bucketCount == 0)
    runtime::Trap(&c, c.eip, "hash table %s: no room for %u buckets", memory::ReadGuestCString(name, 26).c_str(),
                  Table(self).bucketCount);
  Table(self).buckets = array;
  // A zero word ends a chain, so every head must be 0 before the first lookup.
  for (uint32_t i = 0; i < Table(self).bucketCount; ++i) memory::Store32(array + 4 * i, 0);
  const uint32_t pool = core::kAllocWithTag(c, 72, name);
  // Blocks are one node long, and LayoutOf later reads that size back to find value and link. The
  // capacity sets the blocks per chunk; insertion does not check the count against it.
  if (pool) core::kBlockPoolConstruct(c, pool, name, nodeSize, int32_t(capacity), 1);
  Table(self).pool = pool;
}

uint32_t HashTableConstruct(X86Context& c, uint32_t self, uint32_t capacity, uint32_t name, uint32_t vtable,
                        uint32_t initEntry) {
  KeyedHashTable& t = Table(self);
  t.vtable = vtable;
  t.buckets = 0;
  t.bucketCount = 0;
  t.count = 0;
  t.pool = 0;
  t.spare = 0;
  t.mode[0] = t.mode[1] = 0;
  // A name of 25 or more characters is copied without a terminator, so byte 25 is zeroed
  // separately. The name must be in place before the initialisation, which uses it as the tag of
  // its allocations.
  crt::kStrncpy(c, self + offsetof(KeyedHashTable, name), name, 25);
  Table(self).name[25] = 0;
  // Runs last, because the initialisation fills bucketCount, buckets and pool, and the zeroes
  // stored above would otherwise wipe them out.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, initEntry, self, capacity, 1);
  return self;
}

// Insert never looks for an equal key: the new node goes in front of the bucket's chain.
void HashTableInsert(X86Context& c, uint32_t self, uint32_t key, uint32_t valuePointer, uint32_t nodeVtable,
                     uint32_t keyWords) {
  const uint32_t bucket = BucketOf(c, self, key);
  const uint32_t node = core::kBlockPoolAlloc(c, Table(self).pool);
  if (node == 0) return;  // a pool that cannot grow leaves the table as it was
  Table(self).count += 1;
  // The node: the key object (class table and key words), the value, the chain link.
  memory::Store32(node, nodeVtable);
  // The node's class table is stored before this point because KeyAssign finds the copy operation
  // through the destination's class table.
  for (uint32_t w = 1; w <= keyWords; ++w) memory::Store32(node + 4 * w, 0);
  // The registry's key classes copy one word here, so a string key's node points at the caller's
  // own text. That text must stay alive and unchanged while the node is in the table.
  KeyAssign(c, node, key);
  // One key word puts the value at +8 and the link at +12. LayoutOf must arrive at the same
  // offsets, so the node size has to be 12 + 4 * keyWords.
  const uint32_t valueAt = node + 4 + 4 * keyWords;
  memory::Store32(valueAt, memory::Load32(valuePointer));
  memory::Store32(valueAt + 4, memory::Load32(bucket));
  memory::Store32(bucket, node);
}

void HashTableDestroy(X86Context& c, uint32_t self, uint32_t vtable) {
  Table(self).vtable = vtable;
  // Clearing needs both the bucket array and the pool, so it comes before either is released.
  KeyedHashTable::Clear(c, self);
  core::kMemFreeUncounted(c, Table(self).buckets);
  const uint32_t pool = Table(self).pool;
  if (pool) {
    const uint32_t slot = memory::Load32(memory::Load32(pool));
    guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, slot, pool, 1);
  }
  Table(self).pool = 0;
}

// Mixes high and low bits into each other so that the later modulo sees the whole integer.
// Additions wrap at 32 bits and right shifts fill with zeros. Key 0 becomes 0xFFFFFFFF in the
// first step and ends as 0x4636B9C9.
uint32_t HashInt(uint32_t k) {
  k = k + ~(k << 15);
  k = k ^ (k >> 10);
  k = k + (k << 3);
  k = k ^ (k >> 6);
  k = k + ~(k << 11);
  k = k ^ (k >> 16);
  return k;
}

// Units from 96 up are lowered by 40 and smaller ones kept, so a lone 'a' (97) hashes to 57 but
// 'A' to 65: case matters here. An empty text gives 0, and the mask keeps 30 bits.
uint32_t HashWideText(uint32_t text) {
  uint32_t h = 0;
  for (uint32_t i = 0;; ++i) {
    const uint16_t u = memory::Load16(text + 2 * i);
    if (u == 0) break;
    const uint16_t folded = u < 96 ? u : uint16_t(u - 40);
    h = HashStep(h, folded);
  }
  return h & 0x3FFFFFFF;
}

uint32_t IntKeyHash(uint32_t self) { return HashInt(memory::Ref<HashKey>(self).word); }
GUEST_ROUTINE(kIntKeyHashAt, IntKeyHash, guest::Thiscall);

uint8_t IntKeyEquals(uint32_t self, uint32_t other) {
  return memory::Ref<HashKey>(self).word == memory::Ref<HashKey>(other).word;
}
GUEST_ROUTINE(kIntKeyEqualsAt, IntKeyEquals, guest::Thiscall);

// Names that StringKeyEquals accepts as equal must share a hash, so each byte is lower-cased
// first. Otherwise "Hero" and "HERO" could land in different buckets.
uint32_t StringKeyHash(X86Context& c, uint32_t self) {
  const uint32_t text = memory::Ref<HashKey>(self).word;
  uint32_t h = 0;
  for (uint32_t i = 0;; ++i) {
    const uint8_t b = memory::Load8(text + i);
    if (b == 0) break;
    int32_t ch = kHashTolower(c, int32_t(int8_t(b)));
    // Moves 0x60..0x7F down by 40: 'a' is 0x61, plus 0x58 is 0xB9, masked to 0x39. That is also
    // the code of '9', so the two collide, which costs a comparison but gives no false match.
    if ((ch & 0xE0) == 0x60) ch = (ch + 0x58) & 0x7F;
    h = HashStep(h, uint32_t(int32_t(int8_t(ch))));
  }
  return h & 0x3FFFFFFF;
}
GUEST_ROUTINE(kStringKeyHashAt, StringKeyHash, guest::Thiscall);

uint8_t StringKeyEquals(X86Context& c, uint32_t self, uint32_t other) {
  return crt::kStricmp(c, memory::Ref<HashKey>(self).word, memory::Ref<HashKey>(other).word) == 0;
}
GUEST_ROUTINE(kStringKeyEqualsAt, StringKeyEquals, guest::Thiscall);

uint32_t WideStringKeyHash(uint32_t self) { return HashWideText(memory::Ref<HashKey>(self).word); }
GUEST_ROUTINE(kWideStringKeyHashAt, WideStringKeyHash, guest::Thiscall);

uint8_t WideStringKeyEquals(X86Context& c, uint32_t self, uint32_t other) {
  return kWStrCompare(c, memory::Ref<HashKey>(self).word, memory::Ref<HashKey>(other).word) == 0;
}
GUEST_ROUTINE(kWideStringKeyEqualsAt, WideStringKeyEquals, guest::Thiscall);

void HashKeyAssign(uint32_t self, uint32_t other) {
  memory::Ref<HashKey>(self).word = memory::Ref<HashKey>(other).word;
}
GUEST_ROUTINE(kHashKeyAssignAt, HashKeyAssign, guest::Thiscall);

uint32_t IntKeyDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return KeyDeletingDestructor(c, self, flags, kIntKeyVtable.kAddress);
}
GUEST_ROUTINE(kIntKeyDeletingDestructorAt, IntKeyDeletingDestructor, guest::Thiscall);
uint32_t StringKeyDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return KeyDeletingDestructor(c, self, flags, kStringKeyVtable.kAddress);
}
GUEST_ROUTINE(kStringKeyDeletingDestructorAt, StringKeyDeletingDestructor, guest::Thiscall);
uint32_t WideStringKeyDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return KeyDeletingDestructor(c, self, flags, kWideStringKeyVtable.kAddress);
}
GUEST_ROUTINE(kWideStringKeyDeletingDestructorAt, WideStringKeyDeletingDestructor, guest::Thiscall);

// The three instantiations.
uint32_t StringTableConstruct(X86Context& c, uint32_t self, uint32_t capacity, uint32_t name) {
  return HashTableConstruct(c, self, capacity, name, kStringTableVtable.kAddress, kStringTableInitAt);
}
GUEST_ROUTINE(kStringTableConstructAt, StringTableConstruct, guest::Thiscall);
uint32_t WideTableConstruct(X86Context& c, uint32_t self, uint32_t capacity, uint32_t name) {
  return HashTableConstruct(c, self, capacity, name, kWideTableVtable.kAddress, kWideTableInitAt);
}
GUEST_ROUTINE(kWideTableConstructAt, WideTableConstruct, guest::Thiscall);
uint32_t IntTableConstruct(X86Context& c, uint32_t self, uint32_t capacity, uint32_t name) {
  return HashTableConstruct(c, self, capacity, name, kIntTableVtable.kAddress, kIntTableInitAt);
}
GUEST_ROUTINE(kIntTableConstructAt, IntTableConstruct, guest::Thiscall);

// The node size must suit the single key word that the insert wrappers get by default; a key class
// with more words needs larger blocks.
void StringTableInit(X86Context& c, uint32_t self, uint32_t capacity, uint32_t mode) {
  HashTableInit(c, self, capacity, kHashLoadFactor(), kHashNodeSize);
}
GUEST_ROUTINE(kStringTableInitAt, StringTableInit, guest::Thiscall);
void WideTableInit(X86Context& c, uint32_t self, uint32_t capacity, uint32_t mode) {
  HashTableInit(c, self, capacity, kHashLoadFactor(), kHashNodeSize);
}
GUEST_ROUTINE(kWideTableInitAt, WideTableInit, guest::Thiscall);
void IntTableInit(X86Context& c, uint32_t self, uint32_t capacity, uint32_t mode) {
  HashTableInit(c, self, capacity, kHashLoadFactor(), kHashNodeSize);
}
GUEST_ROUTINE(kIntTableInitAt, IntTableInit, guest::Thiscall);

// Nodes get this table's key class whatever class the caller's key has, while the bucket comes
// from the caller's key, so the two classes must agree.
void StringTableInsert(X86Context& c, uint32_t self, uint32_t key, uint32_t valuePointer) {
  HashTableInsert(c, self, key, valuePointer, kStringKeyVtable.kAddress);
}
GUEST_ROUTINE(kStringTableInsertAt, StringTableInsert, guest::Thiscall);
void WideTableInsert(X86Context& c, uint32_t self, uint32_t key, uint32_t valuePointer) {
  HashTableInsert(c, self, key, valuePointer, kWideStringKeyVtable.kAddress);
}
GUEST_ROUTINE(kWideTableInsertAt, WideTableInsert, guest::Thiscall);
void IntTableInsert(X86Context& c, uint32_t self, uint32_t key, uint32_t valuePointer) {
  HashTableInsert(c, self, key, valuePointer, kIntKeyVtable.kAddress);
}
GUEST_ROUTINE(kIntTableInsertAt, IntTableInsert, guest::Thiscall);

void StringTableDestroy(X86Context& c, uint32_t self) { HashTableDestroy(c, self, kStringTableVtable.kAddress); }
GUEST_ROUTINE(kStringTableDestroyAt, StringTableDestroy, guest::Thiscall);
void WideTableDestroy(X86Context& c, uint32_t self) { HashTableDestroy(c, self, kWideTableVtable.kAddress); }
GUEST_ROUTINE(kWideTableDestroyAt, WideTableDestroy, guest::Thiscall);
void IntTableDestroy(X86Context& c, uint32_t self) { HashTableDestroy(c, self, kIntTableVtable.kAddress); }
GUEST_ROUTINE(kIntTableDestroyAt, IntTableDestroy, guest::Thiscall);

// Buckets, nodes and pool are released whatever the flags; bit 0 adds the table itself, which goes
// last because the destruction still reads it.
uint32_t StringTableDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  StringTableDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kStringTableDeletingDestructorAt, StringTableDeletingDestructor, guest::Thiscall);
uint32_t WideTableDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  WideTableDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kWideTableDeletingDestructorAt, WideTableDeletingDestructor, guest::Thiscall);
uint32_t IntTableDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  IntTableDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kIntTableDeletingDestructorAt, IntTableDeletingDestructor, guest::Thiscall);

// The routines every instantiation shares.
uint8_t KeyedHashTable::Find(X86Context& c, uint32_t self, uint32_t key, uint32_t valueOut) {
  const NodeLayout node = LayoutOf(self);
  for (uint32_t n = memory::Load32(BucketOf(c, self, key)); n; n = node.Next(n)) {
    if (KeyEquals(c, n, key)) {
      // Written on a hit alone, so a miss leaves the caller's word unchanged.
      memory::Store32(valueOut, node.Value(n));
      return 1;
    }
  }
  return 0;
}
GUEST_ROUTINE(kHashTableFindAt, KeyedHashTable::Find, guest::Thiscall);

uint8_t KeyedHashTable::Remove(X86Context& c, uint32_t self, uint32_t key) {
  uint32_t link = BucketOf(c, self, key);  // the word that points at n: the bucket or a node's next
  const NodeLayout node = LayoutOf(self);
  // In the loop's step link takes the address of n's next word before n advances; the other order
  // would put link one node too far along.
  for (uint32_t n = memory::Load32(link); n; link = node.NextLink(n), n = node.Next(n)) {
    if (KeyEquals(c, n, key)) {
      // The unlinking reads n's next word, so it precedes the free. An older duplicate further
      // down the chain then becomes the one Find returns.
      memory::Store32(link, node.Next(n));
      core::kBlockPoolFree(c, Table(self).pool, n);
      Table(self).count -= 1;
      return 1;
    }
  }
  return 0;
}
GUEST_ROUTINE(kHashTableRemoveAt, KeyedHashTable::Remove, guest::Thiscall);

int32_t KeyedHashTable::RemoveByValue(X86Context& c, uint32_t self, uint32_t valuePointer) {
  const uint32_t value = memory::Load32(valuePointer);
  int32_t removed = 0;
  const NodeLayout node = LayoutOf(self);
  for (uint32_t b = 0; b < Table(self).bucketCount; ++b) {
    uint32_t link = Table(self).buckets + 4 * b;
    for (uint32_t n = memory::Load32(link); n;) {
      const uint32_t next = node.Next(n);
      if (node.Value(n) == value) {
        // After a removal link stays put, so adjacent matches unlink correctly: in the chain 9, 7,
        // 7, 3 both sevens go through the next word of 9, which ends up pointing at 3.
        memory::Store32(link, next);
        core::kBlockPoolFree(c, Table(self).pool, n);
        ++removed;
      } else {
        link = node.NextLink(n);
      }
      n = next;
    }
  }
  Table(self).count -= removed;
  return removed;
}
GUEST_ROUTINE(kHashTableRemoveByValueAt, KeyedHashTable::RemoveByValue, guest::Thiscall);

uint8_t KeyedHashTable::ForEach(X86Context& c, uint32_t self, uint32_t callback) {
  const NodeLayout node = LayoutOf(self);
  for (uint32_t b = 0; b < Table(self).bucketCount; ++b) {
    for (uint32_t n = memory::Load32(Table(self).buckets + 4 * b); n;) {
      // Reading next before the call lets the callback remove the node it is given. It must not
      // remove the following node, or the walk would continue from a freed block.
      const uint32_t next = node.Next(n);
      // The callback gets the value's address, so it can change the value in place. Returning 0
      // ends the walk; an empty table yields 1.
      if (guest::CallAt<Cdecl, uint8_t(uint32_t, uint32_t)>(c, callback, n, n + node.valueOffset) == 0)
        return 0;
      n = next;
    }
  }
  return 1;
}
GUEST_ROUTINE(kHashTableForEachAt, KeyedHashTable::ForEach, guest::Thiscall);

void KeyedHashTable::Clear(X86Context& c, uint32_t self) {
  const NodeLayout node = LayoutOf(self);
  for (uint32_t b = 0; b < Table(self).bucketCount; ++b) {
    const uint32_t bucket = Table(self).buckets + 4 * b;
    for (uint32_t n = memory::Load32(bucket); n;) {
      const uint32_t next = node.Next(n);
      core::kBlockPoolFree(c, Table(self).pool, n);
      n = next;
    }
    // Without this the head would still point at a freed node. Buckets and pool remain, so the
    // table can be filled again.
    memory::Store32(bucket, 0);
  }
  Table(self).count = 0;
}
GUEST_ROUTINE(kHashTableClearAt, KeyedHashTable::Clear, guest::Thiscall);

void KeyedHashTable::ReportPool(X86Context& c, uint32_t self) {
  if (Table(self).pool) core::kReportName(c, Table(self).pool);
}
GUEST_ROUTINE(kHashTableReportPoolAt, KeyedHashTable::ReportPool, guest::Thiscall);

}  // namespace script
