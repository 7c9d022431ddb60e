#pragma once
// The kernel's data exports: the console's kernel publishes some of its variables by
// ordinal as well as its functions, and an image imports them like functions (the import
// thunk then holds the variable's address). We keep every one of them in one block of kernel
// pool memory, filled at boot; the clock-driven ones (tick count, interrupt time, system
// time) are brought up to date by the kernel clock (clock.h) once a millisecond, as the
// console's clock interrupt does.
//
// The records are laid out as the console's kernel lays them out. Where the console's value
// is a property of the machine (keys, disk identity, hardware revisions), we publish a
// fixed, documented value of our own: keys are all zero (no key material is built into the
// program; the title's saved-game signatures are keyed by a setting in our system library),
// and the disk and hardware describe a plain retail console.

#include <cstddef>
#include <cstdint>

#include "host/kernel/firmware.h"

namespace kernel {

// Ordinals of the data exports.
inline constexpr uint32_t kExEventObjectType = 16;
inline constexpr uint32_t kExMutantObjectType = 22;
inline constexpr uint32_t kExSemaphoreObjectType = 30;
inline constexpr uint32_t kExTimerObjectType = 31;
inline constexpr uint32_t kHalDiskCachePartitionCount = 40;
inline constexpr uint32_t kHalDiskModelNumber = 41;
inline constexpr uint32_t kHalDiskSerialNumber = 42;
inline constexpr uint32_t kIoCompletionObjectType = 64;
inline constexpr uint32_t kIoDeviceObjectType = 70;
inline constexpr uint32_t kIoFileObjectType = 71;
inline constexpr uint32_t kKdDebuggerEnabled = 88;
inline constexpr uint32_t kKdDebuggerNotPresent = 89;
inline constexpr uint32_t kMmGlobalData = 102;
inline constexpr uint32_t kKeInterruptTime = 120;
inline constexpr uint32_t kKeSystemTime = 154;
inline constexpr uint32_t kKeTickCount = 156;
inline constexpr uint32_t kKeTimeIncrement = 157;
inline constexpr uint32_t kKiBugCheckData = 162;
inline constexpr uint32_t kObDirectoryObjectType = 240;
inline constexpr uint32_t kObpObjectHandleTable = 245;
inline constexpr uint32_t kObSymbolicLinkObjectType = 249;
inline constexpr uint32_t kPsThreadObjectType = 259;
inline constexpr uint32_t kXboxEEPROMKey = 321;
inline constexpr uint32_t kXboxHardwareInfo = 322;
inline constexpr uint32_t kXboxHDKey = 323;
inline constexpr uint32_t kXboxKrnlVersion = 324;
inline constexpr uint32_t kXboxSignatureKey = 325;
inline constexpr uint32_t kXeImageFileName = 326;
inline constexpr uint32_t kXboxLANKey = 353;
inline constexpr uint32_t kXboxAlternateSignatureKeys = 354;
inline constexpr uint32_t kXePublicKeyData = 355;
inline constexpr uint32_t kHalBootSMCVideoMode = 356;
inline constexpr uint32_t kIdexChannelObject = 357;

// One data export of the console's kernel: its ordinal, name and the bytes we reserve for it.
struct DataExport {
  uint32_t ordinal;
  const char* name;
  uint32_t size;
};

// A time as the kernel publishes it: 64 bits in 100-nanosecond units, written high copy
// first, then the low word, then the second high copy, so that a reader who reads them in
// the other order and finds the two high copies equal has a consistent value.
struct SystemTimeRecord {
  uint32_t lowPart;
  int32_t high1Time;
  int32_t high2Time;
};
static_assert(sizeof(SystemTimeRecord) == 12);

// A counted 8-bit string: length without the terminator, room, address of the text.
struct CountedString {
  uint16_t length;
  uint16_t maximumLength;
  uint32_t buffer;
};
static_assert(sizeof(CountedString) == 8);

struct HardwareInfoRecord {
  uint32_t flags;
  uint8_t gpuRevision;
  uint8_t mcpRevision;
  uint8_t reserved[2];
};
static_assert(sizeof(HardwareInfoRecord) == 8);

struct KernelVersionRecord {
  uint16_t major, minor, build, qfe;
};
static_assert(sizeof(KernelVersionRecord) == 8);

// An object type: the routines the object manager calls for objects of the type (none of
// ours: our objects live on the host) and the pool tag of its objects. Titles use the
// record's address as the type's identity.
struct ObjectTypeRecord {
  uint32_t allocateProcedure, freeProcedure, closeProcedure, deleteProcedure, parseProcedure;
  uint32_t defaultObject;
  uint32_t poolTag;
};
static_assert(sizeof(ObjectTypeRecord) == 28);

// The memory manager's global data: addresses of its variables. Each points at storage of
// its own in the block (zero, except the count of available pages).
struct MmGlobalDataRecord {
  uint32_t retailPfnRegion, systemPteRange, availablePages, allocatedPagesByUsage;
  uint32_t addressSpaceLock, vadRoot, vadHint, vadFreeHint;
};
static_assert(sizeof(MmGlobalDataRecord) == 32);

// The values we publish.
inline constexpr uint32_t kTimeIncrement = 10000;  // 100-ns units per clock tick: 1 ms
inline constexpr uint32_t kDiskCachePartitionCount = 3;
inline constexpr KernelVersionRecord kKernelVersion = {1, 0, 5838, 1};
inline constexpr uint32_t kHardwareFlags = 0;  // retail: no debug kernel, no internal hub
inline constexpr uint8_t kGpuRevision = 0xD3;
inline constexpr uint8_t kMcpRevision = 0xD4;
// The code of the video cable the system controller reported at boot: the high-definition
// cable, which goes with the 720p video flags our system library reports.
inline constexpr uint32_t kBootVideoMode = 1;
inline constexpr char kDiskModelNumber[] = "HALVERN HOST DISK";
inline constexpr char kDiskSerialNumber[] = "0000000000";
// The console's kernel names the image it booted from the disc this way.
inline constexpr char kImageFileName[] = "\\Device\\CdRom0\\default.xbe";
inline constexpr uint32_t kAvailablePages = 64 * 1024 * 1024 / 4096;

// Every data export the console's kernel publishes.
inline constexpr DataExport kDataExports[] = {
    {kExEventObjectType, "ExEventObjectType", sizeof(ObjectTypeRecord)},
    {kExMutantObjectType, "ExMutantObjectType", sizeof(ObjectTypeRecord)},
    {kExSemaphoreObjectType, "ExSemaphoreObjectType", sizeof(ObjectTypeRecord)},
    {kExTimerObjectType, "ExTimerObjectType", sizeof(ObjectTypeRecord)},
    {kHalDiskCachePartitionCount, "HalDiskCachePartitionCount", 4},
    {kHalDiskModelNumber, "HalDiskModelNumber", sizeof(CountedString)},
    {kHalDiskSerialNumber, "HalDiskSerialNumber", sizeof(CountedString)},
    {kIoCompletionObjectType, "IoCompletionObjectType", sizeof(ObjectTypeRecord)},
    {kIoDeviceObjectType, "IoDeviceObjectType", sizeof(ObjectTypeRecord)},
    {kIoFileObjectType, "IoFileObjectType", sizeof(ObjectTypeRecord)},
    {kKdDebuggerEnabled, "KdDebuggerEnabled", 1},
    {kKdDebuggerNotPresent, "KdDebuggerNotPresent", 1},
    {kMmGlobalData, "MmGlobalData", sizeof(MmGlobalDataRecord)},
    {kKeInterruptTime, "KeInterruptTime", sizeof(SystemTimeRecord)},
    {kKeSystemTime, "KeSystemTime", sizeof(SystemTimeRecord)},
    {kKeTickCount, "KeTickCount", 4},
    {kKeTimeIncrement, "KeTimeIncrement", 4},
    {kKiBugCheckData, "KiBugCheckData", 5 * 4},  // the code and four parameters of the last bug check
    {kLaunchDataPageOrdinal, "LaunchDataPage", 4},  // the page's address, 0 for none (firmware.h)
    {kObDirectoryObjectType, "ObDirectoryObjectType", sizeof(ObjectTypeRecord)},
    {kObpObjectHandleTable, "ObpObjectHandleTable", 64},  // our handles live on the host: all zero
    {kObSymbolicLinkObjectType, "ObSymbolicLinkObjectType", sizeof(ObjectTypeRecord)},
    {kPsThreadObjectType, "PsThreadObjectType", sizeof(ObjectTypeRecord)},
    {kXboxEEPROMKey, "XboxEEPROMKey", 16},
    {kXboxHardwareInfo, "XboxHardwareInfo", sizeof(HardwareInfoRecord)},
    {kXboxHDKey, "XboxHDKey", 16},
    {kXboxKrnlVersion, "XboxKrnlVersion", sizeof(KernelVersionRecord)},
    {kXboxSignatureKey, "XboxSignatureKey", 16},
    {kXeImageFileName, "XeImageFileName", sizeof(CountedString)},
    {kXboxLANKey, "XboxLANKey", 16},
    {kXboxAlternateSignatureKeys, "XboxAlternateSignatureKeys", 16 * 16},
    {kXePublicKeyData, "XePublicKeyData", 284},
    {kHalBootSMCVideoMode, "HalBootSMCVideoMode", 4},
    // The disk channel's record of driver routines: all zero (a call through it traps at 0).
    {kIdexChannelObject, "IdexChannelObject", 64},
};

// The console's data export of that ordinal, or null when the ordinal is not one.
const DataExport* FindDataExport(uint32_t ordinal);

// Allocates the block, fills every data export and points the export table at it (boot
// calls it once, after guest memory is reserved and before the image's imports are
// resolved; tests again after they reset guest memory). Also brings the clock-driven
// exports up to date once.
void InitializeDataExports();

// The guest address of a data export (0 before InitializeDataExports or for an ordinal that
// is not one).
uint32_t DataExportAddress(uint32_t ordinal);

// Brings the tick count, interrupt time and system time up to the kernel clock's present
// (the clock thread calls it every tick).
void UpdateClockExports();

}  // namespace kernel
