#pragma once
// The disc's sounds: the sound the hero plays when the player chooses how its partner follows,
// which the title finds by the name the image holds in the directory of the HUD's pack, and its
// sample. Beside them, what the image holds for their gains: the base of the level table the
// sounds' steps index and the options' default volume.

#include <cstdint>

#include "program/synthetic_disc.h"

namespace disc {

// The sample: mono Xbox ADPCM at 24000 Hz, half the rate the title's pitches count from, each
// block of 64 samples at one level: a tone of alternating signs, louder block by block.
inline constexpr uint32_t kSoundSampleRate = 24000;
inline constexpr uint32_t kSoundSampleBlocks = 94;  // 6016 samples: a quarter of a second
inline constexpr uint32_t kSoundSampleBlockFrames = 64;
int16_t SoundSampleLevel(uint32_t block);

// The selection sound: a clip of two frames in sound group 8, whose event at frame 0 plays the
// sample with volume step -6 in category 87.
inline constexpr int32_t kSelectSoundFrames = 2;
inline constexpr uint8_t kSelectSoundGroup = 8;
inline constexpr int8_t kSelectSoundVolumeStep = -6;
inline constexpr uint8_t kSelectSoundCategory = 87;
inline constexpr int kSelectSoundCategoryOffset = 3;  // the level offset start-up gives category 87
// The level table's base (its entry 64 + k is the base to the power k) and the default volume.
inline constexpr float kSoundLevelBase = 1.0625f;
inline constexpr float kOptionsDefaultVolume = 0.75f;

// Writes the selection sound and its sample into the HUD's pack, with the image's texts and
// values they are found and played by.
void WriteSounds(SyntheticDisc& d);

}  // namespace disc
