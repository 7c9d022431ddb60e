/*
 * Drives the countdown and the sweep through their guest addresses and checks the character's
 * fields together with a log of the outside calls. The fixture plants small known constants in
 * guest memory and replaces the called routines with fakes that write one line each to the log, so
 * a test can compare exact numbers and the order of calls. Tests choose the progress per frame to
 * end a sweep at once or keep it going, and fill a list with the objects the wall's query should
 * find.
 */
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

// These repeat the addresses of the three globals in the sweep code and must change with them, or
// the tests would set and read the wrong memory.
constexpr uint32_t kSweepTimerExpired = 0x4547B4;
constexpr uint32_t kSweepMarkerCycle = 0x454768;
constexpr uint32_t kSweepFrame = 0x454774;

// An NpcType05 at home (100, 200, 10) with the countdown's HUD, sounds, the sweep's effects and
// queries faked; each fake logs its arguments.
class NpcType05SweepTest : public CharacterRigTest {
 protected:
  // The base set-up comes first because the rig's own character, whose table is copied below, has
  // to exist. Fields not written here are expected to be 0, such as timerElement, sweepActive and
  // atHome.
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(1392);
    const uint32_t rigTable = memory::Load32(self);
    // The character gets its own table, filled with the rig character's 48 entries, so virtual
    // calls such as the position reach the rig's routines.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType05Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType05Vtable);
    N().base.base.position = {100.0f, 200.0f, 10.0f};
    N().home = {100.0f, 200.0f, 10.0f};
    // -1 is no side, so a test sees whether BeginSweep has stored one. The clock likewise starts
    // at 1:30, away from the 0:05 and 0:00 that the routines write.
    N().sweepSide = -1;
    N().timerMinutes = 1;
    N().timerSeconds = 30;
    N().drainSound = -1;
    // Both heroes stand thousands of units from home, well beyond the 30 units within which the
    // first sweep frame would move them.
    PlaceHero(0, 5000.0f, 5000.0f);
    PlaceHero(1, 6000.0f, 6000.0f);
    memory::Store8(kSweepTimerExpired, 0);
    memory::Store32(kSweepMarkerCycle, 0);
    memory::Store32(kSweepFrame, 0);
    PlantU32(0x1B3D70, 0x3F800000);  // 1.0
    PlantF32(0x1B47FC, -1.0f);
    // The marker offsets are different primes, apart from the plain 3 of the height, so an offset
    // taken from the wrong constant gives a wrong coordinate instead of passing by chance.
    PlantF32(0x1C8D74, 3.0f);
    PlantF32(0x1C8D78, 11.0f);
    PlantF32(0x1C8D70, 13.0f);
    PlantF32(0x1C8D6C, 17.0f);
    PlantF32(0x1B8410, 19.0f);
    PlantF32(0x1B4FE4, 23.0f);
    PlantF32(0x1C8D68, 29.0f);
    PlantF32(0x1C8D64, 31.0f);
    PlantF32(0x1C8D60, 37.0f);
    PlantF32(0x1C8D5C, 41.0f);
    PlantF32(0x1C8D58, 43.0f);
    PlantF32(0x1B4FEC, 47.0f);
    // At 0.25 a sweep of one side ends on its fourth frame. Tests plant 1.0 to end it on the first
    // or 0.001 to keep it running.
    PlantF32(0x1C8EAC, 0.25f);   // progress per sweep frame
    PlantF32(0x1C82FC, 400.0f);  // side distance
    PlantF32(0x1C8EA8, 400.0f);
    PlantF32(0x1B7EFC, 30.0f);
    PlantF32(0x1B4960, 50.0f);
    PlantF32(0x1B58D8, 7.0f);
    PlantF32(0x1B8490, 500.0f);
    PlantF32(0x1BA3BC, 900.0f);
    PlantU32(0x1E677C, 0x1C9100);
    PlantU32(0x1E6780, 0x1C9104);
    PlantU32(0x1E6784, 0x1C9108);
    // Adding 0x10000000 marks an item that went through the lookup: 0x1C9100 shows up in the log
    // as 0x101c9100, so a sound played with the raw word would not match.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) {
      return item + 0x10000000u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float v) {
          Log("sound at " + H(item) + " " + F(x) + " " + F(y) + " " + F(z) + " " + F(v));
          return 7;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t o, float) {
      Log("sound " + H(item) + (o == npc ? " npc" : " other"));
      return 8;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x50657, [this](uint32_t a, uint32_t b, int32_t n) {
      Log("hud " + H(a) + " " + H(b) + " " + std::to_string(n));
      return 0x7000u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float)>(0x3A7DC, [this](uint32_t, uint32_t format, float v) {
      Log("format " + H(format) + " " + F(v));
    });
    const uint32_t lookup = MakeObject({});
    // Only the index is logged here. The format and the number appear in the line written by the
    // format fake just before it.
    SetSlot(lookup, 5, Stub<Thiscall, void(uint32_t, int32_t, uint32_t)>([this](uint32_t, int32_t i, uint32_t) {
      Log("text " + std::to_string(i));
    }));
    Fake<Cdecl, uint32_t()>(0x113CA, [lookup] { return lookup; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, [this](uint32_t e, uint32_t key) {
      Log("key " + H(e) + " " + H(key));
    });
    Fake<Thiscall, void(uint32_t, int32_t, int32_t, int32_t)>(0x4DCC1, [this](uint32_t e, int32_t r, int32_t g,
                                                                               int32_t b) {
      Log("colour " + H(e) + " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    });
    Fake<Cdecl, uint32_t(uint8_t)>(0x48C1B, [this](uint8_t m) {
      Log("player mode " + std::to_string(m));
      return 1u;
    });
    // A fixed direction along z keeps the burst repeatable and leaves its x and y at the wall's
    // own.
    Fake<Cdecl, uint32_t(uint32_t)>(0x11B14E, [](uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 0.0f, 1.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float) {
      Log("emit " + H(def));
    });
    // Returning 0 means that the rare template is not emitted, but the log still shows how often
    // the chance was asked.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("chance " + std::to_string(n));
      return 0u;
    });
    PlantF32(0x1B4994, 0.875f);
    Fake<Cdecl, void(float, uint8_t)>(0x453C2, [this](float s, uint8_t flag) {
      EXPECT_EQ(s, 0.875f);
      EXPECT_EQ(flag, 1u);
      Log("rumble");
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6100u; });
    // The hits' query skips the objects of the mask (0x800200, 36).
    Fake<Cdecl, void(uint32_t)>(0x590FF, [](uint32_t mask) {
      EXPECT_EQ(memory::Load32(mask), 0x800200u);
      EXPECT_EQ(memory::Load32(mask + 4), 36u);
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    // Hands back the test's own list whatever the box is, and closes it with the 0 at which the
    // sweep's loop stops. A test may list at most 64 objects, since the caller's buffer holds 65
    // words.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float, float, float, float, float, float, uint32_t out, int32_t) {
          uint32_t n = 0;
          for (uint32_t o : found) memory::Store32(out + 4 * n++, o);
          memory::Store32(out + 4 * n, 0);
          return n;
        });
    // Allocation fails for every size, so the ruin and the effect at home are not built and their
    // constructors need no fakes. The size in the log still shows what was asked for.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return 0u;
    });
    Fake<Cdecl, void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t)>(
        0x3C4EE, [this](float x, float y, float, int16_t, float, int16_t, uint8_t, int32_t) {
          Log("circle " + F(x) + " " + F(y));
        });
    // The amounts must be equal and the attacker, outputs and impulse 0, which holds N5SweepHit to
    // its fixed arguments in each test that causes a hit.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(a, 0u) << "no attacker";
          EXPECT_EQ(hi, lo);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("damage " + H(t) + " " + F(lo) + " " + H(kind));
        });
  }
  // The fraction is cut off, so 484.8 would be logged as 484. Exact values have to be compared on
  // the fields.
  static std::string F(float v) { return std::to_string(int(v)); }
  static std::string H(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%x", v);
    return b;
  }
  NpcType05& N() { return memory::Ref<NpcType05>(npc); }
  // This needs the whole line to match, while Count takes a prefix: Count of "damage" covers hits
  // on all targets.
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  long Count(const std::string& p) const {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; });
  }
  // The wrappers share their names with the routines but go through the registered guest
  // addresses, so the binding is tested along with the code.
  void BeginSweep(int32_t side) { Call<Thiscall, void(uint32_t, int32_t)>(0x11D634, npc, side); }
  void UpdateTimer() { Call<Thiscall, void(uint32_t)>(0x11F9D3, npc); }
  uint8_t RunSweep(int32_t side) { return Call<Thiscall, uint8_t(uint32_t, int32_t)>(0x11D7C0, npc, side); }

  uint32_t npc = 0;
  // The objects the faked query returns, in this order. Left empty, the wall meets nothing.
  std::vector<uint32_t> found;
};

// Each starting value differs from what BeginSweep(0) would write, so one missed guard shows up in
// a field. The empty log shows that the warning was not given again either.
TEST_F(NpcType05SweepTest, BeginSweepDuringASweepChangesNothing) {
  N().sweepActive = 1;
  N().sweepSide = 2;
  N().timerMinutes = 1;
  N().timerSeconds = 12;
  N().timerFrames = 33;
  N().timerPhaseStart = 1;
  BeginSweep(0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().sweepSide, 2);
  EXPECT_EQ(N().timerMinutes, 1);
  EXPECT_EQ(N().timerSeconds, 12);
  EXPECT_EQ(N().timerFrames, 33);
  EXPECT_EQ(N().timerPhaseStart, 1);
}

// With no timer element the clock fields are set, but no text, key or colour is written. The full
// comparison of the log proves that, as any further call would add a line.
TEST_F(NpcType05SweepTest, BeginSweepBeforeTheFirstUpdateStillArmsFiveSeconds) {
  N().timerFrames = 20;
  N().timerPhaseStart = 1;
  BeginSweep(1);
  EXPECT_EQ(N().sweepSide, 1);
  EXPECT_EQ(N().sweepActive, 1);
  EXPECT_EQ(N().timerMinutes, 0);
  EXPECT_EQ(N().timerSeconds, 5);
  EXPECT_EQ(N().timerFrames, 0);
  EXPECT_EQ(N().timerPhaseStart, 0);
  // Side 1's markers at x + 23 and y - 29, -31, -37, three units up; the warning sound at M2.
  EXPECT_FLOAT_EQ(N().sweepMarkers[0].x, 123.0f);
  EXPECT_FLOAT_EQ(N().sweepMarkers[0].y, 171.0f);
  EXPECT_FLOAT_EQ(N().sweepMarkers[1].y, 169.0f);
  EXPECT_FLOAT_EQ(N().sweepMarkers[2].y, 163.0f);
  EXPECT_FLOAT_EQ(N().sweepMarkers[2].z, 13.0f);
  EXPECT_FLOAT_EQ(N().sweepDirection.x, -1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"sound at 0x101c9100 123 163 13 1", "hud 0x1c8e64 0x1c8e70 0"}));
}

TEST_F(NpcType05SweepTest, BeginSweepWritesTheRedCountdownOnTheElement) {
  N().timerElement = 0x6000;
  BeginSweep(0);
  // The third marker of side 0 is at x = 100 + 17 and y = 200 - 19. The minutes, 0, take the plain
  // format, and the seconds, 5, the padded one because they are below ten. The order of the lines
  // is checked too.
  EXPECT_EQ(calls, (std::vector<std::string>{"sound at 0x101c9100 117 181 13 1", "hud 0x1c8e64 0x1c8e70 0",
                                             "format 0x1b4820 0", "text 0", "format 0x1b995c 5", "text 1",
                                             "key 0x6000 0x1c5170", "colour 0x6000 255 32 32"}));
}

TEST_F(NpcType05SweepTest, MarkerTablePerSide) {
  struct Case {
    int32_t side;
    float m0x, m0y, m1x, m2x, m2y, dx, dy;
  };
  // Side 2 has its markers at x = 100 - 41, 100 - 43 and 100 - 37, and at y = 200 + 47. The 37 is
  // the offset that side 1 uses for its third marker as well.
  const Case cases[] = {{0, 111, 181, 113, 117, 181, 0, 1}, {1, 123, 171, 123, 123, 163, -1, 0},
                        {2, 59, 247, 57, 63, 247, 0, -1}};
  for (const Case& k : cases) {
    N().sweepSide = k.side;
    Call<Thiscall, void(uint32_t)>(0x11C5CD, npc);
    EXPECT_FLOAT_EQ(N().sweepMarkers[0].x, k.m0x) << k.side;
    EXPECT_FLOAT_EQ(N().sweepMarkers[0].y, k.m0y) << k.side;
    EXPECT_FLOAT_EQ(N().sweepMarkers[1].x, k.m1x) << k.side;
    EXPECT_FLOAT_EQ(N().sweepMarkers[2].x, k.m2x) << k.side;
    EXPECT_FLOAT_EQ(N().sweepMarkers[2].y, k.m2y) << k.side;
    EXPECT_FLOAT_EQ(N().sweepDirection.x, k.dx) << k.side;
    EXPECT_FLOAT_EQ(N().sweepDirection.y, k.dy) << k.side;
  }
  // Any other side leaves both fields as they were.
  N().sweepSide = 3;
  // The values expected here are those of side 2, the last case of the loop above.
  Call<Thiscall, void(uint32_t)>(0x11C5CD, npc);
  EXPECT_FLOAT_EQ(N().sweepMarkers[0].x, 59.0f);
  EXPECT_FLOAT_EQ(N().sweepDirection.y, -1.0f);
}

// The cycle counts 1..49 and draws from 24 up to and including the update that resets it.
TEST_F(NpcType05SweepTest, MarkersShowTwentySixOfEveryFortyNineUpdates) {
  int sprites = 0, drawn = 0;
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t)>(0x606D9, [&](float, float, float, float, float, uint32_t r, uint32_t, uint32_t,
                                           uint32_t a, uint32_t, uint32_t, uint32_t last) {
    EXPECT_EQ(r, 200u);
    EXPECT_EQ(a, 50u);
    EXPECT_EQ(last, 6u);
    ++sprites;
  });
  // Needed for the sound only; the sprites would be drawn without it.
  N().sweepActive = 1;
  // 98 updates are two cycles of 49. Each draws at counts 24 to 49, which is 26 updates, so 52 in
  // all, with 6 rows of 3 sprites in each. The sound plays at count 24 alone, once per cycle.
  for (int i = 0; i < 98; ++i) {
    const int before = sprites;
    Call<Thiscall, void(uint32_t)>(0x11B53E, npc);
    if (sprites != before) {
      EXPECT_EQ(sprites - before, 18);
      ++drawn;
    }
  }
  EXPECT_EQ(drawn, 52);
  EXPECT_EQ(Count("sound at 0x101c9104"), 2);
}

TEST_F(NpcType05SweepTest, OneSecondEverySixtyOneUpdatesAndHomeAtFourSeconds) {
  N().timerElement = 0x6000;
  N().timerMinutes = 0;
  N().timerSeconds = 5;
  // Sixty updates bring the frame count to 60, one short of a second, and the empty log shows that
  // no text is rewritten in between. The next update completes the second.
  for (int i = 0; i < 60; ++i) UpdateTimer();
  EXPECT_EQ(N().timerSeconds, 5);
  EXPECT_TRUE(calls.empty());
  UpdateTimer();
  EXPECT_EQ(N().timerSeconds, 4);
  // Reaching 0:04 with no sweep and the character away from home enters state 9. Both conditions
  // hold because their fields were left at 0.
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(N().timerPhaseStart, 1);
  EXPECT_EQ(N().secondPhase, 1);
  EXPECT_TRUE(Called("format 0x1b995c 4"));
  EXPECT_TRUE(Called("key 0x6000 0x1c5170"));
}

TEST_F(NpcType05SweepTest, NoSecondsCountWithoutAnElementOrWhileExpired) {
  // Without an element even the frames stand still, so 200 updates, more than three seconds'
  // worth, leave the clock at 30.
  for (int i = 0; i < 200; ++i) UpdateTimer();
  EXPECT_EQ(N().timerSeconds, 30);
  N().timerElement = 0x6000;
  memory::Store8(kSweepTimerExpired, 1);
  N().sweepActive = 1;
  N().sweepSide = 0;
  PlantF32(0x1C8EAC, 0.001f);  // the sweep keeps running
  // The frames do run here and wrap to 0 on the 61st update, but the raised flag keeps that second
  // from being taken off. The sweep only reaches 61 x 0.001 = 0.061 and so does not end and reset
  // the clock.
  for (int i = 0; i < 61; ++i) UpdateTimer();
  EXPECT_EQ(N().timerSeconds, 30);
  EXPECT_EQ(N().timerFrames, 0);
}

TEST_F(NpcType05SweepTest, CountdownRunningOutRaisesTheAlarmOnlyWithoutASweep) {
  N().timerElement = 0x6000;
  N().timerMinutes = 0;
  N().timerSeconds = 0;
  // One more update completes the second, so a single call takes the clock from 0:00 to expiry.
  N().timerFrames = 60;
  N().atHome = 1;
  PlantF32(0x1C8EAC, 0.001f);
  UpdateTimer();
  EXPECT_EQ(memory::Load8(kSweepTimerExpired), 1);
  EXPECT_EQ(N().timerMinutes, 0);
  EXPECT_EQ(N().timerSeconds, 59);
  EXPECT_TRUE(Called("hud 0x1c8ef8 0x1c8f00 0"));
  // The three sides run on the same frame while each goes on.
  EXPECT_EQ(memory::Load32(kSweepFrame), 3u);
}

TEST_F(NpcType05SweepTest, PlainCountdownSweepEndsInPlayerModeZero) {
  N().timerElement = 0x6000;
  N().timerPhaseStart = 1;
  memory::Store8(kSweepTimerExpired, 1);
  PlantF32(0x1C8EAC, 1.0f);  // side 0 ends on its first frame
  UpdateTimer();
  // Each RunSweep call rumbles once, so the count of rumbles is the number of sides that ran.
  EXPECT_EQ(Count("rumble"), 1);  // sides 1 and 2 are not run
  EXPECT_TRUE(Called("player mode 0"));
  EXPECT_EQ(memory::Load8(kSweepTimerExpired), 0);
  // The fixture's 1:30 is still on the clock before the call, so the zeros show that the end of
  // the sweep wrote them.
  EXPECT_EQ(N().timerMinutes, 0);
  EXPECT_EQ(N().timerSeconds, 0);
}

TEST_F(NpcType05SweepTest, EndOfAScriptedSweepRestartsTheCountdownByPhase) {
  // One table of phases covers the rule and its exception: 0 and 2 restart at 1:30, and 1 restarts
  // at 0:30. No frame reset is needed between passes because the end of each sweep sets the number
  // back to 0.
  for (int32_t phase : {0, 1, 2}) {
    N().timerElement = 0x6000;
    N().phase = phase;
    N().sweepActive = 1;
    N().sweepSide = 2;
    memory::Store8(kSweepTimerExpired, 1);
    PlantF32(0x1C8EAC, 1.0f);
    calls.clear();
    UpdateTimer();
    EXPECT_EQ(N().phase, phase + 1);
    EXPECT_EQ(N().timerMinutes, phase == 1 ? 0 : 1);
    EXPECT_EQ(N().timerSeconds, 30);
    EXPECT_EQ(N().sweepActive, 0);
    EXPECT_EQ(memory::Load8(kSweepTimerExpired), 0);
    EXPECT_TRUE(Called("colour 0x6000 128 128 64"));
    EXPECT_FALSE(Called("player mode 0"));
  }
}

TEST_F(NpcType05SweepTest, WallHitsNearObjectsAndPushesThemInward) {
  const uint32_t near = MakeObject({});
  const uint32_t far = MakeObject({});
  const uint32_t prop = MakeObject({});
  // At frame 1 the wall is at x = 100 + (400 - 0.25 x 400) = 400, so the near object is 20 away,
  // inside the limit of 50. The far one is 300 away and is hit only through its mask bit.
  Game(near).position = {420.0f, 200.0f, 0.0f};  // by the wall of side 0 at frame 1 (x 400)
  Game(far).position = {100.0f, 200.0f, 0.0f};
  Game(far).stateMaskHigh = 0x10;
  N().firstProp = prop;
  // The character and its first prop are listed so that the sweep has to skip them. The count of
  // two damage lines below shows that it did.
  found = {npc, near, prop, far};
  std::vector<float> pushes;
  Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint8_t, uint8_t)>(
      0x33D0F, [&](uint32_t t, uint32_t d, uint32_t push, uint32_t, uint8_t, uint8_t flag) {
        EXPECT_EQ(t, near);
        EXPECT_EQ(d, 5u);
        EXPECT_EQ(flag, 1);
        pushes.push_back(memory::Ref<math::Vec3f>(push).x);
        return true;
      });
  PlantF32(0x1B4A54, 3.0f);
  // The side point of side 0 is at x = 500, 80 units from the near object, so a limit of 1 keeps
  // the first-frame move from shifting it.
  PlantF32(0x1C8EA4, 1.0f);
  EXPECT_EQ(RunSweep(0), 1);
  // The inward direction of side 0 is -1 along x, scaled by the planted 3.
  EXPECT_EQ(pushes, (std::vector<float>{-3.0f}));
  EXPECT_TRUE(Called("damage " + H(near) + " 7 0x20"));
  EXPECT_TRUE(Called("damage " + H(far) + " 500 0x20"));
  EXPECT_EQ(Count("damage"), 2);
  EXPECT_EQ(Count("emit 0x4549c8"), 35);
  EXPECT_EQ(Count("chance 6"), 35);
  // From frame 38 the near object takes the throw hit instead of the push.
  memory::Store32(kSweepFrame, 37);
  PlantF32(0x1C8EAC, 0.001f);  // the wall at x 484.8
  Game(near).position = {480.0f, 200.0f, 0.0f};
  calls.clear();
  EXPECT_EQ(RunSweep(0), 1);
  EXPECT_TRUE(Called("damage " + H(near) + " 0 0x40000020"));
  // Still the one push from the first call, so the throw took its place and was not added to it.
  EXPECT_EQ(pushes.size(), 1u);
}

TEST_F(NpcType05SweepTest, SweepEndLeavesNoRuinWhenStorageFailsAndStrikesTheWaitingCharacter) {
  const uint32_t prop = MakeObject({});
  Game(prop).position = {100.0f, 200.0f, 10.0f};
  N().firstProp = prop;
  N().sweepActive = 1;
  N().atHome = 1;
  N().phase = 1;
  // Any state but 11 would do, as that is the one the blow leaves alone.
  N().state = 9;
  N().secondPhase = 1;
  PlantF32(0x1C8EAC, 1.0f);
  PlantF32(0x1B5740, 60.0f);
  Fake<Cdecl, void(uint32_t, int32_t, float)>(0x32FFB, [this](uint32_t o, int32_t w, float) {
    Log("loop " + H(o) + " " + std::to_string(w));
  });
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x33085, [this](uint32_t o, int32_t n) {
    Log("burst " + H(o) + " " + std::to_string(n));
    return true;
  });
  EXPECT_EQ(RunSweep(0), 0);
  EXPECT_EQ(memory::Load32(kSweepFrame), 0u);
  EXPECT_EQ(Count("new 136"), 1);
  // The rings stand at x = 100 + 60, and both are there although the ruin's allocation failed.
  EXPECT_EQ(Count("circle 160 200"), 2);
  EXPECT_TRUE(Called("loop " + H(npc) + " 120"));
  EXPECT_TRUE(Called("burst " + H(prop) + " 50"));
  // The 900 is dealt because the phase is 1. The query's list is empty, so this hit can't come
  // from the wall's loop.
  EXPECT_TRUE(Called("damage " + H(npc) + " 900 0x0"));
  EXPECT_EQ(memory::Load8(prop + 328), 0);
  EXPECT_EQ(memory::Load8(prop + 330), 1);
  EXPECT_EQ(N().atHome, 0);
  EXPECT_EQ(N().secondPhase, 0);
  EXPECT_EQ(N().state10Cue, 1);
  EXPECT_EQ(N().state, 10);
  EXPECT_EQ(N().stateFrames, 0);
}

TEST_F(NpcType05SweepTest, SweepEndAwayFromHomeOnlyLeavesTheRuin) {
  N().firstProp = MakeObject({});
  N().sweepActive = 1;
  // This is the one condition for the blow that is not met: the sweep is scripted and the prop is
  // set. Phase 1 would make a wrongly struck blow show up as damage.
  N().atHome = 0;
  N().phase = 1;
  N().state = 4;
  PlantF32(0x1C8EAC, 1.0f);
  EXPECT_EQ(RunSweep(2), 0);
  EXPECT_EQ(Count("damage"), 0);
  // The blow would have changed state 4 to 10.
  EXPECT_EQ(N().state, 4);
}

}  // namespace
}  // namespace characters
