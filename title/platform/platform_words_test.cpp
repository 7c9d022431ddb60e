/*
 * Checks the platform words by calling their routines at guest addresses and then reading the
 * words back. The fixture gives the words marked values first, so a write that lands in the wrong
 * word shows up. Texture lookups go to a fake that records what was asked for.
 */
#include "title/platform/platform_words.h"

#include <string>
#include <utility>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/automap.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;

// Seeds the three words with different values that no test passes in, so an untouched word can be
// told from one that was cleared or overwritten.
class PlatformWordsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    SecondStageTexture = 0x0BAD0001;
    PlatformFontA = 0x0BAD0002;
    PlatformFontB = 0x0BAD0003;
  }
};

// Sets one font at a time and checks the other word after each call, which catches swapped
// addresses.
TEST_F(PlatformWordsTest, TheFontsGoToTheirOwnWords) {
  Call<Cdecl, void(uint32_t)>(0x140056, 0x51000u);
  EXPECT_EQ(PlatformFontA.Get(), 0x51000u);
  EXPECT_EQ(PlatformFontB.Get(), 0x0BAD0003u);
  Call<Cdecl, void(uint32_t)>(0x140046, 0x52000u);
  EXPECT_EQ(PlatformFontB.Get(), 0x52000u);
  EXPECT_EQ(PlatformFontA.Get(), 0x51000u);
  EXPECT_EQ(SecondStageTexture.Get(), 0x0BAD0001u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(PlatformWordsTest, TheSecondStageTextureIsAnItemOrTheFallback) {
  std::vector<std::pair<uint32_t, uint32_t>> looked;
  uint32_t held = 0x63000u;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(load, 1u);
    looked.push_back({pack, item});
    return held;
  });
  Call<Cdecl, void(uint32_t)>(0x140066, 0x61000u);
  EXPECT_TRUE(looked.empty());
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x140060)), 0x61000u);
  Call<Cdecl, void(uint32_t)>(0x140066, 0u);
  EXPECT_EQ(looked, (std::vector<std::pair<uint32_t, uint32_t>>{{0x1B7DFC, 0x1B7DE4}}));
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x140060)), 0x63000u);
  SecondStageTexture = 0;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x140060)), 0u);
  EXPECT_FALSE(LogContains(" holds no "));
  // A fallback its pack does not hold is none, and named once.
  PlantString(0x1B7DFC, "system");
  PlantString(0x1B7DE4, "env.tex");
  held = 0;
  Call<Cdecl, void(uint32_t)>(0x140066, 0u);
  // The second call misses again but must add no second log line, which is why matching lines are
  // counted rather than just looked for.
  Call<Cdecl, void(uint32_t)>(0x140066, 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x140060)), 0u);
  int named = 0;
  for (const std::string& line : LogLines())
    named += line.find("error: start-up: the pack system holds no picture env.tex\n") != std::string::npos;
  EXPECT_EQ(named, 1);
}

TEST_F(PlatformWordsTest, TheDrawingWordAndTheLevelChangeNote) {
  core::PlatformDrawWord = 0x11;
  Call<Cdecl, void(uint32_t)>(0x140254, 0u);
  EXPECT_EQ(core::PlatformDrawWord.Get(), 0u);
  Call<Cdecl, void(uint32_t)>(0x140254, 0x00FF00FFu);
  EXPECT_EQ(core::PlatformDrawWord.Get(), 0x00FF00FFu);
  LevelChangeNoted = 7;
  Call<Cdecl, void(uint32_t)>(0x13FD62, 1u);
  EXPECT_EQ(LevelChangeNoted.Get(), 1u);
  Call<Cdecl, void(uint32_t)>(0x13FD62, 0u);
  EXPECT_EQ(LevelChangeNoted.Get(), 0u);
}

TEST_F(PlatformWordsTest, TheEndOfSessionStepTouchesNothing) {
  // A cdecl routine must hand ebx back unchanged, so even this empty step is checked for it.
  c.ebx = 0x1234;
  Call<Cdecl, void()>(0x14055C);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.ebx, 0x1234u);
  EXPECT_EQ(SecondStageTexture.Get(), 0x0BAD0001u);
  EXPECT_EQ(PlatformFontA.Get(), 0x0BAD0002u);
}

// The shadow pass's product is the screen matrix's routine: scaled 3x3 rows, the translation
// carried through and the fourth row added.
TEST_F(PlatformWordsTest, TheShadowProductAtItsSecondEntry) {
  const uint32_t out = Alloc(64), a = Alloc(64), b = Alloc(48);
  // Row by row, a holds 1 to 16, so its row 1, column 1 is 6. With 2 on b's diagonal, the product
  // there is s x 2 x 6.
  for (uint32_t i = 0; i < 16; ++i) memory::StoreF32(a + 4 * i, float(i + 1));
  const float b43[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 10, 20, 30};
  memory::CopyToGuest(b, b43, sizeof b43);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140464, out, a, b);
  EXPECT_EQ(c.esp, kStackTop);
  const float s = kScreenMatrixScale();
  EXPECT_EQ(memory::LoadF32(out + 0), s * 1.0f);
  EXPECT_EQ(memory::LoadF32(out + 16 + 4), s * 2.0f * 6.0f);
  EXPECT_EQ(memory::LoadF32(out + 32 + 12), s * 3.0f * 12.0f);
  // The translation row is not scaled: 10 x 1 + 20 x 5 + 30 x 9 is 380, and 13 from a's fourth row
  // makes 393.
  EXPECT_EQ(memory::LoadF32(out + 48), 10.0f * 1 + 20.0f * 5 + 30.0f * 9 + 13);
  EXPECT_EQ(memory::LoadF32(out + 48 + 12), 10.0f * 4 + 20.0f * 8 + 30.0f * 12 + 16);
}

}  // namespace
}  // namespace platform
