// The sound buffer methods: they record what the title asks for; the mixer plays it.
#include <cmath>

#include "host/audio/dsound.h"
#include "host/runtime/bind.h"
#include "host/shell/log.h"

namespace dsound {
namespace {

// Upper bound on log lines: the counter behind it is compared before printing, so a title that
// does this constantly cannot flood the log.
constexpr uint32_t kPausedPlayLines = 24;
constexpr uint32_t kPauseLines = 8;
constexpr uint32_t kBufferStatusPlaying = 1;
constexpr uint32_t kStatusLooping = 4;
// Distance in frames that the reported write cursor runs ahead of the play cursor for PCM.
constexpr uint32_t kLeadFrames = 256;
constexpr uint32_t kMaxBinVolumes = 32;

// Drops the fraction of the position, so 100.75 gives 100. Going through int64_t keeps the
// conversion defined for positions beyond the uint32_t range.
uint32_t WholeFrames(const Voice& v) { return uint32_t(int64_t(v.position)); }

}  // namespace

// Returns the references that remain, and 0 once the voice is gone. Only memory in ownData is
// freed; samples the title supplied stay with the title. ownData has to be read before the erase,
// which destroys the voice that v points to.
uint32_t ReleaseBuffer(uint32_t buffer) {
  std::lock_guard lock(SoundMutex());
  Voice* v = FindVoice(buffer);
  if (!v) return kFail;
  v->refCount -= 1;
  if (v->refCount > 0) return uint32_t(v->refCount);
  if (v->ownData) FreeSampleData(v->ownData);
  Voices().erase(buffer);
  FreeObject(buffer);
  return 0;
}
GUEST_OVERRIDE(0x190A76, ReleaseBuffer, guest::Stdcall);

uint32_t AcceptBufferCall(uint32_t buffer, uint32_t, uint32_t, uint32_t, uint32_t) {
  return VoiceCall(buffer, [](Voice&) { return kOk; });
}
GUEST_OVERRIDE(0x190A71, AcceptBufferCall, guest::Stdcall);

// Switches the voice to other samples and resets its play and loop regions to cover them. The size
// is clipped before the comparison below, so repeating a call with an overlong size still matches
// the stored size and leaves a playing voice undisturbed.
uint32_t SetBufferData(uint32_t buffer, uint32_t data, uint32_t bytes) {
  return VoiceCall(buffer, [&](Voice& v) {
    // Title data that would run past the guest address space is cut at its end.
    if (data) bytes = ClipToGuest(data, bytes);
    if (data == v.data && bytes == v.dataSize) return kOk;
    // The title may pass the voice's own allocation back with a new size; it must survive then,
    // because it is still what gets played.
    if (v.ownData && v.ownData != data) {
      FreeSampleData(v.ownData);
      v.ownData = 0;
    }
    v.data = data;
    // If the allocation fails, data and ownData are both 0 while the size is kept, a state that
    // LockBuffer tests for.
    if (data == 0 && bytes != 0) {
      v.data = v.ownData = AllocateSampleData(bytes);
      if (v.data == 0)
        log::Print(log::kError, "dsound: no guest memory for %u bytes of samples", bytes);
    }
    v.dataSize = v.playLength = v.loopLength = bytes;
    v.loopStart = v.playStart = 0;
    v.position = 0.0;
    // A decoded block left from the old samples must not be heard in the new ones.
    v.EmptyDecodeCache();
    return kOk;
  });
}
GUEST_OVERRIDE(0x19243E, SetBufferData, guest::Stdcall);

uint32_t PlayBuffer(uint32_t buffer, uint32_t, uint32_t, uint32_t flags) {
  return VoiceCall(buffer, [&](Voice& v) {
    // Has to come before paused is cleared. The counter is tested last, so only traced plays on
    // paused buffers use it up.
    if (TraceEnabled() && v.paused && Lines().playsWhilePaused.fetch_add(1) < kPausedPlayLines)
      log::Print(log::kDetail, "HVN effects Play on paused buffer %08X flags %X position %.0f",
                 buffer, flags, v.position);
    v.paused = 0;
    v.playing = 1;
    // Bit 0 loops, bit 1 rewinds and bit 2 holds. Without bit 1 the voice resumes where it stood;
    // flags of 6 rewind and hold without looping.
    v.looping = flags & 1;
    if (flags & 2) v.position = 0.0;
    v.held = (flags >> 2) & 1;
    return kOk;
  });
}
GUEST_OVERRIDE(0x191962, PlayBuffer, guest::Stdcall);

uint32_t StopBuffer(uint32_t buffer) {
  return VoiceCall(buffer, [](Voice& v) {
    v.playing = 0;
    return kOk;
  });
}
GUEST_OVERRIDE(0x191986, StopBuffer, guest::Stdcall);

uint32_t PauseBuffer(uint32_t buffer, uint32_t mode) {
  return VoiceCall(buffer, [&](Voice& v) {
    // Modes are exclusive: 0 clears both flags, 1 pauses and drops a hold, 2 holds and drops a
    // pause. A larger mode changes nothing.
    if (mode > 2) return kInvalidArg;
    v.paused = mode == 1;
    v.held = mode == 2;
    if (Lines().pauses.fetch_add(1) < kPauseLines)
      log::Print(log::kDetail, "HVN: buffer pause %08X mode %u", buffer, mode);
    return kOk;
  });
}
GUEST_OVERRIDE(0x19199E, PauseBuffer, guest::Stdcall);

uint32_t SetLoopRegion(uint32_t buffer, uint32_t start, uint32_t length) {
  return VoiceCall(buffer, [&](Voice& v) {
    // Written as a subtraction because start + length could wrap. The first test keeps the
    // subtraction itself from wrapping. With a play length of 1000, start 500 and length 501 are
    // refused, while start 1000 and length 0 pass.
    if (start > v.playLength || v.playLength - start < length) return kInvalidCall;
    v.loopStart = start;
    v.loopLength = length ? length : v.playLength - start;
    return kOk;
  });
}
GUEST_OVERRIDE(0x1919BA, SetLoopRegion, guest::Stdcall);

uint32_t GetBufferStatus(uint32_t buffer, uint32_t status) {
  return VoiceCall(buffer, [&](Voice& v) {
    uint32_t bits = 0;
    // Looping is reported only together with playing, so the result is 0, 1 or 5. Pause and hold
    // do not show.
    if (v.playing) bits = kBufferStatusPlaying | (v.looping ? kStatusLooping : 0);
    PutGuestWord(status, bits);
    return kOk;
  });
}
GUEST_OVERRIDE(0x1919DA, GetBufferStatus, guest::Stdcall);

uint32_t GetCurrentPosition(uint32_t buffer, uint32_t playCursor, uint32_t writeCursor) {
  return VoiceCall(buffer, [&](Voice& v) {
    uint32_t frames = WholeFrames(v);
    uint32_t play, lead;
    if (v.IsAdpcm()) {
      // Dividing before multiplying rounds down to a whole block, as ADPCM data can only be
      // addressed by block.
      play = frames / kAdpcmBlockFrames * kAdpcmBlockBytes * v.channels;
      lead = 4 * kAdpcmBlockBytes * v.channels;
    } else {
      play = frames * v.blockAlign;
      lead = kLeadFrames * v.blockAlign;
    }
    // The write cursor wraps at the play length: play 3600 plus lead 1024 in 4096 bytes gives 528.
    // An empty buffer would otherwise divide by zero.
    uint32_t write = v.playLength == 0 ? 0 : (play + lead) % v.playLength;
    if (playCursor) PutGuestWord(playCursor, play);
    if (writeCursor) PutGuestWord(writeCursor, write);
    return kOk;
  });
}
GUEST_OVERRIDE(0x1919F6, GetCurrentPosition, guest::Stdcall);

uint32_t SetCurrentPosition(uint32_t buffer, uint32_t offset) {
  return VoiceCall(buffer, [&](Voice& v) {
    // An offset inside a block or frame is rounded down to its start: byte 1001 with 4-byte frames
    // becomes frame 250.
    if (v.IsAdpcm())
      v.position = double(offset / (kAdpcmBlockBytes * v.channels) * kAdpcmBlockFrames);
    else
      v.position = double(offset / v.blockAlign);
    return kOk;
  });
}
GUEST_OVERRIDE(0x191A16, SetCurrentPosition, guest::Stdcall);

uint32_t LockBuffer(uint32_t buffer, uint32_t offset, uint32_t bytes, uint32_t pointer1,
                    uint32_t bytes1, uint32_t pointer2, uint32_t bytes2, uint32_t flags) {
  return VoiceCall(buffer, [&](Voice& v) {
    uint32_t region = (flags & 1) ? v.dataSize : bytes;
    // A buffer whose samples could not be given guest memory has nothing to lock.
    if (v.dataSize == 0 || v.data == 0) return kFail;
    // Offsets past the end wrap round, which needs the zero size check above.
    uint32_t start = offset % v.dataSize;
    // The first piece stops at the end of the data and the rest restarts at its beginning. Locking
    // 1000 bytes at 3800 of 4096 gives 296 bytes, then 704.
    uint32_t first = std::min(v.dataSize - start, region);
    PutGuestWord(pointer1, v.data + start);
    PutGuestWord(bytes1, first);
    if (pointer2) PutGuestWord(pointer2, v.dataSize - start < region ? v.data : 0);
    if (bytes2) PutGuestWord(bytes2, region <= first ? 0 : region - first);
    return kOk;
  });
}
GUEST_OVERRIDE(0x191A32, LockBuffer, guest::Stdcall);

uint32_t SetVolume(uint32_t buffer, int32_t volume) {
  return VoiceCall(buffer, [&](Voice& v) {
    v.volumeGain = GainFromVolume(volume);
    return kOk;
  });
}
GUEST_OVERRIDE(0x1918F2, SetVolume, guest::Stdcall);

// 4096 pitch steps make one octave around 48000 Hz, so 4096 gives 96000 and -4096 gives 24000. The
// context is not a guest argument: on the guest stack esp points at the return address, with the
// buffer at esp + 4 and the pitch at esp + 8. The range is checked before the buffer is looked up.
uint32_t SetPitch(X86Context& c, uint32_t buffer, int32_t pitch) {
  if (pitch < -32768 || pitch > 32767) return kInvalidArg;
  double scaled = std::pow(2.0, double(pitch) / 4096.0) * 48000.0;
  uint32_t frequency = uint32_t(std::llround(scaled));
  if (!Lines().pitchBridge.exchange(true))
    log::Print(log::kInfo, "HVN: buffer pitch bridge active (%d -> %u Hz)", pitch, frequency);
  // As if the title had called SetFrequency with the frequency in place of the pitch.
  memory::Store32(c.esp + 8, frequency);
  return SetFrequency(buffer, frequency);
}
GUEST_OVERRIDE(0x19190E, SetPitch, guest::Stdcall);

uint32_t SetFrequency(uint32_t buffer, uint32_t frequency) {
  return VoiceCall(buffer, [&](Voice& v) {
    v.frequency = frequency;
    return kOk;
  });
}
GUEST_OVERRIDE(0x191EC6, SetFrequency, guest::Stdcall);

uint32_t SetHeadroom(uint32_t buffer, uint32_t headroom) {
  return VoiceCall(buffer, [&](Voice& v) {
    // Headroom is an attenuation, so 600 gives the gain of volume -600. Widening to 64 bits first
    // keeps the negation from overflowing for the lowest 32-bit value.
    v.headroomGain = GainFromVolume(-int64_t(int32_t(headroom)));
    return kOk;
  });
}
GUEST_OVERRIDE(0x19192A, SetHeadroom, guest::Stdcall);

uint32_t SetMixBinVolumes(uint32_t buffer, uint32_t mixBins) {
  return VoiceCall(buffer, [&](Voice& v) {
    // A null list leaves the volumes as they were.
    if (mixBins == 0) return kOk;
    uint32_t count = memory::Load32(mixBins);
    uint32_t pairs = memory::Load32(mixBins + 4);
    // Each pair is 8 bytes, the bin and then its volume. The bin is masked to 0..31, so bin 33
    // sets bin 1, and the cap bounds the loop whatever count the title gives.
    for (uint32_t i = 0; i < count && i < kMaxBinVolumes; ++i)
      v.binVolumes[memory::Load32(pairs + 8 * i) & 31] = int32_t(memory::Load32(pairs + 8 * i + 4));
    return kOk;
  });
}
GUEST_OVERRIDE(0x191946, SetMixBinVolumes, guest::Stdcall);

uint32_t SetMixBins(uint32_t buffer, uint32_t mixBins) {
  return VoiceCall(buffer, [&](Voice& v) {
    // Cleared first so that a null list leaves the voice with no bins of its own. Volumes set
    // earlier stay.
    v.binCount = 0;
    if (mixBins) ReadMixBins(v, mixBins);
    return kOk;
  });
}
GUEST_OVERRIDE(0x191EE2, SetMixBins, guest::Stdcall);

}  // namespace dsound
