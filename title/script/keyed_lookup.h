#pragma once
// The title's name registry: every 8-bit and UTF-16 name is interned once as a NameKey, so
// that every later lookup of the name, whatever the case of its letters and wherever its text
// lies, yields the same record. An address cache remembers the record of name texts that
// callers pass again and again.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/allocator.h"
#include "title/script/entries.h"
#include "title/script/keyed_hash_table.h"

namespace script {

// One registered name: the caller's own text (never copied) and whether it is UTF-16.
struct NameKey {
  uint32_t name;   // +0
  uint8_t wide;    // +4
  uint8_t pad[3];  // +5
};
static_assert(sizeof(NameKey) == 8);

// The parse of one text tag.
struct TagRecord {
  uint32_t keyName;         // +0
  uint32_t tableName;       // +4
  uint16_t tagName[128];    // +8
  uint16_t arguments[4][128];  // +264
  uint8_t argumentCount;    // +1288
  uint8_t pad[3];
};
static_assert(sizeof(TagRecord) == 1292);

struct KeyedLookupSingleton {
  uint32_t vtable;              // +0
  KeyedHashTable names;         // +4    StringKey, capacity 2800
  KeyedHashTable wideNames;     // +60   WideStringKey, capacity 750
  KeyedHashTable cache;         // +116  IntKey, capacity 110: name address -> record
  core::BlockPool keyPool;      // +172  8-byte NameKey blocks
  TagRecord tag;                // +244
  uint16_t notFound[1024];      // +1536
  uint8_t cacheEnabled;         // +3584
  uint8_t pad3585[3];
  float accumulator;            // +3588
  uint16_t params[4][65];       // +3592
  uint8_t reserved[256];        // +4112

  static uint32_t Instance(X86Context& c);
  static void Create(X86Context& c);
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t Lookup(X86Context& c, uint32_t out, uint32_t name);

  static uint32_t Find(X86Context& c, uint32_t self, uint32_t name);
  static uint32_t FindWide(X86Context& c, uint32_t self, uint32_t name);
  static uint32_t Register(X86Context& c, uint32_t self, uint32_t name);
  static uint32_t RegisterWide(X86Context& c, uint32_t self, uint32_t name);
  static uint32_t FindOrRegister(X86Context& c, uint32_t self, uint32_t name, uint8_t forceNew);
  static uint32_t FindOrRegisterWide(X86Context& c, uint32_t self, uint32_t name);
  static uint8_t Unregister(X86Context& c, uint32_t self, uint32_t name, uint8_t freeRecord);
  static uint8_t UnregisterWide(X86Context& c, uint32_t self, uint32_t name, uint8_t freeRecord);
  static void Rebind(X86Context& c, uint32_t self, uint32_t key);
  static uint32_t AllocKey(X86Context& c, uint32_t self);
  static void FreeKey(X86Context& c, uint32_t self, uint32_t key);
  static void SetCacheEnabled(X86Context& c, uint32_t self, uint8_t enabled);
  static uint8_t UseCache(uint32_t self);
  static int32_t CacheCount(uint32_t self);
  static void TrimPools(X86Context& c, uint32_t self);
  static void GetMemoryUsage(uint32_t self, uint32_t usage, uint32_t poolOut, uint32_t unused);
  static void Report(X86Context& c, uint32_t self, uint8_t verbose);
  static void ReportKeys(X86Context& c, uint32_t self);
  static void ResetAccumulator(uint32_t self);
  static float GetAccumulator(uint32_t self);
  static float AddToAccumulator(uint32_t self, float value);
  static uint8_t SetTextParam(X86Context& c, uint32_t self, int32_t index, uint32_t text);
  static uint32_t GetTextParam(uint32_t self, int32_t index);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(offsetof(KeyedLookupSingleton, keyPool) == 172 && offsetof(KeyedLookupSingleton, tag) == 244);
static_assert(offsetof(KeyedLookupSingleton, notFound) == 1536 && offsetof(KeyedLookupSingleton, params) == 3592);
static_assert(sizeof(KeyedLookupSingleton) == 4368);

// Slots of the registry's operations that other families call.
enum KeyedLookupSlot : uint32_t {
  kSlotFind = 0, kSlotFindWide = 1, kSlotLookUpTextStatic = 2, kSlotLookUpText = 3, kSlotRegister = 4,
  kSlotSetTextParam = 5, kSlotGetTextParam = 6, kSlotFindOrRegister = 7, kSlotFindOrRegisterWide = 8,
  kSlotRegisterWide = 9, kSlotUnregister = 10, kSlotUnregisterWide = 11, kSlotAllocKey = 12,
  kSlotFreeKey = 13, kSlotTrimPools = 14, kSlotGetMemoryUsage = 15, kSlotReport = 16,
  kSlotReportKeys = 17, kSlotFrameStart = 18, kSlotRebind = 19, kSlotCacheCount = 20,
  kSlotSetCacheEnabled = 21, kSlotUseCache = 22, kSlotGetAccumulator = 23, kSlotAddToAccumulator = 24,
  kSlotExpandTagText = 25, kSlotDeletingDestructor = 26,
};

inline constexpr uint32_t kKeyedLookupInstanceAt = 0x113CA;
inline constexpr uint32_t kKeyedLookupLookupAt = 0x6FC67;
// Slot 3 of the lookup's table: (key, buffer, size, table) -> the text.
inline constexpr guest::EntryAddress<0x7062E, guest::Thiscall,
                                     uint32_t(uint32_t self, uint32_t key, uint32_t text, int32_t size, uint32_t table)>
    kLookUpTextAt;
// The cache is emptied before a table lookup that finds it holding more than this.
inline constexpr int32_t kAddressCacheLimit = 50;

struct KeyedLookupVtable {
  uint32_t slots[kKeyedLookupSlotCount];
};
constexpr KeyedLookupVtable MakeKeyedLookupVtable() {
  KeyedLookupVtable v{};
  for (uint32_t s = 0; s < kKeyedLookupSlotCount; ++s) v.slots[s] = KeyedLookupSlotEntry(s);
  v.slots[kSlotLookUpText] = kLookUpTextAt;
  return v;
}
GUEST_FIXED_VALUE(KeyedLookupVtable, kKeyedLookupVtable, 12, 0x70100, MakeKeyedLookupVtable(), guest::kFixedOwnEntries);
GUEST_GLOBAL(uint32_t, KeyedLookupPointer, 0x436DC4);
// Allocation tags and table names (texts of the title's data).
// These stand in for the game's data.
GUEST_STAND_IN_TEXT(kKeyedLookupTag, 12, 0x70050, "KeyedLookup");
GUEST_STAND_IN_TEXT(kNameTableTag, 12, 0x70060, "Names");
GUEST_STAND_IN_TEXT(kWideNameTableTag, 12, 0x70070, "WideNames");
GUEST_STAND_IN_TEXT(kAddressCacheTag, 12, 0x70080, "NameCache");
GUEST_STAND_IN_TEXT(kNameKeyPoolTag, 12, 0x70090, "NameKeys");
// Found in the image: what the registry's constructor (the second call of its creation on first
// use, which KeyedLookupSingleton::Instance makes when it has none) hands each table's constructor
// beside the table's capacity, and the key pool's BlockPool::BlockPool.
constexpr guest::Locator RegistryConstructorArgument(uint32_t callee, uint32_t argument) {
  return guest::CallArgument(kKeyedLookupInstanceAt, callee, 1, argument).ThroughCall(1, 1).ThroughCall(2, 2);
}
GUEST_LOCATE(kNameTableTag, 0,
             RegistryConstructorArgument(guest::kAnyTitleRoutine, guest::kTheDataArgument).Handed(2800).Of(1));
GUEST_LOCATE(kWideNameTableTag, 0,
             RegistryConstructorArgument(guest::kAnyTitleRoutine, guest::kTheDataArgument).Handed(750).Of(1));
GUEST_LOCATE(kAddressCacheTag, 0,
             RegistryConstructorArgument(guest::kAnyTitleRoutine, guest::kTheDataArgument).Handed(110).Of(1));
GUEST_LOCATE(kNameKeyPoolTag, 0, RegistryConstructorArgument(0x55A93, 0).Of(1));
// The title's default text: the tag record's table name at construction.
GUEST_STAND_IN_TEXT(kDefaultText, 12, 0x700A0, "default");

}  // namespace script
