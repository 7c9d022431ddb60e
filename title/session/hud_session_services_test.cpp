/*
 * Calls the HUD service routines by guest address, the way guest code reaches them, and checks
 * their results and the bytes they leave in guest memory. State is planted at fixed addresses
 * before a call, often with nonzero bytes next to it or in the output slots, so that a stray read,
 * a stray write or a missing clear shows up. Routines these services call out to are replaced by
 * fakes that record their arguments.
 */
#include "title/session/hud_session_services.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kServicesTestLevelName = 0x2C44D9;
constexpr uint32_t kServicesTestLock = 0x2C4519;

class HudSessionServicesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // ParseGlobalNumberOption compares the level name with the text at this address, so it must be
    // planted before a test can ask for the name that means 0.
    PlantString(0x1B8E88, "Hub");
  }
  int32_t LevelNumber(const std::string& name) {
    PlantString(kServicesTestLevelName, name);
    return Call<Cdecl, int32_t()>(0x4A93B);
  }
  void Step(int32_t player) { Call<Cdecl, void(int32_t)>(0x4AA3A, player); }
  uint32_t Text(const std::u16string& t) {
    // Two bytes per character and two more for the terminator: first takes 12 bytes.
    const uint32_t a = Alloc(uint32_t(2 * t.size() + 2));
    for (size_t i = 0; i < t.size(); ++i) memory::Store16(a + 2 * uint32_t(i), t[i]);
    return a;
  }
  std::u16string MessageText() {
    std::u16string t;
    for (uint32_t a = 0x2C4670; memory::Load16(a); a += 2) t += char16_t(memory::Load16(a));
    return t;
  }
};

// The empty name is caught before any parsing. For X nothing is left after the first character, so
// the number is 0, and for L7b parsing stops at the b.
TEST_F(HudSessionServicesTest, TheLevelNumberComesFromTheNameAfterItsFirstCharacter) {
  EXPECT_EQ(LevelNumber(""), -1);
  EXPECT_EQ(LevelNumber("hUB"), 0);
  EXPECT_EQ(LevelNumber("L12"), 12);
  EXPECT_EQ(LevelNumber("X"), 0);
  EXPECT_EQ(LevelNumber("L7b"), 7);
}

TEST_F(HudSessionServicesTest, OnlyTheTwoPlayersHaveAView) {
  PlantU8(0x2C4B40, 0);
  PlantU8(0x2C4B41, 0x30);
  PlantU8(0x2C4B42, 0x30);
  // The bytes on both sides of the two levels are nonzero, so reading them for player 2 or -1
  // would wrongly answer shown.
  PlantU8(0x2C4B3F, 0x30);
  const std::pair<int32_t, uint32_t> table[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}};
  for (const auto& [p, shown] : table) EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(0x4A988, p) & 0xFF), shown) << p;
  PlantU8(0x2C4B40, 0x80);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(0x4A988, 0)), 1u);
}

TEST_F(HudSessionServicesTest, AFadeInTakesEightStepsAndStopsItsState) {
  PlantU8(0x2C4B41, 0);
  PlantU8(0x2C4B45, 1);
  PlantU8(0x2C4B40, 0x22);  // the other player's bytes stay
  // The state has to stay 1 until the eighth step, which raises the level from 112 to 128 and
  // clears it.
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(memory::Load8(0x2C4B45), 1) << i;
    Step(1);
    EXPECT_EQ(memory::Load8(0x2C4B41), 16 * i);
  }
  EXPECT_EQ(memory::Load8(0x2C4B45), 0);
  EXPECT_EQ(memory::Load8(0x2C4B40), 0x22);
  PlantU8(0x2C4B45, 1);  // at 128 a fade in stays where it is, still fading
  Step(1);
  EXPECT_EQ(memory::Load8(0x2C4B41), 128);
  EXPECT_EQ(memory::Load8(0x2C4B45), 1);
}

TEST_F(HudSessionServicesTest, AFadeOutTakesEightStepsAndOtherStatesNothing) {
  PlantU8(0x2C4B40, 128);
  PlantU8(0x2C4B44, 2);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(memory::Load8(0x2C4B44), 2) << i;
    Step(0);
    EXPECT_EQ(memory::Load8(0x2C4B40), 128 - 16 * i);
  }
  EXPECT_EQ(memory::Load8(0x2C4B44), 0);
  // A fade out started at level 0 has no step that reaches 0, so its state stays 2. The unknown
  // state 3 further down changes nothing either.
  PlantU8(0x2C4B44, 2);
  Step(0);
  EXPECT_EQ(memory::Load8(0x2C4B40), 0);
  EXPECT_EQ(memory::Load8(0x2C4B44), 2);
  PlantU8(0x2C4B40, 0x40);
  PlantU8(0x2C4B44, 3);
  Step(0);
  EXPECT_EQ(memory::Load8(0x2C4B40), 0x40);
  EXPECT_EQ(memory::Load8(0x2C4B44), 3);
}

TEST_F(HudSessionServicesTest, OnlyAForcedMessagePassesTheLock) {
  std::vector<int32_t> asked;
  Fake<Cdecl, uint32_t(int32_t)>(0x140460, [&](int32_t port) {
    asked.push_back(port);
    return port == 3 ? 0u : 1u;
  });
  // The terminator is copied too, so MessageText stops at the end of the new text.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1C2, [](uint32_t d, uint32_t s) {
    for (;; d += 2, s += 2) {
      memory::Store16(d, memory::Load16(s));
      if (!memory::Load16(s)) break;
    }
  });
  auto show = [&](const std::u16string& t, int16_t n, int32_t port, uint32_t force) {
    Call<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t)>(0x4A9A6, Text(t), n, port, force);
  };
  show(u"first", 90, -1, 0);
  EXPECT_EQ(MessageText(), u"first");
  EXPECT_EQ(memory::Load16(0x2C4B4C), 90);
  EXPECT_EQ(memory::Load8(0x2C4B4E), 0);
  PlantU8(kServicesTestLock, 1);
  show(u"second", 40, 0, 0);
  EXPECT_EQ(MessageText(), u"first");
  EXPECT_EQ(memory::Load16(0x2C4B4C), 90);
  // Force passes the lock but not the port check: port 3 is refused, so the old text stays.
  show(u"third", -5, 3, 1);
  EXPECT_EQ(MessageText(), u"first");
  show(u"fourth", -5, 1, 1);
  EXPECT_EQ(MessageText(), u"fourth");
  EXPECT_EQ(int16_t(memory::Load16(0x2C4B4C)), -5);
  EXPECT_EQ(memory::Load8(0x2C4B4E), 1);
  // Port -1 is not asked about at all. Port 0 is on the list although its message was blocked,
  // because the port is checked before the lock.
  EXPECT_EQ(asked, (std::vector<int32_t>{0, 3, 1}));
}

TEST_F(HudSessionServicesTest, TheFirstEntryOfTheGroupWithTheNameWins) {
  auto entry = [this](uint32_t g, uint32_t k, uint32_t a, uint32_t b, const std::string& name) {
    // A group is 120 bytes, room for five entries of 24; entry 4 of group 1 starts at offset 216.
    const uint32_t e = 0x2C4798 + 120 * g + 24 * k;
    PlantU32(e, a);
    PlantU32(e + 4, b);
    PlantString(e + 8, name);
  };
  entry(0, 0, 1, 2, "Blast");
  entry(1, 0, 11, 12, "Shield");
  entry(1, 1, 21, 22, "blast");
  entry(1, 2, 31, 32, "BLAST");
  entry(1, 4, 51, 52, "Last");
  const uint32_t outs = Alloc(8), name = AllocString("Blast"), last = AllocString("last");
  auto find = [&](int32_t g, int32_t count, uint32_t n) {
    // Planted values that no entry holds show whether a failed search left both outputs alone.
    PlantU32(outs, 0xAAAA);
    PlantU32(outs + 4, 0xBBBB);
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t)>(0x4A9EE, outs, outs + 4, g, count, n) &
           0xFF;
  };
  EXPECT_EQ(find(1, 5, name), 1u);
  EXPECT_EQ(memory::Load32(outs), 21u);
  EXPECT_EQ(memory::Load32(outs + 4), 22u);
  EXPECT_EQ(find(1, 5, last), 1u);
  EXPECT_EQ(memory::Load32(outs), 51u);
  EXPECT_EQ(find(1, 4, last), 0u);
  EXPECT_EQ(memory::Load32(outs), 0xAAAAu);
  EXPECT_EQ(memory::Load32(outs + 4), 0xBBBBu);
  EXPECT_EQ(find(1, 0, name), 0u);
  EXPECT_EQ(find(1, -1, name), 0u);
  EXPECT_EQ(find(0, 1, name), 1u);
  EXPECT_EQ(memory::Load32(outs), 1u);
}

TEST_F(HudSessionServicesTest, FlagSlotsCountUnlessExcludedOrHeldBack) {
  auto slots = [this](uint32_t p, std::vector<uint32_t> v) {
    for (uint32_t i = 0; i < 8; ++i) PlantU32(0x2C4480 + 32 * p + 4 * i, v[i]);
  };
  auto count = [this](int32_t p, int32_t excluded) { return Call<Cdecl, int32_t(int32_t, int32_t)>(0x4AA7C, p, excluded); };
  slots(0, {1, 0, 0, 0, 5, 6, 7, 8});
  slots(1, {0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(count(0, -1), 5);
  EXPECT_EQ(count(0, 0), 4);
  EXPECT_EQ(count(0, 7), 4);
  EXPECT_EQ(count(1, -1), 0);
  slots(0, {1, 2, 3, 4, 5, 6, 7, 8});  // slots 4..7 are held back by 1, 2, 3 and 3
  EXPECT_EQ(count(0, -1), 4);
  // An excluded slot is not counted but still holds back the slots that depend on it: 3 keeps 6
  // and 7 out, 1 and 2 keep 4 and 5 out, which leaves 0, 1 and 2.
  EXPECT_EQ(count(0, 3), 3);
  slots(0, {0, 0, 0, 9, 5, 6, 7, 8});
  EXPECT_EQ(count(0, -1), 3);
  // Slots 1 and 2 count themselves and hold back 4 and 5; slot 3 is clear, so 6 and 7 count as
  // well, giving 4.
  slots(0, {0, 9, 9, 0, 5, 6, 7, 8});
  EXPECT_EQ(count(0, -1), 4);
}

TEST_F(HudSessionServicesTest, ThePadPromptsActionEndsItAndReleasesThePause) {
  std::vector<std::pair<uint32_t, float>> times;
  Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [&](uint32_t e, float s) { times.push_back({e, s}); });
  PlantU32(0x2C44F4, 0x77);
  PlantU8(0x2C450C, 0x77);
  PlantU8(0x2C4B4F, 0x77);
  PlantU32(0x2C3020, 0x77);
  // The routine uses only the first argument; under Cdecl the caller removes both, so the extra
  // one does no harm.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x4AAEC, 0x6400u, 0x6500u)), 1u);
  EXPECT_EQ(times, (std::vector<std::pair<uint32_t, float>>{{0x6400, 0.0f}}));
  EXPECT_EQ(memory::Load32(0x2C44F4), 0u);
  EXPECT_EQ(memory::Load8(0x2C450C), 0);
  EXPECT_EQ(memory::Load8(0x2C4B4F), 0);
  EXPECT_EQ(memory::Load32(0x2C3020), 4u);
}

TEST_F(HudSessionServicesTest, TheDefaultColourRectangleAddsItsColour) {
  std::vector<std::vector<uint32_t>> rects;
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t)>(
      0x72FB8, [&](uint32_t t, int32_t x, int32_t y, int32_t l, uint32_t colour) {
        rects.push_back({t, uint32_t(x), uint32_t(y), uint32_t(l), colour});
      });
  Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t)>(0x4A96A, 0x9100u, -12, 34, 6);
  // The stack pointer must be back at its start, which shows that the five arguments pushed for
  // the inner call were removed again.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(rects, (std::vector<std::vector<uint32_t>>{{0x9100, uint32_t(-12), 34, 6, 0x80808080u}}));
}

}  // namespace
}  // namespace session
