/*
 * Opens a movie's requested sound tracks, feeds their outputs from rings of 16-bit samples, and
 * supplies the callbacks through which the kit's workers run the sound and reader jobs.
 * SetUpMovieTracks must run first, as everything else walks the opened-track list and the records
 * it builds. FeedSoundTracks and TrackSync both take the sound job's lock, so a ring is not
 * drained while it is being reset. The waiting count is changed atomically because another thread
 * also alters it.
 */
#include "title/video/movie_tracks.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/bind.h"
#include "title/libs/entries.h"
#include "title/video/audio_decoder.h"
#include "title/video/entries.h"
#include "title/video/file_reader.h"
#include "title/video/kit_ring.h"
#include "title/video/kit_workers.h"
#include "title/video/movie_record.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;

constexpr guest::Entry<kDirectSoundAttachAt, Cdecl, uint32_t(uint32_t argument)> kTracksDirectSoundAttach;
// Both jobs are embedded in the movie record, so a callback given a job's address subtracts this
// offset to find the movie.
constexpr uint32_t kTracksReaderJob = offsetof(VideoKitMovie, readerJob);
constexpr uint32_t kTracksSoundJob = offsetof(VideoKitMovie, soundJob);
constexpr uint32_t kTracksReader = offsetof(VideoKitMovie, reader);
// The reader hooks receive the reader's address rather than the movie's, so they need the job's
// offset from there.
constexpr uint32_t kReaderJobInReader = offsetof(VideoKitReader, job);

VideoKitMovie& TracksMovie(uint32_t movie) { return memory::Ref<VideoKitMovie>(movie); }
VideoKitTrack& TrackRef(uint32_t track) { return memory::Ref<VideoKitTrack>(track); }
uint32_t TrackAt(uint32_t movie, uint32_t j) { return TracksMovie(movie).tracks + sizeof(VideoKitTrack) * j; }

// The ring's waiting count is the one word both threads change.
uint32_t WaitingAt(uint32_t track) { return track + uint32_t(offsetof(VideoKitTrack, waiting)); }

// Closes the gap so that list position j keeps matching track record j: dropping entry 1 of {0, 2,
// 5} leaves {0, 5}.
void DropListEntry(uint32_t movie, uint32_t i) {
  VideoKitMovie& m = TracksMovie(movie);
  for (uint32_t k = i; k + 1 < m.openedTrackCount; ++k) {
    memory::Store32(m.openedTracks + 4 * k, memory::Load32(m.openedTracks + 4 * (k + 1)));
  }
  m.openedTrackCount -= 1;
}

// The track-open routine, installing the DirectSound driver when no sound system is there.
bool TrackOpener(X86Context& c) {
  if (TrackOpenFunction != 0) return true;
  // Another sound system is replaced only while it has no tracks open.
  if (SoundOpenFunction != 0 && SoundOpenFunction != kDirectSoundAttachAt && OpenSoundTrackCount != 0) return false;
  SoundOpenFunction = kDirectSoundAttachAt;
  uint32_t opener = kTracksDirectSoundAttach(c, 0u);
  if (opener != 0) TrackOpenFunction = opener;
  return TrackOpenFunction != 0;
}

// Sets up the record for file track k; false drops the track.
bool SetUpTrack(X86Context& c, uint32_t movie, uint32_t r, uint32_t k) {
  VideoKitMovie& m = TracksMovie(movie);
  // Cleared before any refusal, so a dropped track leaves no stale ring address in its record.
  TrackRef(r).ringStart = 0;
  const uint32_t fmt = memory::Load32(m.trackFormats + 4 * k);
  if ((fmt & (kTrackCosineKind | kTrackPlayable)) == 0) return false;
  if (!TrackOpener(c)) return false;
  uint32_t rate = fmt & 0xFFFF;
  if (m.rateNumerator != 0 && m.rateDivisor != 0) {
    // Scales the output rate by the effective frame rate over the header's, so sound keeps pace
    // with a changed picture speed: 22050 Hz in a 30/1 movie played at 60/1 becomes 44100 Hz. The
    // header's rate words are divisors here and must not be 0.
    const double exact = double(m.headerRateDivisor) * double(rate) * double(m.rateNumerator) /
                         (double(m.rateDivisor) * double(m.headerRateNumerator));
    rate = uint32_t(std::nearbyint(exact));
  }
  const uint32_t bits = (fmt & kTrackSixteenBit) ? 16 : 8;
  const uint32_t channels = (fmt & kTrackStereo) ? 2 : 1;
  if (guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          c, TrackOpenFunction, r, rate, bits, channels, TracksMovie(movie).flags, movie) == 0) {
    return false;
  }
  // An output that names no block size gets a mask that keeps every bit; with 0, FeedSoundTracks
  // would mask each write down to nothing.
  if (TrackRef(r).blockMask == 0) TrackRef(r).blockMask = 0xFFFFFFFF;
  // Rounds up to a multiple of 256: 1000 becomes 1024.
  TrackRef(r).ringSize = (memory::Load32(TracksMovie(movie).trackSizes + 4 * k) + 255) & ~255u;
  TracksMovie(movie).memoryTaken += TrackRef(r).ringSize + KitPlanTotal();
  TrackRef(r).ringStart = KitPlanAllocate(c, TrackRef(r).ringSize);
  if (TrackRef(r).ringStart == 0) {
    // The output is already open at this point, so it has to be closed before the track is
    // dropped.
    guest::CallAt<Stdcall, void(uint32_t)>(c, TrackRef(r).close, r);
    return false;
  }
  OpenSoundTrackCount = OpenSoundTrackCount + 1;
  VideoKitTrack& t = TrackRef(r);
  t.eightBit = (fmt & kTrackSixteenBit) ? 0 : 1;
  t.ringEnd = t.ringStart + t.ringSize;
  t.writePosition = t.readPosition = t.ringStart;
  // An output slower than the prefill's span gets no prefill beyond what it holds itself.
  const uint64_t perSecond = uint64_t(rate) * channels * 2;
  // The cap keeps the unsigned subtraction below from wrapping.
  const uint32_t latency = std::min(t.latency, kTrackPrefillMs);
  // Rounding down to 4 bytes keeps 16-bit stereo frames whole. At 44100 Hz stereo, each 100 ms
  // left to fill takes 17640 bytes.
  t.prefill = uint32_t(perSecond * (kTrackPrefillMs - latency) / 1000) & ~3u;
  if (t.prefill > t.ringSize) t.prefill = t.ringSize;
  // Kind 1 needs the cosine bit without the playable bit; a format with both gets kind 0.
  const uint32_t kind = (fmt & (kTrackCosineKind | kTrackPlayable)) == kTrackCosineKind ? 1 : 0;
  // The decoder gets the file's own sample rate, not the adjusted rate the output was opened with.
  const uint32_t decoder = CreateAudioDecoder(c, fmt & 0xFFFF, channels, kind);
  VideoKitMovie& mm = TracksMovie(movie);
  VideoKitTrack& u = TrackRef(r);
  u.decoder = decoder;
  // Marks the point three quarters of a second before the end: 300 frames at 30/1 give 300 - 90 /
  // 4 = 278. A 10-frame movie wraps to what FeedSoundTracks reads as -12, so its end rule holds
  // from the start.
  u.lastBlockFrame = mm.frameCount - (mm.headerRateNumerator * 3) / (mm.headerRateDivisor * 4);
  u.waiting = 0;
  if (decoder == 0) {
    // No decoder, no samples: the track goes, with its output and its ring.
    guest::CallAt<Stdcall, void(uint32_t)>(c, u.close, r);
    KitFree(c, u.ringStart);
    TrackRef(r).ringStart = 0;
    return false;
  }
  return true;
}

void CopyFromRing(uint32_t track, uint32_t destination, uint32_t n) {
  VideoKitTrack& t = TrackRef(track);
  if (!t.eightBit) {
    CopyOutOfRing(t.ringStart, t.ringEnd, t.readPosition, destination, n);
    return;
  }
  // n counts ring bytes and must be even; the output receives half as many. Each sample keeps its
  // high byte, and the XOR turns signed into unsigned: 0x0000 becomes 0x80 and 0x8000 becomes
  // 0x00.
  for (uint32_t i = 0; i < n; i += 2) {
    memory::Store8(destination++, uint8_t(memory::Load8(t.readPosition + 1) ^ 0x80));
    t.readPosition += 2;
    if (t.readPosition >= t.ringEnd) t.readPosition = t.ringStart;
  }
}

}  // namespace

void SetUpMovieTracks(X86Context& c, uint32_t movie) {
  VideoKitMovie& m = TracksMovie(movie);
  m.openedTrackCount = 0;
  const uint32_t n = m.fileTrackCount;
  const uint32_t requested = std::min(RequestedTrackCount.Get(), kMaxRequestedTracks);
  if (n != 0 && requested != 0) {
    // Ids that the file lacks are passed over, and a repeated id is listed again, so the list
    // needs room for one word per request.
    for (uint32_t i = 0; i < requested; ++i) {
      const uint32_t id = memory::Load32(RequestedTrackIds + 4 * i);
      for (uint32_t k = 0; k < n; ++k) {
        if (memory::Load32(TracksMovie(movie).trackIds + 4 * k) == id) {
          // Stores the track's position in the file's table, not its id, because the format and
          // size arrays are indexed by position.
          memory::Store32(TracksMovie(movie).openedTracks + 4 * TracksMovie(movie).openedTrackCount, k);
          TracksMovie(movie).openedTrackCount += 1;
          break;
        }
      }
    }
  }
  // The request serves one open only; the next falls back to the single id 0 unless it is set
  // again.
  memory::Store32(RequestedTrackIds, 0);
  RequestedTrackCount = 1;
  uint32_t i = 0, r = TracksMovie(movie).tracks;
  // On a refusal neither i nor r advances: the list closes up and the next file track reuses the
  // same record.
  while (i < TracksMovie(movie).openedTrackCount) {
    const bool kept = SetUpTrack(c, movie, r, memory::Load32(TracksMovie(movie).openedTracks + 4 * i));
    if (TrackRef(r).speed == 0) TrackRef(r).speed = kTrackNominalSpeed;
    if (kept && TrackRef(r).ringStart != 0) {
      ++i;
      r += sizeof(VideoKitTrack);
    } else {
      DropListEntry(movie, i);
    }
  }
}

uint32_t SoundJobUrgency(uint32_t job, uint32_t stamp) {
  const uint32_t last = TracksMovie(job - kTracksSoundJob).soundJobStamp;
  // Gives 0 once the job has run for this stamp. Otherwise the older the last run, the larger the
  // value: last 5 gives 0xFFFFFFFA, last 9 gives 0xFFFFFFF6.
  return stamp == last ? 0 : ~last;
}
GUEST_ROUTINE(kSoundJobUrgencyAt, SoundJobUrgency, guest::Stdcall);

uint32_t SoundJobRun(X86Context& c, uint32_t job, uint32_t stamp) {
  const uint32_t movie = job - kTracksSoundJob;
  if (TracksMovie(movie).openedTrackCount != 0) FeedSoundTracks(c, movie);
  // Stamped even when there are no tracks, so the job stops asking to run again for this stamp.
  TracksMovie(movie).soundJobStamp = stamp;
  return 0;
}
GUEST_ROUTINE(kSoundJobRunAt, SoundJobRun, guest::Stdcall);

uint32_t ReaderJobUrgency(uint32_t job, uint32_t stamp) {
  const uint32_t movie = job - kTracksReaderJob;
  const VideoKitReader& r = memory::Ref<VideoKitReader>(movie + kTracksReader);
  // Percentage filled; the added 1 keeps a target of 0 from dividing by zero.
  const uint32_t p = (r.buffered * 100 + 100) / (r.target + 1);
  // Below half full the stamp is ignored, so the job can ask again within the same stamp. 10
  // percent gives 0xFFFFFFF5, while a fuller buffer last served at stamp 5 gives only 0x7FFFFFFB.
  if (p < 50) return ~p;
  const uint32_t last = TracksMovie(movie).readerJobStamp;
  if (stamp == last) return 0;
  return 0x80000000u - last;
}
GUEST_ROUTINE(kReaderJobUrgencyAt, ReaderJobUrgency, guest::Stdcall);

uint32_t ReaderJobRun(X86Context& c, uint32_t job, uint32_t stamp) {
  const uint32_t movie = job - kTracksReaderJob;
  const uint32_t reader = movie + kTracksReader;
  guest::CallAt<Stdcall, int32_t(uint32_t)>(c, memory::Ref<VideoKitReader>(reader).readAhead, reader);
  TracksMovie(movie).readerJobStamp = stamp;
  return 0;
}
GUEST_ROUTINE(kReaderJobRunAt, ReaderJobRun, guest::Stdcall);

void FeedSoundTracks(X86Context& c, uint32_t movie) {
  const uint32_t count = TracksMovie(movie).openedTrackCount;
  if (count == 0 || TrackRef(TrackAt(movie, count - 1)).canTakeData == 0) return;
  const uint32_t job = movie + kTracksSoundJob;
  // Gives up rather than waits when the job is locked, for instance by TrackSync; a later call
  // feeds the tracks.
  if (TryLockJob(c, SoundWorker, job) == 0) return;
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t r = TrackAt(movie, j);
    for (;;) {
      if (guest::CallAt<Stdcall, uint32_t(uint32_t)>(c, TrackRef(r).canTakeData, r) == 0) break;
      const uint32_t f = memory::LoadRelaxed32(WaitingAt(r));
      const int32_t current = int32_t(TracksMovie(movie).currentFrame);
      // Normally more than the low-water amount must be waiting. Past lastBlockFrame any remainder
      // goes out, so the end of the sound is not left in the ring.
      if (!(f > TrackRef(r).lowWater || (current > int32_t(TrackRef(r).lastBlockFrame) && f != 0))) break;
      guest::StackFrame frame(c);
      const uint32_t out = frame.Alloc(8);
      memory::Store32(out, 0);
      memory::Store32(out + 4, 0);
      if (guest::CallAt<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(c, TrackRef(r).beginWrite, r, out, out + 4) == 0) {
        break;
      }
      const uint32_t d = memory::Load32(out);
      uint32_t n = memory::Load32(out + 4);
      // The output counts 8-bit samples and the ring 16-bit ones, so room for 1000 bytes takes
      // 2000 from the ring.
      if (TrackRef(r).eightBit) n *= 2;
      if (n > f) n = f;
      // Sends whole blocks until the movie's end is near. The shift restates the mask in ring
      // bytes: 0xFFFFFFFC becomes 0xFFFFFFF8 for an 8-bit output.
      if (!(int32_t(TracksMovie(movie).currentFrame) > int32_t(TrackRef(r).lastBlockFrame))) n &= TrackRef(r).blockMask << TrackRef(r).eightBit;
      // Adding the negated n subtracts it atomically, so bytes counted in since the load above are
      // not lost.
      memory::ExchangeAdd32(WaitingAt(r), 0u - n);
      CopyFromRing(r, d, n);
      if (TrackRef(r).eightBit) n /= 2;
      guest::CallAt<Stdcall, uint32_t(uint32_t, uint32_t)>(c, TrackRef(r).endWrite, r, n);
      // Less than one block may mask down to 0; without this exit the loop would spin while the
      // output still has room.
      if (n == 0) break;
    }
  }
  UnlockJob(c, SoundWorker, job);
}

// Tops the ring up to the prefill with silence that plays before the samples already waiting, and
// returns its length in milliseconds: 4410 missing bytes at 22050 Hz mono are 100 ms.
uint32_t PadTrackWithSilence(uint32_t track) {
  VideoKitTrack& t = TrackRef(track);
  const uint32_t waiting = memory::LoadRelaxed32(WaitingAt(track));
  if (waiting >= t.prefill) return 0;
  const uint32_t missing = t.prefill - waiting;
  // The ring holds 16-bit samples whatever the output takes.
  const uint32_t perSecond = t.outputChannels * t.outputRate * 2;
  const uint32_t result = perSecond == 0 ? 0 : uint32_t(uint64_t(missing) * 1000 / perSecond);
  for (uint32_t i = 0; i < missing; ++i) {
    // Steps the read position backwards, wrapping from the ring's start to its last byte. Because
    // the prefill never exceeds the ring size, the zeros cannot reach the waiting samples.
    t.readPosition = t.readPosition == t.ringStart ? t.ringEnd - 1 : t.readPosition - 1;
    memory::Store8(t.readPosition, 0);
  }
  memory::ExchangeAdd32(WaitingAt(track), missing);
  return result;
}

uint32_t ReaderHookLock(X86Context& c, uint32_t reader) {
  LockJob(c, ReaderWorker, reader + kReaderJobInReader);
  return 0;
}
GUEST_ROUTINE(kReaderHookLockAt, ReaderHookLock, guest::Stdcall);

// Passes on whether the lock was taken; the other three hooks return 0 whatever happens.
uint32_t ReaderHookTryLock(X86Context& c, uint32_t reader) { return TryLockJob(c, ReaderWorker, reader + kReaderJobInReader); }
GUEST_ROUTINE(kReaderHookTryLockAt, ReaderHookTryLock, guest::Stdcall);

uint32_t ReaderHookUnlock(X86Context& c, uint32_t reader) {
  UnlockJob(c, ReaderWorker, reader + kReaderJobInReader);
  return 0;
}
GUEST_ROUTINE(kReaderHookUnlockAt, ReaderHookUnlock, guest::Stdcall);

uint32_t ReaderHookYield(X86Context& c, uint32_t /*reader*/) {
  YieldSlice(c);
  return 0;
}
GUEST_ROUTINE(kReaderHookYieldAt, ReaderHookYield, guest::Stdcall);

// Returns a position in the opened list, which is also the index of the track's record, or -1. For
// an id opened twice, the first entry wins.
int32_t FindTrackById(uint32_t movie, uint32_t id) {
  const VideoKitMovie& m = TracksMovie(movie);
  for (int32_t j = 0; j < int32_t(m.openedTrackCount); ++j) {
    const uint32_t k = memory::Load32(m.openedTracks + 4 * uint32_t(j));
    if (k < m.fileTrackCount && memory::Load32(m.trackIds + 4 * k) == id) return j;
  }
  return -1;
}

// Returns 0 on every path, so a caller cannot tell an unknown id or an output without volume
// control from success.
uint32_t VideoKitSetTrackLevel(X86Context& c, uint32_t movie, uint32_t id, uint32_t level) {
  if (movie == 0 || TracksMovie(movie).openedTrackCount == 0) return 0;
  const int32_t j = FindTrackById(movie, id);
  if (j < 0) return 0;
  const uint32_t r = TrackAt(movie, uint32_t(j));
  if (TrackRef(r).setVolume != 0) guest::CallAt<Stdcall, void(uint32_t, uint32_t)>(c, TrackRef(r).setVolume, r, level);
  return 0;
}
GUEST_ROUTINE(kVideoKitSetTrackLevelAt, VideoKitSetTrackLevel, guest::Stdcall);

uint32_t VideoKitSetTrackMixBins(X86Context& c, uint32_t movie, uint32_t id, uint32_t list, uint32_t count) {
  if (movie == 0 || TracksMovie(movie).openedTrackCount == 0) return 0;
  const int32_t j = FindTrackById(movie, id);
  if (j < 0) return 0;
  const uint32_t r = TrackAt(movie, uint32_t(j));
  if (TrackRef(r).setMixBins != 0) {
    guest::CallAt<Stdcall, void(uint32_t, uint32_t, uint32_t)>(c, TrackRef(r).setMixBins, r, list, count);
  }
  return 0;
}
GUEST_ROUTINE(kVideoKitSetTrackMixBinsAt, VideoKitSetTrackMixBins, guest::Stdcall);

// Starts or stops every output that supports it, and returns 1 if at least one reports that it is
// running.
uint32_t TrackSync(X86Context& c, uint32_t movie, uint32_t flag) {
  if (movie == 0 || TracksMovie(movie).openedTrackCount == 0) return 0;
  uint32_t result = 0;
  bool locked = false;
  const uint32_t job = movie + kTracksSoundJob;
  for (uint32_t j = 0; j < TracksMovie(movie).openedTrackCount; ++j) {
    const uint32_t r = TrackAt(movie, j);
    if (TrackRef(r).startStop == 0) continue;
    // The lock is taken at the first track that needs it and held to the end, keeping the sound
    // job out while rings are emptied.
    if (!locked) {
      LockJob(c, SoundWorker, job);
      locked = true;
    }
    const uint32_t running = guest::CallAt<Stdcall, uint32_t(uint32_t, uint32_t)>(c, TrackRef(r).startStop, r, flag ? 1 : 0);
    VideoKitMovie& m = TracksMovie(movie);
    if (running != 0) {
      result = 1;
      // Only the change from stopped to running resets the clock, so repeating a start does not
      // disturb the timing.
      if (m.audioRunning == 0) {
        m.audioRunning = 1;
        m.clockBase = 0;
        m.skew = 0;
        m.pausedElapsed = 0;
      }
    } else if (m.audioRunning != 0) {
      VideoKitTrack& t = TrackRef(r);
      t.writePosition = t.readPosition = t.ringStart;
      memory::StoreRelaxed32(WaitingAt(r), 0);
      // Runs after the ring is emptied, so the whole prefill becomes silence. It is skipped while
      // the movie still stands at frame 1 with that frame decoded last.
      if (!(m.currentFrame == 1 && m.lastDecodedFrame == 1)) PadTrackWithSilence(r);
      TracksMovie(movie).audioRunning = 0;
    }
  }
  if (locked) UnlockJob(c, SoundWorker, job);
  return result;
}

}  // namespace video
