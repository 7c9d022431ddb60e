/*
 * Exercises the record array and the two routines built around it by calling their guest entry
 * addresses, with the allocate, reallocate and free routines replaced by fakes that log what they
 * are asked. The fakes share a map of block sizes, so a reallocation can carry old content over
 * the way growth relies on. The second fixture adds fakes for the definition lookup and the trail
 * factory, which log indices and trails. The logs pile up during a test, so the tests that loop
 * over cases clear the ones they compare before each call.
 */
#include "title/components/record_array.h"

#include <map>
#include <vector>

#include "title/components/test_image_classes.h"
#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kRecordsTestAllocAt = 0x558DF;
constexpr uint32_t kRecordsTestReallocAt = 0x55988;
constexpr uint32_t kRecordsTestFreeAt = 0x558B5;
// The tag is the address right after the table's single slot, 0x1B59D8 + 4.
constexpr uint32_t kRecordsTestTag = 0x1B59DC;
constexpr uint32_t kRecordsTestVtable = 0x1B59D8;
constexpr uint32_t kRecordsTestLookupNumberAt = 0xDF18C;

class RecordArrayTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kModelRecordComponentVtable, kModelRecordComponentType);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(kRecordsTestAllocAt, [this](uint32_t size, uint32_t tag) {
      EXPECT_EQ(tag, kRecordsTestTag);
      allocations.push_back(size);
      // A request for zero bytes still gets a block of its own, so an array built with capacity 0
      // has a non-null address. The size kept for it is 0, so a later move copies nothing out of
      // it.
      const uint32_t block = Alloc(size ? size : 4);
      sizes[block] = size;
      return block;
    });
    // Moves the block: a new one of the size with as much of the old content as fits.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(kRecordsTestReallocAt, [this](uint32_t block, uint32_t size) {
      reallocations.push_back({block, size});
      const uint32_t moved = Alloc(size ? size : 4);
      // A block the map does not know counts as zero bytes long, so nothing is read from it.
      const uint32_t old = sizes.count(block) ? sizes[block] : 0;
      // Copies the smaller of the two sizes: growing from 52 to 104 bytes moves 52, shrinking from
      // 260 to 156 moves 156. The old block is not put in the released log, which therefore holds
      // just the blocks passed to the free routine.
      if (block) memory::MoveInGuest(moved, block, old < size ? old : size);
      sizes[moved] = size;
      return moved;
    });
    Fake<Cdecl, void(uint32_t)>(kRecordsTestFreeAt, [this](uint32_t block) { released.push_back(block); });
  }
  // A record whose words are base, base + 1, ...
  uint32_t Record(uint32_t base) {
    // With base 100 the thirteen words read 100 to 112, so a word that lands in the wrong place or
    // the wrong record shows by its value.
    const uint32_t r = Alloc(kRecordSize);
    for (uint32_t i = 0; i < kRecordWords; ++i) memory::Store32(r + 4 * i, base + i);
    return r;
  }
  // The capacities an array of `start` records goes through while `pushes` records go in.
  std::vector<int32_t> Capacities(int32_t start, uint16_t step, int pushes) {
    const uint32_t a = AllocFilled(sizeof(RecordArray));
    Call<Thiscall, uint32_t(uint32_t, int32_t)>(kRecordArrayConstructAt, a, start);
    // The step has to be set after construction, because the constructor writes 0 there.
    memory::Ref<RecordArray>(a).growStep = step;
    // The list opens with the starting capacity and gains an entry just when a push changes it, so
    // the expected lists read as the growth sequence without repeats.
    std::vector<int32_t> seen{memory::Ref<RecordArray>(a).capacity};
    const uint32_t r = Record(0);
    for (int i = 0; i < pushes; ++i) {
      Call<Thiscall, void(uint32_t, uint32_t)>(kRecordArrayPushBackAt, a, r);
      if (memory::Ref<RecordArray>(a).capacity != seen.back()) seen.push_back(memory::Ref<RecordArray>(a).capacity);
    }
    EXPECT_EQ(memory::Ref<RecordArray>(a).count, pushes);
    return seen;
  }
  struct Reallocation {
    uint32_t block, size;
  };
  std::vector<uint32_t> released, allocations;
  std::vector<Reallocation> reallocations;
  std::map<uint32_t, uint32_t> sizes;
};

TEST_F(RecordArrayTest, CapacityDoublesBelowAThousandThenGrowsByFiveHundred) {
  // Growth comes when a push finds the array full. From capacity 1, pushes 2, 3, 5 and 9 do so,
  // giving 2, 4, 8 and 16; nine pushes is the fewest that reaches 16.
  EXPECT_EQ(Capacities(1, 0, 9), (std::vector<int32_t>{1, 2, 4, 8, 16}));
  // A capacity of exactly 1000 is no longer doubled: push 1001 makes it 1500 and push 1501 makes
  // it 2000.
  EXPECT_EQ(Capacities(1000, 0, 1501), (std::vector<int32_t>{1000, 1500, 2000}));
  // 999 is the last capacity that doubles, so push 1000 takes it to 1998, past the threshold in
  // one go.
  EXPECT_EQ(Capacities(999, 0, 1000), (std::vector<int32_t>{999, 1998}));
  // A nonzero step replaces the doubling rule: with 3, pushes 2, 5 and 8 add three records of room
  // each.
  EXPECT_EQ(Capacities(1, 3, 8), (std::vector<int32_t>{1, 4, 7, 10}));
  EXPECT_EQ(Capacities(0, 0, 2), (std::vector<int32_t>{0, 1, 2}));  // an empty array starts at one
}

TEST_F(RecordArrayTest, RecordsKeepTheirWordsAcrossAGrowth) {
  const uint32_t a = AllocFilled(sizeof(RecordArray));
  Call<Thiscall, uint32_t(uint32_t, int32_t)>(kRecordArrayConstructAt, a, 1);
  // The word ranges of the three records do not overlap (0 to 12, 100 to 112, 200 to 212), so a
  // record copied over another cannot pass unnoticed.
  for (uint32_t n = 0; n < 3; ++n) Call<Thiscall, void(uint32_t, uint32_t)>(kRecordArrayPushBackAt, a, Record(100 * n));
  const RecordArray& r = memory::Ref<RecordArray>(a);
  for (uint32_t n = 0; n < 3; ++n)
    for (uint32_t i = 0; i < kRecordWords; ++i) EXPECT_EQ(memory::Load32(r.data + kRecordSize * n + 4 * i), 100 * n + i);
  // The storage of one record moved to room for two, then four.
  ASSERT_EQ(reallocations.size(), 2u);
  EXPECT_EQ(reallocations[0].size, 2 * kRecordSize);
  EXPECT_EQ(reallocations[1].size, 4 * kRecordSize);
  // Growth hands the old storage to the reallocate routine, so the free routine is not called
  // along the way.
  EXPECT_TRUE(released.empty());
}

TEST_F(RecordArrayTest, ASecondModelRecordAttachAppendsToTheFirstComponent) {
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachModelRecordComponentAt, owner, Record(10))));
  // False here does not mean the record was dropped: the result tells whether a component was
  // added, and the count of 2 below shows the record went into the existing one.
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachModelRecordComponentAt, owner, Record(20))));
  ASSERT_EQ(Attached(owner).size(), 1u);
  EXPECT_EQ(TypeOf(Attached(owner).front()), 0x1DDF24u);  // the image's type record of the class
  const RecordArray& r = memory::Ref<ModelRecordComponent>(Attached(owner).front()).records;
  EXPECT_EQ(r.vtable, 0x1B59D8u);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(memory::Load32(r.data), 10u);
  EXPECT_EQ(memory::Load32(r.data + kRecordSize), 20u);
  // 32 bytes are the 12-byte base followed by the 20-byte array.
  EXPECT_EQ(lastSize, 32u);
  // A refused add deletes the new component and keeps no record.
  const uint32_t other = NewOwner();
  refuseAdds = true;
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t)>(kAttachModelRecordComponentAt, other, Record(30))));
  // Two logs are involved: this one takes the component itself, the next one the storage its array
  // had allocated.
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_EQ(released.size(), 1u);  // its empty storage of one record went with it
}

TEST_F(RecordArrayTest, TheArrayIsBuiltWithTaggedStorageForItsCapacity) {
  const uint32_t a = AllocFilled(sizeof(RecordArray));
  // The pattern fill makes each field the constructor writes stand out from those it leaves alone,
  // such as the pad word checked below.
  memory::FillGuest(a, 0xA5, sizeof(RecordArray));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kRecordArrayConstructAt, a, 3)), a);
  const RecordArray& r = memory::Ref<RecordArray>(a);
  EXPECT_EQ(r.vtable, kRecordsTestVtable);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.capacity, 3);
  EXPECT_EQ(r.growStep, 0);
  EXPECT_EQ(r.pad, 0xA5A5);  // the word after the step is not the constructor's
  EXPECT_EQ(allocations, std::vector<uint32_t>{3 * kRecordSize});
  EXPECT_EQ(sizes.count(r.data), 1u);
  // The destructor stores the table again and frees the storage; the deleting form frees the
  // array too, on bit 0 only.
  const uint32_t data = r.data;
  // Overwrites the table word, so that finding the right value after the call proves the
  // destructor stored it.
  memory::Store32(a, 0x11111111);
  Call<Thiscall, void(uint32_t)>(kRecordArrayDestroyAt, a);
  EXPECT_EQ(memory::Load32(a), kRecordsTestVtable);
  EXPECT_EQ(released, std::vector<uint32_t>{data});
  released.clear();
  // Flags of 2 have bit 0 clear, so the storage alone is released. The array can be destroyed
  // repeatedly here because the fake free only logs and the destructor leaves the data address in
  // place.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kRecordArrayDeletingDestructorAt, a, 2u)), a);
  EXPECT_EQ(released, std::vector<uint32_t>{data});
  released.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kRecordArrayDeletingDestructorAt, a, 1u)), a);
  // The storage goes before the array, since the array holds the address of the storage.
  EXPECT_EQ(released, (std::vector<uint32_t>{data, a}));
}

TEST_F(RecordArrayTest, ASmallerCapacityCutsTheCountAndALargerOneKeepsIt) {
  struct Case {
    int32_t count, capacity, countAfter;
  };
  // The array starts with capacity 5. Cutting to 3 drops the count to 3, cutting to 0 empties it,
  // and an unchanged 5 still goes through one reallocation.
  const Case cases[] = {{5, 3, 3}, {5, 8, 5}, {5, 5, 5}, {5, 0, 0}, {0, 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.capacity);
    const uint32_t a = AllocFilled(sizeof(RecordArray));
    Call<Thiscall, uint32_t(uint32_t, int32_t)>(kRecordArrayConstructAt, a, 5);
    const uint32_t before = memory::Ref<RecordArray>(a).data;
    // The count is set directly, without pushes, because this test looks at the bookkeeping and
    // not at the records' words.
    memory::Ref<RecordArray>(a).count = k.count;
    reallocations.clear();
    Call<Thiscall, void(uint32_t, int32_t)>(kRecordArraySetCapacityAt, a, k.capacity);
    const RecordArray& r = memory::Ref<RecordArray>(a);
    EXPECT_EQ(r.capacity, k.capacity);
    EXPECT_EQ(r.count, k.countAfter);
    ASSERT_EQ(reallocations.size(), 1u);
    EXPECT_EQ(reallocations[0].block, before);
    EXPECT_EQ(reallocations[0].size, uint32_t(k.capacity) * kRecordSize);
    // The fake returns a new block each time, so an array that kept its old address would fail
    // here.
    EXPECT_NE(r.data, before);  // the moved block is kept
  }
}

// The definition's numbers by index (an index not present reads -1); the trails the fixed
// trail factory was asked for.
class NodePairTrailsTest : public RecordArrayTest {
 protected:
  void SetUp() override {
    RecordArrayTest::SetUp();
    Fake<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(kRecordsTestLookupNumberAt,
                                                      [this](uint32_t object, int32_t index, uint32_t key) {
                                                        EXPECT_EQ(object, owner);
                                                        EXPECT_EQ(key, 0x77u);
                                                        // Logging each index asked for lets the test see
                                                        // where the walk stops, not just which trails come
                                                        // out.
                                                        asked.push_back(index);
                                                        const auto at = numbers.find(index);
                                                        // Absence is reported as -1 and not 0, because 0 is
                                                        // a valid node number.
                                                        return at == numbers.end() ? -1 : at->second;
                                                      });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kAttachFixedTrailComponentAt, [this](uint32_t object, uint32_t value, uint32_t first, uint32_t second) {
          EXPECT_EQ(object, owner);
          trails.push_back({value, first, second});
          return true;
        });
  }
  std::map<int32_t, int32_t> numbers;
  std::vector<int32_t> asked;
  std::vector<std::vector<uint32_t>> trails;
};

TEST_F(NodePairTrailsTest, OneTrailPerPairUpToTheFirstMissingNumber) {
  struct Case {
    std::map<int32_t, int32_t> numbers;
    std::vector<int32_t> asked;
    std::vector<std::vector<uint32_t>> trails;
  };
  const Case cases[] = {
      // 1 to 4 present, 5 absent: pairs 1-2 and 3-4.
      {{{1, 11}, {2, 12}, {3, 13}, {4, 14}, {6, 16}}, {1, 2, 3, 4, 5}, {{9, 11, 12}, {9, 13, 14}}},
      // A missing 2 attaches none.
      {{{1, 11}, {3, 13}, {4, 14}}, {1, 2}, {}},
      // Four pairs at most; node 0 is a node.
      {{{1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}},
       {1, 2, 3, 4, 5, 6, 7, 8},
       {{9, 0, 2}, {9, 3, 4}, {9, 5, 6}, {9, 7, 8}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.asked.size());
    // The lookup fake reads this member when called, so it has to hold the case's numbers before
    // the routine runs.
    numbers = k.numbers;
    asked.clear();
    trails.clear();
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kAttachNodePairTrailsAt, owner, 9u, 0x77u);
    // In the first case the missing 5 ends the walk before 6 is asked for, though 6 is present. In
    // the last case 9 and 10 are present, but the limit of four pairs stops the walk after 8.
    EXPECT_EQ(asked, k.asked);
    EXPECT_EQ(trails, k.trails);
  }
}

}  // namespace
}  // namespace components
