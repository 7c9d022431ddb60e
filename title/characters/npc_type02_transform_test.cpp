/*
 * Drives the transformation frame by frame against faked guest routines and checks what it emits,
 * plays and leaves behind. The fixture plants the constants, replaces the virtual slots and
 * routines with stubs, and records calls as log lines or as counts keyed by frame. The random
 * source returns one fixed value, so a test either misses every chance drawn from it or hits them
 * all. The tests then run ranges of frames and compare the records with the windows set by the
 * frame marks.
 */
#include <map>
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

// The fakes check their arguments as well as record them, so a wrong object, angle range or flag
// fails in whichever test reaches the call.
class NpcType02TransformTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    // These values keep the sums easy: growth is capped at 1, health ends at half, and the vortex
    // radius loses 1 each frame.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B5918, 0.5f);
    PlantF32(0x1B4A58, 100.0f);
    PlantF32(0x1B4A0C, 1.0f);
    PlantF32(0x1BA3A8, 1000.0f);
    // The code loads each name through a word, so the words must point to real strings for the
    // play fake to read.
    PlantU32(0x1E6678, AllocString("pack"));
    PlantU32(0x1E6660, AllocString("loop"));
    PlantU32(0x1E66C8, AllocString("blastA"));
    PlantU32(0x1E66CC, AllocString("blastB"));
    render = MakeObject({{1, Returns(0x6160)}});
    for (uint32_t s : {2u, 4u, 10u}) {
      SetSlot(render, s, Stub<Thiscall, void(uint32_t, uint32_t)>([this, s](uint32_t, uint32_t v) {
        Log("render " + std::to_string(s) + " " + Hex(v));
      }));
    }
    SetSlot(npc, 38, Returns(render));
    SetSlot(npc, 35, Returns(MakeObject({{7, Returns(MakeObject({{10, Returns(0x5150)}}))}})));
    SetSlot(npc, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
      EXPECT_EQ(self, npc);
      return 1.0;
    }));
    // This is the heading, which shows up again as 100 in the spawn line.
    SetSlot(npc, 3, Returns(0x100));
    SetSlot(npc, 14, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t self, float v) {
      EXPECT_EQ(self, npc);
      Log("param " + std::to_string(v));
    }));
    const uint32_t vitals = MakeObject({});
    SetSlot(vitals, 7, Stub<Thiscall, double(uint32_t)>([vitals](uint32_t self) {
              EXPECT_EQ(self, vitals);
              return 300.0;
            }));
    SetSlot(vitals, 10, Stub<Thiscall, void(uint32_t, float)>([this, vitals](uint32_t self, float v) {
      EXPECT_EQ(self, vitals);
      Log("health " + std::to_string(v));
    }));
    SetSlot(npc, 40, Returns(vitals));
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [](uint32_t, uint32_t, float, float, float, int32_t, int32_t n, uint32_t out, uint32_t, uint32_t, float) {
          // The section number becomes x, so different sections give different points.
          memory::Ref<math::Vec3f>(out) = {float(n), 0.0f, 0.0f};
        });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return random;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t)>(0x22E7E, [](int32_t lo, int32_t hi) {
      EXPECT_EQ(lo, -0xFFFE);
      EXPECT_EQ(hi, 0xFFFE);
      // Any fixed value would do; the expectations count particles and do not look at where they
      // are.
      return lo;
    });
    // Both angle fakes keep the order of their calls, which lets TearDown compare the two lists
    // entry by entry.
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      sinAngles.push_back(a);
      return 0.0;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosAngles.push_back(a);
      return 1.0;
    });
    // The sequence's chances are 50 and 10 in a hundred.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [](int32_t n) {
      EXPECT_TRUE(n == 50 || n == 10) << n;
      // These chances always fail, so the spark sound stays silent and a blast is heard only at
      // the white mark, where it is forced.
      return 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x6CB92, [this](uint32_t pack, uint32_t n, float, float, float, float v) {
          EXPECT_TRUE(pack == 0x1B47DCu || pack == 0x1C83D4u) << Hex(pack);  // the sparks' and the strikes'
          EXPECT_EQ(v, 1.0f);
          Log("sound at " + Hex(n));
          return 1;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6,
                                                              [this](uint32_t pack, uint32_t n, uint32_t o, float v) {
                                                                EXPECT_EQ(pack, 0x1C83D4u);
                                                                EXPECT_EQ(o, npc);
                                                                EXPECT_EQ(v, 1.0f);
                                                                Log("sound " + Hex(n));
                                                                return 1;
                                                              });
    // Rumbles that do not reach the pads' timed rumble (flag 1).
    Fake<Cdecl, void(float, uint8_t)>(0x453C2, [this](float, uint8_t flag) {
      EXPECT_EQ(flag, 1u);
      rumbles += 1;
    });
    Fake<Cdecl, void(uint32_t)>(0xCE33B, [this](uint32_t o) { Log("hooks " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, int32_t)>(0x19991, [this](uint32_t, uint32_t, float, float, int32_t n) {
      Log("view " + std::to_string(n));
    });
    // Returns the item it was asked for, so the name reaches the play fake and the model and
    // picture addresses reach the render log unchanged.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t, float) {
      Log("play " + memory::ReadGuestCString(s, 16) + " at " + std::to_string(N().stateTimer));
      // The -1 returned here becomes the loop sound's handle, which is why the test expects hold
      // -1 and stop -1 and not the 33 planted below.
      return -1;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h) + " at " + std::to_string(N().stateTimer)); });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6000u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(0x2C04D, [this](uint32_t m, uint32_t a, uint32_t b, uint32_t, uint32_t, float, float,
                                                   uint32_t, uint32_t, uint32_t, uint32_t owner) {
      EXPECT_EQ(m, 0x6000u);
      EXPECT_NE(a, 0u);
      EXPECT_NE(b, 0u);
      EXPECT_EQ(owner, 0u);
      // Keyed by the timer, so a test can ask for the segments of a single frame.
      segments[N().stateTimer] += 1;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
        0xE7DC5, [this](uint32_t, uint32_t routine, int32_t delay, float, float, float, float, uint32_t) {
          Log("delayed " + Hex(routine) + " " + std::to_string(delay));
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float) {
      emits[def][N().stateTimer] += 1;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, float)>(
        0x59653, [this](uint32_t type, float, float, float, uint32_t heading, float) {
          Log("spawn " + Hex(type) + " " + Hex(heading));
          return companion;
        });
    // Only player 1 counts as computer-driven, so one session is enough; it is stored one 184-byte
    // stride into the player table.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) { return p == 1 ? 1u : 0u; });
    const uint32_t session = MakeObject({});
    SetSlot(session, 6, Stub<Thiscall, void(uint32_t)>([this, session](uint32_t self) {
      EXPECT_EQ(self, session);
      Log("session 6");
    }));
    SetSlot(session, 11, Stub<Thiscall, void(uint32_t, uint32_t)>([this, session](uint32_t self, uint32_t o) {
      EXPECT_EQ(self, session);
      Log("session 11 " + Hex(o));
    }));
    memory::Store32(0x44A890 + 184, session);
    N().state = 10;
    N().behaviourSet = 3;
    // At 1 per frame from frame 540, the radius of 10 is used up by frame 549 and must stay at
    // zero from then on.
    N().value1332 = 10.0f;
    N().savedMaskLow = 0x1010;
    // Bit 0x80 is set on purpose, to exercise both its removal and its return in the final mask.
    N().savedMaskHigh = 0x84;
    N().loopSoundHandle = 33;
  }
  // Sets the timer itself, since the state does not advance it, so a test can split its run into
  // pieces and look at the counts in between. It stops early once the state is no longer 10. The
  // game tick equals the timer, which fixes the colour of the flicker.
  void Run(int32_t from, int32_t to) {
    for (int32_t t = from; t <= to && N().state == 10; ++t) {
      N().stateTimer = t;
      state::GameTick = t;
      Call<Thiscall, void(uint32_t)>(0x116042, npc);
    }
  }

  uint32_t render = 0, companion = 0;
  // With 99 every percentage test on the random source misses; with 0 every one hits.
  int32_t random = 99;
  int rumbles = 0;
  std::map<uint32_t, std::map<int32_t, int>> emits;
  std::map<int32_t, int> segments;
  std::vector<int32_t> cosAngles, sinAngles;
  // Every sine here is taken of the angle its cosine is.
  void TearDown() override {
    // Fails if a sine and cosine pair is taken of different angles or if only one of the two is
    // called.
    EXPECT_EQ(sinAngles, cosAngles);
    NpcType02Test::TearDown();
  }
};

TEST_F(NpcType02TransformTest, TheSequenceDrawsItsEffectsInTheirWindowsAndEndsInTheSecondForm) {
  Run(1, 1050);
  auto& ring = emits[0x453C30];
  EXPECT_EQ(ring.count(180), 0u);
  EXPECT_EQ(ring[181], 4);
  EXPECT_EQ(ring[1049], 4);
  EXPECT_EQ(ring.count(1050), 0u);
  // One entry for each of the 869 frames from 181 to 1049, so there is no gap in the ring.
  EXPECT_EQ(ring.size(), 1049u - 180u);
  auto& vortex = emits[0x453C88];
  EXPECT_EQ(vortex.count(539), 0u);
  // The vortex loop takes steps of 1000 from 0 up to 262000, which makes 263 particles.
  EXPECT_EQ(vortex[540], 263);
  EXPECT_EQ(vortex[1050], 263);
  EXPECT_EQ(emits[0x453D38].size(), 59u);  // 961..1019
  EXPECT_EQ(emits[0x453D38][961], 8);
  EXPECT_TRUE(segments.empty());
  // Frames 960 to 1019 give 60 rumbles and 1020 to 1049 give 30.
  EXPECT_EQ(rumbles, 60 + 30);
  EXPECT_EQ(N().value1332, 0.0f);
  EXPECT_TRUE(Logged("play loop at 540"));
  EXPECT_TRUE(Logged("hold -1"));
  EXPECT_TRUE(Logged("stop -1 at 1020"));
  EXPECT_TRUE(Logged("play blastB at 1020"));
  EXPECT_TRUE(Logged("sound 1C8420"));
  EXPECT_TRUE(Logged("sound 1C840C"));
  EXPECT_TRUE(Logged("view 80"));
  EXPECT_TRUE(Logged("render 10 FFFFFF"));
  int bursts = 0;
  // Counts the lines that begin with this text, whatever delay follows.
  for (const auto& l : calls) bursts += l.rfind("delayed 110B6E", 0) == 0;
  // Twelve at the white mark and one more at the end.
  EXPECT_EQ(bursts, 13);
  // The second form.
  EXPECT_EQ(N().state, 11);
  EXPECT_EQ(N().previousState, 10);
  EXPECT_EQ(N().stateTimer, 0);
  EXPECT_EQ(N().secondForm, 1u);
  EXPECT_EQ(N().ignoreDamage, 0u);
  EXPECT_EQ(N().soundBankName, 0x1C85A0u);
  EXPECT_EQ(N().eventFrame[3], 105);
  EXPECT_TRUE(Logged("health 150.000000"));
  EXPECT_TRUE(Logged("render 2 1C8708"));
  EXPECT_TRUE(Logged("render 4 1C86F8"));
  EXPECT_TRUE(Logged("render 10 80808080"));
  EXPECT_TRUE(Logged("hooks " + Hex(npc)));
  EXPECT_TRUE(Logged("spawn 1C8344 100"));
  EXPECT_TRUE(Logged("session 11 " + Hex(npc)));
  EXPECT_EQ(Game(npc).stateMaskLow, 0x1010u);
  // The saved 0x84 loses 0x80 and then gains 0xC0: 0x04 | 0xC0 = 0xC4.
  EXPECT_EQ(Game(npc).stateMaskHigh, 0xC4u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, 0x453A68)), npc);
  EXPECT_EQ(memory::Load32(0x454068), 1050u);
  // All nine guard bits are set, one for each frame mark.
  EXPECT_EQ(memory::Load32(0x45408C) & 0x1FF, 0x1FFu);
}

TEST_F(NpcType02TransformTest, SparksLightningAndFlickerFollowTheDraws) {
  random = 0;
  // The spark window opens after frame 120, so even a sure hit must emit nothing up to here.
  Run(1, 120);
  EXPECT_TRUE(emits[0x453C30].empty());
  Run(121, 121);
  EXPECT_EQ(emits[0x453C30][121], 100);
  Run(122, 299);
  // 100 sparks, the ring's 4 points, and 3 extra particles at each end of the ring's own segment.
  EXPECT_EQ(emits[0x453C30][299], 100 + 4 + 6);
  Run(300, 300);
  // The spark window closes before frame 300, which leaves only the ring's particles.
  EXPECT_EQ(emits[0x453C30][300], 4 + 6);
  Run(301, 481);
  EXPECT_EQ(segments[480], 1);
  // Two segments between body sections, one across the ring, and one from the ring to the body,
  // since 0 % 3 + 1 = 1. At 480 only the ring's own segment is there.
  EXPECT_EQ(segments[481], 2 + 1 + 1);
  EXPECT_TRUE(Logged("render 10 646464"));
}

TEST_F(NpcType02TransformTest, OnlyAHeroInStateSeventeenIsSentBackAtFrameOneHundredAndEighty) {
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
    Log("request " + Hex(h) + " " + std::to_string(s));
    return 1u;
  });
  uint32_t heroes[2];
  for (uint32_t i = 0; i < 2; ++i) {
    // The objects need 2000 bytes because the state word lies at offset 1872.
    heroes[i] = MakeObject({}, 2000);
    memory::Store32(0x44A88C + 184 * i, heroes[i]);
  }
  memory::Store32(heroes[0] + 1872, 17);
  // State 16 stands right beside 17, so a test for a range instead of equality would be caught.
  memory::Store32(heroes[1] + 1872, 16);
  Run(1, 180);
  EXPECT_TRUE(Logged("request " + Hex(heroes[0]) + " 0"));
  EXPECT_FALSE(Logged("request " + Hex(heroes[1]) + " 0"));
}

}  // namespace
}  // namespace characters
