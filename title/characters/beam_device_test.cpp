#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/characters/beam_device.h"
#include "title/characters/test_characters.h"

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
