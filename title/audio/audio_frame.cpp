/*
 * Starts the audio, runs its work each frame, and stops or releases sounds, reaching other guest
 * routines through typed entries. InitAudioEngine has to come first: by way of InitSoundDevice it
 * makes the device, the sample buffers and the music streams, then resets the bookkeeping and sets
 * the volumes. UpdateAudioFrame runs its steps in a fixed order, with AudioFrameCounter deciding
 * when the streams are served. The stopping routines share the tables of buffers, voices and music
 * channels but go to different depths, from silencing what plays to dropping a level's samples
 * from the count.
 */
#include "title/audio/audio_frame.h"

#include "title/audio/entries.h"
#include "title/audio/music_engine.h"
#include "title/audio/samples.h"
#include "title/audio/voices.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x192BB5, Stdcall, uint32_t(uint32_t guid, uint32_t device, uint32_t outer)> kFrameDirectSoundCreate;
constexpr Entry<0x1929C7, Stdcall, uint32_t(uint32_t device, uint32_t description, uint32_t buffer, uint32_t outer)>
    kFrameCreateSoundBuffer;
constexpr Entry<0x1929EB, Stdcall, uint32_t(uint32_t device, uint32_t description, uint32_t stream, uint32_t outer)>
    kFrameCreateSoundStream;
constexpr Entry<0x19192A, Stdcall, uint32_t(uint32_t buffer, uint32_t headroom)> kFrameSetHeadroom;
constexpr Entry<0x1918A0, Stdcall, uint32_t(uint32_t stream, int32_t volume)> kFrameSetStreamVolume;
constexpr Entry<0x191E74, Stdcall, uint32_t(uint32_t stream, uint32_t frequency)> kFrameSetStreamFrequency;
constexpr Entry<0x191A67, Stdcall, uint32_t()> kFrameDoWork;

constexpr Entry<kMusicFadeStepAt, Cdecl, void()> kFrameMusicFadeStep;
constexpr Entry<kStartDelayedSamplesAt, Cdecl, void()> kFrameStartDelayedSamples;
constexpr Entry<dispatch::TitleEntry(13, 0x907), Cdecl, void()> kFramePauseForOverlay;
constexpr Entry<kServiceMusicStreamsAt, Cdecl, void()> kFrameServiceMusicStreams;
constexpr Entry<kUpdateVoicesAt, Cdecl, void()> kFrameUpdateVoices;
constexpr Entry<kUpdateAmbientMusicAt, Cdecl, void()> kFrameUpdateAmbientMusic;
constexpr Entry<kMusicChannelQueuedFlagsAt, Cdecl, uint32_t(uint32_t channel)> kFrameQueuedFlags;
constexpr Entry<kResetMusicChannelsAt, Cdecl, void()> kFrameResetMusicChannels;
constexpr Entry<kStopAllVoicesAt, Cdecl, void()> kFrameStopAllVoices;
constexpr Entry<kMusicCommandAt, Cdecl, void(uint32_t code, uint32_t message)> kFrameMusicCommand;

constexpr uint32_t kSampleRate = 48000;
constexpr uint32_t kAdpcmBitsPerSample = 4;
constexpr uint32_t kAdpcmSamplesPerBlock = 64;
// 64 samples at 4 bits take 32 bytes, and a 4-byte header makes 36 for one channel.
constexpr uint32_t kAdpcmMonoBlock = 36;
constexpr uint32_t kSampleHeadroom = 2;
constexpr uint32_t kStreamFlags = 0x40000000;
constexpr uint32_t kStreamPacketLimit = kMusicPacketSlotCount;
// A ring keeps 64 bytes for its alignment and 2048 on each side for reads rounded up.
constexpr uint32_t kRingSlack = 64 + 2 * kMusicSectorBytes;
constexpr uint32_t kAnywhere = 0xFFFFFFFF;
constexpr uint32_t kReadWrite = 4;
constexpr uint32_t kForegroundFlag = 0x20;

struct StreamFormatOf {
  uint16_t channels;
  uint32_t rate;
};
// Indexed by music channel. The wave format and the stream frequency are both taken from here, so
// they cannot disagree.
constexpr StreamFormatOf kMusicFormats[kMusicChannelCount] = {{2, 22000}, {1, 24000}, {2, 24000}};

// An Xbox ADPCM wave format: 18 bytes and the samples-per-block word.
void WriteAdpcmFormat(uint32_t at, uint16_t channels, uint32_t rate, uint32_t perSecond, uint16_t blockAlign) {
  memory::Store16(at, kXboxAdpcmTag);
  memory::Store16(at + 2, channels);
  memory::Store32(at + 4, rate);
  memory::Store32(at + 8, perSecond);
  memory::Store16(at + 12, blockAlign);
  memory::Store16(at + 14, kAdpcmBitsPerSample);
  memory::Store16(at + 16, 2);
  memory::Store16(at + 18, kAdpcmSamplesPerBlock);
}

void SetMusicFactor(uint32_t channel, float factor) { memory::StoreF32(kMusicChannelVolume + 4 * channel, factor); }

}  // namespace

void InitSoundDevice(X86Context& c) {
  kFrameDirectSoundCreate(c, 0, SoundDevice.kAddress, 0);
  uint32_t device = SoundDevice.Get();
  guest::StackFrame frame(c);
  uint32_t description = frame.Alloc(24), format = frame.Alloc(20);
  // 48000 samples a second in 36-byte blocks of 64 come to 48000 * 36 / 64 = 27000 bytes a second.
  WriteAdpcmFormat(format, 1, kSampleRate, 27000, kAdpcmMonoBlock);
  for (uint32_t slot = 0; slot < kSoundBufferSlotCount; ++slot) {
    // Cleared on each pass, so that the words not stored below reach the library as zero.
    memory::FillGuest(description, 0, 24);
    memory::Store32(description, 24);
    memory::Store32(description + 12, format);
    uint32_t buffer = kSoundBuffers + 4 * slot;
    // A negative result is a failure. The slot is then zeroed so that a leftover value is not
    // taken for a buffer, and the loop goes on to the next slot.
    if (int32_t(kFrameCreateSoundBuffer(c, device, description, buffer, 0)) < 0) memory::Store32(buffer, 0);
    if (memory::Load32(buffer)) kFrameSetHeadroom(c, memory::Load32(buffer), kSampleHeadroom);
  }
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) {
    uint32_t ringSize = memory::Load32(kMusicRingSizes + 4 * channel);
    uint32_t block = xapi::kAllocatePhysicalMemory(c, ringSize + kRingSlack, kAnywhere, 0, kReadWrite);
    MusicChannelState& ch = MusicChannel(channel);
    ch.readCursor = 0;
    ch.name[0] = 0;
    // Without contiguous memory the channel keeps no ring and stays silent.
    ch.ringBase = 0;
    ch.ringSize = 0;
    if (block) {
      memory::FillGuest(block, 0, ringSize + kRingSlack);
      // Rounds up to 64 bytes and leaves 2048 in front: a block at 0x100010 gives 0x100040 + 0x800
      // = 0x100840. Rounding uses at most 63 bytes of the slack, so 2048 still remain behind the
      // ring.
      ch.ringBase = ((block + 63) & ~63u) + kMusicSectorBytes;
      ch.ringSize = ringSize;
    }
    const StreamFormatOf f = kMusicFormats[channel];
    uint16_t blockAlign = uint16_t(kAdpcmMonoBlock * f.channels);
    // For channel 0 the block is 72 bytes, and 72 * 22000 / 64 = 24750 bytes a second.
    WriteAdpcmFormat(format, f.channels, f.rate, blockAlign * f.rate / kAdpcmSamplesPerBlock, blockAlign);
    memory::FillGuest(description, 0, 24);
    memory::Store32(description, kStreamFlags);
    memory::Store32(description + 4, kStreamPacketLimit);
    // A stream description keeps its format address at offset 8, where a buffer description has it
    // at 12.
    memory::Store32(description + 8, format);
    // The guest address of the channel's own stream field, so that the new stream is stored
    // straight into the channel state.
    uint32_t streamWord = kMusicChannelStates + channel * sizeof(MusicChannelState) + offsetof(MusicChannelState, stream);
    kFrameCreateSoundStream(c, device, description, streamWord, 0);
    if (uint32_t stream = memory::Load32(streamWord)) {
      // In DirectSound a volume of 0 means no attenuation, not silence.
      kFrameSetStreamVolume(c, stream, 0);
      kFrameSetStreamFrequency(c, stream, f.rate);
    }
  }
}
GUEST_ROUTINE(kInitSoundDeviceAt, InitSoundDevice, guest::Cdecl);

void InitAudioEngine(X86Context& c, float) {
  SampleBytesHeld = 0;
  SampleDuplicateCheck = 1;
  InitSoundDevice(c);
  for (uint32_t slot = 0; slot < kSoundBufferSlotCount; ++slot)
    memory::Store16(kSoundBufferSlots + slot * sizeof(SoundBufferSlot), 0);
  kFrameResetMusicChannels(c);
  FillSoundCategoryLimits();
  FillSoundCategoryLevels();
  platform::kRefreshMusicChannel2Volume(c);
  // Channel 1 is set and applied before channel 0, so the first application still sees channel 0's
  // earlier factor.
  SetMusicFactor(1, SoundVolumeSetting.Get());
  kApplyMusicVolumes(c);
  SetMusicFactor(0, SoundVolumeSetting.Get());
  kApplyMusicVolumes(c);
}
GUEST_ROUTINE(0x6D929, InitAudioEngine, guest::Cdecl);

void UpdateAudioFrame(X86Context& c) {
  // A playing movie skips the whole frame, counter included, so the stream service keeps its place
  // in the cycle.
  if (platform::kIsMoviePlaying(c)) return;
  kFrameDoWork(c);
  kFrameMusicFadeStep(c);
  kFrameStartDelayedSamples(c);
  kFramePauseForOverlay(c);
  // Tested before the counter goes up, so the streams are served at counts 0, 4, 8 and so on.
  if ((AudioFrameCounter.Get() & 3) == 0) kFrameServiceMusicStreams(c);
  kFrameUpdateVoices(c);
  kFrameUpdateAmbientMusic(c);
  AudioFrameCounter = AudioFrameCounter.Get() + 1;
  // While channel 0's queued flags have bit 0x20, the factor stored for it is left alone;
  // otherwise the sound setting is put back on each frame.
  if (!(kFrameQueuedFlags(c, 0) & kForegroundFlag)) {
    SetMusicFactor(0, SoundVolumeSetting.Get());
    kApplyMusicVolumes(c);
  }
  // The signed test ends the countdown at zero, where one more step would wrap to 0xFFFFFFFF.
  if (int32_t(SampleStartSuppression.Get()) > 0) SampleStartSuppression = SampleStartSuppression.Get() - 1;
}
GUEST_ROUTINE(0x6DBB8, UpdateAudioFrame, guest::Cdecl);

void StopAllSounds(X86Context& c) {
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) kStopMusicChannel(c, channel);
  kFrameStopAllVoices(c);
  for (uint32_t slot = 0; slot < kSoundBufferSlotCount; ++slot) script::kStopSound(c, int32_t(slot));
}
GUEST_ROUTINE(0x6CA36, StopAllSounds, guest::Cdecl);

void ReleaseLevelSounds(X86Context& c, int32_t level) {
  memory::FillGuest(kDelayedSamples, 0, kDelayedSampleCount * sizeof(DelayedSample));
  SamplesOverlayPaused = 0;
  SampleDuplicateCheck = 1;
  SampleRemovalEnabled = 0;
  uint32_t count = SampleCount.Get();
  // Starting from the count means that when no sample qualifies, the count is stored back
  // unchanged.
  uint32_t first = count;
  for (uint32_t i = 0; i < count && i < kSampleCapacity; ++i) {
    Ptr<SoundSample> s = kSoundSamples + i * sizeof(SoundSample);
    if (s->level > level) continue;
    if (first == count) first = i;
    // With levels 3, 1, 1 and sizes 0x100, 0x200, 0x400, releasing level 1 takes 0x600 off the
    // bytes held and leaves first at 1.
    SampleBytesHeld = SampleBytesHeld.Get() - s->residentSize;
  }
  // The table is cut short, not compacted, so the samples to be kept must sit ahead of the first
  // released one.
  SampleCount = first;
  kFrameStopAllVoices(c);
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) script::kQueueMusicNullEntry(c, channel);
}
GUEST_ROUTINE(0x6CA99, ReleaseLevelSounds, guest::Cdecl);

void ResetSoundVoices(X86Context& c) {
  // Just the track count is cleared; the other fields of a voice keep their contents.
  for (uint32_t i = 0; i < kVoiceCount; ++i)
    memory::Store8(kSoundVoices + i * sizeof(SoundVoice) + offsetof(SoundVoice, trackCount), 0);
  guest::StackFrame frame(c);
  uint32_t message = frame.Alloc(8);
  for (uint32_t channel = 0; channel < kMusicChannelCount; ++channel) {
    // One message buffer serves all the channels, so it has to be filled again before each
    // command.
    memory::Store32(message, channel);
    kFrameMusicCommand(c, kMusicFlush, message);
  }
}
GUEST_ROUTINE(kResetSoundVoicesAt, ResetSoundVoices, guest::Cdecl);

}  // namespace audio
