// The option settings, their snapshot and progress block, the music volume and the button glyphs.

#include "title/session/option_settings.h"

#include "host/runtime/memory.h"
#include "title/session/overlay_state.h"
#include "title/platform/entries.h"
#include "title/audio/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x6E8F9, Cdecl, void(uint32_t flag)> kOptionsEnsureTextTables;

constexpr guest::ImageConstant<float, 0x1B8A40> kDefaultVolume;
constexpr guest::Global<uint32_t, 0x2C3038> kDefaultDamageNumbers;
constexpr guest::Global<uint8_t, 0x1DE784> kButtonMappingGate;
constexpr guest::Global<uint8_t, 0x2C3034> kPresentationByte2C3034;
constexpr int32_t kPresentationGamma = 4;

OptionDefaultCopies& Copies() { return memory::Ref<OptionDefaultCopies>(kOptionDefaultCopies); }

// Writes one player's nine masks. Player 1's row starts 36 bytes on, at 0x314D74. The table has
// rows for players 0 and 1 only, and the index is not checked here.
void WriteDefaultMapping(uint32_t player) {
  for (uint32_t i = 0; i < kButtonMappingCount; ++i)
    memory::Store32(kButtonMappings + 4 * (kButtonMappingCount * player + i), kDefaultButtonMapping[i]);
}

// The button bits that have a glyph, lowest first, with their codes in the button font.
struct ButtonGlyph {
  uint32_t mask;
  int32_t code;
};
// The codes do not follow the bit order (0x10 gives 133 but 0x40 gives 127), so they are looked up
// and not computed from the bit.
constexpr ButtonGlyph kButtonGlyphs[] = {{0x1, 125},   {0x2, 123},   {0x4, 124},   {0x8, 126},
                                         {0x10, 133},  {0x20, 134},  {0x40, 127},  {0x80, 128},
                                         {0x100, 129}, {0x200, 130}, {0x400, 131}, {0x800, 132}};

}  // namespace

// -1 resets the options and both button mappings, 0 or 1 just that player's mapping, and other
// values change nothing. An option's default goes to both the live word and its default copy, and
// the two must agree. GameplayScaleOption and FrontEndSavedByte are left alone.
void ResetOptionSettings(X86Context& c, int32_t which) {
  if (which == -1) {
    const float volume = kDefaultVolume();
    MusicVolumeOption = volume;
    Copies().musicVolume = volume;
    SecondMusicVolumeOption = volume;
    Copies().secondMusicVolume = volume;
    // The refresh takes no volume argument, so it comes after the new setting is stored.
    platform::kRefreshMusicChannel2Volume(c);
    BrightnessSetting = kDefaultVolume();
    Copies().brightness = kDefaultVolume();
    MusicSwitchOption = 1;
    Copies().musicSwitch = 1;
    VibrationOption = 1;
    Copies().vibration = 1;
    OptionWord = 1;
    Copies().optionWord = 1;
    DamageNumbersOptionWord = kDefaultDamageNumbers;
    Copies().damageNumbers = kDefaultDamageNumbers;
    GameplaySwitchOption = 0;
    Copies().gameplaySwitch = 0;
    CameraSwitchOption = 1;
    Copies().cameraSwitch = 1;
    CameraValueOption = 0;
    Copies().cameraValue = 0;
    Copies().cleared = 0;
  }
  // A gate value above 1 keeps both mappings, while the options above are still reset.
  for (int32_t k = 0; k < 2; ++k)
    if ((which == -1 || which == k) && kButtonMappingGate <= 1) WriteDefaultMapping(uint32_t(k));
}
GUEST_ROUTINE(0x459D5, ResetOptionSettings, Cdecl);

// The record's unused fields keep what they held.
void CaptureSessionSettings() {
  SessionSettingsRecord& r = *TheSessionSettings;
  r.brightness = BrightnessSetting;
  r.secondMusicVolume = SecondMusicVolumeOption;
  r.musicVolume = MusicVolumeOption;
  r.gameplayScale = GameplayScaleOption;
  r.musicSwitch = MusicSwitchOption;
  r.vibration = VibrationOption;
  r.optionWord = OptionWord;
  r.damageNumbers = DamageNumbersOptionWord;
  r.gameplaySwitch = GameplaySwitchOption;
  r.cameraSwitch = CameraSwitchOption;
  r.cameraValue = CameraValueOption;
  // Widened through a signed byte: 0xF3 is stored as 0xFFFFFFF3.
  r.frontEndByte = int8_t(FrontEndSavedByte.Get());
}
GUEST_ROUTINE(0x45AF8, CaptureSessionSettings, Cdecl);

void RestoreSessionSettings(X86Context& c) {
  const SessionSettingsRecord& r = *TheSessionSettings;
  BrightnessSetting = r.brightness;
  SecondMusicVolumeOption = r.secondMusicVolume;
  MusicVolumeOption = r.musicVolume;
  GameplayScaleOption = r.gameplayScale;
  MusicSwitchOption = r.musicSwitch;
  VibrationOption = r.vibration;
  OptionWord = r.optionWord;
  DamageNumbersOptionWord = r.damageNumbers;
  GameplaySwitchOption = r.gameplaySwitch;
  CameraSwitchOption = r.cameraSwitch;
  CameraValueOption = r.cameraValue;
  // Only the low byte goes back: 0x12345607 gives 0x07.
  FrontEndSavedByte = uint8_t(r.frontEndByte);
  // The music calls come once the volumes are stored. The second one writes MusicVolumeOption
  // again with the same value and passes it to channels 1 and 0.
  platform::kRefreshMusicChannel2Volume(c);
  SetMusicVolumeSettings(c, MusicVolumeOption);
}
GUEST_ROUTINE(0x48ABC, RestoreSessionSettings, Cdecl);

void WriteOptionsToProgress(uint32_t block) {
  ProgressOptionBlock& b = memory::Ref<ProgressOptionBlock>(block);
  b.brightness = BrightnessSetting;
  b.secondMusicVolume = SecondMusicVolumeOption;
  b.musicVolume = MusicVolumeOption;
  // Copied as raw bits, without passing through a float.
  b.gameplayScale = memory::Load32(GameplayScaleOption.kAddress);
  // One byte is kept of each of these 32-bit options: 0x1FE is stored as 0xFE.
  b.damageNumbers = uint8_t(DamageNumbersOptionWord.Get());
  b.vibration = uint8_t(VibrationOption.Get());
  b.frontEndByte = FrontEndSavedByte;
}
GUEST_ROUTINE(0x4704B, WriteOptionsToProgress, Cdecl);

// The two bytes kept from 32-bit options come back sign-extended.
void ReadOptionsFromProgress(uint32_t block) {
  // Only the stored settings change; no music channel is told about the new volumes here.
  const ProgressOptionBlock& b = memory::Ref<ProgressOptionBlock>(block);
  BrightnessSetting = b.brightness;
  SecondMusicVolumeOption = b.secondMusicVolume;
  MusicVolumeOption = b.musicVolume;
  memory::Store32(GameplayScaleOption.kAddress, b.gameplayScale);
  // 0x6D comes back as 0x6D but 0x80 as 0xFFFFFF80, so only values from -128 to 127 survive being
  // written and read back.
  DamageNumbersOptionWord = uint32_t(int32_t(int8_t(b.damageNumbers)));
  VibrationOption = uint32_t(int32_t(int8_t(b.vibration)));
  FrontEndSavedByte = b.frontEndByte;
}
GUEST_ROUTINE(0x4709E, ReadOptionsFromProgress, Cdecl);

float GetMusicVolumeSetting() { return MusicVolumeOption; }
GUEST_ROUTINE(0x46FD2, GetMusicVolumeSetting, Cdecl);

void SetMusicVolumeSettings(X86Context& c, float volume) {
  MusicVolumeOption = volume;
  platform::kSetMusicChannelVolume(c, 1, volume);
  platform::kSetMusicChannelVolume(c, 0, volume);
}
GUEST_ROUTINE(0x46FD9, SetMusicVolumeSettings, Cdecl);

void ResetPresentationState(X86Context& c) {
  platform::kSetIdentityGamma(c, kPresentationGamma);
  audio::kStopAllSounds(c);
  state::DisplaySwitchA = 0;
  state::DisplaySwitchB = 0;
  FrontEndActiveByte = 1;
  kPresentationByte2C3034 = 1;
  state::SessionEndRequest = 1;
  // Takes the options as they stand now; none of the values set above is part of the snapshot.
  CaptureSessionSettings();
  if (HeroViewScreenByte != 0) kOptionsEnsureTextTables(c, 1);
}
GUEST_ROUTINE(0x46D1F, ResetPresentationState, Cdecl);

// Exactly one of the twelve bits with a glyph; anything else has none.
int32_t ButtonGlyphCode(uint32_t mask) {
  // Compares the whole mask and does not test bits: 0x30 gives -1 though 0x10 and 0x20 each have a
  // glyph. 0x4000 from the default mapping gives -1 too.
  for (const ButtonGlyph& g : kButtonGlyphs)
    if (mask == g.mask) return g.code;
  return -1;
}
GUEST_ROUTINE(0x46508, ButtonGlyphCode, Cdecl);

}  // namespace session
