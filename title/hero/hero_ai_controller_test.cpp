/*
 * Runs the controller's routines by guest address against planted guest memory and checks the
 * record fields and the calls that result. Three fixtures build on each other: the first plants
 * vtables and constants, the second binds a hero and a leader, and the third adds a route object,
 * the stick and the hero's turn. Fakes take the place of neighbouring routines and append a line
 * to the shared `calls` log, so comparing that log with a list of strings checks both what was
 * called and in which order. A test therefore plants its memory first, makes the call, compares,
 * and clears the log before its next step.
 */
#include "title/hero/hero_ai_controller.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_control.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Addresses at which the fixtures register fake methods. They go into the planted vtables, so a
// virtual call made by the routine under test ends in one of the lambdas. Each must differ from
// the others here and from those of the two later blocks, because a fake is found by its address
// alone.
constexpr uint32_t kAiTestMemberReset = 0x0F4400;
constexpr uint32_t kAiTestMemberValue = 0x0F4410;
constexpr uint32_t kAiTestMemberName = 0x0F4420;
constexpr uint32_t kAiTestStateEnter = 0x0F4430;
constexpr uint32_t kAiTestStateExit = 0x0F4440;
constexpr uint32_t kAiTestStateOwner = 0x0F4450;
constexpr uint32_t kAiTestPosition = 0x0F4460;
constexpr uint32_t kAiTestRadius = 0x0F4470;
constexpr uint32_t kAiTestSide = 0x0F4480;

// Base fixture: gives the controller, its destination member and its three AI states working
// vtables, and plants the distance constants before any record exists. Records are built lazily by
// Instance, so a test that needs other constants at construction has to plant them before its
// first Instance call.
class HeroAiControllerTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Only the slots listed here get an entry; slots 3 and 6 stay 0, and nothing is planted past
    // slot 7. A test that calls through other slots has to plant the full table itself, as the
    // slot test further down does.
    std::vector<uint32_t> slots(8, 0);
    slots[0] = kAiInitAt, slots[1] = kAiUpdateAt, slots[2] = kAiReleaseAt, slots[4] = kAiGetFollowModeAt;
    slots[5] = kAiSetFollowModeAt, slots[7] = kAiGetTargetAt;
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(kAiControllerVtable + 4 * k, slots[k]);
    // The position in the list is the slot number: the destination member is reset through slot 0,
    // given a value through slot 4 and given a name through slot 9.
    memberVtable = MakeVtable({kAiTestMemberReset, 0, 0, 0, kAiTestMemberValue, 0, 0, 0, 0, kAiTestMemberName});
    stateVtable = MakeVtable({kAiTestStateEnter, kAiTestStateExit, 0, kAiTestStateOwner});
    // All three AI state vtables receive the same four entries. The fakes log the state's own
    // address, so a test can still tell the default state at +4, the attack state at +36 and the
    // knockback state at +76 apart.
    for (uint32_t v : {0x1BD3A8u, 0x1BD3C4u, 0x1BD3E0u}) {
      for (uint32_t k = 0; k < 4; ++k) PlantU32(v + 4 * k, memory::Load32(stateVtable + 4 * k));
    }
    // The distances for the follow modes are mostly different numbers, so that reading the wrong
    // constant changes a result. Mode 0 ends up with 7, 8, 7, mode 1 with 9, 10, 9, and modes 2
    // and 3 with 30, 11, 12 for near, middle and far.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1BD35C, 7.0f), PlantF32(0x1BD368, 8.0f);
    PlantF32(0x1BD360, 9.0f), PlantF32(0x1BD36C, 10.0f);
    PlantF32(0x1B4948, 30.0f), PlantF32(0x1BD364, 11.0f), PlantF32(0x1BD370, 12.0f);
    // Acts as the destination member's constructor: it returns its own object and plants the
    // vtable there. Without that vtable the later reset, value and name calls on the member would
    // have no fake to reach.
    Fake<Thiscall, uint32_t(uint32_t)>(0x106BF9, [this](uint32_t m) {
      PlantU32(m, memberVtable);
      L("member " + H(m));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x905E2, [this](uint32_t b) {
      L("blackboard " + H(b));
      return b;
    });
    // Constructs an object handle as empty, which is a zero word.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    // Records which routine is registered to run at exit and returns 0, the success result of
    // atexit.
    Fake<Cdecl, int32_t(uint32_t)>(0x162DAF, [this](uint32_t r) {
      L("atexit " + H(r));
      return 0;
    });
    // Pad records lie 56 bytes apart: port 0 gives 0x334DC8 and port 1 gives 0x334DC8 + 56. Tests
    // compare a controller's pad field with these two addresses.
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [](int32_t port) { return 0x334DC8u + 56u * uint32_t(port); });
    Fake<Thiscall, void(uint32_t)>(kAiTestMemberReset, [this](uint32_t m) { L("destination reset " + H(m)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kAiTestMemberValue, [this](uint32_t m, uint32_t v) {
      L("destination value " + H(m) + " " + H(v));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kAiTestMemberName, [this](uint32_t m, uint32_t name) {
      L("destination name " + H(m) + " " + memory::ReadGuestCString(name, 200));
    });
    // Normalises the two-component vector in place and also writes the result to the out buffer:
    // (3, 4) has length 5 and becomes (0.6, 0.8). Because the input is overwritten too, a routine
    // that must leave its caller's vector alone has to pass a copy, and some tests check for that.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [](uint32_t v, uint32_t out) {
      const double x = memory::LoadF32(v), y = memory::LoadF32(v + 4), n = std::sqrt(x * x + y * y);
      memory::StoreF32(v, float(x / n)), memory::StoreF32(v + 4, float(y / n));
      memory::StoreF32(out, float(x / n)), memory::StoreF32(out + 4, float(y / n));
      return out;
    });
    // Logs the requested state together with the hero's byte at +1444 as it stands at the moment
    // of the request. That makes the order visible: a routine that changes the byte before the
    // request logs the new value, and one that changes it afterwards logs the old one.
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(kRequestStateAt, [this](uint32_t h, int32_t s) {
      L("request " + std::to_string(s) + " kind " + std::to_string(memory::Load8(h + 1444)));
      return 1u;
    });
    Fake<Thiscall, void(uint32_t)>(kAiTestStateEnter, [this](uint32_t s) { L("enter " + H(s)); });
    Fake<Thiscall, void(uint32_t)>(kAiTestStateExit, [this](uint32_t s) { L("exit " + H(s)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kAiTestStateOwner, [this](uint32_t s, uint32_t h) {
      L("owner " + H(s) + " " + H(h));
    });
  }
  // Upper-case hex without a prefix. Some fakes log decimal through std::to_string instead, so an
  // expected string has to use the same form as the fake that produces it.
  static std::string H(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%X", v);
    return b;
  }
  void L(const std::string& s) { calls.push_back(s); }
  // Returns the address of record i. The first call builds both records, which adds constructor
  // lines to the log.
  uint32_t Instance(int32_t i) { return Call<Cdecl, uint32_t(int32_t)>(kAiGetInstanceAt, i); }
  uint32_t memberVtable = 0, stateVtable = 0;
  std::vector<std::string> calls;
};

// Asks for record 1 first, to show that construction covers both records at once and does not
// depend on the index asked for.
TEST_F(HeroAiControllerTest, BothRecordsAreBuiltOnFirstUse) {
  EXPECT_EQ(Instance(1), 0x44B220u + 500);
  EXPECT_EQ(memory::Load8(0x44B608) & 1, 1);
  // The second record starts 500 bytes after the first, so the same offsets hold for both. The far
  // distance equals the near one here because the records start in follow mode 0.
  for (uint32_t r : {0x44B220u, 0x44B220u + 500}) {
    const HeroAiController& a = AiController(r);
    EXPECT_EQ(a.vtable, 0x1BD404u);
    EXPECT_EQ(memory::Load32(r + 4), 0x1BD3A8u);
    EXPECT_EQ(memory::Load32(r + 36), 0x1BD3C4u);
    EXPECT_EQ(memory::Load32(r + 76), 0x1BD3E0u);
    EXPECT_EQ(a.player, 1);
    EXPECT_EQ(a.followMode, 0);
    EXPECT_EQ(a.nearDistance, 7.0f);
    EXPECT_EQ(a.middleDistance, 8.0f);
    EXPECT_EQ(a.farDistance, 7.0f);
    EXPECT_EQ(a.powerRate, 1.0f);
  }
  // The addresses are the destination at +108 and the blackboard at +144 of each record: 0x44B220
  // + 108 is 0x44B28C, and the second record at 0x44B414 gives 0x44B480. The exit routine is
  // registered once, after both records are built.
  EXPECT_EQ(calls, (std::vector<std::string>{"member 44B28C", "blackboard 44B2B0", "member 44B480",
                                             "blackboard 44B4A4", "atexit 17CAA5"}));
  // With the guard bit set, a further request only computes an address: nothing is constructed and
  // no second exit routine is registered.
  calls.clear();
  EXPECT_EQ(Instance(0), 0x44B220u);
  EXPECT_TRUE(calls.empty());
  // There are two records, so an index outside 0 and 1 must trap with its message and not return
  // an address beyond the table.
  EXPECT_GUEST_TRAP(Instance(2), "no controller 2");
  EXPECT_GUEST_TRAP(Instance(-1), "no controller -1");
}

// Follows the controller through the creation and release of player slots: while slot 0 holds one,
// creating slot 1 leaves its field at 0, and after slot 0 is released slot 1 receives the second
// record. The two planted bytes pick each player's pad port, here port 0 for player 0 and port 1
// for player 1.
TEST_F(HeroAiControllerTest, OnlyOneSlotHoldsAController) {
  PlantU8(0x44A7F8, 0), PlantU8(0x44A7F9, 1);
  Fake<Cdecl, void(uint32_t)>(0xE1B16, [this](uint32_t o) { L("nothing " + std::to_string(o)); });
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 0);
  EXPECT_EQ(PlayerSlotOf(0).aiController, 0x44B220u);
  EXPECT_EQ(AiController(0x44B220).player, 0);
  EXPECT_EQ(AiController(0x44B220).pad, 0x334DC8u);
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 1);
  EXPECT_EQ(PlayerSlotOf(1).aiController, 0u);
  calls.clear();
  Call<Cdecl, void(int32_t)>(kReleasePlayerSlotObjectAt, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"nothing " + std::to_string(0x44B220u)});  // with the controller
  EXPECT_EQ(PlayerSlotOf(0).aiController, 0u);
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 1);
  EXPECT_EQ(PlayerSlotOf(1).aiController, 0x44B220u + 500);
  EXPECT_EQ(AiController(0x44B220 + 500).player, 1);
  EXPECT_EQ(AiController(0x44B220 + 500).pad, 0x334DC8u + 56);
}

// A controller bound to a hero at (0, 0, 0) and a leader at (10, 0, 0) facing +x.
class HeroAiCommandTest : public HeroAiControllerTest {
 protected:
  // Builds the record first and then writes hero, leader and pad into it directly, without running
  // the init routine. The tests on this fixture thus start from a known binding with empty mode,
  // command and pending action.
  void SetUp() override {
    HeroAiControllerTest::SetUp();
    self = Instance(1);
    // The table has 48 entries because the movement fixture fills slots up to 47. Byte offset 4 is
    // slot 1, the position, and byte offset 20 is slot 5, the radius.
    heroVtable = Alloc(4 * 48);
    PlantU32(heroVtable + 4, kAiTestPosition);
    PlantU32(heroVtable + 20, kAiTestRadius);
    // 2048 bytes each, since the tests read and write hero fields as far out as +1532. Both
    // objects share one vtable, and the fakes tell them apart by address.
    hero = Alloc(2048), leader = Alloc(2048);
    PlantU32(hero, heroVtable), PlantU32(leader, heroVtable);
    PlantF32(leader + 56, 10.0f);
    HeroAiController& a = AiController(self);
    a.hero = hero, a.leader = leader, a.pad = 0x334DC8 + 56;
    // Positions live inside the object at +56, so planting a float at +56, +60 or +64 moves the
    // object in x, y or z. The leader's x of 10 was set the same way.
    Fake<Thiscall, uint32_t(uint32_t)>(kAiTestPosition, [](uint32_t o) { return o + 56; });
    // Radii (and, in the movement tests, heights) of their own: the hero 1, the leader 0.75.
    radii = {{hero, 1.0f}, {leader, 0.75f}};
    // The expectation makes the test fail if a routine asks for the radius of an object that was
    // not registered. A test that brings in another object, such as an approach target, has to add
    // it to `radii` first.
    Fake<Thiscall, float(uint32_t)>(kAiTestRadius, [this](uint32_t o) {
      EXPECT_TRUE(radii.count(o)) << "asked of an object without one";
      return radii[o];
    });
    // The leader's side direction, (0, -1, 0). With the forward direction (1, 0, 0) from the next
    // fake it lets the follow point be worked out by hand: some way back along x and some way out
    // along y.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, leader);
      memory::Ref<math::Vec3f>(out) = math::Vec3f{0.0f, -1.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, leader);
      memory::Ref<math::Vec3f>(out) = math::Vec3f{1.0f, 0.0f, 0.0f};
      return out;
    });
    // Drops the constructor and exit lines, so that each test starts with an empty log.
    calls.clear();
  }
  HeroAiController& A() { return AiController(self); }
  int32_t Consume() { return Call<Thiscall, int32_t(uint32_t)>(kAiConsumeCommandAt, self); }
  uint32_t self = 0, hero = 0, leader = 0, heroVtable = 0;
  std::map<uint32_t, float> radii;
};

// A jump command is only noted when given and carried out when consumed. The argument 0 stores
// command 1, a plain jump, and 1 stores command 2, a jump with an air jump queued behind it.
// Consuming returns the command's number and leaves the controller idle.
TEST_F(HeroAiCommandTest, JumpCommands) {
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiCommandJumpAt, self, 0);
  EXPECT_EQ(A().command, 1);
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kAiHasCommandAt, self)));
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiIsIdleAt, self)));
  // A non-zero byte is planted so that the logged "kind 0" proves the jump clears it before
  // requesting state 6.
  PlantU8(hero + 1444, 9);
  EXPECT_EQ(Consume(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 6 kind 0"}));
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiHasCommandAt, self)));
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kAiIsIdleAt, self)));
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiCommandJumpAt, self, 1);
  EXPECT_EQ(A().command, 2);
  // 0xFFE1 has the ready bit and the upper bits set and the kind bits 1 to 4 clear. Queuing kind 3
  // adds 3 << 1 = 6, which gives 0xFFE7; a write that disturbed a neighbouring field would show in
  // the other bits.
  A().pendingAction = 0xFFE1;
  EXPECT_EQ(Consume(), 2);
  EXPECT_EQ(A().pendingAction, 0xFFE7);  // air jump queued, the other bits kept
  EXPECT_EQ(A().actionCountdown, 2);
  // No jump while jumping, diving or hovering.
  calls.clear();
  // States 6 and 10 are those in which the hero is already jumping or diving. The empty log at the
  // end shows that no state was requested for them or for the hovering hero.
  for (int32_t s : {6, 10}) {
    Hero(hero).currentState = s;
    Call<Thiscall, void(uint32_t, uint8_t)>(kAiCommandJumpAt, self, 1);
    Consume();
  }
  Hero(hero).currentState = 0;
  Hero(hero).hoverMode = 1;
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiCommandJumpAt, self, 0);
  Consume();
  EXPECT_TRUE(calls.empty());
}

// Covers the two timed moves. Both store a unit direction and a number of update steps, counted at
// 30 to the second and cut to a whole number: 2.05 seconds is 61.5 and gives 61. Consuming the
// plain move enters mode 3; the jumping one requests the jump and enters mode 7.
TEST_F(HeroAiCommandTest, MoveCommands) {
  const uint32_t dir = Alloc(8);
  PlantF32(dir, 3.0f), PlantF32(dir + 4, 4.0f);
  Call<Thiscall, void(uint32_t, uint32_t, float)>(kAiCommandMoveInDirectionAt, self, dir, 2.05f);
  EXPECT_EQ(A().command, 4);
  EXPECT_FLOAT_EQ(A().moveDirection[0], 0.6f);
  EXPECT_FLOAT_EQ(A().moveDirection[1], 0.8f);
  EXPECT_EQ(A().moveSteps, 61);
  // The caller's vector keeps its length of 5, although the normaliser overwrites what it is
  // given, so the command has to work on its own copy.
  EXPECT_EQ(memory::LoadF32(dir), 3.0f);
  EXPECT_EQ(Consume(), 4);
  EXPECT_EQ(A().mode, 3);
  Call<Thiscall, void(uint32_t, uint32_t, float)>(kAiCommandJumpAndMoveAt, self, dir, 1.0f);
  EXPECT_EQ(A().command, 5);
  EXPECT_EQ(A().moveSteps, 30);
  EXPECT_EQ(Consume(), 5);
  EXPECT_EQ(A().mode, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 6 kind 0"}));
  Hero(hero).hoverMode = 1;  // no jump: nothing at all
  // The mode is still 7 from the previous command, so it is set back to show that a refused jump
  // also drops the move that goes with it.
  A().mode = 0;
  Call<Thiscall, void(uint32_t, uint32_t, float)>(kAiCommandJumpAndMoveAt, self, dir, 1.0f);
  Consume();
  EXPECT_EQ(A().mode, 0);
}

// The name field holds 104 bytes from +384, and the focus handle follows at +488. A name of 150
// characters is therefore cut to 103 plus the terminator; one more byte would write into the
// handle.
TEST_F(HeroAiCommandTest, GoToNamedIsCutToItsRecord) {
  const std::string name(150, 'n');
  Call<Thiscall, void(uint32_t, uint32_t)>(kAiCommandGoToNamedAt, self, AllocString(name));
  EXPECT_EQ(A().command, 3);
  EXPECT_EQ(memory::ReadGuestCString(self + 384, 200), std::string(103, 'n'));
  EXPECT_EQ(memory::Load32(self + 488), 0u);  // the focus handle after the name is untouched
  // A count left from an earlier movement would count against the new route, so starting one has
  // to set it back to 0. The name goes to the destination member through its slot 9.
  A().stuckCount = 9;
  EXPECT_EQ(Consume(), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"destination name " + H(self + 108) + " " + std::string(103, 'n')}));
  EXPECT_EQ(A().mode, 4);
  EXPECT_EQ(A().stuckCount, 0);
  // The follow point was taken as it is: behind the leader on the hero's side.
  PlantF32(0x1B4994, 2.0f), PlantF32(0x1B3E48, 0.5f);
  // Entering mode 1 computes the follow point at once and without smoothing: the leader's x of 10
  // less 2 behind gives 8, and 0.75 + 0.5 along the side direction (0, -1) gives -1.25.
  Call<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, self, 1);
  EXPECT_EQ(A().mode, 1);
  EXPECT_EQ(A().followPoint.x, 8.0f);
  EXPECT_EQ(A().followPoint.y, -1.25f);  // the leader's radius 0.75 + 0.5 to the side
}

// The values 5 and 6 are requests, not modes: they queue an air jump (kind 3, countdown 2) or a
// held press (kind 4, countdown 1) and leave the current mode as it was. The ready bit and the
// argument bits of 0x0021 survive, so the word becomes 0x0027 and then 0x0029.
TEST_F(HeroAiCommandTest, SetModeKeepsTheModeForQueuedActions) {
  A().mode = 2;
  A().pendingAction = 0x0021;
  Call<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, self, 5);
  EXPECT_EQ(A().mode, 2);
  EXPECT_EQ(AiActionKindOf(A().pendingAction), 3);
  EXPECT_EQ(A().pendingAction & 0xFFE1, 0x21);
  EXPECT_EQ(A().actionCountdown, 2);
  Call<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, self, 6);
  EXPECT_EQ(A().mode, 2);
  EXPECT_EQ(AiActionKindOf(A().pendingAction), 4);
  EXPECT_EQ(A().actionCountdown, 1);
  // These values are stored as given, including 9. Mode 1 is left out because entering it also
  // needs the constants for the follow point.
  for (int32_t m : {0, 2, 3, 7, 9}) {
    Call<Thiscall, void(uint32_t, int32_t)>(kAiSetModeAt, self, m);
    EXPECT_EQ(A().mode, m);
  }
}

// The follow point is eased only over long distances. A shift of 1.25 is taken whole, while a
// shift of 8 advances by a quarter of the gap per update, which keeps the partner from being
// steered abruptly when the leader's position changes a lot. The flag 0 bypasses the easing and
// takes the computed point as it is.
TEST_F(HeroAiCommandTest, FollowPointSmoothing) {
  PlantF32(0x1B4994, 2.0f), PlantF32(0x1B3E48, 0.5f);
  PlantF32(0x1B5930, 4.0f), PlantF32(0x1B49C0, 0.25f);
  // The hero on the leader's +y side: the side direction turns round.
  PlantF32(hero + 60, 3.0f);
  A().followPoint = math::Vec3f{8.0f, 0.0f, 0.0f};
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiUpdateFollowPointAt, self, 1);
  EXPECT_EQ(A().followPoint.x, 8.0f);
  EXPECT_EQ(A().followPoint.y, 1.25f);  // the leader's radius 0.75 + 0.5: a jump of 1.25 is taken at once
  PlantF32(leader + 56, 18.0f);
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiUpdateFollowPointAt, self, 1);
  EXPECT_EQ(A().followPoint.x, 10.0f);  // 8 + (16 - 8) / 4
  EXPECT_EQ(A().followPoint.y, 1.25f);
  Call<Thiscall, void(uint32_t, uint8_t)>(kAiUpdateFollowPointAt, self, 0);
  EXPECT_EQ(A().followPoint.x, 16.0f);
}

// Adds nothing of its own; the separate name groups the tests of the smaller operations on the
// same bound hero and leader.
class HeroAiOperationsTest : public HeroAiCommandTest {};

// A handle holds the address of a node, and the node holds the object's address at +12. An empty
// handle matches the object 0, but a handle whose node holds an object does not match 0, nor does
// it match a neighbouring address.
TEST_F(HeroAiOperationsTest, ObjectHandleRefersTo) {
  const uint32_t handle = Alloc(4), node = Alloc(16), object = Alloc(16);
  PlantU32(node + 12, object);
  struct Case {
    uint32_t object, node;
    bool refers;
  };
  for (const Case k : {Case{0, 0, true}, Case{object, 0, false}, Case{object, node, true}, Case{object + 16, node, false},
                       Case{0, node, false}}) {
    PlantU32(handle, k.node);
    EXPECT_EQ((Call<Cdecl, bool(uint32_t, uint32_t)>(kObjectHandleRefersToAt, k.object, handle)), k.refers)
        << k.object << " " << k.node;
  }
}

// The stick is relative to the view, so a world direction has to be turned before it is written.
// With the view (3, 4) normalised to (0.6, 0.8), the stick is (0.8x - 0.6y, -(0.6x + 0.8y)). The
// direction (1, 0) gives (0.8, -0.6), and moving along the view gives (0, -1).
TEST_F(HeroAiOperationsTest, PadStickTurnsWithTheView) {
  PlantF32(0x4466C0, 3.0f), PlantF32(0x4466CC, 4.0f);
  PlantF32(0x1B4A24, 0.1f);
  const uint32_t pad = Alloc(56);
  struct Case {
    float x, y, sx, sy;
  };
  // The case 0.05 lies under the planted 0.1 and must give a centred stick, not a tiny deflection.
  // The others have length 1.
  for (const Case k : {Case{0.6f, 0.8f, 0.0f, -1.0f}, Case{1.0f, 0.0f, 0.8f, -0.6f}, Case{0.05f, 0.0f, 0.0f, 0.0f},
                       Case{0.0f, -1.0f, 0.6f, 0.8f}}) {
    Call<Cdecl, void(uint32_t, float, float)>(kAiSetPadStickAt, pad, k.x, k.y);
    EXPECT_NEAR(memory::LoadF32(pad + 24), k.sx, 1e-6) << k.x << " " << k.y;
    EXPECT_NEAR(memory::LoadF32(pad + 28), k.sy, 1e-6) << k.x << " " << k.y;
  }
  EXPECT_EQ(memory::LoadF32(0x4466C0), 3.0f);  // the view's own direction is left alone
  // The reset covers the five words from +12 to +31, which hold the three button words and both
  // stick axes. They are filled with ones first so that a skipped word is noticed.
  for (uint32_t o = 12; o < 32; o += 4) PlantU32(A().pad + o, 0xFFFFFFFF);
  Call<Thiscall, void(uint32_t)>(kAiResetPadAt, self);
  for (uint32_t o = 12; o < 32; o += 4) EXPECT_EQ(memory::Load32(A().pad + o), 0u) << o;
}

// Setting a follow mode also loads its three distances. Modes 2 and 3 share one set, and mode 0
// comes last so that the values the record was built with are shown to return after other modes
// have replaced them.
TEST_F(HeroAiOperationsTest, FollowModes) {
  struct Case {
    int32_t mode;
    float near, middle, far;
  };
  for (const Case k : {Case{1, 9.0f, 10.0f, 9.0f}, Case{2, 30.0f, 11.0f, 12.0f}, Case{3, 30.0f, 11.0f, 12.0f},
                       Case{0, 7.0f, 8.0f, 7.0f}}) {
    Call<Thiscall, void(uint32_t, int32_t)>(kAiSetFollowModeAt, self, k.mode);
    EXPECT_EQ(A().followMode, k.mode);
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kAiGetFollowModeAt, self)), k.mode);
    EXPECT_EQ(A().nearDistance, k.near) << k.mode;
    EXPECT_EQ(A().middleDistance, k.middle) << k.mode;
    EXPECT_EQ(A().farDistance, k.far) << k.mode;
  }
}

TEST_F(HeroAiOperationsTest, InstallAndAttachStates) {
  HeroCharacter& h = Hero(hero);
  // Gives each of the 19 entries a recognisable address, entry s at 0x9000 + 16 * s, so that
  // untouched entries can be checked afterwards. Only entry 8 gets a vtable, because it is the
  // current state and the one whose exit will be called.
  for (uint32_t s = 0; s < 19; ++s) h.stateTable[s] = 0x9000 + 16 * s;
  PlantU32(0x9000 + 16 * 8, stateVtable);
  h.currentState = 8;
  Call<Thiscall, void(uint32_t)>(kAiInstallStatesAt, self);
  // The running state is swapped while it is current, so the old object has to be left before the
  // new one is entered. State 8 now resolves to the default AI state, which is also installed as
  // entry 0; entry 1 becomes the attack state and entry 4 the knockback state.
  EXPECT_EQ(calls, (std::vector<std::string>{"exit 9080", "enter " + H(self + 4)}));
  EXPECT_EQ(h.stateTable[0], self + 4);
  EXPECT_EQ(h.stateTable[8], self + 4);
  EXPECT_EQ(h.stateTable[1], self + 36);
  EXPECT_EQ(h.stateTable[4], self + 76);
  EXPECT_EQ(h.stateTable[2], 0x9020u);
  EXPECT_EQ(h.stateTable[9], 0x9090u);
  EXPECT_EQ(A().statesInstalled, 1);
  calls.clear();
  // Attaching gives each state its hero through slot 3 and fills in the words the AI states share.
  // They point back into this record, so they depend on the leader and the controller address
  // being set beforehand.
  Call<Thiscall, void(uint32_t)>(kAiAttachStatesAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"owner " + H(self + 4) + " " + H(hero),
                                             "owner " + H(self + 36) + " " + H(hero),
                                             "owner " + H(self + 76) + " " + H(hero)}));
  for (uint32_t s : {4u, 36u, 76u}) {
    const AiStateWords& w = memory::Ref<AiStateWords>(self + s);
    EXPECT_EQ(w.blackboard, self + 144);
    EXPECT_EQ(w.leader, leader);
    EXPECT_EQ(w.controller, self);
  }
}

// Runs queued actions by kind. Power use and the held press end as buttons in the pad record,
// while the air jump is a state request that depends on the hero's current state and a countdown.
TEST_F(HeroAiOperationsTest, PendingActions) {
  const uint32_t pad = A().pad;
  // The button tables hold one word per player, so player 1 reads the words at +4.
  A().player = 1;
  PlantU32(0x2C43B8 + 4, 0x100);  // power modifier
  PlantU32(0x2C43D8 + 4, 0x2);    // b0
  PlantU32(0x2C43E8 + 4, 0x8);    // b2, the button of entry 2
  // Kind 2 in bits 1 to 4 and argument 2 in bits 5 to 7 mean: use the power of entry 2. Its button
  // 0x8 is combined with the modifier 0x100 to 0x108, and the same value goes into all three
  // button words of the pad.
  A().pendingAction = uint16_t(2 << 1 | 2 << 5);
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  for (uint32_t o : {12u, 16u, 20u}) EXPECT_EQ(memory::Load32(pad + o), 0x108u) << o;
  // Clears the buttons of the first action, so that the 0x2 checked next can come only from the
  // held press.
  Call<Thiscall, void(uint32_t)>(kAiResetPadAt, self);
  A().pendingAction = uint16_t(4 << 1);
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  for (uint32_t o : {12u, 16u, 20u}) EXPECT_EQ(memory::Load32(pad + o), 0x2u) << o;
  // The air jump waits for the dive.
  A().pendingAction = uint16_t(3 << 1);
  // Outside the dive the countdown is set back to 2 and no jump is requested. In state 10 the jump
  // still has to wait until the countdown is 0, which the call with 1 shows.
  A().actionCountdown = 0;
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  EXPECT_EQ(A().actionCountdown, 2);
  EXPECT_TRUE(calls.empty());
  Hero(hero).currentState = 10;
  A().actionCountdown = 1;
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  EXPECT_TRUE(calls.empty());
  A().actionCountdown = 0;
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 6 kind 0"}));
  // The request was logged with kind 0 and the byte is 1 afterwards, so the hero is marked for an
  // air jump after the state request, not before it.
  EXPECT_EQ(memory::Load8(hero + 1444), 1);
  // Carrying, and unable to fly: nothing.
  calls.clear();
  Hero(hero).carryMode = 1;
  Call<Thiscall, void(uint32_t)>(kAiRunPendingActionAt, self);
  EXPECT_TRUE(calls.empty());
}

// A frame counts as stuck when the hero has moved less than the planted limit in the plane: 0.3 in
// x and in y give 0.09 + 0.09 = 0.18, below 0.25. The height differs by 4 and is ignored, so
// rising or falling in one place still counts.
TEST_F(HeroAiOperationsTest, StuckCount) {
  const uint32_t bb = self + 144;
  PlantF32(0x1B4FD4, 0.25f);
  A().previousPosition = math::Vec3f{1.0f, 1.0f, 5.0f};
  PlantF32(bb, 1.3f), PlantF32(bb + 4, 1.3f), PlantF32(bb + 8, 9.0f);
  // In modes 1, 2 and 4 the count grows from 3 to 4; in 0, 3 and 7 it falls to 0 although the
  // position is the same.
  for (int32_t mode : {1, 2, 4}) {
    A().mode = mode, A().stuckCount = 3;
    Call<Thiscall, void(uint32_t)>(kAiCountStuckFramesAt, self);
    EXPECT_EQ(A().stuckCount, 4) << mode;
  }
  for (int32_t mode : {0, 3, 7}) {
    A().mode = mode, A().stuckCount = 3;
    Call<Thiscall, void(uint32_t)>(kAiCountStuckFramesAt, self);
    EXPECT_EQ(A().stuckCount, 0) << mode;
  }
  A().mode = 1, A().stuckCount = 3;
  PlantF32(bb, 1.5f);  // 0.25 + 0.09 is not below 0.25
  Call<Thiscall, void(uint32_t)>(kAiCountStuckFramesAt, self);
  EXPECT_EQ(A().stuckCount, 0);
  // The comparison is strict: a count of 61 exceeds 60 but not 61.
  A().stuckCount = 61;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, int32_t)>(kAiIsStuckForAt, self, 60)));
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t, int32_t)>(kAiIsStuckForAt, self, 61)));
}

// The result follows the convention of a sort callback, turned round so that the higher score
// comes first. Scores are compared as signed numbers; otherwise the -1 that marks an unusable
// power would sort ahead of every real score. The four-byte buffers show that only the first word
// of a candidate is read.
TEST_F(HeroAiOperationsTest, PowerCandidatesSortHighestFirst) {
  const uint32_t a = Alloc(4), b = Alloc(4);
  struct Case {
    int32_t x, y, r;
  };
  for (const Case k : {Case{5, 3, -1}, Case{3, 5, 1}, Case{4, 4, 0}, Case{-2, 1, 1}, Case{-1, -7, -1}}) {
    PlantU32(a, uint32_t(k.x)), PlantU32(b, uint32_t(k.y));
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kAiPowerCandidateCompareAt, a, b)), k.r) << k.x << " " << k.y;
  }
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

// Further fake addresses. The last one lies beyond the block that the later release and evasion
// tests use, so that the two sets do not overlap.
constexpr uint32_t kAiMoveTestAiObject = 0x0F4490;
constexpr uint32_t kAiMoveTestRoute = 0x0F44A0;
constexpr uint32_t kAiMoveTestRouteUpdate = 0x0F44B0;
constexpr uint32_t kAiMoveTestRouteCancel = 0x0F44C0;
constexpr uint32_t kAiMoveTestTurn = 0x0F44D0;
constexpr uint32_t kAiMoveTestSetPosition = 0x0F44E0;
constexpr uint32_t kAiMoveTestRouteActive = 0x0F44F0;
constexpr uint32_t kAiMoveTestRouteNext = 0x0F4850;

// The movement routines, with the stick, the hero's route object and its turn recorded.
class HeroAiMovementTest : public HeroAiCommandTest {
 protected:
  // Extends the bound hero with the objects that movement goes through: the hero's slot 35 leads
  // to an AI object, whose slot 11 leads to the route. The fakes check the object they are called
  // on, so a routine that follows the wrong pointer fails at once.
  void SetUp() override {
    HeroAiCommandTest::SetUp();
    PlantU32(heroVtable + 0, kAiMoveTestSetPosition);
    PlantU32(heroVtable + 4 * 35, kAiMoveTestAiObject);
    PlantU32(heroVtable + 4 * 47, kAiMoveTestTurn);
    // Slot 7 uses the same fake as the radius, so an object's height is its entry in `radii` too.
    PlantU32(heroVtable + 4 * 7, kAiTestRadius);  // heights of 1.0
    aiObject = Alloc(16), route = Alloc(16);
    PlantU32(aiObject, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kAiMoveTestRoute}));
    // Slot 1 cancels the route, slot 2 tells whether it is active and slot 3 updates it. Slot 4,
    // the next point, is missing here, so a test that follows a route has to plant a longer table.
    PlantU32(route, MakeVtable({0, kAiMoveTestRouteCancel, kAiMoveTestRouteActive, kAiMoveTestRouteUpdate}));
    Fake<Thiscall, uint32_t(uint32_t)>(kAiMoveTestAiObject, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return aiObject;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kAiMoveTestRoute, [this](uint32_t o) {
      EXPECT_EQ(o, aiObject);
      return route;
    });
    Fake<Thiscall, void(uint32_t)>(kAiMoveTestRouteCancel, [this](uint32_t o) {
      EXPECT_EQ(o, route);
      L("route cancel");
    });
    Fake<Thiscall, bool(uint32_t)>(kAiMoveTestRouteActive, [this](uint32_t o) {
      EXPECT_EQ(o, route);
      return true;
    });
    // The request record starts with the hero's address and a distance of 1, and the destination
    // must be the controller's own member at +108. These are checked on every update, so the log
    // needs only a short line.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t)>(
        kAiMoveTestRouteUpdate, [this](uint32_t o, uint32_t request, uint32_t destination, int32_t one) {
          EXPECT_EQ(o, route);
          EXPECT_EQ(memory::Load32(request), hero);
          EXPECT_EQ(memory::LoadF32(request + 4), 1.0f);
          EXPECT_EQ(destination, self + 108);
          EXPECT_EQ(one, 1);
          L("route update");
        });
    Fake<Thiscall, void(uint32_t, int32_t, float, float, float)>(
        kAiMoveTestTurn, [this](uint32_t o, int32_t zero, float x, float y, float) {
          // Coordinates are cut to whole numbers in the log: a turn towards x = 4.4 appears as
          // "turn 4 0". The same holds for the "place" lines.
          EXPECT_EQ(o, hero);
          EXPECT_EQ(zero, 0);
          L("turn " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kAiMoveTestSetPosition, [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, hero);
      L("place " + std::to_string(int(memory::LoadF32(p))) + " " + std::to_string(int(memory::LoadF32(p + 4))));
    });
    // Replaces the stick routine, so the log shows the world direction before it is turned with
    // the view. Each number is cut to four characters, which is why -1 appears as "-1.0".
    Fake<guest::Cdecl, void(uint32_t, float, float)>(kAiSetPadStickAt, [this](uint32_t pad, float x, float y) {
      EXPECT_EQ(pad, A().pad);
      L("stick " + std::to_string(x).substr(0, 4) + " " + std::to_string(y).substr(0, 4));
    });
    // In this fixture a handle holds the object's address directly, without a node in between. The
    // reader below relies on the same form, so tests may plant an object straight into a handle
    // field. The log names the handle by its offset, 324 for the reached object and 328 for the
    // target.
    Fake<guest::Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t o) {
      memory::Store32(h, o);
      L("handle " + std::to_string(h - self) + " " + (o == 0 ? std::string("0") : "set"));
    });
    Fake<guest::Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    // The object's flags are 64 bits wide, with the low word at +80 and the high word at +84.
    // Tests plant one of the two words to choose which half a routine has to look at.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return uint64_t(memory::Load32(o + 80)) | uint64_t(memory::Load32(o + 84)) << 32;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, hero);
      memory::Store32(o + 80, low), memory::Store32(o + 84, high);
      L("mask " + std::to_string(low));
    });
    PlantF32(0x1BD460, 1.0f), PlantF32(0x1B4960, 1.0f), PlantF32(0x1B5930, 1.0f), PlantF32(0x1BD384, 0.5f);
    PlantF32(0x1B4994, 2.0f);
  }
  uint32_t aiObject = 0, route = 0;
  // These two control fakes that individual tests install: `spotFound` decides whether the search
  // for a free place succeeds, and `offScreen` is the answer to the visibility question during
  // release.
  uint8_t spotFound = 0;
  uint32_t offScreen = 0;
  // The threat moves along -x, towards the hero.
  static void PlantVelocity(uint32_t v) {
    memory::StoreF32(v, -2.0f), memory::StoreF32(v + 4, 0.0f), memory::StoreF32(v + 8, 0.0f);
  }
};

// Following returns true while the hero still has to walk. Near the point it returns false and
// looks at height instead: a hero that can fly jumps up towards a higher point, and a hovering
// hero dives when the leader does not hover.
TEST_F(HeroAiMovementTest, FollowLeaderSteersJumpsAndDives) {
  A().followPoint = math::Vec3f{3.0f, 4.0f, 0.0f};
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kAiFollowLeaderAt, self)));
  EXPECT_EQ(calls, (std::vector<std::string>{"stick 0.60 0.80"}));
  calls.clear();
  // About 0.7 away in the plane but 2 higher, so walking is over and the height counts. The
  // cooldown of 2 first has to run out: the call only lowers it to 1 and requests nothing.
  A().followPoint = math::Vec3f{0.5f, 0.5f, 2.0f};
  Hero(hero).heroFlags = 1;
  A().moveCooldown = 2;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiFollowLeaderAt, self)));
  EXPECT_EQ(A().moveCooldown, 1);
  EXPECT_TRUE(calls.empty());
  A().moveCooldown = 0;
  // With the cooldown at 0 the climb takes two parts: the ground jump is requested now, and the
  // air jump is queued as a pending action because it can run only once the hero is in the right
  // state.
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiFollowLeaderAt, self)));
  EXPECT_EQ(calls, (std::vector<std::string>{"request 6 kind 0"}));
  EXPECT_EQ(AiActionKindOf(A().pendingAction), 3);
  calls.clear();
  Hero(hero).hoverMode = 1;
  PlayerSlotOf(1).floorFlag = 1;
  Hero(hero).player = 1;
  // Planted as non-zero so that the check below can see the dive clearing this word.
  memory::Store32(hero + 1532, 7);
  Call<Thiscall, bool(uint32_t)>(kAiFollowLeaderAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 10 kind 0"}));
  EXPECT_EQ(memory::Load32(hero + 1532), 0u);
  calls.clear();
  Hero(leader).hoverMode = 1;  // both hover: no dive
  Call<Thiscall, bool(uint32_t)>(kAiFollowLeaderAt, self);
  EXPECT_TRUE(calls.empty());
}

// Arrival is measured between surfaces: both radii plus the planted 2, here 1 + 1.5 + 2 = 4.5. At
// 4.4 the hero stops, records the object and the current tick as reached, and turns to it. At
// exactly 4.5 it still walks, since the limit has to be undercut.
TEST_F(HeroAiMovementTest, ApproachTargetArrivesWithinBothRadii) {
  const uint32_t target = Alloc(2048);
  PlantU32(target, heroVtable);
  radii[target] = 1.5f;
  PlantF32(target + 56, 4.4f);
  memory::Store32(0x2AFD58, 321);
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t, uint32_t)>(kAiApproachTargetAt, self, target)));
  EXPECT_EQ(calls, (std::vector<std::string>{"handle 324 set", "turn 4 0"}));
  EXPECT_EQ(A().reachedTick, 321);
  EXPECT_EQ(memory::Load32(self + 324), target);
  calls.clear();
  PlantF32(target + 56, 4.5f);  // (1 + 1.5 + 2)^2 is not above 4.5^2
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t)>(kAiApproachTargetAt, self, target)));
  EXPECT_EQ(calls, (std::vector<std::string>{"stick 1.00 0.00"}));
}

// Returns true while walking and false on arrival, as the other movement routines do. The point
// (0.5, 0.5) is about 0.7 away, so the hero only turns to it; its coordinates appear as 0 in the
// log. For (0, -2) the stick gets the unit direction.
TEST_F(HeroAiMovementTest, MoveToPointTurnsOnArrival) {
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t, math::Vec3f)>(kAiMoveToPointAt, self, math::Vec3f{0.5f, 0.5f, 0.0f})));
  EXPECT_EQ(calls, (std::vector<std::string>{"turn 0 0"}));
  calls.clear();
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, math::Vec3f)>(kAiMoveToPointAt, self, math::Vec3f{0.0f, -2.0f, 0.0f})));
  EXPECT_EQ(calls, (std::vector<std::string>{"stick 0.00 -1.0"}));
}

// The distance to the leader decides in stages: beyond 20 the partner is hidden, and beyond 30 it
// is put down near the leader, provided its state allows this and a free place is found. Back
// within 2 it is shown again.
TEST_F(HeroAiMovementTest, RegroupHidesFirstAndPlacesLater) {
  PlantF32(0x1BD454, 2.0f), PlantF32(0x1BD450, 20.0f), PlantF32(0x1BD37C, 30.0f);
  const uint32_t gap = self + 144 + 76;
  Fake<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
      0x5AE4B, [this](uint32_t spot, float x, float y, float, int32_t spread, int32_t clearance, uint32_t found,
                      uint32_t) {
        EXPECT_EQ(x, 10.0f);
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(spread, 200);
        EXPECT_EQ(clearance, 24);
        PlantF32(spot, 11.0f), PlantF32(spot + 4, 1.0f);
        // The search reports success through this byte, and the caller must not use the spot while
        // it is 0.
        PlantU8(found, spotFound);
        L("spot");
        return 0u;
      });
  Fake<Thiscall, void(uint32_t)>(0x1D4AB, [this](uint32_t m) { L(m == 0x3000 ? "root" : "root ?"); });
  Fake<guest::Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x34393, [this](uint32_t o, uint32_t v, uint32_t k) {
    EXPECT_EQ(o, hero);
    L("component " + std::to_string(v) + " " + std::to_string(k));
    return true;
  });
  // 25 lies between the two limits: the first call sets the hidden bit 0x200, logged as 512, and
  // the second finds it set and has nothing left to do.
  PlantF32(gap, 25.0f);
  Call<Thiscall, void(uint32_t)>(kAiRegroupAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"mask 512"}));
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kAiRegroupAt, self);  // hidden, but not far enough to be placed
  EXPECT_TRUE(calls.empty());
  PlantF32(gap, 31.0f);
  // Far enough at 31, but state 3 does not allow placing, so not even a spot is searched for. In
  // state 8 the search runs, and its failure leaves the hero where it is.
  Hero(hero).currentState = 3;
  Call<Thiscall, void(uint32_t)>(kAiRegroupAt, self);
  EXPECT_TRUE(calls.empty());
  Hero(hero).currentState = 8;
  Call<Thiscall, void(uint32_t)>(kAiRegroupAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"spot"}));
  calls.clear();
  spotFound = 1;
  Hero(hero).model = 0x3000;
  // Leaves work in progress in the record. Placing has to end it all: the mode returns to 0, the
  // countdown to 0, the route is cancelled and the target cleared. Of the pending word only the
  // ready bit goes, so 0x4F becomes 0x4E and the queued kind cannot run.
  A().mode = 4, A().pendingAction = 0x4F, A().actionCountdown = 5;
  PlantU32(self + 328, 0x999);
  Call<Thiscall, void(uint32_t)>(kAiRegroupAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"spot", "place 11 1", "root", "mask 0", "component 60 1", "route cancel",
                                             "handle 328 0"}));
  EXPECT_EQ(A().mode, 0);
  EXPECT_EQ(A().pendingAction, 0x4E);
  EXPECT_EQ(A().actionCountdown, 0);
  calls.clear();
  PlantU32(hero + 80, 0x200);
  PlantF32(gap, 1.0f);
  Call<Thiscall, void(uint32_t)>(kAiRegroupAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"mask 0"}));
}

// Fixes the order inside one update: reach, target collection, blackboard, route, then the current
// mode's movement. The later steps use what the earlier ones gathered, so a change of order would
// steer on the previous update's data.
TEST_F(HeroAiMovementTest, UpdateRunsItsStepsInOrder) {
  Fake<Thiscall, double(uint32_t)>(0x7EA21, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    L("reach");
    // The reach of 2.5 must arrive as the distance argument of the target collection, which logs
    // it as "targets 2.5". The push and pop around that call must stay paired.
    return 2.5;
  });
  Fake<guest::Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
    EXPECT_EQ(memory::Load32(m), 0x800300u);
    EXPECT_EQ(memory::Load32(m + 4), 0xACu);
    L("push");
  });
  Fake<guest::Cdecl, void()>(0x59128, [this] { L("pop"); });
  Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
      kCollectTargetsInRangeAt, [this](uint32_t h, uint32_t unused, float d, uint8_t height, float range, uint32_t a,
                                       uint32_t b, uint8_t require) {
        EXPECT_EQ(h, hero);
        EXPECT_EQ(unused | a | require, 0u);
        EXPECT_EQ(b, 16u);
        EXPECT_EQ(height, 0);
        EXPECT_EQ(range, 6.0f);
        L("targets " + std::to_string(d).substr(0, 3));
      });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, math::Vec3f)>(
      kAiBlackboardUpdateAt, [this](uint32_t b, uint32_t h, uint32_t l, math::Vec3f) {
        EXPECT_EQ(b, self + 144);
        EXPECT_EQ(h, hero);
        EXPECT_EQ(l, leader);
        L("blackboard");
      });
  PlantF32(0x1B49C8, 6.0f);
  A().statesInstalled = 1;
  A().mode = 3;
  // Three steps give two stick writes: the third update counts the steps down to the end, sets the
  // mode back to 0 and leaves the stick alone, hence the test for k < 2 below.
  A().moveSteps = 3;
  A().moveDirection[0] = 0.6f, A().moveDirection[1] = 0.8f;
  // Old button bits are planted to show that each update starts by emptying the pad; otherwise a
  // button pressed once would stay held.
  PlantU32(A().pad + 16, 0xFF);
  PlantF32(hero + 56, 7.0f);
  std::vector<std::string> step = {"reach", "push", "targets 2.5", "pop", "blackboard", "route update"};
  for (int k = 0; k < 3; ++k) {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kAiUpdateAt, self);
    std::vector<std::string> expected = step;
    if (k < 2) expected.push_back("stick 0.60 0.80");
    EXPECT_EQ(calls, expected) << k;
  }
  EXPECT_EQ(A().mode, 0);
  EXPECT_EQ(memory::Load32(A().pad + 16), 0u);
  // The position is stored at the end of the update, so that the next one can measure how far the
  // hero has moved.
  EXPECT_EQ(A().previousPosition.x, 7.0f);
  // Following a route: towards the route's next point while the route lasts and the partner has
  // not been stuck for more than 60 updates; at the point it turns and stops.
  PlantU32(route, MakeVtable({0, kAiMoveTestRouteCancel, kAiMoveTestRouteActive, kAiMoveTestRouteUpdate,
                              kAiMoveTestRouteNext}));
  bool active = true;
  math::Vec3f next{};
  Fake<Thiscall, bool(uint32_t)>(kAiMoveTestRouteActive, [&](uint32_t r) {
    EXPECT_EQ(r, route);
    return active;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAiMoveTestRouteNext, [&](uint32_t r, uint32_t out) {
    EXPECT_EQ(r, route);
    memory::Ref<math::Vec3f>(out) = next;
    L("next point");
    return out;
  });
  // Switches the real counting off, because it would change the `stuckCount` that each case plants
  // before the update reads it.
  Fake<Thiscall, void(uint32_t)>(kAiCountStuckFramesAt, [this](uint32_t a) { EXPECT_EQ(a, self); });
  const std::string stop = "destination value " + H(self + 108) + " 0";
  struct Route {
    bool active;
    math::Vec3f next;
    int32_t stuck;
    std::vector<std::string> tail;
    int32_t mode;
  } routes[] = {
      {true, {10.0f, 4.0f, 0.0f}, 60, {"next point", "stick 0.60 0.80"}, 4},
      {true, {10.0f, 4.0f, 0.0f}, 61, {"next point", "stick 0.60 0.80", "route cancel", stop}, 0},
      {true, {7.5f, 0.5f, 0.0f}, 0, {"next point", "turn 7 0", stop}, 0},
      {false, {10.0f, 4.0f, 0.0f}, 0, {}, 0},
  };
  for (const Route& k : routes) {
    SCOPED_TRACE(k.stuck);
    active = k.active;
    next = k.next;
    A().mode = 4;
    A().stuckCount = k.stuck;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kAiUpdateAt, self);
    std::vector<std::string> expected = step;
    expected.insert(expected.end(), k.tail.begin(), k.tail.end());
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(A().mode, k.mode);
  }
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

// Fake addresses for the hero's component list and for the threat's motion object, kept apart from
// the two earlier blocks.
constexpr uint32_t kAiOpsTestComponents = 0x0F4800;
constexpr uint32_t kAiOpsTestFind = 0x0F4810;
constexpr uint32_t kAiOpsTestDelete = 0x0F4820;
constexpr uint32_t kAiOpsTestMotion = 0x0F4830;
constexpr uint32_t kAiOpsTestVelocity = 0x0F4840;

// Release removes the AI component, gives the hero its own state table again, makes it visible and
// drops its targets. Only with a second player present and the hero off screen is it also moved
// next to the leader.
TEST_F(HeroAiMovementTest, ReleaseGivesTheHeroItsStatesBack) {
  PlantU32(heroVtable + 4 * 41, kAiOpsTestComponents);
  const uint32_t list = Alloc(16), component = Alloc(16);
  PlantU32(list, MakeVtable({0, 0, kAiOpsTestFind}));
  std::vector<uint32_t> slots(21, 0);
  // The component is deleted through slot 20. The logged flag 1 asks for the memory to be freed as
  // well, not just for the destructor.
  slots[20] = kAiOpsTestDelete;
  const uint32_t vt = Alloc(4 * 21);
  for (uint32_t k = 0; k < 21; ++k) PlantU32(vt + 4 * k, slots[k]);
  PlantU32(component, vt);
  Fake<Thiscall, uint32_t(uint32_t)>(kAiOpsTestComponents, [this, list](uint32_t o) {
    EXPECT_EQ(o, hero);
    return list;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAiOpsTestFind, [list, component](uint32_t l, uint32_t type) {
    EXPECT_EQ(l, list);
    EXPECT_EQ(type, 0x1DDBF8u);
    return component;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(kAiOpsTestDelete, [this, component](uint32_t o, uint32_t flags) {
    EXPECT_EQ(o, component);
    L("delete " + std::to_string(flags));
  });
  Fake<Thiscall, uint32_t(uint32_t)>(kInitStateTableAt, [this](uint32_t h) {
    EXPECT_EQ(h, hero);
    L("own states");
    return 0u;
  });
  Fake<guest::Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
    EXPECT_EQ(h, hero + 432);
    L("targets released");
  });
  Fake<guest::Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [this](uint32_t p, float margin) {
    EXPECT_EQ(p, hero + 56);  // the hero's position
    EXPECT_EQ(margin, 0.75f);
    return offScreen;
  });
  Fake<guest::Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
      0x5AE4B, [this](uint32_t spot, float x, float y, float z, int32_t spread, int32_t clearance, uint32_t found,
                      uint32_t zero) {
        EXPECT_NE(spot, 0u);
        EXPECT_NE(found, 0u);
        char b[96];
        std::snprintf(b, sizeof b, "spot %g %g %g %d %d %u", x, y, z, spread, clearance, zero);
        L(b);  // about the leader
        return 0u;
      });
  Fake<guest::Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x34393, [this](uint32_t o, uint32_t v, uint32_t k) {
    EXPECT_EQ(o, hero);
    L("component " + std::to_string(v) + " " + std::to_string(k));
    return true;
  });
  PlantF32(0x1B58D4, 0.75f);
  // Both the hidden bit 0x200 and an unrelated bit are set; the logged "mask 1" shows that only
  // the hidden bit is removed.
  PlantU32(hero + 80, 0x201);
  offScreen = 1;
  PlantU32(0x2C2F90, 1);  // one player: never moved
  A().statesInstalled = 1;
  Call<Thiscall, void(uint32_t)>(kAiReleaseAt, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"delete 1", "own states", "mask 1", "targets released"}));
  EXPECT_EQ(A().statesInstalled, 1);
  calls.clear();
  // The spot search here never reports success, so the hero is put at the leader's own position
  // (10, 0). Unlike regrouping, release cannot wait for a later update to try again.
  PlantU32(0x2C2F90, 2);
  Call<Thiscall, void(uint32_t)>(kAiReleaseAt, self);  // nothing found: put on the partner itself
  EXPECT_EQ(calls, (std::vector<std::string>{"delete 1", "own states", "mask 1", "targets released",
                                             "spot 10 0 0 200 24 0", "place 10 0", "mask 1", "component 60 1"}));
  calls.clear();
  offScreen = 0;
  Call<Thiscall, void(uint32_t)>(kAiReleaseAt, self);
  EXPECT_EQ(calls.size(), 4u);
  calls.clear();
  // Without a hero there is nothing to give back, and the routine must return before it touches
  // any of the objects above.
  A().hero = 0;
  Call<Thiscall, void(uint32_t)>(kAiReleaseAt, self);
  EXPECT_TRUE(calls.empty());
}

// Covers the three object handles in the record, which follow different rules: an offered target
// can be refused, a reached object carries the tick at which it was reached, and a focus object
// stays until another replaces it.
TEST_F(HeroAiMovementTest, TargetsAndReachedObjects) {
  const uint32_t object = Alloc(128), refused = Alloc(128), high = Alloc(128);
  // The flag 0x100 in the low word or 0x20 in the high word makes an object unfit as a target.
  // Offering such an object keeps the present target; offering 0 clears it.
  PlantU32(refused + 80, 0x100);
  PlantU32(high + 84, 0x20);
  Call<Thiscall, void(uint32_t, uint32_t)>(kAiOfferTargetAt, self, object);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kAiGetTargetAt, self)), object);
  for (uint32_t o : {refused, high}) Call<Thiscall, void(uint32_t, uint32_t)>(kAiOfferTargetAt, self, o);
  EXPECT_EQ(memory::Load32(self + 328), object);
  Call<Thiscall, void(uint32_t, uint32_t)>(kAiOfferTargetAt, self, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kAiGetTargetAt, self)), 0u);
  // A lost target ends the mode.
  PlantU32(self + 328, high);
  A().mode = 2;
  PlantU32(high + 84, 0x80);
  Call<Thiscall, void(uint32_t)>(kAiCheckTargetLostAt, self);
  EXPECT_EQ(A().mode, 0);
  // Reached objects carry the tick.
  memory::Store32(0x2AFD58, 50);
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kAiSetReachedObjectAt, self, 0, object);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kAiGetReachedTargetAt, self)), object);
  EXPECT_EQ(A().reachedTick, 50);
  memory::Store32(0x2AFD58, 60);
  // With the first argument 2 and no object the call changes nothing: the object stays and the
  // tick remains 50. With 1 and no object the handle is emptied and the tick moves on to 60.
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kAiSetReachedObjectAt, self, 2, 0);
  EXPECT_EQ(A().reachedTick, 50);
  EXPECT_EQ(memory::Load32(self + 324), object);
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kAiSetReachedObjectAt, self, 1, 0);
  EXPECT_EQ(A().reachedTick, 60);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kAiGetReachedTargetAt, self)), 0u);
  // The focus object is only ever set, never cleared by a 0.
  Call<Thiscall, void(uint32_t, uint32_t)>(kAiSetFocusObjectAt, self, object);
  Call<Thiscall, void(uint32_t, uint32_t)>(kAiSetFocusObjectAt, self, 0);
  EXPECT_EQ(memory::Load32(self + 488), object);
  Call<Thiscall, void(uint32_t, float)>(kAiSetPowerRateAt, self, 1.5f);
  EXPECT_EQ(A().powerRate, 1.5f);
}

// The slots the characters and the hero call on a player's controller reach its own routines, as
// the image's table lays them out: a target that turned untargetable ends the mode (6), the
// hero's contact is the object reached (3), a hit's attacker is offered as the target (13), the
// warning is a jump from the ground (8), the two pushes are the timed moves (9 jumps, 12 only
// moves), and the test before them answers whether no command is pending (14).
TEST_F(HeroAiMovementTest, TheSlotsTheCharactersAndTheHeroCallAreTheControllersOwn) {
  // Replaces the partial table from the base fixture, so that the slots used below hold the
  // controller's declared entries.
  testing_guest::PlantDeclaredEntries(kAiControllerVtable);
  const auto slot = [](uint32_t n) { return memory::Load32(kAiControllerVtable + 4 * n); };
  const uint32_t attacker = Alloc(128), lost = Alloc(128), direction = Alloc(12);
  PlantU32(lost + 84, 0x80 | 0x10000);
  PlantU32(self + 328, lost);
  A().mode = 2;
  Call<Thiscall, void(uint32_t)>(slot(6), self);
  EXPECT_EQ(A().mode, 0);
  memory::Store32(0x2AFD58, 77);
  // A contact given with the argument 6 and an object is recorded, and stamped with tick 77.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(slot(3), self, 0x6, attacker);
  EXPECT_EQ(memory::Load32(self + 324), attacker);
  EXPECT_EQ(A().reachedTick, 77);
  PlantU32(self + 328, 0);
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(13), self, attacker);
  EXPECT_EQ(memory::Load32(self + 328), attacker);
  A().command = 0;
  // A bool comes back in the lowest byte of the register and the rest is undefined, so the result
  // has to be masked before it is compared.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(14), self) & 0xFF), 1u);
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(8), self, 0);
  EXPECT_EQ(A().command, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(14), self) & 0xFF), 0u);
  // The third component must not affect the result: (3, 4, 9) still gives (0.6, 0.8), because the
  // moves are made in the plane.
  memory::StoreF32(direction, 3.0f), memory::StoreF32(direction + 4, 4.0f), memory::StoreF32(direction + 8, 9.0f);
  // A thiscall routine removes its own stack arguments. Comparing the stack pointer after both
  // pushes shows that the slots take exactly the arguments the callers give them. The step counts
  // are 0.5 * 30 = 15 and 2 * 30 = 60.
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t, float)>(slot(9), self, direction, 0.5f);
  EXPECT_EQ(A().command, 5);
  EXPECT_FLOAT_EQ(A().moveDirection[0], 0.6f);
  EXPECT_FLOAT_EQ(A().moveDirection[1], 0.8f);
  EXPECT_EQ(A().moveSteps, 15);
  memory::StoreF32(direction, -4.0f), memory::StoreF32(direction + 4, 3.0f);
  Call<Thiscall, void(uint32_t, uint32_t, float)>(slot(12), self, direction, 2.0f);
  EXPECT_EQ(A().command, 4);
  EXPECT_FLOAT_EQ(A().moveDirection[0], -0.8f);
  EXPECT_FLOAT_EQ(A().moveDirection[1], 0.6f);
  EXPECT_EQ(A().moveSteps, 60);
  EXPECT_EQ(c.esp, esp);
}

// Evasion needs a threat that is close and moving towards the hero, a hero able to react, and in
// follow modes 0 and 1 a successful random draw. On success the hero turns to the threat and an
// evade action is queued for 30 updates.
TEST_F(HeroAiMovementTest, IncomingAttackIsEvaded) {
  const uint32_t threat = Alloc(2048), motion = Alloc(16);
  PlantU32(threat, heroVtable);
  PlantU32(heroVtable + 4 * 34, kAiOpsTestMotion);
  PlantU32(motion, MakeVtable({0, 0, 0, 0, 0, kAiOpsTestVelocity}));
  // The threat stands 3 away on the x axis and moves along -x. The routine finds it through the
  // blackboard word at +60.
  PlantF32(threat + 56, 3.0f);
  PlantU32(self + 144 + 60, threat);
  Fake<Thiscall, uint32_t(uint32_t)>(kAiOpsTestMotion, [threat, motion](uint32_t o) {
    EXPECT_EQ(o, threat);
    return motion;
  });
  // The motion member's slot 5 takes one buffer (the member's own copy of its vector) and pops it.
  std::vector<uint32_t> copiedBy;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAiOpsTestVelocity, [&copiedBy](uint32_t m, uint32_t a) {
    copiedBy.push_back(m);
    PlantVelocity(a);
    return a;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t) {
    double s = 0;
    for (uint32_t k = 0; k < 3; ++k) s += double(memory::LoadF32(v + 4 * k)) * memory::LoadF32(v + 4 * k);
    for (uint32_t k = 0; k < 3; ++k) memory::StoreF32(v + 4 * k, float(memory::LoadF32(v + 4 * k) / std::sqrt(s)));
    return v;
  });
  // The random draw is fixed at 0.4, between the limits 0.5 for follow mode 0 and 0.3 for mode 1,
  // so the same draw succeeds in one and fails in the other. The log line shows whether a draw was
  // made at all.
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
    L("draw");
    return 0.4f;
  });
  PlantF32(0x1BD3F8, 16.0f), PlantF32(0x1B49BC, 0.5f), PlantF32(0x1BD380, 0.3f), PlantF32(0x1BD384, 0.5f);
  A().pendingAction = 0xFF21;
  // Follow mode 0: the draw 0.4 passes 0.5; the threat runs at the hero.
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kAiCheckIncomingAttackAt, self)));
  EXPECT_EQ(calls, (std::vector<std::string>{"draw", "turn 3 0"}));
  EXPECT_EQ(copiedBy, (std::vector<uint32_t>{motion}));
  // Kind 7 in bits 1 to 4 adds 0xE to 0xFF21 and gives 0xFF2F; the ready bit and the upper bits
  // are kept.
  EXPECT_EQ(A().pendingAction, 0xFF2F);
  EXPECT_EQ(A().actionCountdown, 30);
  // Follow mode 1: the same draw fails 0.3.
  calls.clear();
  A().followMode = 1;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiCheckIncomingAttackAt, self)));
  EXPECT_EQ(calls, (std::vector<std::string>{"draw"}));
  // Follow mode 2 draws nothing; a threat too far away is no threat.
  calls.clear();
  A().followMode = 2;
  // The planted 16 is compared with the squared distance: 4.5 gives 20.25 and is too far, while 3
  // gives 9 and is near enough.
  PlantF32(threat + 56, 4.5f);
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiCheckIncomingAttackAt, self)));
  EXPECT_TRUE(calls.empty());
  // A hovering hero that cannot fly on never evades.
  PlantF32(threat + 56, 3.0f);
  Hero(hero).hoverMode = 1;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t)>(kAiCheckIncomingAttackAt, self)));
  Hero(hero).heroFlags = 1;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t)>(kAiCheckIncomingAttackAt, self)));
}

// Checks the extent of two small routines. The situation constructor clears 188 bytes and must
// stop there, which the pattern in the following word proves. The state's deleting routine puts
// the base vtable in place, returns the object, and frees it only when its flag is 1.
TEST_F(HeroAiMovementTest, SmallRecords) {
  const uint32_t situation = AllocFilled(200);
  for (uint32_t o = 0; o < 200; o += 4) PlantU32(situation + o, 0xEEEEEEEE);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kAiSituationConstructAt, situation)), situation);
  for (uint32_t o = 0; o < 188; o += 4) EXPECT_EQ(memory::Load32(situation + o), 0u) << o;
  EXPECT_EQ(memory::Load32(situation + 188), 0xEEEEEEEEu);
  std::vector<uint32_t> freed;
  Fake<guest::Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  const uint32_t state = Alloc(32);
  PlantU32(state, 0x1BD3A8);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kAiStateBaseDeleteAt, state, 0)), state);
  EXPECT_EQ(memory::Load32(state), 0x1BD38Cu);
  EXPECT_TRUE(freed.empty());
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kAiStateBaseDeleteAt, state, 1);
  EXPECT_EQ(freed, (std::vector<uint32_t>{state}));
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

// Init takes the hero from the player's own slot and the leader from the other player's, clears
// what an earlier binding left behind, and attaches the AI states. The exit routine then destroys
// both records.
TEST_F(HeroAiMovementTest, InitBindsTheHeroAndTheExitTearsBothDown) {
  const uint32_t other = Instance(0);
  PlayerSlotOf(1).hero = hero;
  PlayerSlotOf(0).hero = leader;
  // The port bytes are crossed, so player 1 must end up with the pad of port 0. This shows that
  // the pad is chosen by port and not by player number.
  PlantU8(0x44A7F8, 1), PlantU8(0x44A7F9, 0);
  Fake<guest::Cdecl, bool(uint32_t, float)>(0x3441D, [this](uint32_t o, float v) {
    EXPECT_EQ(o, hero);
    L("param " + std::to_string(v).substr(0, 4));
    return false;
  });
  Fake<guest::Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) { L("release " + std::to_string(h)); });
  PlantF32(0x1BD384, 0.25f);
  // Gives the fields values that differ from those init must set, so that each check below proves
  // a write. Hero and leader are emptied because the fixture had bound them already.
  A().statesInstalled = 1, A().mode = 3, A().powerBudget = 2, A().actionCountdown = 4, A().moveCooldown = 9;
  A().hero = A().leader = 0;
  Call<Thiscall, void(uint32_t, int32_t)>(kAiInitAt, self, 1);
  EXPECT_EQ(A().player, 1);
  EXPECT_EQ(A().hero, hero);
  EXPECT_EQ(A().leader, leader);
  EXPECT_EQ(A().pad, 0x334DC8u);
  EXPECT_EQ(A().statesInstalled, 0);
  EXPECT_EQ(A().mode, 0);
  EXPECT_EQ(A().powerBudget, 20);
  EXPECT_EQ(A().actionCountdown, 0);
  EXPECT_EQ(A().moveCooldown, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"param 0.25", "owner " + H(self + 4) + " " + H(hero),
                                             "owner " + H(self + 36) + " " + H(hero),
                                             "owner " + H(self + 76) + " " + H(hero),
                                             "release " + std::to_string(hero + 432),
                                             "destination reset " + H(self + 108),
                                             "destination value " + H(self + 108) + " 0"}));
  // At exit both records are torn down, the later one first.
  calls.clear();
  Fake<Thiscall, void(uint32_t)>(0x9067C, [this](uint32_t b) { L("blackboard gone " + H(b)); });
  Fake<Thiscall, void(uint32_t)>(0x106C3C, [this](uint32_t m) { L("member gone " + H(m)); });
  Call<guest::Cdecl, void()>(kAiExitDestructAt);
  // Within a record the members go in the reverse of their layout: focus, target and reached
  // handles, then the blackboard, then the destination. Afterwards the controller's own vtable is
  // in place, and the three states are back at their base vtable.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "release " + std::to_string(self + 488), "release " + std::to_string(self + 328),
                       "release " + std::to_string(self + 324), "blackboard gone " + H(self + 144),
                       "member gone " + H(self + 108), "release " + std::to_string(other + 488),
                       "release " + std::to_string(other + 328), "release " + std::to_string(other + 324),
                       "blackboard gone " + H(other + 144), "member gone " + H(other + 108)}));
  for (uint32_t r : {self, other}) {
    EXPECT_EQ(memory::Load32(r), 0x1BD404u);
    for (uint32_t s : {4u, 36u, 76u}) EXPECT_EQ(memory::Load32(r + s), 0x1BD38Cu);
  }
}

// The deleting form runs the destructor and frees the record only for bit 0 of its flags.
TEST_F(HeroAiMovementTest, DeleteTearsDownAndFreesOnlyWhenAsked) {
  std::vector<uint32_t> freed;
  Fake<guest::Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) { L("release " + std::to_string(h)); });
  Fake<Thiscall, void(uint32_t)>(0x9067C, [this](uint32_t b) { L("blackboard gone " + H(b)); });
  Fake<Thiscall, void(uint32_t)>(0x106C3C, [this](uint32_t m) { L("member gone " + H(m)); });
  Fake<guest::Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t a) { freed.push_back(a); });
  // The values 2 and 3 show that bit 0 alone decides about freeing: 2 leaves the record allocated
  // and 3 frees it. The same record can be torn down repeatedly because the freeing routine is
  // only a recording fake.
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(flags);
    calls.clear();
    freed.clear();
    // Overwrites the vtable with a pattern, so that finding the proper one afterwards proves that
    // this call wrote it.
    memory::Store32(self, 0x5A5A5A5A);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9072E, self, flags)), self);
    EXPECT_EQ(calls, (std::vector<std::string>{"release " + std::to_string(self + 488), "release " + std::to_string(self + 328),
                                               "release " + std::to_string(self + 324), "blackboard gone " + H(self + 144),
                                               "member gone " + H(self + 108)}));
    EXPECT_EQ(memory::Load32(self), 0x1BD404u);
    for (uint32_t s : {4u, 36u, 76u}) EXPECT_EQ(memory::Load32(self + s), 0x1BD38Cu);
    EXPECT_EQ(freed, (flags & 1) ? std::vector<uint32_t>{self} : std::vector<uint32_t>{});
  }
  // After four calls the stack pointer is back at its starting value, so the routine removed its
  // flags argument each time.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace hero
