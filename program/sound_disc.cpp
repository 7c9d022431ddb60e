// The disc's sounds, item by item.
#include "program/sound_disc.h"

#include <string>
#include <vector>

#include "program/disc_formats.h"

namespace disc {

int16_t SoundSampleLevel(uint32_t block) {
  const int32_t size = 6000 + 64 * int32_t(block);
  return int16_t(block % 2 ? -size : size);
}

void WriteSounds(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  const DiscNames& n = d.names;
  // The HUD's pack is loaded before the sounds pack, with the particles: its sounds' samples are
  // its own, registered before its sounds are bound to them.
  std::vector<int16_t> levels;
  for (uint32_t k = 0; k < kSoundSampleBlocks; ++k) levels.push_back(SoundSampleLevel(k));
  PackBuilder& pack = d.packs[n.hudPack];
  pack.Add(n.selectSample, SteppedSampleItem(kSoundSampleRate, levels));
  // A sound's table names its samples without the ending a registered sample's name takes; the
  // title adds the image's ending when it binds them, the samples' own.
  image.Text(0x1B4970, n.sampleExtension, 8);
  const std::string sample = n.selectSample.substr(0, n.selectSample.size() - n.sampleExtension.size());
  pack.Add(n.selectSound, SoundItem({.sample = sample,
                                     .frames = kSelectSoundFrames,
                                     .group = kSelectSoundGroup,
                                     .volume = kSelectSoundVolumeStep,
                                     .category = kSelectSoundCategory}));
  image.Text(0x1BD1B0, n.selectSound, 32);
  image.F32(0x1B497C, kSoundLevelBase);
  // The options' default volume, which start-up gives the sounds (and the music and the display's
  // brightness).
  image.F32(0x1B8A40, kOptionsDefaultVolume);
}

}  // namespace disc
