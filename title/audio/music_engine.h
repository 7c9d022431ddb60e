#pragma once
// The music engine: three channels streaming Xbox ADPCM files from the disc through one
// DirectSound stream each, a ring buffer per channel cut into packets, a queue of up to 8
// tracks, and one pack read at a time for all channels, started every fourth audio frame.

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace audio {

inline constexpr uint32_t kMusicChannelCount = 3;
inline constexpr uint32_t kMusicQueueCapacity = 8;
inline constexpr uint32_t kMusicPacketSlotCount = 16;
inline constexpr uint32_t kMusicNameSize = 20;
// One stereo ADPCM block, the unit of a track's length.
inline constexpr uint32_t kMusicBlockBytes = 72;
// The unit of a read; a ring tail shorter than this is skipped.
inline constexpr uint32_t kMusicReadUnit = 0x12000;
inline constexpr uint32_t kMusicSectorBytes = 2048;

// Request flags.
inline constexpr uint32_t kMusicLoop = 0x01;
inline constexpr uint32_t kMusicCut = 0x02;
inline constexpr uint32_t kMusicChain = 0x04;
inline constexpr uint32_t kMusicParked = 0x08;
inline constexpr uint32_t kMusicForeground = 0x20;
inline constexpr uint32_t kMusicAmbient = 0x80;

// Commands of MusicCommand; the message is a {channel, byte count} record.
inline constexpr uint32_t kMusicFeed = 0x40;
inline constexpr uint32_t kMusicPacketUpdate = 0x50;
inline constexpr uint32_t kMusicFlush = 0x60;

struct MusicPacketSlot {
  uint32_t size;
  uint8_t state;  // 0 free, 1 submitted, 2 flushed
  uint8_t pad[3];
  uint32_t completedSize;  // written by the stream
  uint32_t status;         // written by the stream
  uint32_t ringOffset;
};
static_assert(sizeof(MusicPacketSlot) == 20 && offsetof(MusicPacketSlot, state) == 4 &&
              offsetof(MusicPacketSlot, completedSize) == 8);

struct MusicQueueEntry {
  char name[kMusicNameSize];  // empty in a null entry
  uint32_t readCursor;
  uint32_t bytesLeft;
  uint32_t start;
  int32_t length;
  uint32_t wordA;
  uint32_t wordB;
  uint32_t loopOffset;  // in units of two bytes
  uint32_t flags;
};
static_assert(sizeof(MusicQueueEntry) == 52 && offsetof(MusicQueueEntry, flags) == 48);

struct MusicChannelState {
  char name[kMusicNameSize];  // empty while idle
  uint32_t readCursor;        // +20
  uint32_t bytesLeft;         // +24
  uint32_t trackStart;        // +28
  int32_t trackLength;        // +32
  uint32_t flags;             // +36
  uint32_t carried;           // +40
  uint32_t ringSize;          // +44
  uint32_t ringBase;          // +48
  uint32_t writeOffset;       // +52
  uint32_t lastCompletedEnd;  // +56
  uint32_t pad60;
  uint32_t stream;  // +64
  uint32_t wordA;
  uint32_t wordB;
  uint32_t loopOffset;  // +76
  uint32_t pad80[5];
  MusicPacketSlot slots[kMusicPacketSlotCount];  // +100
  MusicQueueEntry queue[kMusicQueueCapacity];    // +420
  uint32_t queued;                               // +836
};
static_assert(sizeof(MusicChannelState) == 840 && offsetof(MusicChannelState, bytesLeft) == 24 &&
              offsetof(MusicChannelState, stream) == 64 && offsetof(MusicChannelState, slots) == 100 &&
              offsetof(MusicChannelState, queue) == 420 && offsetof(MusicChannelState, queued) == 836);

GUEST_DATA(kMusicChannelStates, 0x42AF00, kMusicChannelCount * sizeof(MusicChannelState));

// Per channel: the write offset and the last completed end rounded down to 2048, as the
// last packet update left them, and the copy the stream service works from.
GUEST_UNLOCATED_DATA(kMusicProgress, 13, 0x93000, kMusicChannelCount * 8);
GUEST_UNLOCATED_DATA(kMusicProgressSnapshot, 13, 0x93020, kMusicChannelCount * 8);
// The one read in flight for all channels.
GUEST_UNLOCATED_GLOBAL(uint8_t, MusicReadInFlight, 13, 0x93040, uint8_t(0));
GUEST_UNLOCATED_GLOBAL(uint8_t, MusicReadDone, 13, 0x93041, uint8_t(1));
GUEST_UNLOCATED_GLOBAL(uint32_t, MusicReadChannel, 13, 0x93044, 0u);
GUEST_UNLOCATED_GLOBAL(uint32_t, MusicReadForTrack, 13, 0x93048, 0u);
GUEST_UNLOCATED_GLOBAL(uint32_t, MusicReadForNext, 13, 0x9304C, 0u);
// The volume factor game code sets per channel.
GUEST_UNLOCATED_DATA(kMusicChannelVolume, 13, 0x93050, kMusicChannelCount * 4);
// Stand-ins for the image's per-channel ring sizes and gains (a table of one word a channel
// each) and the volume floor: rings of four read units, unit gains, and a floor 100 dB down.
using MusicRingSizeTable = std::array<uint32_t, kMusicChannelCount>;
using MusicGainTable = std::array<float, kMusicChannelCount>;
GUEST_STAND_IN_VALUE(MusicRingSizeTable, kMusicRingSizeTable, 13, 0x93060, (MusicRingSizeTable{0x48000u, 0x48000u, 0x48000u}));
GUEST_STAND_IN_VALUE(MusicGainTable, kMusicGainTable, 13, 0x9306C, (MusicGainTable{1.0f, 1.0f, 1.0f}));
GUEST_STAND_IN_VALUE(float, kMusicVolumeFloor, 13, 0x93078, 0.00001f);
inline constexpr uint32_t kMusicRingSizes = kMusicRingSizeTable.kAddress;
inline constexpr uint32_t kMusicChannelGains = kMusicGainTable.kAddress;
// Found in the image: InitSoundDevice's ring sizes, the table of three words it reads for its
// channels (each once, or through an index in a loop), reached through InitAudioEngine's first
// call; ApplyMusicVolumes' gains, the three floats (or the table) it multiplies the channels'
// factors by, and its floor, the one float it compares the volume with, reached through
// SetMusicChannelVolume's one call.
GUEST_LOCATE(kMusicRingSizeTable, 0,
             guest::WordRead(0x6D929, 1).Records(4).OfDistinct(3).OrWalkedTable().ThroughCall(1, 5));
GUEST_LOCATE(kMusicGainTable, 0,
             guest::FloatRead(0x6C1ED, 1).For(guest::kMultiplied).By(guest::kByFixedWord).Records(4).OfDistinct(3)
                 .OrWalkedTable().ThroughCall(1, 1));
GUEST_LOCATE(kMusicVolumeFloor, 0,
             guest::FloatRead(0x6C1ED, 1).For(guest::kCompared).OfDistinct(1).Within(0.0, 1.0).ThroughCall(1, 1));

inline MusicChannelState& MusicChannel(uint32_t channel) {
  return memory::Ref<MusicChannelState>(kMusicChannelStates + channel * sizeof(MusicChannelState));
}

void MusicCommand(X86Context& c, uint32_t code, uint32_t message);
void EnqueueMusic(X86Context& c, uint32_t channel, uint32_t fileName, uint32_t flags, uint32_t start, int32_t length,
                  uint32_t wordA, uint32_t wordB, uint32_t loopOffset);
void QueueMusicNullEntry(uint32_t channel);
void StopMusicChannel(X86Context& c, uint32_t channel);
uint32_t MusicChannelStatus(X86Context& c, uint32_t channel);
uint32_t MusicChannelQueuedFlags(uint32_t channel);
uint32_t AdvanceMusicQueues(X86Context& c);
void ServiceMusicStreams(X86Context& c);
void ApplyMusicVolumes(X86Context& c);
void SetMusicChannelVolume(X86Context& c, uint32_t channel, float factor);
void ResetMusicChannels();

}  // namespace audio
