/*
 * Tests the hash table through its guest entry addresses, with thiscall calls on tables and keys
 * built in guest memory. The fixture installs fakes whose counters show how many nodes are in use,
 * what was freed and how often the pool was reported, so tests can check ownership as well as
 * results. Small helpers build tables and keys, insert a value and look one up. Some tests replace
 * a single entry with their own fake to force a failed allocation or to watch a callback.
 */
#include "title/script/keyed_hash_table.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/test_text_fakes.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class KeyedHashTableTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
  }

  // The constructor entry chooses which of the three tables is built; the same default capacity
  // serves them all.
  uint32_t NewTable(uint32_t constructAt, uint32_t capacity = 110) {
    uint32_t t = Alloc(sizeof(KeyedHashTable));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(constructAt, t, capacity, AllocString("table"));
    return t;
  }
  // Lays out a HashKey by hand. A class table of 0 will do when a hash entry is called directly,
  // but the table routines dispatch through it.
  uint32_t Key(uint32_t vtable, uint32_t word) {
    uint32_t k = Alloc(8);
    memory::Store32(k, vtable);
    memory::Store32(k + 4, word);
    return k;
  }
  // Reserves one unit more than the text, 6 bytes for two characters, because the hash reads on
  // until it meets a zero unit.
  uint32_t Wide(const std::u16string& s) {
    uint32_t a = Alloc(uint32_t(2 * s.size() + 2), 2);
    for (size_t i = 0; i < s.size(); ++i) memory::Store16(a + 2 * uint32_t(i), s[i]);
    return a;
  }
  // Insertion takes the value by address, so it is first put in a guest word of its own.
  void Insert(uint32_t insertAt, uint32_t table, uint32_t key, uint32_t value) {
    uint32_t v = Alloc(4);
    memory::Store32(v, value);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(insertAt, table, key, v);
  }
  // The found value, or -1 when the key is absent.
  int64_t Find(uint32_t table, uint32_t key) {
    uint32_t out = Alloc(4);
    // The marker shows whether a miss writes to the output word, which it must not.
    memory::Store32(out, 0xDEADBEEF);
    if (!Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kHashTableFindAt, table, key, out)) {
      EXPECT_EQ(memory::Load32(out), 0xDEADBEEFu);
      return -1;
    }
    // The unsigned word widens to 64 bits, so even a stored 0xFFFFFFFF comes back as 4294967295
    // and cannot be mistaken for the -1 of a miss.
    return memory::Load32(out);
  }
  int32_t Count(uint32_t table) { return memory::Ref<KeyedHashTable>(table).count; }

  testing_text::TextFakes fakes;
};

// The pairs of cases pin down letter case: narrow "a" and "A" both give 0x39, while wide 'A' keeps
// its code 0x41.
TEST_F(KeyedHashTableTest, KeyHashesFollowTheFormulas) {
  struct Case {
    uint32_t hashAt;
    uint32_t word;
    uint32_t expected;
  };
  // 'a' folds to 0x39 (0x60..0x7F move down by 40); "ab": 0x39 * 8 + 0x3A.
  const std::vector<Case> cases = {
      {kStringKeyHashAt, AllocString(""), 0},
      {kStringKeyHashAt, AllocString("a"), 0x39},
      {kStringKeyHashAt, AllocString("A"), 0x39},
      {kStringKeyHashAt, AllocString("ab"), 0x202},
      {kStringKeyHashAt, AllocString("AB"), 0x202},
      {kWideStringKeyHashAt, Wide(u""), 0},
      {kWideStringKeyHashAt, Wide(u"a"), 0x39},
      {kWideStringKeyHashAt, Wide(u"A"), 0x41},
      {kIntKeyHashAt, 0, 0x4636B9C9},
      {kIntKeyHashAt, 1, 0x62BAF5A0},
  };
  for (const Case& k : cases) {
    uint32_t key = Key(0, k.word);  // called directly: the class table is not read
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(k.hashAt, key)), k.expected) << std::hex << k.word;
  }
  // A long name: the running hash's arithmetic shift by 28 and the 30-bit mask.
  uint32_t h = 0;
  const std::string name = "zzzzzzzzzzzzzzzz";  // 'z' folds to 0x52
  // Eight letters give 196,533,090, still below 2 to the 28th. The ninth gives 1,572,264,802, so
  // the tenth step is the first to add a nonzero shifted part, 5. Sixteen letters also overflow 32
  // bits, which shorter names would not exercise.
  for (size_t i = 0; i < name.size(); ++i) h = uint32_t(int32_t(h) >> 28) + h * 8 + 0x52;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kStringKeyHashAt, Key(0, AllocString(name)))), h & 0x3FFFFFFF);
}

TEST_F(KeyedHashTableTest, ConstructorCopiesAtMost25NameCharactersAndClearsTheTable) {
  uint32_t t = AllocFilled(sizeof(KeyedHashTable));
  // Filling the table with nonzero bytes first means a field the constructor forgot to set would
  // show up in the checks below.
  std::memset(&memory::Ref<KeyedHashTable>(t), 0xCC, sizeof(KeyedHashTable));
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kIntTableConstructAt, t, 110,
                                                          AllocString("abcdefghijklmnopqrstuvwxyz0123"));
  const KeyedHashTable& table = memory::Ref<KeyedHashTable>(t);
  EXPECT_EQ(std::string(table.name), "abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(table.vtable, kIntTableVtable.kAddress);
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(table.spare, 0u);
  EXPECT_EQ(table.mode[0] | table.mode[1], 0);
  ASSERT_NE(table.pool, 0u);
  EXPECT_EQ(memory::Ref<core::BlockPool>(table.pool).blockSize, 16u);
  EXPECT_EQ(memory::Ref<core::BlockPool>(table.pool).blocksPerChunk, 110);
  EXPECT_EQ(memory::Ref<core::BlockPool>(table.pool).chunkHeaderSize, 1u);
  // The exact count depends on the load factor, so the test asks just for one bucket per unit of
  // capacity at least.
  ASSERT_GE(table.bucketCount, 110u);
  for (uint32_t b = 0; b < table.bucketCount; ++b) EXPECT_EQ(memory::Load32(table.buckets + 4 * b), 0u);
}

TEST_F(KeyedHashTableTest, DuplicateKeysStackAndRemoveFrontFirst) {
  uint32_t t = NewTable(kStringTableConstructAt);
  uint32_t key = Key(kStringKeyVtable.kAddress, AllocString("Hero"));
  Insert(kStringTableInsertAt, t, key, 1);
  // The spelling differs but hash and comparison ignore case, so this becomes a second entry in
  // front of the first. Lookups therefore give 2, and 1 once the front one is removed.
  Insert(kStringTableInsertAt, t, Key(kStringKeyVtable.kAddress, AllocString("HERO")), 2);
  EXPECT_EQ(Count(t), 2);
  EXPECT_EQ(Find(t, key), 2);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHashTableRemoveAt, t, key)));
  EXPECT_EQ(Find(t, key), 1);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHashTableRemoveAt, t, key)));
  EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHashTableRemoveAt, t, key)));
  EXPECT_EQ(Find(t, key), -1);
  EXPECT_EQ(Count(t), 0);
  EXPECT_EQ(fakes.inUse, 0);
}

TEST_F(KeyedHashTableTest, NodesCarryTheirClassAndACopyOfTheKeyWord) {
  uint32_t t = NewTable(kWideTableConstructAt);
  uint32_t text = Wide(u"Name");
  Insert(kWideTableInsertAt, t, Key(kWideStringKeyVtable.kAddress, text), 5);
  const KeyedHashTable& table = memory::Ref<KeyedHashTable>(t);
  // Repeats the bucket calculation of the table code, so the node can be read straight from the
  // chain head without going through Find.
  uint32_t bucket = table.buckets + 4 * (HashWideText(text) % table.bucketCount);
  const HashNode& node = memory::Ref<HashNode>(memory::Load32(bucket));
  EXPECT_EQ(node.key.vtable, kWideStringKeyVtable.kAddress);
  // The same address, not a second copy of the text, is what the node must hold.
  EXPECT_EQ(node.key.word, text);
  EXPECT_EQ(node.value, 5u);
  EXPECT_EQ(node.next, 0u);
}

TEST_F(KeyedHashTableTest, NarrowNamesIgnoreCaseWideNamesDoNot) {
  uint32_t narrow = NewTable(kStringTableConstructAt);
  Insert(kStringTableInsertAt, narrow, Key(kStringKeyVtable.kAddress, AllocString("Sword")), 7);
  EXPECT_EQ(Find(narrow, Key(kStringKeyVtable.kAddress, AllocString("sWORD"))), 7);
  EXPECT_EQ(Find(narrow, Key(kStringKeyVtable.kAddress, AllocString("Swords"))), -1);

  uint32_t wide = NewTable(kWideTableConstructAt);
  Insert(kWideTableInsertAt, wide, Key(kWideStringKeyVtable.kAddress, Wide(u"Sword")), 8);
  EXPECT_EQ(Find(wide, Key(kWideStringKeyVtable.kAddress, Wide(u"Sword"))), 8);
  // The upper-case units hash as they are while the lower-case ones are lowered by 40, and the
  // comparison has to tell the two apart even in a shared bucket.
  EXPECT_EQ(Find(wide, Key(kWideStringKeyVtable.kAddress, Wide(u"SWORD"))), -1);
}

TEST_F(KeyedHashTableTest, RemoveByValueUnlinksNeighboursAndKeepsTheChain) {
  uint32_t t = NewTable(kIntTableConstructAt);
  uint32_t key = Key(kIntKeyVtable.kAddress, 42);
  // One chain, head first: 9, 7, 7, 3.
  for (uint32_t v : {3u, 7u, 7u, 9u}) Insert(kIntTableInsertAt, t, key, v);
  Insert(kIntTableInsertAt, t, Key(kIntKeyVtable.kAddress, 43), 7);
  uint32_t value = Alloc(4);
  memory::Store32(value, 7);
  // Three sevens go, two adjacent ones under key 42 and one under key 43, leaving 2 of 5 entries.
  // Finding 9 and, after its removal, 3 shows that the chain was joined across the gap.
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(kHashTableRemoveByValueAt, t, value)), 3);
  EXPECT_EQ(Count(t), 2);
  EXPECT_EQ(fakes.inUse, 2);
  EXPECT_EQ(Find(t, Key(kIntKeyVtable.kAddress, 43)), -1);
  EXPECT_EQ(Find(t, key), 9);
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHashTableRemoveAt, t, key)));
  EXPECT_EQ(Find(t, key), 3);
}

// Every bucket is walked, the first and the last included.
TEST_F(KeyedHashTableTest, RemoveByValueWalksEveryBucket) {
  uint32_t t = NewTable(kIntTableConstructAt);
  const uint32_t buckets = memory::Ref<KeyedHashTable>(t).bucketCount;
  // Keys whose hash falls in bucket 0, in the last bucket and in one between them.
  std::vector<uint32_t> words;
  // With 165 buckets the targets are 0, 164 and 82. Each search tries integers from 1 up until one
  // hashes to the wanted bucket.
  for (uint32_t wanted : {0u, buckets - 1, buckets / 2}) {
    for (uint32_t w = 1;; ++w) {
      const uint32_t hash = Call<Thiscall, uint32_t(uint32_t)>(kIntKeyHashAt, Key(0, w));
      if (hash % buckets == wanted) {
        words.push_back(w);
        break;
      }
    }
  }
  for (uint32_t w : words) {
    Insert(kIntTableInsertAt, t, Key(kIntKeyVtable.kAddress, w), 7);
    // With this node in front, the 7 is not the chain head, so its removal has to rewrite a node's
    // next word instead of the bucket.
    Insert(kIntTableInsertAt, t, Key(kIntKeyVtable.kAddress, w), 100 + w);  // heads each chain
  }
  uint32_t value = Alloc(4);
  memory::Store32(value, 7);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(kHashTableRemoveByValueAt, t, value)), 3);
  EXPECT_EQ(Count(t), 3);
  for (uint32_t w : words) {
    const uint32_t key = Key(kIntKeyVtable.kAddress, w);
    EXPECT_EQ(Find(t, key), 100 + w) << w;
    EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHashTableRemoveAt, t, key)));
    EXPECT_EQ(Find(t, key), -1) << w;  // the 7 under it is gone
  }
}

TEST_F(KeyedHashTableTest, ForEachStopsAtTheFirstFalse) {
  uint32_t t = NewTable(kIntTableConstructAt);
  for (uint32_t k = 1; k <= 5; ++k) Insert(kIntTableInsertAt, t, Key(kIntKeyVtable.kAddress, k), 10 + k);
  constexpr uint32_t kCallbackAt = 0xFD0F0010;
  std::vector<uint32_t> seen;
  bool answer = true;
  // The lambda captures answer by reference, so changing it later makes the same callback stop the
  // walk.
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(kCallbackAt, [&](uint32_t node, uint32_t valueAt) -> uint8_t {
    EXPECT_EQ(valueAt, node + 8);
    seen.push_back(memory::Load32(valueAt));
    return answer;
  });
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHashTableForEachAt, t, kCallbackAt)));
  EXPECT_EQ(seen.size(), 5u);
  seen.clear();
  answer = false;
  EXPECT_FALSE((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHashTableForEachAt, t, kCallbackAt)));
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(KeyedHashTableTest, ClearAndDestroyReturnEveryNode) {
  uint32_t t = NewTable(kStringTableConstructAt);
  Call<Thiscall, void(uint32_t)>(kHashTableClearAt, t);  // empty: stays empty
  EXPECT_EQ(Count(t), 0);
  for (const char* name : {"a", "b", "c"})
    Insert(kStringTableInsertAt, t, Key(kStringKeyVtable.kAddress, AllocString(name)), 1);
  Call<Thiscall, void(uint32_t)>(kHashTableClearAt, t);
  EXPECT_EQ(Count(t), 0);
  EXPECT_EQ(fakes.inUse, 0);
  EXPECT_EQ(Find(t, Key(kStringKeyVtable.kAddress, AllocString("a"))), -1);

  Insert(kStringTableInsertAt, t, Key(kStringKeyVtable.kAddress, AllocString("d")), 1);
  Call<Thiscall, void(uint32_t)>(kHashTableReportPoolAt, t);
  EXPECT_EQ(*fakes.reports, 1);
  const uint32_t buckets = memory::Ref<KeyedHashTable>(t).buckets;
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kStringTableDeletingDestructorAt, t, 1);
  EXPECT_EQ(fakes.inUse, 0);
  EXPECT_EQ(fakes.poolDeletes, std::vector<uint32_t>{1});
  // Exactly two blocks are freed directly, the bucket array and then the table. Nodes return to
  // the pool, and the pool goes through its own destructor with flag 1.
  EXPECT_EQ(fakes.freed, (std::vector<uint32_t>{buckets, t}));
  EXPECT_EQ(memory::Ref<KeyedHashTable>(t).pool, 0u);
  Call<Thiscall, void(uint32_t)>(kHashTableReportPoolAt, t);  // no pool: nothing
  EXPECT_EQ(*fakes.reports, 1);
}

TEST_F(KeyedHashTableTest, APoolThatCannotGrowLeavesTheTableAsItWas) {
  uint32_t t = NewTable(kIntTableConstructAt);
  // Installed after the table is built, so the construction is unaffected and just the insertion
  // meets an allocation that returns 0.
  Fake<Thiscall, uint32_t(uint32_t)>(testing_text::kPoolAllocAt, [t](uint32_t pool) {
    EXPECT_EQ(pool, memory::Ref<KeyedHashTable>(t).pool);  // the table's own pool
    EXPECT_NE(pool, 0u);
    return 0u;
  });
  Insert(kIntTableInsertAt, t, Key(kIntKeyVtable.kAddress, 1), 1);
  EXPECT_EQ(Count(t), 0);
  EXPECT_EQ(Find(t, Key(kIntKeyVtable.kAddress, 1)), -1);
}

}  // namespace
}  // namespace script

namespace script {
namespace {

TEST_F(KeyedHashTableTest, ATableWithoutBucketsStopsCleanly) {
  // The bucket array is the first thing the initialisation allocates, so refusing every tagged
  // allocation must end in its trap, before any bucket is written.
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(testing_text::kAllocWithTagAt, [](uint32_t, uint32_t) { return 0u; });
  EXPECT_GUEST_TRAP(NewTable(kIntTableConstructAt), "no room for");
}

}  // namespace
}  // namespace script
