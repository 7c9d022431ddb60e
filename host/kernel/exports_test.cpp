// Kernel exports called through their guest addresses, as the title's imports reach them.
#include <functional>
#include <stdexcept>

#include "host/kernel/allocators.h"
#include "host/kernel/firmware.h"
#include "host/kernel/objects.h"
#include "host/kernel/sections.h"
#include "host/kernel/threads.h"
#include "host/testing/guest_test.h"

namespace kernel {
namespace {

using namespace std::chrono_literals;
using guest::Stdcall;

// Thrown by the firmware hooks in place of really leaving the process, and caught by the test to
// see which way out was taken.
struct Left {
  std::string how;
};

class ExportTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    objects::ResetForTests();
    memory::ResetAllocatorsForTests();
    ResetSectionsForTests();
    InitializeDataExports();
  }
  void TearDown() override {
    // The hooks can capture a test's locals by reference, so they are replaced before anything
    // else is torn down.
    SetFirmwareHooks({});
    objects::ResetForTests();
    memory::ResetAllocatorsForTests();
    GuestTest::TearDown();
  }
  // Calls an export by ordinal through its guest address with the signature given. Callers wrap
  // the call in extra parentheses inside the check macros, because the commas in the template
  // arguments would otherwise split it.
  template <class Sig, class... T>
  auto Export(uint32_t ordinal, T... args) {
    return Call<Stdcall, Sig>(exports::GuestAddress(ordinal), args...);
  }
  // Units are 100 ns and negative values are relative to now, so -10000 waits up to 1 ms and 0
  // polls.
  uint32_t Interval(int64_t units) {
    uint32_t at = Alloc(8);
    memory::Store64(at, uint64_t(units));
    return at;
  }
};

TEST_F(ExportTest, EventsAndWaitsByHandle) {
  uint32_t handleOut = Alloc(4);
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(189, handleOut, 0, 1, 0)), kStatusSuccess);
  uint32_t event = memory::Load32(handleOut);
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t, uint32_t)>(233, event, 0, Interval(0))), kStatusTimeout);
  uint32_t previous = Alloc(4);
  // 77 is a marker: reading 0 afterwards shows that the call really wrote the previous state.
  memory::Store32(previous, 77);
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t)>(225, event, previous)), kStatusSuccess);
  EXPECT_EQ(memory::Load32(previous), 0u);
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t, uint32_t)>(233, event, 0, Interval(-10000))), kStatusSuccess);
  // Synchronization event: the wait took the signal.
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t, uint32_t)>(233, event, 0, Interval(0))), kStatusTimeout);
  EXPECT_EQ((Export<uint32_t(uint32_t)>(187, event)), kStatusSuccess);
  // The first close removed the handle, so closing it again must fail.
  EXPECT_EQ((Export<uint32_t(uint32_t)>(187, event)), kStatusInvalidHandle);
  // The timeout pointer is null, so the bad handle has to be refused before any blocking starts.
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t, uint32_t)>(233, event, 0, 0)), kStatusInvalidHandle);
  // Stdcall exports pop their own arguments, so after all these calls the stack pointer must be
  // back where it began.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(ExportTest, HeaderEventsAreRecordsInGuestMemory) {
  uint32_t event = Alloc(16);
  Export<void(uint32_t, uint32_t, uint32_t)>(108, event, 1, 0);  // synchronization, clear
  EXPECT_EQ(memory::Load8(event), 1u);
  EXPECT_EQ(memory::Load8(event + 2), 4u);
  EXPECT_EQ((Export<int32_t(uint32_t, uint32_t, uint32_t)>(145, event, 0, 0)), 0);
  // The signal state is mirrored in the guest record at +4, where title code can read it.
  EXPECT_EQ(memory::Load32(event + 4), 1u);
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(159, event, 0, 0, 0, Interval(0))),
            kStatusSuccess);
  // The wait took the synchronization event's signal, and the record shows that too.
  EXPECT_EQ(memory::Load32(event + 4), 0u);
  // Initialising the same record again makes a new object of the new kind.
  Export<void(uint32_t, uint32_t, uint32_t)>(108, event, 0, 1);
  // A notification event keeps its signal, so the second wait succeeds like the first; a
  // synchronization event would time out there.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(159, event, 0, 0, 0, Interval(0))),
              kStatusSuccess);
}

TEST_F(ExportTest, ThreadsStartRunAndEnd) {
  constexpr uint32_t kSystemRoutine = 0x12000, kStart = 0x12010;
  // Stands in for the routine a new thread enters first. It receives the start address and its
  // argument, and what it returns becomes the exit code. The lambda's c is the new thread's
  // context, not the fixture's, so the nested call runs on the right stack.
  Fake<Stdcall, uint32_t(X86Context&, uint32_t, uint32_t)>(kSystemRoutine,
      [](X86Context& c, uint32_t start, uint32_t context) {
        return guest::CallAt<Stdcall, uint32_t(uint32_t)>(c, start, context);
      });
  Fake<Stdcall, uint32_t(uint32_t)>(kStart, [](uint32_t context) { return context + 1; });
  uint32_t handleOut = Alloc(4), idOut = Alloc(4);
  // Asks for a stack of 0x2000 bytes, passes 41 to the start routine and creates the thread
  // suspended.
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t, uint32_t)>(255, handleOut, 0, 0x2000, 0, idOut, kStart, 41, 1, 0,
                                                  kSystemRoutine)),
            kStatusSuccess);
  auto thread = std::dynamic_pointer_cast<Thread>(objects::LookupHandle(memory::Load32(handleOut)));
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(memory::Load32(idOut), thread->id());
  EXPECT_GE(thread->stackBase() - thread->stackLimit(), kMinimumGuestStack);  // 8 KB asked
  EXPECT_EQ(objects::Wait(thread, 30ms, false), kStatusTimeout);  // created suspended
  uint32_t previous = Alloc(4);
  // The resume reports the suspend count from before, 1, and lets the thread run.
  EXPECT_EQ((Export<uint32_t(uint32_t, uint32_t)>(224, memory::Load32(handleOut), previous)), kStatusSuccess);
  EXPECT_EQ(memory::Load32(previous), 1u);
  // Returns as soon as the thread ends; 10 s is just the limit. The exit code is read after this,
  // when it is final: 41 + 1 = 42.
  EXPECT_EQ(objects::Wait(thread, 10s, false), kStatusSuccess);
  EXPECT_EQ(thread->exitCode(), 42u);
}

TEST_F(ExportTest, ContiguousAndPoolMemory) {
  // 100 bytes with an alignment of 4 are asked for, and the block still starts on a page.
  uint32_t a = Export<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(166, 100, 0, 0xFFFFFFFF, 4, 4);
  EXPECT_GE(a, memory::kContiguousBase);
  EXPECT_EQ(a % 4096, 0u);
  Export<void(uint32_t)>(171, a);
  // A size of 0 means that no allocation is known at this address any more.
  EXPECT_EQ(memory::ContiguousAllocationSize(a), 0u);
  uint32_t p = Export<uint32_t(uint32_t, uint32_t)>(15, 20, 0x656E6F44);
  EXPECT_EQ((Export<uint32_t(uint32_t)>(23, p)), 32u);
  Export<void(uint32_t)>(17, p);
  EXPECT_EQ(memory::PoolAllocationSize(p), 0u);
}

TEST_F(ExportTest, CryptoOverGuestRecords) {
  uint32_t context = Alloc(116), digest = Alloc(20), text = AllocString("abc");
  Export<void(uint32_t)>(335, context);
  // The text is hashed as "a" and then "bc", so the digest comes out right only if the running
  // state survives in the guest record between calls.
  Export<void(uint32_t, uint32_t, uint32_t)>(336, context, text, 1);
  Export<void(uint32_t, uint32_t, uint32_t)>(336, context, text + 1, 2);
  Export<void(uint32_t, uint32_t)>(337, context, digest);
  const uint8_t kAbc[20] = {0xA9, 0x99, 0x3E, 0x36, 0x47, 0x06, 0x81, 0x6A, 0xBA, 0x3E,
                            0x25, 0x71, 0x78, 0x50, 0xC2, 0x6C, 0x9C, 0xD0, 0xD8, 0x9D};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(memory::Load8(digest + i), kAbc[i]) << i;

  // RC4 with the key "Key" turns "Plaintext" into BB F3 16 E8 D9 40 AF 0A D3.
  uint32_t state = Alloc(258), key = AllocString("Key"), data = AllocString("Plaintext");
  Export<void(uint32_t, uint32_t, uint32_t)>(338, state, 3, key);
  // The data is encrypted in place in pieces of 4 and 5 bytes. The second call must go on with the
  // keystream at byte 4, so a state that wasn't stored back would spoil the last five bytes.
  Export<void(uint32_t, uint32_t, uint32_t)>(339, state, 4, data);
  Export<void(uint32_t, uint32_t, uint32_t)>(339, state, 5, data + 4);
  const uint8_t kCipher[9] = {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(memory::Load8(data + i), kCipher[i]) << i;

  // HMAC-SHA1, key "Jefe", "what do ya want " + "for nothing?" (RFC 2202, case 2).
  uint32_t hkey = AllocString("Jefe"), part1 = AllocString("what do ya want "), part2 = AllocString("for nothing?");
  // The message comes in two parts, of 16 and 12 bytes, which must hash as if they were joined.
  Export<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(340, hkey, 4, part1, 16, part2, 12,
                                                                                   digest);
  const uint8_t kHmac[20] = {0xEF, 0xFC, 0xDF, 0x6A, 0xE5, 0xEB, 0x2F, 0xA2, 0xD2, 0x74,
                             0x16, 0xD5, 0xF1, 0x84, 0xDF, 0x9C, 0x25, 0x9A, 0x7C, 0x79};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(memory::Load8(digest + i), kHmac[i]) << i;
}

// A key longer than the cipher takes, or a key, buffer or record that does not lie in guest
// memory, stops the caller instead of keying or hashing with something else.
TEST_F(ExportTest, CryptoRefusesOverlongKeysAndBuffersPastMemory) {
  using Args3 = void(uint32_t, uint32_t, uint32_t);
  using Hmac = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  // The key buffer is longer than 257 bytes, so in the first case below the length limit is the
  // reason for the refusal, not the end of memory.
  const uint32_t state = Alloc(258), key = Alloc(300), digest = Alloc(20), data = AllocString("abc");
  const uint32_t pastEnd = 0xFFFFFF00;  // 0x200 bytes from here run past 2^32
  // 256 is the boundary and must pass without a trap; one byte more is the first case below.
  Export<Args3>(338, state, 256, key);  // the longest RC4 key
  // Each call is held in a function so that it runs later, inside the trap check. The expected
  // text names the routine and the reason, so a refusal for another cause fails the case.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* trap;
  } cases[] = {
      {"rc4 key of 257 bytes", [&] { Export<Args3>(338, state, 257, key); }, "XcRC4Key: key too long"},
      {"rc4 key of 4 GiB", [&] { Export<Args3>(338, state, 0xFFFFFFFF, key); }, "XcRC4Key: key too long"},
      {"rc4 key past memory", [&] { Export<Args3>(338, state, 0x100, pastEnd + 0x80); }, "XcRC4Key: key outside"},
      {"rc4 data past memory", [&] { Export<Args3>(339, state, 0x200, pastEnd); }, "XcRC4Crypt: buffer outside"},
      {"rc4 state past memory", [&] { Export<Args3>(339, 0xFFFFFFF0, 3, data); }, "XcRC4Crypt: state record outside"},
      {"hmac key past memory", [&] { Export<Hmac>(340, pastEnd, 0x200, data, 3, data, 0, digest); }, "XcHMAC: buffer outside"},
      {"hmac data past memory", [&] { Export<Hmac>(340, key, 16, pastEnd, 0x200, data, 0, digest); }, "XcHMAC: buffer outside"},
      {"sha data past memory", [&] { Export<Args3>(336, Alloc(116), pastEnd, 0x200); }, "XcSHAUpdate: buffer outside"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_GUEST_TRAP(k.call(), k.trap);
  }
  EXPECT_TRUE(LogContains("XcRC4Key: key of 257 bytes, longer than the 256 the algorithm takes"));
}

TEST_F(ExportTest, BugCheckLogsAndTraps) {
  EXPECT_GUEST_TRAP((Export<void(uint32_t)>(95, 0xDEAD)), "KeBugCheck");
  // The code is logged as eight hex digits, so 0xDEAD is padded with zeros.
  EXPECT_TRUE(LogContains("KeBugCheck 0000DEAD"));
}

TEST_F(ExportTest, ReturnToFirmwareRelaunchesOnlyIntoRecompiledImages) {
  std::string asked;
  FirmwareHooks hooks;
  // Plays the lookup of recompiled images: it records the path asked for and knows just those
  // ending in other.xbe. The size test comes first because path.size() - 9 would wrap for a
  // shorter path.
  hooks.findRecompiledImage = [&](const std::string& path) -> std::optional<std::string> {
    asked = path;
    if (path.size() >= 9 && path.compare(path.size() - 9, 9, "other.xbe") == 0) return "other";
    return std::nullopt;
  };
  // The exception unwinds out of the export call, so the test carries on where a real relaunch or
  // exit would not come back.
  hooks.relaunch = [](const std::string& image) { throw Left{"relaunch " + image}; };
  hooks.exitProcess = [](int code) { throw Left{"exit " + std::to_string(code)}; };
  SetFirmwareHooks(hooks);
  auto leave = [&](uint32_t reason) -> std::string {
    try {
      Export<void(uint32_t)>(49, reason);
    } catch (const Left& left) {
      return left.how;
    }
    // Reached if neither hook was called, which then shows up as a mismatch in the checks.
    return "returned";
  };
  EXPECT_EQ(leave(2), "exit 0");  // no launch data page yet
  uint32_t page = EnsureLaunchDataPage();
  ASSERT_NE(page, 0u);
  // The exported variable, 0 until now, must hold the address of the new page.
  EXPECT_EQ(memory::Load32(exports::Find(kLaunchDataPageOrdinal)->dataAddress), page);
  memory::WriteGuestCString(page + kLaunchPathOffset, "\\Device\\CdRom0\\other.xbe", kLaunchPathSize);
  // The relaunch hook gets the name returned by the lookup, "other", and not the guest path.
  EXPECT_EQ(leave(2), "relaunch other");
  EXPECT_EQ(asked, "\\Device\\CdRom0\\other.xbe");
  // The page still names other.xbe, so the reason code alone makes the difference.
  EXPECT_EQ(leave(0), "exit 0");  // a halt never relaunches
  memory::WriteGuestCString(page + kLaunchPathOffset, "\\Device\\CdRom0\\unknown.xbe", kLaunchPathSize);
  // The path is set but the lookup finds no image for it, so the process exits as it does without
  // a page.
  EXPECT_EQ(leave(2), "exit 0");
}

TEST_F(ExportTest, SectionsLoadByNameAndKeepTheirDataWhenFreed) {
  uint32_t data = Alloc(64);
  memory::Store32(data, 0xC0FFEE);
  RegisterSection("BINK", data, 64);
  int loads = 0;
  // The loader only counts its calls; the address is compared but its memory is not touched.
  RegisterSection("LATE", 0x2000000, 4096, [&] { ++loads; });
  EXPECT_EQ(LoadSection("BINK"), data);
  EXPECT_EQ(LoadSection("BINK"), data);
  // Each load of the same name adds a reference and returns the same address. The three frees then
  // take the count from 2 to 1, to 0, and leave it there.
  EXPECT_EQ(SectionReferences("BINK"), 2u);
  EXPECT_TRUE(FreeSection("BINK"));
  EXPECT_TRUE(FreeSection("BINK"));
  EXPECT_TRUE(FreeSection("BINK"));  // never below zero
  EXPECT_EQ(SectionReferences("BINK"), 0u);
  // The marker written at the start is still there at zero references: freeing drops the count but
  // doesn't clear the section's memory.
  EXPECT_EQ(memory::Load32(data), 0xC0FFEEu);
  EXPECT_EQ(LoadSection("bink"), 0u);  // names are exact
  EXPECT_FALSE(FreeSection("NONE"));
  EXPECT_EQ(LoadSection("LATE"), 0x2000000u);
  EXPECT_EQ(LoadSection("LATE"), 0x2000000u);
  // The loader ran on the first load; the second found the section loaded already.
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace kernel
