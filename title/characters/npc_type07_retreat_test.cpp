/*
 * Drives the retreat and phase-change routines one call at a time on a fake character and checks
 * what they do and in which order. The fixture builds the character, its vitals, a ball field and
 * a grid in guest memory, and replaces the engine calls with fakes that append text to a shared
 * log. Each test sets stateFrames by hand, runs a routine through its guest address, then compares
 * the log and the object's fields. Because nothing advances the counter, the frames on both sides
 * of a limit can be tested directly. The log must be cleared between steps wherever the whole list
 * is compared.
 */
#include "title/characters/npc_type07.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/characters/npc_type07_ball.h"
#include "title/characters/test_characters.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using namespace characters_testing;
using math::Vec3f;

std::string N7RetreatText(const Vec3f& v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%g %g %g)", v.x, v.y, v.z);
  return b;
}

// The object stubs check that they were called on the right object before they log, so a call on
// the wrong one fails even when its text would match.
class NpcType07RetreatTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // Slot 7 answers 500 as the maximum, and the heal at frame 170 must write that same number
    // back through slot 10.
    vitals = MakeObject({{7, Stub<Thiscall, double(uint32_t)>([this](uint32_t me) {
                            EXPECT_EQ(me, vitals);
                            return 500.0;
                          })},
                         {10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t me, float v) {
                            EXPECT_EQ(me, vitals);
                            Log("health " + std::to_string(v));
                          })}});
    // The table maps virtual slot numbers to stubs. They mirror the slots the code calls: 0 for
    // position, 2 for heading, 4 for radius, 6 for height and 14 for scale.
    npc = MakeObject({{0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t me, uint32_t p) {
                         EXPECT_EQ(me, npc);
                         Log("move " + N7RetreatText(memory::Ref<Vec3f>(p)));
                       })},
                      {2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t me, int32_t h) {
                         EXPECT_EQ(me, npc);
                         Log("heading " + Hex(h));
                       })},
                      {4, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t me, float v) {
                         EXPECT_EQ(me, npc);
                         Log("radius " + std::to_string(v));
                       })},
                      {6, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t me, float v) {
                         EXPECT_EQ(me, npc);
                         Log("height " + std::to_string(v));
                       })},
                      {7, Stub<Thiscall, double(uint32_t)>([this](uint32_t me) {
                         // Differs from the savedHeight of 4 set below, so a test can tell whether
                         // the height was read again from the object.
                         EXPECT_EQ(me, npc);
                         return 9.5;
                       })},
                      {14, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t me, float v) {
                         EXPECT_EQ(me, npc);
                         Log("scale " + std::to_string(v));
                       })},
                      {40, Returns(vitals)}},
                     2560);
    // Horizontally 3 and 4 away from the field at the origin, a distance of 5, so the unit
    // direction is exactly (0.6, 0.8) on paper. The heights differ, 2 against 1, to show which one
    // the retreat point takes.
    Game(npc).position = {3.0f, 4.0f, 2.0f};
    // The field is built here but not attached. Tests that need it set ballField themselves, which
    // lets the first one start without a field.
    field = MakeObject({}, sizeof(NpcType07BallField));
    Game(field).position = {0.0f, 0.0f, 1.0f};
    grid = Alloc(sizeof(ArenaGrid));
    N7().arenaGrid = grid;
    N7().savedHeight = 4.0f;
    // A default for tests that don't care about the phase; those that do overwrite it.
    N7().phase = 2;
    LogAskedOf(0x10EFEB, npc, "clear target");
    Fake<Cdecl, void(uint32_t, int32_t)>(0x10F938, [this](uint32_t, int32_t p) { Log("player " + std::to_string(p)); });
    LogAskedOf(0x10EB22, npc, "flag400000");
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t, uint32_t n) {
      Log("script " + memory::ReadGuestCString(n, 32));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F343, [this](uint32_t, uint32_t n) {
      Log("tracker " + memory::ReadGuestCString(n, 32));
    });
    // Checks its arguments itself and logs only a word, so every test that reaches the engage
    // state also checks who is engaged.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t o, int32_t p, uint32_t f) {
      EXPECT_EQ(o, npc);
      EXPECT_EQ(p, 3);  // the nearer hero
      EXPECT_EQ(f, 0u);
      Log("engage");
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10EE4D, [this](uint32_t, uint32_t f) { Log("bit39 " + std::to_string(f)); });
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [](float y, float x) {
      // Maps half a turn to 32768 and wraps to 16 bits, so a negative angle comes out in the upper
      // half: minus a quarter turn becomes 0xC000.
      return int32_t(std::lround(std::atan2(double(y), double(x)) * 32768.0 / 3.141592653589793) & 0xFFFF);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& p = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      // Writes the unit vector to the input as well as to the output, because EnterRetreat goes on
      // reading its input after the call.
      p = {p.x / n, p.y / n, p.z / n};
      memory::Ref<Vec3f>(out) = p;
      return out;
    });
  }
  NpcType07& N7() { return memory::Ref<NpcType07>(npc); }
  NpcType07BallField& Field() { return memory::Ref<NpcType07BallField>(field); }
  ArenaGrid& Grid() { return memory::Ref<ArenaGrid>(grid); }
  // Goes through the guest address and not the C++ method, so the routine's registration is tested
  // along with its body.
  void Run(uint32_t at) { Call<Thiscall, void(uint32_t)>(at, npc); }

  uint32_t npc = 0, vitals = 0, field = 0, grid = 0;
};

TEST_F(NpcType07RetreatTest, TheRetreatFacesAwayFromTheFieldAndAimsBesideIt) {
  N7().state = kN7StateEngage;
  Run(kNpcType07EnterRetreatAt);
  // An empty log together with the unchanged state shows that the early return comes before any
  // side effect.
  EXPECT_TRUE(calls.empty());  // no field: nothing
  EXPECT_EQ(N7().state, kN7StateEngage);
  N7().ballField = field;
  // These three start at values the routine must change; left at zero, the checks on them below
  // would pass without any work done.
  N7().retreatRequest = 1;
  N7().contactDamageOn = 1;
  N7().stateFrames = 9;
  Run(kNpcType07EnterRetreatAt);
  // The angle of (0.6, 0.8) is about 0.927 radians, which comes to 9672 in units of 32768 to the
  // half turn.
  EXPECT_EQ(calls, (std::vector<std::string>{"clear target", "player -1", "flag400000", "script npc07_retreat",
                                             "heading " + Hex(uint32_t(std::lround(std::atan2(0.8, 0.6) * 32768 / M_PI)))}));
  EXPECT_EQ(N7().state, kN7StateRetreat);
  EXPECT_EQ(N7().stateFrames, 0);
  EXPECT_EQ(N7().holdPose, 1);
  EXPECT_EQ(N7().retreatRequest, 0);
  EXPECT_EQ(N7().contactDamageOn, 0);
  EXPECT_EQ(N7RetreatText(N7().retreatStart), "(3 4 2)");
  // The field's point plus 8 along the horizontal direction away from it.
  EXPECT_NEAR(N7().retreatPoint.x, 4.8f, 1e-5);
  // The horizontal parts pass through a float square root and division, so they are compared with
  // a tolerance.
  EXPECT_NEAR(N7().retreatPoint.y, 6.4f, 1e-5);
  // Compared exactly, since the direction has no vertical part: the field's height of 1 is taken
  // as it is, not the character's 2.
  EXPECT_EQ(N7().retreatPoint.z, 1.0f);
}

// Covers both exits of the glide. The frames picked show the midpoint, the arrival, the last frame
// that stays in the state and the first that leaves it.
TEST_F(NpcType07RetreatTest, TheGlideFollowsItsLineAndTurnsIntoTheChargeUpAfter260Frames) {
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float,
                   float, int32_t, int32_t, int32_t, uint32_t)>(
      0x60126, [this](uint32_t d, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1, int32_t g1, int32_t b1,
                      int32_t a1, float s0, float s1, float gr, int32_t l, int32_t k, int32_t t, uint32_t e) {
        char b[160];
        std::snprintf(b, sizeof b, "reinit %X %d %d %d %d %d %d %d %d %g %g %g %d %d %d %u", d, r0, g0, b0, a0, r1, g1,
                      b1, a1, s0, s1, gr, l, k, t, e);
        Log(b);
      });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [](uint32_t o, int32_t node, uint32_t a,
                                                                           uint32_t b) {
    EXPECT_EQ(node, 9);
    // A decoy: if the code kept the first vector as the charge direction, the check for (0 0 1)
    // below would fail.
    memory::Ref<Vec3f>(a) = {7.0f, 7.0f, 7.0f};
    memory::Ref<Vec3f>(b) = {0.0f, 0.0f, 1.0f};
  });
  N7().ballField = field;
  N7().state = kN7StateRetreat;
  N7().retreatStart = {0.0f, 0.0f, 0.0f};
  N7().retreatPoint = {10.0f, -20.0f, 4.0f};
  // 100 frames at 0.005 each give t = 0.5, half of (10, -20, 4).
  N7().stateFrames = 100;
  Run(kNpcType07UpdateRetreatAt);
  EXPECT_EQ(calls, std::vector<std::string>{"move (5 -10 2)"});
  calls.clear();
  N7().stateFrames = 200;
  Run(kNpcType07UpdateRetreatAt);
  EXPECT_EQ(calls, std::vector<std::string>{"move (10 -20 4)"});
  calls.clear();
  // The last gliding frame; the limit is inclusive, so the state must not change yet.
  N7().stateFrames = 259;
  Run(kNpcType07UpdateRetreatAt);
  EXPECT_EQ(N7().state, kN7StateRetreat);
  // Set running first, so that the stopped grid checked below can only come from the transition.
  Grid().running = 1;
  calls.clear();
  N7().stateFrames = 260;
  Run(kNpcType07UpdateRetreatAt);
  // The move still comes first on the frame that changes state, with t = 1.3. The height is the
  // saved 4 times 1.5.
  EXPECT_EQ(calls, (std::vector<std::string>{"move (13 -26 5.2)", "height 6.000000",
                                             "reinit 455E90 255 50 0 20 255 50 0 20 0.5 0.5 0 0 1 6 0"}));
  EXPECT_EQ(N7().state, kN7StateChargeUp);
  EXPECT_EQ(N7().vulnerable, 1);
  EXPECT_EQ(Field().weak, 1);
  EXPECT_EQ(N7RetreatText(N7().chargeDirection), "(0 0 1)");
  EXPECT_EQ(Grid().running, 0);
  // In the final stage it goes straight to the channel.
  N7().state = kN7StateRetreat;
  N7().finalStage = 1;
  // The first half of the test left these in their final values, so they are reset to show that
  // the final-stage route sets them without EnterChargeUp.
  N7().vulnerable = 0;
  Field().weak = 0;
  Grid().running = 1;
  calls.clear();
  N7().stateFrames = 260;
  Run(kNpcType07UpdateRetreatAt);
  // No particle reinit appears here, which separates this route from the charge-up; the flag and
  // script come from EnterChannel.
  EXPECT_EQ(calls, (std::vector<std::string>{"move (13 -26 5.2)", "height 6.000000", "flag400000",
                                             "script npc07_channel"}));
  EXPECT_EQ(N7().state, kN7StateChannel);
  EXPECT_EQ(N7().vulnerable, 1);
  EXPECT_EQ(Field().weak, 1);
  EXPECT_EQ(Grid().running, 0);
}

TEST_F(NpcType07RetreatTest, TheChargeUpDrawsGrowingLinesFromBothHandsForSixtyFrames) {
  // Puts the two hands on opposite sides, so the log shows which line belongs to which hand and
  // that node 9 is drawn first.
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [](uint32_t, int32_t node, uint32_t out) {
    memory::Ref<Vec3f>(out) = node == 9 ? Vec3f{1.0f, 0.0f, 0.0f} : Vec3f{-1.0f, 0.0f, 0.0f};
  });
  Fake<Cdecl, void(Vec3f, Vec3f)>(0x12D7AC, [this](Vec3f a, Vec3f b) {
    Log("line " + N7RetreatText(a) + " " + N7RetreatText(b));
  });
  N7().state = kN7StateChargeUp;
  N7().retreatPoint = {2.0f, 3.0f, 4.0f};
  // Two units long on purpose. Frame 8 at 0.125 gives a length of 1, so a line ending at z = 2
  // proves the direction is scaled as stored and not normalised.
  N7().chargeDirection = {0.0f, 0.0f, 2.0f};
  N7().stateFrames = 8;
  Run(kNpcType07UpdateChargeUpAt);
  EXPECT_EQ(calls, (std::vector<std::string>{"move (2 3 4)", "line (1 0 0) (1 0 2)", "line (-1 0 0) (-1 0 2)"}));
  // One frame before the limit; lines are drawn but the state holds.
  N7().stateFrames = 59;
  Run(kNpcType07UpdateChargeUpAt);
  EXPECT_EQ(N7().state, kN7StateChargeUp);
  N7().stateFrames = 60;
  Run(kNpcType07UpdateChargeUpAt);
  EXPECT_EQ(N7().state, kN7StateChannel);
  EXPECT_EQ(N7().spawnsLeft, 3);
  // Confirms that the 16-byte step into the name table lands on the start of a name.
  EXPECT_EQ(memory::ReadGuestCString(N7().spawnTypeName, 32), "npc07_minion_b");
}

TEST_F(NpcType07RetreatTest, TheChannelHoldsThenTheReleaseReturnsTheFieldAndTheFight) {
  // An arbitrary tick, there to be recognised again in the grid's stamp.
  state::GameTick = 4321;
  N7().ballField = field;
  N7().retreatPoint = {2.0f, 3.0f, 4.0f};
  // Both channel lengths run through the same checks, 720 frames normally and 60 in the final
  // stage, each at one frame before its limit and at the limit.
  for (const auto& [finalStage, frames] : {std::pair{0, 720}, std::pair{1, 60}}) {
    N7().finalStage = uint8_t(finalStage);
    N7().state = kN7StateChannel;
    N7().stateFrames = frames - 1;
    Run(kNpcType07UpdateChannelAt);
    EXPECT_EQ(N7().state, kN7StateChannel);
    calls.clear();
    Grid().running = 0;
    N7().stateFrames = frames;
    Run(kNpcType07UpdateChannelAt);
    // The height returns to the saved 4 only after the release script has started; the comparison
    // fixes that order.
    EXPECT_EQ(calls, (std::vector<std::string>{"move (2 3 4)", "flag400000", "script npc07_release",
                                               "height 4.000000"}));
    EXPECT_EQ(N7().state, kN7StateRelease);
    // UpdateRelease counts from zero, so its 60 and 120 are measured from the end of the channel.
    EXPECT_EQ(N7().stateFrames, 0);
    EXPECT_EQ(Grid().running, 1);
    EXPECT_EQ(Grid().stampTick, 4321);
  }
  N7().holdPose = 1;
  // Frames 59 and 60 surround the request, and 119 and 120 the return to the fight, so a shift by
  // one frame in either limit fails.
  N7().stateFrames = 59;
  Run(kNpcType07UpdateReleaseAt);
  EXPECT_EQ(Field().releaseRequest, 0);
  N7().stateFrames = 60;
  Run(kNpcType07UpdateReleaseAt);
  EXPECT_EQ(Field().releaseRequest, 1);
  N7().stateFrames = 119;
  Run(kNpcType07UpdateReleaseAt);
  EXPECT_EQ(N7().holdPose, 1);
  N7().stateFrames = 120;
  Run(kNpcType07UpdateReleaseAt);
  EXPECT_EQ(N7().holdPose, 0);
  EXPECT_EQ(N7().state, kN7StateEngage);
}

TEST_F(NpcType07RetreatTest, APhaseChangeGrowsTheCharacterAndHealsItAtFrame170) {
  // The grid and both flags start switched on, so the zeroes checked after entry must come from
  // the routine.
  Grid().running = 1;
  N7().contactDamageOn = 1;
  N7().vulnerable = 1;
  N7().phase = 1;
  Run(kNpcType07EnterPhaseChangeAt);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear target", "player -1", "flag400000", "script npc07_phase_change",
                                             "bit39 1"}));
  EXPECT_EQ(N7().state, kN7StatePhaseChange);
  EXPECT_EQ(N7().phase, 2);
  EXPECT_EQ(N7().vulnerable, 0);
  EXPECT_EQ(N7().contactDamageOn, 0);
  EXPECT_EQ(Grid().running, 0);

  // Three different bases, so a value sent to the wrong slot shows in the log. Halfway to 1.25 is
  // 1.125, which gives 2.25, 9 and 4.5.
  N7().baseScale = 2.0f;
  N7().baseHeight = 8.0f;
  N7().baseRadius = 4.0f;
  calls.clear();
  N7().stateFrames = 80;  // t = 0.5: halfway to 1.25 times
  Run(kNpcType07UpdatePhaseChangeAt);
  EXPECT_EQ(calls, (std::vector<std::string>{"scale 2.250000", "height 9.000000", "radius 4.500000"}));

  // Frame 170 into phase 2: heal, the grid, the shield, the ball into play.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x6CBEE, [this](uint32_t r, uint32_t e) {
    // 2488 is where shieldSound sits in the object; the check fails if the layout shifts.
    EXPECT_EQ(r, npc + 2488);
    Log("shield loop " + Hex(e));
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this](uint32_t, uint32_t n, uint32_t e, float) {
    Log("sound " + memory::ReadGuestCString(n, 32));
    return 1;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, float)>(0x10F9E5, [this](uint32_t, uint32_t p, float v) {
    Log("go " + N7RetreatText(memory::Ref<Vec3f>(p)) + " " + std::to_string(v));
  });
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x40A70, [this](float x, float y, float z, float s, uint32_t, uint32_t, uint32_t, uint32_t) {
        Log("burst " + N7RetreatText({x, y, z}) + " " + std::to_string(s));
      });
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  uint32_t ball = 0;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) {
    Log("new " + std::to_string(size));
    // The address is kept so that the ball pointer can later be compared with what the allocator
    // returned.
    return ball = AllocFilled(size);
  });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float)>(kNpcType07BallConstructAt,
                                                          [this](uint32_t o, float x, float y, float z) {
                                                            Log("ball " + N7RetreatText({x, y, z}));
                                                            return o;
                                                          });
  const uint32_t prop = MakeObject({});
  Game(prop).position = {5.0f, 6.0f, 7.0f};
  N7().ballProp = prop;
  state::GameTick = 99;
  calls.clear();
  N7().stateFrames = 170;
  Run(kNpcType07UpdatePhaseChangeAt);
  // Skips the scale, height and radius calls that the growth step also makes on frame 170. The
  // rest is compared as one list, because the prop's burst must come before its retirement and the
  // allocation before the construction.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.end()),
            (std::vector<std::string>{"health 500.000000", "flag400000", "tracker npc07_roam", "shield loop " + Hex(npc),
                                      "sound npc07_shield_up", "go (0 8 0) 0.500000", "burst (0 -12 1) 8.000000",
                                      "burst (5 6 7) 8.000000", "retire " + Hex(prop), "new 356", "ball (0 -12 1)"}));
  EXPECT_EQ(N7().shieldUp, 1);
  // 9.5 is the answer of the height slot, so the old saved value of 4 has been replaced.
  EXPECT_EQ(N7().savedHeight, 9.5f);
  EXPECT_EQ(N7().ball, ball);
  // Arming belongs to the other branch, so entering phase 2 must leave it off.
  EXPECT_EQ(N7().finalArmed, 0);
  EXPECT_EQ(Grid().running, 1);
  EXPECT_EQ(Grid().stampTick, 99);
  // Then it waits for the tracker's bit, or gives up after 600 frames.
  bool bit = false;
  Fake<Cdecl, bool(uint32_t)>(0x10E9CB, [&](uint32_t o) {
    EXPECT_EQ(o, npc);
    return bit;
  });
  // Each row is a frame, the tracker's bit and the expected state. Frame 600 without the bit still
  // waits and 601 moves on, since the limit is a strict comparison.
  for (const auto& [frames, b, state] : {std::tuple{171, false, kN7StatePhaseChange}, std::tuple{171, true, kN7StateReposition},
                                         std::tuple{600, false, kN7StatePhaseChange},
                                         std::tuple{601, false, kN7StateReposition}}) {
    // Set again for every row, because an earlier row may already have moved on to reposition.
    N7().state = kN7StatePhaseChange;
    N7().stateFrames = frames;
    bit = b;
    Run(kNpcType07UpdatePhaseChangeAt);
    EXPECT_EQ(N7().state, state) << frames << b;
  }
}

TEST_F(NpcType07RetreatTest, IntoPhasesThreeAndFourItArmsTheFinalStageAndPhaseFourTints) {
  N7().phase = 3;
  N7().stateFrames = 170;
  Run(kNpcType07UpdatePhaseChangeAt);
  EXPECT_EQ(N7().finalArmed, 1);
  // Only phase 2 raises the shield, so phase 3 must leave it down.
  EXPECT_EQ(N7().shieldUp, 0);
  N7().phase = 4;
  N7().finalArmed = 0;
  calls.clear();
  N7().stateFrames = 100;  // t = 0.625: 8 x 0.625 = 5
  Run(kNpcType07UpdatePhaseChangeAt);
  // An empty log shows that phase 4 changes the tint in place of the size: no scale, height or
  // radius call is made.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N7().tintColour, 5);
  N7().stateFrames = 90;  // 4.5 truncates to 4
  Run(kNpcType07UpdatePhaseChangeAt);
  EXPECT_EQ(N7().tintColour, 4);
  N7().stateFrames = 170;
  Run(kNpcType07UpdatePhaseChangeAt);
  EXPECT_EQ(N7().finalArmed, 1);
  // Frame 170 gives t = 1.0625, so 8.5 is cut to 8.
  EXPECT_EQ(N7().tintColour, 8);
  N7().vulnerable = 0;
  calls.clear();
  N7().stateFrames = 171;
  Run(kNpcType07UpdatePhaseChangeAt);
  // The state bit is cleared before the engage calls. Phase 4 gets here on frame 171 without
  // asking for the tracker's bit.
  EXPECT_EQ(calls, (std::vector<std::string>{"bit39 0", "flag400000", "tracker npc07_engage", "engage"}));
  EXPECT_EQ(N7().vulnerable, 1);
  EXPECT_EQ(N7().state, kN7StateEngage);
  EXPECT_EQ(N7().tintColour, 8);  // past 170 the tint stays
}

}  // namespace
}  // namespace characters
