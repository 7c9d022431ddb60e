// The wide-text and integer tables' teardown and the three key classes' deleting destructors:
// each puts its own class's table back, returns what it held and frees itself only when asked.

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/keyed_hash_table.h"
#include "title/script/test_text_fakes.h"

namespace script {
namespace {

using guest::Thiscall;

// Installs the text fakes after the base SetUp, so the tables' frees and pool deletes land in logs
// the cases can read. Those logs keep growing within a test, which is why the loops clear them
// before a pass.
class KeyedTableTeardownTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
  }
  testing_text::TextFakes fakes;
};

TEST_F(KeyedTableTeardownTest, WideAndIntegerTablesReturnTheirNodesAndFreeThemselvesWhenAsked) {
  struct Case {
    uint32_t construct, insert, destroy, deleting, vtable, keyVtable;
  } cases[] = {
      {kWideTableConstructAt, kWideTableInsertAt, kWideTableDestroyAt, kWideTableDeletingDestructorAt,
       kWideTableVtable.kAddress, kWideStringKeyVtable.kAddress},
      {kIntTableConstructAt, kIntTableInsertAt, kIntTableDestroyAt, kIntTableDeletingDestructorAt,
       kIntTableVtable.kAddress, kIntKeyVtable.kAddress},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.construct);
    // Bit 0 of the flags asks the destructor to free the table as well, so both values run against
    // a freshly built table.
    for (uint32_t flags : {0u, 1u}) {
      fakes.freed.clear();
      fakes.poolDeletes.clear();
      const uint32_t t = AllocFilled(sizeof(KeyedHashTable));
      Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(k.construct, t, 110, AllocString("table"));
      const uint32_t key = Alloc(8), value = Alloc(4), text = Alloc(4);
      memory::Store16(text, u'k');
      memory::Store32(key, k.keyVtable);
      // The integer key carries its number in the second word, while the wide key carries the
      // address of its text there.
      memory::Store32(key + 4, k.keyVtable == kIntKeyVtable.kAddress ? 0x77u : text);
      memory::Store32(value, 0x55);
      Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(k.insert, t, key, value);
      ASSERT_EQ(memory::Ref<KeyedHashTable>(t).count, 1);
      // Read before the teardown, so the freed list can be checked against the address the table
      // held while it was live.
      const uint32_t buckets = memory::Ref<KeyedHashTable>(t).buckets;
      // The constructed table may already hold the expected address, so a wrong one is planted to
      // prove that the destructor writes it back.
      memory::Ref<KeyedHashTable>(t).vtable = 0x1234;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.deleting, t, flags)), t);
      EXPECT_EQ(memory::Ref<KeyedHashTable>(t).vtable, k.vtable);
      EXPECT_EQ(memory::Ref<KeyedHashTable>(t).count, 0);
      EXPECT_EQ(memory::Ref<KeyedHashTable>(t).pool, 0u);
      EXPECT_EQ(fakes.inUse, 0);
      EXPECT_EQ(fakes.poolDeletes, std::vector<uint32_t>{1});
      // Order matters in this comparison: the buckets go first, then the table that pointed to
      // them.
      EXPECT_EQ(fakes.freed, flags ? (std::vector<uint32_t>{buckets, t}) : (std::vector<uint32_t>{buckets}));
    }
    // Destroy alone frees the buckets, never the table.
    fakes.freed.clear();
    const uint32_t t = AllocFilled(sizeof(KeyedHashTable));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(k.construct, t, 110, AllocString("table"));
    const uint32_t buckets = memory::Ref<KeyedHashTable>(t).buckets;
    Call<Thiscall, void(uint32_t)>(k.destroy, t);
    EXPECT_EQ(memory::Ref<KeyedHashTable>(t).vtable, k.vtable);
    EXPECT_EQ(fakes.freed, std::vector<uint32_t>{buckets});
  }
}

TEST_F(KeyedTableTeardownTest, KeysPutTheirOwnClassBackAndFreeThemselvesWhenAsked) {
  struct Case {
    uint32_t deleting, vtable;
  } cases[] = {{kIntKeyDeletingDestructorAt, kIntKeyVtable.kAddress},
               {kStringKeyDeletingDestructorAt, kStringKeyVtable.kAddress},
               {kWideStringKeyDeletingDestructorAt, kWideStringKeyVtable.kAddress}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.deleting);
    for (uint32_t flags : {0u, 1u}) {
      fakes.freed.clear();
      const uint32_t key = AllocFilled(8);
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.deleting, key, flags)), key);
      EXPECT_EQ(memory::Load32(key), k.vtable);
      // The second word still holds the 0xCD fill, which shows that the destructor rewrites the
      // key's table address and leaves the rest of the key alone.
      EXPECT_EQ(memory::Load32(key + 4), 0xCDCDCDCDu);
      EXPECT_EQ(fakes.freed, flags ? std::vector<uint32_t>{key} : std::vector<uint32_t>{});
    }
  }
}

}  // namespace
}  // namespace script
