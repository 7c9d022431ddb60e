/*
 * Reads whole packs and pieces of a stream through one shared file handle and one shared read
 * record, so two reads must not overlap. A pack request suspends the stream, opens the file, fills
 * the record and issues ReadFileEx; a stream read skips the suspending and goes on from the saved
 * position. Either way the state stays in flight until a poll of WaitForPackRead sees the end,
 * sets the caller's done byte and returns the state to idle. InitPackReader has to run first,
 * because the polls wait on the event it creates.
 */
#include "title/core/pack_reader.h"

#include <string>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/guest_text.h"
#include "title/core/packs.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Stdcall;

// ReadFileEx's completion routine: (error, bytes, overlapped record).
constexpr guest::EntryAddress<0xEFF60, guest::Stdcall, void(uint32_t error, uint32_t bytes, uint32_t overlapped)>
    kEmptyCompletionRoutine;

constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kOpenExisting = 3;

// Everything from the third word on is the OVERLAPPED record handed to ReadFileEx, so the offset
// has to be stored before the read is issued.
PackReadRecord& Record() { return memory::Ref<PackReadRecord>(kPackReadRecord); }

// The read-error screen: it draws the title's message for ever and never comes back.
void ReadErrorScreen(X86Context& c, uint32_t name) { kLoadingDisplayTick(c, 1, name); }

// A read the system refused: anything but "pending" ends on the read-error screen.
void CheckReadStarted(X86Context& c, uint32_t started, uint32_t name) {
  if (started != 0) return;
  // A last error of zero passes as well as 997 (pending); another code, such as 5, reaches the
  // screen.
  if (xapi::kGetLastError(c) == 0) return;
  if (xapi::kGetLastError(c) != kErrorIoPending) ReadErrorScreen(c, name);
}

}  // namespace

void InitPackReader(X86Context& c) {
  PackReadEvent = xapi::kCreateEvent(c, 0, 0, 0, 0);
  PackAllocatorHooks = 0;
}
GUEST_ROUTINE(0x53358, InitPackReader, guest::Cdecl);

// Returns the new handle, or -1 on failure. The old file is closed before the new one is tried, so
// after a failure no file is open.
uint32_t OpenPackPath(X86Context& c, uint32_t name) {
  if (PackFileHandle != kInvalidHandle) {
    xapi::kCloseHandleRoutine(c, PackFileHandle);
    PackFileHandle = kInvalidHandle;
  }
  const uint8_t first = memory::Load8(name);
  // The first character picks the format, the sharing mode and the flags together: "./local.pak"
  // opens shared and buffered, "level1.pak" unshared and unbuffered.
  const bool plain = first == '.' || first == '/';
  const std::string path = FormatGuest(plain ? kPathFormatPlain : kPathFormatDisc, {name});
  // The path lives in an 80-byte buffer; a longer one would name some other file once cut,
  // so it is refused like a file that cannot be opened.
  if (path.size() >= kPathBufferSize) {
    log::Print(log::kError, "files: pack path too long (%zu characters): %.80s...", path.size(), path.c_str());
    return kInvalidHandle;
  }
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kPathBufferSize);
  memory::WriteGuestCString(buffer, path, kPathBufferSize);
  const uint32_t handle = xapi::kCreateFileRoutine(c, buffer, kGenericRead, plain ? 3 : 0, 0, kOpenExisting,
                                      plain ? kPackOpenSharedFlags : kPackOpenUnbufferedFlags, 0);
  // A failed open keeps the size of the file before it, so LastFileSize counts only after a
  // success.
  if (handle != kInvalidHandle) LastFileSize = xapi::kGetFileSizeRoutine(c, handle, 0);
  // A path the program's stand-in for its format made may name no file of the disc: a stop on the
  // name says so.
  if (handle == kInvalidHandle)
    guest::NoteNameBuilt(memory::ReadGuestCString(name, kPathBufferSize), path, {plain ? kPathFormatPlain : kPathFormatDisc});
  PackFileHandle = handle;
  return handle;
}
GUEST_ROUTINE(0x52BD0, OpenPackPath, guest::Regs<guest::Reg::Ecx>);

uint32_t OpenPackFile(X86Context& c, uint32_t name, uint32_t offsetWord, uint32_t sizeWord) {
  // The open below closes the shared handle, so a stream read still using it has to end first.
  SuspendStream(c);
  if (OpenPackPath(c, name) == kInvalidHandle) return 0;
  if (sizeWord) memory::Store32(sizeWord, LastFileSize);
  if (offsetWord) memory::Store32(offsetWord, 0xFFFFFFFF);
  return 1;
}
GUEST_ROUTINE(0x535FC, OpenPackFile, guest::Cdecl);

// Returns as soon as the read is issued. The buffer and the done byte must stay valid until
// WaitForPackRead has set that byte to 1.
void StartPackRead(X86Context& c, uint32_t name, uint32_t buffer, uint32_t done, uint32_t length,
                   uint32_t offset) {
  SuspendStream(c);
  guest::StackFrame frame(c);
  const uint32_t localOffset = frame.Alloc(4), localSize = frame.Alloc(4);
  if (OpenPackFile(c, name, localOffset, localSize) == 0) {
    ReadErrorScreen(c, name);
    return;
  }
  ReadDoneByte = done;
  memory::Store8(done, 0);
  // Length 0 means the whole file. Rounding up to 2048 turns 5000 into 6144, and a 3000-byte file
  // into 4096, so the buffer needs room for the rounded length.
  const uint32_t n = RoundToSector(length ? length : memory::Load32(localSize));
  const uint32_t handle = OpenPackPath(c, name);
  Record().offset = offset;
  Record().handle = handle;
  Record().length = n;
  CheckReadStarted(c, xapi::kReadFileExRoutine(c, handle, buffer, n, kPackReadOverlapped, kEmptyCompletionRoutine), name);
  PackReadState = kReadInFlight;
}
GUEST_ROUTINE(0x53683, StartPackRead, guest::Cdecl);

// Blocks until the read ends. The done byte lives in this frame, so the loop must finish before
// the frame goes.
void ReadPackFile(X86Context& c, uint32_t name, uint32_t buffer, uint32_t length, uint32_t offset) {
  guest::StackFrame frame(c);
  const uint32_t done = frame.Alloc(4);
  StartPackRead(c, name, buffer, done, length, offset);
  while (PackReadState != kReadIdle) {
    WaitForPackRead(c, 0);
    kReturnZero(c);
  }
}
GUEST_ROUTINE(0x53755, ReadPackFile, guest::Cdecl);

// A nonzero wait blocks without a timeout; zero only polls. The wait is alertable, since
// ReadFileEx delivers its completion routine only to a thread in such a wait.
void WaitForPackRead(X86Context& c, uint32_t wait) {
  if (PackReadState == kReadInFlight) {
    const uint32_t r = xapi::kWaitForSingleObjectEx(c, PackReadEvent, wait ? 0xFFFFFFFF : 0, 1);
    if (r != kWaitTimeout) {
      memory::Store8(ReadDoneByte, 1);
      PackReadState = kReadIdle;
    }
  }
  // This stands outside the in-flight test, so a poll can finish a pending pack load even when no
  // read is under way.
  if (PendingPackBuffer != 0 && PendingPackByte != 0) CompletePackLoad(c);
}
GUEST_ROUTINE(0x5343D, WaitForPackRead, guest::Cdecl);

uint32_t OpenStreamFile(X86Context& c, uint32_t name, int32_t start) {
  memory::Store32(kHeldStreamRead, 0);
  // A stream that starts at a negative offset would hold its first read for ever (and
  // the next pack open would wait for it without end); it is refused instead.
  if (start < 0) {
    log::Print(log::kError, "files: stream %s opened at a negative offset %d", GuestText(name).c_str(), start);
    return 0;
  }
  guest::StackFrame frame(c);
  const uint32_t localOffset = frame.Alloc(4), localSize = frame.Alloc(4);
  if (OpenPackFile(c, name, localOffset, localSize) == 0) return 0;
  // If another stream was open, suspending it left StreamReopen set; the first read then opens
  // this file again by the name saved below.
  StreamOpen = 1;
  StreamPosition = start;
  memory::WriteGuestCString(kStreamFileName, GuestText(name), kStreamFileNameSize);
  return 1;
}
GUEST_ROUTINE(0x53631, OpenStreamFile, guest::Cdecl);

// The earlier read must have ended before this call, because the record and ReadDoneByte are
// overwritten. The length is used as given, without rounding to sectors.
void IssueStreamRead(X86Context& c, uint32_t buffer, uint32_t done, uint32_t length) {
  if (StreamReopen != 0) {
    if (StreamPosition >= 0) OpenPackPath(c, kStreamFileName);
    StreamOpen = 1;
    StreamReopen = 0;
  } else if (StreamOpen == 0) {
    ReadErrorScreen(c, 0);
    return;
  }
  ReadDoneByte = done;
  memory::Store8(done, 0);
  // Nothing is issued for a negative position: buffer and length are only stored, and
  // WaitForPackRead does not act on the held state.
  if (StreamPosition < 0) {
    memory::Store32(kHeldStreamRead, buffer);
    memory::Store32(kHeldStreamRead + 4, length);
    PackReadState = kReadHeld;
    return;
  }
  Record().offset = uint32_t(int32_t(StreamPosition));
  Record().handle = PackFileHandle;
  Record().length = length;
  CheckReadStarted(c, xapi::kReadFileExRoutine(c, PackFileHandle, buffer, length, kPackReadOverlapped, kEmptyCompletionRoutine),
                   0);
  // The position moves on when the read is issued, not when it ends: 500 bytes from 100 leave it
  // at 600. The sum is unsigned, so an overflow wraps instead of being undefined.
  StreamPosition = int32_t(uint32_t(int32_t(StreamPosition)) + length);
  PackReadState = kReadInFlight;
}
GUEST_ROUTINE(0x53371, IssueStreamRead, guest::Cdecl);

void SuspendStream(X86Context& c) {
  // A held read was never issued and never ends: it is dropped rather than waited for.
  if (PackReadState == kReadHeld) PackReadState = kReadIdle;
  while (PackReadState != kReadIdle) {
    WaitForPackRead(c, 0);
    kReturnZero(c);
  }
  // Only an open stream raises StreamReopen, so a second suspend changes nothing and the pending
  // reopen survives.
  if (StreamOpen != 0) {
    StreamOpen = 0;
    StreamReopen = 1;
  }
}
GUEST_ROUTINE(0x535BC, SuspendStream, guest::Cdecl);

// PackReadState is left alone, so a read in flight goes on and still has to be polled to its end.
uint32_t ResetStream() {
  StreamReopen = 0;
  StreamOpen = 0;
  memory::Store32(kHeldStreamRead, 0);
  memory::Store32(kHeldStreamRead + 4, 0);
  return 0;
}
GUEST_ROUTINE(0x52C84, ResetStream, guest::Cdecl);

void CloseStreams(X86Context& c) {
  SuspendStream(c);
  // SuspendStream may just have set this flag, so it is cleared afterwards; otherwise the next
  // stream read would reopen the file.
  StreamReopen = 0;
  PackReadState = kReadIdle;
  StreamOpen = 0;
}
GUEST_ROUTINE(0x5379A, CloseStreams, guest::Cdecl);

uint32_t IsPackReadActive() { return (PackReadState != 0 || StreamOpen != 0) ? 1 : 0; }
GUEST_ROUTINE(0x52CA3, IsPackReadActive, guest::Cdecl);

// The state byte is sign-extended, so 0xFF comes back as -1.
int32_t GetPackReadState() { return int8_t(PackReadState.Get()); }
GUEST_ROUTINE(0x52CB9, GetPackReadState, guest::Cdecl);

}  // namespace core
