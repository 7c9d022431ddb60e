/*
 * Runs the sound reference and the by-name play routines through their guest addresses, with the
 * lookup, play, stop and hold routines beneath them replaced by fakes. The fakes append a line to
 * one shared log, so a test checks which calls were made, with what values and in what order. Ref
 * builds a reference in filled memory, and HandleOf reads its handle back. The tests also read the
 * error lines written for sounds that a pack lacks.
 */
#include "title/audio/sound_refs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/audio/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kConstructAt = 0x6B45E;
constexpr uint32_t kPlayAt = 0x6CBEE;
constexpr uint32_t kStopAt = 0x6CC26;
constexpr uint32_t kStopForwardedAt = dispatch::TitleEntry(13, 0x905);
constexpr uint32_t kByNameAt = 0x6CBC6;
constexpr uint32_t kByNameAtAt = 0x6CB92;

class SoundRefTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(load, 1u);
      std::string key = memory::ReadGuestCString(pack, 64) + "/" + memory::ReadGuestCString(item, 64);
      log.push_back("find " + key);
      // One key resolves, fx/hum; other pairs return 0, which is how the tests get a missing
      // sound.
      return key == "fx/hum" ? kSound : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float v) {
      log.push_back("play " + std::to_string(sound) + " " + std::to_string(emitter) + " " + std::to_string(v));
      // A sound of 0 fails with -1, so the missing-sound tests reach the path where no handle is
      // gained. The positional fake below returns nextHandle even for 0.
      return sound ? nextHandle : -1;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t sound, float, float, float z, float) {
      log.push_back("play at " + std::to_string(sound) + " z " + std::to_string(z));
      return nextHandle;
    });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { log.push_back("stop " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { log.push_back("hold " + std::to_string(h)); });
  }
  uint32_t Ref(const std::string& pack, const std::string& sound) {
    uint32_t r = AllocFilled(sizeof(SoundRef) + 16);
    // The 16 bytes beyond the record carry the same 0xCC pattern, so a write past its end shows
    // up.
    memory::FillGuest(r, 0xCC, sizeof(SoundRef) + 16);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kConstructAt, r, AllocString(pack), AllocString(sound))), r);
    return r;
  }
  int32_t HandleOf(uint32_t r) { return int32_t(memory::Load32(r + 64)); }
  static constexpr uint32_t kSound = 0x5000;
  int32_t nextHandle = 0x8105;
  std::vector<std::string> log;
};

TEST_F(SoundRefTest, PlayStartsOnceHeldAndStopResets) {
  uint32_t r = Ref("fx", "hum");
  EXPECT_EQ(HandleOf(r), -1);
  // Stopping a freshly built reference must return before the stop call, so the log stays empty.
  Call<Thiscall, void(uint32_t)>(kStopAt, r);
  EXPECT_TRUE(log.empty());
  Call<Thiscall, void(uint32_t, uint32_t)>(kPlayAt, r, 0x7000u);
  Call<Thiscall, void(uint32_t, uint32_t)>(kPlayAt, r, 0x7000u);
  EXPECT_EQ(HandleOf(r), 0x8105);
  // The second Play adds nothing because the handle is already set. The log prints decimals:
  // 0x5000 is 20480, 0x7000 is 28672 and 0x8105 is 33029.
  EXPECT_EQ(log, (std::vector<std::string>{"find fx/hum", "play 20480 28672 1.000000", "hold 33029"}));
  log.clear();
  Call<Thiscall, void(uint32_t)>(kStopForwardedAt, r);
  Call<Thiscall, void(uint32_t)>(kStopAt, r);
  // The forwarded stop has put the handle back to -1, so the direct stop after it logs nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"stop 33029"}));
  EXPECT_EQ(HandleOf(r), -1);
}

// The lines naming the samples the packs do not hold.
std::vector<std::string> MissingSampleLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  // The cut drops whatever precedes "error: ". A matching line must contain that text, because
  // substr throws when given npos.
  for (const std::string& line : lines)
    if (line.find(" holds no ") != std::string::npos) out.push_back(line.substr(line.find("error: ")));
  return out;
}

TEST_F(SoundRefTest, AMissingSoundIsStoredAsNotPlayingRetriedAndNamedOnce) {
  uint32_t r = Ref("fx", "none");
  Call<Thiscall, void(uint32_t, uint32_t)>(kPlayAt, r, 0u);
  EXPECT_EQ(HandleOf(r), -1);
  Call<Thiscall, void(uint32_t, uint32_t)>(kPlayAt, r, 0u);
  // Two searches show that the failed start was not remembered as playing, while the single line
  // expected below shows that the message is not repeated for the same pair.
  EXPECT_EQ(std::count(log.begin(), log.end(), "find fx/none"), 2);
  EXPECT_EQ(MissingSampleLines(LogLines()), (std::vector<std::string>{"error: sounds: the pack fx holds no sample none\n"}));
}

TEST_F(SoundRefTest, SoundsByNameThePacksDoNotHoldAreNamed) {
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(kByNameAt, AllocString("fx"), AllocString("hiss"), 9u, 0.5f)), -1);
  Call<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(kByNameAtAt, AllocString("amb"), AllocString("hum"), 1.0f, 2.0f, 3.0f, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"find fx/hiss", "play 0 9 0.500000", "find amb/hum", "play at 0 z 3.000000"}));
  EXPECT_EQ(MissingSampleLines(LogLines()), (std::vector<std::string>{"error: sounds: the pack fx holds no sample hiss\n",
                                                                      "error: sounds: the pack amb holds no sample hum\n"}));
}

TEST_F(SoundRefTest, LongNamesAreCutToTheRecord) {
  uint32_t r = Ref(std::string(40, 'p'), std::string(40, 's'));
  // The read may run to 64 bytes, so a missing terminator would pull the sound name into the
  // result.
  EXPECT_EQ(memory::ReadGuestCString(r, 64), std::string(31, 'p'));
  EXPECT_EQ(memory::ReadGuestCString(r + 32, 64), std::string(31, 's'));
  EXPECT_EQ(HandleOf(r), -1);
  // Offset 68 is the first byte after the record and must keep its fill.
  EXPECT_EQ(memory::Load8(r + 68), 0xCCu);
}

TEST_F(SoundRefTest, SoundsByName) {
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(kByNameAt, AllocString("fx"), AllocString("hum"), 9u, 0.5f)), 0x8105);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(kByNameAtAt, AllocString("fx"), AllocString("hum"), 1.0f, 2.0f, 3.0f, 1.0f)), 0x8105);
  EXPECT_EQ(log, (std::vector<std::string>{"find fx/hum", "play 20480 9 0.500000", "find fx/hum", "play at 20480 z 3.000000"}));
  EXPECT_EQ(MissingSampleLines(LogLines()), std::vector<std::string>{});
}

}  // namespace
}  // namespace audio
