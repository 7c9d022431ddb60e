#include "title/audio/voices.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/audio/entries.h"
#include "title/audio/samples.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

constexpr uint32_t kPlaySoundAt = 0x6C5E6;
constexpr uint32_t kPlaySoundAtAt = 0x6C759;
constexpr uint32_t kStopSoundAt = 0x6C560;
constexpr uint32_t kHoldSoundAt = 0x6B03D;
constexpr uint32_t kUnpausableAt = dispatch::TitleEntry(13, 0x904);
constexpr uint32_t kPushAt = 0x143F9;
constexpr uint32_t kOverlayStateAt = 0x4617F;
constexpr uint32_t kStopBufferAt = 0x191986;

class VoicesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    FillSoundCategoryLimits();
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        kPushAt, [](uint32_t player, uint32_t clip, uint32_t flags, float, float, float, float, float) {
          EXPECT_EQ(flags, 4u);
          memory::Store8(player + 4, 1);
          memory::Store32(player + 8, clip);
          return 1u;
        });
    Fake<Cdecl, int32_t()>(kOverlayStateAt, [this]() { return overlay; });
    Fake<Stdcall, uint32_t(uint32_t)>(kStopBufferAt, [this](uint32_t b) {
      stopped.push_back(b);
      return 0u;
    });
    for (uint32_t s = 0; s < kSoundBufferSlotCount; ++s) memory::Store32(kSoundBuffers + 4 * s, 0xB000 + s);
  }
  uint32_t Sound(uint8_t category) {
    uint32_t s = Alloc(64);
    memory::Store8(s + kSoundCategoryOffset, category);
    return s;
  }
  int32_t Play(uint32_t sound) {
    return Call<Cdecl, int32_t(uint32_t, uint32_t, float)>(kPlaySoundAt, sound, 0u, 0.5f);
  }
  Ptr<SoundVoice> Voice(uint32_t i) { return kSoundVoices + i * sizeof(SoundVoice); }
  Ptr<SoundBufferSlot> Slot(uint32_t i) { return kSoundBufferSlots + i * sizeof(SoundBufferSlot); }
  int32_t overlay = 0;
  std::vector<uint32_t> stopped;
};

TEST_F(VoicesTest, VoicesAreTakenFromTheTopWithAWrappingSequence) {
  uint32_t s = Sound(0);
  EXPECT_EQ(Play(s), 0x8000 | 0 << 8 | 31);
  EXPECT_EQ(Play(s), 0x8000 | 1 << 8 | 30);
  EXPECT_EQ(Voice(31)->followsListener, 1u);
  EXPECT_EQ(Voice(31)->volume, 0.5f);
  EXPECT_EQ(Voice(31)->soundPointer, s);
  EXPECT_EQ(Voice(31)->nearDistance, kSoundNearDistance());
  EXPECT_EQ(Voice(31)->farDistance, kSoundFarDistance());
  // Free each voice again: the 129th sound takes sequence 0 again.
  for (int i = 2; i < 128; ++i) Voice(31 - (i % 2))->trackCount = 0, Play(s);
  Voice(31)->trackCount = 0;
  Voice(30)->trackCount = 0;
  EXPECT_EQ(Play(s), 0x8000 | 0 << 8 | 31);
  EXPECT_EQ(Play(0), -1);
}

TEST_F(VoicesTest, CategoryLimits) {
  struct Case { uint8_t category; int admitted; };
  for (Case k : {Case{5, 4}, Case{91, 1}, Case{101, 1}, Case{18, 10}, Case{150, 32}, Case{0, 32}}) {
    for (uint32_t i = 0; i < kVoiceCount; ++i) Voice(i)->trackCount = 0;
    uint32_t s = Sound(k.category);
    int admitted = 0;
    while (admitted < 40 && Play(s) != -1) ++admitted;
    EXPECT_EQ(admitted, k.admitted) << int(k.category);
  }
  // Other categories still find free voices beside a full one.
  for (uint32_t i = 0; i < kVoiceCount; ++i) Voice(i)->trackCount = 0;
  for (int i = 0; i < 4; ++i) Play(Sound(5));
  EXPECT_EQ(Play(Sound(5)), -1);
  EXPECT_NE(Play(Sound(6)), -1);
}

TEST_F(VoicesTest, APositionOrAnEmitterPlacesTheVoice) {
  std::vector<uint32_t> links;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [&](uint32_t a, uint32_t b, uint32_t v) {
    links = {a, b, v};
    return 0u;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t) { return 0u; });
  int32_t h = Call<Cdecl, int32_t(uint32_t, float, float, float, float)>(kPlaySoundAtAt, Sound(0), 1.0f, 2.0f, 3.0f, 1.0f);
  EXPECT_EQ(h & 0xFF, 31);
  EXPECT_EQ(Voice(31)->position[2], 3.0f);
  EXPECT_EQ(Voice(31)->followsListener, 0u);
  uint32_t emitter = Alloc(64), table = Alloc(8), where = Alloc(12);
  constexpr uint32_t kPositionAt = dispatch::TitleEntry(13, 0x9F0);
  memory::Store32(emitter, table);
  memory::Store32(table + 4, kPositionAt);
  memory::StoreF32(where + 4, 7.0f);
  Fake<Thiscall, uint32_t(uint32_t)>(kPositionAt, [where](uint32_t) { return where; });
  overlay = 1;
  Call<Cdecl, int32_t(uint32_t, uint32_t, float)>(kPlaySoundAt, Sound(0), emitter, 1.0f);
  EXPECT_EQ(Voice(30)->position[1], 7.0f);
  EXPECT_EQ(Voice(30)->unpausable, 1u);
  EXPECT_EQ(links, (std::vector<uint32_t>{uint32_t(kSoundVoices + 30 * 80 + 40), emitter + 32, emitter}));
}

TEST_F(VoicesTest, StoppingFreesAMatchingVoiceAndStopsItsSlots) {
  int32_t h = Play(Sound(0));
  // Slot 3 carries this voice and sequence, slot 4 an older sequence, slot 5 is not playing.
  *Slot(3) = {kSlotPlaying, 31, 0, 0, 1.0f};
  *Slot(4) = {kSlotPlaying, 31, 5, 0, 1.0f};
  *Slot(5) = {0, 31, 0, 0, 1.0f};
  Call<Cdecl, void(int32_t)>(kStopSoundAt, -1);
  EXPECT_TRUE(stopped.empty());
  Call<Cdecl, void(int32_t)>(kStopSoundAt, h);
  EXPECT_EQ(Voice(31)->trackCount, 0u);
  EXPECT_EQ(stopped, std::vector<uint32_t>{0xB003});
  EXPECT_EQ(Slot(3)->flags, 0u);
  // A stale handle frees nothing but still stops its slots.
  int32_t again = Play(Sound(0));
  *Slot(4) = {kSlotPlaying, 31, 0, 0, 1.0f};
  Call<Cdecl, void(int32_t)>(kStopSoundAt, h);
  EXPECT_NE(Voice(31)->trackCount, 0u);
  EXPECT_EQ(stopped.back(), 0xB004u);
  EXPECT_EQ(again & 0xFF, 31);
}

TEST_F(VoicesTest, HoldingAndUnpausing) {
  int32_t h = Play(Sound(0));
  Voice(31)->trackFlags = 0x3;
  Voice(31)->levels[0] = 0.25f;
  Call<Cdecl, void(int32_t)>(kHoldSoundAt, h);
  EXPECT_EQ(Voice(31)->held, 1u);
  EXPECT_EQ(Voice(31)->trackFlags, 0x6u);
  EXPECT_EQ(Voice(31)->levels[0], 1.0f);
  Call<Cdecl, void(int32_t)>(kHoldSoundAt, 7);
  EXPECT_EQ(Slot(7)->flags, kSlotHeld);
  EXPECT_EQ(Voice(31)->unpausable, 0u);
  Call<Cdecl, void(int32_t)>(kUnpausableAt, 7);
  EXPECT_EQ(Voice(31)->unpausable, 0u);
  Call<Cdecl, void(int32_t)>(kUnpausableAt, h);
  EXPECT_EQ(Voice(31)->unpausable, 1u);
}

TEST_F(VoicesTest, StartUpTables) {
  struct Case { uint32_t category; int limit; int level; };
  // 101 gets no limit at start-up; categories without a level of their own get 4.
  for (Case k : {Case{1, 4, -79}, Case{8, 5, -80}, Case{20, 10, -5}, Case{31, 4, 4}, Case{57, 4, 193},
                 Case{77, 3, 19}, Case{79, 6, -30}, Case{91, -5, 17}, Case{96, 5, -33}, Case{98, 3, -17},
                 Case{100, 4, -4}, Case{75, 4, 4}}) {
    EXPECT_EQ(int8_t(memory::Load8(kSoundCategoryLimits + k.category)), k.limit) << k.category;
    FillSoundCategoryLevels();
    EXPECT_EQ(int16_t(memory::Load16(kSoundCategoryLevels + 2 * k.category)), k.level) << k.category;
  }
  EXPECT_EQ(memory::Load8(kSoundCategoryLimits + 101), 0u);
  EXPECT_EQ(memory::Load16(kSoundCategoryLevels), 0u);
}

}  // namespace
}  // namespace audio
