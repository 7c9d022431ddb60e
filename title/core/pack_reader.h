#pragma once
// The title's disc reader: one file handle, one overlapped read at a time, completion
// through one auto-reset event that the frame loop polls. Whole-pack reads for the pack
// loader share it with a stream that level streaming reads piece by piece; opening a pack
// suspends the stream, and the next stream read reopens the stream file by name.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/libs/entries.h"

namespace core {

// The reader's read record: handle, length, then the system's OVERLAPPED record.
struct PackReadRecord {
  uint32_t handle;        // +0
  uint32_t length;        // +4
  uint32_t internal[2];   // +8   the system's words
  uint32_t offset;        // +16  OVERLAPPED +8
  uint32_t offsetHigh;    // +20  never written
  uint32_t event;         // +24  OVERLAPPED +16: PackReadEvent
};
static_assert(sizeof(PackReadRecord) == 28 && offsetof(PackReadRecord, event) == 24);

enum PackReadStates : uint8_t { kReadIdle = 0, kReadHeld = 1, kReadInFlight = 2 };

// Reader globals. PackReadState and StreamOpen sit at 0x2FDC4C/0x2FDC4D and the word the
// stream reset clears with them at 0x2FDC58; the other words of the block between the pack
// table's count (0x2FDC34) and the pack flag byte (0x2FDC64) are placed around them, and
// the larger buffers in the free stretch behind the link-node pool.
inline constexpr guest::Global<uint32_t, 0x2FDC40> PackFileHandle;
inline constexpr guest::Global<uint32_t, 0x2FDC44> LastFileSize;
inline constexpr guest::Global<uint32_t, 0x2FDC48> ReadDoneByte;
inline constexpr guest::Global<uint8_t, 0x2FDC4C> PackReadState;
inline constexpr guest::Global<uint8_t, 0x2FDC4D> StreamOpen;
inline constexpr guest::Global<int32_t, 0x2FDC50> StreamPosition;
inline constexpr guest::Global<uint8_t, 0x2FDC58> StreamReopen;
inline constexpr uint32_t kHeldStreamRead = 0x2FDC5C;  // buffer, length
inline constexpr uint32_t kStreamFileName = 0x2FCFC0;  // 80 bytes
inline constexpr uint32_t kStreamFileNameSize = 80;
inline constexpr uint32_t kPackReadRecord = 0x2FD010;
inline constexpr uint32_t kPackReadOverlapped = kPackReadRecord + 8;
inline constexpr guest::Global<uint32_t, kPackReadRecord + 24> PackReadEvent;

// The two path formats of the title's data: for names that begin with '.' or '/', and for
// the others.
inline constexpr uint32_t kPathFormatPlain = 0x1D0050;    // placeholder: not located in the image yet
inline constexpr uint32_t kPathFormatDisc = 0x1D0060;     // placeholder: not located in the image yet
inline constexpr uint32_t kPathBufferSize = 80;

// The system library's routines the reader calls (stdcall).
inline constexpr uint32_t kCreateFileAt = libs::kCreateFileAt;
inline constexpr uint32_t kGetFileSizeAt = libs::kGetFileSizeAt;
inline constexpr uint32_t kReadFileExAt = libs::kReadFileExAt;
inline constexpr uint32_t kWaitForSingleObjectExAt = libs::kWaitForSingleObjectExAt;
inline constexpr uint32_t kCreateEventAt = libs::kCreateEventAt;
inline constexpr uint32_t kCloseHandleAt = libs::kCloseHandleAt;
inline constexpr uint32_t kGetLastErrorAt = libs::kGetLastErrorAt;
inline constexpr uint32_t kGlobalMemoryStatusAt = libs::kGlobalMemoryStatusAt;

inline constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kErrorIoPending = 997;
inline constexpr uint32_t kSectorSize = 2048;

void InitPackReader(X86Context& c);
uint32_t OpenPackPath(X86Context& c, uint32_t name);
uint32_t OpenPackFile(X86Context& c, uint32_t name, uint32_t offsetWord, uint32_t sizeWord);
void StartPackRead(X86Context& c, uint32_t name, uint32_t buffer, uint32_t done, uint32_t length, uint32_t offset);
void ReadPackFile(X86Context& c, uint32_t name, uint32_t buffer, uint32_t length, uint32_t offset);
void WaitForPackRead(X86Context& c, uint32_t wait);
uint32_t OpenStreamFile(X86Context& c, uint32_t name, int32_t start);
void IssueStreamRead(X86Context& c, uint32_t buffer, uint32_t done, uint32_t length);
void SuspendStream(X86Context& c);
uint32_t ResetStream();
void CloseStreams(X86Context& c);
uint32_t IsPackReadActive();
int32_t GetPackReadState();

}  // namespace core
