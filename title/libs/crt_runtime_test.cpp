// Sorting with a guest comparator, the library's random numbers, the exit list, the array
// iterators and the stack probe.
#include "title/libs/crt_runtime.h"

#include <algorithm>
#include <atomic>

#include "host/kernel/threads.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/libs/test_routines.h"

namespace crt {
namespace {

using guest::Cdecl;
using namespace std::chrono_literals;

// Each fake or installed routine in these tests has its own offset, so setting up one leaves the
// others in place.
constexpr uint32_t kCompareAt = testing_libs::TestRoutine(0x0);
constexpr uint32_t kConstructAt = testing_libs::TestRoutine(0x10);
constexpr uint32_t kDestructAt = testing_libs::TestRoutine(0x20);

// The exit list outlives a single test, so it is emptied in SetUp; otherwise the exact comparison
// of ExitList() would also see routines added by earlier tests.
class RuntimeTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ResetExitListForTests();
  }
};

TEST_F(RuntimeTest, SortingCallsTheGuestComparatorOnElementsInPlace) {
  // Records of {key, id}; the comparator orders by key only.
  constexpr uint32_t kCount = 12;
  // Repeated keys are what exercise stability: key 3 belongs to ids 1, 4 and 8, which must come
  // out in that order. The negative key checks that the comparator's result is treated as signed.
  const int32_t keys[kCount] = {5, 3, 9, 1, 3, -4, 9, 0, 3, 7, 1, 5};
  uint32_t base = Alloc(8 * kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    memory::Store32(base + 8 * i, uint32_t(keys[i]));
    memory::Store32(base + 8 * i + 4, i);
  }
  int calls = 0;
  // Set when the comparator receives an address outside the array or not on an 8-byte record
  // boundary, such as a temporary copy of a record. It is sticky, so one bad call among many is
  // still seen after the sort.
  bool outside = false;
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kCompareAt, [&](uint32_t a, uint32_t b) {
    ++calls;
    outside = outside || a < base || a >= base + 8 * kCount || (a - base) % 8 || b < base ||
              b >= base + 8 * kCount || (b - base) % 8;
    // The plain difference is enough because these keys are small; keys near the ends of the
    // int32_t range would overflow it.
    return int32_t(memory::Load32(a)) - int32_t(memory::Load32(b));
  });
  Qsort(c, base, kCount, 8, kCompareAt);
  EXPECT_GT(calls, 0);
  EXPECT_FALSE(outside);
  // No record has this key, so the first pass skips the id comparison and previousId needs no
  // special start value.
  int32_t previousKey = INT32_MIN;
  uint32_t previousId = 0;
  for (uint32_t i = 0; i < kCount; ++i) {
    int32_t key = int32_t(memory::Load32(base + 8 * i));
    uint32_t id = memory::Load32(base + 8 * i + 4);
    EXPECT_LE(previousKey, key) << i;
    if (key == previousKey) {
      EXPECT_LT(previousId, id) << i;  // equal keys keep their order
    }
    // The id travels with its record, so keys[id] is the key it was planted with; a sort that
    // moved only the first word would fail here.
    EXPECT_EQ(key, keys[id]) << i;                            // records moved whole
    previousKey = key, previousId = id;
  }
  // The stack pointer is back at the top, so no comparator call left its two cdecl arguments
  // behind.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(RuntimeTest, SortingBytesAndDegenerateCases) {
  uint32_t bytes = AllocString("dcba");
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kCompareAt, [](uint32_t a, uint32_t b) {
    return int32_t(memory::Load8(a)) - int32_t(memory::Load8(b));
  });
  Qsort(c, bytes, 4, 1, kCompareAt);
  EXPECT_EQ(memory::ReadGuestCString(bytes, 8), "abcd");
  Qsort(c, bytes, 1, 1, 0);  // nothing to compare: the comparator is never called
  // A width of 0 must also return without a comparison, even though the count is 4.
  Qsort(c, bytes, 4, 0, 0);
  // A comparator that contradicts itself still leaves a permutation.
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kCompareAt, [](uint32_t, uint32_t) { return 1; });
  Qsort(c, bytes, 4, 1, kCompareAt);
  // The order after such a comparator is not specified, so the test sorts a host copy and checks
  // only that the four letters are all still there.
  std::string s = memory::ReadGuestCString(bytes, 8);
  std::sort(s.begin(), s.end());
  EXPECT_EQ(s, "abcd");
}

TEST_F(RuntimeTest, SortingLargeElementsMovesThemWhole) {
  constexpr uint32_t kWidth = 5000, kCount = 4;
  const uint32_t keys[kCount] = {30, 10, 40, 20};
  uint32_t base = Alloc(kWidth * kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    memory::Store32(base + i * kWidth, keys[i]);
    // The rest of each element is filled with its key, which fits in a byte (at most 40), so any
    // byte read back later can be compared with the key directly.
    memory::FillGuest(base + i * kWidth + 4, uint8_t(keys[i]), kWidth - 4);
  }
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kCompareAt, [](uint32_t a, uint32_t b) {
    return int32_t(memory::Load32(a)) - int32_t(memory::Load32(b));
  });
  Qsort(c, base, kCount, kWidth, kCompareAt);
  for (uint32_t i = 0; i < kCount; ++i) {
    uint32_t key = memory::Load32(base + i * kWidth);
    // The keys are 10 to 40 in steps of 10, so the sorted element i must hold 10 * (i + 1).
    EXPECT_EQ(key, 10 * (i + 1));
    EXPECT_EQ(memory::Load8(base + i * kWidth + 4100), key);  // past the first slice
    EXPECT_EQ(memory::Load8(base + (i + 1) * kWidth - 1), key);
  }
}

TEST_F(RuntimeTest, RandomNumbersFromAKnownSeed) {
  Srand(1);
  const int32_t fromOne[] = {41, 18467, 6334, 26500, 19169, 15724};
  // The first value by hand: 1 * 214013 + 2531011 = 2745024, and its bits 16 to 30 give 41.
  for (int32_t expected : fromOne) EXPECT_EQ(libs::kRand(c), expected);
  Srand(12345);
  const int32_t fromOther[] = {7584, 19164, 25795};
  for (int32_t expected : fromOther) EXPECT_EQ(libs::kRand(c), expected);
  // Each thread has its own state, starting from seed 1.
  std::atomic<int32_t> first{0};
  // This thread's own state has already moved on from seed 12345, so getting 41 on the new thread
  // shows that it neither shares nor inherits that state.
  auto t = kernel::StartHostThread("random", [&](X86Context&) { first = Rand(); });
  // The wait must succeed before first is read, since the thread writes to it by reference.
  ASSERT_EQ(objects::Wait(t, 10s, false), kernel::kStatusSuccess);
  EXPECT_EQ(first.load(), 41);
}

TEST_F(RuntimeTest, ExitRoutinesAreKeptInOrderAndNeverRun) {
  // The counter goes on a routine that is then registered, so a list that ran its entries would
  // show up as a nonzero count.
  int* calls = CountCalls(kDestructAt);
  EXPECT_EQ(kAtexit(c, kDestructAt), 0);
  EXPECT_EQ(kAtexit(c, kConstructAt), 0);
  EXPECT_EQ(ExitList(), (std::vector<uint32_t>{kDestructAt, kConstructAt}));
  EXPECT_EQ(*calls, 0);
}

TEST_F(RuntimeTest, ArrayIteratorsVisitEveryElementInOrder) {
  std::vector<uint32_t> constructed, destroyed;
  Fake<guest::Thiscall, uint32_t(uint32_t)>(kConstructAt, [&](uint32_t self) {
    constructed.push_back(self);
    return self;
  });
  Fake<guest::Thiscall, void(uint32_t)>(kDestructAt, [&](uint32_t self) { destroyed.push_back(self); });
  uint32_t array = Alloc(3 * 12);
  // The destructor iterator is installed at a test address behind a stdcall thunk, so that it can
  // be called through the guest convention like the constructor iterator.
  InstallRaw(testing_libs::TestRoutine(0x30), guest::Thunk<&VectorDestructorIterator, guest::Stdcall>);
  kVectorConstructorIterator(c, array, 12, 3, kConstructAt);
  EXPECT_EQ(constructed, (std::vector<uint32_t>{array, array + 12, array + 24}));
  EXPECT_EQ(c.esp, kStackTop);  // the iterator removes its four arguments
  Call<guest::Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(testing_libs::TestRoutine(0x30), array, 12, 3, kDestructAt);
  // Destruction runs from the last element down: offsets 24, 12, 0.
  EXPECT_EQ(destroyed, (std::vector<uint32_t>{array + 24, array + 12, array}));
  // A count of 0 must call nothing, so the list keeps its three entries from before.
  kVectorConstructorIterator(c, array, 12, 0, kConstructAt);
  EXPECT_EQ(constructed.size(), 3u);
}

// The library's lock set-up and release, and the stack cookie check, have nothing to do here:
// the set-up answers its object, and none of them touches the locks or the registers it keeps.
TEST_F(RuntimeTest, TheLibraryLocksAndTheCookieCheckChangeNothing) {
  const uint32_t locks = 0x4783C0, guard = 0x478430;
  // Each word gets a value made from its own address, so a store of zero, of a constant or of a
  // neighbour's word would be noticed. The range includes the guard word itself.
  for (uint32_t at = locks; at < guard + 4; at += 4) memory::Store32(at, 0x7A000000u + at);
  c.edx = 0x7A7A0003;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(libs::kInitLibraryLocksAt, guard)), guard);
  Call<guest::Thiscall, void(uint32_t)>(libs::kReleaseLibraryLocksAt, guard);
  Call<guest::Regs<guest::Reg::Ecx>, void(uint32_t)>(libs::kCheckStackCookieAt, 0xC00C1E5u);
  EXPECT_EQ(c.esp, kStackTop);
  for (uint32_t at = locks; at < guard + 4; at += 4) EXPECT_EQ(memory::Load32(at), 0x7A000000u + at) << std::hex << at;
}

TEST_F(RuntimeTest, StackProbeLowersTheStackPastItsReturn) {
  InstallRaw(testing_libs::TestRoutine(0x40), StackProbe);
  c.eax = 0x3000;
  dispatch::CallIndirect(c, testing_libs::TestRoutine(0x40));
  // Exactly eax bytes below the starting point: the return address pushed by the call must already
  // be popped, or the result would be 4 lower.
  EXPECT_EQ(c.esp, kStackTop - 0x3000);
}

TEST_F(RuntimeTest, SettingTheNewHandlerAnswersTheOneBefore) {
  // The handler found here is put back by the last call of the test, so later tests see the one
  // they started with.
  const uint32_t first = Call<Cdecl, uint32_t(uint32_t)>(libs::kSetNewHandlerAt, 0x12340u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(libs::kSetNewHandlerAt, 0x56780u)), 0x12340u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(libs::kSetNewHandlerAt, first)), 0x56780u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace crt
