/*
 * Runs the two beam updates through their guest addresses on one beam object and checks its
 * fields, the trail calls and the damage. The engine's geometry, trail, damage and random routines
 * are replaced by fakes that log their arguments or return values the test sets. Hit distance, dot
 * product and session answer are plain members, so a test steers an update by setting them before
 * the call. Trail handles count up from 41 and the order of log lines matters in the bar test.
 * Repeated updates work on the same beam, so flags and counters carry over from one step to the
 * next.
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

// Plants round constants and one hero with a session, so that expected positions can be worked out
// by hand.
class NpcType02BeamTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1B58B4, 0.25f);
    PlantF32(0x1B4A54, 8.0f);
    PlantF32(0x1B956C, 100.0f);
    PlantF32(0x1B49F4, 5.0f);
    PlantF32(0x1B5928, 50.0f);
    PlantF32(0x1B4FD4, 10.0f);
    PlantF32(0x1C83C4, 3.0f);
    PlantF32(0x1C83C8, 7.0f);
    PlantF32(0x1BA3A8, 65536.0f);
    PlantF32(0x1B4A68, 10.0f);
    PlantF32(0x1C82FC, 100.0f);
    PlantF32(0x1B4FE8, 2.0f);
    PlantF32(0x1B4FF8, 4.0f);
    PlantF32(0x1B3E48, 1.0f);
    PlantF32(0x2AFA3C, 0.0f);
    // Makes npc the source that the damage log is expected to name.
    memory::Store32(0x453A38, npc);
    // Copies the vector without normalizing it, which is enough because the circle fake ignores
    // the ray.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [](uint32_t v, uint32_t r) {
      memory::MoveInGuest(r, v, 8);
      return r;
    });
    // The hero's distance in front of the beam's line: its position goes third.
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x37531, [this](uint32_t t, uint32_t d, uint32_t h) {
      EXPECT_NE(t, 0u);
      EXPECT_NE(d, 0u);
      EXPECT_EQ(h, hero + 56);
      return dot;
    });
    // Stands in for the geometry: each test sets hit directly, and 0 means a miss. The radius of
    // 1.5 comes from the hero's slot 5 stub.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x39BBF, [this](uint32_t, uint32_t circle, uint32_t t) {
      EXPECT_EQ(memory::LoadF32(circle + 8), 1.5f);
      memory::StoreF32(t, hit);
      return hit > 0.0f;
    });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [this](float ax, float, float, float bx, float, float, int32_t w, int32_t n, float, float, uint32_t colour) {
          Log("create " + std::to_string(ax) + " " + std::to_string(bx) + " " + std::to_string(w) + " " + std::to_string(n) +
              " " + Hex(colour));
          return ++nextTrail;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, int32_t, int32_t)>(
        0x5F22E, [this](uint32_t id, float ax, float ay, float az, float bx, float, float, int32_t alpha, int32_t w) {
          Log("move " + std::to_string(id) + " " + std::to_string(ax) + "," + std::to_string(ay) + "," + std::to_string(az) +
              " " + std::to_string(bx) + " " + std::to_string(alpha) + " " + std::to_string(w));
        });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      Log("request " + Hex(h) + " " + std::to_string(s));
      return 1u;
    });
    // A hurt hero's segment damage: (h, 0, 60, 0, 255, 100, 120).
    Fake<Cdecl, void(uint32_t, float, int32_t, float, int32_t, int32_t, int32_t)>(
        0x33278, [this](uint32_t h, float a, int32_t frames, float b, int32_t r, int32_t g, int32_t bl) {
          EXPECT_EQ(h, hero);
          EXPECT_EQ(a, 0.0f);
          EXPECT_EQ(frames, 60);
          EXPECT_EQ(b, 0.0f);
          EXPECT_EQ(r, 255);
          EXPECT_EQ(g, 100);
          EXPECT_EQ(bl, 120);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(kind, 0u);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + std::to_string(hi));
        });
    // Both slots count as AI-driven, so the crossing branch is reached.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) {
      EXPECT_TRUE(p == 0 || p == 1) << p;
      return 1u;
    });
    // Sine 0 and cosine 1 for any angle keep the wall along +x, while the angles asked for are
    // recorded and checked separately.
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      sinAngles.push_back(a);
      return 0.0;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosAngles.push_back(a);
      return 1.0;
    });
    // A constant 0.5 puts each spark 0.5 x 2 = 1 above its layer.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t, float) {
      Log("spark " + Hex(def) + " " + std::to_string(memory::LoadF32(p)) + "," + std::to_string(memory::LoadF32(p + 8)));
    });
    hero = MakeObject({{5, Stub<Thiscall, double(uint32_t)>([this](uint32_t h) {
                         EXPECT_EQ(h, hero);
                         return 1.5;
                       })}},
                      1000);
    Game(hero).position = {50.0f, 0.0f, 0.0f};
    memory::Store32(0x44A88C, hero);
    // Answers 0 until a test changes it, which keeps the crossed flag clear.
    session = MakeObject({{14, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t s) {
                            EXPECT_EQ(s, session);
                            return answers;
                          })}});
    SetSlot(session, 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t self, uint32_t v) {
      EXPECT_EQ(self, session);
      Log("warn " + std::to_string(v));
    }));
    memory::Store32(0x44A890, session);
    beam = Alloc(88);
  }
  NpcType02Beam& B() { return memory::Ref<NpcType02Beam>(beam); }
  void Bar() { Call<Thiscall, void(uint32_t)>(0x10FC22, beam); }
  void Wall() { Call<Thiscall, void(uint32_t)>(0x10FFFE, beam); }

  uint32_t hero = 0, session = 0, beam = 0, answers = 0, nextTrail = 40;
  // Inside the window from 0 up to the planted limit of 50.
  double dot = 20.0;
  std::vector<int32_t> cosAngles, sinAngles;
  float hit = 0.0f;
};

TEST_F(NpcType02BeamTest, ABarWidensDuringItsCountdownThenTravelsAndHurtsAHeroOnce) {
  B().origin = {0.0f, 0.0f, 10.0f};
  B().direction = {1.0f, 0.0f, 0.0f};
  B().side = {0.0f, 1.0f, 0.0f};
  B().total = 10;
  B().countdown = 3;
  Bar();  // countdown 2: width 1 - 0.5, half-width 4
  EXPECT_EQ(B().count, 0);
  EXPECT_EQ(B().width, 0.5f);
  EXPECT_EQ(calls[0], "create 1.000000 1.000000 100 8 FF7864C8");
  // The front is at x = 1 + 0 x 100, the end at y = 0 + 4, and the height is 10 + 5.
  EXPECT_EQ(calls[1], "move 41 1.000000,4.000000,15.000000 1.000000 255 750");
  EXPECT_EQ(calls.size(), 2u);  // the session answers 0: not crossed, retried
  B().countdown = 0;
  calls.clear();
  answers = 1;
  hit = 2.0f;
  Bar();  // countdown -1: one count, the full half-width, 1 + 0.1 x 100 along
  EXPECT_EQ(B().count, 1);
  EXPECT_EQ(B().progress, 0.1f);
  // The trail moves first, then the session is called, and the state request comes before the
  // damage.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 41 11.000000,8.000000,15.000000 11.000000 255 750", "warn 0",
                                             "request " + Hex(hero) + " 2",
                                             "damage " + Hex(hero) + " " + Hex(npc) + " 3.000000 7.000000"}));
  calls.clear();
  Bar();
  EXPECT_EQ(calls.size(), 1u);  // crossed and damaged once
  EXPECT_EQ(B().count, 2);
}

TEST_F(NpcType02BeamTest, AWallTurnsSixTrailsAndHurtsOnlyWhenBright) {
  B().origin = {0.0f, 0.0f, 0.0f};
  B().total = 100;
  B().count = -2;
  B().intensity = 100;
  // -2 becomes -1, so the update returns before it touches anything.
  Wall();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(B().intensity, 100);
  B().count = 0;
  B().intensity = 0;
  // The line is hit, but brightness only reaches 10 in this update, short of the 16 needed.
  hit = 3.0f;
  state::GameTick = 3;
  B().countdown = 0x100;
  cosAngles.clear();
  sinAngles.clear();
  Wall();  // progress 0.01 x 65536 = 655: brightening
  // The sweep's angle (655 past the start angle 0x100), then the layers' wave at 350 x the clock + 0x100.
  EXPECT_EQ(sinAngles, std::vector<int32_t>{655 + 0x100});
  EXPECT_EQ(cosAngles, (std::vector<int32_t>{655 + 0x100, 350 * 3 + 0x100}));
  EXPECT_EQ(B().intensity, 10);
  EXPECT_EQ(B().direction.x, 10.0f);
  EXPECT_EQ(B().side.x, 100.0f);
  size_t creates = 0, moves = 0, sparks = 0;
  for (const auto& l : calls) {
    creates += l.rfind("create 10.000000 100.000000 500 8 7864C8", 0) == 0;
    moves += l.rfind("move", 0) == 0;
    sparks += l.rfind("spark 453E98 14.000000", 0) == 0;
  }
  EXPECT_EQ(creates, 6u);
  EXPECT_EQ(moves, 6u);
  EXPECT_EQ(sparks, 6u);
  // Layers: 2 + 1 + 4, then + 1 + 5 each: the top at 32, the spark above it by 0.5 x 2.
  EXPECT_TRUE(Logged("move 41 10.000000,0.000000,7.000000 100.000000 10 500"));
  // Five layers above the first at 1 + 5 each: 7 + 30 = 37.
  EXPECT_TRUE(Logged("move 46 10.000000,0.000000,37.000000 100.000000 10 500"));
  EXPECT_TRUE(Logged("spark 453E98 14.000000,38.000000"));
  EXPECT_FALSE(Logged("request " + Hex(hero) + " 2"));  // too dim
  calls.clear();
  B().intensity = 20;
  // 20 + 10 = 30 is bright enough, and the hit left over from before now counts.
  Wall();
  EXPECT_TRUE(Logged("request " + Hex(hero) + " 2"));
  EXPECT_TRUE(Logged("damage " + Hex(hero) + " " + Hex(npc) + " 7.000000 7.000000"));
  EXPECT_EQ(B().damaged[0], 1u);
  // A frame whose hit distance equals the threshold clears the flag.
  hit = 0.0f;
  Wall();
  EXPECT_EQ(B().damaged[0], 0u);
  // Near the end of the sweep the wall dims.
  B().count = 95;
  B().intensity = 20;
  // 0.96 x 65536 is about 62914, past the dimming point of 60074.
  Wall();
  EXPECT_EQ(B().intensity, 15);
}

TEST_F(NpcType02BeamTest, AWallBrightensUpToAFifthOfItsSweepAndDimsFromNineTenths) {
  // With a total equal to the planted full sweep, the sweep angle is the count itself.
  B().total = 65536;
  struct Case { int32_t countBefore, intensityBefore, intensityAfter; };
  // The count rises first: 5459 becomes 5460, the last brightening value, and 60073 becomes 60074,
  // the first dimming one. 195 is capped at 200 and 3 stops at 0.
  for (const Case k : {Case{5459, 195, 200}, Case{5459, 100, 110}, Case{5460, 100, 100}, Case{60072, 100, 100},
                       Case{60073, 100, 95}, Case{60073, 3, 0}}) {
    B().count = k.countBefore;
    B().intensity = k.intensityBefore;
    Wall();
    EXPECT_EQ(B().intensity, k.intensityAfter) << k.countBefore;
  }
}

}  // namespace
}  // namespace characters
