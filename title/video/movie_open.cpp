/*
 * Opens a movie and moves it between frames. VideoKitOpen builds the record on the guest stack,
 * reads the header into it, plans one block for the record and its tables, and copies the record
 * there; the frame index then decides how much to buffer. SetUpFrameData picks one of three ways
 * to reach frames, and a nonzero memoryFrames afterwards tells the rest of the kit that nothing is
 * streamed. GotoFrame makes a frame current and CurrentFrameEnd bounds its bytes. Overrides and
 * the two workers are globals shared by the movies, and most overrides are used up by the open
 * that takes them.
 */
#include "title/video/movie_open.h"

#include <algorithm>

#include "title/video/entries.h"
#include "title/video/file_reader.h"
#include "title/video/frame_buffers.h"
#include "title/video/kit_workers.h"
#include "title/video/movie_record.h"
#include "title/video/movie_tracks.h"
#include "title/video/playback_clock.h"
#include "title/video/value_lists.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Stdcall;
using U = uint32_t;

constexpr uint32_t kMovieReader = offsetof(VideoKitMovie, reader);
constexpr uint32_t kMovieReaderJob = offsetof(VideoKitMovie, readerJob);
constexpr uint32_t kMovieSoundJob = offsetof(VideoKitMovie, soundJob);
// Marks an override as not set; an override that has been used is put back to this.
constexpr uint32_t kNoOverride = 0xFFFFFFFF;
// Five minutes, compared with the clock of an earlier visit to frame one.
constexpr uint32_t kFrameOneRereadMs = 300000;
// CreateWorker turns a rate of 5 into a 200 ms period and -13 into 76 ms, the minus sign asking
// for a lower thread priority.
constexpr uint32_t kReaderWorkerRate = 5;
constexpr int32_t kSoundWorkerRate = -13;
// Sizes the tables of a header may ask for; larger ones cannot be planned in one block.
constexpr uint32_t kMostIndexEntries = 0x1000000;
constexpr uint32_t kMostFileTracks = 0x10000;

VideoKitMovie& OpenMovie(uint32_t movie) { return memory::Ref<VideoKitMovie>(movie); }
VideoKitReader& OpenReader(uint32_t movie) { return memory::Ref<VideoKitReader>(movie + kMovieReader); }
// The low bit of an index entry marks a key frame and the rest is the offset: 0x1235 is a key
// frame at 0x1234. The entry after the last frame holds where that frame ends.
uint32_t IndexEntry(uint32_t movie, uint32_t i) { return memory::Load32(OpenMovie(movie).frameIndex + 4 * i) & ~1u; }

// Reads go through the reader's own function pointer, which the opener must have filled in, so a
// reader supplied by override works the same way.
uint32_t ReadAt(X86Context& c, uint32_t reader, uint32_t offset, uint32_t destination, uint32_t size) {
  return guest::CallAt<Stdcall, U(U, U, U, U)>(c, memory::Ref<VideoKitReader>(reader).readAt, reader, offset,
                                               destination, size);
}
void CloseReader(X86Context& c, uint32_t reader) {
  guest::CallAt<Stdcall, void(U)>(c, memory::Ref<VideoKitReader>(reader).closeReader, reader);
}

// Step 16: how the frames are reached. False when a needed block cannot be had.
bool SetUpFrameData(X86Context& c, uint32_t movie, uint32_t source, uint32_t& flags) {
  VideoKitMovie& m = OpenMovie(movie);
  const uint32_t reader = movie + kMovieReader;
  uint32_t ahead = m.largestRunBytes;
  // An override is good for one open: it is taken and put back to unset, so the next movie falls
  // back to its own figure.
  if ((flags & kOpenReadAheadOverride) && ReadAheadOverride != kNoOverride) {
    ahead = ReadAheadOverride;
    ReadAheadOverride = kNoOverride;
  }
  m.readAheadSize = ahead;
  uint32_t speed = 0;
  if ((flags & kOpenSpeedOverride) && ReadSpeedOverride != kNoOverride) {
    speed = ReadSpeedOverride;
    ReadSpeedOverride = kNoOverride;
  }
  const uint32_t first = IndexEntry(movie, 0);
  if (flags & kOpenMemory) {
    // memoryFrames is the address of frame one, not of the image; GotoFrame subtracts the first
    // offset to match.
    m.memoryFrames = source + first;
    return true;
  }
  // The reader has the last word on the buffer size, and its answer replaces the one asked for.
  const uint32_t size = guest::CallAt<Stdcall, U(U, U)>(c, OpenReader(movie).bufferSize, reader, ahead);
  OpenMovie(movie).readAheadSize = size;
  // A buffer of nine tenths of the file or more may as well hold the whole: with sizeLess8 at
  // 1000, a size of 900 switches over.
  if (size >= OpenMovie(movie).sizeLess8 * 9 / 10) {
    flags |= kOpenWholeFile;
    OpenMovie(movie).flags |= kOpenWholeFile;
  }
  const uint32_t end = OpenMovie(movie).sizeLess8 + 8;
  if (flags & kOpenWholeFile) {
    const uint32_t s = end - first;
    OpenMovie(movie).memoryTaken += s + KitPlanTotal();
    const uint32_t block = KitPlanAllocate(c, s);
    OpenMovie(movie).memoryFrames = block;
    if (block == 0) return false;
    // The whole file is fetched by one frame read from the first frame's offset to the end,
    // straight into the block, so the reader gets no buffer of its own.
    guest::CallAt<Stdcall, void(U, U, U, U, U)>(c, OpenReader(movie).setBuffer, reader, 0u, 0u, end, speed);
    guest::CallAt<Stdcall, U(U, U, U, U, U)>(c, OpenReader(movie).readFrame, reader, 0u, first, block, s);
    // Nothing is left to read, so the reader is closed here; VideoKitClose sees memoryFrames set
    // and does not close it again. The time of this one large read is cleared so that it does not
    // count as frame reading.
    CloseReader(c, reader);
    OpenReader(movie).frameReadTime = 0;
    return true;
  }
  // The frame buffer is reserved ahead of the allocation, so freeing readAheadBuffer at close
  // releases both.
  KitPlanReserve(c, movie + offsetof(VideoKitMovie, frameData), OpenMovie(movie).largestFrame);
  OpenMovie(movie).memoryTaken += OpenMovie(movie).readAheadSize + KitPlanTotal();
  const uint32_t block = KitPlanAllocate(c, OpenMovie(movie).readAheadSize);
  OpenMovie(movie).readAheadBuffer = block;
  // The frame buffer lives in the same block: without it no frame can be read.
  if (block == 0) return false;
  guest::CallAt<Stdcall, void(U, U, U, U, U)>(c, OpenReader(movie).setBuffer, reader, block, OpenMovie(movie).readAheadSize, end,
                                              speed);
  return true;
}

}  // namespace

// Slides a window of so many frames over the index and returns the largest byte span found, with
// its first frame. Offsets 0, 100, 400, 500, 600 with a count of 4 and a window of 2 give 400 at
// frame 0; a later equal span does not replace it.
uint32_t ScanFrameIndex(uint32_t index, uint32_t count, uint32_t window, uint32_t firstOut, uint32_t keyOut) {
  auto at = [&](uint32_t i) { return memory::Load32(index + 4 * i); };
  uint32_t best = 0, first = 0;
  if (count > window) {
    for (uint32_t j = 0; j < count - window; ++j) {
      const uint32_t s = at(j + window) - at(j);
      if (s > best) {
        best = s;
        first = j;
      }
    }
  }
  // A movie no longer than the window gets its average rate scaled up: 3000 bytes over 10 frames
  // with a window of 15 give 4500. The product is taken in 64 bits, as it can pass 32.
  if (best == 0 && count != 0) best = uint32_t(uint64_t(at(count) - at(0)) * window / count);
  uint32_t key = 1;
  for (uint32_t i = 0; i < count; ++i) {
    // A single entry without the key bit settles the answer.
    if ((at(i) & 1) == 0) {
      key = 0;
      break;
    }
  }
  memory::Store32(firstOut, first);
  memory::Store32(keyOut, key);
  return best;
}

// Needs a frame made current by GotoFrame. currentFrame counts from 1 and the index from 0, so
// frame 5 runs from entry 4 to entry 5. Offsets that do not rise give an empty frame, and a
// streamed frame is cut to largestFrame because GotoFrame read no more than that.
uint32_t CurrentFrameEnd(uint32_t movie) {
  const VideoKitMovie& m = OpenMovie(movie);
  const uint32_t i = m.currentFrame == 0 ? 0 : m.currentFrame - 1;
  const uint32_t start = IndexEntry(movie, i), next = IndexEntry(movie, i + 1);
  uint32_t size = next > start ? next - start : 0;
  if (m.memoryFrames == 0) size = std::min(size, m.largestFrame);
  return m.frameData + size;
}

void GotoFrame(X86Context& c, uint32_t movie, uint32_t frame) {
  const uint32_t i = frame == 0 ? 0 : frame - 1;
  OpenMovie(movie).stepCleared = 0;
  // The tracks are fed before and after the read, so that a slow read falls between two feeds.
  if (OpenMovie(movie).openedTrackCount != 0) FeedSoundTracks(c, movie);
  OpenMovie(movie).previousFrame = OpenMovie(movie).currentFrame;
  // Coming back to frame one more than five minutes after the noted clock raises
  // firstFrameLongGap, which makes the next decode restart sound and clock. The unsigned
  // difference stays right when the millisecond clock wraps.
  if (i == 0) {
    const uint32_t t = PlaybackClock(c);
    VideoKitMovie& m = OpenMovie(movie);
    if (m.firstFrameClock == 0) m.firstFrameClock = t;
    if (t - m.firstFrameClock > kFrameOneRereadMs) {
      m.firstFrameClock = t;
      m.firstFrameLongGap = 1;
    }
  }
  const uint32_t s = IndexEntry(movie, i);
  if (OpenMovie(movie).memoryFrames != 0) {
    // Nothing is copied: with the first entry at 1000 and this one at 5000, the frame lies 4000
    // bytes into the block.
    OpenMovie(movie).frameData = OpenMovie(movie).memoryFrames + s - IndexEntry(movie, 0);
  } else {
    const uint32_t next = IndexEntry(movie, i + 1);
    // Never more than the frame buffer holds.
    const uint32_t size = std::min(next > s ? next - s : 0, OpenMovie(movie).largestFrame);
    const uint32_t reader = movie + kMovieReader;
    guest::CallAt<Stdcall, U(U, U, U, U, U)>(c, OpenReader(movie).readFrame, reader, i, s, OpenMovie(movie).frameData, size);
  }
  if (OpenMovie(movie).openedTrackCount != 0) FeedSoundTracks(c, movie);
  OpenMovie(movie).currentFrame = i + 1;
}

void StartClock(X86Context& c, uint32_t movie) {
  if (OpenMovie(movie).clockBase != 0) return;
  OpenMovie(movie).clockBase = PlaybackClock(c);
  // One less than the frames decoded, so the next frame falls due one period after the base.
  // Before any decode it wraps to 0xFFFFFFFF, and the later unsigned subtraction still yields 1.
  OpenMovie(movie).clockBaseCount = OpenMovie(movie).framesDecoded - 1;
  OpenMovie(movie).pausedElapsed = 0;
}

// Returns the movie, or 0 with an error text set. The record starts on the stack because the
// header must be read before the block's size is known; the planned slots are filled in that copy,
// so the move has to follow the allocation.
uint32_t VideoKitOpen(X86Context& c, uint32_t source, uint32_t flags) {
  if (!(flags & kOpenTrackList)) {
    RequestedTrackCount = 1;
    memory::Store32(RequestedTrackIds, 0);
  }
  guest::StackFrame frame(c);
  const uint32_t r = frame.Alloc(sizeof(VideoKitMovie));
  const uint32_t headerAt = frame.Alloc(sizeof(MovieHeader));
  memory::FillGuest(r, 0, sizeof(VideoKitMovie));
  const uint32_t reader = r + kMovieReader;
  uint32_t opener = kFileReaderOpenAt;
  OpenMovie(r).openTime = PlaybackClock(c);
  // Emptied so that a failed opener's own message can be told from none, in which case the general
  // text is used.
  memory::Store8(ErrorText, 0);
  const bool inMemory = (flags & kOpenMemory) != 0;
  // The reader is part of the record and moves with it, so the caller passes the address that is
  // current; a memory image has no reader to close.
  auto fail = [&](uint32_t text, uint32_t readerAt) -> uint32_t {
    if (text != 0) KitSetErrorText(text);
    if (!inMemory) CloseReader(c, readerAt);
    return 0;
  };
  if (inMemory) {
    memory::MoveInGuest(headerAt, source, sizeof(MovieHeader));
  } else {
    if ((flags & kOpenReaderOverride) && ReaderOpenOverride != 0) opener = ReaderOpenOverride;
    // Cleared whether or not this open used it.
    ReaderOpenOverride = 0;
    if (guest::CallAt<Stdcall, U(U, U, U)>(c, opener, reader, source, flags) == 0) {
      if (memory::Load8(ErrorText) == 0) KitSetErrorText(kOpenErrorNoFile);
      return 0;
    }
    ReadAt(c, reader, 0, headerAt, sizeof(MovieHeader));
  }
  const MovieHeader header = memory::Load<MovieHeader>(headerAt);
  if (!MovieSignatureAccepted(header.signature) || OpenReader(r).error) return fail(kOpenErrorHeader, reader);
  if (header.frameCount == 0) return fail(kOpenErrorNoFrames, reader);
  // A rate of 0 would be divided by; an index without an end for every frame would be read
  // past; tables that cannot be sized in one block cannot be held.
  if (!MovieHeaderUsable(header) || header.indexSize >= kMostIndexEntries || header.trackCount > kMostFileTracks) {
    return fail(kOpenErrorHeader, reader);
  }
  FillMovieFromHeader(r, header, flags);
  VideoKitMovie& m = OpenMovie(r);
  // The override needs both parts nonzero, and resetting the numerator alone is enough to retire
  // it.
  if ((flags & kOpenRateOverride) && FrameRateOverrideNumerator != kNoOverride && FrameRateOverrideNumerator != 0 &&
      FrameRateOverrideDivisor != 0) {
    m.rateNumerator = FrameRateOverrideNumerator;
    m.rateDivisor = FrameRateOverrideDivisor;
    FrameRateOverrideNumerator = kNoOverride;
  } else {
    m.rateNumerator = header.rateNumerator;
    m.rateDivisor = header.rateDivisor;
  }
  const uint32_t n = header.trackCount;
  const uint32_t requested = std::min(RequestedTrackCount.Get(), kMaxRequestedTracks);
  RequestedTrackCount = requested;
  KitPlanReserve(c, r + offsetof(VideoKitMovie, changeMap), OpenMovie(r).blockCount + 16);
  for (uint32_t i = 0; i < 7; ++i) KitPlanReserve(c, r + offsetof(VideoKitMovie, statisticRings) + 4 * i, 4 * OpenMovie(r).roundedRate);
  // At least one track record, even for a silent movie, because the first record's speed is set
  // below and read by VideoKitShouldWait.
  KitPlanReserve(c, r + offsetof(VideoKitMovie, tracks), std::max(1u, requested) * sizeof(VideoKitTrack));
  KitPlanReserve(c, r + offsetof(VideoKitMovie, openedTracks), requested * 4);
  // The slots first hold sizes, which the loop reads before reserving; the allocation then puts
  // addresses in their place. A width of 321 is rounded up to 336.
  ComputeListSizes(r + offsetof(VideoKitMovie, listBuffers), (OpenMovie(r).width + 15) & ~15u);
  for (uint32_t i = 0; i < kValueListCount; ++i) {
    const uint32_t slot = r + offsetof(VideoKitMovie, listBuffers) + 4 * i;
    KitPlanReserve(c, slot, memory::Load32(slot));
  }
  if (!inMemory) {
    KitPlanReserve(c, r + offsetof(VideoKitMovie, frameIndex), (header.indexSize + 1) * 4);
    KitPlanReserve(c, r + offsetof(VideoKitMovie, trackSizes), n * 4);
    KitPlanReserve(c, r + offsetof(VideoKitMovie, trackFormats), n * 4);
    KitPlanReserve(c, r + offsetof(VideoKitMovie, trackIds), n * 4);
  }
  OpenMovie(r).memoryTaken += KitPlanTotal() + sizeof(VideoKitMovie);
  const uint32_t movie = KitPlanAllocate(c, sizeof(VideoKitMovie));
  if (movie == 0) return fail(kOpenErrorMemory, reader);
  memory::MoveInGuest(movie, r, sizeof(VideoKitMovie));
  const uint32_t movieReader = movie + kMovieReader;
  // Must follow the move, since the reader now lives at a new address.
  OpenReader(movie).backPointer = movie;
  for (uint32_t i = 1; i < 7; ++i) memory::Store32(OpenMovie(movie).statisticRings[i], 0);
  if (inMemory) {
    // The image's tables are used in place, one after another behind 44 bytes of header: with two
    // tracks they start at 44, 52, 60 and the index at 68.
    OpenMovie(movie).trackSizes = source + 44;
    OpenMovie(movie).trackFormats = source + 44 + 4 * n;
    OpenMovie(movie).trackIds = source + 44 + 8 * n;
    OpenMovie(movie).frameIndex = source + 44 + 12 * n;
  } else {
    // No position is passed, so the four reads depend on their order, which is that of the tables
    // in the image.
    ReadAt(c, movieReader, 0xFFFFFFFF, OpenMovie(movie).trackSizes, 4 * n);
    ReadAt(c, movieReader, 0xFFFFFFFF, OpenMovie(movie).trackFormats, 4 * n);
    ReadAt(c, movieReader, 0xFFFFFFFF, OpenMovie(movie).trackIds, 4 * n);
    ReadAt(c, movieReader, 0xFFFFFFFF, OpenMovie(movie).frameIndex, (header.indexSize + 1) * 4);
    if (OpenReader(movie).error) {
      KitSetErrorText(kOpenErrorIndex);
      KitFree(c, movie);
      CloseReader(c, movieReader);
      return 0;
    }
  }
  // The window is a second's worth of frames, so largestRunBytes is the heaviest second and
  // becomes the default read-ahead size.
  OpenMovie(movie).largestRunBytes =
      ScanFrameIndex(OpenMovie(movie).frameIndex, OpenMovie(movie).frameCount, OpenMovie(movie).roundedRate,
                     movie + offsetof(VideoKitMovie, largestRunFirst), movie + offsetof(VideoKitMovie, allKeyFrames));
  if (!(flags & kOpenCallerBuffers) && !AllocateKitFrameBuffers(c, movie)) {
    KitFree(c, movie);
    return fail(kOpenErrorMemory, movieReader);
  }
  if (!SetUpFrameData(c, movie, source, flags)) {
    KitFree(c, OpenMovie(movie).kitFrameBuffers);
    KitFree(c, movie);
    return fail(kOpenErrorMemory, movieReader);
  }
  VideoKitMovie& o = OpenMovie(movie);
  memory::Store8(o.changeMap + o.blockCount, 0);
  o.currentFrame = 0xFFFFFFFF;
  // Two frame times in milliseconds: 66 at 30 frames a second.
  o.latenessLimit = o.rateNumerator == 0 ? 2000 : uint32_t(2000ull * o.rateDivisor / o.rateNumerator);
  o.decodeReady = 1;
  GotoFrame(c, movie, 1);
  OpenMovie(movie).openTime = PlaybackClock(c) - OpenMovie(movie).openTime;
  memory::Ref<VideoKitTrack>(OpenMovie(movie).tracks).speed = kTrackNominalSpeed;
  SetUpMovieTracks(c, movie);
  if (OpenMovie(movie).openedTrackCount != 0) {
    OpenMovie(movie).audioRunning = 1;
    if (memory::Ref<VideoKitTrack>(OpenMovie(movie).tracks).unknown96 == 0) {
      // The worker is made by the first movie that needs it and then shared. If it cannot be made,
      // the movie still opens, without a background job.
      if (SoundWorker == 0) {
        SoundWorker = CreateWorker(c, kSoundWorkerRate);
        if (SoundWorker != 0) StartWorker(c, SoundWorker);
      }
      if (SoundWorker != 0) AddJob(c, SoundWorker, movie + kMovieSoundJob, kSoundJobUrgencyAt, kSoundJobRunAt);
    }
  }
  if (!(OpenMovie(movie).flags & kOpenNoReaderJob) && OpenMovie(movie).memoryFrames == 0) {
    if (ReaderWorker == 0) {
      ReaderWorker = CreateWorker(c, kReaderWorkerRate);
      if (ReaderWorker != 0) StartWorker(c, ReaderWorker);
    }
    if (ReaderWorker != 0) AddJob(c, ReaderWorker, movie + kMovieReaderJob, kReaderJobUrgencyAt, kReaderJobRunAt);
  }
  VideoKitReader& hooks = OpenReader(movie);
  hooks.lockHook = kReaderHookLockAt;
  hooks.tryLockHook = kReaderHookTryLockAt;
  hooks.unlockHook = kReaderHookUnlockAt;
  hooks.yieldHook = kReaderHookYieldAt;
  if (OpenMovie(movie).memoryFrames == 0 && !(flags & kOpenNoPrefill)) {
    // Fills the buffer before returning, until the reader reports that a call brought nothing
    // more.
    while (guest::CallAt<Stdcall, int32_t(U)>(c, OpenReader(movie).readAhead, movieReader) > 0) {
    }
  }
  return movie;
}
GUEST_ROUTINE(kVideoKitOpenAt, VideoKitOpen, guest::Stdcall);

}  // namespace video
