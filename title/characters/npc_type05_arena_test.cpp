#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "title/characters/npc_type05.h"
#include "title/characters/test_characters.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

std::string N5ArenaFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string N5ArenaFormat(const char* format, ...) {
  char b[160];
  va_list a;
  va_start(a, format);
  std::vsnprintf(b, sizeof b, format, a);
  va_end(a);
  return b;
}

// An NpcType05 at the origin with home at (100, 200); the heroes of both player slots with
// their own tables; pushes, damage, state requests, sounds, emissions, blasts and rocks logged.
class NpcType05ArenaTest : public CharacterRigTest {
 protected:
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(1392);
    const uint32_t rigTable = memory::Load32(self);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType05Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType05Vtable);
    N().home = {100.0f, 200.0f, 0.0f};
    N().state = 2;
    N().drainSound = -1;
    SetSlot(npc, 7, Stub<Thiscall, float(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, npc);
              return 4.0f;
            }));
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t table = Alloc(4 * 48);
      for (uint32_t s = 0; s < 48; ++s) memory::Store32(table + 4 * s, memory::Load32(memory::Load32(heroes[i]) + 4 * s));
      memory::Store32(heroes[i], table);
      SetSlot(heroes[i], 7, Stub<Thiscall, float(uint32_t)>([this, i](uint32_t self) {
                EXPECT_EQ(self, heroes[i]);
                return 2.0f;
              }));
      motion[i] = MakeObject({});
      SetSlot(motion[i], 4, Stub<Thiscall, void(uint32_t, uint32_t)>([this, i](uint32_t, uint32_t v) {
        const math::Vec3f p = memory::Ref<math::Vec3f>(v);
        Log(N5ArenaFormat("motion %u %.2f %.2f %.2f", i, p.x, p.y, p.z));
      }));
      SetSlot(heroes[i], 34, Returns(motion[i]));
      SetSlot(heroes[i], 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this, i](uint32_t, uint32_t v) {
        Log(N5ArenaFormat("place hero %u 0x%X", i, v));
      }));
    }
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return draws.empty() ? 0 : draws[next++ % draws.size()];
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("chance " + std::to_string(n));
      if (chances.empty()) return 0u;
      const uint32_t r = chances.front();
      chances.erase(chances.begin());
      return r;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint8_t, uint8_t)>(
        0x33D0F, [this](uint32_t t, uint32_t d, uint32_t push, uint32_t a, uint8_t b, uint8_t flag) {
          const math::Vec3f p = memory::Ref<math::Vec3f>(push);
          Log(N5ArenaFormat("push %u %u %.2f %.2f %.2f %u %u %u", HeroIndex(t), d, p.x, p.y, p.z, a, b, flag));
          return true;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t w, uint32_t x, uint32_t y,
                        uint32_t z) {
          EXPECT_EQ(a, npc);
          EXPECT_EQ(w | x | y | z, 0u);
          Log(N5ArenaFormat("damage %u %g %g 0x%X", HeroIndex(t), lo, hi, kind));
        });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      Log(N5ArenaFormat("request %u %d", HeroIndex(h), s));
      return 1u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this](uint32_t p, uint32_t s, uint32_t e,
                                                                            float v) {
      Log(N5ArenaFormat("named sound 0x%X 0x%X %u %g", p, s, HeroIndex(e), v));
      return 5;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t vel,
                                                                         float age) {
      const math::Vec3f p = memory::Ref<math::Vec3f>(at), v = memory::Ref<math::Vec3f>(vel);
      Log(N5ArenaFormat("emit 0x%X %.2f %.2f %.2f %.2f %.2f %.2f %g", def, p.x, p.y, p.z, v.x, v.y, v.z, age));
    });
    // The arcing hero's own fractions alternate 0.5 and 0.25.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_TRUE(o == heroes[0] || o == heroes[1]) << Hex(o);
      return fractions++ % 2 == 0 ? 0.5 : 0.25;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, kNpcType05Pack);
      EXPECT_EQ(load, 1u);
      return item + 0x10000000u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t e, float v) {
      EXPECT_EQ(e, npc);
      Log(N5ArenaFormat("sound 0x%X %g", item, v));
      return 44;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return allocate ? Alloc(size) : 0u;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.75f; });
    Fake<Cdecl, float(int32_t)>(0x37520, [](int32_t a) { return float(std::sin(a * 3.141592653589793 / 32768.0)); });
    Fake<Cdecl, float(int32_t)>(0x3748B, [](int32_t a) { return float(std::cos(a * 3.141592653589793 / 32768.0)); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const double n = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
      a = {float(a.x / n), float(a.y / n), float(a.z / n)};
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B3D70, 1.0f);
  }
  NpcType05& N() { return memory::Ref<NpcType05>(npc); }
  uint32_t HeroIndex(uint32_t o) const { return o == heroes[0] ? 0 : o == heroes[1] ? 1 : 9; }
  void Put(uint32_t i, float x, float y, float z = 0.0f) { Game(heroes[i]).position = {x, y, z}; }
  long Count(const std::string& p) const {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; });
  }
  std::vector<std::string> Starting(const std::string& p) const {
    std::vector<std::string> out;
    for (const std::string& s : calls) {
      if (s.rfind(p, 0) == 0) out.push_back(s);
    }
    return out;
  }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  void Mode(uint8_t m) { memory::Store8(current + 16, m); }
  void Run(uint32_t at) { Call<Thiscall, void(uint32_t)>(at, npc); }

  uint32_t npc = 0;
  int fractions = 0;
  uint32_t motion[2] = {};
  std::vector<int32_t> draws;
  size_t next = 0;
  std::vector<uint32_t> chances;
  bool allocate = true;
};

constexpr uint32_t kFenceCheck = 0x11E6B4, kFenceShock = 0x11B77E, kRockfall = 0x11B286;
constexpr uint32_t kWave = 0x11E869, kHold = 0x11F2E6;

TEST_F(NpcType05ArenaTest, RandomUnitDirectionNormalisesThreeMappedDraws) {
  std::vector<float> r = {0.25f, 0.5f, 1.0f};
  size_t k = 0;
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&] { return r[k++]; });
  const uint32_t out = Alloc(12);
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x11B14E, out)), out);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(k, 3u);
  // (0.25, 0.5, 1.0) times 2 minus 1 is (-0.5, 0, 1), of length sqrt(1.25).
  const math::Vec3f v = memory::Ref<math::Vec3f>(out);
  EXPECT_NEAR(v.x, -0.5 / std::sqrt(1.25), 1e-6);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_NEAR(v.z, 1.0 / std::sqrt(1.25), 1e-6);
}

class NpcType05FenceTest : public NpcType05ArenaTest {
 protected:
  void SetUp() override {
    NpcType05ArenaTest::SetUp();
    PlantF32(0x1B4A54, 50.0f);  // E.x 150, W.x 50, S.y 150
    PlantF32(0x1B49F8, 3.0f);
    PlantF32(0x1B58D8, 7.0f);
    PlantF32(0x1B4990, 0.05f);
    PlantF32(0x1BA3A8, 100.0f);
    PlantF32(0x1B4FE0, 2.0f);
    PlantF32(0x1B4DF0, 0.5f);
    Put(0, 100.0f, 200.0f);
    Put(1, 100.0f, 210.0f);
  }
};

TEST_F(NpcType05FenceTest, FencePointsComeFromHomeOnceAndTheLinesThemselvesAreInside) {
  struct Case {
    float x, y;
    bool outside;
  };
  const Case cases[] = {{150.0f, 200.0f, false}, {150.5f, 200.0f, true}, {50.0f, 200.0f, false},
                        {49.5f, 200.0f, true},   {100.0f, 150.0f, false}, {100.0f, 149.5f, true},
                        {100.0f, 5000.0f, false}};
  for (const Case& k : cases) {
    N().fenceCountdown[0] = 0;
    Put(0, k.x, k.y);
    Run(kFenceCheck);
    EXPECT_EQ(N().fenceCountdown[0], k.outside ? 89 : -1) << k.x << " " << k.y;
    EXPECT_EQ(N().allInside, k.outside ? 0 : 1) << k.x << " " << k.y;
  }
  EXPECT_EQ(memory::Load8(0x45479C), 7);
  const float points[] = {100.0f, 150.0f, 0.0f, 50.0f, 200.0f, 0.0f, 150.0f, 200.0f, 0.0f};
  for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(memory::LoadF32(0x454778 + 4 * k), points[k]) << k;
  // Computed once: a new home does not move the fence.
  N().home = {0.0f, 0.0f, 0.0f};
  Put(0, 149.0f, 200.0f);
  N().fenceCountdown[0] = 0;
  Run(kFenceCheck);
  EXPECT_EQ(N().fenceCountdown[0], -1);
}

TEST_F(NpcType05FenceTest, AHeroOutsideIsShockedEveryNinetyUpdatesWithArcsBetween) {
  Put(0, 200.0f, 200.0f);
  std::vector<int> shocks;
  for (int u = 1; u <= 181; ++u) {
    calls.clear();
    Run(kFenceCheck);
    if (Count("damage") != 0) shocks.push_back(u);
    const long emits = Count("emit");
    if (u % 90 == 0) {
      EXPECT_EQ(emits, 0) << u;
    } else {
      EXPECT_EQ(emits, 80) << u;
    }
  }
  EXPECT_EQ(shocks, (std::vector<int>{1, 91, 181}));
  // The shock itself: thrown away from the character (at the origin), hurt, knocked down.
  EXPECT_EQ(Starting("push"), (std::vector<std::string>{"push 0 60 2.12 2.12 0.00 0 0 0"}));
  EXPECT_EQ(Starting("damage"), (std::vector<std::string>{"damage 0 7 7 0x0"}));
  EXPECT_EQ(Starting("request"), (std::vector<std::string>{"request 0 4"}));
  EXPECT_EQ(Starting("motion"), (std::vector<std::string>{"motion 0 2.12 2.12 0.00"}));
  EXPECT_EQ(Starting("named sound"), (std::vector<std::string>{"named sound 0x1B60F4 0x1C8C44 0 1"}));
  EXPECT_EQ(Count("emit 0x454810"), 40);
  EXPECT_EQ(Count("emit 0x4547B8"), 40);
  EXPECT_EQ(N().allInside, 0);
}

TEST_F(NpcType05FenceTest, ArcRunsFromTheRaisedHeroTowardsTheRaisedCharacter) {
  state::GameTick = 0;
  Put(0, 200.0f, 0.0f);
  N().state = 9;  // no arming: the running countdown alone draws
  N().fenceCountdown[0] = 10;
  Run(kFenceCheck);
  // A = (200, 0, 0.1), B = (0, 0, 0.2): steps of (-10, 0, 0.005); angles of 0.5 * 100 = 50 and
  // 0.25 * 100 = 25 units in turn.
  const std::vector<std::string> emits = Starting("emit");
  ASSERT_EQ(emits.size(), 80u);
  const double a = 50.0 * 3.141592653589793 / 32768.0;
  const std::string first = N5ArenaFormat("emit 0x454810 %.2f %.2f %.2f 0.00 0.00 0.00 0", 190.0 + 2.0 * std::cos(a),
                                          2.0 * std::sin(a), 0.105 + 0.5 * std::sin(a));
  EXPECT_EQ(emits[0], first);
  EXPECT_EQ(emits[1], first);
  EXPECT_EQ(emits[2].substr(0, 14), "emit 0x4547B8 ");
  const double b = 25.0 * 3.141592653589793 / 32768.0;  // the twentieth step's
  const std::string last =
      N5ArenaFormat("emit 0x4547B8 %.2f %.2f %.2f", 2.0 * std::cos(b), 2.0 * std::sin(b), 0.2 + 0.5 * std::sin(b));
  EXPECT_EQ(emits[79].substr(0, last.size()), last);
  EXPECT_EQ(N().fenceCountdown[0], 9);
  EXPECT_EQ(Count("damage"), 0);
}

TEST_F(NpcType05FenceTest, StateNineArmsNothingButCountdownsRunOnAndStateElevenStops) {
  N().state = 9;
  Put(0, 200.0f, 200.0f);
  Put(1, 100.0f, 100.0f);
  N().fenceCountdown[1] = 30;
  Run(kFenceCheck);
  EXPECT_EQ(N().fenceCountdown[0], -1);
  EXPECT_EQ(N().fenceCountdown[1], 29);
  EXPECT_EQ(N().allInside, 0);
  EXPECT_EQ(Count("emit"), 80);
  N().state = 11;
  N().allInside = 5;
  Run(kFenceCheck);
  EXPECT_EQ(N().fenceCountdown[1], 29);
  EXPECT_EQ(N().allInside, 5);
}

TEST_F(NpcType05FenceTest, SweepClearsAllInsideAndOutHeroesAreSkipped) {
  N().sweepActive = 1;
  Run(kFenceCheck);
  EXPECT_EQ(N().allInside, 0);
  N().sweepActive = 0;
  Game(heroes[0]).stateMaskLow |= 0x800000;
  Put(0, 500.0f, 200.0f);
  N().fenceCountdown[0] = 0;
  Run(kFenceCheck);
  EXPECT_EQ(N().allInside, 1);
  EXPECT_EQ(N().fenceCountdown[0], -1);
  // A missing hero is passed over the same way.
  RemoveHero(1);
  N().fenceCountdown[1] = 40;
  Run(kFenceCheck);
  EXPECT_EQ(N().fenceCountdown[1], 39);
  EXPECT_EQ(Count("emit"), 0);
}

TEST_F(NpcType05FenceTest, SeizeCountdownDrawsFortySevenArcsWithoutAShock) {
  N().fenceCountdown[1] = 48;
  int arcs = 0;
  for (int u = 0; u < 60; ++u) {
    calls.clear();
    Run(kFenceShock);
    if (Count("emit") != 0) ++arcs;
  }
  EXPECT_EQ(arcs, 47);
  EXPECT_EQ(Count("damage"), 0);
  EXPECT_EQ(N().fenceCountdown[0], -60);
}

class NpcType05RockfallTest : public NpcType05ArenaTest {
 protected:
  void SetUp() override {
    NpcType05ArenaTest::SetUp();
    N().home = {0.0f, 0.0f, 0.0f};
    N().rockfallTimer = -600;
    PlantF32(0x1B7F00, 500.0f);  // the arena
    PlantF32(0x1B9568, 100.0f);  // far from the character
    PlantF32(0x1B7EFC, 300.0f);  // far, in state 9
    PlantF32(0x1B4948, 4.0f);
    PlantF32(0x1B49F4, 12.0f);
    PlantF32(0x1B7F50, 10.0f);
    PlantF32(0x1B3E48, 5.0f);
    memory::StoreF32(0x446694, 40.0f);
    Put(0, 200.0f, 0.0f);
    Put(1, 900.0f, 0.0f);  // outside the arena
    draws = {0x10007};     // n = 3 + 2, R16 % 6 = 1, R16 % 60 = 7
    Fake<Cdecl, bool(uint32_t, int32_t, uint32_t, float, uint8_t)>(
        0x33C25, [this](uint32_t o, int32_t w, uint32_t p, float size, uint8_t flag) {
          EXPECT_EQ(o, npc);
          const math::Vec3f q = memory::Ref<math::Vec3f>(p);
          Log(N5ArenaFormat("blast %d %.3f %.3f %.3f %g %u", w, q.x, q.y, q.z, size, flag));
          return true;
        });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float)>(
        0xF59FB, [this](uint32_t s, float x, float y, float z, uint32_t pack, uint32_t a, uint32_t b, uint32_t lo,
                        uint32_t hi, uint32_t flags, uint32_t word, float scale) {
          Log(N5ArenaFormat("rock %.2f %.2f %g 0x%X 0x%X 0x%X %u %u 0x%X %u %g", x, y, z, pack, a, b, lo, hi, flags, word,
                            scale));
          return s;
        });
    Fake<Thiscall, void(uint32_t, int16_t)>(0xF3DF7, [this](uint32_t, int16_t t) { Log("activate " + std::to_string(t)); });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0xF3E24, [this](uint32_t r, uint8_t b) {
      Log("activate byte " + std::to_string(b));
      memory::Store8(r + 309, 0x11);
    });
  }
};

TEST_F(NpcType05RockfallTest, FirstFallComesSixHundredSixtyOneUpdatesAfterConstruction) {
  for (int u = 1; u <= 660; ++u) Run(kRockfall);
  EXPECT_EQ(Count("blast"), 0);
  EXPECT_EQ(N().rockfallTimer, 60);
  Run(kRockfall);
  const double s = 1.0 / std::sqrt(3.0);  // every direction is (1, 1, 1) normalised
  const std::string at = N5ArenaFormat("%.3f %.3f %.3f 12 0", 200.0 + 4 * s, 4 * s, 4 * s);
  EXPECT_EQ(Starting("blast"), (std::vector<std::string>{"blast 61 " + at, "blast 81 " + at, "blast 101 " + at,
                                                         "blast 121 " + at, "blast 141 " + at}));
  EXPECT_EQ(N().rockfallTimer, -67);
  const std::vector<std::string> rocks = Starting("rock");
  ASSERT_EQ(rocks.size(), 15u);
  for (size_t j = 0; j < rocks.size(); ++j) {
    EXPECT_EQ(rocks[j], N5ArenaFormat("rock %.2f %.2f %g 0x1B60B4 0x1B60C4 0x1B60A4 1 0 0x8102 0 1", 200.0 + 10 * s,
                                      10 * s, 40.0 + 5.0 * double(j)));
  }
  EXPECT_EQ(Count("new 568"), 15);
  EXPECT_EQ(Count("activate 0"), 15);
  EXPECT_EQ(Count("activate byte 60"), 15);
  // The next fall needs the timer above 60 again: 128 more updates here.
  calls.clear();
  for (int u = 0; u < 127; ++u) Run(kRockfall);
  EXPECT_EQ(Count("blast"), 0);
  Run(kRockfall);
  EXPECT_EQ(Count("blast"), 5);
}

TEST_F(NpcType05RockfallTest, OnlyAFarHeroInsideTheArenaIsPunished) {
  struct Case {
    int32_t state;
    float x;
    bool punished;
  };
  const Case cases[] = {{2, 100.0f, false}, {2, 100.5f, true},  {2, 499.5f, true},  {2, 500.0f, false},
                        {9, 300.0f, false}, {9, 300.5f, true},  {10, 200.0f, false}, {11, 200.0f, false}};
  for (const Case& k : cases) {
    calls.clear();
    N().state = k.state;
    N().rockfallTimer = 61;
    Put(0, k.x, 0.0f);
    Run(kRockfall);
    EXPECT_EQ(Count("blast") != 0, k.punished) << k.state << " " << k.x;
    EXPECT_EQ(N().rockfallTimer, k.punished ? -67 : k.state >= 10 ? 61 : 62) << k.state << " " << k.x;
  }
  // A hero that is out draws nothing.
  N().state = 2;
  N().rockfallTimer = 61;
  Put(0, 200.0f, 0.0f);
  Game(heroes[0]).stateMaskLow |= 0x800000;
  calls.clear();
  Run(kRockfall);
  EXPECT_EQ(Count("blast"), 0);
}

TEST_F(NpcType05RockfallTest, RocksThatCannotBeAllocatedAreLeftOut) {
  allocate = false;
  N().rockfallTimer = 61;
  Run(kRockfall);
  EXPECT_EQ(Count("blast"), 5);
  EXPECT_EQ(Count("new 568"), 15);
  EXPECT_EQ(Count("rock"), 0);
}

class NpcType05WaveTest : public NpcType05ArenaTest {
 protected:
  void SetUp() override {
    NpcType05ArenaTest::SetUp();
    N().state = 6;
    PlantF32(0x1B4990, 10.0f);   // growth per update
    PlantF32(0x1B4A58, 200.0f);  // end radius, and the edge hit
    PlantF32(0x1B4FF8, 1000.0f);
    PlantF32(0x1B6168, 0.0f);
    PlantF32(0x1B58B0, 1000.0f);
    PlantF32(0x1B4948, 5.0f);
    PlantF32(0x1B4A38, 0.5f);
    PlantF32(0x1B4A68, 3.0f);
    PlantF32(0x1B58D8, 2.0f);
    PlantF32(0x1B5918, 1.5f);
    Put(0, 50.0f, 0.0f);
    Put(1, 0.0f, 150.0f);
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float,
                     float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x60126, [this](uint32_t def, uint32_t a, uint32_t b, uint32_t cc, uint32_t d, uint32_t e, uint32_t f,
                        uint32_t g, float h, float i, float j, float k, uint32_t l, uint32_t m, uint32_t n, float o) {
          Log(N5ArenaFormat("reinit 0x%X %u %u %u %u %u %u %u %g %g %g %g %u %u %u %g", def, a, b, cc, d, e, f, g, h, i,
                            j, k, l, m, n, o));
        });
  }
  void Step() {
    N().stateFrames += 1;
    Run(kWave);
  }
};

TEST_F(NpcType05WaveTest, WaveHitsEachHeroOnceAndClearsTheMarksWhenItEnds) {
  chances = {1};
  std::vector<std::string> hits;
  for (int u = 1; u <= 20; ++u) {
    calls.clear();
    Step();
    for (const std::string& s : calls) {
      if (s.rfind("push", 0) == 0 || s.rfind("damage", 0) == 0 || s.rfind("request", 0) == 0) {
        hits.push_back(std::to_string(u) + " " + s);
      }
    }
    EXPECT_EQ(Count("emit 0x454868"), 12) << u;
  }
  // Hero 0 (50 away) is reached at radius 50 but only hit after frame 10, at radius 110 (edge
  // 115, inner 57.5): thrown and hurt. Hero 1 (150 away) is only thrown, at radius 150.
  EXPECT_EQ(hits, (std::vector<std::string>{"11 push 0 30 5.00 0.00 0.00 0 0 1", "11 damage 0 200 200 0x10000000",
                                            "15 push 1 30 0.00 5.00 0.00 0 0 1"}));
  EXPECT_EQ(memory::Load8(0x4547A0), 1);
  EXPECT_EQ(memory::Load8(0x4547A1), 1);
  EXPECT_EQ(N().state, 6);
  chances = {1};
  calls.clear();
  Step();  // radius 210
  EXPECT_EQ(memory::Load8(0x4547A0), 0);
  EXPECT_EQ(memory::Load8(0x4547A1), 0);
  EXPECT_TRUE(Called("chance 66"));
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(Count("emit"), 0);
  EXPECT_EQ(memory::Load8(0x1DEFF8), 1);
}

TEST_F(NpcType05WaveTest, MissedChanceKnocksDownAndEndsIntoTheWaitingStateTwo) {
  N().waveRadius = 100.0f;
  N().stateFrames = 11;
  chances = {0};
  Step();
  EXPECT_EQ(Starting("request"), (std::vector<std::string>{"request 0 2"}));
  EXPECT_EQ(Starting("damage"), (std::vector<std::string>{"damage 0 3 3 0x0"}));
  N().waveRadius = 195.0f;
  chances = {0};
  Step();
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().stateFrames, 240);
}

TEST_F(NpcType05WaveTest, HeldHeroIsMarkedButNeitherThrownNorHurt) {
  N().heldHero = heroes[0];
  N().waveRadius = 100.0f;
  N().stateFrames = 11;
  chances = {1};
  Step();
  EXPECT_EQ(memory::Load8(0x4547A0), 1);
  EXPECT_EQ(Count("push"), 0);
  EXPECT_EQ(Count("damage"), 0);
}

TEST_F(NpcType05WaveTest, RingSpinsWrapsAndSendsSixGrowingPairsOutwards) {
  N().waveAngle = 64500;  // 66000 passes 0xFFFE: back to 0
  N().waveRadius = 20.0f;
  Step();
  EXPECT_EQ(N().waveAngle, 0);
  EXPECT_EQ(N().waveRadius, 30.0f);
  // Angle 0: v = (30, 0, 0); both points lifted by 10 times the height 4; u = (2, 0, 0) growing by 1.5.
  std::vector<std::string> expected;
  double u = 2.0;
  for (int i = 0; i < 6; ++i) {
    u *= 1.5;
    expected.push_back(N5ArenaFormat("emit 0x454868 30.00 0.00 40.00 %.2f 0.00 0.00 0", u));
    expected.push_back(N5ArenaFormat("emit 0x454868 -30.00 0.00 40.00 %.2f -0.00 -0.00 0", -u));
  }
  EXPECT_EQ(Starting("emit"), expected);
  Step();
  EXPECT_EQ(N().waveAngle, 1500);
}

TEST_F(NpcType05WaveTest, TemplateFadesPastTheFadeRadiusAndBottomsOutAtZero) {
  PlantF32(0x1B4FF8, 20.0f);
  PlantF32(0x1B4A6C, 100.0f);
  PlantF32(0x1B4A70, 6.0f);
  PlantF32(0x1B58B4, 0.01f);
  PlantF32(0x1B58B0, 0.0f);
  N().waveRadius = 10.0f;
  Step();  // radius 20: not past it
  EXPECT_EQ(Count("reinit"), 0);
  Step();  // radius 30: 100 - 10 * 0.01 * 100
  Step();  // radius 40
  N().waveRadius = 120.0f;
  Step();  // radius 130: below zero
  EXPECT_EQ(Starting("reinit"), (std::vector<std::string>{
                                    "reinit 0x454868 65 65 255 40 90 200 200 0 100 6 0 1 1 6 0",
                                    "reinit 0x454868 65 65 255 40 80 200 200 0 100 6 0 1 1 6 0",
                                    "reinit 0x454868 65 65 255 40 0 200 200 0 100 6 0 1 1 6 0"}));
}

TEST_F(NpcType05WaveTest, SmallWaveGlowsAtBothHandsTenTimes) {
  PlantF32(0x1B6168, 15.0f);
  PlantF32(0x1B58B0, 0.0f);
  const uint32_t render = MakeObject({{1, Returns(0x777000)}});
  SetSlot(npc, 38, Returns(render));
  SetSlot(npc, 15, Stub<Thiscall, float(uint32_t)>([this](uint32_t self) {
            EXPECT_EQ(self, npc);
            return 1.25f;
          }));
  heading = 0x1234;
  SetSlot(parts, 7, Returns(MakeObject({{10, Returns(0x888000)}})));
  Game(npc).position = {1.0f, 2.0f, 3.0f};
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [this](uint32_t model, float x, float y, float z, int32_t h, uint32_t pose, int32_t node, uint32_t out,
                      uint32_t dir, float scale) {
        Log(N5ArenaFormat("node %d 0x%X %g %g %g 0x%X 0x%X %u %g", node, model, x, y, z, h, pose, dir, scale));
        memory::Ref<math::Vec3f>(out) = {float(node), 7.0f, 8.0f};
      });
  Step();
  EXPECT_EQ(Starting("node"), (std::vector<std::string>{"node 1 0x777000 1 2 3 0x1234 0x888000 0 1.25",
                                                        "node 0 0x777000 1 2 3 0x1234 0x888000 0 1.25"}));
  const std::vector<std::string> emits = Starting("emit");
  ASSERT_EQ(emits.size(), 20u);
  for (size_t i = 0; i < emits.size(); ++i) {
    EXPECT_EQ(emits[i], N5ArenaFormat("emit 0x4547B8 %d.00 7.00 8.00 0.00 0.00 0.00 0", i % 2 == 0 ? 1 : 0));
  }
}

class NpcType05HoldTest : public NpcType05ArenaTest {
 protected:
  void SetUp() override {
    NpcType05ArenaTest::SetUp();
    prop = MakeObject({}, 336);
    Call<Thiscall, uint32_t(uint32_t)>(0x13C80, prop + 248);
    SetSlot(prop, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t v) {
      const math::Vec3f p = memory::Ref<math::Vec3f>(v);
      Log(N5ArenaFormat("prop to 0x%X %.2f %.2f %.2f", v, p.x, p.y, p.z));
    }));
    Game(prop).position = {10.0f, 20.0f, 1.0f};
    N().holdProp = prop;
    N().seizing = 1;
    N().heldHero = heroes[0];
    N().holdFrames = -1;
    N().framesSinceHold = 700;
    Put(0, 12.0f, 20.0f, 1.5f);
    Put(1, 900.0f, 900.0f);
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold sound " + std::to_string(h)); });
    const uint32_t restingPad = Alloc(56);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [restingPad](int32_t p) {
      EXPECT_TRUE(p == 0 || p == 1) << p;
      return restingPad;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) {
      EXPECT_TRUE(p == 0 || p == 1) << p;
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t o, uint32_t out) {
      const double a = memory::Load16(o + 4) * 3.141592653589793 / 32768.0;
      memory::Ref<math::Vec3f>(out) = {float(std::cos(a)), float(std::sin(a)), 0.0f};
      return out;
    });
    PlantF32(0x1B7F50, 10.0f);
    PlantF32(0x1B4A68, 5.0f);
    PlantF32(0x1B4A54, 333.0f);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B7AD0, 10.0f);
    PlantF32(0x1B47F8, 0.1f);
    PlantF32(0x1B4790, 6.0f);
    PlantU32(0x1E6770, 0x1C9300);
    PlantU32(0x1E6774, 0x1C9304);
    draws = {0x4000};
    Fake<Thiscall, double(uint32_t)>(0xF8862, [this](uint32_t p) {
      EXPECT_EQ(p, prop);
      return vital;
    });
    Fake<Thiscall, void(uint32_t, float)>(0xF8848, [this](uint32_t p, float v) {
      EXPECT_EQ(p, prop);
      Log(N5ArenaFormat("vital %g", v));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF8637, [this](uint32_t p, uint32_t a, uint32_t f) {
      EXPECT_EQ(p, prop);
      Log(N5ArenaFormat("animate 0x%X 0x%X", a, f));
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(
        0xF6C82, [this](uint32_t s, float x, float y, float z, int32_t kind) {
          Log(N5ArenaFormat("rubble %.2f %.2f %.2f %d", x, y, z, kind));
          return s;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xF4689, [this](uint32_t, uint32_t f) { Log(N5ArenaFormat("transform 0x%X", f)); });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0xF3E24, [this](uint32_t, uint8_t b) { Log("activate byte " + std::to_string(b)); });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x33085, [this](uint32_t o, int32_t n) {
      EXPECT_EQ(o, prop);
      Log("burst " + std::to_string(n));
      return true;
    });
    // Scripts log their entry address.
    LogStartedScripts(npc);
  }
  uint32_t Held() { return Call<Cdecl, uint32_t(uint32_t)>(0xCE880, prop + 248); }

  uint32_t prop = 0;
  double vital = 100.0;
};

TEST_F(NpcType05HoldTest, GrabStartsTheCloseAndThrowsFifteenPiecesOfRubble) {
  Run(kHold);
  EXPECT_EQ(N().holdFrames, 0);
  EXPECT_EQ(Count("script"), 0);
  Run(kHold);
  EXPECT_EQ(N().holdFrames, 1);
  EXPECT_EQ(N().framesSinceHold, 0);
  EXPECT_TRUE(Called("script 1C8EE8"));
  const math::Vec3f hp = memory::Ref<math::Vec3f>(0x4547A4);
  EXPECT_EQ(hp.x, 12.0f);
  EXPECT_EQ(hp.y, 20.0f);
  EXPECT_EQ(hp.z, 1.5f);
  EXPECT_EQ(memory::Load8(0x4547B0) & 1, 1);
  EXPECT_TRUE(Called("animate 0x1C8D9C 0x1004"));
  EXPECT_EQ(memory::Load8(prop + 328), 1);
  EXPECT_EQ(memory::LoadF32(prop + 324), 1.0f);
  EXPECT_EQ(memory::Load8(prop + 330), 0);
  EXPECT_TRUE(Called("prop to 0x4547A4 12.00 20.00 1.50"));
  EXPECT_TRUE(Called("sound 0x101C9300 1"));
  // Angle 0x4000 is straight along y; kind 0x4000 % 5 + 5.
  const std::vector<std::string> rubble = Starting("rubble");
  EXPECT_EQ(rubble, std::vector<std::string>(15, "rubble 12.00 30.00 1.50 9"));
  EXPECT_EQ(Count("transform 0x20050"), 15);
  EXPECT_EQ(Count("activate byte 120"), 15);
  EXPECT_EQ(Count("new 568"), 15);
  // At frame 20 the prop counts as idle again.
  N().holdFrames = 19;
  Run(kHold);
  EXPECT_EQ(memory::Load8(prop + 330), 1);
}

TEST_F(NpcType05HoldTest, CloseAtFrameFortyFiveCatchesOnlyAHeroBesideItOnTheGround) {
  struct Case {
    float x, z;
    uint8_t busy;
    bool caught;
  };
  const Case cases[] = {{14.9f, 1.9f, 0, true}, {15.0f, 1.0f, 0, false}, {12.0f, 1.0f, 1, false},
                        {12.0f, 2.0f, 0, false}};
  for (const Case& k : cases) {
    calls.clear();
    N().state = 5;
    N().seizing = 1;
    N().heldHero = heroes[0];
    N().holdFrames = 44;
    Game(npc).stateMaskHigh = 0;
    Game(prop).stateMaskLow = 0x210;
    memory::Store8(heroes[0] + 978, k.busy);
    memory::Store8(heroes[0] + 982, 0);
    memory::Store8(heroes[0] + 983, 0);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, prop + 248, 0);
    Put(0, k.x, 20.0f, k.z);
    Run(kHold);
    const std::string what = std::to_string(k.x) + " " + std::to_string(k.z) + " " + std::to_string(k.busy);
    if (k.caught) {
      EXPECT_EQ(Game(npc).stateMaskHigh, 0x80u) << what;
      EXPECT_EQ(Game(prop).stateMaskLow, 0x10u) << what;
      EXPECT_EQ(Held(), heroes[0]) << what;
      EXPECT_TRUE(Called("place hero 0 0x4547A4")) << what;
      EXPECT_EQ(memory::Load8(heroes[0] + 982), 1) << what;
      EXPECT_EQ(memory::Load8(heroes[0] + 983), 1) << what;
      EXPECT_TRUE(Called("sound 0x101C9304 1")) << what;
      EXPECT_EQ(N().heldHero, heroes[0]) << what;
      EXPECT_EQ(N().state, 5) << what;
    } else {
      EXPECT_EQ(N().state, 2) << what;
      EXPECT_EQ(N().stateFrames, 240) << what;
      EXPECT_EQ(N().heldHero, 0u) << what;
      EXPECT_EQ(N().seizing, 0) << what;
      EXPECT_EQ(Game(prop).stateMaskLow, 0x210u) << what;
      EXPECT_NE(Held(), heroes[0]) << what;
      EXPECT_EQ(memory::Load8(heroes[0] + 982), 0) << what;
    }
    EXPECT_EQ(memory::Load8(prop + 330), 0) << what;
  }
}

TEST_F(NpcType05HoldTest, HoldBreaksAfterTwelveHundredFramesOrWhenWornOut) {
  for (bool wornOut : {false, true}) {
    calls.clear();
    N().state = 5;
    N().seizing = 1;
    N().heldHero = heroes[0];
    N().holdFrames = wornOut ? 60 : 1199;
    vital = wornOut ? 0.0 : 100.0;
    Game(npc).stateMaskHigh = 0x81;
    Game(prop).stateMaskLow = 0x10;
    memory::Store8(heroes[0] + 982, 1);
    memory::Store8(heroes[0] + 983, 1);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, prop + 248, heroes[0]);
    if (!wornOut) {
      Run(kHold);  // frame 1200 still holds
      EXPECT_EQ(N().seizing, 1);
      EXPECT_EQ(Count("burst"), 0);
    }
    const uint32_t model = Alloc(16);
    SetSlot(prop, 38, Returns(MakeObject({{1, Returns(model)}})));
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [model](uint32_t m) {
      EXPECT_EQ(m, model);
      return 7;
    });
    const uint32_t modelPart = MakeObject({{10, Returns(0x999000)}});
    SetSlot(modelPart, 3, Stub<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
                              [this](uint32_t, int32_t i, uint32_t, uint32_t, uint32_t, float) {
                                Log("frame " + std::to_string(i));
                              }));
    SetSlot(prop, 35, Returns(MakeObject({{7, Returns(modelPart)}})));
    SetSlot(prop, 15, Stub<Thiscall, float(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, prop);
              return 1.0f;
            }));
    SetSlot(prop, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, prop);
              return uint16_t(0x100);
            }));
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t, uint32_t pose, float, float, float, int32_t, int32_t index, uint32_t, uint32_t,
                        uint32_t, float) { Log(N5ArenaFormat("section 0x%X %d", pose, index)); });
    Run(kHold);
    const std::string what = wornOut ? "worn out" : "timed out";
    EXPECT_EQ(Count("section 0x999000 4"), 20) << what;  // 0x4000 % 7
    EXPECT_EQ(Count("frame 4"), 20) << what;
    EXPECT_TRUE(Called("burst 40")) << what;
    EXPECT_EQ(N().state, 2) << what;
    EXPECT_EQ(N().stateFrames, 0) << what;
    EXPECT_EQ(memory::Load8(heroes[0] + 982), 0) << what;
    EXPECT_EQ(memory::Load8(heroes[0] + 983), 0) << what;
    EXPECT_EQ(N().seizing, 0) << what;
    EXPECT_EQ(N().heldHero, 0u) << what;
    EXPECT_EQ(memory::Load8(prop + 328), 0) << what;
    EXPECT_EQ(memory::Load8(prop + 330), 1) << what;
    EXPECT_EQ(Game(prop).stateMaskLow, 0x210u) << what;
    EXPECT_NE(Held(), heroes[0]) << what;
    EXPECT_TRUE(Called("vital 333")) << what;
    EXPECT_EQ(Game(npc).stateMaskHigh, 0x01u) << what;
  }
}

TEST_F(NpcType05HoldTest, HeldHeroTurnsOnlyWithADiagonalStickAndThePropFollowsIt) {
  N().holdFrames = 105;
  memory::Store32(heroes[0] + 872, 1);
  const uint32_t pad = Alloc(56);
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this, pad](int32_t p) {
    Log("pad " + std::to_string(p));
    return pad;
  });
  const uint32_t view = Alloc(128);
  memory::Store32(0x2C2FA4, view);
  Fake<Thiscall, uint16_t(uint32_t)>(0x1756B, [view](uint32_t v) {
    EXPECT_EQ(v, view);
    return uint16_t(1000);
  });
  Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(
      0x39034, [this](int32_t current, int32_t target, float rate, float a, float b) {
        Log(N5ArenaFormat("turn %d %d %g %g %g", current, target, rate, a, b));
        return 777;
      });
  SetSlot(heroes[0], 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t self) {
            EXPECT_EQ(self, heroes[0]);
            return uint16_t(0x2000);
          }));
  SetSlot(heroes[0], 2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t, int32_t h) {
    Log("hero heading " + std::to_string(h));
  }));
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t i) { return i == 1 ? 1u : 0u; });
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t session = MakeObject({});
    SetSlot(session, 13, Stub<Thiscall, void(uint32_t, uint32_t)>([this, i](uint32_t, uint32_t p) {
      Log(N5ArenaFormat("session %u 0x%X", i, p));
    }));
    memory::Store32(0x44A890 + 184 * i, session);
  }
  memory::StoreF32(pad + 24, 1.0f);  // pure sideways: the product is 0
  memory::StoreF32(pad + 28, 0.0f);
  Run(kHold);
  EXPECT_TRUE(Called("pad 1"));
  EXPECT_EQ(Count("turn"), 0);
  EXPECT_EQ(Starting("session"), (std::vector<std::string>{N5ArenaFormat("session 1 0x%X", prop)}));
  // Heading 0 of the hero: the prop goes 6 along x from it.
  const std::vector<std::string> moves = Starting("prop to");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].substr(moves[0].size() - 17), " 18.00 20.00 1.50");
  calls.clear();
  memory::StoreF32(pad + 24, 1.0f);
  memory::StoreF32(pad + 28, 1.0f);
  Run(kHold);
  // The stick's angle (8192) less the view's heading and 16834.
  EXPECT_EQ(Starting("turn"), (std::vector<std::string>{"turn 8192 -9642 1 -1 -1"}));
  EXPECT_TRUE(Called("hero heading 777"));
  EXPECT_EQ(N().holdFrames, 107);
}

TEST_F(NpcType05HoldTest, CloseHeldHeroIsDrainedWithTheSeizeLimit) {
  N().holdFrames = 200;
  N().state = 2;
  Mode(3);
  Put(0, 5.0f, 0.0f, 0.0f);
  Run(kHold);
  EXPECT_EQ(N().state, 5);
  EXPECT_EQ(N().drainLimit, 900);
}

TEST_F(NpcType05HoldTest, BetweenSeizesThePropPlaysBackOpenThenRests) {
  N().seizing = 0;
  memory::StoreF32(prop + 316, 0.5f);
  memory::Store8(prop + 328, 1);
  Run(kHold);
  EXPECT_EQ(memory::LoadF32(prop + 324), -1.0f);
  EXPECT_EQ(memory::Load8(prop + 328), 1);
  EXPECT_EQ(N().holdFrames, -1);
  memory::StoreF32(prop + 316, -0.25f);
  Run(kHold);
  EXPECT_EQ(memory::LoadF32(prop + 316), 0.0f);
  EXPECT_EQ(memory::Load8(prop + 330), 1);
  EXPECT_EQ(memory::Load8(prop + 328), 0);
  // Defeated: nothing at all.
  N().state = 11;
  memory::StoreF32(prop + 316, 0.5f);
  memory::StoreF32(prop + 324, 3.0f);
  Run(kHold);
  EXPECT_EQ(memory::LoadF32(prop + 324), 3.0f);
}

TEST_F(NpcType05HoldTest, WithoutAHoldingPropTheSeizeEndsAtOnce) {
  N().holdProp = 0;
  Run(kHold);
  EXPECT_EQ(N().seizing, 0);
  EXPECT_EQ(N().heldHero, 0u);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(Count("script"), 0);
}

}  // namespace
}  // namespace characters
