// The system library's clocks, memory calls, sections and the launch of another image.
#include <thread>

#include "host/kernel/allocators.h"
#include "host/kernel/firmware.h"
#include "host/kernel/sections.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/libs/xapi_errors.h"
#include "title/libs/xapi_launch.h"
#include "title/libs/xapi_memory.h"
#include "title/libs/xapi_time.h"
#include "title/libs/test_routines.h"

namespace xapi {
namespace {

using guest::Stdcall;

// Scratch guest entries for the calls under test. Each needs a number of its own, because a
// routine is installed by address and a shared number would replace the earlier one.
constexpr uint32_t kQueryCounterAt = testing_libs::TestRoutine(0x100);
constexpr uint32_t kQueryFrequencyAt = testing_libs::TestRoutine(0x101);
constexpr uint32_t kFileTimeToSystemTimeAt = testing_libs::TestRoutine(0x102);
constexpr uint32_t kMemoryStatusAt = testing_libs::TestRoutine(0x103);
constexpr uint32_t kPhysicalAt = testing_libs::TestRoutine(0x104);
constexpr uint32_t kLoadSectionAt = testing_libs::TestRoutine(0x105);
constexpr uint32_t kFreeSectionAt = testing_libs::TestRoutine(0x106);

// Starts each test with fresh allocators and sections and with the calls installed at their
// scratch entries, so that allocations or section names from one test cannot show up in the next.
class SystemTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    memory::ResetAllocatorsForTests();
    kernel::ResetSectionsForTests();
    kernel::InitializeDataExports();
    InstallRaw(kQueryCounterAt, guest::Thunk<&QueryPerformanceCounter, Stdcall>);
    InstallRaw(kQueryFrequencyAt, guest::Thunk<&QueryPerformanceFrequency, Stdcall>);
    InstallRaw(kFileTimeToSystemTimeAt, guest::Thunk<&FileTimeToSystemTime, Stdcall>);
    InstallRaw(kMemoryStatusAt, guest::Thunk<&GlobalMemoryStatus, Stdcall>);
    InstallRaw(kPhysicalAt, guest::Thunk<&AllocatePhysicalMemory, Stdcall>);
    InstallRaw(kLoadSectionAt, guest::Thunk<&LoadSection, Stdcall>);
    InstallRaw(kFreeSectionAt, guest::Thunk<&FreeSection, Stdcall>);
  }
  void TearDown() override {
    // The launch test installs hooks that refer to its local variables, so they must be gone
    // before another test can trigger them.
    kernel::SetFirmwareHooks({});
    memory::ResetAllocatorsForTests();
    GuestTest::TearDown();
  }
};

TEST_F(SystemTest, CounterAndFrequency) {
  uint32_t value = Alloc(8);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kQueryFrequencyAt, value)), 1u);
  // The counter runs at 733333333 ticks a second. Ten milliseconds are therefore 7333333 whole
  // ticks, the least that the sleep below must add.
  EXPECT_EQ(memory::Load64(value), 733333333u);
  Call<Stdcall, uint32_t(uint32_t)>(kQueryCounterAt, value);
  uint64_t first = memory::Load64(value);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Call<Stdcall, uint32_t(uint32_t)>(kQueryCounterAt, value);
  EXPECT_GE(memory::Load64(value) - first, 7333333u);
  // Under stdcall the callee removes its arguments; a wrong argument count in a binding would
  // leave the stack pointer off its starting value.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SystemTest, CalendarTimes) {
  uint32_t fileTime = Alloc(8), record = Alloc(16);
  memory::Store64(fileTime, 125962993234567890ull);  // 2000-02-29 12:02:03.456, a Tuesday
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kFileTimeToSystemTimeAt, fileTime, record)), 1u);
  // Eight 16-bit fields: year, month, day of the week counted from Sunday as 0, day, hour, minute,
  // second and millisecond. Tuesday is thus the second 2.
  const uint16_t expected[8] = {2000, 2, 2, 29, 12, 2, 3, 456};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(memory::Load16(record + 2 * i), expected[i]) << i;
  // With the top bit set the time is negative as a signed number, and the conversion has to refuse
  // it with 0.
  memory::Store64(fileTime, 0x8000000000000000ull);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kFileTimeToSystemTimeAt, fileTime, record)), 0u);
  // Called directly on the host side, reusing the record; the year is a lower bound so that the
  // test holds as the clock moves on.
  GetSystemTime(record);
  EXPECT_GE(memory::Load16(record), 2024u);
  EXPECT_LE(memory::Load16(record + 2), 12u);
}

TEST_F(SystemTest, MemoryStatusFollowsPhysicalAllocations) {
  uint32_t status = Alloc(32);
  Call<Stdcall, void(uint32_t)>(kMemoryStatusAt, status);
  // The record begins with its own length. The total is read at offset 8 and the available memory
  // at offset 12.
  EXPECT_EQ(memory::Load32(status), 32u);
  EXPECT_EQ(memory::Load32(status + 8), kTotalPhysicalMemory);
  uint32_t before = memory::Load32(status + 12);
  // Asks for 1 MiB at any address, with no alignment given and read-write protection. The block
  // must still start on a 4096-byte page.
  uint32_t block = Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kPhysicalAt, 0x100000,
                                                                                 0xFFFFFFFF, 0, 4);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(block % 4096, 0u);
  EXPECT_GE(block, memory::kContiguousBase);
  Call<Stdcall, void(uint32_t)>(kMemoryStatusAt, status);
  // The available figure has to fall by exactly the block's size, with no overhead counted.
  EXPECT_EQ(before - memory::Load32(status + 12), 0x100000u);
  // 0x8000000 bytes are 128 MiB, a request that must fail with 0 and an error instead of a partial
  // block.
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kPhysicalAt, 0x8000000, 0xFFFFFFFF, 0, 4)),
            0u);
  EXPECT_EQ(GetLastError(), kErrorNotEnoughMemory);
}

TEST_F(SystemTest, SectionsByNameNeverLoseTheirData) {
  uint32_t data = Alloc(16);
  memory::Store32(data, 0xB1CB1C);
  kernel::RegisterSection("BINKDATA", data, 16);
  uint32_t name = AllocString("BINKDATA");
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kLoadSectionAt, name)), data);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kFreeSectionAt, name)), 1u);
  // The section was loaded once but is freed twice. Both calls report success, and the marker word
  // must survive even when the frees outnumber the loads.
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kFreeSectionAt, name)), 1u);
  EXPECT_EQ(memory::Load32(data), 0xB1CB1Cu);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kLoadSectionAt, AllocString("NOPE"))), 0u);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// Thrown by the hooks in place of ending the process, so the test regains control and learns which
// image was asked for.
struct Relaunched {
  std::string image;
};

TEST_F(SystemTest, LaunchingAnImageFillsTheLaunchPageAndRelaunches) {
  std::string askedPath;
  kernel::FirmwareHooks hooks;
  // Stands in for the search for an image: it notes the path it was given and answers with a fixed
  // name, which the relaunch hook should then receive.
  hooks.findRecompiledImage = [&](const std::string& path) -> std::optional<std::string> {
    askedPath = path;
    return std::string("second");
  };
  hooks.relaunch = [](const std::string& image) { throw Relaunched{image}; };
  // An exit instead of a relaunch throws a different name, so the comparison below fails rather
  // than the test process ending.
  hooks.exitProcess = [](int) { throw Relaunched{"(exit)"}; };
  kernel::SetFirmwareHooks(hooks);
  uint32_t data = Alloc(3072);
  memory::Store32(data, 0x600D);
  // 3068 is the last word of the 3072-byte block. Marking both ends shows that the launch data is
  // copied in full.
  memory::Store32(data + 3068, 0xE4D);
  std::string image;
  try {
    Call<Stdcall, uint32_t(uint32_t, uint32_t)>(libs::kLaunchNewImageAddress, AllocString("D:\\second.xbe"), data);
  } catch (const Relaunched& r) {
    image = r.image;
  }
  // If no hook is reached, nothing is thrown and the name stays empty, which fails here too.
  EXPECT_EQ(image, "second");
  EXPECT_EQ(askedPath, "D:\\second.xbe");
  uint32_t page = kernel::LaunchDataPage();
  ASSERT_NE(page, 0u);
  EXPECT_EQ(memory::Load32(page + kernel::kLaunchTypeOffset), kLaunchTypeTitle);
  EXPECT_EQ(memory::Load32(page + kernel::kLaunchDataOffset), 0x600Du);
  EXPECT_EQ(memory::Load32(page + kernel::kLaunchDataOffset + 3068), 0xE4Du);
}

// The console as the title sees it: English, and wide-screen and progressive modes up to
// 720p (flags 0x01 wide screen, 0x02 720p, 0x04 1080i, 0x08 480p).
TEST_F(SystemTest, ConsoleLanguageAndVideoModes) {
  EXPECT_EQ((Call<Stdcall, uint32_t()>(libs::kGetLanguageAt)), 1u);
  const uint32_t flags = Call<Stdcall, uint32_t()>(libs::kGetVideoFlagsAt);
  // Each flag is tested by itself, so further bits in the result do not disturb the test.
  EXPECT_EQ(flags & 0x01, 0x01u);
  EXPECT_EQ(flags & 0x02, 0x02u);
  EXPECT_EQ(flags & 0x08, 0x08u);
  EXPECT_EQ(flags & 0x04, 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace xapi
