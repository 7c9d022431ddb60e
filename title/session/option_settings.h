#pragma once
// The player's options: resetting them to their defaults, the snapshot of them in the session
// settings and its restore, their block in the saved progress record, the music volume, and the
// glyph the text renderer shows for a pad button.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/audio/music_requests.h"
#include "title/audio/samples.h"
#include "title/platform/entries.h"

namespace session {

// The live options (the readers' names where they have one).
inline constexpr auto MusicVolumeOption = audio::SoundVolumeSetting;      // music channels 0 and 1
inline constexpr auto SecondMusicVolumeOption = audio::MusicVolumeSetting;  // music channel 2
using platform::BrightnessSetting;
using platform::VibrationOption;
GUEST_GLOBAL(uint32_t, MusicSwitchOption, 0x1DF484);
GUEST_GLOBAL(uint32_t, OptionWord, 0x2AE2D4);
inline constexpr guest::Global<uint32_t, 0x2AE2E0> DamageNumbersOptionWord;  // declared with the damage routine
GUEST_GLOBAL(uint32_t, GameplaySwitchOption, 0x2AFD4C);
GUEST_GLOBAL(uint32_t, CameraSwitchOption, 0x2C2EF0);
GUEST_GLOBAL(uint32_t, CameraValueOption, 0x2C2EEC);
GUEST_GLOBAL(float, GameplayScaleOption, 0x1E0018);
GUEST_GLOBAL(uint8_t, FrontEndSavedByte, 0x46A3AD);

// The default copies that the player-mode set-up copies back into the live options.
GUEST_DATA(kOptionDefaultCopies, 0x314D18, 0x38);
struct OptionDefaultCopies {
  uint32_t cleared;               // 0x314D18
  float brightness;               // 0x314D1C
  float secondMusicVolume;        // 0x314D20
  float musicVolume;              // 0x314D24
  uint32_t unused28;
  uint32_t musicSwitch;           // 0x314D2C
  uint32_t vibration;             // 0x314D30
  uint32_t unused34;
  uint32_t optionWord;            // 0x314D38
  uint32_t damageNumbers;         // 0x314D3C
  uint32_t gameplaySwitch;        // 0x314D40
  uint32_t unused44;
  uint32_t cameraSwitch;          // 0x314D48
  uint32_t cameraValue;           // 0x314D4C
};
static_assert(sizeof(OptionDefaultCopies) == 0x38 && offsetof(OptionDefaultCopies, musicSwitch) == 0x14 &&
              offsetof(OptionDefaultCopies, optionWord) == 0x20 && offsetof(OptionDefaultCopies, cameraValue) == 0x34);

// Each player's nine pad-button masks.
inline constexpr uint32_t kButtonMappingCount = 9;
GUEST_DATA(kButtonMappings, 0x314D50, 2 * 4 * kButtonMappingCount);
inline constexpr uint32_t kDefaultButtonMapping[kButtonMappingCount] = {0x8, 0x2, 0x4, 0x1, 0x10, 0x20, 0x800, 0x4000, 0x400};

struct SessionSettingsRecord {
  float brightness;            // +0x00
  float secondMusicVolume;     // +0x04
  float musicVolume;           // +0x08
  float gameplayScale;         // +0x0C
  uint32_t musicSwitch;        // +0x10
  uint32_t vibration;          // +0x14
  uint32_t unused18;
  uint32_t optionWord;         // +0x1C
  uint32_t damageNumbers;      // +0x20
  uint32_t gameplaySwitch;     // +0x24
  uint32_t unused28;
  uint32_t cameraSwitch;       // +0x2C
  uint32_t cameraValue;        // +0x30
  uint8_t unused34[0x4C];
  int32_t frontEndByte;        // +0x80
};
static_assert(sizeof(SessionSettingsRecord) == 0x84 && offsetof(SessionSettingsRecord, optionWord) == 0x1C &&
              offsetof(SessionSettingsRecord, cameraValue) == 0x30 && offsetof(SessionSettingsRecord, frontEndByte) == 0x80);
GUEST_GLOBAL(SessionSettingsRecord, TheSessionSettings, 0x2C2C14);

// The options' block of the saved progress record.
#pragma pack(push, 1)
struct ProgressOptionBlock {
  float brightness;          // +0x00
  float secondMusicVolume;   // +0x04
  float musicVolume;         // +0x08
  uint32_t gameplayScale;    // +0x0C the float's bits
  uint8_t damageNumbers;     // +0x10
  uint8_t vibration;         // +0x11
  uint8_t frontEndByte;      // +0x12
};
#pragma pack(pop)
static_assert(sizeof(ProgressOptionBlock) == 19 && offsetof(ProgressOptionBlock, damageNumbers) == 0x10);

void ResetOptionSettings(X86Context& c, int32_t which);
void CaptureSessionSettings();
void RestoreSessionSettings(X86Context& c);
void WriteOptionsToProgress(uint32_t block);
void ReadOptionsFromProgress(uint32_t block);
float GetMusicVolumeSetting();
void SetMusicVolumeSettings(X86Context& c, float volume);
void ResetPresentationState(X86Context& c);
int32_t ButtonGlyphCode(uint32_t mask);

}  // namespace session
