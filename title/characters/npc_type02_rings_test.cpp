/*
 * Steps NpcType02's ring attack one frame at a time and checks when rings launch, how they grow
 * and whom they hurt. The fixture plants the constants the attack reads and replaces the engine
 * calls with fakes that log a line, count or record their arguments. Run sets the state timer and
 * calls the state routine directly, so a test picks its frames and reads calls, emits and the wave
 * globals afterwards. The wave globals carry over from one Run to the next within a test, so
 * consecutive ranges must join up.
 */
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/npc_type02.h"
#include "title/characters/test_npc_type02.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Thiscall;

// Rings grow by 10 to 30; the character stands at (10, 20, 30), node 0 100 above it.
class NpcType02RingsTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    for (uint32_t i = 0; i < 8; ++i) PlantU32(0x115FBB + 4 * i, 0x115F90 + i);
    PlantF32(0x1B4A54, 30.0f);
    PlantF32(0x1B4FD4, 10.0f);
    PlantF32(0x1B3D48, 0.5f);
    PlantF32(0x1B4FE8, 1.0f);
    PlantF32(0x1B4948, 10.0f);
    PlantF32(0x1B49F4, 4.0f);
    PlantF32(0x1C83CC, 5.0f);
    PlantF32(0x1C83C4, 9.0f);
    PlantF32(0x2AFA3C, 0.0f);
    PlantU32(0x1E6678, AllocString("pack"));
    PlantU32(0x1E6674, AllocString("ring"));
    const uint32_t skeleton = MakeObject({{10, Returns(0x5150)}});
    SetSlot(npc, 35, Returns(MakeObject({{7, Returns(skeleton)}})));
    SetSlot(npc, 38, Returns(MakeObject({{1, Returns(0x6160)}})));
    SetSlot(npc, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
      EXPECT_EQ(self, npc);
      return 1.0;
    }));
    SetSlot(npc, 3, Returns(0));
    // The node number is ignored and the point lies 100 above the origin passed in, so a character
    // at z 30 gives 130, the height the emit check builds on.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float x, float y, float z, int32_t, uint32_t, int32_t, uint32_t out, uint32_t, float) {
          memory::Ref<math::Vec3f>(out) = {x, y, z + 100.0f};
        });
    // The object's draws in turn: 0xFFFD, 0xFFFE, 0xFFFF, 0x1234, ...; the angles asked recorded.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      // The draws straddle 0xFFFE, so taking them modulo 0xFFFE gives 0xFFFD, 0, 1 and 0x1234. A
      // wrong modulus such as 0xFFFF would show in the second or third angle.
      static constexpr int32_t kDraws[4] = {0xFFFD, 0xFFFE, 0xFFFF, 0x1234};
      return kDraws[draws++ % 4];
    });
    // Sine 0 here and cosine 1 below put each particle at the centre plus the radius along x,
    // whatever its angle. The last point recorded then does not depend on which draw came last.
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      sinAngles.push_back(a);
      return 0.0;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosAngles.push_back(a);
      return 1.0;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t, uint32_t p, uint32_t, float) {
      lastEmit = memory::Ref<math::Vec3f>(p);
      emits += 1;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t, float) {
      Log("play " + memory::ReadGuestCString(s, 16));
      return 1;
    });
    // Distances come from this table by player number, not from the heroes' positions. The
    // positions still matter for the height check and the push direction, so a test that moves a
    // hero may have to set both.
    Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, npc);
      return distance2[p];
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [this](int32_t p) { return active[p]; });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      Log("request " + Hex(h) + " " + std::to_string(s));
      return 1u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(kind, 0u);
          // The OR is zero just when all three arguments are zero, so one check covers them.
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + std::to_string(hi));
        });
    // This fake really normalizes, in place and into r, because the push direction is checked.
    // Hero 0 is (30, 0, 0) from the character, which becomes (1, 0, 0). A zero vector would divide
    // by zero, so a hero that gets pushed must not share the character's position.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t r) {
      math::Vec3f& x = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
      x = {x.x / l, x.y / l, x.z / l};
      memory::MoveInGuest(r, v, 12);
      return r;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint8_t, uint8_t)>(
        0x33D0F, [this](uint32_t o, uint32_t a, uint32_t p, uint32_t b, uint8_t f, uint8_t g) {
          const math::Vec3f& k = memory::Ref<math::Vec3f>(p);
          Log("push " + Hex(o) + " " + std::to_string(a) + " " + std::to_string(k.x) + "," + std::to_string(k.y) + " " +
              std::to_string(b) + std::to_string(f) + std::to_string(g));
          return true;
        });
    Fake<Cdecl, void(uint32_t, float, int32_t, float, int32_t, int32_t, int32_t)>(
        0x33278, [this](uint32_t o, float, int32_t n, float, int32_t, int32_t, int32_t) { Log("segment damage " + Hex(o) + " " + std::to_string(n)); });
    // The two player records are 184 bytes apart, with the hero at 0x44A88C and the session in the
    // next word.
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 1000);
      memory::Store32(0x44A88C + 184 * i, heroes[i]);
      sessions[i] = MakeObject({});
      SetSlot(sessions[i], 14, Returns(1));
      SetSlot(sessions[i], 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this, i](uint32_t, uint32_t v) {
        Log("warn " + std::to_string(i) + " " + std::to_string(v));
      }));
      memory::Store32(0x44A890 + 184 * i, sessions[i]);
    }
    // Hero 0 is level with the character and so within a ring's reach. Hero 1 at z 34 is exactly
    // the planted 4 above it, the boundary case that must count as clear.
    Game(heroes[0]).position = {40.0f, 20.0f, 30.0f};
    Game(heroes[1]).position = {10.0f, 0.0f, 34.0f};  // as high as the clearance
    N().state = 4;
    N().behaviourSet = 1;
  }
  // Stops as soon as the state is no longer 4, so a range that runs past the end of the attack
  // does not call the routine in another state.
  void Run(int32_t from, int32_t to) {
    for (int32_t t = from; t <= to && N().state == 4; ++t) {
      N().stateTimer = t;
      Call<Thiscall, void(uint32_t)>(0x115F7D, npc);
    }
  }

  double distance2[2] = {15.0, 25.0};
  uint32_t active[2] = {1, 1};
  uint32_t heroes[2] = {}, sessions[2] = {};
  int emits = 0, draws = 0;
  math::Vec3f lastEmit{};
  std::vector<int32_t> cosAngles, sinAngles;
};

TEST_F(NpcType02RingsTest, RingsStartAfterFiveFramesFromStateOneElseAfterAHundredAndTwenty) {
  // The state the attack came from sets the delay: from state 1 the rings start at frame 5, from 3
  // here at frame 120.
  N().previousState = 1;
  N().state4Param = 7;
  Run(1, 4);
  EXPECT_TRUE(calls.empty());
  Run(5, 5);
  EXPECT_EQ(calls, std::vector<std::string>{"script " + Hex(npc) + " 1C86AC"});
  // The count holds the index of the newest ring, so -1 means started with none launched, and the
  // first launch makes it 0.
  EXPECT_EQ(NpcType02WaveRingCount.Get(), -1);
  N().previousState = 3;
  calls.clear();
  Run(1, 119);
  EXPECT_TRUE(calls.empty());
  Run(120, 120);
  EXPECT_EQ(calls, std::vector<std::string>{"script " + Hex(npc) + " 1C86AC"});
}

TEST_F(NpcType02RingsTest, ASingleRingGrowsHurtsTheLowHeroAndEndsTheAttackWhenFull) {
  N().previousState = 1;
  N().state4Param = 1;
  // At distance 15 hero 0 would already be inside the launch ring's reach of 10 + 10, so the slot
  // is switched off to keep the launch frame free of hits.
  active[0] = 0;
  // The start at frame 5 plus 40 frames of clock puts the launch at 45, so up to 44 there is the
  // script and the sound but no particle.
  Run(1, 44);
  EXPECT_EQ(calls, (std::vector<std::string>{"script " + Hex(npc) + " 1C86AC", "play ring"}));
  EXPECT_EQ(emits, 0);
  calls.clear();
  Run(45, 45);  // launch: radius 10, 20 from hero 0 with the margin
  EXPECT_EQ(NpcType02WaveRingCount.Get(), 0);
  // One ring emits 100 particles in a frame, and each takes one draw for both its sine and its
  // cosine.
  EXPECT_EQ(emits, 100);
  // Each angle is the draw modulo 0xFFFE.
  ASSERT_EQ(cosAngles.size(), 100u);
  EXPECT_EQ(std::vector<int32_t>(cosAngles.begin(), cosAngles.begin() + 4), (std::vector<int32_t>{0xFFFD, 0, 1, 0x1234}));
  EXPECT_EQ(sinAngles, cosAngles);
  // cos 1, sin 0: (10 + 10, 20, 10 x 0.5 + 130 + 1)
  EXPECT_EQ(lastEmit.x, 20.0f);
  EXPECT_EQ(lastEmit.y, 20.0f);
  EXPECT_EQ(lastEmit.z, 136.0f);
  EXPECT_TRUE(calls.empty());  // player 0's slot is inactive, player 1 (25) is beyond 10 + 10
  active[0] = 1;
  calls.clear();
  // The reach is now 20 + 10, which takes in hero 1 at 25 as well. Hero 1 is warned but not
  // damaged, because of the height.
  Run(46, 46);  // radius 20 sweeps hero 0 (15)
  EXPECT_EQ(calls, (std::vector<std::string>{"warn 0 0", "request " + Hex(heroes[0]) + " 2",
                                             "damage " + Hex(heroes[0]) + " " + Hex(npc) + " 5.000000 9.000000",
                                             "push " + Hex(heroes[0]) + " 30 9.000000,0.000000 001",
                                             "segment damage " + Hex(heroes[0]) + " 60", "warn 1 0"}));
  EXPECT_EQ(N().state, 4);
  calls.clear();
  // The radius goes 10, 20, 30 over frames 45 to 47, and 30 is the planted full size.
  Run(47, 47);  // radius 30 passes hero 1, who stands high enough; the only ring is full
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load8(0x454028 + 1), 1u);
  // Coming from state 1, the attack goes back to state 1 and moves the behaviour set from 1 to 2.
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().behaviourSet, 2);
}

TEST_F(NpcType02RingsTest, TheNextRingLaunchesWhenTheNewestIsFullAndFewerThanOneRingCountsAsOne) {
  N().previousState = 2;
  N().state4Param = 2;
  // A distance of 1000 is beyond the largest reach of 30 + 10, so no hero is hit and the log holds
  // just scripts and sounds.
  distance2[0] = distance2[1] = 1000.0;
  Run(1, 162);  // start at 120, launch at 160, full at 162
  // The full ring sets the clock back to 0 and starts the script again. That script is the last
  // call logged, after the first ring's sound.
  EXPECT_EQ(NpcType02WaveClock.Get(), 0);
  EXPECT_EQ(calls.back(), "script " + Hex(npc) + " 1C86AC");
  // The second launch comes at 162 + 40 = 202, the last frame of this range, so the count is
  // already 1.
  Run(163, 202);  // second launch at clock 40
  EXPECT_EQ(NpcType02WaveRingCount.Get(), 1);
  EXPECT_EQ(N().state, 4);
  // The second ring has radius 10 at 202, 20 at 203 and 30 at 204. With both rings done the attack
  // ends in state 7, since it did not come from state 1.
  Run(203, 204);
  EXPECT_EQ(N().state, 7);
  // state4Param 0 ends with the first ring.
  N().state = 4;
  // The wave globals are not cleared by the test here, so the frame 5 start has to work with what
  // the two-ring run left behind.
  N().state4Param = 0;
  N().previousState = 1;
  Run(1, 47);
  EXPECT_EQ(N().state, 1);
}

}  // namespace
}  // namespace characters
