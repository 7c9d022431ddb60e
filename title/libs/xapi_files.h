#pragma once
// Our own layer of the system library's file calls, over the kernel file system
// (host/shell/files.h). The title calls them with the stdcall convention and 8-bit paths;
// they answer as the system library does: handles (0xFFFFFFFF on failure), BOOLs and the
// calling thread's last error.
//
// Their entries in the title's system library are not known yet: each stands at an
// unlocated entry (title/libs/entries.h).
//
// Do not include <windows.h> together with this header: it defines CreateFile, CopyFile,
// ReadFileEx and the others as macros.

#include <cstdint>
#include <string>

#include "host/runtime/bind.h"
#include "title/libs/xapi_errors.h"

namespace xapi {

inline constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;

// Access, share and flag values the title passes.
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kFlagOverlapped = 0x40000000;
inline constexpr uint32_t kFlagNoBuffering = 0x20000000;
inline constexpr uint32_t kFlagSequentialScan = 0x08000000;
inline constexpr uint32_t kAttributeNormal = 0x80;

// The system's asynchronous-read record.
struct Overlapped {
  uint32_t internal;      // +0  status of the finished read
  uint32_t internalHigh;  // +4  bytes transferred
  uint32_t offset;        // +8  file offset, low word
  uint32_t offsetHigh;    // +12 file offset, high word
  uint32_t event;         // +16 event handle, signalled when the read ends
};
static_assert(sizeof(Overlapped) == 20);

uint32_t CreateFile(uint32_t name, uint32_t access, uint32_t shareMode, uint32_t security,
                    uint32_t disposition, uint32_t flags, uint32_t templateFile);
uint32_t ReadFile(uint32_t file, uint32_t buffer, uint32_t count, uint32_t countRead,
                  Ptr<Overlapped> overlapped);
uint32_t WriteFile(uint32_t file, uint32_t buffer, uint32_t count, uint32_t countWritten,
                   Ptr<Overlapped> overlapped);
uint32_t SetFilePointer(uint32_t file, int32_t distance, uint32_t distanceHigh, uint32_t method);
uint32_t GetFileSize(uint32_t file, uint32_t sizeHigh);
uint32_t ReadFileEx(uint32_t file, uint32_t buffer, uint32_t count, Ptr<Overlapped> overlapped,
                    uint32_t completionRoutine);
uint32_t CopyFile(uint32_t existingName, uint32_t newName, uint32_t failIfExists);
uint32_t GetDiskFreeSpaceEx(uint32_t directory, uint32_t freeToCaller, uint32_t totalBytes,
                            uint32_t totalFree);

// The longest 8-bit path read from guest memory; longer ones are refused as not found.
inline constexpr size_t kMaxPathRead = 1025;
// Guest buffers move through host buffers of this size at most.
inline constexpr uint32_t kGuestChunk = 1 << 20;

// Helpers of the file and save routines: the 8-bit path at a guest address (kMaxPathRead
// bytes at most), and a failure that sets the calling thread's last error and answers result.
std::string GuestPath(uint32_t address);
uint32_t Fail(uint32_t error, uint32_t result = 0);
// Free and total bytes reported at most: the title counts 16 KiB blocks in a signed
// 32-bit value, which this keeps positive however large the host disk is.
inline constexpr uint64_t kMaxReportedDiskBytes = (uint64_t(1) << 45) - 1;

}  // namespace xapi
