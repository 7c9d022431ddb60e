/*
 * Steps character states frame by frame against faked guest routines and checks the twin beams,
 * the beam fan and the ground wave. One fixture plants the constants and strings the states read
 * and fakes the sound, beam and direction calls; a second builds on it with a hero, damage, sparks
 * and a growing ring. Tests set the state and the AI mode, run a number of frames, then compare
 * the call log, counters and fields. Frame numbers in the expectations add up over successive
 * Frames calls, so inserting or reordering a call shifts the ones after it.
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

// Fixture for the beam states. Its fakes write to the shared log or to updates, so a test that
// checks two sequences in a row has to clear both in between.
class NpcType02WavesTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    // Each table entry gets a value of its own, 0x115F90 to 0x115F97 here and 0x115FF0 to 0x115FF8
    // below, so no two cases share a target.
    for (uint32_t i = 0; i < 8; ++i) PlantU32(0x115FBB + 4 * i, 0x115F90 + i);
    for (uint32_t i = 0; i < 9; ++i) PlantU32(0x11601E + 4 * i, 0x115FF0 + i);
    PlantF32(0x1B3D70, 1.0f);
    PlantU32(0x1E6678, AllocString("pack"));
    PlantU32(0x1E6668, AllocString("twin"));
    PlantU32(0x1E6670, AllocString("fan"));
    PlantU32(0x1E6674, AllocString("wave"));
    PlantF32(0x2AFA3C, 0.0f);
    // Read back after the string is planted, because the fake below recognises the pack by its
    // address and not by its text.
    const uint32_t pack = memory::Load32(0x1E6678);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [pack](uint32_t p, uint32_t item, uint32_t load) {
      // Hands the item name back as the sound itself, which is why the play log can print "twin",
      // "fan" or "wave". Another pack or load value yields 0.
      return p == pack && load == 1 ? item : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t emitter, float volume) {
      Log("play " + memory::ReadGuestCString(s, 16) + " " + Hex(emitter) + " " + std::to_string(volume));
      // Every sound gets handle 8, so the tests look for "hold 8" and "stop 8" and can tell a
      // stored handle from the -1 they start with.
      return 8;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    // Each update advances a beam by a tenth.
    for (uint32_t at : {0x10FC22u, 0x10FFFEu}) {
      // Captures the address by value, since the loop variable is gone when the fake runs. The
      // address picks the counter: 0x10FC22 counts in updates[0], 0x10FFFE in updates[1].
      Fake<Thiscall, void(uint32_t)>(at, [this, at](uint32_t b) {
        NpcType02Beam& beam = memory::Ref<NpcType02Beam>(b);
        beam.count += 1;
        // Ten updates bring progress to 1.0, so a beam that starts at count 0 accounts for ten
        // updates in the totals.
        beam.progress = float(beam.count) / 10.0f;
        updates[at == 0x10FC22u ? 0 : 1] += 1;
      });
    }
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      // The first beam points along +x with its side along -y from the next fake; the test expects
      // the second beam to have both negated, direction.x -1 and side.y 1.
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    PlantF32(0x1B4A68, 50.0f);
  }
  // The update's frame counting and switch, until the state leaves or `limit` frames ran.
  void Frames(int32_t limit) {
    // The starting state is remembered so that the loop stops on the frame that changes it. A
    // limit such as 1000 is therefore only an upper bound for a state that ends by itself.
    const int32_t state = N().state;
    for (int32_t i = 0; i < limit && N().state == state; ++i) {
      // The timer is raised before the call, so an update that follows a timer of 0 sees frame 1.
      N().stateTimer += 1;
      Call<Thiscall, void(uint32_t)>(N().behaviourSet == 1 ? 0x115F7D : 0x115FDB, npc);
    }
  }
  // A sound the character plays on itself at full volume.
  std::string Played(const std::string& name) const { return "play " + name + " " + Hex(npc) + " 1.000000"; }
  // Compares whole log lines, so a differing handle, emitter or volume counts as no match.
  size_t Count(const std::string& s) const {
    size_t n = 0;
    for (const auto& l : calls) n += l == s;
    return n;
  }
  int updates[2] = {};
};

TEST_F(NpcType02WavesTest, TwinBeamsRunOnceForOneAndFiveTimesForThree) {
  aiMode = 0;
  // Set before the entry call, because the state that was active matters to where the beams lead:
  // from 1 the test ends in 1 again, from 2 further down it ends in 7.
  N().state = 1;
  Call<Thiscall, void(uint32_t, int32_t)>(0x10FBE3, npc, 1);
  Frames(1000);
  EXPECT_EQ(Count("script " + Hex(npc) + " 1C86C0"), 1u);
  EXPECT_EQ(Count(Played("twin")), 1u);
  // One run of two beams with ten updates each.
  EXPECT_EQ(updates[0], 20);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().state5Count, 0);
  // Set up at frame 55: opposite directions from 50 above the position.
  EXPECT_EQ(N().beamsA[0].origin.z, 80.0f);
  EXPECT_EQ(N().beamsA[1].direction.x, -1.0f);
  EXPECT_EQ(N().beamsA[1].side.y, 1.0f);
  EXPECT_EQ(N().beamsA[0].total, 90);
  EXPECT_EQ(N().beamsA[1].countdown, 30);  // the fake update leaves the countdown alone
  // Log and counter are emptied so that the second half counts only its own runs.
  calls.clear();
  updates[0] = 0;
  N().state = 2;
  Call<Thiscall, void(uint32_t, int32_t)>(0x10FBE3, npc, 3);
  for (int run = 0; run < 5; ++run) Frames(1000);
  EXPECT_EQ(Count("script " + Hex(npc) + " 1C86C0"), 5u);
  EXPECT_EQ(N().state5Param, 5);
  // Five runs of two beams with ten updates each, 5 * 2 * 10.
  EXPECT_EQ(updates[0], 100);
  EXPECT_EQ(N().state, 7);
}

TEST_F(NpcType02WavesTest, TwinBeamsWaitForALowAIModeToEnd) {
  aiMode = 2;
  N().state = 1;
  Call<Thiscall, void(uint32_t, int32_t)>(0x10FBE3, npc, 1);
  Frames(200);
  // Long after the beams are done the state still holds under mode 2, with the finished run
  // counted. Mode 1 then releases it within a single frame and the count returns to 0.
  EXPECT_EQ(N().state, 5);
  EXPECT_EQ(N().state5Count, 1);
  aiMode = 1;
  Frames(1);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().state5Count, 0);
}

TEST_F(NpcType02WavesTest, TheBeamFanHoldsItsSoundAndThrowsFromFrameTwoHundredAndOne) {
  aiMode = 5;
  N().state = 6;
  // Decides the exit: from 3 the fan ends in state 7, while the next test starts from 1 and ends
  // in state 1.
  N().previousState = 3;
  N().behaviourSet = 1;
  // Starts as no sound, so the 8 expected later can only come from the play call.
  N().soundHandleA = -1;
  Game(npc).position = {1.0f, 2.0f, 3.0f};
  Frames(100);
  // Frame 100 is the last one without a beam update; the sound has started and is held by then.
  EXPECT_EQ(updates[1], 0);
  EXPECT_EQ(calls.back(), "hold 8");
  EXPECT_EQ(calls[calls.size() - 2], Played("fan"));
  EXPECT_EQ(N().soundHandleA, 8);
  // The value grows by 0x3FFF per beam index: 3 * 0x3FFF is 0xBFFD.
  EXPECT_EQ(N().beamsB[3].countdown, 0xBFFD);
  EXPECT_EQ(N().beamsB[1].countdown, 0x3FFF);
  EXPECT_EQ(N().beamsB[2].origin.y, 2.0f);
  EXPECT_EQ(N().beamsB[0].total, 600);
  // The fake beams finish after ten updates, before frame 201.
  Frames(10);
  // Four beams updated on each of frames 101 to 110.
  EXPECT_EQ(updates[1], 40);
  EXPECT_EQ(N().decisionTimer, 0);
  Frames(5);  // the mode holds the state: the sound is stopped once
  EXPECT_EQ(Count("stop 8"), 1u);
  EXPECT_EQ(N().state, 6);
  aiMode = 1;
  Frames(1);
  EXPECT_EQ(N().state, 7);
}

TEST_F(NpcType02WavesTest, TheBeamFanStepsTheThrowAndRestartsItAtFrameFourHundredAndFifty) {
  aiMode = 1;
  N().state = 6;
  N().behaviourSet = 1;
  N().previousState = 1;
  // Slow beams: a hundredth per update.
  Fake<Thiscall, void(uint32_t)>(0x10FFFE, [](uint32_t b) {
    NpcType02Beam& beam = memory::Ref<NpcType02Beam>(b);
    beam.count += 1;
    // Progress reaches 1.0 after 400 updates. With the first update on frame 101 the beams last to
    // about frame 500, so the throw's restart at frame 450 falls inside the state.
    beam.progress = float(beam.count) / 400.0f;
  });
  // Only the throw's first frame acts here: its script.
  for (int32_t& f : N().eventFrame) f = 10000;
  N().decisionTimer = 0;
  // Stopping at 200 and then running one more frame pins the boundary: the throw's timer is still
  // 0 here and 1 right after.
  Frames(200);
  EXPECT_EQ(N().decisionTimer, 0);
  Frames(1);
  EXPECT_EQ(N().decisionTimer, 1);
  EXPECT_EQ(Count("script " + Hex(npc) + " 1C86D0"), 1u);
  Frames(249);  // frame 450: stepped to 250, then back to 0
  EXPECT_EQ(N().decisionTimer, 0);
  Frames(10);
  EXPECT_EQ(N().decisionTimer, 10);
  // One script from the throw's first frame at 201 and one from its restart at 451.
  EXPECT_EQ(Count("script " + Hex(npc) + " 1C86D0"), 2u);
  Frames(1000);
  EXPECT_EQ(N().state, 1);
}

// Adds what the ground wave touches: node positions, random draws, particles, player distances and
// damage. Several fakes check their arguments themselves, so a wrong call fails even where a test
// expects nothing of it.
class NpcType02GroundWaveTest : public NpcType02WavesTest {
 protected:
  void SetUp() override {
    NpcType02WavesTest::SetUp();
    PlantF32(0x1B5904, 100.0f);
    PlantF32(0x1B4B14, 10.0f);
    PlantF32(0x1B49F4, 5.0f);
    PlantF32(0x1B58B0, 12.0f);
    PlantF32(0x1B4A58, 20.0f);
    // The answers are nested: slot 35 gives an object whose slot 7 gives another, whose slot 10
    // returns 1. Each level has to exist for the chain of calls to get through.
    SetSlot(npc, 35, Returns(MakeObject({{7, Returns(MakeObject({{10, Returns(1)}}))}})));
    SetSlot(npc, 38, Returns(MakeObject({{1, Returns(2)}})));
    // A scale of 1 leaves the planted radius and growth as they are, so the frame numbers can be
    // worked out directly.
    SetSlot(npc, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
      EXPECT_EQ(self, npc);
      return 1.0;
    }));
    SetSlot(npc, 3, Returns(0));
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float x, float y, float z, int32_t, uint32_t, int32_t n, uint32_t out, uint32_t, float) {
          // Shifts x by n, so different values of n give distinct points.
          memory::Ref<math::Vec3f>(out) = {x + float(n), y, z};
        });
    // The object's draws alternate 49 and 50: the sparks' chance (at most 49 of 100) passes on every
    // other draw.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return draws++ % 2 == 0 ? 49 : 50;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      // Records the angle and returns a constant, so the order of the draws can be compared
      // without any trigonometry.
      sinAngles.push_back(a);
      return 0.0;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosAngles.push_back(a);
      return 1.0;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t v, float last) {
      EXPECT_EQ(def, 0x453EF0u);
      EXPECT_EQ(v, 0x2AFA3Cu);  // the zero vector
      EXPECT_EQ(last, 0.0f);
      emits += 1;
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6000u; });
    // A spark hangs from a hand node down by the float at 0x1B4A58 (20).
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x2C04D, [this](uint32_t m, uint32_t v, uint32_t a, uint32_t life, uint32_t width, float, float, uint32_t r,
                        uint32_t g, uint32_t b, uint32_t owner) {
          EXPECT_EQ(m, 0x6000u);
          const math::Vec3f& from = memory::Ref<math::Vec3f>(v);
          const math::Vec3f& to = memory::Ref<math::Vec3f>(a);
          EXPECT_EQ(to.x, from.x);
          EXPECT_EQ(to.z, from.z - 20.0f);
          EXPECT_EQ(life, 1u);
          EXPECT_EQ(width, 200u);
          EXPECT_EQ(r, 255u);
          EXPECT_EQ(g, 100u);
          EXPECT_EQ(b, 120u);
          EXPECT_EQ(owner, 0u);
          sparks += 1;
        });
    Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, npc);
      return heroDistance[p];
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t r) {
      math::Vec3f& x = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
      x = {x.x / l, x.y / l, x.z / l};
      memory::MoveInGuest(r, v, 12);
      return r;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t k) {
          EXPECT_EQ(hi, lo);
          // The OR is zero only when both addresses are zero.
          EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
          const math::Vec3f& push = memory::Ref<math::Vec3f>(k);
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + Hex(kind) + " " +
              std::to_string(push.x) + "," + std::to_string(push.y) + "," + std::to_string(push.z) + " at " +
              std::to_string(N().stateTimer));
        });
    Fake<Thiscall, void(uint32_t, int32_t)>(0xFA51A, [this](uint32_t e, int32_t m) { Log("emitter " + Hex(e) + " " + std::to_string(m)); });
    hero = MakeObject({}, 1000);
    // Differs from the character's position by 60 in y and 5 in z. The expected push of (0, 100,
    // 0) shows that the height is left out before normalising; with it, z would not be 0.
    Game(hero).position = {10.0f, 80.0f, 35.0f};
    memory::Store32(0x44A88C, hero);
    Game(npc).position = {10.0f, 20.0f, 30.0f};
    N().state = 8;
    N().behaviourSet = 2;
    N().companion = 0x7000;
    N().phase = 4;
    aiMode = 0;
  }
  // Distances by player index. The first is reached on the way out, while 150 lies beyond the full
  // radius of 100, so the second player is never hit.
  double heroDistance[2] = {60.0, 150.0};
  uint32_t hero = 0;
  int emits = 0, sparks = 0, draws = 0;
  std::vector<int32_t> cosAngles, sinAngles;
};

TEST_F(NpcType02GroundWaveTest, TheRingHitsAHeroInsideOnceAndGrowsToTheFullRadius) {
  Frames(200);
  EXPECT_EQ(N().state, 8);  // phase 4: no hand-over
  EXPECT_EQ(Count(Played("wave")), 1u);
  EXPECT_EQ(Count("emitter 7000 0"), 1u);
  // Radius 10 a frame from frame 60: 60 reached at frame 65, full (100) at frame 69.
  EXPECT_EQ(emits, 1000);
  EXPECT_EQ(NpcType02GroundWaveRadius.Get(), 100.0f);
  // The hit lands on the frame where the radius equals the distance of 60, so the comparison
  // includes equality. The ring goes on growing past the hero without a second hit.
  EXPECT_EQ(Count("damage " + Hex(hero) + " " + Hex(npc) + " 12.000000 10000000 0.000000,100.000000,0.000000 at 65"), 1u);
  EXPECT_EQ(calls.size(), 5u);  // flag, script, sound, emitter, the one hit
  EXPECT_EQ(sparks, 2 * 37);  // frames 36 to 109, every other draw
  EXPECT_EQ(cosAngles.size(), 1000u);
  // The angles are the raw draws, one for each particle, so they alternate 49 and 50 like the
  // fake.
  EXPECT_EQ(cosAngles[0], 49);
  EXPECT_EQ(cosAngles[1], 50);
  EXPECT_EQ(sinAngles, cosAngles);
}

TEST_F(NpcType02GroundWaveTest, FromFrameOneHundredAndElevenThePhaseStartsWhenTheAILetsIt) {
  N().phase = 2;
  aiMode = 3;
  // Past frame 111 and still in state 8, since mode 3 holds it. Lowering the mode to 1 lets the
  // very next frame hand over to state 5.
  Frames(115);
  EXPECT_EQ(N().state, 8);
  aiMode = 1;
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) {
    EXPECT_TRUE(p == 0 || p == 1) << p;
    return 0u;
  });
  Frames(1);
  EXPECT_EQ(N().state, 5);
}

}  // namespace
}  // namespace characters
