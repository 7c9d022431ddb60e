/*
 * Checks the kernel's exported variables by reading them back from guest memory at the addresses
 * the export table gives. The fixture resets the allocators and initialises the exports before
 * each test, and its two helpers decode counted strings and split 64-bit times. Two tests look at
 * the table itself and at values that hold still. The third moves the time exports, first with a
 * direct update and then with the clock thread, and compares them with the host's clock functions.
 */
#include "host/kernel/data_exports.h"

#include <chrono>
#include <set>
#include <thread>

#include "host/kernel/allocators.h"
#include "host/kernel/clock.h"
#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"

namespace kernel {
namespace {

using namespace std::chrono_literals;

class DataExportTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    memory::ResetAllocatorsForTests();
    InitializeDataExports();
  }
  // The clock thread writes into the exports, so it is stopped before the allocators under them
  // are reset.
  void TearDown() override {
    StopClockForTests();
    memory::ResetAllocatorsForTests();
    GuestTest::TearDown();
  }
  std::string Text(uint32_t ordinal) {
    CountedString s = memory::Ref<CountedString>(DataExportAddress(ordinal));
    // The maximum length counts the terminating NUL as well: the 26 characters of the image path
    // give a length of 26 and a maximum of 27.
    EXPECT_EQ(s.maximumLength, s.length + 1u);
    return memory::ReadGuestCString(s.buffer, s.maximumLength);
  }
  uint64_t Time(uint32_t ordinal) {
    SystemTimeRecord t = memory::Ref<SystemTimeRecord>(DataExportAddress(ordinal));
    // The high half is stored twice, and the copies agree unless the record was caught in the
    // middle of an update.
    EXPECT_EQ(t.high1Time, t.high2Time);
    // Going through uint32_t zero-extends the high half, so a set top bit can't spread when it is
    // widened.
    return uint64_t(uint32_t(t.high1Time)) << 32 | t.lowPart;
  }
};

TEST_F(DataExportTest, EveryDataExportHasDistinctStorageInTheExportTable) {
  std::set<uint32_t> seen;
  for (const DataExport& d : kDataExports) {
    const exports::Export* e = exports::Find(d.ordinal);
    ASSERT_NE(e, nullptr) << d.name;
    EXPECT_NE(e->dataAddress, 0u) << d.name;
    EXPECT_EQ(e->dataAddress, DataExportAddress(d.ordinal)) << d.name;
    // insert reports false for an address already in the set, so two exports sharing storage fail
    // here.
    EXPECT_TRUE(seen.insert(e->dataAddress).second) << d.name;
    EXPECT_EQ(FindDataExport(d.ordinal), &d);
  }
  EXPECT_EQ(FindDataExport(49), nullptr) << "a function export";
  EXPECT_EQ(DataExportAddress(49), 0u);
}

TEST_F(DataExportTest, FixedValues) {
  struct Case {
    uint32_t ordinal;
    uint32_t word;
  } words[] = {
      {kKeTimeIncrement, 10000},  // one tick is one millisecond
      {kHalDiskCachePartitionCount, 3},
      {kHalBootSMCVideoMode, kBootVideoMode},
      {kLaunchDataPageOrdinal, 0},  // no page until a launch
      {kXboxSignatureKey, 0},
  };
  for (const Case& k : words)
    EXPECT_EQ(memory::Load32(DataExportAddress(k.ordinal)), k.word) << FindDataExport(k.ordinal)->name;
  EXPECT_EQ(memory::Load8(DataExportAddress(kKdDebuggerEnabled)), 0);
  EXPECT_EQ(memory::Load8(DataExportAddress(kKdDebuggerNotPresent)), 1);
  EXPECT_EQ(Text(kXeImageFileName), "\\Device\\CdRom0\\default.xbe");
  EXPECT_EQ(Text(kHalDiskModelNumber), kDiskModelNumber);
  EXPECT_EQ(Text(kHalDiskSerialNumber), kDiskSerialNumber);
  KernelVersionRecord v = memory::Ref<KernelVersionRecord>(DataExportAddress(kXboxKrnlVersion));
  EXPECT_EQ(v.major, 1);
  EXPECT_EQ(v.build, kKernelVersion.build);
  EXPECT_EQ(memory::Ref<ObjectTypeRecord>(DataExportAddress(kExEventObjectType)).poolTag, 0x6E657645u);  // "Even"
  MmGlobalDataRecord mm = memory::Ref<MmGlobalDataRecord>(DataExportAddress(kMmGlobalData));
  // The record holds guest addresses of the counters, not the counters, hence the second load.
  EXPECT_EQ(memory::Load32(mm.availablePages), 16384u);  // 64 MiB in 4 KiB pages
  EXPECT_EQ(memory::Load32(mm.vadRoot), 0u);
  for (uint32_t i = 0; i < 16 * 16; ++i)
    ASSERT_EQ(memory::Load8(DataExportAddress(kXboxAlternateSignatureKeys) + i), 0) << "no key material";
}

TEST_F(DataExportTest, ClockDrivenExportsFollowTheKernelClock) {
  // The host clock is sampled before the update and again in the checks after it, so the exported
  // values must fall between the two readings.
  const uint64_t ticks0 = ClockTicks();
  const uint64_t system0 = SystemTime();
  UpdateClockExports();
  const uint32_t tick = memory::LoadRelaxed32(DataExportAddress(kKeTickCount));
  EXPECT_GE(tick, uint32_t(ticks0));
  EXPECT_LE(tick, TickCount());
  EXPECT_EQ(Time(kKeInterruptTime), uint64_t(tick) * 10000) << "whole ticks of 100-ns units";
  EXPECT_GE(Time(kKeSystemTime), system0);
  EXPECT_LE(Time(kKeSystemTime), SystemTime());

  // The thread ticks every millisecond: over 50 ms the count moves on by about 50. A loaded
  // machine (or Wine's scheduler) may hold the clock thread back for a while, so it is given
  // up to two seconds to get there and to catch up with the clock; a thread that stops
  // ticking never does.
  StartClock();
  EXPECT_TRUE(ClockRunning());
  std::this_thread::sleep_for(5ms);
  const auto exported = [] { return memory::LoadRelaxed32(DataExportAddress(kKeTickCount)); };
  const uint32_t before = exported();
  std::this_thread::sleep_for(50ms);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  uint32_t after = exported();
  // Waits for both progress and a small lag. The unsigned difference stays right if the count
  // wraps past 2^32.
  while ((after - before < 40u || after + 100 < TickCount()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    after = exported();
  }
  EXPECT_GE(after - before, 40u);
  EXPECT_LE(after, TickCount());
  EXPECT_GE(after + 100, TickCount()) << "no tick lags far behind";
  StopClockForTests();
  EXPECT_FALSE(ClockRunning());
  // Read after the stop, so any later change would mean that a tick still got through.
  const uint32_t stopped = memory::LoadRelaxed32(DataExportAddress(kKeTickCount));
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(memory::LoadRelaxed32(DataExportAddress(kKeTickCount)), stopped);
}

}  // namespace
}  // namespace kernel
