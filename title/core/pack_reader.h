#pragma once
// The title's disc reader: one file handle, one overlapped read at a time, completion
// through one auto-reset event that the frame loop polls. Whole-pack reads for the pack
// loader share it with a stream that level streaming reads piece by piece; opening a pack
// suspends the stream, and the next stream read reopens the stream file by name.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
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

// Reader globals. The pack counter words (PackReadState and StreamOpen are their first two
// bytes; the stream reset clears each as a whole word) are located; the others are globals
// of the reader whose place in the title's data is not known.
GUEST_DATA(kPackReadCounters, 0x2FDC4C, 4);
GUEST_FIELD(uint8_t, PackReadState, kPackReadCounters, 0);
GUEST_FIELD(uint8_t, StreamOpen, kPackReadCounters, 1);
GUEST_GLOBAL(uint32_t, StreamReopenWord, 0x2FDC58);
GUEST_FIELD(uint8_t, StreamReopen, StreamReopenWord, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, PackFileHandle, 8, 0x200, 0xFFFFFFFFu);  // -1: no file open
GUEST_UNLOCATED_GLOBAL(uint32_t, LastFileSize, 8, 0x204, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, ReadDoneByte, 8, 0x208, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, StreamPosition, 8, 0x20C, 0);
GUEST_UNLOCATED_DATA(kHeldStreamRead, 8, 0x210, 8);  // buffer, length
inline constexpr uint32_t kStreamFileNameSize = 80;
GUEST_UNLOCATED_DATA(kStreamFileName, 8, 0x220, kStreamFileNameSize);
GUEST_UNLOCATED_DATA(kPackReadRecord, 8, 0x270, 28);
inline constexpr uint32_t kPackReadOverlapped = kPackReadRecord + 8;
GUEST_FIELD(uint32_t, PackReadEvent, kPackReadRecord, 24);

// The two path formats of the title's data: for names that begin with '.' or '/', and for
// the others. They stand in for the image's texts: both open the name from the disc's root.
// Each kind of name is opened with flags of its own (overlapped with sequential scan; overlapped
// without buffering).
inline constexpr uint32_t kPackOpenSharedFlags = 0x48000000, kPackOpenUnbufferedFlags = 0x60000000;
GUEST_STAND_IN_TEXT(kPathFormatPlain, 8, 0x2A0, "d:\\%s");
// Found in the image: what OpenPackPath hands sprintf, once for each kind of name, in the branch that
// opens the name with that kind's flags (which branch the code holds first is its compiler's).
GUEST_LOCATE(kPathFormatPlain, 0, guest::CallArgument(0x52BD0, 0x1620E6, 1, 1).Of(2).BesideNumber(kPackOpenSharedFlags));
GUEST_STAND_IN_TEXT(kPathFormatDisc, 8, 0x2B0, "d:\\%s");
GUEST_LOCATE(kPathFormatDisc, 0, guest::CallArgument(0x52BD0, 0x1620E6, 1, 1).Of(2).BesideNumber(kPackOpenUnbufferedFlags));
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

inline uint32_t RoundToSector(uint32_t n) { return (n + kSectorSize - 1) & ~(kSectorSize - 1); }

// The loading display's tick; force 1 with a name is the read-error screen, which never returns.
inline constexpr guest::Entry<0x1FC62, guest::Cdecl, void(uint32_t force, uint32_t name)> kLoadingDisplayTick;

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
