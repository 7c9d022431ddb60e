#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "title/characters/npc_type05.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using guest::Cdecl;
using guest::Thiscall;

// An NpcType05 in state 9 at home, the nearer hero 50 away (beam range 100, cut-off 150); the
// drain beam, scripts, sounds and the generator are faked and logged.
class NpcType05SecondPhaseTest : public CharacterRigTest {
 protected:
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(1392);
    const uint32_t rigTable = memory::Load32(self);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType05Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType05Vtable);
    memory::Ref<core::GameObject>(npc).position = {0.0f, 0.0f, 0.0f};
    N().state = 9;
    N().drainSound = -1;
    N().home = {0.0f, 0.0f, 0.0f};
    PlaceHero(0, 30.0f, 40.0f);
    PlaceHero(1, 900.0f, 900.0f);
    PlantF32(0x1B478C, 100.0f);
    PlantF32(0x1B49E8, 150.0f);
    PlantF32(0x1B3E48, 5.0f);
    PlantF32(0x1B58D8, 2.0f);
    PlantU32(0x1E6764, 0x1C9200);
    PlantU32(0x1E6768, 0x1C9204);
    PlantU32(0x1E676C, 0x1C9208);
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return draw;
    });
    Fake<Thiscall, void(uint32_t)>(0x11BFFE, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      Log("beam");
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) {
      return item + 0x10000000u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t, float) {
      char b[32];
      std::snprintf(b, sizeof b, "sound 0x%x", item);
      Log(b);
      return 44;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    // The ring objects' spawn: the name at 0x1C8D1C at the queried point, the object's draw, 0.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0x59653, [this](uint32_t name, float x, float y, float z, int32_t heading, uint32_t last) {
          EXPECT_EQ(name, 0x1C8D1Cu);
          EXPECT_EQ(x, queried.x);
          EXPECT_EQ(y, queried.y);
          EXPECT_EQ(z, queried.z);
          EXPECT_EQ(heading, draw);
          EXPECT_EQ(last, 0u);
          Log("hook");
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return 0u;
    });
    // Scripts log their entry address.
    LogStartedScripts(npc, characters_testing::LowerHexScriptLine);
  }
  NpcType05& N() { return memory::Ref<NpcType05>(npc); }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  long Count(const std::string& p) const {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; });
  }
  // One update of state 9 as the update step runs it: the frame count first.
  void Step() {
    N().stateFrames += 1;
    Call<Thiscall, void(uint32_t)>(0x11EE0F, npc);
  }

  uint32_t npc = 0;
  int32_t draw = 0;
  math::Vec3f queried{};  // the point the last segment query answered
};

TEST_F(NpcType05SecondPhaseTest, WalksHomeUntilTheMoveEnds) {
  status = 0;
  Game(npc).position = {40.0f, 0.0f, 0.0f};
  memory::Ref<math::Vec3f>(recordPoint) = {0.0f, 0.0f, 0.0f};
  Step();
  EXPECT_EQ(N().atHome, 0);
  EXPECT_GT(Count("goal"), 0);
  status = 0x100;
  Step();
  EXPECT_EQ(N().atHome, 1);
  EXPECT_EQ(N().stateFrames, 1);
}

TEST_F(NpcType05SecondPhaseTest, BeamWindsUpAfterFrameSeventySixAndLastsAtMostOneEightyFrames) {
  N().atHome = 1;
  N().timerPhaseStart = 1;
  N().segmentEffectDone = 1;
  draw = 7;  // pause (7 mod 60) + 60 = 67
  std::vector<int32_t> beamFrames;
  int32_t firstBeam = 0, lastBeam = 0, secondBeam = 0;
  for (int i = 1; i < 600; ++i) {
    const size_t before = calls.size();
    Step();
    for (size_t k = before; k < calls.size(); ++k) {
      if (calls[k] != "beam") continue;
      if (firstBeam == 0) firstBeam = N().stateFrames;
      if (lastBeam != 0 && secondBeam == 0 && N().stateFrames > lastBeam + 1) secondBeam = N().stateFrames;
      if (secondBeam == 0) lastBeam = N().stateFrames;
    }
  }
  // Frame 76 starts the wind-up; the first beam frame is the 37th beam count.
  EXPECT_EQ(firstBeam, 76 + 36);
  // Beam counts 37..181 drain (the end check follows the drain on 181).
  EXPECT_EQ(lastBeam - firstBeam + 1, 145);
  // The pause of 67 frames counts down to -1, then a new wind-up of 36 frames.
  EXPECT_EQ(secondBeam, lastBeam + 68 + 36);
  std::vector<std::string> cycle;
  for (const std::string& line : calls) {
    if (line.rfind("script", 0) == 0 || line.rfind("hold", 0) == 0 || line.rfind("stop", 0) == 0 ||
        line.rfind("sound", 0) == 0)
      cycle.push_back(line);
  }
  // The script of frame 2, the wind-up, the sound of frame 90, the drain with its held sound, the
  // end with the stop and the closing sound; the second drain keeps the stopped handle, so no
  // second held sound starts.
  EXPECT_EQ(cycle, (std::vector<std::string>{"script 0x1c8ed8", "script 0x1c8ec0", "sound 0x101c9208", "script 0x1c8d40",
                                             "sound 0x101c9200", "hold 44", "script 0x1c7e50", "stop 44",
                                             "sound 0x101c9204", "script 0x1c8ec0", "script 0x1c8d40", "script 0x1c7e50",
                                             "stop 44", "sound 0x101c9204", "script 0x1c8ec0"}));
}

TEST_F(NpcType05SecondPhaseTest, PauseCountsOnlyWhileTheHeroIsNear) {
  N().atHome = 1;
  N().timerPhaseStart = 1;
  N().stateFrames = 100;
  N().beamFrames = 3;
  PlaceHero(0, 300.0f, 0.0f);
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(N().beamFrames, 3);
  EXPECT_EQ(N().beamOn, 0);
  PlaceHero(0, 50.0f, 0.0f);
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(N().beamOn, 1);
}

TEST_F(NpcType05SecondPhaseTest, RingObjectsOnlyWithoutTheTimerStartAndTheirHookMayFail) {
  N().atHome = 1;
  N().stateFrames = 74;
  N().timerPhaseStart = 1;
  Step();
  EXPECT_EQ(Count("hook"), 0);
  N().stateFrames = 74;
  N().timerPhaseStart = 0;
  PlantF32(0x1B4F3C, 60.0f);
  // Each query answers a point of its own beside the one asked; the hook spawns there.
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
      0x5AE4B, [this](uint32_t out, float x, float y, float z, int32_t s, int32_t k, uint32_t flag, uint32_t last) {
        EXPECT_EQ(s, 24);
        EXPECT_EQ(k, 24);
        EXPECT_NE(flag, 0u);
        EXPECT_EQ(last, 0u);
        queried = {x + 1.5f, y - 2.5f, z + 3.0f};
        memory::Ref<math::Vec3f>(out) = queried;
        return out;
      });
  draw = 0x2345;
  Step();
  EXPECT_EQ(Count("hook"), 6);
}

TEST_F(NpcType05SecondPhaseTest, RubbleIsLeftOutWhenStorageFails) {
  N().atHome = 1;
  N().stateFrames = 59;
  N().timerPhaseStart = 1;
  Step();
  EXPECT_EQ(Count("new 568"), 15);
}

}  // namespace
}  // namespace characters
