#include "title/audio/audio_switches.h"

#include "host/testing/guest_test.h"

namespace audio {
namespace {

using guest::Cdecl;

class AudioSwitchesTest : public testing_guest::GuestTest {};

TEST_F(AudioSwitchesTest, TheSettersStoreTheirWords) {
  PlantF32(0x1B4948, 60.0f);
  struct Case {
    float level;
    int32_t word;
  };
  // The level times the image's scale, truncated.
  for (Case k : {Case{1.0f, 60}, Case{0.5f, 30}, Case{0.26f, 15}, Case{-0.26f, -15}}) {
    Call<Cdecl, void(float)>(0x6AED1, k.level);
    EXPECT_EQ(MusicLevelWord.Get(), k.word) << k.level;
  }
  // Each byte setter stores its byte alone: the bytes around it keep what they held.
  for (uint32_t at : {0x1DF48Cu, 0x435DE4u}) memory::FillGuest(at - 4, 0xAB, 12);
  Call<Cdecl, void(uint8_t)>(0x6B454, uint8_t(1));
  Call<Cdecl, void(uint8_t)>(0x6AF2F, uint8_t(7));
  EXPECT_EQ(memory::Load8(0x1DF48C), 1u);
  EXPECT_EQ(memory::Load8(0x435DE4), 7u);
  for (uint32_t at : {0x1DF48Cu, 0x435DE4u})
    for (uint32_t i = 0; i < 12; ++i)
      if (at - 4 + i != at) EXPECT_EQ(memory::Load8(at - 4 + i), 0xABu) << std::hex << at - 4 + i;
}

}  // namespace
}  // namespace audio

namespace audio {
namespace {

TEST_F(AudioSwitchesTest, AClipsSoundsEndAtItsLatestEventPlusItsSampleLength) {
  PlantF32(0x1B479C, 0.25f);
  PlantF32(0x1B3D48, 0.125f);
  uint32_t clip = Alloc(128), events = Alloc(28 * 4), sounds = Alloc(24), sample = Alloc(48);
  memory::StoreF32(sample + 4, 1.5f);
  memory::Store32(sounds + 4, sample);  // sound 0 is bound, sound 1 is not
  const int32_t frames[3] = {8, 4, 0x7FFFFFFF};
  const int16_t ids[3] = {1, 0, -1};
  for (uint32_t i = 0; i < 3; ++i) {
    memory::Store32(events + 28 * i, uint32_t(frames[i]));
    memory::Store16(events + 28 * i + 4, uint16_t(ids[i]));
  }
  memory::Store32(clip + 52, sounds);
  memory::Store32(clip + 56, events);
  // Frame 8 ends at 2.0; frame 4 at 1.0 plus its sample's 1.5.
  EXPECT_EQ((Call<Cdecl, double(uint32_t)>(0x6AFB9, clip)), 2.5);
  memory::Store32(events + 28, 0x7FFFFFFF);
  EXPECT_EQ((Call<Cdecl, double(uint32_t)>(0x6AFB9, clip)), 2.0);
  memory::Store32(events, 0x7FFFFFFF);
  EXPECT_EQ((Call<Cdecl, double(uint32_t)>(0x6AFB9, clip)), 0.0);
  memory::Store32(clip + 56, 0);
  EXPECT_EQ((Call<Cdecl, double(uint32_t)>(0x6AFB9, clip)), 0.125);
}

}  // namespace
}  // namespace audio
