/*
 * Runs the field and prop routines through their guest entry addresses, with fakes at the
 * addresses of the title routines they call. The fakes append a line of text to a shared call log,
 * and the tests compare that log and the record's members with expected values. SetUp registers a
 * boss at the origin and two distant heroes, so each test moves in just whom it needs. Tests that
 * run a whole frame call Quiet first, while the others enter a single step directly.
 */
#include "title/characters/npc_type07_ball.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/character_routines.h"
#include "title/characters/test_characters.h"
#include "title/math/test_math.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using namespace characters_testing;
using math::Vec3f;

// To three decimals, so that the title's sine of a right angle reads as the exact value.
std::string N7FieldText(const Vec3f& v) {
  // Adding 0.0 turns a negative zero into a plain one, so a component such as -0 prints as 0 and
  // the expected texts need no sign for it.
  auto r = [](float x) { return std::round(double(x) * 1000.0) / 1000.0 + 0.0; };
  char b[96];
  std::snprintf(b, sizeof b, "(%g %g %g)", r(v.x), r(v.y), r(v.z));
  return b;
}

// Holds the faked surroundings. The two clock switches and the list of built fields are read by
// the fakes at call time, so a test can change them between calls.
class NpcType07BallFieldTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    testing_math::PlantMathConstants(*this);
    // The field's table forwards its position slot to this base table, so without this entry no
    // position of a field could be read. The offset 56 is where the fakes keep the position.
    PlantU32(world::kAnimatedObjectVtable + 4 * 1, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; }));
    boss = MakeObject({}, 2560);
    Game(boss).position = {0.0f, 0.0f, 0.0f};
    memory::Store32(CurrentNpcType07.kAddress, boss);
    // One of the states in which MarkBoss acts, so tests that must not have the boss marked have
    // to change it.
    Boss().state = kN7StateEngage;
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t v = MakeObject({});
      // Stands for the hero's health object, reached through slot 40 of the hero. Its 90 feeds the
      // damage sum.
      SetSlot(v, 7, Stub<Thiscall, double(uint32_t)>([v](uint32_t self) {
                EXPECT_EQ(self, v);
                return 90.0;
              }));
      heroes[i] = MakeObject({{40, Returns(v)}}, 2000);
      // Far outside the push and hurt radii, so a hero plays no part until a test moves it.
      Game(heroes[i]).position = {500.0f, 500.0f, 0.0f};
      memory::Store32(kPlayerHeroWord + kPlayerSlotStride * i, heroes[i]);
    }
    // Leaves a table address, a mask of 0x10 and a draw flag of 1 behind, so the tests can tell
    // whether the constructors replace them afterwards.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float)>(
        0xFEADD, [this](uint32_t o, uint32_t pack, uint32_t m1, uint32_t m2, uint32_t a, float x, float y, float z) {
          Log("animated " + memory::ReadGuestCString(pack, 32) + " " + memory::ReadGuestCString(m1, 32) + " " +
              memory::ReadGuestCString(m2, 32) + " " + memory::ReadGuestCString(a, 32) + " " + N7FieldText({x, y, z}));
          memory::Store32(o, 0x1C71EC);
          Game(o).position = {x, y, z};
          Game(o).stateMaskLow = 0x10;
          memory::Store8(o + 328, 1);
          return o;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t o, uint32_t p) {
      Log("position " + N7FieldText(memory::Ref<Vec3f>(p)));
      Game(o).position = memory::Ref<Vec3f>(p);
    });
    // Hands the item's address back as the sample, which lets the sound fake below print the name
    // of what was asked for.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t i, uint32_t) { return i; });
    // The fixed handle 44 is what the hold line and humSound are later checked against.
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float y, float z,
                                                                               float v) {
      Log("sound " + memory::ReadGuestCString(s, 32) + " " + N7FieldText({x, y, z}));
      return 44;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    // Giving 0 also exercises the path where the allocation fails: the turn back must still set
    // its flag and play its sound.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return 0u;  // the ball is not built here
    });
    // Tells the two users of the clock apart by their argument: 1.0 is the players-in-range check,
    // and anything else is taken as the hurt interval.
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float s) { return s == 1.0f ? everySecond : hurtClock; });
    // The damage scale: 90 / 3 + 2 gives the 32 expected below.
    Fake<Cdecl, double()>(0x4700A, [] { return 3.0; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t u, uint32_t v, uint32_t w,
                        uint32_t x) {
          EXPECT_EQ(a + u + v + w + x, 0u);
          Log("damage " + Hex(t) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + std::to_string(kind));
          return 1u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t e, uint32_t f) {
          EXPECT_EQ(a + b + e + f, 0u);
          Log("push " + Hex(o) + " " + N7FieldText(memory::Ref<Vec3f>(d)));
          return 0u;
        });
    // Writes the result both in place and to the second address, because the code under test goes
    // on with the vector it passed in.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& p = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      p = {p.x / n, p.y / n, p.z / n};
      memory::Ref<Vec3f>(out) = p;
      return out;
    });
  }
  NpcType07& Boss() { return memory::Ref<NpcType07>(boss); }
  NpcType07BallField& F(uint32_t f) { return memory::Ref<NpcType07BallField>(f); }
  bool IsField(uint32_t o) const { return std::find(fields.begin(), fields.end(), o) != fields.end(); }
  // The 0xEE filling makes a member the constructor leaves unset show up as a wrong value. The log
  // is cleared afterwards, so tests see what happens after construction.
  uint32_t Build(Vec3f at) {
    const uint32_t f = AllocFilled(sizeof(NpcType07BallField));
    memory::FillGuest(f, 0xEE, sizeof(NpcType07BallField));
    fields.push_back(f);
    Call<Thiscall, uint32_t(uint32_t, float, float, float)>(kNpcType07BallFieldConstructAt, f, at.x, at.y, at.z);
    calls.clear();
    return f;
  }
  // A field whose per-frame steps other than the one under test are quiet.
  void Quiet() {
    // Checks just that the emitter gets real addresses and a zero last argument; the particles
    // themselves have their own test.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [](uint32_t def, uint32_t p, uint32_t v, float a) {
      EXPECT_NE(def, 0u);
      EXPECT_NE(p, 0u);
      EXPECT_NE(v, 0u);
      EXPECT_EQ(a, 0.0f);
    });
    // Also checks that the random number is drawn on behalf of a field from Build, and not of some
    // other object.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_TRUE(IsField(o)) << Hex(o);
      return 0;
    });
    Fake<Thiscall, void(uint32_t)>(0xFED30, [this](uint32_t o) {
      EXPECT_TRUE(IsField(o)) << Hex(o);
      Log("animated update");
    });
    // Logged with its radius, so the release test can see the check run between the turn back and
    // the base update.
    Fake<Cdecl, void(uint32_t, float, float)>(0x10F5E6, [this](uint32_t o, float r, float s) {
      Log("players in range " + std::to_string(r) + " " + std::to_string(s));
    });
  }
  void Update(uint32_t f) { Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldUpdateFrameAt, f); }
  bool Has(const std::string& s) { return std::find(calls.begin(), calls.end(), s) != calls.end(); }

  uint32_t boss = 0;
  std::vector<uint32_t> fields;
  uint32_t heroes[2] = {};
  bool everySecond = false, hurtClock = true;
};

TEST_F(NpcType07BallFieldTest, ANewFieldRegistersItselfAndStartsItsSounds) {
  // A made-up old ball, there so that the constructor's clearing of the link can be seen.
  Boss().ball = 0x777;
  const uint32_t f = AllocFilled(sizeof(NpcType07BallField));
  memory::FillGuest(f, 0xEE, sizeof(NpcType07BallField));
  Call<Thiscall, uint32_t(uint32_t, float, float, float)>(kNpcType07BallFieldConstructAt, f, 1.0f, 2.0f, 3.0f);
  // The order matters here: the position comes before the sounds, which is why they play at height
  // 0.5 and not at 3.
  EXPECT_EQ(calls, (std::vector<std::string>{"animated npc07_ball field_core field_shell ball_spin (1 2 3)",
                                             "position (1 2 0.5)", "mask " + Hex(f) + " 200 0",
                                             "mask " + Hex(f) + " 4000200 20", "sound field_hum (1 2 0.5)", "hold 44",
                                             "sound field_open (1 2 0.5)"}));
  EXPECT_EQ(Boss().ballField, f);
  EXPECT_EQ(Boss().ball, 0u);
  EXPECT_EQ(F(f).age, 0);
  EXPECT_EQ(F(f).nearBoss + F(f).releaseRequest + F(f).released + F(f).weak + F(f).replaced, 0);
  EXPECT_EQ(F(f).humSound, 44);
  EXPECT_EQ(F(f).base.drawModel, 0);
  EXPECT_EQ(memory::Load32(f), NpcType07BallFieldVtable());
}

TEST_F(NpcType07BallFieldTest, ItHurtsNobodyForSixtyFramesAndTurnsBackAt600) {
  Quiet();
  // MarkBoss ignores this state, so nearBoss stays 0; once set, it would keep the field from
  // ending at 600.
  Boss().state = kN7StateReposition;  // never marked
  const uint32_t f = Build({0.0f, 0.0f, 0.0f});
  Game(heroes[0]).position = {1.0f, 0.0f, 0.0f};
  memory::Store32(heroes[0] + kHeroStateOffset, 4);  // hurt without turning it back
  for (int frame = 0; frame < 600; ++frame) {
    calls.clear();
    Update(f);
    // Counting from 0, frame 60 is the first with an age of 60 at the hurting step.
    EXPECT_EQ(Has("damage " + Hex(heroes[0]) + " 32.000000 32.000000 32"), frame >= 60) << frame;
    // Age becomes 600 during frame 599, the last of the loop, and the flag must not be set before
    // that.
    EXPECT_EQ(F(f).replaced, frame == 599 ? 1 : 0) << frame;
  }
  EXPECT_EQ(F(f).age, 600);
  EXPECT_TRUE(Has("retire " + Hex(f)));
  EXPECT_TRUE(Has("sound field_close (0 0 0.5)"));
  calls.clear();
  // One more frame at age 601: the replaced flag alone must keep a second ball from being asked
  // for.
  Update(f);
  EXPECT_FALSE(Has("retire " + Hex(f)));
}

TEST_F(NpcType07BallFieldTest, AHeroOutsideStatesThreeToFiveTurnsItBackUnlessWeakOrNearTheBoss) {
  Quiet();
  Boss().state = kN7StateReposition;
  // The states on either side of the range 3 to 5 and both of its ends, then the two flags that
  // hold the turn back with a state that would otherwise cause it. Being near the boss does not
  // lower the damage; being weak does.
  const struct {
    int32_t heroState;
    uint8_t weak, nearBoss;
    const char* damage;
    bool back;
  } cases[] = {{2, 0, 0, "32.000000", true}, {3, 0, 0, "32.000000", false}, {5, 0, 0, "32.000000", false},
               {6, 0, 0, "32.000000", true}, {2, 1, 0, "5.000000", false},  {2, 0, 1, "32.000000", false}};
  for (const auto& k : cases) {
    const uint32_t f = Build({0.0f, 0.0f, 0.0f});
    F(f).age = 60;
    F(f).weak = k.weak;
    F(f).nearBoss = k.nearBoss;
    // The field lies 0.5 higher, so this hero would be about 4.02 away in space. It is hurt
    // because the distance is taken in the plane.
    Game(heroes[1]).position = {0.0f, 3.99f, 0.0f};
    memory::Store32(heroes[1] + kHeroStateOffset, uint32_t(k.heroState));
    Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldHurtPlayersAt, f);
    const std::string d = std::string(k.damage);
    // The damage must come first in the log, since the turn back follows from it.
    EXPECT_EQ(calls.front(), "damage " + Hex(heroes[1]) + " " + d + " " + d + " 32") << k.heroState;
    EXPECT_EQ(Has("retire " + Hex(f)), k.back) << k.heroState << int(k.weak) << int(k.nearBoss);
    calls.clear();
  }
  // At the hurt radius, off the interval, or out: nobody is hurt.
  const uint32_t f = Build({0.0f, 0.0f, 0.0f});
  Game(heroes[1]).position = {0.0f, 4.0f, 0.0f};
  Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldHurtPlayersAt, f);
  Game(heroes[1]).position = {0.0f, 1.0f, 0.0f};
  // The bit that marks an object as out. The hero is well within reach, so this bit alone spares
  // it.
  Game(heroes[1]).stateMaskLow = 0x800000;
  Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldHurtPlayersAt, f);
  Game(heroes[1]).stateMaskLow = 0;
  // In reach and present again, so the interval is the one thing left to stop the damage.
  hurtClock = false;
  Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldHurtPlayersAt, f);
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType07BallFieldTest, TheBossIsMarkedOnTheRingOrInsideItLate) {
  // Covers both ends of the ring and a step beyond each, the ages 299 and 300 inside it, states 4
  // and 10, which are not accepted, and a raised shield. Age 500 at 11.1 shows that waiting does
  // not help outside the ring.
  const struct {
    int32_t state;
    uint8_t shield;
    float d;
    int32_t age;
    bool marked;
  } cases[] = {{2, 0, 9.0f, 0, true},    {3, 0, 11.0f, 0, true},  {9, 0, 10.0f, 0, true},   {2, 0, 8.9f, 0, false},
               {2, 0, 11.1f, 500, false}, {2, 0, 5.0f, 299, false}, {2, 0, 5.0f, 300, true}, {4, 0, 10.0f, 0, false},
               {10, 0, 10.0f, 0, false}, {2, 1, 10.0f, 0, false}};
  for (const auto& k : cases) {
    // The boss stands at the origin, so x is the distance. At 11 the height difference of 0.5
    // would break the limit if it counted.
    const uint32_t f = Build({k.d, 0.0f, 0.0f});
    Boss().state = k.state;
    Boss().shieldUp = k.shield;
    Boss().retreatRequest = 0;
    F(f).age = k.age;
    Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldMarkBossAt, f);
    EXPECT_EQ(Boss().retreatRequest, k.marked ? 1 : 0) << k.state << " " << k.d << " " << k.age;
    EXPECT_EQ(F(f).nearBoss, k.marked ? 1 : 0);
  }
}

TEST_F(NpcType07BallFieldTest, PushesFadeBeyondTheFalloffAndStopWhenWeak) {
  const uint32_t f = Build({0.0f, 0.0f, 0.0f});
  // The boss and both heroes are put at the field's own height, which keeps the push vectors flat.
  Game(boss).position = {0.0f, -2.0f, 0.5f};
  Game(heroes[0]).position = {2.0f, 0.0f, 0.5f};   // inside the falloff: full push
  Game(heroes[1]).position = {4.5f, 0.0f, 0.5f};   // halfway between falloff and radius
  // The boss moves by its own strength of 0.75 and the near hero by the full 0.5. The far one gets
  // half of that, as 4.5 lies midway between 3 and 6.
  Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldPushObjectsAt, f);
  EXPECT_EQ(calls, (std::vector<std::string>{"push " + Hex(boss) + " (0 -0.75 0)", "push " + Hex(heroes[0]) + " (0.5 0 0)",
                                             "push " + Hex(heroes[1]) + " (0.25 0 0)"}));
  calls.clear();
  // The boss now drops out of the log altogether, while the near hero is still moved, by nothing,
  // because the field is weak.
  F(f).nearBoss = 1;
  F(f).weak = 1;
  Game(heroes[1]).position = {6.0f, 0.0f, 0.5f};  // at the radius: not pushed
  Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldPushObjectsAt, f);
  EXPECT_EQ(calls, std::vector<std::string>{"push " + Hex(heroes[0]) + " (0 0 0)"});
}

TEST_F(NpcType07BallFieldTest, TheRingPairAlternatesAndTurnsOncePerSixtyTicks) {
  std::vector<std::string> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t d, uint32_t p, uint32_t v, float a) {
    EXPECT_EQ(a, 0.0f);
    emits.push_back(Hex(d) + " " + N7FieldText(memory::Ref<Vec3f>(p)) + " " + N7FieldText(memory::Ref<Vec3f>(v)));
  });
  // 0x4000 is a quarter turn, so the cosine is about 0 and the sine 1: dust and inflow lie
  // straight along y.
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
    EXPECT_TRUE(IsField(o)) << Hex(o);
    return 0x4000;
  });
  const uint32_t f = Build({1.0f, 2.0f, 0.0f});
  auto rings = [&](int32_t tick) {
    emits.clear();
    state::GameTick = tick;
    Call<Thiscall, void(uint32_t)>(kNpcType07BallFieldEmitRingsAt, f);
  };
  // 120 is a multiple of 60, so the angle is 0 and the even ring points along x with its full
  // radius of 3.
  rings(120);  // a = 0
  ASSERT_EQ(emits.size(), 8u);
  EXPECT_EQ(emits[0], "455EE8 (1 2 0.5) (3 0 0)");
  EXPECT_EQ(emits[1], "455EE8 (1 2 0.5) (-3 0 0)");
  // Dust at a quarter turn, 2.5 out; the inflow from the push radius towards the middle.
  EXPECT_EQ(emits[2], "455F98 (1 4.5 0.5) (0 0 0)");
  // The last of the eight emits: it starts at 2 + 6 = 8 along y and moves back at 0.25.
  EXPECT_EQ(emits[7], "455FF0 (1 8 0.5) (0 -0.25 0)");
  // 135 leaves 15, an odd tick a quarter of the way round.
  rings(135);  // odd: the second template and the crossing pair at a quarter turn
  EXPECT_EQ(emits[0].substr(0, 6), "455F40");
  const std::vector<std::string> odd = emits;
  // 75 also leaves 15, so every emit must match the previous set.
  rings(75);  // one turn every 60 ticks
  EXPECT_EQ(emits, odd);
  F(f).weak = 1;
  rings(60);  // weak: the rings and the dust at half their reach
  EXPECT_EQ(emits[0], "455EE8 (1 2 0.5) (1.5 0 0)");
  // Half of 2.5 is 1.25, so the dust lies at 2 + 1.25 = 3.25.
  EXPECT_EQ(emits[2], "455F98 (1 3.25 0.5) (0 0 0)");
}

TEST_F(NpcType07BallFieldTest, TheReleaseRequestTurnsItBackOnceEvenNearTheBoss) {
  Quiet();
  const uint32_t f = Build({0.0f, 0.0f, 0.0f});
  F(f).nearBoss = 1;
  // Past the lifetime of 600, so nearBoss is what keeps the field alive in the first update.
  F(f).age = 700;
  Update(f);
  EXPECT_FALSE(Has("retire " + Hex(f)));
  F(f).releaseRequest = 1;
  everySecond = true;
  calls.clear();
  Update(f);
  ASSERT_GE(calls.size(), 5u);
  // The new object is asked for with the ball's 356 bytes, and the range check and base update
  // still follow in the same frame.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 5, calls.end()),
            (std::vector<std::string>{"retire " + Hex(f), "new 356", "sound field_close (0 0 0.5)",
                                      "players in range 6.000000 1.000000", "animated update"}));
  EXPECT_EQ(F(f).released, 1);
  calls.clear();
  // Clearing the flag leaves released as the one guard against obeying the request, still set, a
  // second time.
  F(f).replaced = 0;
  Update(f);
  EXPECT_FALSE(Has("retire " + Hex(f)));
}

TEST_F(NpcType07BallFieldTest, ThePropLoopsTheBallWithoutRegistering) {
  const uint32_t p = AllocFilled(kNpcType07BallPropSize);
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF8637, [this, p](uint32_t o, uint32_t a, uint32_t fl) {
    EXPECT_EQ(o, p);
    Log("play " + memory::ReadGuestCString(a, 32) + " " + Hex(fl));
  });
  // Logged last, which shows that the component is attached after the animation has started.
  Fake<Cdecl, bool(uint32_t)>(0x33C84, [this, p](uint32_t o) {
    EXPECT_EQ(o, p);
    Log("slot table");
    return true;
  });
  Call<Thiscall, uint32_t(uint32_t, float, float, float)>(kNpcType07BallPropConstructAt, p, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"animated npc07_ball field_core field_shell ball_spin (1 2 3)",
                                             "mask " + Hex(p) + " 200 0", "mask " + Hex(p) + " 4000200 20",
                                             "play ball_spin 1001", "slot table"}));
  EXPECT_EQ(memory::Load32(p), NpcType07BallPropVtable());
  // The draw flag, which the faked base constructor had set to 1.
  EXPECT_EQ(memory::Load8(p + 328), 0);
  // Both links still being 0 shows that the prop did not register with the boss.
  EXPECT_EQ(Boss().ball + Boss().ballField, 0u);
}

}  // namespace
}  // namespace characters
