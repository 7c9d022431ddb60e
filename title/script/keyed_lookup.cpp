/*
 * Registers guest name texts as 8-byte records and finds them again by content, working on a
 * singleton that lives in guest memory. 8-bit and wide names have a hash table each, from name to
 * record, and the records of both come from one block pool. Find first asks a third table, the
 * cache, which maps an 8-bit text's address to its record, and falls back to the name table.
 * Instance creates the object on first use. Record allocation, freeing and the cache switch are
 * reached through its vtable, so the pointer at offset 0 has to be valid before those helpers run.
 */
#include "title/script/keyed_lookup.h"

#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kStringTableConstructAt, Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)> kNamesConstruct;
constexpr Entry<kWideTableConstructAt, Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)> kWideNamesConstruct;
constexpr Entry<kIntTableConstructAt, Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)> kCacheConstruct;
constexpr Entry<kStringTableInsertAt, Thiscall, void(uint32_t, uint32_t, uint32_t)> kNamesInsert;
constexpr Entry<kWideTableInsertAt, Thiscall, void(uint32_t, uint32_t, uint32_t)> kWideNamesInsert;
constexpr Entry<kIntTableInsertAt, Thiscall, void(uint32_t, uint32_t, uint32_t)> kCacheInsert;
constexpr Entry<kStringTableDestroyAt, Thiscall, void(uint32_t)> kNamesDestroy;
constexpr Entry<kWideTableDestroyAt, Thiscall, void(uint32_t)> kWideNamesDestroy;
constexpr Entry<kIntTableDestroyAt, Thiscall, void(uint32_t)> kCacheDestroy;
constexpr Entry<kHashTableRemoveByValueAt, Thiscall, int32_t(uint32_t, uint32_t)> kTableRemoveByValue;
constexpr Entry<kHashTableForEachAt, Thiscall, uint8_t(uint32_t, uint32_t)> kTableForEach;

KeyedLookupSingleton& Registry(uint32_t self) { return memory::Ref<KeyedLookupSingleton>(self); }
uint32_t NamesOf(uint32_t self) { return self + offsetof(KeyedLookupSingleton, names); }
uint32_t WideNamesOf(uint32_t self) { return self + offsetof(KeyedLookupSingleton, wideNames); }
uint32_t CacheOf(uint32_t self) { return self + offsetof(KeyedLookupSingleton, cache); }
uint32_t KeyPoolOf(uint32_t self) { return self + offsetof(KeyedLookupSingleton, keyPool); }

// Two loads: the vtable address at self + 0, then the entry 4 bytes per slot into it. For
// kSlotAllocKey, slot 12, that is the word at vtable + 48.
uint32_t SlotOf(uint32_t self, uint32_t slot) { return memory::Load32(memory::Load32(self) + 4 * slot); }

// The registry's own operations reached through the instance, as the title does.
uint32_t AllocKeyThroughInstance(X86Context& c) {
  const uint32_t instance = KeyedLookupSingleton::Instance(c);
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, SlotOf(instance, kSlotAllocKey), instance);
}
void FreeKeyThroughInstance(X86Context& c, uint32_t key) {
  const uint32_t instance = KeyedLookupSingleton::Instance(c);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, SlotOf(instance, kSlotFreeKey), instance, key);
}
bool UseCacheOf(X86Context& c, uint32_t self) {
  return guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, SlotOf(self, kSlotUseCache), self) != 0;
}

// A key object of a class on the guest stack, and a value word.
uint32_t StackKey(guest::StackFrame& frame, uint32_t vtable, uint32_t word) {
  // The key is two words, vtable then value. The vtable decides how the table treats the second
  // word: an 8-bit text address, a wide text address or, with the int key, a plain number.
  const uint32_t key = frame.Alloc(8);
  memory::Store32(key, vtable);
  memory::Store32(key + 4, word);
  return key;
}
uint32_t StackWord(guest::StackFrame& frame, uint32_t value) {
  const uint32_t word = frame.Alloc(4);
  memory::Store32(word, value);
  return word;
}

// The value of a table's entry for a key, or 0.
uint32_t TableValue(X86Context& c, uint32_t table, uint32_t vtable, uint32_t word) {
  guest::StackFrame frame(c);
  const uint32_t key = StackKey(frame, vtable, word);
  // The result word starts at 0, and a failed find also gives 0. Callers therefore read 0 as no
  // record, which works because registration never stores a 0 record.
  const uint32_t out = StackWord(frame, 0);
  return kKeyedHashTableFind(c, table, key, out) ? memory::Load32(out) : 0;
}

void InsertInto(X86Context& c, uint32_t insertAt, uint32_t table, uint32_t vtable, uint32_t word, uint32_t value) {
  guest::StackFrame frame(c);
  const uint32_t key = StackKey(frame, vtable, word);
  const uint32_t v = StackWord(frame, value);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, insertAt, table, key, v);
}
bool RemoveFrom(X86Context& c, uint32_t table, uint32_t vtable, uint32_t word) {
  guest::StackFrame frame(c);
  return kKeyedHashTableRemove(c, table, StackKey(frame, vtable, word)) != 0;
}
// One record can be cached under many text addresses, so the search is by value and not by key.
// After Sword, SWORD and sword have been cached at three addresses, one call drops three entries.
void RemoveCacheEntriesOf(X86Context& c, uint32_t self, uint32_t record) {
  guest::StackFrame frame(c);
  kTableRemoveByValue(c, CacheOf(self), StackWord(frame, record));
}

// Registers a record in one table. A key pool or node pool that cannot grow gives 0 and
// leaves the tables as they were.
uint32_t RegisterIn(X86Context& c, uint32_t table, uint32_t insertAt, uint32_t vtable, uint32_t name, uint8_t wide) {
  const uint32_t record = AllocKeyThroughInstance(c);
  if (record == 0) return 0;
  // The record is filled before it goes into the table, and it holds the caller's text address;
  // the text must therefore stay in place while the record is in use.
  memory::Ref<NameKey>(record) = NameKey{name, wide, {}};
  // The insert returns nothing, so success is read from the entry count. A name already present
  // still raises it, which is how a forced second registration of the same name succeeds.
  const int32_t before = memory::Ref<KeyedHashTable>(table).count;
  InsertInto(c, insertAt, table, vtable, name, record);
  if (memory::Ref<KeyedHashTable>(table).count == before) {
    FreeKeyThroughInstance(c, record);
    return 0;
  }
  return record;
}

}  // namespace

uint32_t KeyedLookupSingleton::Instance(X86Context& c) {
  if (KeyedLookupPointer == 0) Create(c);
  return KeyedLookupPointer;
}
// Calls to this guest address run the function above. The slot routines below are bound to
// KeyedLookupSlotEntry values, the same ones the vtable is filled with, so a call through SlotOf
// ends up in them.
GUEST_ROUTINE(kKeyedLookupInstanceAt, KeyedLookupSingleton::Instance, guest::Cdecl);

void KeyedLookupSingleton::Create(X86Context& c) {
  const uint32_t object = core::kAllocWithTag(c, sizeof(KeyedLookupSingleton), kKeyedLookupTag);
  KeyedLookupPointer = object ? Construct(c, object) : 0;
}
GUEST_ROUTINE(kKeyedLookupCreateAt, KeyedLookupSingleton::Create, guest::Cdecl);

uint32_t KeyedLookupSingleton::Construct(X86Context& c, uint32_t self) {
  memory::Store32(self, kKeyedLookupVtable.kAddress);
  kNamesConstruct(c, NamesOf(self), 2800, kNameTableTag);
  kWideNamesConstruct(c, WideNamesOf(self), 750, kWideNameTableTag);
  kCacheConstruct(c, CacheOf(self), 110, kAddressCacheTag);
  core::kBlockPoolConstruct(c, KeyPoolOf(self), kNameKeyPoolTag, 8, 100, 1);
  KeyedLookupSingleton& r = Registry(self);
  r.tag.keyName = 0;
  r.tag.tableName = kDefaultText;
  r.notFound[0] = 0;
  r.cacheEnabled = 1;
  for (auto& param : r.params) param[0] = 0;
  return self;
}
GUEST_ROUTINE(kKeyedLookupConstructAt, KeyedLookupSingleton::Construct, guest::Thiscall);

// Copies the record into out, so the caller gets a name even on a miss: the asked address itself
// with wide 0. If herostats is registered and HeroStats is asked, out.name is the address of the
// registered text.
uint32_t KeyedLookupSingleton::Lookup(X86Context& c, uint32_t out, uint32_t name) {
  const uint32_t instance = Instance(c);
  const uint32_t record = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, SlotOf(instance, kSlotFind), instance, name);
  memory::Ref<NameKey>(out) = record ? memory::Ref<NameKey>(record) : NameKey{name, 0, {}};
  return out;
}
GUEST_ROUTINE(kKeyedLookupLookupAt, KeyedLookupSingleton::Lookup, guest::Thiscall);

uint32_t KeyedLookupSingleton::Find(X86Context& c, uint32_t self, uint32_t name) {
  if (name == 0) return 0;
  if (UseCacheOf(c, self)) {
    const uint32_t cached = TableValue(c, CacheOf(self), kIntKeyVtable.kAddress, name);
    // A cached address whose text now holds another name is not trusted.
    if (cached && crt::kStricmp(c, memory::Ref<NameKey>(cached).name, name) == 0) return cached;
  }
  // Reached after a cache miss, so a hit never empties the cache. With 51 entries, 51 > 50 clears
  // them and a successful lookup leaves 1; with 50 nothing is cleared and the count becomes 51.
  if (UseCacheOf(c, self) && Registry(self).cache.count > kAddressCacheLimit) kKeyedHashTableClear(c, CacheOf(self));
  const uint32_t record = TableValue(c, NamesOf(self), kStringKeyVtable.kAddress, name);
  if (record && UseCacheOf(c, self))
    InsertInto(c, kIntTableInsertAt, CacheOf(self), kIntKeyVtable.kAddress, name, record);
  return record;
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotFind), KeyedLookupSingleton::Find, guest::Thiscall);

uint32_t KeyedLookupSingleton::FindWide(X86Context& c, uint32_t self, uint32_t name) {
  if (name == 0) return 0;
  return TableValue(c, WideNamesOf(self), kWideStringKeyVtable.kAddress, name);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotFindWide), KeyedLookupSingleton::FindWide, guest::Thiscall);

// Adds a record without looking for an existing one; FindOrRegister makes that check. The new text
// address is cached at once, and the limit of 50 is not applied here.
uint32_t KeyedLookupSingleton::Register(X86Context& c, uint32_t self, uint32_t name) {
  const uint32_t record = RegisterIn(c, NamesOf(self), kStringTableInsertAt, kStringKeyVtable.kAddress, name, 0);
  if (record && UseCacheOf(c, self))
    InsertInto(c, kIntTableInsertAt, CacheOf(self), kIntKeyVtable.kAddress, name, record);
  return record;
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotRegister), KeyedLookupSingleton::Register, guest::Thiscall);

uint32_t KeyedLookupSingleton::RegisterWide(X86Context& c, uint32_t self, uint32_t name) {
  return RegisterIn(c, WideNamesOf(self), kWideTableInsertAt, kWideStringKeyVtable.kAddress, name, 1);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotRegisterWide), KeyedLookupSingleton::RegisterWide, guest::Thiscall);

// Goes to the name table and past the cache, so finding an existing record caches nothing. A
// nonzero forceNew skips the search and adds a second record for the name, which later table
// lookups then return.
uint32_t KeyedLookupSingleton::FindOrRegister(X86Context& c, uint32_t self, uint32_t name, uint8_t forceNew) {
  if (name == 0) return 0;
  if (!forceNew) {
    const uint32_t record = TableValue(c, NamesOf(self), kStringKeyVtable.kAddress, name);
    if (record) return record;
  }
  return Register(c, self, name);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotFindOrRegister), KeyedLookupSingleton::FindOrRegister, guest::Thiscall);

uint32_t KeyedLookupSingleton::FindOrRegisterWide(X86Context& c, uint32_t self, uint32_t name) {
  if (name == 0) return 0;
  const uint32_t record = TableValue(c, WideNamesOf(self), kWideStringKeyVtable.kAddress, name);
  return record ? record : RegisterWide(c, self, name);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotFindOrRegisterWide), KeyedLookupSingleton::FindOrRegisterWide,
              guest::Thiscall);

// Returns whether the table held the name. With freeRecord 0 the record stays allocated and is
// merely no longer found by name.
uint8_t KeyedLookupSingleton::Unregister(X86Context& c, uint32_t self, uint32_t name, uint8_t freeRecord) {
  if (name == 0) return 0;
  const bool cache = UseCacheOf(c, self);
  if (cache || freeRecord) {
    // The record's address has to be fetched while the table still maps the name to it; with the
    // cache off and nothing to free it is not needed.
    const uint32_t record = TableValue(c, NamesOf(self), kStringKeyVtable.kAddress, name);
    if (record) {
      // Find reads the name field of a cached record, so a cache entry left behind would lead it
      // into a freed block.
      if (cache) RemoveCacheEntriesOf(c, self, record);
      if (freeRecord) FreeKeyThroughInstance(c, record);
    }
  }
  return RemoveFrom(c, NamesOf(self), kStringKeyVtable.kAddress, name);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotUnregister), KeyedLookupSingleton::Unregister, guest::Thiscall);

uint8_t KeyedLookupSingleton::UnregisterWide(X86Context& c, uint32_t self, uint32_t name, uint8_t freeRecord) {
  if (name == 0) return 0;
  // No cache step is needed, since wide records are never cached; the lookup serves the freeing
  // alone.
  if (freeRecord) {
    const uint32_t record = TableValue(c, WideNamesOf(self), kWideStringKeyVtable.kAddress, name);
    if (record) FreeKeyThroughInstance(c, record);
  }
  return RemoveFrom(c, WideNamesOf(self), kWideStringKeyVtable.kAddress, name);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotUnregisterWide), KeyedLookupSingleton::UnregisterWide, guest::Thiscall);

void KeyedLookupSingleton::Rebind(X86Context& c, uint32_t self, uint32_t key) {
  const NameKey record = memory::Ref<NameKey>(key);
  if (record.wide) {
    // Removing before inserting replaces the entry instead of adding a second one, and gives a
    // node back before the insert takes one.
    RemoveFrom(c, WideNamesOf(self), kWideStringKeyVtable.kAddress, record.name);
    InsertInto(c, kWideTableInsertAt, WideNamesOf(self), kWideStringKeyVtable.kAddress, record.name, key);
    return;
  }
  RemoveFrom(c, NamesOf(self), kStringKeyVtable.kAddress, record.name);
  InsertInto(c, kStringTableInsertAt, NamesOf(self), kStringKeyVtable.kAddress, record.name, key);
  if (UseCacheOf(c, self)) RemoveCacheEntriesOf(c, self, key);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotRebind), KeyedLookupSingleton::Rebind, guest::Thiscall);

uint32_t KeyedLookupSingleton::AllocKey(X86Context& c, uint32_t self) { return core::kBlockPoolAlloc(c, KeyPoolOf(self)); }
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotAllocKey), KeyedLookupSingleton::AllocKey, guest::Thiscall);

void KeyedLookupSingleton::FreeKey(X86Context& c, uint32_t self, uint32_t key) {
  core::kBlockPoolFree(c, KeyPoolOf(self), key);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotFreeKey), KeyedLookupSingleton::FreeKey, guest::Thiscall);

void KeyedLookupSingleton::SetCacheEnabled(X86Context& c, uint32_t self, uint8_t enabled) {
  Registry(self).cacheEnabled = enabled;
  // Once the flag is 0, Unregister no longer removes cache entries, so the cache must be empty by
  // then; otherwise switching it on again could bring back freed records.
  if (!enabled) kKeyedHashTableClear(c, CacheOf(self));
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotSetCacheEnabled), KeyedLookupSingleton::SetCacheEnabled, guest::Thiscall);

uint8_t KeyedLookupSingleton::UseCache(uint32_t self) { return Registry(self).cacheEnabled != 0; }
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotUseCache), KeyedLookupSingleton::UseCache, guest::Thiscall);

int32_t KeyedLookupSingleton::CacheCount(uint32_t self) { return Registry(self).cache.count; }
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotCacheCount), KeyedLookupSingleton::CacheCount, guest::Thiscall);

void KeyedLookupSingleton::TrimPools(X86Context& c, uint32_t self) {
  core::kBlockPoolTrim(c, KeyPoolOf(self));
  core::kBlockPoolTrim(c, Registry(self).names.pool);
  core::kBlockPoolTrim(c, Registry(self).wideNames.pool);
  core::kBlockPoolTrim(c, Registry(self).cache.pool);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotTrimPools), KeyedLookupSingleton::TrimPools, guest::Thiscall);

// Blocks in use of the three tables' node pools and their bytes; the key pool goes to the
// caller to add. The general heap's share under the registry's tag is not counted: its
// usage-by-tag walk is not part of this program.
void KeyedLookupSingleton::GetMemoryUsage(uint32_t self, uint32_t usage, uint32_t poolOut, uint32_t unused) {
  for (const uint32_t pool : {Registry(self).names.pool, Registry(self).wideNames.pool, Registry(self).cache.pool}) {
    if (pool == 0) continue;
    const core::BlockPool& p = memory::Ref<core::BlockPool>(pool);
    // Adds to what the caller has in the two words, so they must be set beforehand. Five nodes of
    // 16 bytes raise the block count by 5 and the byte count by 80.
    memory::Store32(usage, memory::Load32(usage) + uint32_t(p.inUse));
    memory::Store32(usage + 4, memory::Load32(usage + 4) + uint32_t(p.inUse) * p.blockSize);
  }
  if (poolOut) memory::Store32(poolOut, KeyPoolOf(self));
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotGetMemoryUsage), KeyedLookupSingleton::GetMemoryUsage, guest::Thiscall);

// The reporting routines are empty: the reports reduce to the pools' report calls, and the
// verbose walks over the nodes change nothing.
void KeyedLookupSingleton::Report(X86Context& c, uint32_t self, uint8_t verbose) {
  kReportPool(c, NamesOf(self));
  kReportPool(c, WideNamesOf(self));
  kReportPool(c, CacheOf(self));
  core::kReportName(c, KeyPoolOf(self));
  // ReportKeys calls back with verbose 0, so the recursion ends after one more pass and the four
  // reports run twice.
  if (verbose) ReportKeys(c, self);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotReport), KeyedLookupSingleton::Report, guest::Thiscall);

void KeyedLookupSingleton::ReportKeys(X86Context& c, uint32_t self) { Report(c, self, 0); }
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotReportKeys), KeyedLookupSingleton::ReportKeys, guest::Thiscall);

void KeyedLookupSingleton::ResetAccumulator(uint32_t self) { Registry(self).accumulator = 0.0f; }
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotFrameStart), KeyedLookupSingleton::ResetAccumulator, guest::Thiscall);

float KeyedLookupSingleton::GetAccumulator(uint32_t self) { return Registry(self).accumulator; }
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotGetAccumulator), KeyedLookupSingleton::GetAccumulator, guest::Thiscall);

float KeyedLookupSingleton::AddToAccumulator(uint32_t self, float value) {
  Registry(self).accumulator = Registry(self).accumulator + value;
  return Registry(self).accumulator;
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotAddToAccumulator), KeyedLookupSingleton::AddToAccumulator,
              guest::Thiscall);

uint8_t KeyedLookupSingleton::SetTextParam(X86Context& c, uint32_t self, int32_t index, uint32_t text) {
  if (index < 0 || index > 3) return 0;
  // A param is 65 units of 2 bytes, 130 in all, so index 2 starts at 3592 + 260 = 3852.
  const uint32_t param = self + offsetof(KeyedLookupSingleton, params) + 130 * uint32_t(index);
  platform::kWStrCopyBounded(c, param, text, 64);
  // Unit 64, at byte 128, is the last one; zeroing it ends a text that filled the 64 units before
  // it.
  memory::Store16(param + 128, 0);
  return 1;
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotSetTextParam), KeyedLookupSingleton::SetTextParam, guest::Thiscall);

uint32_t KeyedLookupSingleton::GetTextParam(uint32_t self, int32_t index) {
  if (index < 0 || index > 3) return 0;
  return self + offsetof(KeyedLookupSingleton, params) + 130 * uint32_t(index);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotGetTextParam), KeyedLookupSingleton::GetTextParam, guest::Thiscall);

uint8_t KeyFreeCallback(X86Context& c, uint32_t node, uint32_t valueAt) {
  FreeKeyThroughInstance(c, memory::Load32(valueAt));
  return 1;
}
GUEST_ROUTINE(kKeyFreeCallbackAt, KeyFreeCallback, guest::Cdecl);

uint32_t KeyedLookupSingleton::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // The callback below frees records through slot 13 of this vtable, so the pointer is put right
  // before the walk.
  memory::Store32(self, kKeyedLookupVtable.kAddress);
  // The walk needs both the name table and the key pool intact, so it comes before the reset and
  // the destructions.
  kTableForEach(c, NamesOf(self), kKeyFreeCallbackAt);
  core::kBlockPoolReset(c, KeyPoolOf(self));
  kCacheDestroy(c, CacheOf(self));
  kWideNamesDestroy(c, WideNamesOf(self));
  kNamesDestroy(c, NamesOf(self));
  // Bit 0 asks for the object's memory as well; with flags 2 the parts are torn down and the
  // memory stays.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotDeletingDestructor), KeyedLookupSingleton::DeletingDestructor,
              guest::Thiscall);

}  // namespace script
