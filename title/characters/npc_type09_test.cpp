/*
 * Runs the guest routines of NpcType09 from construction through decisions, states, attacks,
 * drawing and the frame update, and checks them by an ordered text log. The first fixtures build
 * the record through the guest constructor and then enter a state or attack directly; the last two
 * use a bare record whose state table holds fakes. A test plants what the fakes answer (draws,
 * markers, the object found, clip length) and sets the tick by hand. Construction logs too, so
 * `calls` is emptied before a behaviour is checked. Guest globals such as the minion list are put
 * back, as later tests read the same memory.
 */
#include "title/characters/npc_type09.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/characters/test_characters.h"
#include "title/characters/test_npc_type09.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Guest addresses: the constructor, the table the base constructor's fake installs in each object,
// and two words the tests write, the player count and the tick.
constexpr uint32_t kN9ConstructAt = 0x1249BA;
constexpr uint32_t kN9BaseTable = 0x1B9F3C;
constexpr uint32_t kN9PlayerCountWord = 0x1E0010;
constexpr uint32_t kN9GameTickWord = 0x2AFD58;

// An NpcType09 built by its constructor over fakes of its members' constructors, with the base
// game object's table planted (position, heading, radius), two heroes and the per-object
// random draws taken from a list the test holds.
class NpcType09Test : public CharactersTest {
 protected:
  // The base table is filled before an object is built, since the constructor fake points the
  // object at it and guest code calls through it while construction still runs.
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    memory::Store32(kN9PlayerCountWord, 2);
    std::vector<uint32_t> base(44);
    // Slots no routine here asks for fail the test when asked.
    for (uint32_t s = 0; s < 44; ++s) {
      base[s] = Stub<Thiscall, void(uint32_t)>([s](uint32_t o) { ADD_FAILURE() << "base slot " << s << " asked of " << Hex(o); });
    }
    // A move copies the whole position but logs only z, which is enough to see the floor height
    // applied.
    base[0] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
      Game(o).position = memory::Ref<Vec3f>(p);
      Log("moveto " + std::to_string(memory::Ref<Vec3f>(p).z));
    });
    base[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; });
    // A turn is recorded twice: `headings` keeps the low 16 bits, which slot 3 reads back, while
    // `turned` keeps the full value and the order of the calls.
    base[2] = Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t o, int32_t h) {
      headings[o] = uint16_t(h);
      turned.push_back({o, h});
    });
    base[3] = Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) { return headings[o]; });
    // Asking for the radius of an object that was not built here fails the test, which catches a
    // wrong `this` pointer. The answer is the test's own `radius`, 50 by default.
    base[5] = Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
      EXPECT_TRUE(IsBuilt(o)) << Hex(o);
      return radius;
    });
    base[15] = Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
      EXPECT_TRUE(IsBuilt(o)) << Hex(o);
      return 1.0;
    });
    for (uint32_t s = 0; s < 44; ++s) memory::Store32(kN9BaseTable + 4 * s, base[s]);

    // Does the base constructor's part: table, name and position. The 7.0 in `word8` differs from
    // slot 5's 50, so `floor 7.000000` in the log proves that the floor lookup reads this field
    // and not the slot.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("object " + Hex(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
              std::to_string(int(z)) + " " + Hex(props));
          memory::Store32(s, kN9BaseTable);
          Game(s).name = name;
          Game(s).position = {x, y, z};
          Game(s).word8 = 7.0f;
          return s;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t s, uint32_t owner) {
      Log("model " + Hex(owner));
      return s;
    });
    // These constructors return their object and write nothing, so the members they stand for keep
    // the 0xCC fill from `Build` until the record's own constructor sets them.
    for (uint32_t at : {0x105890u, 0x1084DFu, 0x108702u, 0xD747Au, 0x106BF9u, 0x2BEB9u}) {
      Fake<Thiscall, uint32_t(uint32_t)>(at, [](uint32_t s) { return s; });
    }
    // This runs while `Build` is still inside its call, when `npc` is not assigned yet, so the
    // address is checked against `building`, which `Build` sets first.
    Fake<Thiscall, void(uint32_t)>(0x10451D, [this](uint32_t g) {
      EXPECT_EQ(g, building + offsetof(NpcType09, moveGoal));
      Log("goal reset");
    });
    // The object goes to the word at +4 of the goal, the same place where the event test plants
    // the goal's object.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x104668, [this](uint32_t g, uint32_t o) {
      memory::Store32(g + 4, o);
      Log("goal object " + Hex(o));
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      EXPECT_EQ(o, building);
      Log("list10");
    });
    // The definition readers get the object and its name.
    for (uint32_t at : {0xCDF6Fu, 0xCF6E2u, 0xCE281u}) {
      // One fake serves three readers; the address in the log line tells them apart. The object
      // and the name must be those of the object under construction.
      Fake<Cdecl, void(uint32_t, uint32_t)>(at, [this, at](uint32_t o, uint32_t name) {
        EXPECT_EQ(o, building);
        EXPECT_EQ(name, Game(building).name);
        Log("definition " + Hex(at));
      });
    }
    // The floor under the object: the level's structure, its position and its radius.
    PlantU32(0x2AFD54, 0x2A9191);
    // Answers 40 for any place, but the arguments must match the level word and the object's
    // position as they stand at the call. The object is built at z 3, so a final z of 40 shows
    // that the floor was applied.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x759E4, [this](uint32_t level, float x, float y, float z, float r) {
          EXPECT_EQ(level, memory::Load32(0x2AFD54));
          EXPECT_EQ(x, Game(building).position.x);
          EXPECT_EQ(y, Game(building).position.y);
          EXPECT_EQ(z, Game(building).position.z);
          Log("floor " + std::to_string(r));
          return 40.0;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t o, uint32_t p) {
      Game(o).position = memory::Ref<Vec3f>(p);
      Log("moveto " + std::to_string(memory::Ref<Vec3f>(p).z));
    });
    Fake<guest::Thiscall, void(uint32_t, float)>(dispatch::TitleEntry(8, 0xF80),
                                       [this](uint32_t, float v) { Log("size " + std::to_string(v)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t n) {
      Log("pack " + memory::ReadGuestCString(n, 63));
      return 1u;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x3596E, [this](uint32_t, uint32_t a, uint32_t b, uint32_t cc) {
          Log("component J " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc));
          return uint8_t(1);
        });
    Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) {
      EXPECT_EQ(o, building);
      Log("pending");
    });
    // Names get numbers from 0xA000 up, one per name and the same one each time, so a test can
    // look an item up in `items` after the code has asked for it. The name `missing` gives 0 and
    // is not entered.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_NE(pack, 0u);
      EXPECT_EQ(load, 1u);
      const std::string n = memory::ReadGuestCString(name, 63);
      if (n == "missing") return 0u;
      if (!items.count(n)) items[n] = 0xA000 + uint32_t(items.size());
      return items[n];
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t item, float, uint32_t f) {
      Log("push " + Hex(item) + " " + Hex(f));
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t, uint32_t item, float, float, uint32_t f) {
          Log("play " + Hex(item) + " " + Hex(f));
          return 0u;
        });
    // The length of a clip the pack handed out.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      // A clip number that `items` does not hold fails the test. That includes the 0 returned for
      // `missing`, so the code has to test a clip before asking for its length.
      EXPECT_TRUE(std::any_of(items.begin(), items.end(), [clip](const auto& i) { return i.second == clip; })) << Hex(clip);
      return length;
    });
    // Two fixed offsets inside the model: +8 for the animated part and +292 for the steering part.
    // With the model at +628 of the record they come to +636 and +920.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1050BD, [](uint32_t m) { return m + 8; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1050D2, [](uint32_t m) { return m + 292; });
    // The object's random draw gives planted values in order, then 0.99, high enough to fail the
    // chances these tests draw against. `drawn` counts the calls, so a test can show that a rule
    // was not even tried.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_TRUE(IsBuilt(o)) << Hex(o);
      const double r = draws.empty() ? 0.99 : draws.front();
      if (!draws.empty()) draws.erase(draws.begin());
      ++drawn;
      return r;
    });
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 1900);
      // The beam's test shows what 0x100000 does: without it a target is not treated as a hero.
      // The heroes therefore carry it from the start.
      Game(heroes[i]).stateMaskLow = 0x100010;
      memory::Store32(0x44A88C + 184 * i, heroes[i]);
    }
  }
  // The slots are guest globals; without this they would still name this test's heroes when the
  // next test runs.
  void TearDown() override {
    for (uint32_t i = 0; i < 2; ++i) memory::Store32(0x44A88C + 184 * i, 0);
    CharactersTest::TearDown();
  }

  // Builds one record through the guest constructor. The bytes from 88 on are filled with 0xCC
  // first, so a field the constructor leaves out shows up as garbage and not as a lucky zero.
  // `building` is set before the call because the fakes compare against it while the constructor
  // runs.
  uint32_t Build(uint32_t name = 0) {
    const uint32_t o = Alloc(1288);
    memory::FillGuest(o + 88, 0xCC, 1288 - 88);
    if (name == 0) name = AllocString("npc09");
    built.push_back(building = o);
    // The position is (1, 2, 3), followed by 0x4000 and 0x5150; the last one reaches the base
    // constructor and is logged there as 5150. The stack check afterwards holds the routine to
    // popping its own arguments.
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        kN9ConstructAt, o, name, 1.0f, 2.0f, 3.0f, 0x4000u, 0x5150u);
    EXPECT_EQ(r, o);
    EXPECT_EQ(c.esp, kStackTop);
    return o;
  }
  NpcType09& N() { return memory::Ref<NpcType09>(npc); }
  // A target is a handle, so it is written and read through the guest's handle routines at these
  // addresses and not by storing a pointer into the field.
  void SetTarget(uint32_t handle, uint32_t o) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle, o); }
  uint32_t Target() { return Call<Cdecl, uint32_t(uint32_t)>(0xCE880, npc + offsetof(NpcType09, target)); }
  void SetTick(int32_t t) { memory::Store32(kN9GameTickWord, uint32_t(t)); }
  size_t Count(const std::string& s) { return size_t(std::count(calls.begin(), calls.end(), s)); }

  bool IsBuilt(uint32_t o) const { return std::find(built.begin(), built.end(), o) != built.end(); }

  std::vector<uint32_t> built;
  uint32_t building = 0;
  std::map<uint32_t, uint16_t> headings;
  // Every heading stored through the setter, in order.
  struct Turned {
    uint32_t object;
    int32_t heading;
  };
  std::vector<Turned> turned;
  std::map<std::string, uint32_t> items;
  std::vector<double> draws;
  int drawn = 0;
  uint32_t heroes[2] = {};
  uint32_t npc = 0;
  double radius = 50.0;
  float length = 90.0f;
};

// Idle is entered by the constructor itself: `current` is 0 and the idle loop starts once, while a
// request for 0 still stands. States 0 to 6 sit in the table in the order idle, death, summon,
// approach, attack, hidden, displace, and the other tests use these numbers.
TEST_F(NpcType09Test, ConstructionBuildsTheRecordEntersIdleOnceAndStandsOnTheFloor) {
  npc = Build();
  const NpcType09& n = N();
  EXPECT_EQ(calls.front(), "object " + Hex(n.base.name) + " 1 2 3 5150");
  EXPECT_EQ(n.base.vtable, NpcType09Vtable());
  EXPECT_EQ(n.stateMachine.current, 0);
  EXPECT_EQ(n.stateMachine.requested, 0);
  EXPECT_EQ(n.stateMachine.previous, 0);
  EXPECT_EQ(n.stateMachine.table, npc + offsetof(NpcType09, stateTable));
  const uint32_t offsets[7] = {offsetof(NpcType09, idleState),     offsetof(NpcType09, deathState),
                               offsetof(NpcType09, summonState),   offsetof(NpcType09, approachState),
                               offsetof(NpcType09, attackState),   offsetof(NpcType09, hiddenState),
                               offsetof(NpcType09, displaceState)};
  for (uint32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(n.stateTable[i], npc + offsets[i]) << i;
    EXPECT_EQ(memory::Load32(npc + offsets[i]), NpcType09StateVtable(i)) << i;
    EXPECT_EQ(memory::Load32(npc + offsets[i] + 4), npc) << i;  // owner
  }
  EXPECT_EQ(n.pendingState, -1);
  EXPECT_EQ(n.phase, 0);
  // The fields are ORed together because zero is expected of all of them; one stray bit from the
  // 0xCC fill fails the line.
  EXPECT_EQ(n.target | n.summonedA | n.summonedB, 0u);
  EXPECT_EQ(n.hidden | n.ignoreHits | n.holdDecisions | n.noTurn, 0);
  EXPECT_EQ(n.attackState.currentAttack, -1);
  EXPECT_EQ(n.attackState.requestedAttack, 0);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(memory::Load32(n.attackState.variants[i]), NpcType09AttackVtable(i));
  EXPECT_EQ(n.summonState.markModelA, items["summon_mark_a"]);
  EXPECT_EQ(n.summonState.markModelB, items["summon_mark_b"]);
  EXPECT_EQ(n.approachState.mode, 0);
  EXPECT_EQ(n.displaceState.mode, 0);
  EXPECT_EQ(n.hiddenState.duration, 0);
  EXPECT_EQ(n.idleState.pendingAnimation[0], 0);
  EXPECT_EQ(n.base.stateMaskHigh & 0x40, 0x40u);
  // The idle loop started exactly once; the floor height for the object's radius.
  EXPECT_EQ(Count("push " + Hex(items["idle"]) + " 803"), 1u);
  EXPECT_EQ(n.base.position.z, 40.0f);
  // From the floor lookup onwards the constructor's order is fixed: the move needs the floor's
  // height, and the `pending` step comes last, once the packs and the component are in place.
  const std::vector<std::string> tail = {"floor 7.000000",     "moveto 40.000000", "size " + std::to_string(kN9SizeFactor()),
                                         "mask " + Hex(npc) + " 0 40",
                                         "pack npc09_sounds",  "pack npc09",       "pack npc_common",
                                         "pack fx_common",     "component J 0 0 1", "pending"};
  const auto at = std::find(calls.begin(), calls.end(), tail.front());
  ASSERT_NE(at, calls.end());
  EXPECT_EQ(std::vector<std::string>(at, calls.end()), tail);
  // The first switch step only clears the request.
  calls.clear();
  // A request for the state that is already current is dropped without `Exit` or `Enter`. If it
  // were not, the idle loop would be started a second time and the log would not be empty.
  NpcStateMachine::ApplyRequest(c, npc + offsetof(NpcType09, stateMachine));
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
  EXPECT_TRUE(calls.empty());
}

// A normal name leads to three definition reads in all. The empty default name skips them, yet
// construction still runs to its `pending` step, so the record is complete either way.
TEST_F(NpcType09Test, TheDefinitionIsReadUnlessTheNameIsTheEmptyDefault) {
  Build();
  EXPECT_EQ(Count("definition CDF6F") + Count("definition CF6E2") +
                Count("definition " + Hex(0xCE281u)),
            3u);
  calls.clear();
  Build(kN9EmptyDefinitionName);
  for (const std::string& s : calls) EXPECT_EQ(s.rfind("definition", 0), std::string::npos) << s;
  EXPECT_EQ(Count("pending"), 1u);
}

// The buffer holds 64 bytes. It is filled with 'z' first, so the routine has to write the
// terminator itself: 100 characters become 63 and a zero at index 63.
TEST_F(NpcType09Test, APendingAnimationNameIsCutTo63CharactersAndANullNameEmptiesIt) {
  npc = Build();
  const uint32_t idle = npc + offsetof(NpcType09, idleState);
  const uint32_t longName = AllocString(std::string(100, 'x'));
  memory::FillGuest(idle + offsetof(NpcType09IdleState, pendingAnimation), 'z', 64);
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09IdleSetPendingAnimationAt, idle, longName);
  const NpcType09IdleState& s = N().idleState;
  EXPECT_EQ(std::string(s.pendingAnimation), std::string(63, 'x'));
  EXPECT_EQ(s.pendingAnimation[63], 0);
  EXPECT_EQ(N().idleState.oneShotFrames, 0);  // the field after the name is untouched
  // A null pointer is allowed and means no name. Checking the first byte is enough, as a zero
  // there already makes the string empty.
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09IdleSetPendingAnimationAt, idle, 0u);
  EXPECT_EQ(N().idleState.pendingAnimation[0], 0);
}

// A clip length of 3 gives 3 frames. Idle is not free at 3 and at 2; after the third update the
// count is 0 and it is free. The fourth update must stay at 0 and not count below it.
TEST_F(NpcType09Test, AQueuedOneShotPlaysAtTheNextIdleEnterAndHoldsTheIdleUntilItsFramesRunOut) {
  npc = Build();
  const uint32_t idle = npc + offsetof(NpcType09, idleState);
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09IdleSetPendingAnimationAt, idle, AllocString("taunt"));
  length = 3.0f;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType09IdleEnterAt, idle);
  EXPECT_EQ(Count("play " + Hex(items["taunt"]) + " 800"), 1u);
  EXPECT_EQ(N().idleState.oneShotFrames, 3);
  EXPECT_EQ(N().idleState.pendingAnimation[0], 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kNpcType09IdleIsFreeAt, idle)), 0);
    Call<Thiscall, void(uint32_t)>(kNpcType09IdleUpdateAt, idle);
  }
  Call<Thiscall, void(uint32_t)>(kNpcType09IdleUpdateAt, idle);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kNpcType09IdleIsFreeAt, idle)), 1);
  Call<Thiscall, void(uint32_t)>(kNpcType09IdleUpdateAt, idle);
  EXPECT_EQ(N().idleState.oneShotFrames, 0);
  // A name the pack does not hold plays nothing and is still cleared.
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09IdleSetPendingAnimationAt, idle, AllocString("missing"));
  // The 5 is planted to show that an item the pack lacks leaves the counter as it was: no length
  // is read, and the idle loop is the one thing that starts.
  N().idleState.oneShotFrames = 5;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType09IdleEnterAt, idle);
  EXPECT_EQ(calls, (std::vector<std::string>{"push " + Hex(items["idle"]) + " 803"}));
  EXPECT_EQ(N().idleState.oneShotFrames, 5);
  EXPECT_EQ(N().idleState.pendingAnimation[0], 0);
}

// Both heroes are 5 away at first, at (3, 4) and (-4, 3), and the second wins the tie. At (-4,
// 3.5) the second is about 5.3 away, so the first is nearer. With 0x800000 set in both masks the
// target handle is emptied, not left at the last choice.
TEST_F(NpcType09Test, TheNearestHeroIsChosenWithTiesToTheSecondAndNoneWhenBothAreDown) {
  npc = Build();
  Game(npc).position = {0.0f, 0.0f, 0.0f};
  Game(heroes[0]).position = {3.0f, 4.0f, 0.0f};
  Game(heroes[1]).position = {-4.0f, 3.0f, 0.0f};
  Call<Thiscall, void(uint32_t)>(kNpcType09ChooseNearestHeroAt, npc);
  EXPECT_EQ(Target(), heroes[1]);
  Game(heroes[1]).position = {-4.0f, 3.5f, 0.0f};
  Call<Thiscall, void(uint32_t)>(kNpcType09ChooseNearestHeroAt, npc);
  EXPECT_EQ(Target(), heroes[0]);
  Game(heroes[0]).stateMaskLow |= 0x800000;
  Game(heroes[1]).stateMaskLow |= 0x800000;
  Call<Thiscall, void(uint32_t)>(kNpcType09ChooseNearestHeroAt, npc);
  EXPECT_EQ(N().target, 0u);
}

// The decision step with the object at the origin, its target hero 0 and both heroes placed.
// One turning step: the direction is normalised, the target angle is Atan2Angle16 (y, x) of
// the unit vector, and the new heading goes through the heading setter; a model that asks for
// it turns at the turn-rate constant instead of the rate given.
TEST_F(NpcType09Test, TurningTowardsADirectionTakesAtan2OfYThenX) {
  npc = Build();
  struct Atan {
    float y, x;
  };
  struct Turn {
    int32_t current, target;
    float rate, minStep, maxStep;
  };
  std::vector<Atan> atans;
  std::vector<Turn> turns;
  std::vector<uint32_t> queried;
  uint8_t modelAsks = 0;
  // Vec3f::Normalize keeps what it is given; it normalises the vector in place and copies it
  // to the result.
  std::vector<Vec3f> normalised;
  // The input (3, 4, 12) has length 13, so the angle routine must see 4/13 and 3/13. The vector is
  // recorded before it is changed, which lets the test check what the routine passed in.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&](uint32_t v, uint32_t out) {
    const Vec3f d = memory::Ref<Vec3f>(v);
    normalised.push_back(d);
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    memory::Ref<Vec3f>(v) = {d.x / n, d.y / n, d.z / n};
    memory::Ref<Vec3f>(out) = memory::Ref<Vec3f>(v);
    return out;
  });
  // The fakes answer with unlike numbers: 0x1111 is the old heading, 0x3000 the target angle and
  // 0x2222 the result. A swapped argument or a result that never reaches the setter cannot pass.
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&](float y, float x) {
    atans.push_back({y, x});
    return 0x3000;
  });
  Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(
      0x39034, [&](int32_t current, int32_t target, float rate, float lo, float hi) {
        turns.push_back({current, target, rate, lo, hi});
        return 0x2222;
      });
  Fake<Thiscall, uint8_t(uint32_t)>(dispatch::TitleEntry(23, 0xFA2), [&](uint32_t m) {
    queried.push_back(m);
    return modelAsks;
  });
  // The records are emptied in each pass because the checks below allow one normalisation, one
  // angle, one model query and one turn per call.
  for (uint8_t asks : {uint8_t(0), uint8_t(1)}) {
    modelAsks = asks;
    atans.clear();
    turns.clear();
    queried.clear();
    normalised.clear();
    turned.clear();
    headings[npc] = 0x1111;
    Call<Thiscall, void(uint32_t, float, float, float, float)>(kNpcType09TurnTowardsDirectionAt, npc, 3.0f, 4.0f,
                                                               12.0f, 0.75f);
    ASSERT_EQ(normalised.size(), 1u);
    EXPECT_EQ(normalised[0].x, 3.0f);
    EXPECT_EQ(normalised[0].y, 4.0f);
    EXPECT_EQ(normalised[0].z, 12.0f);
    ASSERT_EQ(atans.size(), 1u);
    EXPECT_FLOAT_EQ(atans[0].y, 4.0f / 13.0f);
    EXPECT_FLOAT_EQ(atans[0].x, 3.0f / 13.0f);
    EXPECT_EQ(queried, std::vector<uint32_t>{npc + 628});  // the model member (AnimatedPartHolder)
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].current, 0x1111);
    EXPECT_EQ(turns[0].target, 0x3000);
    EXPECT_EQ(turns[0].rate, asks ? kN9TurnRate() : 0.75f);
    // Both step limits are passed as -1 whichever rate is used, so the model's answer changes the
    // rate alone.
    EXPECT_EQ(turns[0].minStep, -1.0f);
    EXPECT_EQ(turns[0].maxStep, -1.0f);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0].object, npc);
    EXPECT_EQ(turned[0].heading, 0x2222);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

// Decisions of an object at the origin. Setup first lets the machine take the constructor's
// standing request, since `Choose` decides nothing while a request is waiting. Hero 0 is the
// target, and hero 1 stays 5000 units away unless a test moves it.
class NpcType09ChoiceTest : public NpcType09Test {
 protected:
  void SetUp() override {
    NpcType09Test::SetUp();
    npc = Build();
    calls.clear();
    Fake<Thiscall, uint8_t(uint32_t)>(dispatch::TitleEntry(23, 0xFA2), [this](uint32_t m) {
      EXPECT_EQ(m, npc + 628);  // the model member
      return uint8_t(0);
    });
    NpcStateMachine::ApplyRequest(c, npc + offsetof(NpcType09, stateMachine));
    Game(npc).position = {0.0f, 0.0f, 0.0f};
    Game(heroes[1]).position = {5000.0f, 0.0f, 0.0f};
    SetTarget(npc + offsetof(NpcType09, target), heroes[0]);
    calls.clear();
  }
  // Places the target hero `d` units beyond the distance offset.
  void TargetAt(float d) { Game(heroes[0]).position = {d + kN9DistanceOffset(), 0.0f, 0.0f}; }
  uint8_t Choose() { return Call<Thiscall, uint8_t(uint32_t)>(kNpcType09ChooseActionAt, npc); }
  // Builds a list of n nodes linked through their first word, with the head stored in the guest's
  // list. No object is put in the nodes, as the choice depends on how many there are.
  void Minions(int n) {
    uint32_t head = 0;
    for (int i = 0; i < n; ++i) {
      const uint32_t node = Alloc(16);
      memory::Store32(node, head);
      head = node;
    }
    NpcType09MinionList.Set(head);
  }
  // The list head and the setting are guest globals, so they are put back to an empty list and to
  // 1 before the next test runs.
  void TearDown() override {
    NpcType09MinionList.Set(0);
    GameSettingIndex.Set(1);
    NpcType09Test::TearDown();
  }
};

// Each distance is tried exactly on its edge and one unit past it. With a radius of 50, the combo
// is refused at 50 and taken at 49. Where two draws are planted, 0.99 fails the summon gate and
// the next one picks the attack: 0.0 gives attack 1, 0.99 gives attack 2.
TEST_F(NpcType09ChoiceTest, DistancesAtTheirEdgesDoNotTrigger) {
  // Exactly at the radius: no close attack (the draw goes to the summon gate).
  TargetAt(float(radius));
  draws = {0.99, 0.0};
  EXPECT_EQ(Choose(), 0);
  EXPECT_EQ(N().attackState.requestedAttack, 1);
  // Just inside: the combo.
  N().pendingState = -1;
  TargetAt(float(radius) - 1.0f);
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(N().attackState.requestedAttack, 0);
  // Exactly at the far distance: no charge draw.
  N().pendingState = -1;
  TargetAt(kN9FarDistance());
  drawn = 0;
  draws = {0.99, 0.99};
  Choose();
  EXPECT_EQ(drawn, 2);  // summon gate and attack choice only
  EXPECT_EQ(N().attackState.requestedAttack, 2);
  // Beyond it: the charge.
  N().pendingState = -1;
  TargetAt(kN9FarDistance() + 1.0f);
  // Here the first draw belongs to the charge. It does not attack at once: state 3 is requested
  // with mode 1, and the attack state waits in `pendingState` as 4 until the walk has brought the
  // target near.
  draws = {0.0};
  calls.clear();
  EXPECT_EQ(Choose(), 0);
  EXPECT_EQ(N().attackState.requestedAttack, 3);
  EXPECT_EQ(N().stateMachine.requested, 3);
  EXPECT_EQ(N().approachState.mode, 1);
  EXPECT_EQ(N().pendingState, 4);
  EXPECT_EQ(Target(), heroes[0]);
  // The old goal is cleared before the target is set as the new one, so two goal calls are
  // expected for one decision.
  EXPECT_EQ(calls, (std::vector<std::string>{"goal object 0", "goal object " + Hex(heroes[0])}));
}

// An answer of 1 means that the pending state may be taken now, 0 that there is none or that it
// has to wait. The far distance is compared strictly: at exactly that distance attack 3 still
// waits, one unit closer it may go.
TEST_F(NpcType09ChoiceTest, APendingLungeWaitsWhileTheTargetIsFarAndApproachesIt) {
  const auto check = [this] { return Call<Thiscall, uint8_t(uint32_t)>(kNpcType09CheckPendingStateAt, npc); };
  EXPECT_EQ(check(), 0);  // nothing pending
  N().pendingState = 4;
  N().attackState.currentAttack = 0;
  Game(heroes[0]).position = {kN9FarDistance() * 3, 0.0f, 0.0f};
  EXPECT_EQ(check(), 1);  // only a lunge waits
  N().attackState.currentAttack = 3;
  // Placed by plain distance from the origin, without the offset that `TargetAt` adds.
  Game(heroes[0]).position = {kN9FarDistance(), 0.0f, 0.0f};
  calls.clear();
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(N().stateMachine.requested, kN9ApproachState);
  EXPECT_EQ(N().approachState.mode, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"goal object " + Hex(heroes[0])}));
  // While it approaches, the request is not repeated.
  N().stateMachine.current = kN9ApproachState;
  N().stateMachine.requested = kNoStateRequest;
  calls.clear();
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
  EXPECT_TRUE(calls.empty());
  Game(heroes[0]).position = {kN9FarDistance() - 1.0f, 0.0f, 0.0f};
  EXPECT_EQ(check(), 1);
  // The check only answers. `pendingState` stays 4 here, and it is the frame update that moves it
  // into the request and sets it back to -1.
  EXPECT_EQ(N().pendingState, 4);
}

// Hero 0 is exactly at the near distance and hero 1 one unit inside it. Two draws, the summon gate
// and the attack choice, show that crowding was not even tried. Once hero 0 is a unit inside as
// well, the first draw goes to the crowding attack, number 4.
TEST_F(NpcType09ChoiceTest, CrowdingNeedsBothHeroesStrictlyNear) {
  TargetAt(kN9NearDistance());
  Game(heroes[1]).position = {0.0f, kN9NearDistance() - 1.0f + kN9DistanceOffset(), 0.0f};
  drawn = 0;
  draws = {0.99, 0.99};
  Choose();
  EXPECT_EQ(drawn, 2);
  EXPECT_NE(N().attackState.requestedAttack, 4);
  N().pendingState = -1;
  TargetAt(kN9NearDistance() - 1.0f);
  draws = {0.0};
  Choose();
  EXPECT_EQ(N().attackState.requestedAttack, 4);
}

// At 10 units the target is well inside the radius of 50, so the combo would be next. Three things
// hold it back, tried one at a time: `holdDecisions`, a one-shot still playing, and a request not
// yet taken. A request for state 0 counts as well, so 0 must not be read as no request.
TEST_F(NpcType09ChoiceTest, NothingIsDecidedWhileBusy) {
  TargetAt(10.0f);
  N().holdDecisions = 1;
  EXPECT_EQ(Choose(), 0);
  N().holdDecisions = 0;
  N().idleState.oneShotFrames = 1;
  EXPECT_EQ(Choose(), 0);
  N().idleState.oneShotFrames = 0;
  N().stateMachine.requested = 0;
  EXPECT_EQ(Choose(), 0);
  EXPECT_TRUE(calls.empty());
}

// The setting is clamped to 0..4 before it indexes the limit table: -7 reads entry 0, and 5 or
// 1000000 read entry 4. For each limit, one minion fewer still allows a summon and the full number
// does not.
TEST_F(NpcType09ChoiceTest, ASettingOutsideTheLimitTableReadsItsNearestEntry) {
  // Phase 2 with the first circle standing: a summon only below the limit.
  TargetAt(kN9NearDistance() * 2);
  N().phase = 2;
  // The handle needs nothing more than a live object, so hero 1 serves as the standing circle.
  SetTarget(npc + offsetof(NpcType09, summonedA), heroes[1]);
  for (int32_t setting : {-7, 0, 1, 4, 5, 1000000}) {
    const int32_t limit = setting <= 0 ? kN9MinionLimit0() : setting >= 4 ? kN9MinionLimit4() : kN9MinionLimit1();
    GameSettingIndex.Set(setting);
    for (int32_t minions : {limit - 1, limit}) {
      Minions(minions);
      N().pendingState = -1;
      N().stateMachine.requested = kNoStateRequest;
      drawn = 0;
      draws = {0.0, 0.0};
      Choose();
      const bool summoned = N().stateMachine.requested == kN9SummonState;
      EXPECT_EQ(summoned, minions < limit) << setting << " " << minions;
      // Below the limit the mode follows the minion count: more than limit - 3 gives mode 3.
      if (summoned) EXPECT_EQ(N().summonState.mode, 3) << setting;
    }
  }
}

// In phase 2 with no circle standing, the second draw splits three ways: 0.0 gives mode 3, a draw
// equal to kN9ChanceModeA already gives 2, so that chance is compared strictly, and 0.99 gives 1.
// With `summonedB` standing, mode 1 drops out, and the same 0.99 gives 2.
TEST_F(NpcType09ChoiceTest, SummonModesFollowThePhaseAndTheCircles) {
  TargetAt(kN9NearDistance() * 2);
  struct Case {
    int32_t phase;
    bool a, b;
    double r;
    int32_t mode;
  };
  const Case cases[] = {{0, false, false, 0.99, 3}, {1, false, false, 0.99, 2},
                        {2, false, false, 0.0, 3},  {2, false, false, double(kN9ChanceModeA()), 2},
                        {2, false, false, 0.99, 1}, {2, false, true, 0.0, 3},
                        {2, false, true, 0.32, 3}, {2, false, true, 0.99, 2}};
  // No minions are planted here, so the limit does not get in the way. The first draw of 0.0 opens
  // the summon gate and the second, `r`, picks the mode.
  GameSettingIndex.Set(4);
  for (const Case& k : cases) {
    N().phase = k.phase;
    SetTarget(npc + offsetof(NpcType09, summonedA), k.a ? heroes[1] : 0);
    SetTarget(npc + offsetof(NpcType09, summonedB), k.b ? heroes[1] : 0);
    N().pendingState = -1;
    N().stateMachine.requested = kNoStateRequest;
    draws = {0.0, k.r};
    Choose();
    EXPECT_EQ(N().stateMachine.requested, kN9SummonState) << k.phase << " " << k.r;
    EXPECT_EQ(N().summonState.mode, k.mode) << k.phase << " " << k.b << " " << k.r;
  }
}

// The approach state over a route fake that walks while `walking` is set.
class NpcType09ApproachTest : public NpcType09Test {
 protected:
  // The approach code runs on a built record while the route, the root motion and the move are
  // faked. Root motion is zero, so an update does not change the position and counts as stuck,
  // which the tests below make use of.
  void SetUp() override {
    NpcType09Test::SetUp();
    npc = Build();
    calls.clear();
    Fake<Thiscall, uint8_t(uint32_t)>(dispatch::TitleEntry(23, 0xFA2), [this](uint32_t m) {
      EXPECT_EQ(m, npc + 628);  // the model member
      return uint8_t(0);
    });
    // The model's steering part (model + 292) and animated part (model + 8).
    const uint32_t route = npc + 628 + 292, part = npc + 628 + 8;
    Fake<Thiscall, uint32_t(uint32_t)>(0x105708, [this, route](uint32_t r) {
      EXPECT_EQ(r, route);
      return walking ? 1u : 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10572E, [route](uint32_t r, uint32_t out) {
      EXPECT_EQ(r, route);
      memory::Ref<Vec3f>(out) = {100.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t)>(0x1056B6, [this, route](uint32_t r) {
      EXPECT_EQ(r, route);
      Log("route reset");
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1042FC, [this, part](uint32_t p, uint32_t out, uint32_t angle) {
      EXPECT_EQ(p, part);
      EXPECT_EQ(angle, headings[npc]);
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 0.0f};
      return out;
    });
    // Reports the object in `bump` as the one run into. The output pointer may be null; where it
    // is given it must already hold 0, so that a move without a hit cannot leave an old object
    // behind.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t hit, uint32_t quiet) {
          EXPECT_EQ(o, npc);
          EXPECT_EQ(ignore | narrow | quiet, 0u);
          if (hit != 0) EXPECT_EQ(memory::Load32(hit), 0u);  // set to null first
          if (hit != 0) memory::Store32(hit, bump);
          return 0u;
        });
    Fake<Thiscall, uint8_t(uint32_t)>(dispatch::TitleEntry(23, 0xFA2), [this](uint32_t m) {
      EXPECT_EQ(m, npc + 628);  // the model member
      return uint8_t(0);
    });
    render = MakeObject({});
    SetSlot(render, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t r) {
      EXPECT_EQ(r, render);
      return 0.0;
    }));
    // The record gets its own copy of the table, so slot 38 can be changed to hand out `render`
    // without touching the table that NpcType09 objects share.
    const uint32_t table = Alloc(4 * 48);
    for (uint32_t s = 0; s < 44; ++s) memory::Store32(table + 4 * s, memory::Load32(NpcType09Vtable() + 4 * s));
    memory::Store32(table + 4 * 38, Returns(render));
    memory::Store32(npc, table);
    // The current state is set by hand and its `Enter` is called directly, so no switch through
    // the state machine takes place and no other state's `Exit` runs.
    N().stateMachine.current = kN9ApproachState;
    approach = npc + offsetof(NpcType09, approachState);
    Call<Thiscall, void(uint32_t)>(kNpcType09ApproachEnterAt, approach);
  }
  void Update() { Call<Thiscall, void(uint32_t)>(kNpcType09ApproachUpdateAt, approach); }

  bool walking = true;
  uint32_t bump = 0, render = 0, approach = 0;
};

// The count starts at 0 in `Enter` and rises once per update without movement. Up to 59 nothing
// else may happen; the route is reset in the same update that asks for the attack state, not
// before.
TEST_F(NpcType09ApproachTest, FiftyNineStuckUpdatesContinueAndTheSixtiethEndsInTheBeam) {
  N().stateMachine.requested = kNoStateRequest;
  for (int i = 0; i < 59; ++i) Update();
  EXPECT_EQ(N().approachState.stuckFrames, 59);
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
  EXPECT_EQ(Count("route reset"), 0u);
  Update();
  EXPECT_EQ(N().stateMachine.requested, kN9AttackState);
  EXPECT_EQ(N().attackState.requestedAttack, 1);
  EXPECT_EQ(Count("route reset"), 1u);
}

// In the object run into, bit 0x2 of the high mask is what counts; 0x1 alone is passed over. The
// last part joins a stopped route with the sixtieth stuck update: the counter still rises to 60,
// but the request left standing is 0 and not the attack.
TEST_F(NpcType09ApproachTest, ABumpIntoAMarkedObjectStartsTheBeamAndAStoppedRouteEndsTheWalk) {
  N().stateMachine.requested = kNoStateRequest;
  bump = MakeObject({});
  Game(bump).stateMaskHigh = 0x1;
  Update();
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
  Game(bump).stateMaskHigh = 0x2;
  Update();
  EXPECT_EQ(N().stateMachine.requested, kN9AttackState);
  EXPECT_EQ(N().attackState.requestedAttack, 1);
  // Both in one update: the stopped route's idle request wins.
  walking = false;
  N().stateMachine.requested = kNoStateRequest;
  N().approachState.stuckFrames = 59;
  Update();
  EXPECT_EQ(N().stateMachine.requested, 0);
  EXPECT_EQ(N().approachState.stuckFrames, 60);
}

// The table has entries 0 to 4, so 5 is the first past its end, while -1 and the largest int cover
// the far sides. `Enter` stores the number and asks for idle. The state can still be updated, left
// and drawn before idle is entered, so each of those calls has to keep clear of the table as well.
TEST_F(NpcType09Test, AnAttackOutsideTheTableRequestsIdleAndTheStateThenDoesNothing) {
  npc = Build();
  const uint32_t state = npc + offsetof(NpcType09, attackState);
  for (int32_t attack : {-1, 5, 0x7FFFFFFF}) {
    N().attackState.requestedAttack = attack;
    N().stateMachine.requested = kNoStateRequest;
    // Planted as 1 to show that `Exit` leaves it alone for such a number, as no attack was started
    // that could have set it.
    N().noTurn = 1;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType09AttackStateEnterAt, state);
    EXPECT_EQ(N().attackState.currentAttack, attack);
    EXPECT_EQ(N().stateMachine.requested, 0);
    N().stateMachine.requested = kNoStateRequest;
    Call<Thiscall, void(uint32_t)>(kNpcType09AttackStateUpdateAt, state);
    Call<Thiscall, void(uint32_t)>(kNpcType09AttackStateExitAt, state);
    Call<Thiscall, void(uint32_t)>(kNpcType09AttackStateDrawAt, state);
    EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
    EXPECT_EQ(N().noTurn, 1);
    EXPECT_TRUE(calls.empty());
  }
}

// The window opens when the first marker fires and shuts at the second, which is added only at the
// opening. The ray is cast and both objects on it are hurt in the opening update and again in the
// next, so the total damage depends on how long an object stays on the ray.
TEST_F(NpcType09Test, TheSweepHurtsEveryObjectOnItsRayInEveryFrameOfItsWindow) {
  npc = Build();
  std::vector<uint32_t> markers;
  std::vector<float> times;
  Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [&](uint32_t, float t, int32_t kind) {
    EXPECT_EQ(kind, 3);
    times.push_back(t);
    markers.push_back(0x700 + uint32_t(markers.size()));
    return markers.back();
  });
  uint32_t fired = 0;
  // Only the marker equal to `fired` reads as fired, so naming the second marker makes the first
  // quiet again.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x15473, [&](uint32_t, uint32_t, uint32_t marker, uint32_t) { return marker == fired ? 0u : 1u; });
  const uint32_t a = MakeObject({}), b = MakeObject({});
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t,
                   uint32_t, uint32_t)>(
      0xE3573, [&](float, float, float, uint32_t, float length, float width, uint32_t low, uint32_t high, uint32_t list,
                   uint32_t, float, uint32_t, uint32_t, uint32_t) {
        EXPECT_EQ(length, kN9SweepLength());
        EXPECT_EQ(width, kN9SweepWidth());
        EXPECT_EQ(low, 0u);
        EXPECT_EQ(high, 8u);
        // Search results are a linked list with the next node at +0 and the object at +12. Two
        // nodes are used so that a walk which stops after the first object is noticed, and the
        // order of the damage lines follows the list.
        const uint32_t second = Alloc(16), first = Alloc(16);
        memory::Store32(first, second);
        memory::Store32(first + 12, a);
        memory::Store32(second + 12, b);
        memory::Store32(list, first);
        Log("ray");
      });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [](uint32_t h) { memory::Store32(h, 0); });
  Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) { Log("exclude " + Hex(memory::Load32(mask)) + " " + Hex(memory::Load32(mask + 4))); });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t from, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                      uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        EXPECT_EQ(lo, kN9SweepDamage());
        EXPECT_EQ(hi, kN9SweepDamage());
        Log("damage " + Hex(t) + " " + Hex(from) + " " + Hex(kind));
      });
  const uint32_t sweep = npc + offsetof(NpcType09, attackState) + offsetof(NpcType09AttackState, sweepAttack);
  // Tick 100 and a length of 30 put the end at 130, where the last update below returns 0.
  SetTick(100);
  length = 30.0f;
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09SweepEnterAt, sweep, npc);
  EXPECT_EQ(N().noTurn, 1);
  EXPECT_EQ(times, (std::vector<float>{kN9SweepOnTime()}));
  const auto update = [&] { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09SweepUpdateAt, sweep, npc); };
  calls.clear();
  EXPECT_EQ(update(), 1);
  EXPECT_TRUE(calls.empty());  // the window is not open yet
  fired = markers[0];
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(times, (std::vector<float>{kN9SweepOnTime(), kN9SweepOffTime()}));
  const std::vector<std::string> frame = {"ray", "damage " + Hex(a) + " " + Hex(npc) + " 10000021",
                                          "damage " + Hex(b) + " " + Hex(npc) + " 10000021"};
  EXPECT_EQ(calls, frame);
  calls.clear();
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(calls, frame);
  // Closing and ending fall into the same update here. The window is shut before the ray would be
  // cast, so the log stays empty.
  fired = markers[1];
  calls.clear();
  SetTick(130);
  EXPECT_EQ(update(), 0);
  EXPECT_TRUE(calls.empty());
}

// Launching depends on the tick itself and not on the time since the window opened: from 601 to
// 613 only 606 and 612 divide by 6, so two shots are made, however the window was timed.
TEST_F(NpcType09Test, TheBurstLaunchesOnlyOnMultiplesOfSixWhileItsWindowIsOpen) {
  npc = Build();
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [](uint32_t m, uint32_t, int32_t node) {
    EXPECT_EQ(node, 16);
    // The elements are numbered 1 to 12, which makes their use plain in the shot's log line: it
    // starts at the last row, 10 11 12, and flies along the second row, 4 5 6.
    for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, float(i + 1));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return AllocFilled(size); });
  std::vector<std::string> shots;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
      0xE6E4B, [&](uint32_t s, uint32_t owner, float x, float y, float z, float dx, float dy, float dz, int32_t kind,
                   uint32_t name) {
        shots.push_back(Hex(owner) + " " + std::to_string(int(x)) + std::to_string(int(y)) + std::to_string(int(z)) +
                        " " + std::to_string(int(dx)) + std::to_string(int(dy)) + std::to_string(int(dz)) + " " +
                        std::to_string(kind) + " " + memory::ReadGuestCString(name, 63));
        return s;
      });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [this](uint32_t, uint32_t w) { Log("linked " + std::to_string(w)); });
  const uint32_t burst = npc + offsetof(NpcType09, attackState) + offsetof(NpcType09AttackState, burstAttack);
  // `Enter` is not called, so the open window is set by hand. With `marker` 0 there is no closing
  // marker to wait for, and the end tick of 1000 lies beyond the loop, so the updates must return
  // 1.
  memory::Ref<NpcType09BurstAttack>(burst).bursting = 1;
  memory::Ref<NpcType09BurstAttack>(burst).marker = 0;
  memory::Ref<NpcType09Attack>(burst).endTick = 1000;
  int launched = 0;
  for (int32_t t = 601; t <= 613; ++t) {
    SetTick(t);
    shots.clear();
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09BurstUpdateAt, burst, npc)), 1);
    EXPECT_EQ(shots.size(), t % 6 == 0 ? 1u : 0u) << t;
    launched += int(shots.size());
    if (!shots.empty()) {
      EXPECT_EQ(shots[0], Hex(npc) + " 101112 456 58 npc09_burst_shot");
    }
  }
  EXPECT_EQ(launched, 2);
  EXPECT_EQ(Count("linked " + std::to_string(kN9BurstLinkedWord())), 2u);
}

// The attacks over a built NpcType09: the search ahead finds `found` (or nothing), markers are
// numbered as they are added and fire when named, and damage, sounds, moves, particles and
// lines are logged with all their arguments.
class NpcType09AttackTest : public NpcType09Test {
 protected:
  // Several fakes of the base fixture are replaced by ones that log names and numbers in full.
  // This is done after the record has been built, and the log is emptied, so the constructor's
  // calls do not appear in the tests.
  void SetUp() override {
    NpcType09Test::SetUp();
    npc = Build();
    calls.clear();
    Fake<Thiscall, uint8_t(uint32_t)>(dispatch::TitleEntry(23, 0xFA2), [this](uint32_t m) {
      EXPECT_EQ(m, npc + 628);  // the model member
      return uint8_t(0);
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      Log("exclude " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { Log("restore"); });
    // Writes a list of one node holding `found`, or leaves the list alone when `found` is 0. The
    // length and width go to `searches` and not to `calls`, so the order of calls can be compared
    // without them.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(
        0xE5AB8, [this](float, float, float, uint32_t, float length, float width, uint32_t, uint32_t, uint32_t list,
                        uint32_t, float, uint32_t) {
          searches.push_back(std::to_string(int(length)) + " " + std::to_string(int(width)));
          if (found == 0) return;
          const uint32_t node = Alloc(16);
          memory::Store32(node + 12, found);
          memory::Store32(list, node);
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t h) {
      memory::Store32(h, 0);
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t item, float t, int32_t kind) {
      EXPECT_EQ(kind, 3);
      markers.push_back(0x700 + uint32_t(markers.size()));
      Log("marker " + Name(item) + " " + Num(t));
      return markers.back();
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t, uint32_t, uint32_t marker, uint32_t consume) {
          EXPECT_EQ(consume, 1u);
          return marker == fired ? 0u : 1u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t, uint32_t item, float in, float out, uint32_t f) {
          Log("play " + Name(item) + " " + Num(in) + " " + Num(out) + " " + Hex(f));
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t from, float lo, float hi, uint32_t kind, uint32_t a, uint32_t b,
                        uint32_t cc, uint32_t d) {
          Log("damage " + Hex(t) + " " + Hex(from) + " " + Num(lo) + " " + Num(hi) + " " + Hex(kind) + " " +
              Hex(a | b | cc | d));
        });
    // Sound handles run up from 0x51, so the second sound started in a test is 0x52. `hold` prints
    // the handle in hex and `stop` in decimal, where the same handle reads 82.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float v) {
      Log("sound " + Name(item) + " " + Hex(emitter) + " " + Num(v));
      return int32_t(0x51 + sounds++);
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + Hex(uint32_t(h))); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    // Planted draws come first, then 0.75. The particle speeds expected by the beam tests rest on
    // this fallback value.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      const float r = randoms.empty() ? 0.75f : randoms.front();
      if (!randoms.empty()) randoms.erase(randoms.begin());
      return r;
    });
    target = MakeObject({}, 1900);
    // Bit 0x100000 is left out, so the beam does not treat this target as a hero until a test
    // changes the mask.
    Game(target).stateMaskLow = 0x10;
    SetTick(1000);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4944, 2.0f);
  }
  // Turns an item number back into the name it was asked for by, so expected lines can be written
  // with names. A number that no name was given is printed in hex and so stands out in a failure.
  std::string Name(uint32_t item) {
    for (const auto& [n, i] : items)
      if (i == item) return n;
    return Hex(item);
  }
  // `%g` keeps the numbers short: 10.0 prints as 10 and 0.2f as 0.2. Expected lines have to be
  // written in that form.
  static std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  // The attacks live inside the attack state, so an address is the record, plus the state's
  // offset, plus the attack's own offset in it.
  uint32_t Attack(size_t offset) { return npc + offsetof(NpcType09, attackState) + uint32_t(offset); }
  // The calls made since the last look, the heading records included.
  std::vector<std::string> Take() {
    std::vector<std::string> out = calls;
    calls.clear();
    return out;
  }

  void Place(uint32_t o, float x, float y, float z) { Game(o).position = {x, y, z}; }
  // Counts the lines with this beginning and leaves the log as it is, unlike `Take`.
  size_t Prefixed(const std::string& p) const {
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& k) { return k.rfind(p, 0) == 0; }));
  }

  std::vector<std::string> searches;
  std::vector<uint32_t> markers;
  int sounds = 0;
  std::vector<float> randoms;
  uint32_t found = 0, fired = 0, target = 0;
};

// The combo strikes at its three marker times: light, light, then heavy, each only when the
// target is strictly inside the reach (planar squared distance) as its marker fires.
TEST_F(NpcType09AttackTest, TheComboStrikesTwiceLightlyThenHeavilyWhileTheTargetIsInReach) {
  const uint32_t combo = Attack(offsetof(NpcType09AttackState, comboAttack));
  const auto update = [&] { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09ComboUpdateAt, combo, npc); };
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09ComboEnterAt, combo, npc);
  // One marker is added at a time: 0.4 on entry, 0.9 when the first has fired, 1.5 when the second
  // has. A strike that were skipped together with its marker would therefore end the chain.
  EXPECT_EQ(Take(), (std::vector<std::string>{"play attack_combo 0.2 0.2 800", "marker attack_combo 0.4"}));
  EXPECT_EQ(memory::Ref<NpcType09Attack>(combo).endTick, 1090);
  EXPECT_EQ(memory::Ref<NpcType09ComboAttack>(combo).hitIndex, 1);
  found = target;
  // The height of 500 plays no part, since x and y alone are measured.
  Place(target, 1.0f + 60.0f, 2.0f + 80.0f, 500.0f);  // 100 away in the plane: 10000 < 14400
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"exclude 800200 20", "restore"}));
  EXPECT_EQ(searches, (std::vector<std::string>{"200 6000"}));
  fired = markers[0];
  EXPECT_EQ(update(), 1);
  const std::string light = "damage " + Hex(target) + " " + Hex(npc) + " 10 10 4000001 0";
  EXPECT_EQ(Take(), (std::vector<std::string>{"exclude 800200 20", "restore", light, "marker attack_combo 0.9"}));
  found = 0;  // the search finds nothing: the last target is kept
  fired = markers[1];
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"exclude 800200 20", "restore", light, "marker attack_combo 1.5"}));
  // 0.25 + 14161 = 14161.25 is still under 14400, the square of the reach of 120, so the last
  // strike lands.
  Place(target, 1.0f - 0.5f, 2.0f + 119.0f, 3.0f);
  fired = markers[2];
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"exclude 800200 20", "restore",
                                              "damage " + Hex(target) + " " + Hex(npc) + " 25 25 40000001 0"}));
  EXPECT_EQ(memory::Ref<NpcType09ComboAttack>(combo).marker, 0u);
  // After the third strike no marker is left. The attack then just waits for its end tick: no more
  // damage, and 0 returned at 1090.
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(Prefixed("damage"), 0u);
  SetTick(1090);
  EXPECT_EQ(update(), 0);
  // again, with the target exactly at the reach (120 away) when the first marker fires: that
  // hit is missed, the next one lands, still light
  SetTick(2000);
  // Emptied so that numbering starts at 0x700 again. `fired` still names the third marker of the
  // first run, 0x702, which the new first marker does not match.
  markers.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09ComboEnterAt, combo, npc);
  found = target;
  // 72 and 96 give 5184 + 9216 = 14400, exactly the square of 120, so the strike misses, but the
  // next marker is added all the same. With 95 the sum is 14209 and the second strike lands.
  Place(target, 1.0f + 72.0f, 2.0f - 96.0f, 3.0f);
  fired = markers[0];
  Take();
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"exclude 800200 20", "restore", "marker attack_combo 0.9"}));
  Place(target, 1.0f + 72.0f, 2.0f - 95.0f, 3.0f);
  fired = markers[1];
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"exclude 800200 20", "restore", light, "marker attack_combo 1.5"}));
}

// The lunge moves by the animation's root motion every frame, strikes once at its marker and,
// when that struck, plays its follow-up once before it ends.
TEST_F(NpcType09AttackTest, TheLungeMovesEveryFrameAndFollowsUpOnlyAfterAHit) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1042FC, [this](uint32_t, uint32_t out, uint32_t angle) {
    memory::Ref<Vec3f>(out) = {4.0f, -5.0f, 6.0f};
    Log("root " + Hex(angle));
    return out;
  });
  // The last four arguments must be 0; ORed together they print as one digit, and any of them
  // being set changes the line.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
        const Vec3f v = memory::Ref<Vec3f>(d);
        Log("move " + Hex(o) + " " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + " " + Hex(a | b | cc | e));
        return 0u;
      });
  const uint32_t lunge = Attack(offsetof(NpcType09AttackState, lungeAttack));
  const auto update = [&] { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09LungeUpdateAt, lunge, npc); };
  // First the target is 30 units away, which is a hit, then 200 away, which is a miss. Both runs
  // start at tick 1000 and reach the end tick 1090, so the hit alone explains the difference at
  // the end.
  for (bool inReach : {true, false}) {
    SCOPED_TRACE(inReach);
    markers.clear();
    SetTick(1000);
    headings[npc] = 0x2468;
    Take();
    Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09LungeEnterAt, lunge, npc);
    EXPECT_EQ(Take(), (std::vector<std::string>{"play attack_lunge 0.2 0.2 800", "marker attack_lunge 1"}));
    found = target;
    Place(target, 1.0f + (inReach ? 30.0f : 200.0f), 2.0f, 3.0f);
    fired = markers[0];
    headings[npc] = 0x2468;
    EXPECT_EQ(update(), 1);
    std::vector<std::string> want = {"exclude 800200 20", "restore"};
    if (inReach) want.push_back("damage " + Hex(target) + " " + Hex(npc) + " 25 25 40000001 0");
    std::vector<std::string> got = Take();
    ASSERT_GE(got.size(), 2u);
    // The last two calls are the root motion and the move, so the part before them is compared on
    // its own. The strike comes before the movement of the same update and is judged from the old
    // position.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end() - 2), want);
    EXPECT_EQ(got[got.size() - 1], "move " + Hex(npc) + " 4 -5 6 0");
    EXPECT_EQ(memory::Ref<NpcType09LungeAttack>(lunge).marker, 0u);
    SetTick(1090);
    fired = 0;
    EXPECT_EQ(update(), inReach ? 1 : 0);
    got = Take();
    // After a hit, the update at the end tick starts the follow-up as its last call and returns 1,
    // with a new end at 1090 + 90 = 1180. After a miss the same update returns 0 and its last call
    // is the move.
    EXPECT_EQ(got.back(), inReach ? "play attack_lunge_end 0.25 0.25 800" : "move " + Hex(npc) + " 4 -5 6 0");
    if (inReach) {
      EXPECT_EQ(memory::Ref<NpcType09Attack>(lunge).endTick, 1180);
      SetTick(1180);
      EXPECT_EQ(update(), 0);  // the follow-up plays once
    }
  }
}

// The beam: the alternative animation only for a hero target whose variant byte is set; its
// window opens with the start and loop sounds and a notice to the active players, and closes
// with the end sound; Exit stops the loop.
TEST_F(NpcType09AttackTest, TheBeamWindowOpensAndClosesWithItsSoundsAndNotices) {
  const uint32_t beam = Attack(offsetof(NpcType09AttackState, beamAttack));
  // The low mask 0x100010 together with a set byte at +978 gives the alternative animation; either
  // one without the other gives the normal one. The opening marker moves with the animation, to
  // 1.2 from 1.
  struct Case {
    uint32_t low;
    uint8_t variant;
    bool alt;
  } cases[] = {{0x100010, 1, true}, {0x100010, 0, false}, {0x10, 1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.low);
    Game(target).stateMaskLow = k.low;
    memory::Store8(target + 978, k.variant);
    found = target;
    N().noTurn = 0;
    // The beam looks for its target already in `Enter`, because the choice of animation depends on
    // it. The low word of its search mask is 820200, where the combo and the lunge use 800200.
    Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09BeamEnterAt, beam, npc);
    const std::string name = k.alt ? "attack_beam_low" : "attack_beam";
    EXPECT_EQ(Take(), (std::vector<std::string>{"exclude 820200 20", "restore", "play " + name + " 0.2 0.3 800",
                                                "marker " + name + (k.alt ? " 1.2" : " 1")}));
    EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).altAnimation, k.alt ? 1 : 0);
    EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamOn, 0);
    EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamSound, -1);
    EXPECT_EQ(N().noTurn, 1);
  }
  // open: only the active player of the two is told
  const uint32_t sessions[2] = {MakeObject({}), MakeObject({})};
  for (uint32_t i = 0; i < 2; ++i) {
    memory::Store32(kPlayerSessionWord + kPlayerSlotStride * i, sessions[i]);
    SetSlot(sessions[i], 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this, i, sessions](uint32_t s, uint32_t v) {
      EXPECT_EQ(s, sessions[i]);
      Log("notice " + std::to_string(i) + " " + std::to_string(v));
    }));
  }
  // Only slot 1 is active, so `notice 0` must be absent although slot 0 has a session as well.
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [](int32_t p) { return p == 1; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [](uint32_t m, uint32_t, int32_t) { return m; });
  Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t,
                     uint32_t, uint32_t, uint32_t)>(
      0x7B025, [](uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t,
                  uint32_t, uint32_t, uint32_t) { return 1.0; });
  // The beam's particles answer quietly here (their test follows); they are the beam's own group.
  const auto inBeam = [beam](uint32_t g) { return g >= beam && g < beam + sizeof(NpcType09BeamAttack); };
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [](uint32_t p, float) {
    EXPECT_NE(p, 0u);
    return 0u;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) { return out; });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [inBeam](uint32_t g, uint32_t, uint32_t) { EXPECT_TRUE(inBeam(g)); });
  Fake<Thiscall, void(uint32_t)>(0x22DB7, [inBeam](uint32_t g) { EXPECT_TRUE(inBeam(g)); });
  Fake<Cdecl, void(uint32_t)>(0x5E534, [](uint32_t h) { EXPECT_NE(h, 0u); });
  Fake<Cdecl, uint32_t(uint32_t)>(0xF7922, [](uint32_t out) { return out; });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [](uint32_t def, uint32_t, uint32_t, float age) {
    EXPECT_NE(def, 0u);
    EXPECT_EQ(age, 0.0f);
  });
  fired = markers.back();
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09BeamUpdateAt, beam, npc);
  std::vector<std::string> got = Take();
  // The start sound gets handle 0x51 and the loop 0x52. The loop is the one that is held and kept
  // in `beamSound`, as it has to be stopped later. The last case above was a normal beam, so the
  // closing marker is set on `attack_beam`.
  EXPECT_EQ(got, (std::vector<std::string>{"sound npc09_charge " + Hex(npc) + " 1",
                                           "sound npc09_beam_loop " + Hex(npc) + " 1", "hold 52",
                                           "marker attack_beam 3", "notice 1 1"}));
  EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamOn, 1);
  EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamSound, 0x52);
  // close
  fired = markers.back();
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09BeamUpdateAt, beam, npc);
  // 82 is 0x52, the loop's handle. The loop is stopped before the end sound starts, and once the
  // window is shut the target search runs again in the same update; it did not run in the opening
  // one.
  EXPECT_EQ(Take(), (std::vector<std::string>{"stop 82", "sound npc09_beam_end " + Hex(npc) + " 1", "exclude 820200 20",
                                              "restore"}));
  EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamOn, 0);
  EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamSound, -1);
  // Planted as if the attack were cut short with its loop still running: `Exit` has to stop it and
  // put the handle back to -1, so that a second stop does not follow. 0x61 prints as 97.
  memory::Ref<NpcType09BeamAttack>(beam).beamSound = 0x61;
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09BeamExitAt, beam, npc);
  EXPECT_EQ(Take(), (std::vector<std::string>{"stop 97"}));
  EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamSound, -1);
  // The session words are guest globals, so the slots are emptied before the test ends.
  for (uint32_t i = 0; i < 2; ++i) memory::Store32(kPlayerSessionWord + kPlayerSlotStride * i, 0);
}

// A knock back plays its animation by mode and moves by the root motion every update until
// its end tick asks for idle; death plays its animation and marks every minion.
TEST_F(NpcType09AttackTest, KnockBacksMoveUntilTheirEndAndDeathMarksTheMinions) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1042FC, [this](uint32_t, uint32_t out, uint32_t angle) {
    memory::Ref<Vec3f>(out) = {-2.0f, 3.0f, 0.25f};
    Log("root " + Hex(angle));
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
        const Vec3f v = memory::Ref<Vec3f>(d);
        Log("move " + Hex(o) + " " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + " " + Hex(a | b | cc | e));
        return 0u;
      });
  const uint32_t displace = npc + offsetof(NpcType09, displaceState);
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    memory::Ref<NpcType09DisplaceState>(displace).mode = mode;
    SetTick(1000);
    Take();
    Call<Thiscall, void(uint32_t)>(kNpcType09DisplaceEnterAt, displace);
    EXPECT_EQ(Take(), std::vector<std::string>{std::string("play ") + (mode == 0 ? "displace_a" : "displace_b") +
                                               " 0.2 0.2 800"});
    EXPECT_EQ(memory::Ref<NpcType09DisplaceState>(displace).endTick, 1090);
    headings[npc] = 0x4321;
    // The update at the end tick still moves: the request for 0 comes along with that move and not
    // in place of it. One tick earlier there is no request.
    for (int32_t t : {1089, 1090}) {
      N().stateMachine.requested = kNoStateRequest;
      SetTick(t);
      Call<Thiscall, void(uint32_t)>(kNpcType09DisplaceUpdateAt, displace);
      EXPECT_EQ(Take(), (std::vector<std::string>{"root 4321", "move " + Hex(npc) + " -2 3 0.25 0"}));
      EXPECT_EQ(N().stateMachine.requested, t < 1090 ? kNoStateRequest : 0);
    }
  }
  std::vector<std::string> marked;
  Fake<Cdecl, bool(uint32_t, uint8_t)>(0x34C26, [&](uint32_t o, uint8_t m) {
    marked.push_back(Hex(o) + " " + std::to_string(m));
    return true;
  });
  const uint32_t a = MakeObject({}), b = MakeObject({});
  // Two minions linked through +0, with the object at +12, so the marks must come as a and then b,
  // and the walk must stop at the zero link.
  const uint32_t second = Alloc(16), first = Alloc(16);
  memory::Store32(first, second);
  memory::Store32(first + 12, a);
  memory::Store32(second + 12, b);
  NpcType09MinionList = first;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType09DeathEnterAt, npc + offsetof(NpcType09, deathState));
  ASSERT_EQ(items.count("death"), 1u);
  EXPECT_EQ(calls, std::vector<std::string>{"push " + Hex(items.at("death")) + " 6"});
  EXPECT_EQ(marked, (std::vector<std::string>{Hex(a) + " 1", Hex(b) + " 1"}));
  // The fixture's own teardown clears just the player slots, so the test empties the list itself.
  NpcType09MinionList = 0;
}

// One frame of an open beam from node 16 (second row (0.36, 0.48, 0.8), at (100, 200, 300)):
// what it hurts by the struck object's side bits, where it stops, how far it is drawn and the
// particles along it.
class NpcType09BeamFrameTest : public NpcType09AttackTest {
 protected:
  // Starts from a beam that is already open: `beamOn` is 1, no marker is waiting, and the end tick
  // is 2000 against a tick of 1000. A frame therefore runs the open beam alone, without opening or
  // closing sounds.
  void SetUp() override {
    NpcType09AttackTest::SetUp();
    beam = Attack(offsetof(NpcType09AttackState, beamAttack));
    memory::Ref<NpcType09BeamAttack>(beam).beamOn = 1;
    memory::Ref<NpcType09BeamAttack>(beam).marker = 0;
    memory::Ref<NpcType09Attack>(beam).endTick = 2000;
    memory::Store32(0x2AFD54, 0x1E7E1);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [this](uint32_t m, uint32_t o, int32_t node) {
      EXPECT_EQ(o, npc);
      EXPECT_EQ(node, 16);
      // The second row is a unit vector, 0.1296 + 0.2304 + 0.64 = 1, so a beam of 1200 units is
      // (432, 576, 960), the numbers seen in the `collide` line.
      const float rows[12] = {1, 0, 0, 0.36f, 0.48f, 0.8f, 0, 0, 1, 100, 200, 300};
      for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, rows[i]);
      return m;
    });
    // Gives the struck object through `out`, 0 for none, and returns the part of the way that is
    // free, 0.5 unless a test changes it.
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t,
                       int32_t, uint32_t, uint32_t, uint32_t)>(
        0x7B025, [this](uint32_t level, float x, float y, float z, float mx, float my, float mz, float most,
                        uint32_t ignore, uint32_t out, uint32_t samples, int32_t include, uint32_t floor,
                        uint32_t normal, uint32_t mode) {
          Log("collide " + Hex(level) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(mx) + " " + Num(my) +
              " " + Num(mz) + " " + Num(most) + " " + Hex(ignore) + " " + std::to_string(samples) + " " +
              std::to_string(include) + " " + std::to_string(floor) + " " + Hex(normal) + " " + std::to_string(mode));
          memory::Store32(out, hit);
          return fraction;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      const Vec3f a = memory::Ref<Vec3f>(v);
      Log("normalize " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z));
      const double n = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
      memory::Ref<Vec3f>(out) = {float(a.x / n), float(a.y / n), float(a.z / n)};
      return out;
    });
    // Answers 1, out of view, for the first `outside` calls and 0 after that. `views` goes up with
    // each call whatever the answer, so it tells how many lengths were tried.
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [this](uint32_t, float margin) {
      EXPECT_EQ(margin, 0.5f);
      return uint32_t(views++ < outside ? 1 : 0);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t g, uint32_t at, uint32_t up) {
      const Vec3f p = memory::Ref<Vec3f>(at), u = memory::Ref<Vec3f>(up);
      Log("group " + Hex(g - beam) + " " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + " " + Num(u.x) + " " +
          Num(u.y) + " " + Num(u.z));
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t g) { Log("begin " + Hex(g - beam)); });
    // The group ends after the particles inside it, before those outside it.
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t h) {
      EXPECT_NE(h, 0u);
      Log("end after " + std::to_string(emits.size()));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xF7922, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.25f, -0.5f, 0.125f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v,
                                                                         float age) {
      EXPECT_EQ(age, 0.0f);
      // The shared vector's address is recorded as (-1, -1, -1), which a test can tell from a body
      // particle that starts at (0, 0, 0).
      emits.push_back({def, at == kN9CommonParticleVector ? Vec3f{-1, -1, -1} : memory::Ref<Vec3f>(at),
                       memory::Ref<Vec3f>(v)});
    });
  }
  // Clears the counters, the particles and the log first, so what it returns describes one frame.
  // The attack must still be running after it, hence the check for 1.
  std::vector<std::string> Frame() {
    views = 0;
    emits.clear();
    Take();
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09BeamUpdateAt, beam, npc)), 1);
    return Take();
  }
  const Vec3f& Vector() { return memory::Ref<NpcType09BeamAttack>(beam).beamVector; }
  struct Emitted {
    uint32_t def;
    Vec3f at, velocity;
  };
  uint32_t beam = 0, hit = 0;
  double fraction = 0.5;
  int outside = 0, views = 0;
  std::vector<Emitted> emits;
};

// Bit 2 and bit 8 bring damage of 2, and bit 2 wins over 0x10 when both are set, as in 0x12. 0x10
// alone still gets a damage call, but with 0. Bit 4, or no object at all, gives no damage call, so
// the next line logged is the normalisation.
TEST_F(NpcType09BeamFrameTest, TheStruckObjectIsHurtByItsSideBits) {
  struct Case {
    uint32_t high;
    bool struck;
    const char* amount;
  } cases[] = {{2, true, "2"}, {8, true, "2"}, {0x12, true, "2"}, {0x10, true, "0"}, {4, true, nullptr},
               {0, false, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.high);
    const uint32_t o = MakeObject({});
    Game(o).stateMaskHigh = k.high;
    hit = k.struck ? o : 0;
    const std::vector<std::string> got = Frame();
    ASSERT_GE(got.size(), 2u);
    // The collision test starts at the object's own position, (1, 2, 40), and not at the node's
    // (100, 200, 300). It covers the full 1200 units and leaves out the object itself.
    EXPECT_EQ(got[0], "collide 1E7E1 1 2 40 432 576 960 1 " + Hex(npc) + " 3 0 1 0 1");
    const std::string want =
        k.amount ? "damage " + Hex(o) + " " + Hex(npc) + " " + k.amount + " " + k.amount + " 10000080 0" : "normalize";
    EXPECT_EQ(got[1].substr(0, want.size()), want);
  }
}

TEST_F(NpcType09BeamFrameTest, TheBeamStopsAtItsHitAndIsDrawnAsFarAsTheView) {
  // stopped at a hit fraction of at least 0.01, left whole below it
  for (double f : {0.01, 0.0099}) {
    SCOPED_TRACE(f);
    fraction = f;
    const std::vector<std::string> got = Frame();
    // At 0.01 the vector is cut to a hundredth, so 432 becomes 4.32. Just below that it stays
    // whole, which keeps a vector of almost no length out of the normalisation.
    const float k = f >= 0.01 ? 0.01f : 1.0f;
    EXPECT_EQ(got.at(1), "normalize " + Num(float(432.0f * k)) + " " + Num(float(576.0f * k)) + " " +
                             Num(float(960.0f * k)));
  }
  // in view at once: the full length and the extension; after two steps back: 0.9 and the
  // extension; never in view: a unit vector along the beam
  const Vec3f d = {0.36f, 0.48f, 0.8f};
  // The fraction is 0.5, yet the drawn length starts at the full 1200: drawing goes by the view
  // and not by the collision. Two steps take 1.0 to 0.9, so a step is 0.05; the extension adds
  // 0.1, which gives 1.1 and 1.0. After 20 tries without success the vector is one unit long.
  struct Case {
    int outside;
    float length;
    int views;
  } cases[] = {{0, 1200.0f * 1.1f, 1}, {2, 1200.0f * 1.0f, 3}, {100, 1.0f, 20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.outside);
    fraction = 0.5;
    outside = k.outside;
    Frame();
    EXPECT_EQ(views, k.views);
    // The tolerance is a thousandth of the length, as float error grows with the size of the
    // number: 1.32 for the longest beam, 0.001 for the unit vector.
    EXPECT_NEAR(Vector().x, d.x * k.length, 1e-3 * k.length);
    EXPECT_NEAR(Vector().y, d.y * k.length, 1e-3 * k.length);
    EXPECT_NEAR(Vector().z, d.z * k.length, 1e-3 * k.length);
  }
  // The drawn beam starts at the node's translation, unlike the collision test, which starts at
  // the object.
  EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamStart.x, 100.0f);
  EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamStart.y, 200.0f);
  EXPECT_EQ(memory::Ref<NpcType09BeamAttack>(beam).beamStart.z, 300.0f);
}

// Forty cloud particles at the group's origin, the body every 12 units up to the hit point, and
// forty more at the drawn end, flying back along the beam.
TEST_F(NpcType09BeamFrameTest, ParticlesFillTheBeamUpToItsHitPoint) {
  // Half of 1200 is 600 units, and one body particle per 12 units makes 50. The group ends after
  // 40 + 50 = 90 particles, so the last 40 are made outside it and need world coordinates.
  fraction = 0.5;
  const std::vector<std::string> got = Frame();
  const auto group = std::find(got.begin(), got.end(), "group 14 100 200 300 0 1 0");
  ASSERT_NE(group, got.end());
  ASSERT_GE(got.end() - group, 3);
  EXPECT_EQ(*(group + 1), "begin 14");
  EXPECT_EQ(*(group + 2), "end after 90");
  ASSERT_EQ(emits.size(), 40u + 50u + 40u);  // 600 units of body at a spacing of 12
  const Vec3f d = {0.36f, 0.48f, 0.8f}, r = {0.25f, -0.5f, 0.125f};
  // No draw is planted, so each one is 0.75 and the speed is 0.75 x 3 + 12 = 14.25. The x velocity
  // of the first cloud is then (0.36 + 0.25) x 14.25, about 8.69.
  const float speed = 0.75f * 3.0f + 12.0f;
  for (size_t i : {size_t(0), size_t(39)}) {
    EXPECT_EQ(emits[i].def, kN9BeamCloudEmitter);
    EXPECT_EQ(emits[i].at.x, -1.0f);  // the shared particle vector
    EXPECT_NEAR(emits[i].velocity.x, (d.x + r.x) * speed, 1e-4);
    EXPECT_NEAR(emits[i].velocity.y, (d.y + r.y) * speed, 1e-4);
    EXPECT_NEAR(emits[i].velocity.z, (d.z + r.z) * speed, 1e-4);
  }
  // Body positions are relative to the group's origin, so the first is at 0 and number 49 at 588
  // units, one spacing short of the hit point at 600.
  for (size_t i : {size_t(0), size_t(1), size_t(49)}) {
    const Emitted& e = emits[40 + i];
    EXPECT_EQ(e.def, kN9BeamBodyEmitter);
    EXPECT_NEAR(e.at.x, d.x * 12.0f * float(i), 1e-3);
    EXPECT_NEAR(e.at.y, d.y * 12.0f * float(i), 1e-3);
    EXPECT_NEAR(e.at.z, d.z * 12.0f * float(i), 1e-3);
    EXPECT_NEAR(e.velocity.x, (d.x + r.x) * 2.0f, 1e-5);
    EXPECT_NEAR(e.velocity.y, (d.y + r.y) * 2.0f, 1e-5);
    EXPECT_NEAR(e.velocity.z, (d.z + r.z) * 2.0f, 1e-5);
  }
  // The far cloud sits at the drawn end, the start plus `beamVector`, and not at the hit point.
  // The beam's direction is subtracted here: x is (0.25 - 0.36) x 14.25, about -1.57.
  const Emitted& last = emits.back();
  EXPECT_EQ(last.def, kN9BeamCloudEmitter);
  EXPECT_NEAR(last.at.x, 100.0f + Vector().x, 1e-3);
  EXPECT_NEAR(last.at.y, 200.0f + Vector().y, 1e-3);
  EXPECT_NEAR(last.at.z, 300.0f + Vector().z, 1e-3);
  EXPECT_NEAR(last.velocity.x, (r.x - d.x) * speed, 1e-4);
  EXPECT_NEAR(last.velocity.y, (r.y - d.y) * speed, 1e-4);
  EXPECT_NEAR(last.velocity.z, (r.z - d.z) * speed, 1e-4);
  // the whole beam's body, and none for a beam stopped at its start
  fraction = 1.0;
  Frame();
  EXPECT_EQ(emits.size(), 40u + 100u + 40u);
  // Below 0.01 the direction vector is left whole, but the body still goes by the fraction itself:
  // 0 units give no body particles, and the two clouds of 40 remain.
  fraction = 0.0;
  Frame();
  EXPECT_EQ(emits.size(), 80u);
}

// Thirty yellow lines parallel to the open beam, each moved by side x a and up x b with a and
// b scattered in -1..1.
TEST_F(NpcType09BeamFrameTest, TheOpenBeamIsDrawnAsThirtyScatteredLines) {
  NpcType09BeamAttack& b = memory::Ref<NpcType09BeamAttack>(beam);
  b.beamStart = {100.0f, 200.0f, 300.0f};
  b.beamVector = {30.0f, 40.0f, 50.0f};
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x3A5B8, [this](uint32_t out, uint32_t v) {
    const Vec3f a = memory::Ref<Vec3f>(v);
    Log("side " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z));
    memory::Ref<Vec3f>(out) = {0.8f, -0.6f, 0.0f};
    return out;
  });
  std::vector<std::string> lines;
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t, uint32_t)>(
      0x5E834, [&](float ax, float ay, float az, float bx, float by, float bz, uint32_t r1, uint32_t g1, uint32_t b1,
                   uint32_t a1, uint32_t r2, uint32_t g2, uint32_t b2, uint32_t a2, uint32_t v) {
        lines.push_back(Num(ax) + " " + Num(ay) + " " + Num(az) + " " + Num(bx) + " " + Num(by) + " " + Num(bz) + " " +
                        std::to_string(r1) + " " + std::to_string(g1) + " " + std::to_string(b1) + " " +
                        std::to_string(a1) + " " + std::to_string(r2) + " " + std::to_string(g2) + " " +
                        std::to_string(b2) + " " + std::to_string(a2) + " " + std::to_string(v));
      });
  // A draw r becomes 2r - 1. The first line is moved by 0.5 x (0.8, -0.6, 0) and by -0.5 along z,
  // so the start (100, 200, 300) becomes (100.4, 199.7, 299.5). Both ends get the same shift,
  // which keeps the lines parallel. Lines after the second use the fallback draw.
  randoms = {0.75f, 0.25f, 0.125f, 1.0f};  // a = 0.5, b = -0.5; then a = -0.75, b = 1
  Take();
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09BeamDrawAt, beam, npc);
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], "100.4 199.7 299.5 130.4 239.7 349.5 255 255 0 50 255 255 0 50 0");
  EXPECT_EQ(lines[1], "99.4 200.45 301 129.4 240.45 351 255 255 0 50 255 255 0 50 0");
  const std::vector<std::string> got = Take();
  ASSERT_GE(got.size(), 2u);
  // The beam (30, 40, 50) has length sqrt(900 + 1600 + 2500) = sqrt(5000). The side routine must
  // get the unit vector, or the scatter would grow with the beam's length.
  EXPECT_EQ(got[1], "side " + Num(30.0 / std::sqrt(5000.0)) + " " + Num(40.0 / std::sqrt(5000.0)) + " " +
                        Num(50.0 / std::sqrt(5000.0)));
  // Start and vector are still set here, so the empty result comes from `beamOn` alone.
  b.beamOn = 0;
  lines.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09BeamDrawAt, beam, npc);
  EXPECT_TRUE(lines.empty());
}

// The burst's window: opening tells each present player (a draw below one half) or pushes it
// sideways (a draw of one half or more); closing stops the loop and plays the end sound.
TEST_F(NpcType09AttackTest, TheBurstWindowTellsOrPushesEachPlayerAndClosesWithItsEndSound) {
  const uint32_t burst = Attack(offsetof(NpcType09AttackState, burstAttack));
  found = target;
  // A leftover target, an open window and a sound handle are planted to see `Enter` reset all
  // three; otherwise a new burst could begin with the state of the last one.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, burst + offsetof(NpcType09Attack, target), target);
  memory::Ref<NpcType09BurstAttack>(burst).bursting = 1;
  memory::Ref<NpcType09BurstAttack>(burst).burstSound = 0x33;
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09BurstEnterAt, burst, npc);
  EXPECT_EQ(Take(), (std::vector<std::string>{"play attack_burst 0.2 0.2 800", "marker attack_burst 0.8"}));
  EXPECT_EQ(memory::Load32(burst + offsetof(NpcType09Attack, target)), 0u);
  EXPECT_EQ(memory::Ref<NpcType09BurstAttack>(burst).bursting, 0);
  EXPECT_EQ(memory::Ref<NpcType09BurstAttack>(burst).burstSound, -1);
  EXPECT_EQ(memory::Ref<NpcType09Attack>(burst).endTick, 1090);
  EXPECT_EQ(N().noTurn, 1);
  const uint32_t sessions[2] = {MakeObject({}), MakeObject({})};
  for (uint32_t i = 0; i < 2; ++i) {
    memory::Store32(kPlayerSessionWord + kPlayerSlotStride * i, sessions[i]);
    SetSlot(sessions[i], 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this, i, sessions](uint32_t s, uint32_t v) {
      EXPECT_EQ(s, sessions[i]);
      Log("notice " + std::to_string(i) + " " + std::to_string(v));
    }));
    SetSlot(sessions[i], 12, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this, i](uint32_t, uint32_t d, float f) {
      const Vec3f v = memory::Ref<Vec3f>(d);
      Log("push " + std::to_string(i) + " " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + " " + Num(f));
    }));
  }
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<Vec3f>(out) = {0.6f, -0.8f, 0.5f};
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [](uint32_t m, uint32_t, int32_t) { return m; });
  SetTick(1001);  // not a multiple of six: nothing launched
  // One draw is used per player: 0.25 is below one half, so player 0 is told, while 0.5 is not
  // below it, so player 1 is pushed along the vector from 0x22EDD with strength 8.
  randoms = {0.25f, 0.5f};
  fired = markers.back();
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09BurstUpdateAt, burst, npc)), 1);
  // The closing marker at 2.6 is added before the sounds start, the reverse of the beam's order.
  // As there, the second sound, 0x52, is the loop that is held.
  EXPECT_EQ(Take(), (std::vector<std::string>{"marker attack_burst 2.6", "sound npc09_charge " + Hex(npc) + " 1",
                                              "sound npc09_burst_loop " + Hex(npc) + " 1", "hold 52", "notice 0 1",
                                              "push 1 0.6 -0.8 0.5 8"}));
  EXPECT_EQ(memory::Ref<NpcType09BurstAttack>(burst).bursting, 1);
  fired = markers.back();
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType09BurstUpdateAt, burst, npc)), 1);
  // The burst looks for a target again in the update that shuts its window, after the sounds have
  // been dealt with.
  EXPECT_EQ(Take(), (std::vector<std::string>{"stop 82", "sound npc09_burst_end " + Hex(npc) + " 1",
                                              "exclude 800200 20", "restore"}));
  EXPECT_EQ(memory::Ref<NpcType09BurstAttack>(burst).bursting, 0);
  EXPECT_EQ(memory::Ref<NpcType09BurstAttack>(burst).marker, 0u);
  EXPECT_EQ(memory::Ref<NpcType09BurstAttack>(burst).burstSound, -1);
  for (uint32_t i = 0; i < 2; ++i) memory::Store32(kPlayerSessionWord + kPlayerSlotStride * i, 0);
}

// Drawing and events over a bare record whose state table holds fake states: the draw runs
// the components, the render part and the current state's draw unless hidden; an event goes
// to the components as one record, and ends the approach when it names the goal's object.
class NpcType09FrameTest : public characters_testing::NpcType09RecordTest {
 protected:
  // This record does not come from the constructor, so the state table is planted here. Only slot
  // 3, the draw, is answered in the fake states, and state 3 is made current so that its number
  // shows in the log.
  void SetUp() override {
    NpcType09RecordTest::SetUp();
    const uint32_t table = Alloc(4 * 8);
    for (uint32_t k = 0; k < 8; ++k) {
      const uint32_t state = MakeObject({});
      SetSlot(state, 3, Stub<Thiscall, void(uint32_t)>([this, k, state](uint32_t s) {
        EXPECT_EQ(s, state);
        Log("state draw " + std::to_string(k));
      }));
      memory::Store32(table + 4 * k, state);
    }
    N().stateMachine.table = table;
    N().stateMachine.current = 3;
    SetSlot(owned, 6, Stub<Thiscall, void(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, owned);
      Log("owned draw");
    }));
    SetSlot(owned, 10, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t r) {
      EXPECT_EQ(o, owned);
      Log("owned event " + characters_testing::Hex(memory::Load32(r)) + " " + characters_testing::Hex(memory::Load32(r + 4)));
      // Keeps where the event record was, so the test can compare the handle released at the end
      // with the address 8 bytes into that record.
      record = r;
    }));
  }
  uint32_t record = 0;
};

// `hidden` is tested before anything else, so not even the component list's draw runs.
TEST_F(NpcType09FrameTest, DrawingSkipsEverythingWhileHidden) {
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [this](uint32_t o, uint32_t m, uint32_t a, uint32_t b) {
    Log("render " + characters_testing::Hex(o) + " " + std::to_string(m) + " " + std::to_string(a) + " " +
        std::to_string(b));
  });
  N().hidden = 1;
  Call<Thiscall, void(uint32_t)>(kNpcType09DrawAt, npc);
  EXPECT_TRUE(calls.empty());
  N().hidden = 0;
  Call<Thiscall, void(uint32_t)>(kNpcType09DrawAt, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"owned draw", "render " + characters_testing::Hex(npc) + " 0 1 1",
                                             "state draw 3"}));
}

TEST_F(NpcType09FrameTest, AnEventNamingTheGoalsObjectEndsTheApproach) {
  // Fills the event record as the code lays it out: the owner at 0, the kind at 4 and a handle to
  // the object at 8. The handle is set through the guest's routine, as it has to be released
  // later.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD7450, [this](uint32_t r, uint32_t o, uint32_t kind, uint32_t object) {
        memory::Store32(r, o);
        memory::Store32(r + 4, kind);
        Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, r + 8, object);
        return r;
      });
  std::vector<uint32_t> released;
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t h) {
    released.push_back(h);
    return 0u;
  });
  const uint32_t goalObject = MakeObject({}), other = MakeObject({});
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, npc + offsetof(NpcType09, moveGoal) + 4, goalObject);
  // Only the goal's own object, and only while state 3 is current, brings the request for 0. The
  // same object in state 0, another object, and null all leave the planted 0xFF in place; null
  // must not be taken as equal to a goal.
  struct Case {
    uint32_t object;
    uint8_t state;
    uint8_t requested;
  } cases[] = {{goalObject, 3, 0}, {goalObject, 0, 0xFF}, {other, 3, 0xFF}, {0, 3, 0xFF}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.object << " " << int(k.state));
    N().stateMachine.current = k.state;
    N().stateMachine.requested = 0xFF;
    calls.clear();
    released.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpcType09OnEventAt, npc, 0x61, k.object);
    EXPECT_EQ(calls, std::vector<std::string>{"owned event " + characters_testing::Hex(npc) + " 61"});
    EXPECT_EQ(N().stateMachine.requested, k.requested);
    ASSERT_FALSE(released.empty());
    // The release has to come last: until then the component list is still handed the record, and
    // its handle must hold the object.
    EXPECT_EQ(released.back(), record + 8);  // the record's handle, last
  }
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

using characters_testing::N9TestFormat;

// The frame update's members: the sessions of two slots (only the second active) record their
// parameter, the component list, the steering part and the animated part record the frame
// record they are given, and each of the seven states logs its operations.
class NpcType09UpdateTest : public characters_testing::NpcType09RecordTest {
 protected:
  void SetUp() override {
    NpcType09RecordTest::SetUp();
    PlantU32(0x1E0010, 2);
    // Both slots hold a session, but slot 1 is the active one, so a `session` line with 0x5E50
    // would mean that the active check was left out.
    PlantU32(0x44A890, 0x5E50);
    PlantU32(0x44A890 + 184, 0x5E55);
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [](int32_t i) { return i == 1; });
    Fake<Thiscall, void(uint32_t, float)>(kN9SessionSetFloatParameterAt, [this](uint32_t s, float v) {
      Log(N9TestFormat("session 0x%X %g", s, v));
    });
    SetSlot(owned, 7, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t r) { Log("step" + Record(r)); }));
    Fake<Thiscall, uint32_t(uint32_t)>(0x1050D2, [this](uint32_t m) {
      EXPECT_EQ(m, model);
      return m + 20;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x108F31, [this](uint32_t h, uint32_t r, uint32_t goal, uint32_t flag) {
          EXPECT_EQ(h, model + 20);
          Log(N9TestFormat("steer +%u %u", goal - npc, flag) + Record(r));
        });
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t p, uint32_t r, float rate) {
      EXPECT_EQ(p, model + 8);
      Log(N9TestFormat("animate %g", rate) + Record(r));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x104668, [this](uint32_t goal, uint32_t o) {
      Log(N9TestFormat("goal +%u 0x%X", goal - npc, o));
    });
    const uint32_t states = Alloc(4 * 7);
    for (uint32_t n = 0; n < 7; ++n) {
      const uint32_t s = MakeObject({});
      for (uint32_t slot = 0; slot < 5; ++slot) {
        // Slot 0 enters a state, 1 leaves it and 2 updates it. Five slots log, so an operation
        // that should not run shows up as an extra line and breaks the comparison.
        SetSlot(s, slot, Stub<Thiscall, void(uint32_t)>([this, n, slot, s](uint32_t self) {
          EXPECT_EQ(self, s);
          Log(N9TestFormat("state %u slot %u", n, slot));
        }));

      }
      memory::Store32(states + 4 * n, s);
    }
    N().stateMachine.table = states;
    // Put together after the base setup because it contains the record's address. The order is the
    // one the update must keep: session parameter, component list, steering, animation. The state
    // machine comes after these.
    members = {N9TestFormat("session 0x5E55 %g", double(kN9ChanceSummon())), "step" + FrameRecord(),
               N9TestFormat("steer +%u 1", uint32_t(offsetof(NpcType09, moveGoal))) + FrameRecord(),
               "animate 1" + FrameRecord()};
  }
  // Prints the 28 bytes of the frame record as seven words in hex, so a stray value in any field
  // breaks the comparison.
  static std::string Record(uint32_t r) {
    std::string s;
    for (uint32_t i = 0; i < 28; i += 4) s += N9TestFormat(" %X", memory::Load32(r + i));
    return s;
  }
  // The first word is the object and the second is 3F800000, the bits of the float 1.0; five zero
  // words follow.
  std::string FrameRecord() const { return N9TestFormat(" %X 3F800000 0 0 0 0 0", npc); }
  std::vector<std::string> Then(std::initializer_list<std::string> rest) const {
    std::vector<std::string> e = members;
    e.insert(e.end(), rest);
    return e;
  }
  std::vector<std::string> members;  // the steps before the state machine's
};

// The update while dying: the session parameter of each active slot set to the summon chance,
// the frame record (this object, 1.0, zeros) given to the component list's step (slot 41, its
// slot 7), to the steering part with `moveGoal` and 1, and to the animated part with 1.0; then
// only state 1's Update runs: no request is taken, no turn and no decision happen.
TEST_F(NpcType09UpdateTest, WhileDyingTheUpdateStepsTheMembersThenOnlyTheDyingState) {
  // A request, a pending state and a retargeting tick are planted together, so that whatever the
  // dying state has to hold back would show, either in the log or in a changed field.
  N().stateMachine.current = 1;
  N().stateMachine.requested = 4;
  N().pendingState = 4;
  state::GameTick = 240;  // a retargeting tick
  calls.clear();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(kNpcType09UpdateFrameAt, npc);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls, Then({"state 1 slot 2"}));
  EXPECT_EQ(N().stateMachine.current, 1u);
  EXPECT_EQ(N().stateMachine.requested, 4u);
  EXPECT_EQ(N().pendingState, 4);
}

// Leaving the approach for a requested state clears the move goal's object first; the request
// is entered (Exit of the old state, Enter of the new), a pending state that may be taken now
// becomes the next request (pending back to -1), and Update runs for the state now current.
// Without a request nothing is entered and the goal is kept.
TEST_F(NpcType09UpdateTest, TheUpdateEntersARequestThenTakesThePendingStateForTheNext) {
  // Tick 241 is past the retargeting tick, `holdDecisions` keeps a new choice out, and attack 1 is
  // not the lunge that waits for a near target. The pending 4 may therefore be taken at once.
  state::GameTick = 241;
  N().attackState.currentAttack = 1;
  N().holdDecisions = 1;
  N().stateMachine.current = 3;
  N().stateMachine.requested = 0;
  N().pendingState = 4;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType09UpdateFrameAt, npc);
  // The request for 0 is entered before the pending state is looked at; taken earlier, the pending
  // 4 would overwrite that 0. State 4 is thus entered by the next update, and this one still runs
  // the update of state 0.
  EXPECT_EQ(calls, Then({N9TestFormat("goal +%u 0x0", uint32_t(offsetof(NpcType09, moveGoal))), "state 3 slot 1",
                         "state 0 slot 0", "state 0 slot 2"}));
  EXPECT_EQ(N().stateMachine.current, 0u);
  EXPECT_EQ(N().stateMachine.previous, 3u);
  EXPECT_EQ(N().stateMachine.requested, 4u);
  EXPECT_EQ(N().pendingState, -1);

  N().stateMachine.current = 3;
  N().stateMachine.requested = kNoStateRequest;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType09UpdateFrameAt, npc);
  EXPECT_EQ(calls, Then({"state 3 slot 2"}));
  EXPECT_EQ(N().stateMachine.current, 3u);
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
}

// The turn towards the target happens only with `noTurn` clear, outside states 2 and 3, with a
// target, and when the target is not at the object's own position.
TEST_F(NpcType09UpdateTest, TheUpdateTurnsTowardsTheTargetOnlyWhenAllowed) {
  state::GameTick = 241;
  N().holdDecisions = 1;
  N().pendingState = -1;
  // Hero 0 is 40 units away in y, so there is a direction to turn to. In the last case it is put
  // on the object itself, where the direction would be zero and have no angle.
  Game(npc).position = {10.0f, 20.0f, 0.0f};
  Game(heroes[0]).position = {10.0f, 60.0f, 0.0f};
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, npc + offsetof(NpcType09, target), heroes[0]);
  struct Case {
    uint8_t current, noTurn;
    bool samePlace, turns;
  } cases[] = {{0, 0, false, true}, {4, 0, false, true}, {0, 1, false, false},
               {2, 0, false, false}, {3, 0, false, false}, {0, 0, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.current) + " " + std::to_string(k.noTurn) + " " + std::to_string(k.samePlace));
    N().stateMachine.current = k.current;
    // Reset in each case, as a request left standing would change the current state before the
    // turn is considered.
    N().stateMachine.requested = kNoStateRequest;
    N().noTurn = k.noTurn;
    Game(heroes[0]).position = k.samePlace ? Game(npc).position : math::Vec3f{10.0f, 60.0f, 0.0f};
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType09UpdateFrameAt, npc);
    EXPECT_EQ(Starting("heading").empty(), !k.turns);
  }
}
}  // namespace
}  // namespace characters
