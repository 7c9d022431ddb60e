/*
 * Runs the kind factory through its guest entry point, with the allocator and the class
 * constructors replaced by fakes that record what they are given. SetUp plants the fakes, Create
 * runs the factory, and the two table tests compare the recorded sizes and constructor calls with
 * the expected rows. The recordings pile up from call to call, so those tests clear them before
 * building the next kind. The last test swaps the default row's fake for the base constructor and
 * adds a fake text database, to count how often the property table is read.
 */
#include "title/components/kind_factory.h"

#include <climits>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/entries.h"
#include "title/components/kind_registry.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kCreateKindObjectAt = 0xF25FF;

class KindFactoryTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The size is recorded before the failure switch is looked at, so a failed allocation still
    // leaves an entry in sizes.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      sizes.push_back(size);
      return failAllocations ? 0u : AllocFilled(size);
    });
    for (uint32_t row = 0; row < kKindClassRows; ++row) {
      uint32_t at = KindClassConstructorAt(row);
      // These three rows take two arguments after the owner. The fake's signature has to match the
      // real count, because a thiscall callee pops its own stack arguments and a wrong count would
      // leave the guest stack unbalanced.
      bool three = row == kKind18Row || row == kKind35Row || row == kKind37Row;
      if (three) {
        Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, int32_t)>(
            at, [this, row](uint32_t self, uint32_t owner, int32_t a, int32_t b) {
              built.push_back({row, self, owner, a, b});
              return self;
            });
      } else {
        Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(at, [this, row](uint32_t self, uint32_t owner, int32_t a) {
          // -99 marks the absent second argument, so a row that wrongly went through the
          // one-argument call cannot pass for one with b equal to 0.
          built.push_back({row, self, owner, a, -99});
          return self;
        });
      }
    }
  }
  uint32_t Create(int32_t kind) {
    // The registry is passed as the this pointer and the owner and kind go on the stack; the
    // 0x5000 is only handed through and no check here looks at it.
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kCreateKindObjectAt, 0x5000u, owner, kind);
  }
  // One constructor call, with a and b in the order received and not by meaning: kind 18 records
  // a=18, b=1 (kind, variant), while kind 35 records a=1, b=35 (flag, kind).
  struct Built {
    uint32_t row, self, owner;
    int32_t a, b;
  };
  uint32_t owner = 0x7700;
  bool failAllocations = false;
  std::vector<uint32_t> sizes;
  std::vector<Built> built;
};

TEST_F(KindFactoryTest, EachKindBuildsItsClassWithItsArguments) {
  struct Case {
    int32_t kind;
    uint32_t row, size;
    int32_t a, b;  // the arguments after the owner; -99 for none
  };
  // Rows inside a run are counted from its first kind: kind 25 is kKind21Row + 4, since 25 - 21 =
  // 4, and kind 52 is kKind43Row + 9. The sizes are written out here, so a changed size in
  // kKindClasses shows up.
  const Case cases[] = {
      {0, kKind20Row, 20, 0, -99},        {20, kKind20Row, 20, 20, -99},     {1, kKind1Row, 20, 1, -99},
      {4, kKind4Row, 24, 4, -99},         {30, kKind4Row, 24, 30, -99},      {31, kKind4Row, 24, 31, -99},
      {8, kKind8Row, 48, 8, -99},         {13, kKind8Row, 48, 13, -99},      {14, kKind14Row, 88, 14, -99},
      {18, kKind18Row, 24, 18, 1},        {19, kKind18Row, 24, 19, 2},       {25, kKind21Row + 4, 24, 25, -99},
      {29, kKind21Row + 8, 20, 29, -99},  {35, kKind35Row, 28, 1, 35},       {38, kKind35Row, 28, 0, 38},
      {37, kKind37Row, 84, 37, 0},        {39, kKind37Row, 84, 39, 1},       {43, kKind43Row, 36, 43, -99},
      {52, kKind43Row + 9, 332, 52, -99}, {58, kKind43Row + 15, 20, 58, -99}, {5, kSharedKindRow, 20, 5, -99},
      {41, kDefaultKindRow, 20, 0, -99},  {59, kDefaultKindRow, 20, 0, -99}, {-1, kDefaultKindRow, 20, 0, -99},
  };
  for (const Case& k : cases) {
    sizes.clear();
    built.clear();
    uint32_t object = Create(k.kind);
    // Stops the test unless exactly one constructor ran, since the lines below index built[0].
    ASSERT_EQ(built.size(), 1u) << k.kind;
    EXPECT_EQ(built[0].row, k.row) << k.kind;
    EXPECT_EQ(sizes, std::vector<uint32_t>{k.size}) << k.kind;
    EXPECT_EQ(built[0].self, object);
    EXPECT_EQ(built[0].owner, owner);
    EXPECT_EQ(built[0].a, k.a) << k.kind;
    EXPECT_EQ(built[0].b, k.b) << k.kind;
  }
  // Every kind 0..58 builds one of the 44 classes, and every class is built by some kind.
  std::vector<bool> used(kKindClassRows, false);
  for (int32_t kind = 0; kind <= 58; ++kind) used[ChooseKindClass(kind).row] = true;
  for (uint32_t row = 0; row < kKindClassRows; ++row) EXPECT_TRUE(used[row]) << kKindClasses[row].name;
}

// The whole kind table, 0 to 58 and the kinds beyond it: each kind's class by name, and the
// arguments after the owner.
TEST_F(KindFactoryTest, EveryKindOfTheTableBuildsItsClass) {
  struct Case {
    int32_t kind;
    // A std::string, so the comparison with the table's const char pointer goes by content and not
    // by address.
    std::string name;
    int32_t a, b;  // -99 for none
  };
  std::vector<Case> cases = {
      {0, "KindObject20", 0, -99},        {4, "KindObject4", 4, -99},         {6, "KindObject6", 6, -99},
      {14, "KindObject14", 14, -99},      {17, "KindObject17", 17, -99},      {18, "KindObject18", 18, 1},
      {19, "KindObject18", 19, 2},        {20, "KindObject20", 20, -99},      {30, "KindObject4", 30, -99},
      {31, "KindObject4", 31, -99},       {35, "KindObject35", 1, 35},        {36, "KindObject36", 36, -99},
      {37, "KindObject37", 37, 0},        {38, "KindObject35", 0, 38},        {39, "KindObject37", 39, 1},
      {40, "KindObject40", 40, -99},      {41, "DefaultKindObject", 0, -99},  {42, "DefaultKindObject", 0, -99},
      {59, "DefaultKindObject", 0, -99},  {-1, "DefaultKindObject", 0, -99},  {1000, "DefaultKindObject", 0, -99},
      {INT32_MIN, "DefaultKindObject", 0, -99},
  };
  for (int32_t kind : {1, 2, 3, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 33, 34})
    cases.push_back({kind, "KindObject" + std::to_string(kind), kind, -99});
  for (int32_t kind = 43; kind <= 58; ++kind) cases.push_back({kind, "KindObject" + std::to_string(kind), kind, -99});
  for (int32_t kind : {8, 11, 12, 13}) cases.push_back({kind, "KindObject8", kind, -99});
  for (int32_t kind : {5, 7, 9, 10, 15, 16}) cases.push_back({kind, "SharedKindObject", kind, -99});
  std::vector<bool> covered(59, false);
  // The range check keeps -1, 1000 and INT32_MIN from being used as an index into the 59 flags;
  // the final loop then fails if a kind was left out of the table.
  for (const Case& k : cases) {
    if (k.kind >= 0 && k.kind <= 58) covered[uint32_t(k.kind)] = true;
    sizes.clear();
    built.clear();
    const uint32_t object = Create(k.kind);
    ASSERT_EQ(built.size(), 1u) << k.kind;
    EXPECT_EQ(kKindClasses[built[0].row].name, k.name) << k.kind;
    // Compares with the size in the class's own row, which ties the allocation to the class that
    // was constructed; the literal sizes are checked by the test above.
    EXPECT_EQ(sizes, std::vector<uint32_t>{kKindClasses[built[0].row].size}) << k.kind;
    EXPECT_EQ(built[0].self, object) << k.kind;
    EXPECT_EQ(built[0].owner, owner) << k.kind;
    EXPECT_EQ(built[0].a, k.a) << k.kind;
    EXPECT_EQ(built[0].b, k.b) << k.kind;
  }
  for (int32_t kind = 0; kind <= 58; ++kind) EXPECT_TRUE(covered[uint32_t(kind)]) << kind;
}

TEST_F(KindFactoryTest, AFailedAllocationConstructsNothing) {
  failAllocations = true;
  // A zero from the allocator must come back as the result without a constructor being run on
  // address 0.
  EXPECT_EQ(Create(3), 0u);
  EXPECT_TRUE(built.empty());
}

// Kinds 59 and -1 both build with kind 0, so the second object must find the record the first one
// loaded: two objects, but one read of the table.
TEST_F(KindFactoryTest, OutOfRangeKindsShareKindZerosRecordReadOnce) {
  // The default class's constructor is the base constructor with its kind.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(
      KindClassConstructorAt(kDefaultKindRow), [this](uint32_t self, uint32_t o, int32_t kind) {
        return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0xEFA7F, self, o, kind);
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
    memory::Store32(record, key);
    return record;
  });
  constexpr uint32_t kRowCountAt = dispatch::TitleEntry(14, 0x9F7);
  uint32_t db = Alloc(8), table = Alloc(4 * 24);
  memory::Store32(db, table);
  // The row count is reached through slot 19 of the fake database's method table, which has room
  // for 24 slots of four bytes.
  memory::Store32(table + 4 * 19, kRowCountAt);
  Fake<Cdecl, uint32_t()>(0x1C90F, [db]() { return db; });
  int reads = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kRowCountAt, [&](uint32_t self, uint32_t key) {
    EXPECT_EQ(self, db);  // the text database, with the key record the lookup filled
    EXPECT_EQ(memory::Load32(key), kKindTableKey);
    ++reads;
    return 0u;  // no rows: the defaults
  });
  PlantF32(kKindDefaultSpeed.kAddress, 1.0f);
  uint32_t a = Create(59), b = Create(-1);
  EXPECT_EQ(reads, 1);
  uint32_t pa = memory::Load32(a + 8), pb = memory::Load32(b + 8);
  ASSERT_NE(pa, 0u);
  ASSERT_NE(pb, 0u);
  // The record is shared but the properties are not: each object holds its own block, whose
  // address is read at offset 8.
  EXPECT_NE(pa, pb);
  EXPECT_EQ(memory::Ref<KindProperties>(pa).kind, 0);
  EXPECT_EQ(memory::Ref<KindProperties>(pb).kind, 0);
  EXPECT_EQ(memory::Ref<KindProperties>(pb).speed, 1.0f);
}

}  // namespace
}  // namespace components
