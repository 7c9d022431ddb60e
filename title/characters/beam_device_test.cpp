#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/characters/beam_device.h"
#include "title/characters/character_factory.h"
#include "title/characters/test_characters.h"
#include "title/state/frame.h"

namespace characters::characters_testing {
namespace {

class BeamDeviceTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    Fake<Cdecl, int32_t(uint32_t)>(dispatch::TitleEntry(14, 0xC11), [](uint32_t name) {
      return name == kNpc11SlotName0 ? 7 : name == kNpc11SlotName1 ? 8 : name == kNpc11SlotName2 ? 9 : -5;
    });
    Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC14), [this](int32_t s, uint8_t r) {
      Log("on " + std::to_string(s) + " " + std::to_string(r));
    });
    Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC15), [this](int32_t s, uint8_t r) {
      Log("off " + std::to_string(s) + " " + std::to_string(r));
    });
  }
};

TEST_F(BeamDeviceTest, GetBeamDeviceReturnsTheRegisteredDevice) {
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetBeamDeviceAt)), 0u);
  RegisteredBeamDevice = 0x1234560u;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetBeamDeviceAt)), 0x1234560u);
}

TEST_F(BeamDeviceTest, SwitchesTheThreeSlotObjectsInOrder) {
  Call<Cdecl, void(uint8_t)>(kSwitchNamedSlotObjectsAt, 1);
  Call<Cdecl, void(uint8_t)>(kSwitchNamedSlotObjectsAt, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"on 7 0", "on 8 0", "on 9 0", "off 7 0", "off 8 0", "off 9 0"}));
}

TEST_F(BeamDeviceTest, BeamTargetsByStateBits) {
  const uint32_t o = MakeObject({});
  const struct { uint32_t low, high; uint8_t want; } cases[] = {
      {0, 0, 0}, {0x100000, 0, 1}, {0, 0x10, 1}, {0, 0x40, 1}, {0, 0x20, 0}, {0x800000, 0x8, 0}, {0xFFEFFFFF, 0xFFAF, 0}};
  for (const auto& k : cases) {
    Game(o).stateMaskLow = k.low;
    Game(o).stateMaskHigh = k.high;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kBeamDeviceIsBeamTargetAt, 0x500u, o)), k.want)
        << Hex(k.low) << " " << Hex(k.high);
  }
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kBeamDeviceIsBeamTargetAt, 0x500u, 0u)), 0);
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

TEST_F(BeamDeviceTest, AdvancePhaseCountsToFourAndRestartsTheTimelineThere) {
  const uint32_t device = Alloc(368);
  BeamDeviceFields& d = BeamDeviceOf(device);
  const struct { int32_t phase, want; } cases[] = {{0, 1}, {3, 4}, {4, 4}, {-1, -1}, {7, 7}};
  for (const auto& k : cases) {
    d.phase = k.phase;
    state::GameTick = 500 + k.phase;
    Call<Thiscall, void(uint32_t)>(kBeamDeviceAdvancePhaseAt, device);
    EXPECT_EQ(d.phase, k.want) << k.phase;
    EXPECT_EQ(d.phaseStartTick, 500 + k.phase);
  }
}

TEST_F(BeamDeviceTest, AHitDuringTheHitSoundDoesNotRestartIt) {
  const uint32_t device = Alloc(368);
  int plays = 0;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x6CBEE, [&](uint32_t s, uint32_t e) {
    EXPECT_EQ(s, device + 296);
    EXPECT_EQ(e, device);
    ++plays;
  });
  BeamDeviceOf(device).hitSoundTimer = -1;
  Call<Thiscall, void(uint32_t)>(kBeamDevicePlayHitSoundAt, device);
  EXPECT_EQ(BeamDeviceOf(device).hitSoundTimer, 150);
  BeamDeviceOf(device).hitSoundTimer = 0;
  Call<Thiscall, void(uint32_t)>(kBeamDevicePlayHitSoundAt, device);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(BeamDeviceOf(device).hitSoundTimer, 0);
}

TEST_F(BeamDeviceTest, ACharacterHitCountsAndSoundsAtTheLastCreatedCharacter) {
  const uint32_t device = Alloc(368), boss = MakeObject({});
  Call<Thiscall, uint32_t(uint32_t)>(0x13C80, kLastCreatedCharacter);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, kLastCreatedCharacter, boss);
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [&](uint32_t p, uint32_t s, uint32_t e, float v) {
    Log("sound " + Hex(p) + " " + Hex(s) + " " + Hex(e) + " " + std::to_string(v));
    return 3;
  });
  BeamDeviceOf(device).zapCount = 2;
  Call<Thiscall, void(uint32_t)>(kBeamDeviceOnTetheredCharacterAt, device);
  EXPECT_EQ(BeamDeviceOf(device).zapCount, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"sound " + Hex(kNpc11AttackPack) + " " + Hex(kBeamCharacterHitSound) + " " +
                                             Hex(boss) + " 1.000000"}));
}

}  // namespace
}  // namespace characters::characters_testing
