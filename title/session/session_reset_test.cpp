/*
 * Runs the reset at its guest address with the services replaced by fakes that log their names.
 * One test spoils the session's words beforehand and checks their fresh values, one checks the
 * service order and the manager's words, and one checks the cut of an overlong level name.
 */
#include "title/session/session_reset.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/platform/save_device.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kOneAt = 0x1B3D70;

class SessionResetTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kOneAt, 1.0f);
    PlantString(kNextSessionLevelText, "lvl_a1");
    manager = Alloc(128);
    // The 0x33 fill marks untouched memory. The 128 bytes reach beyond the last written word,
    // which ends at +96, so a store too many is seen.
    memory::FillGuest(manager, 0x33, 128);
    Fake<Cdecl, void()>(0x54B82, [this] { calls.push_back("progress clock"); });
    Fake<Cdecl, void()>(0x67C4D, [this] { calls.push_back("unlock mask"); });
    Fake<Cdecl, uint32_t()>(0x50B38, [this] {
      calls.push_back("hud frame manager");
      return manager;
    });
    Fake<Cdecl, uint32_t()>(0x698E2, [this] {
      calls.push_back("script manager");
      return 0x6A000u;
    });
    // The clear must be given the very pointer that the instance getter returned.
    Fake<Thiscall, void(uint32_t)>(0x6976B, [this](uint32_t m) {
      EXPECT_EQ(m, 0x6A000u);
      calls.push_back("clear scripts");
    });
    Fake<Cdecl, void()>(0x691BC, [this] { calls.push_back("pending text"); });
    Fake<Cdecl, void()>(0x69054, [this] { calls.push_back("named values"); });
    Fake<Cdecl, int32_t()>(0x7ED6D, [this] {
      calls.push_back("player ports");
      return 2;
    });
    Fake<Cdecl, void()>(0x5079F, [this] { calls.push_back("text entries"); });
  }
  uint32_t manager = 0;
  std::vector<std::string> calls;
};

TEST_F(SessionResetTest, TheSessionWordsReturnToAFreshSession) {
  // The words get values that no reset produces, so a store left out shows as a leftover.
  for (uint32_t word : {kSessionWord2AE0E8, kSessionWord2C44F0, kRadarPresetIndex, kPortSwapTick})
    memory::Store32(word, 0x5A5A5A5A);
  for (uint32_t byte : {kSessionByte2C4528, kRingsShownByte, kSessionByte1DEFC4, kFrontEndActiveByte,
                        kCurrentLevelNameByte, kSessionByte2AFA48, kSessionByte2C44E2, kSessionByte2C2F06,
                        kSessionByte2C3025})
    memory::Store8(byte, 0xA5);
  memory::StoreF32(kRadarZoom, 3.5f);
  memory::StoreF32(kSessionFloat2C2EE4, 4.5f);
  // The buffer is filled without a zero, so the name reads back correctly only if the reset also
  // writes its terminator.
  memory::FillGuest(kSessionLevelBuffer, 0x78, kSessionLevelBufferSize);
  Call<Cdecl, void()>(kResetSessionStateAt);
  // The guest stack pointer must be back where it began, which shows that the routine and its
  // nested calls left the stack balanced.
  EXPECT_EQ(c.esp, kStackTop);
  for (uint32_t word : {kSessionWord2AE0E8, kSessionWord2C44F0, kPortSwapTick}) EXPECT_EQ(memory::Load32(word), 0u);
  EXPECT_EQ(memory::Load32(kRadarPresetIndex), 2u);
  for (uint32_t byte : {kSessionByte2C4528, kFrontEndActiveByte, kCurrentLevelNameByte, kSessionByte2AFA48,
                        kSessionByte2C44E2, kSessionByte2C2F06, kSessionByte2C3025})
    EXPECT_EQ(memory::Load8(byte), 0) << std::hex << byte;
  EXPECT_EQ(memory::Load8(kRingsShownByte), 1);
  EXPECT_EQ(memory::Load8(kSessionByte1DEFC4), 1);
  EXPECT_EQ(memory::LoadF32(kRadarZoom), 1.0f);
  EXPECT_EQ(memory::LoadF32(kSessionFloat2C2EE4), 1.0f);
  EXPECT_EQ(memory::ReadGuestCString(kSessionLevelBuffer, 16), "lvl_a1");
}

// The log compares the whole sequence, so a swapped, missing or repeated call fails.
TEST_F(SessionResetTest, TheServicesAreResetInTheirOrder) {
  Call<Cdecl, void()>(kResetSessionStateAt);
  EXPECT_EQ(calls, (std::vector<std::string>{"progress clock", "unlock mask", "hud frame manager", "script manager",
                                             "clear scripts", "pending text", "named values", "player ports",
                                             "text entries"}));
  // The frame manager's 22 words from +8 read -1; its first two and what follows stay.
  EXPECT_EQ(memory::Load32(manager + 4), 0x33333333u);
  for (uint32_t i = 0; i < 22; ++i) EXPECT_EQ(memory::Load32(manager + 8 + 4 * i), 0xFFFFFFFFu) << i;
  EXPECT_EQ(memory::Load32(manager + 8 + 4 * 22), 0x33333333u);
}

TEST_F(SessionResetTest, ALevelNameLongerThanTheBufferIsCut) {
  PlantString(kNextSessionLevelText, "a_level_name_far_too_long");
  // These four bytes directly follow the buffer; a copy of the full name, or a zero written at
  // index 16, would change the first of them.
  memory::FillGuest(kSessionLevelBuffer + kSessionLevelBufferSize, 0x42, 4);
  Call<Cdecl, void()>(kResetSessionStateAt);
  EXPECT_EQ(memory::ReadGuestCString(kSessionLevelBuffer, 32), "a_level_name_fa");  // 15 and the zero
  EXPECT_EQ(memory::Load8(kSessionLevelBuffer + kSessionLevelBufferSize), 0x42);
}

}  // namespace
}  // namespace session
