/*
 * Tests the registry of kind property rows and the base kind object against fakes of the
 * allocator, the text database and the float lookup. Constructing an object runs through the
 * registry, which reads a kind's row on first use, and leaves the object holding a copy of that
 * row. The fixture counts allocations and row-count reads, so a test can tell a cached record from
 * a fresh read. Later tests also replace the free routine with one that records the blocks it is
 * given, which makes the order of frees checkable.
 */
#include "title/components/kind_registry.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The first three addresses are the routines under test; the four after them are replaced by fakes
// in SetUp.
constexpr uint32_t kGetRegistryAt = 0xEE9A2;
constexpr uint32_t kInstanceRecordAt = 0xEE9CF;
constexpr uint32_t kKindObjectAt = 0xEFA7F;
constexpr uint32_t kAllocWithTagAAt = 0x5588D;
constexpr uint32_t kKeyedLookupAt = 0x6FC67;
constexpr uint32_t kTextDatabaseAt = 0x1C90F;
constexpr uint32_t kGetFloatByKeysAt = 0x45340;

class KindRegistryTest : public testing_guest::GuestTest {
 protected:
  // Two entry numbers for the database's virtual methods, which exist here as nothing but fakes;
  // SetUp puts them into the database's table.
  static constexpr uint32_t kRowCountAt = dispatch::TitleEntry(14, 0x9F8);
  static constexpr uint32_t kRowAt = dispatch::TitleEntry(14, 0x9F9);
  static constexpr uint32_t kRowTexts = 0x10000;  // row n's key text stands for n here

  void SetUp() override {
    GuestTest::SetUp();
    // Counts every request, including those told to fail, and returns null while failAllocations
    // is set.
    Fake<Cdecl, uint32_t(uint32_t)>(kAllocWithTagAAt, [this](uint32_t size) {
      ++allocations;
      return failAllocations ? 0u : AllocFilled(size);
    });
    // Stores the key in the record's first word, which lets the row count fake below check which
    // table was asked for.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kKeyedLookupAt, [](uint32_t record, uint32_t key) {
      memory::Store32(record, key);
      memory::Store8(record + 4, 1);
      return record;
    });
    // A minimal database object: its first word points to a table of 24 words, of which just slots
    // 19 (row count) and 23 (row key) are filled.
    db = Alloc(8);
    uint32_t table = Alloc(4 * 24);
    memory::Store32(db, table);
    memory::Store32(table + 4 * 19, kRowCountAt);
    memory::Store32(table + 4 * 23, kRowAt);
    Fake<Cdecl, uint32_t()>(kTextDatabaseAt, [this]() { return db; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kRowCountAt, [this](uint32_t, uint32_t record) {
      EXPECT_EQ(memory::Load32(record), kKindTableKey);
      ++rowCountReads;
      return rows;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kRowAt, [](uint32_t, uint32_t, uint32_t row) {
      return kRowTexts + row;
    });
    // Column c (speed 1, spread 2, damage 3) of row n reads 10n + c.
    Fake<Cdecl, float(uint32_t, uint32_t, uint32_t)>(kGetFloatByKeysAt, [](uint32_t table, uint32_t row, uint32_t column) {
      EXPECT_EQ(table, kKindTableKey);
      // An unknown column key maps to 0 and fails the next check, so a wrong key can't pass as a
      // value.
      const int c = column == kKindSpeedKey ? 1 : column == kKindSpreadKey ? 2 : column == kKindDamageKey ? 3 : 0;
      EXPECT_NE(c, 0) << column;
      // Each cell has its own value: kind 3 sits in row 3, so its speed is 10 * 3 + 1 = 31 and its
      // damage 33.
      return float(10 * (row - kRowTexts) + c);
    });
    PlantF32(kKindDefaultSpeed.kAddress, 1.0f);  // the speed of a kind without a row
  }
  uint32_t Registry() { return Call<Cdecl, uint32_t()>(kGetRegistryAt); }
  // Asks the registry directly, without building an object. A null result fails the check but
  // still returns zeroed properties, so the test goes on without reading address 0.
  KindProperties Record(int32_t kind) {
    uint32_t r = Call<Thiscall, uint32_t(uint32_t, int32_t)>(kInstanceRecordAt, Registry(), kind);
    EXPECT_NE(r, 0u);
    return r ? memory::Ref<KindProperties>(r) : KindProperties{};
  }
  uint32_t db = 0;
  // Kinds 0 to rows - 1 have a row; a test lowers this before its first read to leave kinds
  // without one.
  uint32_t rows = 10;
  int rowCountReads = 0, allocations = 0;
  bool failAllocations = false;
};

TEST_F(KindRegistryTest, TheRegistryIsMadeOnceAndEmpty) {
  uint32_t r = Registry();
  ASSERT_NE(r, 0u);
  EXPECT_EQ(Registry(), r);
  EXPECT_EQ(allocations, 1);
  // Zero marks a kind whose row has not been read yet, so a new registry must hold it in all 59
  // words.
  for (uint32_t i = 0; i < kKindCount; ++i) EXPECT_EQ(memory::Load32(r + 4 * i), 0u);
}

TEST_F(KindRegistryTest, AFailedAllocationLeavesNoRegistry) {
  failAllocations = true;
  EXPECT_EQ(Registry(), 0u);
  // The failure must not be remembered: once allocation works again, the next call makes the
  // registry.
  failAllocations = false;
  EXPECT_NE(Registry(), 0u);
}

TEST_F(KindRegistryTest, EachKindsRowIsReadOnceAndEveryObjectGetsItsOwnCopy) {
  uint32_t a = Alloc(20), b = Alloc(20), owner = Alloc(16);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kKindObjectAt, a, owner, 3)), a);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kKindObjectAt, b, owner, 3);
  // Two objects of kind 3 cost one read, because the second is served from the registry's record.
  EXPECT_EQ(rowCountReads, 1);
  EXPECT_EQ(memory::Load32(a), kKindObjectVtable);
  EXPECT_EQ(memory::Load32(a + 4), owner);
  EXPECT_EQ(memory::Load32(a + 12), 0u);
  EXPECT_EQ(memory::LoadF32(a + 16), 1.0f);
  uint32_t pa = memory::Load32(a + 8), pb = memory::Load32(b + 8);
  // Separate addresses are what allow one object to change its properties without touching
  // another's.
  ASSERT_NE(pa, pb);
  KindProperties p = memory::Ref<KindProperties>(pa);
  EXPECT_EQ(p.speed, 31.0f);
  EXPECT_EQ(p.spread, 32.0f);
  EXPECT_EQ(p.damage, 33.0f);
  EXPECT_EQ(p.extra, 0.0f);
  EXPECT_EQ(p.kind, 3);
  // A constructor that changes its copy leaves the shared record and the other copy alone.
  memory::StoreF32(pa, 99.0f);
  EXPECT_EQ(memory::LoadF32(pb), 31.0f);
  // The shared record must still hold 31 after the write of 99 to the first object's copy, and
  // reading it must not go back to the database.
  EXPECT_EQ(Record(3).speed, 31.0f);
  EXPECT_EQ(rowCountReads, 1);
}

TEST_F(KindRegistryTest, AKindWithoutARowGetsTheDefaults) {
  // With five rows, kind 4 is the last to have one and kind 5 the first without; 58 is the highest
  // kind number.
  rows = 5;
  struct Case { int32_t kind; float speed, spread, damage; };
  // Kind 0 reads speed 1 from its row, the same as the default speed, so its spread of 2 and
  // damage of 3 are what show that the row was used.
  for (Case k : {Case{4, 41.0f, 42.0f, 43.0f}, Case{5, 1.0f, 0.0f, 0.0f}, Case{58, 1.0f, 0.0f, 0.0f},
                 Case{0, 1.0f, 2.0f, 3.0f}}) {
    KindProperties p = Record(k.kind);
    EXPECT_EQ(p.speed, k.speed) << k.kind;
    EXPECT_EQ(p.spread, k.spread) << k.kind;
    EXPECT_EQ(p.damage, k.damage) << k.kind;
    EXPECT_EQ(p.kind, k.kind);
  }
}

}  // namespace
}  // namespace components

namespace components {
namespace {

// The base's table: its destructor frees the copy and, on request, the object; its start and hit
// change nothing and pop their arguments.
TEST_F(KindRegistryTest, TheBaseDestructorFreesTheCopyAndOnRequestTheObjectItsStartAndHitDoNothing) {
  std::vector<uint32_t> freed;
  // The fake records the address and releases nothing, so the object stays readable and can be
  // destroyed a second time below.
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t block) { freed.push_back(block); });
  uint32_t a = Alloc(20), owner = Alloc(16);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kKindObjectAt, a, owner, 2);
  uint32_t copy = memory::Load32(a + 8);
  memory::Store32(a, 0x1234);  // a derived class's table
  EXPECT_EQ(KindObjectDeletingDestructor(c, a, 0), a);
  // The destructor must put the base table back over the derived one before it finishes.
  EXPECT_EQ(memory::Load32(a), kKindObjectVtable);
  EXPECT_EQ(freed, std::vector<uint32_t>{copy});
  EXPECT_EQ(KindObjectDeletingDestructor(c, a, 1), a);
  // The second call adds the copy and then the object: the copy's address is read from the object,
  // so the object has to go last.
  EXPECT_EQ(freed, (std::vector<uint32_t>{copy, copy, a}));

  dispatch::PlantVirtuals(kKindObjectVtable);
  const uint32_t k = AllocFilled(20), position = AllocFilled(12), direction = AllocFilled(12);
  memory::Store32(k, kKindObjectVtable);
  // Compares 64 bytes although the object has 20, so that a write just past its end is noticed
  // too.
  std::vector<uint8_t> before(64), after(64);
  memory::CopyFromGuest(before.data(), k, 64);
  c.eax = 0x5EED0001;
  // Start is reached through the table at byte 4, slot 1, and hit further down at byte 20, slot 5,
  // as a caller holding just the object would reach them.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(memory::Load32(kKindObjectVtable + 4), k, position,
                                                               direction, 25u);
  // The callee removes its stack arguments under this convention: 12 bytes for start and 16 for
  // hit. A wrong count would leave the stack pointer off its starting value.
  EXPECT_EQ(c.esp, kStackTop);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(memory::Load32(kKindObjectVtable + 20), k,
                                                                         owner, position, 0x41200000u, direction);
  EXPECT_EQ(c.esp, kStackTop);
  memory::CopyFromGuest(after.data(), k, 64);
  EXPECT_EQ(after, before);
  EXPECT_EQ(freed.size(), 3u);
}

// Clearing frees every kind's shared record, in kind order, and empties its word; the registry
// stays, and the next object of a kind reads its row again.
TEST_F(KindRegistryTest, ClearingFreesEverySharedRecordAndKeepsTheRegistry) {
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t block) { freed.push_back(block); });
  Call<Cdecl, void()>(kKindRegistryClearAt);  // no registry yet: nothing to free
  EXPECT_TRUE(freed.empty());
  const uint32_t r = Registry();
  std::vector<uint32_t> records;
  for (uint32_t kind = 0; kind < 59; ++kind) {
    // Made-up addresses, 0x40 apart, so each kind's record is distinct and the order of frees can
    // be compared; kind 2 gets 0x00A10080.
    records.push_back(0x00A10000u + 0x40 * kind);
    memory::Store32(r + 4 * kind, records.back());
  }
  // Byte 236 is the first one past the registry; a loop running one kind too far would free this
  // value and zero it.
  memory::Store32(r + 4 * 59, 0x5EEDu);  // the word after the last kind is not the registry's
  Call<Cdecl, void()>(kKindRegistryClearAt);
  EXPECT_EQ(freed, records);
  for (uint32_t kind = 0; kind < 59; ++kind) EXPECT_EQ(memory::Load32(r + 4 * kind), 0u) << kind;
  EXPECT_EQ(memory::Load32(r + 4 * 59), 0x5EEDu);
  EXPECT_EQ(Registry(), r);
  // Still the single allocation that made the registry: clearing neither replaced it nor made new
  // records.
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(Record(3).speed, 31.0f);
  // The records above were planted by hand and read no row, so this one read belongs to the
  // request made after clearing.
  EXPECT_EQ(rowCountReads, 1);
}

}  // namespace
}  // namespace components
