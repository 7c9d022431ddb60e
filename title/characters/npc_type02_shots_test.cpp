/*
 * Plays NpcType02's charged shots through the state routine and checks the flash, particles,
 * segments and projectile from the lines that the fakes log. Volley drives the frames of one shot
 * with the game tick equal to the state timer, which makes the tick-based effects countable. Count
 * and the calls list then give the totals and the order. Positions are chosen so that the x in a
 * log line tells which hand was used.
 */
#include <string>
#include <vector>

#include "title/characters/npc_type02.h"
#include "title/characters/test_npc_type02.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Thiscall;

// Node n sits 10 n along x from the origin given, 100 up; the heading points along x.
class NpcType02ShotsTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    // One planted 4 serves both as the lift of the flash and as the scatter of the particles, so
    // it shows up as z 34 in one and x 24 in the other.
    PlantF32(0x1B49F4, 4.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantU32(0x1E6678, AllocString("pack"));
    PlantU32(0x1E666C, AllocString("charge"));
    PlantF32(0x2AFA3C, 0.0f);
    const uint32_t skeleton = MakeObject({{10, Returns(0x5150)}});
    SetSlot(npc, 35, Returns(MakeObject({{7, Returns(skeleton)}})));
    SetSlot(npc, 38, Returns(MakeObject({{1, Returns(0x6160)}})));
    SetSlot(npc, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
      EXPECT_EQ(self, npc);
      return 1.0;
    }));
    SetSlot(npc, 3, Returns(0));
    // From the character at (10, 20, 30), node 1 gives (20, 20, 130) and node 0 gives (10, 20,
    // 130). From the zero origin that the shot frame uses, the same nodes give offsets to which
    // the position is added, with the same result.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float x, float y, float z, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          memory::Ref<math::Vec3f>(out) = {x + 10.0f * float(node), y, z + 100.0f};
        });
    Fake<Cdecl, void(uint32_t)>(0x10EA4F, [this](uint32_t o) { Log("flag10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x10F882, [this](uint32_t o, int32_t p) { Log("engage direct " + Hex(o) + " " + std::to_string(p)); });
    // Reads the flash member at call time, so a test can set it to 0 after SetUp and make this
    // allocation fail.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return size == 200 ? flash : 0u; });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, float)>(
        0x402CD, [this](uint32_t s, float x, float y, float z, float, float, float, float, float, float, float, float,
                        float, float, float, float, float, float) {
          Log("flash " + std::to_string(int(x)) + "," + std::to_string(int(y)) + "," + std::to_string(int(z)));
          return s;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t o, float) {
      Log("play " + memory::ReadGuestCString(s, 16) + " " + Hex(o));
      return 5;
    });
    // A fixed sample in place of a random one puts all gathering particles at the hand plus 4
    // along x.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t, float) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
      Log("emit " + Hex(def) + " " + std::to_string(int(a.x)) + "," + std::to_string(int(a.z)));
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6000u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x2C04D, [this](uint32_t, uint32_t a, uint32_t, uint32_t n, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t) {
          Log("segment " + std::to_string(int(memory::LoadF32(a))) + " " + std::to_string(n));
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    // Copies the vector without dividing by its length, so the logged direction is the raw
    // difference to the target and can be checked in whole numbers.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t r) {
      memory::MoveInGuest(r, v, 12);
      return r;
    });
    Fake<Cdecl, uint32_t()>(0xEE9A2, [] { return 0x7000u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xEEA15, [this](uint32_t r, uint32_t o, uint32_t p, uint32_t d, int32_t kind, uint32_t name) {
          const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
          const math::Vec3f& b = memory::Ref<math::Vec3f>(d);
          Log("shot " + Hex(r) + " " + Hex(o) + " " + std::to_string(a.x) + "," + std::to_string(a.z) + " " +
              std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.z) + " " + std::to_string(kind) + " " +
              Hex(name));
        });
    flash = Alloc(200);
  }
  // Runs frames 1..110 of state 3 as the update would, ticks following the frame.
  void Volley() {
    // A volley that goes on stays in state 3 and ends this loop at 110; calling Volley again plays
    // the next shot from frame 1. A volley that ends leaves state 3 at the same frame.
    for (int32_t f = 1; f <= 110 && N().state == 3; ++f) {
      N().stateTimer = f;
      state::GameTick = f;
      Call<Thiscall, void(uint32_t)>(0x116042, npc);
    }
  }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    // Searching backwards from position 0 can match just at the start of the line, so this counts
    // lines that begin with the prefix.
    for (const auto& l : calls) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  uint32_t flash = 0;
};

TEST_F(NpcType02ShotsTest, OneShotChargesFiresAndEndsTheVolleyAtFrameOneHundredAndTen) {
  N().state = 1;
  N().behaviourSet = 3;
  // Enters state 3 with a parameter of 1, which makes the first shot the last. The state before
  // was 1, and that decides where the volley ends.
  Call<Thiscall, void(uint32_t, int32_t)>(0x10FB61, npc, 1);
  N().behaviourSet = 3;
  calls.clear();
  Volley();
  const std::string o = Hex(npc);
  // The order matters here, so the first six calls are compared as a list. The flash is at z 30 +
  // 4 = 34 with x and y unchanged.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6),
            (std::vector<std::string>{"flag400000 " + o, "engage direct " + o + " 3", "script " + o + " 1C8694", "flag10 " + o,
                                      "flash 10,20,34", "play charge " + o}));
  // Five particles on each of the frames 1 to 79, 395 in all; the shot frame itself emits none.
  EXPECT_EQ(Count("emit 453A78 24,130"), 5u * 79);
  EXPECT_EQ(Count("segment 20 7"), 39u + 5u);  // even ticks 2..78, then 85..105
  EXPECT_EQ(Count("shot"), 1u);
  // Without a target the shot keeps the heading (1, 0, 0).
  EXPECT_TRUE(Logged("shot 7000 " + o + " 20.000000,130.000000 1.000000,0.000000,0.000000 14 1C8674"));
  // A volley that came from state 1 returns there with behaviour set 2.
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().behaviourSet, 2);
  EXPECT_EQ(N().state3Count, 0);
}

TEST_F(NpcType02ShotsTest, ASecondShotRestartsTheStateUntilFourShotsInAll) {
  // Any state other than 1 would do here; it sends the finished volley to state 7.
  N().state = 5;
  Call<Thiscall, void(uint32_t, int32_t)>(0x10FB61, npc, 2);
  N().behaviourSet = 3;
  for (int volley = 0; volley < 4; ++volley) {
    // Checked before each volley: the first three leave the state at 3 and just the fourth ends
    // it.
    EXPECT_EQ(N().state, 3);
    Volley();
  }
  EXPECT_EQ(Count("shot"), 4u);
  EXPECT_EQ(Count("flash"), 4u);
  // The parameter was entered as 2 and is 4 by the end, because going on after the first shot
  // enters state 3 again with 4.
  EXPECT_EQ(N().state3Param, 4);
  EXPECT_EQ(N().state, 7);
  EXPECT_EQ(N().state3Count, 0);
}

TEST_F(NpcType02ShotsTest, TheSecondFormShootsFromTheOtherHandAtFrameEightyThree) {
  N().secondForm = 1;
  N().state = 3;
  // A value that the end of the volley must replace with 3, the state being left.
  N().previousState = 9;
  N().state3Param = 1;
  N().behaviourSet = 3;
  // The allocation now fails, and the sound and the shot must still come.
  flash = 0;
  Volley();
  EXPECT_EQ(Count("flash"), 0u);
  EXPECT_EQ(Count("play charge"), 1u);
  // The other hand is node 0 at x 10, so particles start at 14, and the later shot frame gives 82
  // gathering frames instead of 79.
  EXPECT_EQ(Count("emit 453A78 14,130"), 5u * 82);
  EXPECT_TRUE(Logged("shot 7000 " + Hex(npc) + " 10.000000,130.000000 1.000000,0.000000,0.000000 14 1C8674"));
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().previousState, 3);
  // In this form the end of the volley does not touch the behaviour set, unlike the end through
  // state 1 in the first test.
  EXPECT_EQ(N().behaviourSet, 3);
}

TEST_F(NpcType02ShotsTest, AShotAimsAtTheTargetsMiddle) {
  target = MakeObject({{7, Stub<Thiscall, double(uint32_t)>([this](uint32_t t) {
                          EXPECT_EQ(t, target);
                          return 40.0;
                        })}},
                      400);
  Game(target).position = {50.0f, 20.0f, 0.0f};
  N().state = 3;
  // Starts right at the shot frame, so the projectile is the one call logged. From the hand at
  // (20, 20, 130) to the target at (50, 20, 0) raised by 40 x 0.5 the difference is (30, 0, -110).
  N().stateTimer = 80;
  Call<Thiscall, void(uint32_t)>(0x116042, npc);
  EXPECT_EQ(calls, std::vector<std::string>{"shot 7000 " + Hex(npc) +
                                            " 20.000000,130.000000 30.000000,0.000000,-110.000000 14 1C8674"});
}

}  // namespace
}  // namespace characters
