/*
 * Streams a track's sound into a looping device buffer held in guest memory. DirectSoundAttach
 * picks the device and answers the address of DirectSoundTrackOpen, which sizes the buffer, fills
 * it with silence and puts the addresses of the track's operations into its record. Data then goes
 * through canTakeData, beginWrite and endWrite: the first settles a grant in bytes, the second
 * locks that much at the write position, and the third moves the position on and starts playback
 * once the prefill is used up. Output state lives in the track record, while the device and its
 * user count are shared between tracks.
 */
#include "title/video/sound_output.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "title/libs/entries.h"
#include "title/video/entries.h"
#include "title/video/movie_record.h"
#include "title/video/movie_tracks.h"
#include "title/video/playback_clock.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Entry;
using guest::Stdcall;
using U = uint32_t;

constexpr Entry<0x190A5B, Stdcall, U(U device)> kOutputReleaseDevice;
constexpr Entry<0x1929C7, Stdcall, U(U device, U description, U out, U outer)> kOutputCreateBuffer;
constexpr Entry<0x190A76, Stdcall, U(U buffer)> kOutputReleaseBuffer;
constexpr Entry<0x19243E, Stdcall, U(U buffer, U data, U bytes)> kOutputSetData;
constexpr Entry<0x191A32, Stdcall, U(U buffer, U offset, U bytes, U p1, U b1, U p2, U b2, U flags)> kOutputLock;
constexpr Entry<0x190A71, Stdcall, U(U buffer, U p1, U b1, U p2, U b2)> kOutputUnlock;
constexpr Entry<0x191962, Stdcall, U(U buffer, U, U, U flags)> kOutputPlay;
constexpr Entry<0x191986, Stdcall, U(U buffer)> kOutputStop;
constexpr Entry<0x1919DA, Stdcall, U(U buffer, U status)> kOutputStatus;
constexpr Entry<0x1919F6, Stdcall, U(U buffer, U play, U write)> kOutputPosition;
constexpr Entry<0x191A16, Stdcall, U(U buffer, U offset)> kOutputSetPosition;
constexpr Entry<0x191EC6, Stdcall, U(U buffer, U hertz)> kOutputSetFrequency;
constexpr Entry<0x1918F2, Stdcall, U(U buffer, int32_t volume)> kOutputSetVolume;
constexpr Entry<0x19192A, Stdcall, U(U buffer, U headroom)> kOutputSetHeadroom;
constexpr Entry<0x191EE2, Stdcall, U(U buffer, U bins)> kOutputSetMixBins;
constexpr Entry<0x191946, Stdcall, U(U buffer, U bins)> kOutputSetMixBinVolumes;
constexpr Entry<libs::kLoadSectionAt, Stdcall, U(U name)> kOutputLoadSection;
constexpr Entry<libs::kFreeSectionAt, Stdcall, U(U name)> kOutputFreeSection;

// Serves twice: as the gap a grant leaves before the play cursor, and as the bound that two cursor
// readings must stay within to count as consistent.
constexpr uint32_t kGuardBytes = 1024;
constexpr uint32_t kCursorPeriodMs = 12;
constexpr uint32_t kGapLimitMs = 540;
constexpr uint32_t kReplayMs = 50;
// The kit waits for the mixer to move a started buffer; a host that never moves it is not
// waited for past this.
constexpr uint32_t kStartGiveUpMs = 2000;
constexpr uint32_t kLoop = 1;
constexpr uint32_t kBufferFlags = 0xA0;
constexpr uint32_t kDefaultBinCount = 6;
// Matches the length of mixBins, levelBins and binVolumes in SoundOutputState, so a count is cut
// to this before it indexes them.
constexpr uint32_t kMostBins = 8;

SoundOutputState& OutputOf(uint32_t track) { return memory::Ref<SoundOutputState>(track + kTrackOutputOffset); }
VideoKitTrack& OutputTrack(uint32_t track) { return memory::Ref<VideoKitTrack>(track); }

// Undoes one successful AcquireSoundDevice. When the last user goes, a device the kit created is
// released and SoundDevice returns to 0xFFFFFFFF, the mark for no device. With OwnSoundDevice at 0
// the device is left alone.
void DropDeviceUser(X86Context& c) {
  SoundDeviceUsers = SoundDeviceUsers - 1;
  if (SoundDeviceUsers == 0 && OwnSoundDevice != 0 && SoundDevice != 0 && SoundDevice != 0xFFFFFFFF) {
    kOutputReleaseDevice(c, SoundDevice);
    SoundDevice = 0xFFFFFFFF;
  }
}

// Counts a user in and, for the first user of a kit-owned device, creates that device. On failure
// the count is back where it was, so DropDeviceUser must be paired with a result of 1 only.
uint32_t AcquireSoundDevice(X86Context& c) {
  const uint32_t users = SoundDeviceUsers;
  SoundDeviceUsers = users + 1;
  if (users == 0 && OwnSoundDevice != 0) {
    if (SoundDeviceCreate == 0) {
      SoundDeviceUsers = 0;
      return 0;
    }
    // The create call gets the guest address of the SoundDevice global as its output; a negative
    // result means failure.
    if (int32_t(guest::CallAt<Stdcall, U(U, U, U)>(c, SoundDeviceCreate, 0u, SoundDevice.kAddress, 0u)) < 0) {
      SoundDeviceUsers = users;
      return 0;
    }
  }
  return 1;
}

// Sends the stored rate, volume and bins to the device together, so the setters change the record
// and then call this.
void ApplyOutputLevels(X86Context& c, uint32_t track) {
  const uint32_t buffer = OutputOf(track).buffer;
  if (buffer == 0) return;
  const int32_t level = std::min(int32_t(OutputOf(track).level), 0x7FFF);
  kOutputSetFrequency(c, buffer, OutputOf(track).rate);
  kOutputSetVolume(c, buffer, OutputVolume(level));
  kOutputSetHeadroom(c, buffer, 0);
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(8);
  const uint32_t pairs = frame.Alloc(8 * kMostBins);
  const uint32_t n = std::min(OutputOf(track).mixBinCount, kMostBins);
  // With no bins chosen, bins 0 to 5 are sent; with bins 20 and 21 the pairs are (20, 0) and (21,
  // 0).
  for (uint32_t i = 0; i < (n ? n : kDefaultBinCount); ++i) {
    memory::Store32(pairs + 8 * i, n ? OutputOf(track).mixBins[i] : i);
    memory::Store32(pairs + 8 * i + 4, 0);
  }
  memory::Store32(record, n ? n : kDefaultBinCount);
  memory::Store32(record + 4, pairs);
  kOutputSetMixBins(c, buffer, record);
  // The pair array is reused here, so the mix bins have to be sent before it is overwritten.
  const uint32_t levels = std::min(OutputOf(track).levelBinCount, kMostBins);
  if (levels != 0) {
    for (uint32_t i = 0; i < levels; ++i) {
      memory::Store32(pairs + 8 * i, OutputOf(track).levelBins[i]);
      memory::Store32(pairs + 8 * i + 4, uint32_t(OutputOf(track).binVolumes[i]));
    }
    memory::Store32(record, levels);
    kOutputSetMixBinVolumes(c, buffer, record);
  }
}

// Hands back the two regions recorded by LockOutput, so it must run before those fields are
// cleared or replaced by another lock.
void UnlockOutput(X86Context& c, uint32_t track) {
  const SoundOutputState& s = OutputOf(track);
  kOutputUnlock(c, s.buffer, s.lockAddress1, s.lockBytes1, s.lockAddress2, s.lockBytes2);
}

void LockOutput(X86Context& c, uint32_t track, uint32_t offset, uint32_t bytes) {
  const uint32_t state = track + kTrackOutputOffset;
  // Cleared first, so that a lock that writes nothing leaves empty regions, which the callers take
  // as nothing to write.
  OutputOf(track).lockAddress1 = OutputOf(track).lockBytes1 = OutputOf(track).lockAddress2 = OutputOf(track).lockBytes2 = 0;
  kOutputLock(c, OutputOf(track).buffer, offset, bytes, state + offsetof(SoundOutputState, lockAddress1),
              state + offsetof(SoundOutputState, lockBytes1), state + offsetof(SoundOutputState, lockAddress2),
              state + offsetof(SoundOutputState, lockBytes2), 0);
}

void FillOutputSilence(X86Context& c, uint32_t track, uint32_t offset, uint32_t bytes) {
  LockOutput(c, track, offset, bytes);
  const SoundOutputState& s = OutputOf(track);
  // 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit PCM is signed around 0.
  const uint8_t silence = s.bits == 8 ? 0x80 : 0;
  // The library hands out parts of the buffer it was given; keep to that buffer.
  auto fill = [&](uint32_t at, uint32_t n) {
    if (at == 0) return;
    if (at < s.memory || at >= s.memory + s.bufferBytes) return;
    memory::FillGuest(at, silence, std::min(n, s.memory + s.bufferBytes - at));
  };
  fill(s.lockAddress1, s.lockBytes1);
  fill(s.lockAddress2, s.lockBytes2);
  UnlockOutput(c, track);
}

// Repeats until the first and third of three readings lie less than kGuardBytes apart for both
// cursors. The subtraction is unsigned, so a cursor that went back, as on the wrap to the buffer's
// start, gives a huge difference and another round: 100 - 3000 is far above 1024.
void ReadOutputCursors(X86Context& c, uint32_t buffer, uint32_t& play, uint32_t& write) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(8);
  for (;;) {
    memory::Store32(out, 0);
    memory::Store32(out + 4, 0);
    kOutputPosition(c, buffer, out, out + 4);
    const uint32_t p0 = memory::Load32(out), w0 = memory::Load32(out + 4);
    kOutputPosition(c, buffer, out, out + 4);
    kOutputPosition(c, buffer, out, out + 4);
    play = memory::Load32(out);
    write = memory::Load32(out + 4);
    if (play - p0 < kGuardBytes && write - w0 < kGuardBytes) return;
  }
}

// Starts the looping buffer and blocks until the play cursor has moved and stands within the first
// chunk, or until the time limit. The cursors stored here are the base that OutputCanTakeData
// measures later moves against.
void StartOutput(X86Context& c, uint32_t track) {
  const uint32_t buffer = OutputOf(track).buffer;
  OutputOf(track).playing = 1;
  kOutputPlay(c, buffer, 0, 0, kLoop);
  OutputOf(track).paused = 0;
  uint32_t t = PlaybackClock(c);
  const uint32_t began = t;
  uint32_t play = 0, write = 0;
  ReadOutputCursors(c, buffer, play, write);
  uint32_t p0 = play;
  bool moved = false;
  for (;;) {
    ReadOutputCursors(c, buffer, play, write);
    OutputOf(track).playCursor = play;
    OutputOf(track).writeCursor = write;
    if (play != p0) moved = true;
    const uint32_t now = PlaybackClock(c);
    // A buffer still standing after 50 ms is told to play again, and the new reading becomes the
    // one that movement is judged against. The timer t restarts but began does not, so replays do
    // not push back the 2000 ms limit.
    if (!moved && now - t > kReplayMs) {
      kOutputPlay(c, buffer, 0, 0, kLoop);
      OutputOf(track).paused = 0;
      t = now;
      ReadOutputCursors(c, buffer, p0, write);
    }
    if (moved && play <= OutputOf(track).chunk) break;
    if (now - began > kStartGiveUpMs) break;
  }
  OutputOf(track).cursorTime = PlaybackClock(c);
}

}  // namespace

// Computes K2 * log10(K1 * level), rounded. With factors of 2000 and 1/32767, level 3277 is about
// a tenth of full scale and gives -2000, or -20 dB; 32767 gives 0. Zero and negative levels leave
// early because they have no logarithm.
int32_t OutputVolume(int32_t level) {
  if (level <= 0) return kSilentVolume;
  level = std::min(level, 0x7FFF);
  const double v = std::nearbyint(double(kOutputVolumeK2()) * std::log10(double(kOutputVolumeK1()) * double(level)));
  return v <= -10001.0 ? kSilentVolume : int32_t(v);
}

// Chooses the device for later track opens; 0 asks the kit to create its own. A different device
// is refused while outputs are open. The answer is the guest address of the track opener, or 0 on
// failure.
uint32_t DirectSoundAttach(X86Context& c, uint32_t device) {
  if (SoundDevice == 0xFFFFFFFF) {
    SoundDevice = device;
  } else if (SoundDevice != device) {
    if (OpenOutputCount != 0) return 0;
    SoundDevice = device;
  }
  OwnSoundDevice = device == 0 ? 1 : 0;
  if (OwnSoundDevice) SoundDeviceCreate = kDirectSoundCreateAt;
  // A trial run: taking and dropping a user shows that a kit-owned device can be created. With no
  // other users it is released again at once, and the first track open creates it anew.
  if (AcquireSoundDevice(c) == 0) return 0;
  DropDeviceUser(c);
  return kDirectSoundTrackOpenAt;
}
GUEST_ROUTINE(kDirectSoundAttachAt, DirectSoundAttach, guest::Cdecl);

// The record is zeroed before anything can fail, so buffer is 0 after a failed open and
// CloseOutput then returns without touching the counts.
uint32_t DirectSoundTrackOpen(X86Context& c, uint32_t track, uint32_t rate, uint32_t bits, uint32_t channels,
                              uint32_t /*flags*/, uint32_t movie) {
  memory::FillGuest(track, 0, sizeof(VideoKitTrack));
  if (AcquireSoundDevice(c) == 0) return 0;
  VideoKitTrack& t = OutputTrack(track);
  t.outputRate = rate;
  t.outputBits = bits;
  t.outputChannels = channels;
  SoundOutputState& s = OutputOf(track);
  s.rate = rate;
  s.bits = bits;
  s.channels = channels;
  const uint32_t perSecond = rate * channels * (bits / 8);
  // For 44100 Hz, 16 bits and two channels, perSecond is 176400. 600 ms of that is 105840, rounded
  // up to a multiple of 1024 as 106496; 50 ms is 8820, rounded up to a multiple of 256 as 8960;
  // the underrun limit is 95846.
  s.bufferBytes = (perSecond * 600 / 1000 + 1023) & 0xFFFC00;
  s.chunk = (perSecond * 50 / 1000 + 255) & 0xFFFF00;
  s.underrunLimit = s.bufferBytes * 90 / 100;
  s.gapLimit = kGapLimitMs;
  t.underrun = 0;
  t.latency = 0;
  uint32_t prefill = s.chunk;
  const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  // rateDivisor * frameCount / rateNumerator is the movie's length in seconds, so a movie shorter
  // than the buffer starts once its whole sound is written. 300 frames at 30/1 last 10 s, or
  // 1764000 bytes, which is then capped to the buffer. The product is taken in 64 bits because
  // long movies pass 32. Without a rate the prefill is one chunk.
  if (m.rateNumerator != 0 && m.rateDivisor != 0) {
    prefill = uint32_t(uint64_t(m.rateDivisor) * m.frameCount * perSecond / m.rateNumerator);
  }
  prefill = std::min(prefill, s.bufferBytes);
  s.grant = s.prefill = prefill;
  s.memory = KitAlloc(c, s.bufferBytes);
  guest::StackFrame frame(c);
  const uint32_t format = frame.Alloc(20);
  const uint32_t description = frame.Alloc(24);
  // A PCM wave format: tag 1, channels, rate, bytes a second, bytes a sample frame (4 for 16-bit
  // stereo), bits and no extra bytes.
  memory::Store16(format, 1);
  memory::Store16(format + 2, uint16_t(channels));
  memory::Store32(format + 4, rate);
  memory::Store32(format + 8, perSecond);
  memory::Store16(format + 12, uint16_t(channels * bits / 8));
  memory::Store16(format + 14, uint16_t(bits));
  memory::Store16(format + 16, 0);
  memory::Store32(description, 24);
  memory::Store32(description + 4, kBufferFlags);
  memory::Store32(description + 8, 0);
  memory::Store32(description + 12, format);
  memory::Store32(description + 16, 0);
  memory::Store32(description + 20, 0);
  // The device stores the buffer's handle directly in the record. Without memory the create call
  // is skipped, and a handle of 0 counts as failure even when the result does not.
  const uint32_t bufferWord = track + kTrackOutputOffset + uint32_t(offsetof(SoundOutputState, buffer));
  if (OutputOf(track).memory == 0 ||
      int32_t(kOutputCreateBuffer(c, SoundDevice, description, bufferWord, 0)) < 0 || OutputOf(track).buffer == 0) {
    KitFree(c, OutputOf(track).memory);
    OutputOf(track).memory = 0;
    OutputOf(track).buffer = 0;
    DropDeviceUser(c);
    return 0;
  }
  // The buffer plays from kit memory, so this comes before the first lock, and the memory must
  // outlive the buffer.
  kOutputSetData(c, OutputOf(track).buffer, OutputOf(track).memory, OutputOf(track).bufferBytes);
  OutputTrack(track).lowWater = bits == 8 ? 2 * OutputOf(track).chunk : OutputOf(track).chunk;
  OutputOf(track).level = OutputOf(track).factor = 0x7FFF;
  OutputOf(track).mixBinCount = OutputOf(track).levelBinCount = 0;
  ApplyOutputLevels(c, track);
  FillOutputSilence(c, track, 0, OutputOf(track).bufferBytes);
  OutputOf(track).playing = OutputOf(track).paused = OutputOf(track).writePosition = 0;
  // Counted after the last step that can fail, so that CloseOutput's decrement matches it.
  OpenOutputCount = OpenOutputCount + 1;
  VideoKitTrack& o = OutputTrack(track);
  o.armed = 1;
  o.canTakeData = kOutputCanTakeDataAt;
  o.beginWrite = kOutputBeginWriteAt;
  o.endWrite = kOutputEndWriteAt;
  o.setVolume = kSetOutputVolumeAt;
  o.storeFactor = kStoreOutputFactorAt;
  o.pause = kPauseOutputAt;
  o.startStop = kStartStopOutputAt;
  o.close = kCloseOutputAt;
  o.setMixBins = kSetOutputMixBinsAt;
  o.setMixBinLevels = kSetOutputMixBinLevelsAt;
  return 1;
}
GUEST_ROUTINE(kDirectSoundTrackOpenAt, DirectSoundTrackOpen, guest::Cdecl);

// Answers whether the track may write now and leaves the byte count in grant for OutputBeginWrite.
// Before playback the grant is what remains of the prefill; a paused or unarmed output takes
// nothing.
uint32_t OutputCanTakeData(X86Context& c, uint32_t track) {
  if (OutputOf(track).paused || !OutputTrack(track).armed) return 0;
  if (!OutputOf(track).playing) return 1;
  const uint32_t size = OutputOf(track).bufferBytes;
  if (size == 0) return 0;
  uint32_t play = OutputOf(track).playCursor;
  bool underrun = false;
  if (PlaybackClock(c) - OutputOf(track).cursorTime > kCursorPeriodMs) {
    uint32_t write = 0;
    ReadOutputCursors(c, OutputOf(track).buffer, play, write);
    const uint32_t now = PlaybackClock(c);
    SoundOutputState& s = OutputOf(track);
    const int64_t dw = int64_t((write - s.writeCursor) % size), dp = int64_t((play - s.playCursor) % size);
    // If the two cursors' moves since the last reading differ by more than half the buffer, the
    // reading is dropped and the stored cursors and their time stay as they were.
    if (int64_t(size / 2) < (dp > dw ? dp - dw : dw - dp)) return 0;
    const uint32_t gap = now - s.cursorTime;
    s.writeCursor = write;
    s.playCursor = play;
    s.cursorTime = now;
    // After 540 ms the play cursor may have run through nearly the whole 600 ms buffer, which
    // positions in a ring cannot show, so time alone decides here.
    if (gap >= s.gapLimit) underrun = true;
  }
  for (;;) {
    SoundOutputState& s = OutputOf(track);
    if (underrun) {
      // Two chunks, about 100 ms, of silence go in at the write cursor and new data follows them.
      // With the cursor at 60000 and a chunk of 8960 the write position becomes 77920. The loop
      // then works out the grant afresh.
      FillOutputSilence(c, track, OutputOf(track).writeCursor, 2 * OutputOf(track).chunk);
      OutputTrack(track).underrun = 1;
      SoundOutputState& u = OutputOf(track);
      uint32_t w = u.writeCursor + 2 * u.chunk;
      u.writePosition = w >= size ? w - size : w;
      underrun = false;
      continue;
    }
    // Bytes from the write position forward to the play cursor, round the ring. Equal positions
    // count as 0 free, not as a whole buffer.
    const uint32_t free = (play + size - s.writePosition % size) % size;
    const uint32_t grant = free < kGuardBytes ? 0 : (free & ~3u) - kGuardBytes;
    // A grant below one chunk is given only while an earlier grant is not used up, which lets a
    // write split by the buffer's end be finished. 1028 bytes free give 4 in that case and a
    // refusal otherwise.
    if (grant < s.chunk && (s.grant == 0 || free < kGuardBytes + 4)) return 0;
    if (grant < s.underrunLimit) {
      s.grant = grant;
      return 1;
    }
    underrun = true;
  }
}
GUEST_ROUTINE(kOutputCanTakeDataAt, OutputCanTakeData, guest::Stdcall);

// Reports the first locked region only. When the grant runs past the buffer's end, the rest stays
// in grant after OutputEndWrite and is offered in a later round from position 0.
uint32_t OutputBeginWrite(X86Context& c, uint32_t track, uint32_t destinationOut, uint32_t bytesOut) {
  LockOutput(c, track, OutputOf(track).writePosition, OutputOf(track).grant);
  const SoundOutputState& s = OutputOf(track);
  // Only the part inside the buffer is handed out.
  uint32_t bytes = s.lockAddress1 >= s.memory && s.lockAddress1 < s.memory + s.bufferBytes
                       ? std::min(s.lockBytes1, s.memory + s.bufferBytes - s.lockAddress1)
                       : 0;
  const uint32_t address = bytes ? s.lockAddress1 : 0;
  memory::Store32(destinationOut, address);
  memory::Store32(bytesOut, bytes);
  return address != 0 && bytes != 0 ? 1 : 0;
}
GUEST_ROUTINE(kOutputBeginWriteAt, OutputBeginWrite, guest::Stdcall);

// bytes is the amount actually written and may be less than the grant. It must not exceed the
// buffer's size, since one subtraction brings the position back into range.
uint32_t OutputEndWrite(X86Context& c, uint32_t track, uint32_t bytes) {
  SoundOutputState& s = OutputOf(track);
  s.writePosition += bytes;
  if (s.writePosition >= s.bufferBytes) s.writePosition -= s.bufferBytes;
  s.grant -= std::min(bytes, s.grant);
  UnlockOutput(c, track);
  OutputOf(track).lockAddress1 = 0;
  // Grant 0 before playback means the prefill is complete. During a pause the start is left to
  // PauseOutput.
  if (!OutputOf(track).playing && OutputOf(track).grant == 0 && !OutputOf(track).paused) StartOutput(c, track);
  return 1;
}
GUEST_ROUTINE(kOutputEndWriteAt, OutputEndWrite, guest::Stdcall);

// A negative level is stored as its bit pattern, read back as signed in ApplyOutputLevels and
// becomes silence.
uint32_t SetOutputVolume(X86Context& c, uint32_t track, int32_t level) {
  OutputOf(track).level = uint32_t(std::min(level, 0x7FFF));
  ApplyOutputLevels(c, track);
  return 0;
}
GUEST_ROUTINE(kSetOutputVolumeAt, SetOutputVolume, guest::Stdcall);

// ApplyOutputLevels takes the volume from level alone, so this sends the same volume again.
uint32_t StoreOutputFactor(X86Context& c, uint32_t track, int32_t value) {
  OutputOf(track).factor = uint32_t(std::min(value, 0x10000));
  ApplyOutputLevels(c, track);
  return 0;
}
GUEST_ROUTINE(kStoreOutputFactorAt, StoreOutputFactor, guest::Stdcall);

// playing stays set through a pause, which is how a resume tells a started buffer from one still
// being prefilled. In the second case, with some grant left, a resume just clears the pause and
// OutputEndWrite starts playback later.
uint32_t PauseOutput(X86Context& c, uint32_t track, uint32_t flag) {
  if (flag) {
    if (OutputOf(track).playing) kOutputStop(c, OutputOf(track).buffer);
    OutputOf(track).paused = 1;
    return 1;
  }
  if (OutputOf(track).playing) {
    kOutputPlay(c, OutputOf(track).buffer, 0, 0, kLoop);
  } else if (OutputOf(track).grant == 0) {
    StartOutput(c, track);
  }
  OutputOf(track).paused = 0;
  return 0;
}
GUEST_ROUTINE(kPauseOutputAt, PauseOutput, guest::Stdcall);

// Arming changes the record alone: playback waits until a fresh prefill has been written from
// position 0.
uint32_t StartStopOutput(X86Context& c, uint32_t track, uint32_t flag) {
  if (flag) {
    if (!OutputTrack(track).armed) {
      OutputOf(track).playing = 0;
      OutputTrack(track).armed = 1;
      OutputOf(track).writePosition = 0;
      OutputOf(track).grant = OutputOf(track).prefill;
      return 1;
    }
    return OutputTrack(track).armed;
  }
  if (OutputTrack(track).armed) {
    // Polling until the status reads 0 keeps the rewind and the silence from reaching a buffer
    // that still runs. A refused stop or a failed status call ends the wait, and both steps still
    // follow.
    if (kOutputStop(c, OutputOf(track).buffer) == 0) {
      guest::StackFrame frame(c);
      const uint32_t status = frame.Alloc(4);
      do {
        memory::Store32(status, 0);
        if (kOutputStatus(c, OutputOf(track).buffer, status) != 0) break;
      } while (memory::Load32(status) != 0);
    }
    kOutputSetPosition(c, OutputOf(track).buffer, 0);
    FillOutputSilence(c, track, 0, OutputOf(track).bufferBytes);
    OutputTrack(track).armed = 0;
  }
  return 0;
}
GUEST_ROUTINE(kStartStopOutputAt, StartStopOutput, guest::Stdcall);

// A buffer of 0 marks a closed track, so a second close does not lower the counts again. The
// buffer is released before its memory is freed because it plays from that memory.
uint32_t CloseOutput(X86Context& c, uint32_t track) {
  if (OutputOf(track).buffer == 0) return 0;
  kOutputStop(c, OutputOf(track).buffer);
  OutputOf(track).paused = 1;
  kOutputReleaseBuffer(c, OutputOf(track).buffer);
  KitFree(c, OutputOf(track).memory);
  OutputOf(track).buffer = 0;
  OpenOutputCount = OpenOutputCount - 1;
  DropDeviceUser(c);
  return 0;
}
GUEST_ROUTINE(kCloseOutputAt, CloseOutput, guest::Stdcall);

uint32_t SetOutputMixBins(X86Context& c, uint32_t track, uint32_t bins, uint32_t count) {
  const uint32_t n = std::min(count, kMostBins);
  OutputOf(track).mixBinCount = n;
  for (uint32_t i = 0; i < n; ++i) OutputOf(track).mixBins[i] = memory::Load32(bins + 4 * i);
  ApplyOutputLevels(c, track);
  return 0;
}
GUEST_ROUTINE(kSetOutputMixBinsAt, SetOutputMixBins, guest::Stdcall);

// bins and levels are parallel arrays of words. Levels become volumes here, so ApplyOutputLevels
// can send binVolumes as stored.
uint32_t SetOutputMixBinLevels(X86Context& c, uint32_t track, uint32_t bins, uint32_t levels, uint32_t count) {
  const uint32_t n = std::min(count, kMostBins);
  OutputOf(track).levelBinCount = n;
  for (uint32_t i = 0; i < n; ++i) {
    OutputOf(track).levelBins[i] = memory::Load32(bins + 4 * i);
    OutputOf(track).binVolumes[i] = OutputVolume(std::min(int32_t(memory::Load32(levels + 4 * i)), 0x7FFF));
  }
  ApplyOutputLevels(c, track);
  return 0;
}
GUEST_ROUTINE(kSetOutputMixBinLevelsAt, SetOutputMixBinLevels, guest::Stdcall);

// Bits 0 to 3 pick a table entry, 0x20 goes through the whole table, and 0x40 and 0x100 add
// suffixed names. Index 3 with 0x140 gives the plain name, then long, short, and short plus long
// suffixes. Index 0 names nothing.
uint32_t VideoKitLoadCodeSection(X86Context& c, uint32_t flags, uint32_t load) {
  auto op = [&](const std::string& name) {
    guest::StackFrame frame(c);
    // The section calls take a guest address, so the name is copied with its terminator to the
    // guest stack for the length of the call.
    const uint32_t text = frame.Alloc(uint32_t(name.size()) + 1);
    memory::WriteGuestCString(text, name, uint32_t(name.size()) + 1);
    if (load) {
      kOutputLoadSection(c, text);
    } else {
      kOutputFreeSection(c, text);
    }
  };
  const uint32_t i = flags & 15;
  if (i != 0) {
    const std::string longSuffix = memory::ReadGuestCString(CodeSectionLongSuffix, 2);
    std::string name = memory::ReadGuestCString(CodeSectionPrefix, 4) +
                       memory::ReadGuestCString(memory::Load32(CodeSectionNames + 4 * i), 64);
    op(name);
    if (flags & 0x100) op(name + longSuffix);
    if (flags & 0x40) {
      name += memory::ReadGuestCString(CodeSectionShortSuffix, 1);
      op(name);
    }
    if (flags & 0x100) {
      name += longSuffix;
      op(name);
    }
  }
  if (flags & 0x20) {
    // The mask clears 0x20 along with the index, so the inner calls do not recurse further: 0x160
    // turns into 0x140 to 0x14F.
    for (uint32_t k = 0; k < 16; ++k) VideoKitLoadCodeSection(c, (flags & ~0x2Fu) | k, load);
  }
  return 0;
}
GUEST_ROUTINE(kVideoKitLoadCodeSectionAt, VideoKitLoadCodeSection, guest::Stdcall);

}  // namespace video
