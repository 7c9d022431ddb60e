#pragma once
// Guest entries of the audio engine whose address in the image is not known: each stands
// at an unlocated entry of this role, where it is bound and where other families call it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace audio {}  // namespace audio

namespace audio {

// Samples: the per-frame start of the delayed samples (its image address is given).
inline constexpr uint32_t kStartDelayedSamplesAt = 0x6D8C7;
// Voices.
inline constexpr uint32_t kUpdateVoicesAt = dispatch::TitleEntry(13, 0x909);
inline constexpr uint32_t kStopAllVoicesAt = dispatch::TitleEntry(13, 0x90A);
inline constexpr uint32_t kConstructSoundVoiceAt = dispatch::TitleEntry(13, 0x90B);
// Start-up and stops.
inline constexpr uint32_t kInitSoundDeviceAt = dispatch::TitleEntry(13, 0x90C);
inline constexpr uint32_t kResetSoundVoicesAt = dispatch::TitleEntry(13, 0x90D);
// The music engine.
inline constexpr uint32_t kMusicCommandAt = dispatch::TitleEntry(13, 0x90E);
inline constexpr uint32_t kMusicChannelStatusAt = dispatch::TitleEntry(13, 0x90F);
inline constexpr uint32_t kMusicChannelQueuedFlagsAt = dispatch::TitleEntry(13, 0x910);
inline constexpr uint32_t kAdvanceMusicQueuesAt = dispatch::TitleEntry(13, 0x911);
inline constexpr uint32_t kServiceMusicStreamsAt = dispatch::TitleEntry(13, 0x912);
inline constexpr uint32_t kApplyMusicVolumesAt = dispatch::TitleEntry(13, 0x913);
inline constexpr uint32_t kResetMusicChannelsAt = dispatch::TitleEntry(13, 0x914);
// Music requests and ambient music.
inline constexpr uint32_t kFormatMusicFileNameAt = dispatch::TitleEntry(13, 0x915);
inline constexpr uint32_t kPlayMusicByIndexAt = dispatch::TitleEntry(13, 0x916);
inline constexpr uint32_t kMusicListLookupAt = dispatch::TitleEntry(13, 0x917);
inline constexpr uint32_t kMusicFadeStepAt = dispatch::TitleEntry(13, 0x918);
inline constexpr uint32_t kUpdateAmbientMusicAt = dispatch::TitleEntry(13, 0x919);

// Entries the image locates, named once for the families that call each other.
inline constexpr uint32_t kStopMusicChannelAt = 0x6BA4B;
inline constexpr uint32_t kEnqueueMusicAt = 0x6CCE4;
inline constexpr uint32_t kQueueMusicNullEntryAt = 0x6AE3C;
inline constexpr uint32_t kSetMusicChannelVolumeAt = 0x6C1ED;
inline constexpr uint32_t kMusicRequestAt = 0x6D77C;
inline constexpr uint32_t kMusicLookupAt = 0x6B718;
inline constexpr uint32_t kRefreshMusicChannel2VolumeAt = 0x6CCBA;

}  // namespace audio
