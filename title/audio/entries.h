#pragma once
// Guest entries of the audio engine whose address in the image is not known: each stands
// at an unlocated entry of this role, where it is bound and where other families call it.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/bind.h"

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

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace audio {

inline constexpr guest::Entry<kApplyMusicVolumesAt, guest::Cdecl, void()> kApplyMusicVolumes;
inline constexpr guest::Entry<0x6AEBA, guest::Cdecl, void(float amount)> kDuckMusic;
inline constexpr guest::Entry<0x6D929, guest::Cdecl, void(float)> kInitAudioEngine;
inline constexpr guest::Entry<0x45EFD, guest::Cdecl,
                              uint32_t(uint32_t position, float radius)>
    kIsNearAnyPlayer;
inline constexpr guest::Entry<0x6B21F, guest::Cdecl, void(uint32_t text)> kParseAmbientMusicSets;
inline constexpr guest::Entry<0x6D6EE, guest::Cdecl,
                              void(uint32_t channel, uint32_t name, uint32_t flags)>
    kPlayListedMusic;
inline constexpr guest::Entry<0x6C759, guest::Cdecl,
                              int32_t(uint32_t sound, float x, float y, float z, float volume)>
    kPlaySoundAtAt6C759;
inline constexpr guest::Entry<0x6CBC6, guest::Cdecl,
                              int32_t(uint32_t packName, uint32_t soundName, uint32_t emitter, float volume)>
    kPlaySoundByName;
inline constexpr guest::Entry<0x6CB92, guest::Cdecl,
                              int32_t(uint32_t packName, uint32_t soundName, float x, float y, float z,
                                      float volume)>
    kPlaySoundByNameAt;
inline constexpr guest::Entry<0x606D9, guest::Cdecl,
                              void(float x, float y, float z, float depthBias, float size, int32_t red,
                                   int32_t green, int32_t blue, int32_t alpha, uint32_t texture,
                                   int32_t rotation, int32_t flags)>
    kQueueSprite;
inline constexpr guest::Entry<0x6B454, guest::Cdecl, void(uint8_t value)> kSetAudioStateByteA;
inline constexpr guest::Entry<0x6AF2F, guest::Cdecl, void(uint8_t value)> kSetAudioStateByteB;
inline constexpr guest::Entry<0x6AED1, guest::Cdecl, void(float level)> kSetMusicLevel;
inline constexpr guest::Entry<0x6B45E, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t packName, uint32_t soundName)>
    kSoundRefConstruct;
inline constexpr guest::Entry<0x6CBEE, guest::Thiscall, void(uint32_t self, uint32_t emitter)> kSoundRefPlay;
inline constexpr guest::Entry<0x6CC26, guest::Thiscall, void(uint32_t self)> kSoundRefStop;
inline constexpr guest::Entry<0x6CA36, guest::Cdecl, void()> kStopAllSounds;
inline constexpr guest::Entry<0x6BA4B, guest::Stdcall, void(uint32_t channel)> kStopMusicChannel;
inline constexpr guest::Entry<0x6CC3E, guest::Cdecl, void(uint32_t pack)> kStopSoundsOfPack;
inline constexpr guest::Entry<0x6DBB8, guest::Cdecl, void()> kUpdateAudioFrame;

}  // namespace audio
