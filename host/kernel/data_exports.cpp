/*
 * Lays out the kernel's published variables in one block of guest memory, fills them and keeps the
 * time values current. InitializeDataExports records each variable's guest address in g_addresses
 * and in the export table, and later lookups and clock updates go through the former. The
 * addresses are atomic because the clock thread reads them too. Address 0 stands for an export
 * that has no storage, and the clock updates skip it.
 */
#include "host/kernel/data_exports.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "host/kernel/allocators.h"
#include "host/kernel/clock.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"

namespace kernel {
namespace {

constexpr size_t kCount = std::size(kDataExports);

// Where each export of kDataExports lies, in the same order (0 before the block is made).
std::atomic<uint32_t> g_addresses[kCount];

// Returns kCount when the ordinal is not in the table, so callers must test the result before
// indexing.
size_t IndexOf(uint32_t ordinal) {
  for (size_t i = 0; i < kCount; ++i)
    if (kDataExports[i].ordinal == ordinal) return i;
  return kCount;
}

// Rounds up to a multiple of 16: a 1-byte flag takes 16 bytes of the block and a 28-byte object
// type takes 32.
constexpr uint32_t Align(uint32_t n) { return (n + 15) & ~15u; }

// Pool tags of the object types, four characters read as a little-endian word.
constexpr uint32_t Tag(const char (&t)[5]) {
  // The array bound of 5 admits exactly four characters and the terminator, which is dropped.
  // "Even" gives 0x6E657645.
  return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
         uint32_t(uint8_t(t[3])) << 24;
}
struct TypeTag {
  uint32_t ordinal, tag;
};
constexpr TypeTag kTypeTags[] = {
    {kExEventObjectType, Tag("Even")},     {kExMutantObjectType, Tag("Muta")},
    {kExSemaphoreObjectType, Tag("Sema")}, {kExTimerObjectType, Tag("Time")},
    {kIoCompletionObjectType, Tag("Comp")}, {kIoDeviceObjectType, Tag("Devi")},
    {kIoFileObjectType, Tag("File")},      {kObDirectoryObjectType, Tag("Dire")},
    {kObSymbolicLinkObjectType, Tag("Symb")}, {kPsThreadObjectType, Tag("Thre")},
};

// The 64-bit time halves in the order a reader relies on (see SystemTimeRecord).
void StoreTime(uint32_t at, uint64_t value) {
  if (!at) return;
  // Suppose the time passes from 0x1FFFFFFFF to 0x200000000. A reader going from high1Time to
  // lowPart to high2Time that catches the old high1Time with the new low word then finds 1 against
  // 2 and knows to read again.
  memory::StoreRelaxed32(at + offsetof(SystemTimeRecord, high2Time), uint32_t(value >> 32));
  memory::StoreRelease32(at + offsetof(SystemTimeRecord, lowPart), uint32_t(value));
  memory::StoreRelease32(at + offsetof(SystemTimeRecord, high1Time), uint32_t(value >> 32));
}

}  // namespace

const DataExport* FindDataExport(uint32_t ordinal) {
  size_t i = IndexOf(ordinal);
  return i < kCount ? &kDataExports[i] : nullptr;
}

uint32_t DataExportAddress(uint32_t ordinal) {
  size_t i = IndexOf(ordinal);
  return i < kCount ? g_addresses[i].load() : 0;
}

void InitializeDataExports() {
  // One block: the exports, then the texts and variables they point at.
  uint32_t size = 0;
  uint32_t offsets[kCount];
  for (size_t i = 0; i < kCount; ++i) {
    offsets[i] = size;
    size += Align(kDataExports[i].size);
  }
  // The array's size includes its terminator: the model number's 17 characters need 18 bytes,
  // rounded up to 32.
  const uint32_t modelAt = size;
  size += Align(sizeof kDiskModelNumber);
  const uint32_t serialAt = size;
  size += Align(sizeof kDiskSerialNumber);
  const uint32_t imageNameAt = size;
  size += Align(sizeof kImageFileName);
  const uint32_t mmVariablesAt = size;  // eight words the memory manager's record points at
  size += Align(8 * 4);

  const uint32_t block = memory::AllocatePool(size);
  if (!block) {
    log::Print(log::kError, "boot: no guest memory for the kernel's data exports");
    // Clears both tables, so that addresses from an earlier call do not linger after guest memory
    // has been reset.
    for (size_t i = 0; i < kCount; ++i) {
      g_addresses[i].store(0);
      exports::SetDataAddress(kDataExports[i].ordinal, 0);
    }
    SetLaunchDataPageWord(0);
    return;
  }
  // Must come before the filling below, which finds every record through DataExportAddress.
  for (size_t i = 0; i < kCount; ++i) {
    g_addresses[i].store(block + offsets[i]);
    exports::SetDataAddress(kDataExports[i].ordinal, block + offsets[i]);
  }
  auto at = [](uint32_t ordinal) { return DataExportAddress(ordinal); };
  // Writes the characters into the block and then the counted string that points at them. The view
  // stops before the terminator, so the 10-digit serial number gets length 10 and maximumLength
  // 11.
  auto text = [&](uint32_t ordinal, uint32_t where, std::string_view value) {
    memory::CopyToGuest(block + where, value.data(), value.size());  // the block is zero: terminated
    memory::Ref<CountedString>(at(ordinal)) = {uint16_t(value.size()), uint16_t(value.size() + 1),
                                               block + where};
  };

  for (const TypeTag& t : kTypeTags) memory::Ref<ObjectTypeRecord>(at(t.ordinal)).poolTag = t.tag;
  memory::Store32(at(kHalDiskCachePartitionCount), kDiskCachePartitionCount);
  text(kHalDiskModelNumber, modelAt, kDiskModelNumber);
  text(kHalDiskSerialNumber, serialAt, kDiskSerialNumber);
  text(kXeImageFileName, imageNameAt, kImageFileName);
  memory::Store8(at(kKdDebuggerEnabled), 0);
  memory::Store8(at(kKdDebuggerNotPresent), 1);
  MmGlobalDataRecord mm;
  // Lists the fields in record order, so each gets the word of the same index; availablePages, at
  // index 2, points 8 bytes past mmVariablesAt. All eight are set here because mm starts
  // uninitialised.
  uint32_t* slots[] = {&mm.retailPfnRegion, &mm.systemPteRange, &mm.availablePages, &mm.allocatedPagesByUsage,
                       &mm.addressSpaceLock, &mm.vadRoot,        &mm.vadHint,       &mm.vadFreeHint};
  for (size_t i = 0; i < std::size(slots); ++i) *slots[i] = block + mmVariablesAt + 4 * uint32_t(i);
  memory::Ref<MmGlobalDataRecord>(at(kMmGlobalData)) = mm;
  // mm.availablePages now holds a guest address, so this stores the count in the variable and
  // leaves the record alone.
  memory::Store32(mm.availablePages, kAvailablePages);
  memory::Store32(at(kKeTimeIncrement), kTimeIncrement);
  memory::Ref<HardwareInfoRecord>(at(kXboxHardwareInfo)) = {kHardwareFlags, kGpuRevision, kMcpRevision, {0, 0}};
  memory::Ref<KernelVersionRecord>(at(kXboxKrnlVersion)) = kKernelVersion;
  memory::Store32(at(kHalBootSMCVideoMode), kBootVideoMode);
  SetLaunchDataPageWord(at(kLaunchDataPageOrdinal));  // no page until a launch or a carried-over one
  // Gives the time exports real values even before the clock thread has started.
  UpdateClockExports();
}

void UpdateClockExports() {
  // Read once, so that interrupt time and tick count describe the same tick: at tick 5 they are
  // 50000 and 5. The tick count keeps only the low 32 bits, while the interrupt time goes on in
  // 64.
  const uint64_t ticks = ClockTicks();
  StoreTime(DataExportAddress(kKeInterruptTime), ticks * kTimeIncrement);
  StoreTime(DataExportAddress(kKeSystemTime), SystemTime());
  if (uint32_t at = DataExportAddress(kKeTickCount)) memory::StoreRelaxed32(at, uint32_t(ticks));
}

}  // namespace kernel
