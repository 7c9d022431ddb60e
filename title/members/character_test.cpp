#include "title/members/character.h"

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

// A character whose members answer through fake tables (no constructor run).
class CharacterTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B3D48, 5.0f);
    self = Alloc(1144);
    attacker = MakeOwner({});
    Game(attacker).position = {13.0f, 24.0f, 0.0f};
    auto member = [this](uint32_t offset, std::initializer_list<uint32_t> slots) {
      memory::Store32(self + offset, MakeVtable(slots));
    };
    const uint32_t rec = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t h) {
      Log("hit " + members_testing::Hex(m - self) + " " + members_testing::Hex(h));
    });
    const uint32_t held = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t) { return heldAnswer; });
    const uint32_t cur = Stub<Thiscall, double(uint32_t)>([this](uint32_t) { return health; });
    const uint32_t set = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t, float v) {
      Log("health " + std::to_string(v));
      health = v;
    });
    const uint32_t flags = Stub<Thiscall, uint64_t(uint32_t)>([this](uint32_t) { return healthFlags; });
    member(1128, {0, 0, 0, 0, 0, 0, 0, 0, rec});
    member(960, {0, 0, rec});
    member(88, {0, 0, rec});
    member(812, {0, 0, 0, 0, 0, 0, 0, 0, 0, held});
    member(1048, {0, 0, 0, 0, 0, flags, 0, 0, 0, cur, set});
    std::vector<uint32_t> table(48, 0);
    table[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; });
    table[2] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t a) { Log("turn " + members_testing::Hex(a)); });
    table[9] = Stub<Thiscall, int32_t(uint32_t)>([this](uint32_t) { return level; });
    table[40] = 0x10893D;
    const uint32_t t = Alloc(4 * 48);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(t + 4 * i, table[i]);
    memory::Store32(self, t);
    Game(self).position = {10.0f, 20.0f, 0.0f};
    Game(self).stateMaskLow = 0x80010010;
    Fake<Cdecl, void(uint32_t)>(0xCE506, [this](uint32_t o) { Log("event " + members_testing::Hex(o - self)); });
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan " + std::to_string(int(y)) + " " + std::to_string(int(x)));
      return int64_t(0x2345);
    });
    hit = Filled(36);
    memory::Store32(hit, 0);
    memory::Store32(hit + 4, 0);
  }
  void Hit(float amount, uint32_t flags, uint32_t from) {
    memory::StoreF32(hit + 8, amount);
    memory::Store32(hit + 16, flags);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, hit + 4, from);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, self, hit);
  }
  uint32_t self = 0, attacker = 0, hit = 0;
  uint8_t heldAnswer = 0;
  double health = 10.0;
  uint64_t healthFlags = 0;
  int32_t level = 0;
};

TEST_F(CharacterTest, HitToExactlyZeroDefeats) {
  Hit(10.0f, 0, 0);
  const std::string h = members_testing::Hex(hit);
  EXPECT_EQ(calls, (std::vector<std::string>{"hit 468 " + h, "health 0.000000", "mask " + members_testing::Hex(self) +
                                                                                    " 82810210 0",
                                             "hit 3C0 " + h, "hit 58 " + h, "event 0"}));
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(CharacterTest, HurtOnlyAboveTheThresholdAndAlwaysPassedOn) {
  Hit(6.0f, 0, 0);
  EXPECT_EQ(Game(self).stateMaskLow, 0x80410010u);
  EXPECT_EQ(health, 4.0);
  Game(self).stateMaskLow = 0x80010010;
  health = 10.0;
  Hit(5.0f, 0, 0);  // at the threshold: no state bit
  EXPECT_EQ(Game(self).stateMaskLow, 0x80010010u);
  // A character that does not lose health still passes the hit on.
  healthFlags = 1ull << 32;
  Hit(50.0f, 0, 0);
  EXPECT_EQ(health, 5.0);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(Game(self).stateMaskLow, 0x80010010u);
}

TEST_F(CharacterTest, HeldCharacterIgnoresTheHit) {
  heldAnswer = 1;
  Hit(3.0f, 0x7C000000, attacker);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(health, 10.0);
}

TEST_F(CharacterTest, TurnsTowardsAnAttackerOnly) {
  Hit(1.0f, 0x04000000, 0);  // no attacker, no turn
  for (const std::string& k : calls) EXPECT_EQ(k.rfind("turn", 0), std::string::npos);
  Hit(1.0f, 0x08000000, attacker);
  EXPECT_EQ(calls.back(), "turn 2345");
  EXPECT_EQ(calls[calls.size() - 2], "atan 4 3");
  level = 2;
  Hit(1.0f, 0x04000000, attacker);  // bit 0x04 suppresses the turn at level 2
  EXPECT_NE(calls.back(), "turn 2345");
  Hit(1.0f, 0x08000000, attacker);
  EXPECT_EQ(calls.back(), "turn 2345");
}

}  // namespace
}  // namespace members
