/*
 * Checks the close-range loop, the resumption and the defeat of NpcType02's third behaviour set,
 * mostly one frame per case. A test sets the fields to just before a threshold, calls Run once and
 * compares the log and the fields. Random draws come from a queue, so a case decides the branch
 * and can also see whether a draw was made at all.
 */
#include <deque>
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

class NpcType02SetThreeTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    PlantF32(0x1B478C, 900.0f);
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      // An empty queue yields 0 instead of failing, so a test that cares about a draw has to check
      // what is left in the queue.
      const int32_t r = randoms.empty() ? 0 : randoms.front();
      if (!randoms.empty()) randoms.pop_front();
      return r;
    });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x10F882, [this](uint32_t o, int32_t p) { Log("engage direct " + Hex(o) + " " + std::to_string(p)); });
    N().behaviourSet = 3;
    N().closeRange = 300.0f;
    N().lastCloseScript = -1;
    // A mode of 2 or more keeps the engagement at the top of the close-range state out of the
    // logs.
    aiMode = 5;
  }
  void Run() { Call<Thiscall, void(uint32_t)>(0x116042, npc); }
  std::deque<int32_t> randoms;
};

TEST_F(NpcType02SetThreeTest, CloseRangeScriptsNeverRepeatTheLastOne) {
  N().state = 1;
  distance = 100.0;
  // The columns are the last script, the draw and the script expected. Only the draw's lowest bit
  // matters: after 0, a draw of 0 gives 1 and a draw of 1 gives 2.
  for (const auto& [last, r, next] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{
           {-1, 0, 0}, {-1, 1, 1}, {2, 0, 0}, {2, 1, 1}, {0, 0, 1}, {0, 1, 2}}) {
    N().lastCloseScript = last;
    // The state adds one before it compares, so 99 becomes 100, the first frame that may start a
    // script.
    N().decisionTimer = 99;
    randoms = {r};
    calls.clear();
    Run();
    EXPECT_EQ(N().lastCloseScript, next);
    EXPECT_EQ(N().nextCloseScript, next);
    EXPECT_EQ(calls, std::vector<std::string>{"player script " + Hex(npc) + " " + std::to_string(next)});
  }
  // Not faced: the timer keeps counting.
  facing = 20;
  // With facing at 20, one above the limit of 19, no script starts and the timer goes on instead
  // of returning to 0.
  N().decisionTimer = 150;
  Run();
  EXPECT_EQ(N().decisionTimer, 151);
}

TEST_F(NpcType02SetThreeTest, FarTargetsDrawTheThrowAShotOrAnEngagement) {
  N().state = 1;
  distance = 901.0;
  struct Case { int32_t r; int32_t spawned; int32_t state; int32_t timer; };
  // The draws sit on both sides of the limits 39 and 69, and 139 shows that the remainder is used.
  // In the second case six objects are already spawned, so the throw is refused and the state
  // stays 1 with the timer still at 181.
  for (const Case k : {Case{139, 0, 9, 181}, Case{39, 6, 1, 181}, Case{40, 0, 3, 181}, Case{69, 0, 3, 181},
                       Case{70, 0, 1, 0}, Case{99, 0, 1, 0}}) {
    N().state = 1;
    N().behaviourSet = 3;
    N().spawnedCount = k.spawned;
    N().decisionTimer = 180;
    randoms = {k.r};
    calls.clear();
    Run();
    EXPECT_EQ(N().state, k.state) << k.r;
    EXPECT_EQ(N().decisionTimer, k.timer) << k.r;
    EXPECT_EQ(Logged("engage " + Hex(npc) + " 3 0"), k.r % 100 >= 70) << k.r;
  }
  // Left by the shot cases; the two engagement cases after them do not change it.
  EXPECT_EQ(N().state3Param, 1);
  // Between the two distances: an engagement every frame, no draw.
  distance = 900.0;
  // A distance of 900 is not above the far limit and not below closeRange 300, so the timer is
  // well past 181 and still no attack is drawn.
  N().decisionTimer = 500;
  randoms = {50};
  calls.clear();
  Run();
  EXPECT_EQ(calls, std::vector<std::string>{"engage " + Hex(npc) + " 3 0"});
  // The planted draw is still queued, which proves that the random routine was not called.
  EXPECT_EQ(randoms.size(), 1u);
  // Before frame 181 nothing.
  distance = 901.0;
  // 179 becomes 180, one short of the 181 frames the far attack waits for.
  N().decisionTimer = 179;
  calls.clear();
  Run();
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType02SetThreeTest, ResumingWaitsAHundredAndTwentyOneFrames) {
  N().state = 11;
  N().stateTimer = 120;
  // Bit 0x80 is the one to be cleared; bit 1 is there to show that the others survive.
  Game(npc).stateMaskHigh = 0x81;
  Run();
  EXPECT_TRUE(calls.empty());
  N().stateTimer = 121;
  Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + Hex(npc) + " 0 1", "engage direct " + Hex(npc) + " 3"}));
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().previousState, 11);
  EXPECT_EQ(N().stateTimer, 0);
  EXPECT_EQ(N().behaviourSet, 3);
}

TEST_F(NpcType02SetThreeTest, TheDefeatHitsTheNamedObjectsAroundOnce) {
  // 2 x 5 makes a half edge of 10, so the box around (10, 20, 30) runs from 0 to 20 in x and from
  // 20 to 40 in z.
  PlantF32(0x1B3D70, 2.0f);
  PlantF32(0x1BBD9C, 5.0f);
  PlantF32(0x1B4A54, 1000.0f);
  PlantString(0x1C497C, "Pillar");
  PlantString(0x1BD31C, "Minion");
  std::vector<uint32_t> objects;
  // Two names differ from the planted ones in case and must still match; the rock must be passed
  // over.
  for (const char* name : {"pillar", "rock", "MINION", "pillar"}) {
    const uint32_t o = MakeObject({}, 400);
    Game(o).name = AllocString(name);
    SetSlot(o, 29, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t self, uint32_t r) {
      // Logs the object, the object read back from its hit record, the amount at offset 8 and the
      // word at offset 4, so a record built for the wrong object would show.
      Log("hit " + Hex(self) + " " + Hex(Call<Cdecl, uint32_t(uint32_t)>(0xCE880, r)) + " " +
          std::to_string(memory::LoadF32(r + 8)) + " " + Hex(memory::Load32(r + 4)));
    }));
    objects.push_back(o);
  }
  Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) { Log("push " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4))); });
  Fake<Cdecl, void()>(0x59128, [this] { Log("pop"); });
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float ax, float, float az, float bx, float, float bz, uint32_t list, int32_t n) {
        Log("query " + std::to_string(ax) + " " + std::to_string(az) + " " + std::to_string(bx) + " " + std::to_string(bz) +
            " " + std::to_string(n));
        // Three objects, then a zero, then a fourth object that would match by name. It must not
        // be hit, which shows that the walk stops at the zero.
        for (uint32_t i = 0; i < 3; ++i) memory::Store32(list + 4 * i, objects[i]);
        memory::Store32(list + 12, 0);
        memory::Store32(list + 16, objects[3]);
        return 3u;
      });
  N().state = 12;
  // Frame 2 is tried first: the defeat must do nothing outside frame 1.
  N().stateTimer = 2;
  Run();
  EXPECT_TRUE(calls.empty());
  N().stateTimer = 1;
  Run();
  const std::string o = Hex(npc);
  // The order counts: the pop comes before the first hit, so the handlers run with the query mask
  // already removed.
  EXPECT_EQ(calls, (std::vector<std::string>{"target player " + o + " -1", "script " + o + " 1C8794", "mask " + o + " 800000 0",
                                             "push 40820200 0", "query 0.000000 20.000000 20.000000 40.000000 32", "pop",
                                             "hit " + Hex(objects[0]) + " " + Hex(objects[0]) + " 1000.000000 0",
                                             "hit " + Hex(objects[2]) + " " + Hex(objects[2]) + " 1000.000000 0"}));
}

}  // namespace
}  // namespace characters
