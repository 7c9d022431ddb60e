#include "title/main/messages.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/entries.h"
#include "title/script/session_words.h"

namespace mainloop {
namespace {

using guest::Cdecl;

constexpr uint32_t kShowMessageAt = 0x7208F;

class MessagesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The text routines' bounded copy, as the text family does it.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x3A221, [this](uint32_t dst, uint32_t src, int32_t n) {
      copies.push_back(n);
      int32_t i = 0;
      for (; i < n && memory::Load16(src + 2 * uint32_t(i)); ++i) memory::Store16(dst + 2 * uint32_t(i), memory::Load16(src + 2 * uint32_t(i)));
      memory::Store16(dst + 2 * uint32_t(i), 0);
    });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t)>(0x4B20C, [this](uint32_t text, int32_t frames, int32_t player,
                                                                           int32_t flag) {
      shown.push_back({text, uint32_t(frames), uint32_t(player), uint32_t(flag)});
      shownTexts.push_back(WideText(text));
    });
  }
  uint32_t Wide(const std::u16string& s) {
    const uint32_t at = Alloc(2 * uint32_t(s.size() + 1));
    for (size_t i = 0; i < s.size(); ++i) memory::Store16(at + 2 * uint32_t(i), s[i]);
    return at;
  }
  static std::u16string WideText(uint32_t at) {
    std::u16string s;
    for (uint32_t i = 0; i < 512; ++i) {
      const uint16_t u = memory::Load16(at + 2 * i);
      if (u == 0) break;
      s.push_back(char16_t(u));
    }
    return s;
  }
  std::vector<int32_t> copies;
  std::vector<std::vector<uint32_t>> shown;
  std::vector<std::u16string> shownTexts;
};

TEST_F(MessagesTest, AMessageIsCopiedIntoTheBufferAndShownFromThere) {
  memory::FillGuest(kMessageBuffer, 0x77, 2 * kMessageBufferUnits);
  Call<Cdecl, void(uint32_t)>(kShowMessageAt, Wide(u"Entering the docks"));
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(copies, std::vector<int32_t>{127});
  EXPECT_EQ(WideText(kMessageBuffer), u"Entering the docks");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::vector<uint32_t>{kMessageBuffer, 180, 0xFFFFFFFFu, 0}));
  EXPECT_EQ(shownTexts[0], u"Entering the docks");
}

TEST_F(MessagesTest, ANullMessageShowsNothing) {
  memory::FillGuest(kMessageBuffer, 0x77, 4);
  Call<Cdecl, void(uint32_t)>(kShowMessageAt, 0u);
  EXPECT_TRUE(copies.empty());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(memory::Load32(kMessageBuffer), 0x77777777u);
}

TEST_F(MessagesTest, TheSessionTextIsCopiedAndCutToItsBuffer) {
  memory::FillGuest(script::kSessionText, 0x41, script::kSessionTextSize);
  Call<Cdecl, void(uint32_t)>(script::kSetSessionTextAt, AllocString("level_3 intro"));
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::ReadGuestCString(script::kSessionText, script::kSessionTextSize), "level_3 intro");
  const std::string longText(400, 'x');
  Call<Cdecl, void(uint32_t)>(script::kSetSessionTextAt, AllocString(longText));
  EXPECT_EQ(memory::ReadGuestCString(script::kSessionText, script::kSessionTextSize),
            std::string(script::kSessionTextSize - 1, 'x'));
  EXPECT_EQ(memory::Load8(script::kSessionText + script::kSessionTextSize - 1), 0);
}

TEST_F(MessagesTest, AFinishedModalScreenStopsTheRumbleThenReadsThePads) {
  std::vector<std::string> calls;
  Fake<Cdecl, void()>(0x5DE52, [&] { calls.push_back("stop rumble"); });
  Fake<Cdecl, void()>(0x5E193, [&] { calls.push_back("update controllers"); });
  Call<Cdecl, void()>(kHandleModalScreenResultAt);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop rumble", "update controllers"}));
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace mainloop
