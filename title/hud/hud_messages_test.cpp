/*
 * Runs the two message routines at their guest addresses and checks what they pass on. The fixture
 * replaces the text lookup and the timed-text routine with fakes that record into keys and shown,
 * and the tests compare those two lists.
 */
#include "title/hud/hud_messages.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/platform/save_device.h"
#include "title/script/entries.h"

namespace hud {
namespace {

using guest::Cdecl;

class HudMessagesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [this](uint32_t key) {
      keys.push_back(memory::ReadGuestCString(key, 32));
      // The running count is part of the returned text, so the first lookup gives 0x7E001 and the
      // second 0x7E002; a text shown for the wrong key would be noticed.
      return 0x7E000u + uint32_t(keys.size());
    });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t)>(0x4B20C, [this](uint32_t text, int32_t frames,
                                                                           int32_t player, int32_t flag) {
      // The arguments are stored unsigned, so a player of -1 is expected as 0xFFFFFFFF.
      shown.push_back({text, uint32_t(frames), uint32_t(player), uint32_t(flag)});
    });
  }
  std::vector<std::string> keys;
  std::vector<std::vector<uint32_t>> shown;
};

TEST_F(HudMessagesTest, TheTwoSaveMessagesShowTheirTexts) {
  Call<Cdecl, void(int32_t)>(platform::kShowSaveMessageAt, 1);
  Call<Cdecl, void(int32_t)>(platform::kShowSaveMessageAt, 3);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(keys, (std::vector<std::string>{"save_failed", "save_no_space"}));
  EXPECT_EQ(shown, (std::vector<std::vector<uint32_t>>{{0x7E001, 180, 0xFFFFFFFFu, 0}, {0x7E002, 180, 0xFFFFFFFFu, 0}}));
}

TEST_F(HudMessagesTest, OtherNumbersShowNothing) {
  for (int32_t number : {0, 2, 4, -1}) Call<Cdecl, void(int32_t)>(platform::kShowSaveMessageAt, number);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(HudMessagesTest, AWorldMessageIsShownAsTimedText) {
  const uint32_t text = Alloc(16);
  Call<Cdecl, void(float, float, float, uint32_t)>(script::kShowWorldMessageAt, 10.0f, -20.0f, 30.0f, text);
  EXPECT_EQ(c.esp, kStackTop);
  // The script's text goes through as it is; only save messages look up a key.
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(shown, (std::vector<std::vector<uint32_t>>{{text, 180, 0xFFFFFFFFu, 0}}));
}

}  // namespace
}  // namespace hud
