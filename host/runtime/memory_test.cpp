/*
 * Exercises the guest memory interface against the real mapping. Each test takes guest memory from
 * the fixture or uses fixed addresses, stores through one route and reads back through another.
 * Traps are observed in two ways. A checked store into page 0 arrives as a thrown
 * runtime::GuestTrapped, which the test catches in process. An access that the processor itself
 * faults on runs in a child process, where a replacement trap handler turns the cause into an exit
 * code and the message into stderr text.
 */
#include "host/runtime/memory.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "host/runtime/trap.h"
#include "host/testing/guest_test.h"

namespace {

using testing_guest::GuestTest;
using MemoryTest = GuestTest;

TEST_F(MemoryTest, TypedAccessIsLittleEndianAtAnyAlignment) {
  uint32_t a = Alloc(64) + 1;  // deliberately odd
  memory::Store32(a, 0x11223344);
  EXPECT_EQ(memory::Load8(a), 0x44);
  // The word lies in memory as 44 33 22 11, so the halfword at a + 2 is made of the bytes 22 11
  // and reads as 0x1122.
  EXPECT_EQ(memory::Load16(a + 2), 0x1122);
  memory::Store64(a + 8, 0x0102030405060708ull);
  EXPECT_EQ(memory::Load32(a + 8), 0x05060708u);
  EXPECT_EQ(memory::Load32(a + 12), 0x01020304u);
  memory::StoreF32(a + 20, 1.5f);
  EXPECT_EQ(memory::Load32(a + 20), 0x3FC00000u);
  memory::StoreF64(a + 24, -2.0);
  EXPECT_EQ(memory::Load64(a + 24), 0xC000000000000000ull);
}

// Page 0 reads as zero; a store there traps. Only the title's one zero byte at address 0 is its
// fatal-error marker: any other store there is one through a record that is not there.
TEST_F(MemoryTest, PageZeroReadsButAStoreTraps) {
  EXPECT_EQ(memory::Load32(0), 0u);
  EXPECT_EQ(memory::Load8(0xFFF), 0u);
  using runtime::TrapCause;
  const uint8_t zero = 0;
  // The address is where the store begins, and the cause follows from size, value and address
  // together: the marker needs exactly one byte, equal to zero, at address 0. Hence a zero word at
  // 0, or a zero byte at 1, counts as missing data. The rows cover each route with its own page-0
  // check: Store, the relaxed and release stores, and the bounded copy and fill.
  const struct {
    const char* what;
    std::function<void()> store;
    uint32_t address;
    TrapCause cause;
  } cases[] = {
      {"one zero byte at 0", [] { memory::Store8(0, 0); }, 0, TrapCause::kTitleStopped},
      {"one zero byte copied to 0", [&] { memory::CopyToGuest(0, &zero, 1); }, 0, TrapCause::kTitleStopped},
      {"one zero byte filled at 0", [] { memory::FillGuest(0, 0, 1); }, 0, TrapCause::kTitleStopped},
      {"another byte at 0", [] { memory::Store8(0, 0x5A); }, 0, TrapCause::kMissingData},
      {"a zero byte at 1", [] { memory::Store8(1, 0); }, 1, TrapCause::kMissingData},
      {"a zero word at 0", [] { memory::Store32(0, 0); }, 0, TrapCause::kMissingData},
      {"two zero bytes filled at 0", [] { memory::FillGuest(0, 0, 2); }, 0, TrapCause::kMissingData},
      {"a word at 0x10", [] { memory::Store32(0x10, 1); }, 0x10, TrapCause::kMissingData},
      {"a relaxed word at 0x20", [] { memory::StoreRelaxed32(0x20, 1); }, 0x20, TrapCause::kMissingData},
      {"a zero word released at 0xFFC", [] { memory::StoreRelease32(0xFFC, 0); }, 0xFFC, TrapCause::kMissingData},
      {"a byte copied to 0x800", [] { memory::CopyToGuest(0x800, "x", 1); }, 0x800, TrapCause::kMissingData},
  };
  for (const auto& k : cases) {
    try {
      k.store();
      ADD_FAILURE() << "no trap for " << k.what;
    } catch (const runtime::GuestTrapped& trapped) {
      EXPECT_EQ(trapped.info.cause, k.cause) << k.what;
      EXPECT_EQ(trapped.info.address, k.address) << k.what;
      char says[64];
      // This opening is common to both causes, so one substring serves all rows; the marker
      // wording is checked separately below.
      std::snprintf(says, sizeof says, "store to guest address %08X", k.address);
      EXPECT_THAT(trapped.info.message, testing::HasSubstr(says)) << k.what;
      // Comparing two booleans checks both directions: the marker words must be present for
      // kTitleStopped and absent for every other cause.
      EXPECT_EQ(trapped.info.message.find("fatal-error marker") != std::string::npos,
                k.cause == TrapCause::kTitleStopped)
          << k.what << ": " << trapped.info.message;
    }
  }
  memory::Store8(0x1000, 7);  // the next page is ordinary memory
  EXPECT_EQ(memory::Load8(0x1000), 7);
}

// An access the host refuses (a store through a record reference into page 0, an access that
// runs into the guard region above the space) is a trap that says what it reached, as data the
// game's code looked for and did not find.
[[noreturn]] void ExitWithTrapCause(const runtime::TrapInfo& info) {
  // EXPECT_EXIT matches its pattern against the child's stderr, so the message has to be written
  // there before the process ends. _Exit runs no destructors or exit handlers. Adding 10 keeps a
  // cause numbered 0 from looking like a successful exit.
  std::fprintf(stderr, "%s\n", info.message.c_str());
  std::fflush(stderr);
  std::_Exit(10 + int(info.cause));
}

TEST_F(MemoryTest, AFaultingAccessSaysWhatItReached) {
  // The threadsafe style starts the test binary afresh for each child instead of continuing from a
  // plain fork. The handler set inside a statement stays in that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int missingData = 10 + int(runtime::TrapCause::kMissingData);
  // A host pointer is needed because a 32-bit guest address cannot name anything past 2^32. Offset
  // 0x10 is well inside the 64 KiB guard region. The message shows nine digits, 100000010, since
  // %08llX gives only a minimum width.
  auto* const above = memory::GuestBase + memory::kGuestSize + 0x10;
  // Ref skips the page check that Store makes, so the write reaches the read-only page and the
  // trap comes from the SIGSEGV handler.
  EXPECT_EXIT(
      {
        runtime::SetTrapHandler(&ExitWithTrapCause);
        memory::Ref<uint32_t>(0x24) = 0x5A5A5A5A;
      },
      testing::ExitedWithCode(missingData), "store to guest address 00000024, where no data is");
  EXPECT_EXIT(
      {
        runtime::SetTrapHandler(&ExitWithTrapCause);
        *reinterpret_cast<volatile uint32_t*>(above) = 0x5A5A5A5A;
      },
      testing::ExitedWithCode(missingData), "store to guest address 100000010, outside guest memory");
  // Same address as the store before it, so only the direction of the access can change the
  // wording. Volatile keeps the compiler from dropping the read.
  EXPECT_EXIT(
      {
        runtime::SetTrapHandler(&ExitWithTrapCause);
        std::fprintf(stderr, "%u\n", unsigned(*reinterpret_cast<volatile uint32_t*>(above)));
      },
      testing::ExitedWithCode(missingData), "load from guest address 100000010, outside guest memory");
}

TEST_F(MemoryTest, TheTopOfTheAddressSpaceIsUsableAndWideAccessesStayInTheGuard) {
  // The last word of the space: 0xFFFFFFFC + 4 is exactly 2^32, which still fits.
  memory::Store32(0xFFFFFFFC, 0xCAFEF00D);
  EXPECT_EQ(memory::Load32(0xFFFFFFFC), 0xCAFEF00Du);
  memory::Store8(0xFFFFFFFF, 0x5A);
  EXPECT_EQ(memory::Load8(0xFFFFFFFF), 0x5A);
}

TEST_F(MemoryTest, BoundedCopiesRefuseRangesPastTheTop) {
  struct Case {
    uint32_t address;
    uint64_t length;
    bool fits;
  };
  // The limit is inclusive at the end: 0xFFFFFFF0 + 16 is 2^32 and fits, one byte more does not.
  // An empty range fits, and the length is 64 bits wide so that the whole space can be asked for.
  const Case cases[] = {
      {0xFFFFFFF0, 16, true},  {0xFFFFFFF0, 17, false}, {0xFFFFFFFF, 1, true},
      {0xFFFFFFFF, 2, false},  {0x2000, 0, true},       {0x2000, 0x100000000ull, false},
      {0x00000000, 0x100000000ull, true},
  };
  uint8_t buffer[32] = {};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.address << " + " << k.length);
    EXPECT_EQ(memory::Fits(k.address, k.length), k.fits);
    EXPECT_EQ(memory::HostSpan(k.address, k.length).has_value(), k.fits);
    // Leaves out lengths the local buffer cannot hold, and page 0, where the copy into the guest
    // would trap instead of returning.
    if (k.length <= sizeof buffer && k.address >= memory::kPageSize) {
      EXPECT_EQ(memory::CopyFromGuest(buffer, k.address, k.length), k.fits);
      EXPECT_EQ(memory::CopyToGuest(k.address, buffer, k.length), k.fits);
    }
  }
}

TEST_F(MemoryTest, MoveInGuestHandlesOverlap) {
  uint32_t a = Alloc(16);
  PlantString(a, "abcdefgh");
  // The ranges share four bytes. A plain forward byte copy would read bytes it had already
  // overwritten and give "abababab". The second move goes the other way and leaves the old "ef" at
  // the end.
  ASSERT_TRUE(memory::MoveInGuest(a + 2, a, 6));
  EXPECT_EQ(memory::ReadGuestCString(a, 16), "ababcdef");
  ASSERT_TRUE(memory::MoveInGuest(a, a + 2, 6));
  EXPECT_EQ(memory::ReadGuestCString(a, 16), "abcdefef");
}

TEST_F(MemoryTest, ReadGuestCString) {
  uint32_t s = AllocString("hello");
  EXPECT_EQ(memory::ReadGuestCString(s, 100), "hello");
  EXPECT_EQ(memory::ReadGuestCString(s, 3), "hel");
  EXPECT_EQ(memory::ReadGuestCString(s, 0), "");
  EXPECT_EQ(memory::ReadGuestCString(0, 100), "");
  // An unterminated string at the very top stops at the end of the address space.
  memory::Store32(0xFFFFFFFC, 0x44434241);
  // Stored little-endian, 0x44434241 is the bytes 41 42 43 44, "ABCD", and fills the last four
  // addresses with no NUL.
  EXPECT_EQ(memory::ReadGuestCString(0xFFFFFFFC, 100), "ABCD");
}

TEST_F(MemoryTest, WriteGuestCStringCutsToCapacity) {
  uint32_t s = Alloc(8);
  memory::FillGuest(s, 'x', 8);
  ASSERT_TRUE(memory::WriteGuestCString(s, "overlong text", 5));
  // Capacity 5 leaves room for four characters and the NUL at s + 4, so the byte at s + 5 must
  // keep its fill.
  EXPECT_EQ(memory::ReadGuestCString(s, 8), "over");
  EXPECT_EQ(memory::Load8(s + 5), 'x');
  EXPECT_FALSE(memory::WriteGuestCString(s, "a", 0));
}

TEST_F(MemoryTest, ResetZeroesPartialAndWholePages) {
  uint32_t a = 0x00200000;
  memory::FillGuest(a - 8, 0xEE, 3 * memory::kPageSize + 16);
  // a is page-aligned, so the range covers the tail of the first page, the whole second page and
  // 100 bytes of the third. Only the second is released to the kernel; the two ends are cleared by
  // memset. The checks touch all three pieces and the byte on either side.
  memory::Reset(a + 100, 2 * memory::kPageSize);
  EXPECT_EQ(memory::Load8(a + 99), 0xEE);
  EXPECT_EQ(memory::Load8(a + 100), 0);
  EXPECT_EQ(memory::Load8(a + memory::kPageSize + 5), 0);
  EXPECT_EQ(memory::Load8(a + 100 + 2 * memory::kPageSize - 1), 0);
  EXPECT_EQ(memory::Load8(a + 100 + 2 * memory::kPageSize), 0xEE);
}

TEST_F(MemoryTest, TheSharedBlockIsOneMemorySeenThroughBothViews) {
  using memory::kSharedBase, memory::kSharedMirrorBase, memory::kSharedSize;
  const uint32_t last = kSharedSize - memory::kPageSize;
  struct Case {
    uint32_t offset;
    uint32_t written, through;  // view bases
  } cases[] = {
      {0, kSharedBase, kSharedMirrorBase},           {0x10, kSharedMirrorBase, kSharedBase},
      {last + 0x20, kSharedMirrorBase, kSharedBase}, {kSharedSize - 4, kSharedBase, kSharedMirrorBase},
      {0x1FFE, kSharedBase, kSharedMirrorBase},  // across a page boundary
  };
  uint32_t value = 0x11C0FFEE;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.written + k.offset);
    memory::Store32(k.written + k.offset, value);
    EXPECT_EQ(memory::Load32(k.through + k.offset), value);
    EXPECT_EQ(memory::Load32(k.written + k.offset), value);
    // A new value each pass means a match cannot come from what an earlier pass stored.
    value += 0x01010101;
  }
  // A host copy into the mirror, committed first as host calls do, shows through the first view.
  ASSERT_TRUE(memory::Commit(kSharedMirrorBase + last, memory::kPageSize));
  ASSERT_TRUE(memory::CopyToGuest(kSharedMirrorBase + last + 0x100, "mirror", 7));
  EXPECT_EQ(memory::ReadGuestCString(kSharedBase + last + 0x100, 16), "mirror");
  // Either edge of each view stays private to the address space around it.
  memory::Store32(kSharedBase - 4, 0xAAAAAAAA);
  memory::Store32(kSharedMirrorBase + kSharedSize, 0xBBBBBBBB);
  // If the views reached past their edges, the words just stored would appear here, at the
  // matching edge of the other view.
  EXPECT_EQ(memory::Load32(kSharedMirrorBase - 4), 0u);
  EXPECT_EQ(memory::Load32(kSharedBase + kSharedSize), 0u);
}

TEST_F(MemoryTest, ResettingEitherViewClearsBoth) {
  using memory::kSharedBase, memory::kSharedMirrorBase, memory::kPageSize;
  const uint32_t a = kSharedBase + 0x40000;
  memory::FillGuest(a - 8, 0x6D, 3 * kPageSize + 16);
  // The fill went through the first view and the reset goes through the mirror, so zeros below
  // show that the pages were freed in the shared memory itself.
  memory::Reset(kSharedMirrorBase + 0x40000 + 100, 2 * kPageSize);
  EXPECT_EQ(memory::Load8(a + 99), 0x6D);
  EXPECT_EQ(memory::Load8(a + 100), 0);
  EXPECT_EQ(memory::Load8(a + kPageSize + 5), 0);
  EXPECT_EQ(memory::Load8(a + 100 + 2 * kPageSize - 1), 0);
  EXPECT_EQ(memory::Load8(a + 100 + 2 * kPageSize), 0x6D);
  // A reset across a view's edge clears the view and the memory beside it.
  memory::FillGuest(kSharedBase - kPageSize, 0x3C, 2 * kPageSize);
  // The range is split at the view's edge into two pieces of 8 bytes, neither holding a whole
  // page, so both are cleared in place.
  memory::Reset(kSharedBase - 8, 16);
  EXPECT_EQ(memory::Load8(kSharedBase - 9), 0x3C);
  EXPECT_EQ(memory::Load64(kSharedBase - 8), 0u);
  EXPECT_EQ(memory::Load64(kSharedMirrorBase), 0u);
  EXPECT_EQ(memory::Load8(kSharedMirrorBase + 8), 0x3C);
}

TEST_F(MemoryTest, TheSharedBlockTakesNoGuard) {
  // Starts on the mirror's last page and ends one page beyond it. Address and length are whole
  // pages, so the overlap alone causes the refusal.
  EXPECT_FALSE(memory::SetGuard(memory::kSharedMirrorBase + memory::kSharedSize - memory::kPageSize,
                                2 * memory::kPageSize, true));
  EXPECT_FALSE(memory::SetGuard(memory::kSharedBase, memory::kPageSize, true));
  EXPECT_FALSE(memory::IsGuard(memory::kSharedBase));
  memory::Store32(memory::kSharedBase, 5);
  EXPECT_EQ(memory::Load32(memory::kSharedMirrorBase), 5u);
}

// A watched page lets every access through, the first marking it touched: a load, a store, a
// host copy, and a commit for a host call that reaches it in place. Its neighbours are not
// touched by it; the shared block and ranges not of whole pages are refused.
TEST_F(MemoryTest, AWatchedPageNotesItsFirstAccessAndLetsItThrough) {
  constexpr uint32_t kPage = 0x30000000, kP = memory::kPageSize;
  // The pages are written first because a watch takes only memory the program has written.
  for (uint32_t i = 0; i < 5; ++i) memory::Store32(kPage + i * kP + 8, 0x1100 + i);
  ASSERT_TRUE(memory::WatchPages(kPage, 5 * kP));
  for (uint32_t i = 0; i < 5; ++i) EXPECT_FALSE(memory::PageTouched(kPage + i * kP)) << i;
  EXPECT_EQ(memory::Load32(kPage + 8), 0x1100u);            // a load
  memory::Store32(kPage + kP + 12, 0x2211);                  // a store
  uint32_t copied = 0;
  ASSERT_TRUE(memory::CopyFromGuest(&copied, kPage + 2 * kP + 8, 4));  // a host copy
  // Bytes 4000 to 4007 of the fourth page, so the commit does not reach the fifth, which must stay
  // untouched.
  ASSERT_TRUE(memory::Commit(kPage + 3 * kP + 4000, 8));               // a commit, for a host call
  EXPECT_EQ(copied, 0x1102u);
  EXPECT_EQ(memory::Load32(kPage + kP + 12), 0x2211u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_TRUE(memory::PageTouched(kPage + i * kP)) << i;
  EXPECT_FALSE(memory::PageTouched(kPage + 4 * kP));
  memory::EndPageWatches();
  EXPECT_FALSE(memory::PageTouched(kPage));
  EXPECT_EQ(memory::Load32(kPage + 4 * kP + 8), 0x1104u);  // open again, untouched by the watch
  // With the watches ended, the load above leaves no mark.
  EXPECT_FALSE(memory::PageTouched(kPage + 4 * kP));
  EXPECT_FALSE(memory::WatchPages(memory::kSharedBase, kP));
  EXPECT_FALSE(memory::WatchPages(kPage + 8, kP));
}

TEST_F(MemoryTest, PtrAndRefViewRecordsInPlace) {
  struct Pair {
    uint32_t first;
    Ptr<Pair> next;
  };
  auto a = New<Pair>();
  auto b = New<Pair>();
  a->first = 1;
  // Stores b's 32-bit guest address, not a host pointer; the next line follows it by adding
  // GuestBase again.
  a->next = b;
  a->next->first = 2;
  EXPECT_EQ(memory::Load32(b), 2u);
  // Ptr is one 32-bit word, so next sits 4 bytes into the record.
  EXPECT_EQ(memory::AddressOfField(a->next).address, a.address + 4);
  EXPECT_EQ(memory::Ref<Pair>(b).first, 2u);
}

TEST_F(MemoryTest, InterlockedForms) {
  uint32_t w = Alloc(4);
  EXPECT_EQ(memory::ExchangeAdd32(w, 5), 0u);
  EXPECT_EQ(memory::Exchange32(w, 9), 5u);
  // The word holds 9, not 1, so nothing is stored. The following call succeeds yet also returns 9:
  // a caller tells success by comparing the result with the expected value, and here the final
  // load of 2 confirms it.
  EXPECT_EQ(memory::CompareExchange32(w, 1, 2), 9u);
  EXPECT_EQ(memory::CompareExchange32(w, 9, 2), 9u);
  EXPECT_EQ(memory::LoadRelaxed32(w), 2u);
}

}  // namespace
