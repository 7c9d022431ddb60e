#include <cmath>
#include <string>
#include <vector>

#include "title/characters/npc_type08.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

class NpcType08ArenaTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B3D70, 1.0f);
    arena = Alloc(256);
    memory::FillGuest(arena, 0xCC, 256);
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 112u);
      return failAt == int(pillars.size()) ? (pillars.push_back({}), 0u) : Alloc(112);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
        0x1031A8, [this](uint32_t s, uint32_t name, uint32_t p, uint32_t h, float a, float b, float cc, int32_t d,
                         uint32_t e) {
          EXPECT_EQ(name, 0u);
          EXPECT_EQ(a, kNpc08PillarValueA());
          EXPECT_EQ(cc, kNpc08PillarValueC());
          EXPECT_EQ(d, -1);
          EXPECT_EQ(e, 0u);
          memory::Store32(s, MakeTable());
          pillars.push_back({s, memory::Ref<math::Vec3f>(p), int16_t(h), b});
          return s;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      Log("pack " + memory::ReadGuestCString(name, 32));
      return 0x7100u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t kind) {
      Log("item " + Hex(pack) + " " + memory::ReadGuestCString(item, 32) + " " + std::to_string(kind));
      return 0x8000u + uint32_t(calls.size());
    });
  }
  uint32_t MakeTable() {
    const uint32_t t = Alloc(4 * 48);
    memory::Store32(t + 4 * 20, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t s, uint32_t f) {
      Log("delete " + Hex(s) + " " + std::to_string(f));
      return s;
    }));
    return t;
  }
  struct Pillar {
    uint32_t object;
    math::Vec3f at;
    int16_t heading;
    float value;
  };
  NpcType08Arena& A() { return memory::Ref<NpcType08Arena>(arena); }
  uint32_t arena = 0;
  int failAt = -1;
  std::vector<Pillar> pillars;
};

TEST_F(NpcType08ArenaTest, ConstructionSetsTheFieldsAndSpreadsTwelvePillarsThreePerQuarter) {
  Npc08MessageLimit1 = 9;
  Npc08ArenaDamageValue = 5.0f;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kNpc08ArenaConstructAt, arena)), arena);
  EXPECT_EQ(A().mode, 1);
  EXPECT_EQ(A().modeValue, 0.0f);
  EXPECT_EQ(memory::Load32(arena + 8), 0u);
  EXPECT_EQ(A().confineRadius, kNpc08ConfineRadius());
  EXPECT_EQ(A().countdown, -1);
  EXPECT_EQ(A().commandValue | A().beamMessageCount | A().wallMessageCount, 0);
  EXPECT_EQ(A().owner | A().machine | A().levelObjects[0] | A().levelObjects[2] | A().groups[1], 0u);
  EXPECT_EQ(A().confined | A().beamed, 0u);
  EXPECT_EQ(A().loopSound, -1);
  EXPECT_EQ(A().groupPoints[1].y, 0.0f);
  EXPECT_EQ(Npc08ArenaDamageValue.Get(), 0.0f);
  EXPECT_EQ(Npc08HintInterval.Get(), 3600);
  EXPECT_EQ(Npc08MessageLimit0.Get(), 2);
  EXPECT_EQ(Npc08MessageLimit1.Get(), 2);
  EXPECT_EQ(Npc08MessageLimit2.Get(), 2);
  EXPECT_EQ(memory::ReadGuestCString(A().messages[0], 32), "HOUND_WALL_UP");
  EXPECT_EQ(memory::ReadGuestCString(A().messages[7], 32), "HOUND_HINT_TRAP");
  ASSERT_EQ(pillars.size(), 12u);
  // Quarter by quarter, with the radius of the arena from the origin.
  const double r = kNpc08ArenaRadius();
  const double sx[12] = {1, 1, 1, -1, -1, -1, -1, -1, -1, 1, 1, 1};
  const double sy[12] = {1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1};
  for (uint32_t i = 0; i < 12; ++i) {
    const Pillar& p = pillars[i];
    EXPECT_NEAR(std::hypot(p.at.x, p.at.y), r, 1e-3) << i;
    EXPECT_EQ(p.at.z, 0.0f);
    EXPECT_GT(p.at.x * sx[i], 0.0f) << i;
    EXPECT_GT(p.at.y * sy[i], 0.0f) << i;
    EXPECT_EQ(p.value, i % 3 == 1 ? kNpc08PillarValueMiddle() : kNpc08PillarValueOther()) << i;
    EXPECT_EQ(p.heading, memory::Load<int16_t>(kNpc08PillarHeading0.kAddress + 2 * i));
    EXPECT_EQ(A().pillars[i], p.object);
    EXPECT_EQ(Game(p.object).stateMaskLow & 0x4001200, 0x4001200u);
  }
  // The first pillar leans to x (direction (1, slope A)), the third to y; the fourth mirrors the third.
  const double n = std::hypot(1.0, double(kNpc08PillarSlopeA()));
  EXPECT_NEAR(pillars[0].at.x, r / n, 1e-2);
  EXPECT_NEAR(pillars[0].at.y, r * kNpc08PillarSlopeA() / n, 1e-2);
  EXPECT_NEAR(pillars[3].at.x, -pillars[2].at.x, 1e-2);
  EXPECT_NEAR(pillars[3].at.y, pillars[2].at.y, 1e-2);
  ASSERT_EQ(calls.size(), 16u);  // the twelve pillar masks first
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 12, calls.end()), (std::vector<std::string>{"pack hound_fx", "item 7100 hound_trap_a 2", "item 7100 hound_trap_b 2",
                                             "item " + Hex(kNpc08EffectSoundBank) + " hound_wall_loop 2"}));
  EXPECT_EQ(A().trapEffect[0], 0x800Eu);
  EXPECT_EQ(A().trapEffect[1], 0x800Fu);
  EXPECT_EQ(A().wallSound, 0x8010u);
}

TEST_F(NpcType08ArenaTest, AFailedPillarStaysEmptyAndDestructionDeletesTheRest) {
  failAt = 4;
  Call<Thiscall, uint32_t(uint32_t)>(kNpc08ArenaConstructAt, arena);
  EXPECT_EQ(A().pillars[4], 0u);
  EXPECT_NE(A().pillars[5], 0u);
  // A handle pointing at a live object is released.
  const uint32_t target = Alloc(96);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, arena + 32, target);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpc08ArenaDestroyAt, arena);
  ASSERT_EQ(calls.size(), 11u);
  EXPECT_EQ(calls[0], "delete " + Hex(pillars[0].object) + " 1");
  EXPECT_EQ(calls[10], "delete " + Hex(pillars[11].object) + " 1");
  for (uint32_t p : A().pillars) EXPECT_EQ(p, 0u);
  EXPECT_EQ(A().owner, 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, arena + 32)), core::kNullGameObject);
}

}  // namespace
}  // namespace characters
