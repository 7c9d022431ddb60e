/*
 * Exercises the registry through the guest addresses its callers use, not through the C++
 * functions, so the bindings are covered as well. The fixture puts the fakes in place, then lets
 * the first Instance call build the registry. Tests observe results through record addresses, the
 * cache count and the fakes' lists of freed blocks and memory. Text helpers give a new address on
 * each call, which is what separates a lookup by content from a cache hit.
 */
#include "title/script/keyed_lookup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/test_text_fakes.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class KeyedLookupTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    // The base and the fakes come first, because the Instance call already allocates the object
    // and constructs its tables and pools.
    GuestTest::SetUp();
    fakes.Install(*this);
    registry = Call<Cdecl, uint32_t()>(kKeyedLookupInstanceAt);
  }
  uint32_t Slot(uint32_t slot) { return KeyedLookupSlotEntry(slot); }
  uint32_t Find(uint32_t name) { return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(kSlotFind), registry, name); }
  uint32_t FindOrRegister(uint32_t name, uint8_t force = 0) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, uint8_t)>(Slot(kSlotFindOrRegister), registry, name, force);
  }
  uint32_t FindOrRegisterWide(uint32_t name) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(kSlotFindOrRegisterWide), registry, name);
  }
  uint8_t Unregister(uint32_t name, uint8_t freeRecord) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, uint8_t)>(Slot(kSlotUnregister), registry, name, freeRecord);
  }
  int32_t CacheCount() { return Call<Thiscall, int32_t(uint32_t)>(Slot(kSlotCacheCount), registry); }
  NameKey Lookup(uint32_t name) {
    uint32_t out = Alloc(8);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kKeyedLookupLookupAt, out, name)), out);
    return memory::Ref<NameKey>(out);
  }
  uint32_t Wide(const std::u16string& s) {
    uint32_t a = Alloc(uint32_t(2 * s.size() + 2), 2);
    for (size_t i = 0; i < s.size(); ++i) memory::Store16(a + 2 * uint32_t(i), s[i]);
    return a;
  }

  testing_text::TextFakes fakes;
  uint32_t registry = 0;
};

TEST_F(KeyedLookupTest, InstanceIsCreatedOnceWithItsTablesAndCacheOn) {
  EXPECT_NE(registry, 0u);
  EXPECT_EQ(memory::Load32(0x436DC4), registry);  // the image's word that holds the service
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kKeyedLookupInstanceAt)), registry);
  const KeyedLookupSingleton& r = memory::Ref<KeyedLookupSingleton>(registry);
  EXPECT_EQ(memory::Ref<core::BlockPool>(r.names.pool).blocksPerChunk, 2800);
  EXPECT_EQ(memory::Ref<core::BlockPool>(r.wideNames.pool).blocksPerChunk, 750);
  EXPECT_EQ(memory::Ref<core::BlockPool>(r.cache.pool).blocksPerChunk, 110);
  EXPECT_EQ(r.keyPool.blockSize, 8u);
  EXPECT_EQ(r.keyPool.blocksPerChunk, 100);
  EXPECT_EQ(r.keyPool.chunkHeaderSize, 1u);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t)>(Slot(kSlotUseCache), registry)));
  EXPECT_EQ(r.tag.keyName, 0u);
  EXPECT_EQ(r.tag.tableName, kDefaultText);
}

TEST_F(KeyedLookupTest, LookupGivesTheOneRegisteredRecordWhateverTheCase) {
  const uint32_t asked = AllocString("HeroStats");
  // Nothing is registered yet, so the answer is the asked address itself rather than a record.
  NameKey before = Lookup(asked);
  EXPECT_EQ(before.name, asked);
  EXPECT_EQ(before.wide, 0);

  const uint32_t registered = AllocString("herostats");
  const uint32_t record = FindOrRegister(registered);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(FindOrRegister(AllocString("HEROSTATS")), record);  // registers once
  EXPECT_EQ(memory::Ref<NameKey>(record).name, registered);

  // Registering cached the registered text's address. Emptying the cache makes the next Lookup go
  // through the name table, and makes the count of 1 below stand for the asked address alone.
  Call<Thiscall, void(uint32_t, uint8_t)>(Slot(kSlotSetCacheEnabled), registry, 0);  // empty the cache
  Call<Thiscall, void(uint32_t, uint8_t)>(Slot(kSlotSetCacheEnabled), registry, 1);
  NameKey after = Lookup(asked);
  EXPECT_EQ(after.name, registered);
  EXPECT_EQ(after.wide, 0);
  EXPECT_EQ(CacheCount(), 1);  // the asked text's address
  // The second request is a cache hit, so the count stays at 1.
  EXPECT_EQ(Find(asked), record);
  EXPECT_EQ(CacheCount(), 1);
}

TEST_F(KeyedLookupTest, AFullCacheIsEmptiedBeforeATableLookup) {
  std::vector<uint32_t> names;
  // 51 is the smallest count above the limit of 50, and registration does not trim the cache, so
  // it can reach that count.
  for (int i = 0; i < 51; ++i) names.push_back(AllocString("name" + std::to_string(i)));
  for (uint32_t n : names) FindOrRegister(n);  // each registration caches its address
  EXPECT_EQ(CacheCount(), 51);
  EXPECT_NE(Find(names[7]), 0u);  // a cache hit leaves the cache as it is
  EXPECT_EQ(CacheCount(), 51);
  // The text is at a new address, so the cache misses, 51 > 50 empties it, the table finds name3
  // without regard to case, and the address is cached as the one entry.
  const uint32_t found = Find(AllocString("NAME3"));
  EXPECT_EQ(CacheCount(), 1);  // emptied, then the asked address
  EXPECT_EQ(found, FindOrRegister(names[3]));
}

TEST_F(KeyedLookupTest, AnOverwrittenCachedAddressIsNotTrusted) {
  const uint32_t alpha = FindOrRegister(AllocString("alpha"));
  const uint32_t beta = FindOrRegister(AllocString("beta"));
  const uint32_t text = AllocString("ALPHA");
  EXPECT_EQ(Find(text), alpha);
  // The bytes change under the same address. The cached record's name, alpha, no longer matches
  // beta, so Find drops to the table and returns the other record.
  memory::WriteGuestCString(text, "beta", 6);
  EXPECT_EQ(Find(text), beta);
  EXPECT_EQ(Find(AllocString("gamma")), 0u);
  EXPECT_EQ(Find(0), 0u);
}

TEST_F(KeyedLookupTest, ForceNewRegistersASecondRecordThatLookupsThenFind) {
  const uint32_t first = FindOrRegister(AllocString("Key"));
  // The 1 skips the search that would have returned first, so the table holds two records for one
  // name, letter case aside.
  const uint32_t second = FindOrRegister(AllocString("KEY"), 1);
  EXPECT_NE(second, first);
  // Asked at a fresh address, since the address of Key is cached with the first record and would
  // not show which one the table prefers.
  EXPECT_EQ(Find(AllocString("key")), second);
}

TEST_F(KeyedLookupTest, UnregisterWithFreeReleasesTheRecordUnderEveryAddress) {
  const uint32_t text = AllocString("Sword");
  const uint32_t record = FindOrRegister(text);
  Find(AllocString("SWORD"));
  Find(AllocString("sword"));
  EXPECT_EQ(CacheCount(), 3);
  const int used = fakes.inUse;
  // The name is given at a fourth address that was never cached, so the three entries can go only
  // by being matched on the record.
  EXPECT_TRUE(Unregister(AllocString("sWord"), 1));
  EXPECT_EQ(CacheCount(), 0);
  EXPECT_EQ(fakes.inUse, used - 1 - 1 - 3);  // the record, its table node, three cache nodes
  EXPECT_EQ(std::count(fakes.freeBlocks.begin(), fakes.freeBlocks.end(), record), 1);
  // With the name gone no record is found, so freeRecord 1 frees nothing the second time.
  EXPECT_FALSE(Unregister(text, 1));
  EXPECT_EQ(Find(text), 0u);
  EXPECT_FALSE(Unregister(0, 1));
}

// Wide keys compare with case, unlike the 8-bit ones: Title and TITLE give two records.
TEST_F(KeyedLookupTest, WideNamesRegisterOnceAndKeepTheirCase) {
  const uint32_t record = FindOrRegisterWide(Wide(u"Title"));
  ASSERT_NE(record, 0u);
  EXPECT_EQ(memory::Ref<NameKey>(record).wide, 1);
  EXPECT_EQ(FindOrRegisterWide(Wide(u"Title")), record);
  const uint32_t upper = FindOrRegisterWide(Wide(u"TITLE"));
  EXPECT_NE(upper, record);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(kSlotFindWide), registry, Wide(u"Title"))), record);
  EXPECT_EQ(CacheCount(), 0);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint8_t)>(Slot(kSlotUnregisterWide), registry, Wide(u"TITLE"), 1)));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(kSlotFindWide), registry, Wide(u"TITLE"))), 0u);
}

TEST_F(KeyedLookupTest, SwitchingTheCacheOffEmptiesIt) {
  FindOrRegister(AllocString("one"));
  EXPECT_EQ(CacheCount(), 1);
  Call<Thiscall, void(uint32_t, uint8_t)>(Slot(kSlotSetCacheEnabled), registry, 0);
  EXPECT_EQ(CacheCount(), 0);
  // With the cache off the name is still found in the table, and the asked address is not added.
  EXPECT_NE(Find(AllocString("ONE")), 0u);
  EXPECT_EQ(CacheCount(), 0);
}

TEST_F(KeyedLookupTest, TextParamsHoldAtMost64Units) {
  const std::u16string hundred(100, u'x');
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, int32_t, uint32_t)>(Slot(kSlotSetTextParam), registry, 2, Wide(hundred))));
  const uint32_t param = Call<Thiscall, uint32_t(uint32_t, int32_t)>(Slot(kSlotGetTextParam), registry, 2);
  ASSERT_NE(param, 0u);
  // Of 100 units, 0 to 63 are kept and unit 64 is the closing zero.
  EXPECT_EQ(memory::Load16(param + 2 * 63), u'x');
  EXPECT_EQ(memory::Load16(param + 2 * 64), 0);
  for (int32_t bad : {4, -1}) {
    EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, int32_t, uint32_t)>(Slot(kSlotSetTextParam), registry, bad, Wide(u"y"))));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(Slot(kSlotGetTextParam), registry, bad)), 0u);
  }
}

TEST_F(KeyedLookupTest, AccumulatorAddsAndResets) {
  Call<Thiscall, void(uint32_t)>(Slot(kSlotFrameStart), registry);
  EXPECT_EQ((Call<Thiscall, float(uint32_t, float)>(Slot(kSlotAddToAccumulator), registry, 1.5f)), 1.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t, float)>(Slot(kSlotAddToAccumulator), registry, 2.0f)), 3.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(Slot(kSlotGetAccumulator), registry)), 3.5f);
  Call<Thiscall, void(uint32_t)>(Slot(kSlotFrameStart), registry);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(Slot(kSlotGetAccumulator), registry)), 0.0f);
}

TEST_F(KeyedLookupTest, RegisterFailsCleanlyWhenPoolsCannotGrow) {
  // Replaced after SetUp, so the registry itself exists. RegisterIn asks for the record first and
  // gets 0, so it returns before any insert; the unchanged counts show that.
  Fake<Thiscall, uint32_t(uint32_t)>(testing_text::kPoolAllocAt, [](uint32_t) { return 0u; });
  EXPECT_EQ(FindOrRegister(AllocString("lost")), 0u);
  EXPECT_EQ(FindOrRegisterWide(Wide(u"lost")), 0u);
  const KeyedLookupSingleton& r = memory::Ref<KeyedLookupSingleton>(registry);
  EXPECT_EQ(r.names.count, 0);
  EXPECT_EQ(r.wideNames.count, 0);
  EXPECT_EQ(CacheCount(), 0);
}

TEST_F(KeyedLookupTest, MemoryUsageCountsTheTablesNodesAndHandsOverTheKeyPool) {
  const KeyedLookupSingleton& r = memory::Ref<KeyedLookupSingleton>(registry);
  struct Pool {
    uint32_t pool;
    int32_t inUse;
  };
  const Pool pools[] = {{r.names.pool, 5}, {r.wideNames.pool, 2}, {r.cache.pool, 3}};
  // The counts are written straight into the pools, so the expected sums do not depend on
  // registrations: 5 + 2 + 3 = 10 blocks.
  for (const Pool& p : pools) memory::Ref<core::BlockPool>(p.pool).inUse = p.inUse;
  const uint32_t usage = Alloc(8), poolOut = Alloc(4);
  // Nonzero start values show that the routine adds to the words: 100 becomes 110 and 1000 becomes
  // 1160.
  memory::Store32(usage, 100);
  memory::Store32(usage + 4, 1000);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, KeyedLookupSlotEntry(kSlotGetMemoryUsage), registry, usage, poolOut, 0);
  // Every table's nodes are 16-byte blocks.
  EXPECT_EQ(memory::Load32(usage), 100u + 5 + 2 + 3);
  EXPECT_EQ(memory::Load32(usage + 4), 1000u + 16 * (5 + 2 + 3));
  EXPECT_EQ(memory::Load32(poolOut), registry + offsetof(KeyedLookupSingleton, keyPool));
}

// The reports reach the empty report routines only: each table's pool, then the key pool's
// name; the verbose report adds the keys' report, which is the plain report again. Nothing of
// the instance changes.
TEST_F(KeyedLookupTest, ReportsCallTheEmptyReportsOfThePoolsAndChangeNothing) {
  std::vector<uint32_t> reported;
  // The tables and the key pool have different report routines; both fakes write to one list, so
  // the order across them is checked too.
  Fake<Thiscall, void(uint32_t)>(kHashTableReportPoolAt, [&](uint32_t table) { reported.push_back(table); });
  Fake<Thiscall, void(uint32_t)>(0x55C7F, [&](uint32_t pool) { reported.push_back(pool); });
  const std::vector<uint32_t> once = {registry + uint32_t(offsetof(KeyedLookupSingleton, names)),
                                      registry + uint32_t(offsetof(KeyedLookupSingleton, wideNames)),
                                      registry + uint32_t(offsetof(KeyedLookupSingleton, cache)),
                                      registry + uint32_t(offsetof(KeyedLookupSingleton, keyPool))};
  // The whole object is compared byte by byte before and after, so a change to any field would
  // show.
  std::vector<uint8_t> before(sizeof(KeyedLookupSingleton)), after(sizeof(KeyedLookupSingleton));
  memory::CopyFromGuest(before.data(), registry, before.size());
  Call<Thiscall, void(uint32_t, uint8_t)>(Slot(kSlotReport), registry, uint8_t(0));
  EXPECT_EQ(reported, once);
  reported.clear();
  Call<Thiscall, void(uint32_t, uint8_t)>(Slot(kSlotReport), registry, uint8_t(1));
  std::vector<uint32_t> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(reported, twice);
  reported.clear();
  Call<Thiscall, void(uint32_t)>(Slot(kSlotReportKeys), registry);
  EXPECT_EQ(reported, once);
  EXPECT_EQ(c.esp, kStackTop);
  memory::CopyFromGuest(after.data(), registry, after.size());
  EXPECT_EQ(after, before);
}

// Rebinding points a record's own name at that record; an 8-bit record also leaves the
// address cache, so no cached text still answers with it.
TEST_F(KeyedLookupTest, RebindMapsTheNameToTheRecordAndDropsItsCacheEntries) {
  auto rebind = [&](uint32_t key) { Call<Thiscall, void(uint32_t, uint32_t)>(Slot(kSlotRebind), registry, key); };
  const uint32_t first = FindOrRegister(AllocString("Sword"));
  const uint32_t other = FindOrRegister(AllocString("Shield"));
  Find(AllocString("SWORD"));
  Find(AllocString("sword"));
  Find(AllocString("SHIELD"));
  ASSERT_EQ(CacheCount(), 5);
  // Built by hand and not registered, so the rebinding alone can bring it into the table. The 0x5A
  // padding fills bytes that Rebind does not look at.
  const uint32_t second = Alloc(8);
  memory::Ref<NameKey>(second) = {AllocString("sWORD"), 0, {0x5A, 0x5A, 0x5A}};
  const int before = fakes.inUse;
  rebind(second);
  EXPECT_EQ(fakes.inUse, before);
  EXPECT_EQ(CacheCount(), 5);  // nothing cached answers with the new record yet
  EXPECT_EQ(Find(AllocString("SwOrD")), second);
  EXPECT_EQ(CacheCount(), 6);
  // Puts the first record back under its own text. Six entries were cached: three for first, two
  // for other and one for second; removing those of first leaves 3.
  rebind(first);
  EXPECT_EQ(CacheCount(), 3);  // the three addresses of the first record are gone
  EXPECT_EQ(Find(AllocString("swORD")), first);
  EXPECT_EQ(Find(AllocString("shield")), other);

  const uint32_t wide = FindOrRegisterWide(Wide(u"Title"));
  const uint32_t wide2 = Alloc(8);
  memory::Ref<NameKey>(wide2) = {Wide(u"Title"), 1, {0, 0, 0}};
  const int32_t cached = CacheCount();
  const int used = fakes.inUse;
  rebind(wide2);
  EXPECT_EQ(CacheCount(), cached);
  EXPECT_EQ(fakes.inUse, used);  // the old node went back before the new one was taken
  // Had the rebinding left no entry, this would register a third record instead of returning
  // wide2.
  EXPECT_EQ(FindOrRegisterWide(Wide(u"Title")), wide2);
  EXPECT_NE(wide, wide2);
  EXPECT_EQ(Find(AllocString("sword")), first);  // the 8-bit table is untouched
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(KeyedLookupTest, KeyFreeCallbackFreesTheNodesValueThroughTheInstance) {
  const uint32_t record = FindOrRegister(AllocString("Lamp"));
  const uint32_t valueAt = Alloc(4);
  memory::Store32(valueAt, record);
  fakes.freeBlocks.clear();
  // The first argument is a node address that the callback never reads, so an arbitrary number
  // will do.
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kKeyFreeCallbackAt, 0x5A5A0u, valueAt)), 1);
  EXPECT_EQ(fakes.freeBlocks, std::vector<uint32_t>{record});
}

// The destructor frees every 8-bit record, resets the key pool, then destroys the cache, the
// wide table and the 8-bit table in that order; the object is freed only for bit 0.
TEST_F(KeyedLookupTest, DeletingDestructorReleasesTheRecordsAndTablesInOrder) {
  const uint32_t a = FindOrRegister(AllocString("one"));
  const uint32_t b = FindOrRegister(AllocString("two"));
  FindOrRegisterWide(Wide(u"three"));
  std::vector<std::string> steps;
  auto where = [&](uint32_t p) {
    if (p == registry + offsetof(KeyedLookupSingleton, names)) return std::string("names");
    if (p == registry + offsetof(KeyedLookupSingleton, wideNames)) return std::string("wide");
    if (p == registry + offsetof(KeyedLookupSingleton, cache)) return std::string("cache");
    if (p == registry + offsetof(KeyedLookupSingleton, keyPool)) return std::string("keys");
    return std::string("other");
  };
  // Replacing the reset and the destructors records their order and leaves the tables standing,
  // which lets the loop run the destructor twice on one registry.
  Fake<Thiscall, void(uint32_t)>(0x55AF1, [&](uint32_t p) { steps.push_back("reset " + where(p)); });
  for (uint32_t at : {kStringTableDestroyAt, kWideTableDestroyAt, kIntTableDestroyAt})
    Fake<Thiscall, void(uint32_t)>(at, [&](uint32_t p) { steps.push_back("destroy " + where(p)); });
  for (uint32_t flags : {2u, 1u}) {
    SCOPED_TRACE(flags);
    steps.clear();
    fakes.freeBlocks.clear();
    fakes.freed.clear();
    // Spoils the vtable pointer. The destructor has to restore it before the walk, because the
    // callback finds FreeKey through it.
    memory::Store32(registry, 0x5A5A5A5A);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(kSlotDeletingDestructor), registry, flags)), registry);
    EXPECT_EQ(memory::Load32(registry), kKeyedLookupVtable.kAddress);
    std::vector<uint32_t> records = fakes.freeBlocks;
    // Sorting takes the order of the walk out of the check; the wide record is not expected here,
    // since the walk covers the 8-bit table.
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (std::vector<uint32_t>{std::min(a, b), std::max(a, b)}));
    EXPECT_EQ(steps, (std::vector<std::string>{"reset keys", "destroy cache", "destroy wide", "destroy names"}));
    // Flags 2 has bit 0 clear, so the object must stay; that pass runs first, and flags 1 then
    // frees the object.
    EXPECT_EQ(fakes.freed, (flags & 1) ? std::vector<uint32_t>{registry} : std::vector<uint32_t>{});
  }
}

}  // namespace
}  // namespace script
