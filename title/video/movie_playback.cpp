/*
 * Plays an opened movie: the caller asks VideoKitShouldWait until it answers 0, then decodes the
 * current frame and steps on with VideoKitNextFrame. Decoding takes the sound packets at the front
 * of the frame first, since the picture data starts where they end. The clock is a base time plus
 * a count of frames decoded; pausing, falling behind and sound running dry move that base or clear
 * it so it starts anew. The sound and reader jobs share the tracks and the reader with these
 * calls, so their job locks guard decoding into the rings and reading ahead.
 */
#include "title/video/movie_playback.h"

#include <algorithm>

#include "title/video/audio_decoder.h"
#include "title/video/entries.h"
#include "title/video/file_reader.h"
#include "title/video/kit_ring.h"
#include "title/video/kit_workers.h"
#include "title/video/movie_open.h"
#include "title/video/movie_record.h"
#include "title/video/movie_tracks.h"
#include "title/video/plane_decoder.h"
#include "title/video/plane_set.h"
#include "title/video/playback_clock.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Stdcall;
using U = uint32_t;

constexpr uint32_t kPlayReader = offsetof(VideoKitMovie, reader);
constexpr uint32_t kPlayReaderJob = offsetof(VideoKitMovie, readerJob);
constexpr uint32_t kPlaySoundJob = offsetof(VideoKitMovie, soundJob);

VideoKitMovie& PlayMovie(uint32_t movie) { return memory::Ref<VideoKitMovie>(movie); }
VideoKitReader& PlayReader(uint32_t movie) { return memory::Ref<VideoKitReader>(movie + kPlayReader); }
VideoKitTrack& PlayTrack(uint32_t track) { return memory::Ref<VideoKitTrack>(track); }
uint32_t PlayTrackAt(uint32_t movie, uint32_t j) { return PlayMovie(movie).tracks + sizeof(VideoKitTrack) * j; }

// Callers here hold the reader job's lock, since the background job works on the same buffer.
int32_t ReadAhead(X86Context& c, uint32_t movie) {
  return guest::CallAt<Stdcall, int32_t(U)>(c, PlayReader(movie).readAhead, movie + kPlayReader);
}

void Account(uint32_t movie, uint32_t now) {
  VideoKitMovie& m = PlayMovie(movie);
  // A nonzero lastDecodeEnd means the time since the last decode is still uncounted. Clearing it
  // makes the first call after a decode count it, and later calls add nothing.
  if (m.lastDecodeEnd != 0) {
    m.outsideTime += now - m.lastDecodeEnd;
    m.lastDecodeEnd = 0;
  }
}

// Walks one length-prefixed packet for each track in the file, opened or not, and leaves p at the
// picture data. Skipping the unopened ones matters: p would otherwise stop inside a sound packet.
void DecodeAudio(X86Context& c, uint32_t movie, uint32_t& p, uint32_t frameEnd) {
  bool locked = false;
  const uint32_t job = movie + kPlaySoundJob;
  for (uint32_t i = 0; i < PlayMovie(movie).fileTrackCount; ++i) {
    // No room for a length word, or an address that wraps, ends the walk with no picture bytes
    // left.
    if (p + 4 > frameEnd || p + 4 < p) {
      p = frameEnd;
      break;
    }
    const uint32_t length = memory::Load32(p);
    const uint32_t bytes = p + 4;
    // A length that runs past the frame is cut at its end.
    const uint32_t packetEnd = bytes + std::min(length, frameEnd - bytes);
    int32_t j = -1;
    for (uint32_t k = 0; k < PlayMovie(movie).openedTrackCount; ++k) {
      // The opened list holds file track numbers; its position k selects the track record. With no
      // match j stays -1 and the packet is stepped over.
      if (memory::Load32(PlayMovie(movie).openedTracks + 4 * k) == i) {
        j = int32_t(k);
        break;
      }
    }
    if (j >= 0 && length != 0) {
      // The lock is taken at the first packet that is decoded and kept to the end, so a frame
      // without sound to decode does not wait for the sound job.
      if (!locked) {
        LockJob(c, SoundWorker, job);
        locked = true;
      }
      // A packet opens with its decoded size, which is counted down below; length is the packed
      // size. Fewer than four bytes count as no samples.
      uint32_t remaining = packetEnd - bytes >= 4 ? memory::Load32(bytes) : 0;
      const uint32_t track = PlayTrackAt(movie, uint32_t(j));
      guest::StackFrame frame(c);
      // Three words the decoder fills: where the samples are, how many bytes, and where the next
      // block starts.
      const uint32_t out = frame.Alloc(12);
      uint32_t cursor = bytes + 4;
      while (remaining != 0) {
        DecodeAudioPacket(c, PlayTrack(track).decoder, out, out + 4, cursor, out + 8, packetEnd);
        // The last block may decode to more than is wanted: with 3000 bytes due and blocks of
        // 2048, the second adds 952.
        const uint32_t n = std::min(memory::Load32(out + 4), remaining);
        remaining -= n;
        AppendTrackSamples(track, memory::Load32(out), n);
        cursor = memory::Load32(out + 8);
        // Past the packet's bytes nothing is left but silence.
        if (cursor >= packetEnd) break;
      }
    }
    // Goes by the packet's length, not by how far the decoder got.
    p = packetEnd;
  }
  if (locked) UnlockJob(c, SoundWorker, job);
}

}  // namespace

// Adds samples to the track's ring, dropping the oldest when room is short. With a ring of 1000,
// 900 waiting and 300 new, 100 fit, so the read position skips 200 and waiting goes to 700 and
// then 1000.
void AppendTrackSamples(uint32_t track, uint32_t samples, uint32_t n) {
  VideoKitTrack& t = PlayTrack(track);
  n = std::min(n, t.ringSize);
  const uint32_t waitingAt = track + uint32_t(offsetof(VideoKitTrack, waiting));
  const uint32_t space = t.ringSize - std::min(memory::LoadRelaxed32(waitingAt), t.ringSize);
  if (n > space) {
    const uint32_t over = n - space;
    t.readPosition += over;
    // One subtraction is enough, as no more than a full ring is ever skipped.
    if (t.readPosition >= t.ringEnd) t.readPosition -= t.ringSize;
    // The count is changed by atomic adds instead of being stored, so a change made meanwhile by
    // another thread is kept.
    memory::ExchangeAdd32(waitingAt, 0u - over);
  }
  memory::ExchangeAdd32(waitingAt, n);
  CopyIntoRing(t.ringStart, t.ringEnd, t.writePosition, samples, n);
}

// Keeps the two longest times from the start of a decode to the next wait or pause call, with
// their frames. Gaps of 40, 70 and 50 leave 70 as largest and 50 second, the 40 having moved down
// and then been replaced. Clearing gapStart counts a gap once.
void NoteFrameGap(uint32_t movie, uint32_t now) {
  VideoKitMovie& m = PlayMovie(movie);
  if (m.gapStart == 0) return;
  const uint32_t gap = now - m.gapStart;
  m.gapStart = 0;
  if (gap > m.largestGap) {
    m.secondGap = m.largestGap;
    m.secondGapFrame = m.largestGapFrame;
    m.largestGap = gap;
    m.largestGapFrame = m.currentFrame;
  } else if (gap > m.secondGap) {
    m.secondGap = gap;
    m.secondGapFrame = m.currentFrame;
  }
}

// Returns 1 when the movie has stopped and 0 otherwise, also for a frame that was decoded already.
uint32_t VideoKitDecodeFrame(X86Context& c, uint32_t movie) {
  if (movie == 0 || PlayMovie(movie).lastDecodedFrame == PlayMovie(movie).currentFrame) return 0;
  if (PlayMovie(movie).firstFrameLongGap) {
    PlayMovie(movie).firstFrameLongGap = 0;
    if (PlayMovie(movie).audioRunning) {
      // Sound is stopped and started again, and the zeroed base makes the clock restart after this
      // frame.
      TrackSync(c, movie, 0);
      TrackSync(c, movie, 1);
    }
    PlayMovie(movie).clockBase = PlayMovie(movie).pausedElapsed = PlayMovie(movie).skew = 0;
  }
  PlayReader(movie).foregroundBusy = 1;
  const uint32_t start = PlaybackClock(c);
  VideoKitMovie& m = PlayMovie(movie);
  m.decodeStart = start;
  const uint32_t length = std::max(1u, m.roundedRate);
  const uint32_t old = m.historyIndex;
  // The history runs backwards and wraps: with 30 slots, 5 goes to 4 and 0 to 29. The clamp keeps
  // an index from outside the ring within it.
  const uint32_t index = int32_t(old) - 1 < 0 ? length - 1 : std::min(old - 1, length - 1);
  m.historyIndex = index;
  // The figures after the start time are running totals, so the difference between two slots is
  // what was spent between them.
  const uint32_t history[7] = {start, m.audioTime, m.videoTime, m.outsideTime, PlayReader(movie).frameReadTime,
                               PlayReader(movie).idleReadAheadTime, PlayReader(movie).busyReadAheadTime};
  for (uint32_t a = 0; a < 7; ++a) memory::Store32(PlayMovie(movie).statisticRings[a] + 4 * index, history[a]);
  if (PlayMovie(movie).firstDecodeClock == 0) {
    const uint32_t previous = std::min(old, length - 1);
    const uint32_t nominal =
        PlayMovie(movie).headerRateNumerator == 0
            ? 0
            : uint32_t(uint64_t(PlayMovie(movie).headerRateDivisor) * 1000 / PlayMovie(movie).headerRateNumerator);
    // The first frame has no predecessor, so the slot before it gets a start time one frame period
    // earlier, 33 ms at 30 frames a second. Read-ahead times gathered while opening are cleared
    // with it.
    memory::Store32(PlayMovie(movie).statisticRings[0] + 4 * previous, PlayMovie(movie).decodeStart - nominal);
    PlayReader(movie).busyReadAheadTime = 0;
    PlayMovie(movie).firstDecodeClock = PlayMovie(movie).decodeStart;
    PlayReader(movie).idleReadAheadTime = 0;
  } else if (PlayMovie(movie).openedTrackCount != 0) {
    FeedSoundTracks(c, movie);
  }
  PlayMovie(movie).gapStart = PlayMovie(movie).decodeStart;
  if (PlayReader(movie).error) PlayMovie(movie).stop = 1;
  if (PlayMovie(movie).stop) return 1;

  uint32_t p = PlayMovie(movie).frameData;
  const uint32_t frameEnd = CurrentFrameEnd(movie);
  DecodeAudio(c, movie, p, frameEnd);
  const uint32_t mid = PlaybackClock(c);
  // Without a frame buffer the picture is left out, but the sound above has been decoded.
  if (PlayMovie(movie).decodeReady != 0 && PlayMovie(movie).frameBufferInfo != 0) {
    memory::FillGuest(PlayMovie(movie).changeMap, 0, PlayMovie(movie).blockCount);
    if (PlayMovie(movie).memoryFrames == 0 && PlayReader(movie).reading == 0) {
      const uint32_t wanted = std::min(PlayMovie(movie).largestRunBytes, PlayReader(movie).target);
      // Tops up below three quarters of the smaller figure: with 1000 wanted, reading starts under
      // 750.
      if (PlayReader(movie).buffered < (wanted * 3) >> 2) {
        const uint32_t job = movie + kPlayReaderJob;
        // A try, so decoding does not wait on the reader's lock. If the worker holds it, the slice
        // is given up to let that read go on.
        if (TryLockJob(c, ReaderWorker, job)) {
          ReadAhead(c, movie);
          UnlockJob(c, ReaderWorker, job);
        } else if (!(PlayMovie(movie).flags & kOpenNoReaderJob)) {
          YieldSlice(c);
        }
      }
    }
    const VideoKitMovie& d = PlayMovie(movie);
    const uint32_t key = memory::Load32(d.frameIndex + 4 * (d.currentFrame - 1)) & 1;
    // The planes' readers read zeros past the frame's bytes.
    PictureDataEnd = std::max(frameEnd, p);
    const uint32_t skip = DecodePlaneSet(c, d.frameBufferInfo, d.changeMap, d.blockColumns, p, key,
                                         movie + offsetof(VideoKitMovie, listBuffers), d.flags, d.headerFlags);
    // Shared by the movies, so the bound is dropped as soon as this frame is done.
    PictureDataEnd = 0;
    PlayMovie(movie).lastSkipCount = skip;
  }
  if (PlayMovie(movie).openedTrackCount != 0) FeedSoundTracks(c, movie);
  PlayMovie(movie).framesDecoded += 1;
  // The first decoded frame sets the base, so time spent opening does not count as being late.
  if (PlayMovie(movie).clockBase == 0) {
    PlayMovie(movie).clockBase = PlaybackClock(c);
    PlayMovie(movie).clockBaseCount = PlayMovie(movie).framesDecoded - 1;
    PlayMovie(movie).pausedElapsed = 0;
  }
  const uint32_t end = PlaybackClock(c);
  VideoKitMovie& e = PlayMovie(movie);
  e.lastDecodeEnd = end;
  e.audioTime += mid - e.decodeStart;
  e.videoTime += end - mid;
  PlayReader(movie).foregroundBusy = 0;
  // Marks the frame as done; another call before the frame changes returns at once.
  PlayMovie(movie).lastDecodedFrame = PlayMovie(movie).previousFrame = PlayMovie(movie).currentFrame;
  return 0;
}
GUEST_ROUTINE(kVideoKitDecodeFrameAt, VideoKitDecodeFrame, guest::Stdcall);

// Returns 1 while the next frame is not yet due and 0 when it is time to decode, or when the movie
// is null or stopped.
uint32_t VideoKitShouldWait(X86Context& c, uint32_t movie) {
  if (movie == 0) return 0;
  if ((PlayMovie(movie).framesDecoded == 0 && PlayMovie(movie).paused == 0) || PlayMovie(movie).stop) return 0;
  if (PlayMovie(movie).clockBase == 0) StartClock(c, movie);
  if (PlayMovie(movie).openedTrackCount != 0) FeedSoundTracks(c, movie);
  const uint32_t now = PlaybackClock(c);
  Account(movie, now);
  NoteFrameGap(movie, now);
  VideoKitMovie& m = PlayMovie(movie);
  // While paused, or with tracks opened but sound not running, no frame falls due and the call
  // goes on to read ahead.
  if (!(m.paused || (m.openedTrackCount != 0 && m.audioRunning == 0))) {
    if (m.rateNumerator == 0) return 0;
    // The due time is in milliseconds from the base, scaled by a speed in 16.16 fixed point: three
    // frames at 30 a second are due at 100, and a speed of 0x8000 makes that 50.
    const uint64_t frames = uint64_t(uint32_t((m.framesDecoded - m.clockBaseCount) * 1000));
    uint64_t due64 = uint64_t(m.rateDivisor) * frames / m.rateNumerator;
    const uint32_t speed = memory::Ref<VideoKitTrack>(m.tracks).speed;
    const uint32_t due = uint32_t((uint64_t(uint32_t(due64)) * speed) >> 16);
    // Signed, so early is negative: 90 ms elapsed against 100 due gives -10 and the caller waits.
    const int32_t lateness = int32_t(now - (m.clockBase + m.skew) - due);
    if (lateness >= 0) {
      // Beyond two frame times the schedule is given up instead of racing to catch up. A silent
      // movie restarts its clock here. With sound, the delay becomes skew, paid back over about a
      // second: 500 ms late at 25 frames a second gives a step of 20.
      if (lateness > int32_t(m.latenessLimit)) {
        if (m.openedTrackCount == 0) {
          m.clockBase = now;
          m.clockBaseCount = m.framesDecoded - 1;
          m.pausedElapsed = 0;
        } else {
          m.skew = uint32_t(lateness);
          m.skewStep = uint32_t(uint64_t(uint32_t(lateness)) * m.rateDivisor / m.rateNumerator);
        }
      }
      // Taken off at each due frame until none is left, clamped at 0.
      m.skew = m.skew >= m.skewStep ? m.skew - m.skewStep : 0;
      return 0;
    }
  }
  if (PlayMovie(movie).memoryFrames != 0) return 1;
  const uint32_t job = movie + kPlayReaderJob;
  // The spare time goes into reading ahead, and a busy lock means the read is already under way
  // elsewhere.
  if (TryLockJob(c, ReaderWorker, job)) {
    ReadAhead(c, movie);
    UnlockJob(c, ReaderWorker, job);
  }
  return 1;
}
GUEST_ROUTINE(kVideoKitShouldWaitAt, VideoKitShouldWait, guest::Stdcall);

uint32_t VideoKitPause(X86Context& c, uint32_t movie, uint32_t flag) {
  if (movie == 0) return 0;
  const uint32_t now = PlaybackClock(c);
  Account(movie, now);
  NoteFrameGap(movie, now);
  // Worked out before the flag is overwritten below.
  const bool resume = flag == 0 && PlayMovie(movie).paused != 0;
  // Taken on the change to paused alone, so pausing twice keeps the first elapsed time.
  if (flag != 0 && PlayMovie(movie).paused == 0) PlayMovie(movie).pausedElapsed = now - PlayMovie(movie).clockBase;
  PlayMovie(movie).paused = flag;
  for (uint32_t j = 0; j < PlayMovie(movie).openedTrackCount; ++j) {
    const uint32_t r = PlayTrackAt(movie, j);
    if (PlayTrack(r).pause != 0) guest::CallAt<Stdcall, U(U, U)>(c, PlayTrack(r).pause, r, flag);
  }
  if (PlayMovie(movie).framesDecoded != 0 && PlayMovie(movie).openedTrackCount != 0) FeedSoundTracks(c, movie);
  // Moves the base forward by the length of the pause: base 1000, paused at 1600 and resumed at
  // 5000 gives 4400, still 600 ms elapsed.
  if (resume) PlayMovie(movie).clockBase = PlaybackClock(c) - PlayMovie(movie).pausedElapsed;
  return PlayMovie(movie).paused;
}
GUEST_ROUTINE(kVideoKitPauseAt, VideoKitPause, guest::Stdcall);

// Steps to the next frame, going from the last back to frame 1. If a track ran dry while it still
// had sound to come, sound and reading are brought back in step first.
uint32_t VideoKitNextFrame(X86Context& c, uint32_t movie) {
  if (movie == 0) return 0;
  PlayReader(movie).foregroundBusy = 0;
  bool resync = false;
  for (uint32_t j = 0; j < PlayMovie(movie).openedTrackCount; ++j) {
    VideoKitTrack& t = PlayTrack(PlayTrackAt(movie, j));
    if (t.underrun == 0) continue;
    // The loop does not stop at the first hit, so the flags of the other tracks are cleared too.
    t.underrun = 0;
    const uint32_t current = PlayMovie(movie).currentFrame;
    // Running dry on frame one or past the track's last sound is no reason to resync.
    if (current >= 2 && int32_t(current) <= int32_t(t.lastBlockFrame)) resync = true;
  }
  if (resync) {
    PlayMovie(movie).resyncCount += 1;
    // Both jobs are held off while sound is stopped and the buffer refilled, so neither worker
    // acts on the half-reset state.
    LockJobPair(c, SoundWorker, movie + kPlaySoundJob, ReaderWorker, movie + kPlayReaderJob);
    TrackSync(c, movie, 0);
    // Refills to 29/32 of the target, 29000 of 32000, or until the reader has nothing more to
    // give.
    while (PlayReader(movie).buffered < ((PlayReader(movie).target * 29) >> 5)) {
      if (ReadAhead(c, movie) == 0) break;
    }
    // A zero base makes the next decode or wait call start the clock anew, so the refill does not
    // count as lateness.
    PlayMovie(movie).clockBase = PlayMovie(movie).skew = PlayMovie(movie).pausedElapsed = 0;
    TrackSync(c, movie, 1);
    UnlockJob(c, SoundWorker, movie + kPlaySoundJob);
    UnlockJob(c, ReaderWorker, movie + kPlayReaderJob);
  }
  PlayReader(movie).foregroundBusy = 1;
  if (PlayMovie(movie).openedTrackCount != 0) FeedSoundTracks(c, movie);
  Account(movie, PlaybackClock(c));
  const uint32_t current = PlayMovie(movie).currentFrame;
  GotoFrame(c, movie, current < PlayMovie(movie).frameCount ? current + 1 : 1);
  PlayReader(movie).foregroundBusy = 0;
  return 0;
}
GUEST_ROUTINE(kVideoKitNextFrameAt, VideoKitNextFrame, guest::Stdcall);

// The order matters: the jobs leave their workers before the tracks, reader and buffers they use
// are released, and the record goes last because it holds the pointers.
uint32_t VideoKitClose(X86Context& c, uint32_t movie) {
  if (movie == 0) return 0;
  VideoKitPause(c, movie, 1);
  // The same test as at opening: a movie without a reader job passes worker 0.
  const bool noReader = (PlayMovie(movie).flags & kOpenNoReaderJob) || PlayMovie(movie).memoryFrames != 0;
  const uint32_t readerWorker = noReader ? 0 : ReaderWorker.Get();
  const uint32_t soundWorker = PlayMovie(movie).openedTrackCount == 0 ? 0 : SoundWorker.Get();
  const uint32_t gone =
      RemoveJobs(c, readerWorker, movie + kPlayReaderJob, soundWorker, movie + kPlaySoundJob, 1);
  // The worker went with its last job, so the shared variable is cleared and the next open makes a
  // new one.
  if (gone & 1) ReaderWorker = 0;
  if (gone & 2) SoundWorker = 0;
  for (uint32_t j = 0; j < PlayMovie(movie).openedTrackCount; ++j) {
    const uint32_t r = PlayTrackAt(movie, j);
    guest::CallAt<Stdcall, U(U)>(c, PlayTrack(r).close, r);
    FreeAudioDecoder(c, PlayTrack(r).decoder);
    if (PlayTrack(r).ringStart != 0) KitFree(c, PlayTrack(r).ringStart);
  }
  // Three cases: a streamed movie closes its reader and frees the read-ahead block, a whole-file
  // copy frees that copy, and a memory image stays with the caller.
  if (PlayMovie(movie).memoryFrames == 0) {
    guest::CallAt<Stdcall, void(U)>(c, PlayReader(movie).closeReader, movie + kPlayReader);
    KitFree(c, PlayMovie(movie).readAheadBuffer);
  } else if (!(PlayMovie(movie).flags & kOpenMemory)) {
    KitFree(c, PlayMovie(movie).memoryFrames);
  }
  if (PlayMovie(movie).kitFrameBuffers != 0) KitFree(c, PlayMovie(movie).kitFrameBuffers);
  memory::FillGuest(movie, 0, sizeof(VideoKitMovie));
  KitFree(c, movie);
  return 0;
}
GUEST_ROUTINE(kVideoKitCloseAt, VideoKitClose, guest::Stdcall);

}  // namespace video
