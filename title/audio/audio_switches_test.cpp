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
  Call<Cdecl, void(uint8_t)>(0x6B454, uint8_t(1));
  Call<Cdecl, void(uint8_t)>(0x6AF2F, uint8_t(7));
  EXPECT_EQ(memory::Load8(0x1DF48C), 1u);
  EXPECT_EQ(memory::Load8(0x435DE4), 7u);
}

}  // namespace
}  // namespace audio
