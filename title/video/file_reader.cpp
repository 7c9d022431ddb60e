/*
 * Reads a movie file for two users of one ring buffer: FileReadFrame takes bytes out for the
 * player, and FileReadAhead puts whole blocks in from a worker. FileReaderOpen clears the record
 * and fills in the operation addresses, and FileSetBuffer must supply the ring before read-ahead
 * does any work. consumerPosition follows the bytes delivered and readPosition the bytes read from
 * the file; the ring holds what lies between them. The file and the positions are guarded by the
 * reader's lock hooks, while the buffered and free counts change by interlocked steps.
 */
#include "title/video/file_reader.h"

#include <algorithm>

#include "title/libs/entries.h"
#include "title/video/entries.h"
#include "title/video/kit_ring.h"
#include "title/video/playback_clock.h"

namespace video {
namespace {

using guest::Entry;
using guest::Stdcall;

constexpr Entry<libs::kReadFileAt, Stdcall,
                uint32_t(uint32_t file, uint32_t buffer, uint32_t bytes, uint32_t countOut, uint32_t overlapped)>
    kReaderReadFile;

constexpr uint32_t kReaderAccessRead = 0x80000000;
constexpr uint32_t kReaderShareRead = 1;
constexpr uint32_t kReaderShareReadWrite = 3;
constexpr uint32_t kReaderOpenExisting = 3;
constexpr uint32_t kReaderSequential = 0x08000080;
constexpr uint32_t kReaderNoFile = 0xFFFFFFFF;
constexpr uint32_t kReaderNoOffset = 0xFFFFFFFF;

VideoKitReader& ReaderRef(uint32_t reader) { return memory::Ref<VideoKitReader>(reader); }

// A zero hook is skipped, so a reader without hooks runs unlocked. Opening clears the record, so
// hooks have to be set after FileReaderOpen.
void CallReaderHook(X86Context& c, uint32_t reader, uint32_t hook) {
  if (hook != 0) guest::CallAt<Stdcall, void(uint32_t)>(c, hook, reader);
}
void LockReader(X86Context& c, uint32_t reader) { CallReaderHook(c, reader, ReaderRef(reader).lockHook); }
void UnlockReader(X86Context& c, uint32_t reader) { CallReaderHook(c, reader, ReaderRef(reader).unlockHook); }

// The two counters the worker's read-ahead also changes: one interlocked step each.
uint32_t ReaderField(uint32_t reader, size_t offset) { return reader + uint32_t(offset); }
// The count is unsigned, and callers subtract by passing 0u - n, which wraps to the right result.
void AddBuffered(uint32_t reader, uint32_t n) { memory::ExchangeAdd32(ReaderField(reader, offsetof(VideoKitReader, buffered)), n); }
void AddFree(uint32_t reader, uint32_t n) { memory::ExchangeAdd32(ReaderField(reader, offsetof(VideoKitReader, free)), n); }
uint32_t BufferedBytes(uint32_t reader) { return memory::LoadRelaxed32(ReaderField(reader, offsetof(VideoKitReader, buffered))); }
uint32_t FreeBytes(uint32_t reader) { return memory::LoadRelaxed32(ReaderField(reader, offsetof(VideoKitReader, free))); }

// Offsets in the record count from base, where the movie starts within the file.
void SeekFile(X86Context& c, uint32_t reader, uint32_t offset) {
  xapi::kSetFilePointerRoutine(c, ReaderRef(reader).file, int32_t(ReaderRef(reader).base + offset), 0, 0);
}

// Returns the count the read reports, capped at size so that positions cannot move past the
// request. Callers treat a count below size as an error.
uint32_t ReadFromFile(X86Context& c, uint32_t reader, uint32_t destination, uint32_t size) {
  guest::StackFrame frame(c);
  const uint32_t got = frame.Alloc(4);
  memory::Commit(destination, size);
  kReaderReadFile(c, ReaderRef(reader).file, destination, size, got, 0);
  return std::min(memory::Load32(got), size);
}

// Holds reading down to rate bytes per second by spinning on the clock. At a rate of 1000000,
// 65536 bytes are due 65 ms; if the read took 20, the debt grows by 45 and the loop waits until it
// is paid. A slow read or an overlong wait leaves a negative debt, which offsets later reads. The
// rate must not be zero, and the 64-bit product keeps bytes * 1000 from overflowing.
void ThrottleRead(X86Context& c, uint32_t reader, uint32_t bytes, uint32_t start) {
  const uint32_t ms = uint32_t(uint64_t(bytes) * 1000 / ReaderRef(reader).rate);
  const uint32_t now = PlaybackClock(c);
  ReaderRef(reader).timeDebt += int32_t(ms - (now - start));
  if (ReaderRef(reader).timeDebt <= 0) return;
  uint32_t passed = 0;
  while ((passed = PlaybackClock(c) - now) < uint32_t(ReaderRef(reader).timeDebt)) {
  }
  ReaderRef(reader).timeDebt -= int32_t(passed);
}

}  // namespace

// Returns 1 on success and 0 if the file cannot be opened; in that case the operation addresses
// stay zero.
uint32_t FileReaderOpen(X86Context& c, uint32_t reader, uint32_t source, uint32_t flags) {
  memory::FillGuest(reader, 0, sizeof(VideoKitReader));
  VideoKitReader& r = ReaderRef(reader);
  if (flags & kOpenFileHandle) {
    r.file = source;
    r.callersHandle = 1;
    // Moving by 0 from the current position just reports it. The caller's handle may stand in the
    // middle of a larger file, and that point becomes offset 0.
    r.base = xapi::kSetFilePointerRoutine(c, source, 0, 0, 1);
  } else {
    uint32_t file = xapi::kCreateFileRoutine(c, source, kReaderAccessRead, kReaderShareRead, 0, kReaderOpenExisting,
                                      kReaderSequential, 0);
    if (file == kReaderNoFile) {
      // The second attempt also shares writing, which lets the open succeed when another handle
      // has the file open for writing.
      file = xapi::kCreateFileRoutine(c, source, kReaderAccessRead, kReaderShareReadWrite, 0, kReaderOpenExisting,
                               kReaderSequential, 0);
    }
    if (file == kReaderNoFile) return 0;
    ReaderRef(reader).file = file;
  }
  VideoKitReader& o = ReaderRef(reader);
  o.readAt = kFileReadAtAt;
  o.readFrame = kFileReadFrameAt;
  o.bufferSize = kFileBufferSizeAt;
  o.setBuffer = kFileSetBufferAt;
  o.readAhead = kFileReadAheadAt;
  o.closeReader = kFileCloseAt;
  o.controlReadAhead = kFileControlAt;
  return 1;
}
GUEST_ROUTINE(kFileReaderOpenAt, FileReaderOpen, guest::Stdcall);

// Reads straight from the file, past the ring, and kReaderNoOffset means go on from readPosition.
// Afterwards both positions are equal, which matches a ring that holds nothing.
uint32_t FileReadAt(X86Context& c, uint32_t reader, uint32_t offset, uint32_t destination, uint32_t size) {
  LockReader(c, reader);
  if (offset != kReaderNoOffset && offset != ReaderRef(reader).readPosition) {
    SeekFile(c, reader, offset);
    ReaderRef(reader).readPosition = offset;
  }
  uint32_t got = ReadFromFile(c, reader, destination, size);
  VideoKitReader& r = ReaderRef(reader);
  if (got < size) r.error = 1;
  r.readPosition += got;
  r.consumerPosition = r.readPosition;
  r.target = std::min(r.dataEnd - r.readPosition, r.ringSize);
  UnlockReader(c, reader);
  return got;
}
GUEST_ROUTINE(kFileReadAtAt, FileReadAt, guest::Stdcall);

// Delivers size bytes from the ring first and from the file for the rest, returning the number
// delivered. An error recorded earlier makes it return 0 at once. The lock is taken just for a
// change of position or when the ring runs short.
uint32_t FileReadFrame(X86Context& c, uint32_t reader, uint32_t /*frame*/, uint32_t offset, uint32_t destination,
                       uint32_t size) {
  if (ReaderRef(reader).error) return 0;
  const uint32_t start = PlaybackClock(c);
  uint32_t delivered = 0, remaining = size;
  bool locked = false;
  if (offset != kReaderNoOffset && offset != ReaderRef(reader).consumerPosition) {
    locked = true;
    LockReader(c, reader);
    VideoKitReader& r = ReaderRef(reader);
    // The wanted offset is already in the ring, or right at its end, so the bytes before it are
    // dropped without touching the file. From consumerPosition 1000 and readPosition 5000, offset
    // 3000 drops 2000 bytes.
    if (r.consumerPosition < offset && offset <= r.readPosition) {
      uint32_t skip = offset - r.consumerPosition;
      r.consumerPosition = offset;
      AddFree(reader, skip);
      AddBuffered(reader, 0u - skip);
      r.ringRead += skip;
      // A ringRead that stood 0x800 short of ringEnd and skips 0x1000 ends up 0x800 past
      // ringStart.
      if (r.ringRead > r.ringEnd) r.ringRead -= r.ringSize;
      if (r.ringRead == r.ringEnd) r.ringRead = r.ringStart;
    } else {
      // Going back, or beyond what has been read, makes the ring's contents useless, so it is
      // emptied and the file is moved.
      SeekFile(c, reader, offset);
      r.readPosition = r.consumerPosition = offset;
      memory::StoreRelaxed32(ReaderField(reader, offsetof(VideoKitReader, free)), r.ringSize);
      memory::StoreRelaxed32(ReaderField(reader, offsetof(VideoKitReader, buffered)), 0);
      r.ringRead = r.ringWrite = r.ringStart;
    }
  }
  for (;;) {
    VideoKitReader& r = ReaderRef(reader);
    uint32_t n = std::min(BufferedBytes(reader), remaining);
    if (n > 0) {
      remaining -= n;
      r.consumerPosition += n;
      delivered += n;
      CopyOutOfRing(r.ringStart, r.ringEnd, r.ringRead, destination, n);
      destination += n;
      // The space is handed back after the copy; raising free earlier would let the worker
      // overwrite bytes not yet copied.
      AddBuffered(reader, 0u - n);
      AddFree(reader, n);
    }
    if (remaining == 0) break;
    if (!locked) {
      locked = true;
      LockReader(c, reader);
      // Goes round once more under the lock, since the worker may have added bytes in the
      // meantime. Reading the file at once would deliver later bytes ahead of those.
      continue;
    }
    const uint32_t start2 = PlaybackClock(c);
    // The ring is empty and locked here, so the file stands at consumerPosition and the rest goes
    // directly to the destination. Both positions advance and the ring pointers stay put.
    uint32_t got = ReadFromFile(c, reader, destination, remaining);
    VideoKitReader& d = ReaderRef(reader);
    if (got < remaining) d.error = 1;
    d.readPosition += got;
    d.consumerPosition += got;
    d.bytesRead += got;
    delivered += got;
    if (d.rate != 0) ThrottleRead(c, reader, got, start2);
    ReaderRef(reader).readTime += PlaybackClock(c) - start2;
    break;
  }
  VideoKitReader& r = ReaderRef(reader);
  r.frameReadTime += PlaybackClock(c) - start;
  uint32_t target = std::min(r.dataEnd - r.consumerPosition, r.ringSize);
  uint32_t buffered = BufferedBytes(reader);
  // If less than a whole block is left to fetch, the target drops to what is buffered, so the ring
  // counts as full. With 10 blocks buffered and 10.5 to go, the target is 10.
  r.target = target < buffered + kReaderBlock ? buffered : target;
  if (locked) UnlockReader(c, reader);
  return delivered;
}
GUEST_ROUTINE(kFileReadFrameAt, FileReadFrame, guest::Stdcall);

// Rounds up to whole blocks; 1 gives one block and 0 gives 0. The mask needs kReaderBlock to be a
// power of two.
uint32_t FileBufferSize(uint32_t /*reader*/, uint32_t wanted) { return (wanted + kReaderBlock - 1) & ~(kReaderBlock - 1); }
GUEST_ROUTINE(kFileBufferSizeAt, FileBufferSize, guest::Stdcall);

// Installs an empty ring. The size is rounded down to whole blocks, so a block written by
// FileReadAhead ends at or before ringEnd. A size below one block gives ringSize 0, which keeps
// read-ahead idle, and a rate of 0 turns throttling off.
uint32_t FileSetBuffer(X86Context& c, uint32_t reader, uint32_t buffer, uint32_t size, uint32_t end, uint32_t rate) {
  LockReader(c, reader);
  VideoKitReader& r = ReaderRef(reader);
  const uint32_t usable = size & ~(kReaderBlock - 1);
  r.ringStart = r.ringRead = r.ringWrite = buffer;
  r.ringEnd = buffer + usable;
  r.ringSize = usable;
  memory::StoreRelaxed32(ReaderField(reader, offsetof(VideoKitReader, free)), usable);
  memory::StoreRelaxed32(ReaderField(reader, offsetof(VideoKitReader, buffered)), 0);
  r.dataEnd = end;
  r.rate = rate;
  UnlockReader(c, reader);
  return 0;
}
GUEST_ROUTINE(kFileSetBufferAt, FileSetBuffer, guest::Stdcall);

// Reads at most one block into the ring. Returns the bytes read, 0 if there is nothing to do or
// reading is stopped, and -1 if the lock is taken; it yields then instead of waiting, so the
// worker does not block on the player.
int32_t FileReadAhead(X86Context& c, uint32_t reader) {
  const uint32_t busyAtStart = ReaderRef(reader).foregroundBusy;
  if (ReaderRef(reader).error || ReaderRef(reader).suspended) return 0;
  if (ReaderRef(reader).tryLockHook != 0 &&
      guest::CallAt<Stdcall, uint32_t(uint32_t)>(c, ReaderRef(reader).tryLockHook, reader) == 0) {
    CallReaderHook(c, reader, ReaderRef(reader).yieldHook);
    return -1;
  }
  int32_t result = 0;
  VideoKitReader& r = ReaderRef(reader);
  // Reads need a whole free block and a whole block of data left. A shorter tail is left for
  // FileReadFrame to read directly.
  if (FreeBytes(reader) < kReaderBlock || r.dataEnd - r.readPosition < kReaderBlock || r.ringSize == 0) {
    r.target = BufferedBytes(reader);
  } else {
    const uint32_t start = PlaybackClock(c);
    ReaderRef(reader).reading = 1;
    uint32_t got = ReadFromFile(c, reader, ReaderRef(reader).ringWrite, kReaderBlock);
    VideoKitReader& d = ReaderRef(reader);
    d.reading = 0;
    if (got <= kReaderBlock - 1) d.error = 1;
    d.bytesRead += got;
    d.readPosition += got;
    d.ringWrite += got;
    if (d.ringWrite >= d.ringEnd) d.ringWrite = d.ringStart;
    AddFree(reader, 0u - got);
    // Raised last, once the data and ringWrite are in place, because FileReadFrame takes buffered
    // bytes without the lock.
    AddBuffered(reader, got);
    d.peakFill = std::max(d.peakFill, BufferedBytes(reader));
    if (d.rate != 0) ThrottleRead(c, reader, got, start);
    const uint32_t elapsed = PlaybackClock(c) - start;
    VideoKitReader& e = ReaderRef(reader);
    e.readTime += elapsed;
    // The time counts as busy if the foreground was busy at either end of the read.
    if (busyAtStart || e.foregroundBusy) {
      e.busyReadAheadTime += elapsed;
    } else {
      e.idleReadAheadTime += elapsed;
    }
    result = int32_t(got);
  }
  UnlockReader(c, reader);
  return result;
}
GUEST_ROUTINE(kFileReadAheadAt, FileReadAhead, guest::Stdcall);

// Taking the lock first waits for a read in progress before the handle is closed. A handle passed
// in by the caller stays open.
uint32_t FileClose(X86Context& c, uint32_t reader) {
  LockReader(c, reader);
  if (!ReaderRef(reader).callersHandle) xapi::kCloseHandleRoutine(c, ReaderRef(reader).file);
  UnlockReader(c, reader);
  return 0;
}
GUEST_ROUTINE(kFileCloseAt, FileClose, guest::Stdcall);

// Bit 0 suspends read-ahead and bit 1 resumes it; with both set, suspending wins, and with neither
// the call just returns the state.
uint32_t FileControl(X86Context& c, uint32_t reader, uint32_t flags) {
  if (flags & 1) {
    if (ReaderRef(reader).suspended == 0) ReaderRef(reader).suspended = 1;
    if (flags & 0x80000000) {
      // Taking and releasing the lock waits until a read-ahead that holds it has finished.
      LockReader(c, reader);
      UnlockReader(c, reader);
    }
  } else if (flags & 2) {
    if (ReaderRef(reader).suspended == 1) ReaderRef(reader).suspended = 0;
    // With the top bit set, resuming also runs one read-ahead step on the calling thread.
    if (flags & 0x80000000) FileReadAhead(c, reader);
  }
  return ReaderRef(reader).suspended;
}
GUEST_ROUTINE(kFileControlAt, FileControl, guest::Stdcall);

}  // namespace video
