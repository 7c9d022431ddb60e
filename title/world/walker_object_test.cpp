/*
 * Checks a walker's update, reset, draw, strikes, construction and teardown by calling its guest
 * routines by address on a 704-byte record. The routines and slots these reach are fakes, many of
 * which write to one shared log, so the order of its lines is the order of control. In an update
 * the near test chooses the flags of a step record, the controller fills that record in, and floor
 * queries decide where the walker is placed. Planted constants and slots must be ready before the
 * call under test.
 */
#include "title/world/walker_object.h"

#include <algorithm>
#include <map>
#include <vector>

#include "title/world/object_frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// A walker whose members are fakes at their offsets; the near test, list moves and the step
// record the controller receives are what these tests read.
class WalkerObjectTest : public WorldTest {
 protected:
  uint32_t self = 0, params = 0, home = 0;
  double distance = 0, range = 10;
  uint8_t sendHome = 0;
  // The step record's flags as the controller saw them. The tests expect 0, 1 or 2, so 0xFFFF
  // exposes an update that never asked the controller.
  uint32_t seenFlags = 0xFFFF;

  // The walker's own heading (answering `heading`), heading setter (logged) and radius 1.5, each
  // checking it is asked of the walker.
  void PlantOwnSlots(uint16_t heading) {
    PlantU32(kWalkerObjectVtable + 4 * 3, S<uint16_t(uint32_t)>([this, heading](uint32_t o) {
               EXPECT_EQ(o, self);
               return heading;
             }));
    PlantU32(kWalkerObjectVtable + 4 * 2, S<void(uint32_t, int32_t)>([this](uint32_t o, int32_t h) {
               EXPECT_EQ(o, self);
               Log("heading " + Hex(h));
             }));
    PlantU32(kWalkerObjectVtable + 4 * 5, S<double(uint32_t)>([this](uint32_t o) {
               EXPECT_EQ(o, self);
               return 1.5;
             }));
  }

  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1BA3B8, 900.0f);
    PlantF32(0x1B7F00, 4.0f);
    self = Alloc(704);
    // The fill goes first, since it would wipe the table addresses stored below, and it keeps a
    // field nobody set from passing as zero.
    memory::FillGuest(self, 0xCD, 704);
    memory::Store32(self, kWalkerObjectVtable);
    memory::Store32(self + 112, kWalkerControllerVtable);
    Game(self).stateMaskLow = 0x8200;
    Game(self).stateMaskHigh = 4;
    home = Alloc(12);
    params = Alloc(8);
    // Every stub checks it is asked of the walker or of its own member.
    memory::Store32(params, SlotTable({{9, S<double(uint32_t)>([this](uint32_t p) {
                                          EXPECT_EQ(p, params);
                                          return range;
                                        })},
                                       {11, S<uint32_t(uint32_t)>([this](uint32_t p) {
                                          EXPECT_EQ(p, params);
                                          return home;
                                        })}}));
    // An update reaches its settings by a chain: slot 35 gives the controller at +112, its slot 12
    // gives params, and slots 9 and 11 of params give the range and the home point.
    PlantU32(kWalkerObjectVtable + 4 * 35, S<uint32_t(uint32_t)>([](uint32_t o) { return o + 112; }));
    PlantU32(kWalkerControllerVtable + 4 * 12, S<uint32_t(uint32_t)>([this](uint32_t c) {
               EXPECT_EQ(c, self + 112);
               return params;
             }));
    // The flags are copied during the call, while the step record is known to hold them.
    // Displacement and turn stay as the update made them, which the stand-still test relies on.
    PlantU32(kWalkerControllerVtable + 4 * 1, S<void(uint32_t, uint32_t)>([this](uint32_t c, uint32_t s) {
      Log("controller " + Hex(c - self));
      seenFlags = memory::Ref<MotionStep>(s).flags;
    }));
    PlantU32(kWalkerObjectVtable + 4 * 0, S<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, self);
      const math::Vec3f v = memory::Ref<math::Vec3f>(p);
      Log("place " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z));
    }));
    memory::Store32(self + 88, SlotTable({{1, S<uint8_t(uint32_t, uint32_t)>([this](uint32_t m, uint32_t s) {
                                            EXPECT_EQ(m, self + 88);
                                            EXPECT_EQ(memory::Load32(s), self);
                                            Log("motion");
                                            return uint8_t(0);
                                          })}}));
    memory::Store32(self + 688, SlotTable({{7, S<void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t s) {
                                             EXPECT_EQ(m, self + 688);
                                             EXPECT_EQ(memory::Load32(s), self);
                                             Log("owned");
                                           })}}));
    memory::Store32(self + 680, SlotTable({{11, S<uint8_t(uint32_t)>([this](uint32_t m) {
                                              EXPECT_EQ(m, self + 680);
                                              return sendHome;
                                            })}}));
    Fake<Cdecl, double(uint32_t)>(0xCFAD3, [this](uint32_t o) {
      Log("distance " + Hex(o));
      return distance;
    });
    for (const auto& [at, name] : {std::pair{0xD0ADBu, "dim"}, {0x5A845u, "list10"}, {0x5A8F1u, "list40"},
                                   {0xCE418u, "sequence"}, {0xCF9B2u, "definition"}})
      Fake<Cdecl, void(uint32_t)>(at, [this, name = std::string(name)](uint32_t o) {
        Log(name + (o == self ? "" : " elsewhere"));
      });
  }
  // Clears the log so that checks see one update only. The state mask carries over between
  // updates, and so does the position, because placing is faked.
  void Update() {
    calls.clear();
    seenFlags = 0xFFFF;
    Call<Thiscall, void(uint32_t)>(0xD7CBF, self);
  }
};

// The limit is inclusive and the distance is compared with a square: range 10 accepts 100 and
// refuses 100.0001. A range under the planted 4 is raised to it, so range 3 still accepts 16. When
// sendHome is 1 the planted 900 replaces the squared range, so 900 is near and 900.01 is far.
TEST_F(WalkerObjectTest, NearTestUsesTheControllerRangeOrTheHomeDistance) {
  struct Case {
    uint32_t state;
    uint8_t sendHome;
    double range, distance;
    bool near;
  } cases[] = {
      {0x8200, 0, 10, 100, true},     {0x8200, 0, 10, 100.0001, false}, {0x8200, 0, 3, 16, true},
      {0x8200, 0, 3, 16.001, false},  {0x8200, 0, 4, 16, true},         {0x8200, 1, 10, 900, true},
      {0x8200, 1, 10, 900.01, false}, {0x208200, 0, 10, 900, true},     {0x208200, 0, 40, 901, false},
  };
  for (const Case& k : cases) {
    Game(self).stateMaskLow = k.state;
    sendHome = k.sendHome;
    range = k.range;
    distance = k.distance;
    Update();
    const bool entered = Called("list10");
    const bool sentHome = Called("sequence");
    if (k.state & kWalkerSentHome) {
      EXPECT_FALSE(entered);
      EXPECT_EQ(seenFlags, 0u);
    } else {
      EXPECT_EQ(entered, k.near) << k.range << " " << k.distance;
      EXPECT_EQ(seenFlags, k.near ? 1u : 0u);
    }
    EXPECT_EQ(sentHome, k.sendHome && !k.near) << k.distance;
  }
}

// A reset goes back to the far list with the sent-home and reset bits; drawing draws the owned
// objects before the walker itself; a strike is one record handed to the owned objects and the
// members, whose striker handle is released afterwards.
TEST_F(WalkerObjectTest, ResetDrawAndStrikesReachTheOwnedObjectsAndMembers) {
  Fake<Thiscall, void(uint32_t)>(0x5D85A, [this](uint32_t o) { Log("object.reset " + Hex(o)); });
  Game(self).stateMaskLow = 0x8010;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD6B5C, self);
  // 0x8010 becomes 0x208210: the reset adds 0x200000 and 0x200 and keeps the other bits, after the
  // base reset and before the walker joins list40.
  EXPECT_EQ(calls, (std::vector<std::string>{"object.reset " + Hex(self), "mask " + Hex(self) + " 208210 4", "list40"}));

  // Replaces the table SetUp gave the owned objects; 2B0 in the log is their offset, 688, in hex.
  memory::Store32(self + 688,
                  SlotTable({{6, S<void(uint32_t)>([this](uint32_t l) { Log("owned.draw " + Hex(l - self)); })},
                             {10, S<void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                                const RefRecord& k = memory::Ref<RefRecord>(r);
                                Log("owned.strike " + Hex(l - self) + " " + Hex(k.object) + " " + Hex(k.flags));
                              })}}));
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xD0B15, [this](uint32_t o, uint32_t a, uint32_t b) {
    Log("render " + Hex(o) + " " + std::to_string(a) + " " + std::to_string(b));
  });
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD6B82, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"owned.draw 2B0", "render " + Hex(self) + " 1 1"}));

  uint32_t record = 0;
  // The routine that builds the strike record is faked, so object and flags are filled in here for
  // the owned objects' fake to read back. The address is kept to check that the broadcast gets the
  // same record and that the handle released is the one at +8.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD7450, [&](uint32_t r, uint32_t object, uint32_t flags, uint32_t striker) {
        record = r;
        memory::Ref<RefRecord>(r).object = object;
        memory::Ref<RefRecord>(r).flags = flags;
        Log("record " + Hex(object) + " " + Hex(flags) + " " + Hex(striker));
        return r;
      });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCE49E, [&](uint32_t o, uint32_t r) {
    EXPECT_EQ(r, record);
    Log("broadcast " + Hex(o));
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t h) {
    EXPECT_EQ(h, record + 8);
    Log("release");
    return 0u;
  });
  const uint32_t striker = Alloc(96);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xD834B, self, 0x21, striker);
  // Release has to come last: the owned objects and the broadcast are both handed the record while
  // it still holds the striker handle.
  EXPECT_EQ(calls, (std::vector<std::string>{"record " + Hex(self) + " 21 " + Hex(striker),
                                             "owned.strike 2B0 " + Hex(self) + " 21", "broadcast " + Hex(self),
                                             "release"}));
}

TEST_F(WalkerObjectTest, FarActiveWalkerStopsAndAFarSentHomeWalkerIsResetHome) {
  // The sent-home bit is set at the start. The first mask, 8210, shows the update clearing it, and
  // the last, 208210, shows it set again when the walker is reset home.
  Game(self).stateMaskLow = 0x8210 | kWalkerSentHome;
  distance = 1e9;
  sendHome = 1;
  memory::Ref<math::Vec3f>(home) = {7.0f, 8.0f, 9.0f};
  PlantU32(kWalkerObjectVtable + 4 * 1, S<uint32_t(uint32_t)>([this](uint32_t o) {
             EXPECT_EQ(o, self);
             return home;
           }));
  // The stand-still step: the floor at the walker's own place (home) with its radius, then with
  // the second query's radius (0 here).
  PlantU32(0x2AFD54, 0x1E7E1);
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [this](uint32_t level, float x, float y, float z,
                                                                           float r) {
    Log("floor " + Hex(level) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r));
    return -100.0;
  });
  PlantOwnSlots(0x1234);
  Update();
  EXPECT_EQ(seenFlags, 2u);
  EXPECT_EQ(Matching("mask ").at(0), "mask " + Hex(self) + " 8210 4");
  EXPECT_EQ(Matching("floor "), (std::vector<std::string>{"floor 1E7E1 7 8 9 1.5", "floor 1E7E1 7 8 9 0"}));
  const std::vector<std::string> tail(calls.end() - 4, calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"sequence", "definition", "mask " + Hex(self) + " 208210 4", "place 7 8 9"}));
}

// An active walker near the viewer whose controller asks for a step of (4, -2, 1.5) from
// (10, 20, 5); the floor heights the queries answer are the input.
class WalkerBackOffTest : public WalkerObjectTest {
 protected:
  // Heights in the order the queries ask for them, the last one repeating. Set at least one before
  // Update: on an empty list size() - 1 wraps round and at(0) throws.
  std::vector<double> floors;
  size_t floorCalls = 0;

  void SetUp() override {
    WalkerObjectTest::SetUp();
    // Half a unit of time turns the controller's (4, -2, 1.5) into a move of (2, -1, 0.75), so the
    // whole step from (10, 20, 5) ends at (12, 19, 5.75).
    PlantF32(0x1B479C, 0.5f);   // time step
    PlantF32(0x1B4A24, 0.25f);  // back-off step
    PlantF32(0x1B4944, 1.0f);   // back-off limit
    PlantF32(0x1B3D48, 2.0f);   // back-off rise
    PlantF32(0x1B4994, 0.3f);   // radius of the second floor query
    PlantF32(0x1B4790, 0.125f); // lift above the floor
    PlantU32(0x2AFD54, 0x1E7E1);
    Game(self).stateMaskLow = 0x8210;
    Game(self).position = {10.0f, 20.0f, 5.0f};
    distance = 0;
    PlantU32(kWalkerObjectVtable + 4 * 1, S<uint32_t(uint32_t)>([](uint32_t o) { return o + 56; }));
    PlantOwnSlots(0xFFF0);
    PlantU32(kWalkerObjectVtable + 4 * 25, S<void(uint32_t, uint32_t, uint32_t)>([this](uint32_t o, uint32_t a, uint32_t b) {
      EXPECT_EQ(o, self);
      Log("notice " + std::to_string(a) + " " + std::to_string(b));
    }));
    PlantU32(kWalkerControllerVtable + 4 * 1, S<void(uint32_t, uint32_t)>([this](uint32_t c, uint32_t s) {
      EXPECT_EQ(c, self + 112);
      MotionStep& m = memory::Ref<MotionStep>(s);
      m.displacement = {4.0f, -2.0f, 1.5f};
      // The turn is not scaled by the time step: 0xFFF0 + 0x20 is 0x10010, which 16 bits keep as
      // 0x10, while half the turn would give 0.
      m.turn = 0x20;
    }));
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x759E4, [this](uint32_t level, float x, float y, float z, float r) {
          Log("floor " + Hex(level) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r));
          const double h = floors.at(std::min(floorCalls, floors.size() - 1));
          ++floorCalls;
          return h;
        });
  }
};

// The first query asks at the old height, 5, with the walker's radius; the second asks at the new
// height, 5.75, with the small radius. A floor at -100 is below both, so nothing is backed off or
// lifted.
TEST_F(WalkerBackOffTest, FlatGroundTakesTheWholeStep) {
  floors = {-100.0};
  Update();
  EXPECT_EQ(Matching("floor"), (std::vector<std::string>{"floor 1E7E1 12 19 5 1.5", "floor 1E7E1 12 19 5.75 0.3"}));
  EXPECT_EQ(Count("notice"), 0);
  EXPECT_EQ(calls.back(), "place 12 19 5.75");
  EXPECT_TRUE(Called("heading 10"));  // 0xFFF0 + 0x20, wrapped
}

// Floor 6 is above height 5, so the step is blocked and notice 1 goes out. A candidate gives back
// the share s of the (2, -1) move and drops by 2 * s. At s = 0.25 it is (11.5, 19.25, 4.5), under
// floor 5; at s = 0.5 it is (11, 19.5, 4), above floor 3, and is taken. Only then is the vertical
// 0.75 added, and 4.75 clears floor 4.
TEST_F(WalkerBackOffTest, HigherGroundBacksOffToTheFirstCandidateOnTheFloor) {
  floors = {6.0, 5.0, 3.0, 4.0};
  Update();
  EXPECT_EQ(Matching("floor"), (std::vector<std::string>{"floor 1E7E1 12 19 5 1.5", "floor 1E7E1 11.5 19.25 4.5 1.5",
                                                         "floor 1E7E1 11 19.5 4 1.5", "floor 1E7E1 11 19.5 4.75 0.3"}));
  EXPECT_EQ(Matching("notice"), (std::vector<std::string>{"notice 1 0"}));
  EXPECT_EQ(calls.back(), "place 11 19.5 4.75");
}

TEST_F(WalkerBackOffTest, AtTheLimitTheLastCandidateIsLiftedOntoTheFloor) {
  floors = {100.0};
  Update();
  // Candidates at 0.25, 0.5 and 0.75 of the step; the search ends when s reaches 1.
  EXPECT_EQ(Matching("floor"), (std::vector<std::string>{"floor 1E7E1 12 19 5 1.5", "floor 1E7E1 11.5 19.25 4.5 1.5",
                                                         "floor 1E7E1 11 19.5 4 1.5", "floor 1E7E1 10.5 19.75 3.5 1.5",
                                                         "floor 1E7E1 10.5 19.75 4.25 0.3"}));
  EXPECT_EQ(Matching("notice"), (std::vector<std::string>{"notice 1 0", "notice 4 0"}));
  EXPECT_EQ(calls.back(), "place 10.5 19.75 100.125");
}

TEST_F(WalkerBackOffTest, ALevelWithoutVerticalStepsKeepsTheHeight) {
  floors = {-100.0};
  // In little-endian order this word, 0x00FB04FB, puts 0x04 at 0x2AFCDD and leaves bit 2 clear in
  // the bytes around it. With the opposite pattern below, it shows that this bit alone keeps the
  // height at 5.
  PlantU32(0x2AFCDC, 0x0400 | 0xFB00FB);  // bit 2 of the byte at 0x2AFCDD
  Update();
  EXPECT_EQ(calls.back(), "place 12 19 5");
  PlantU32(0x2AFCDC, 0xFB00FB00);  // every other bit of that byte
  Update();
  EXPECT_EQ(calls.back(), "place 12 19 5.75");
}

// Construction and teardown with every member a logging fake: the layout's order (the walker
// controller's own members among them) and its reverse, each with the walker's table in place.
class WalkerObjectMembersTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    self = Alloc(704);
    for (uint32_t i = 0; i < 704; i += 4) memory::Store32(self + i, 0xC9000000u + i);
    PlantU32(kWalkerObjectVtable + 4 * core::kSlotPosition, S<uint32_t(uint32_t)>([](uint32_t o) { return o + 56; }));
    LogWordCalls(self,
                 {{0x105890, "motion"}, {0x106A8C, "part"}, {0x1074C9, "goal"}, {0x1084DF, "render"},
                  {0x108517, "scripts"}, {0x108702, "owned"}, {0x10871C, "~owned"}, {0x108550, "~scripts"},
                  {0x10513A, "~render"}, {0x107502, "~goal"}, {0x1043A1, "~params"}, {0x1040A3, "~part"},
                  {0x1039B8, "~motion"}, {0x5D7EA, "~object"}},
                 {{0xCF9B2, "definition"}, {0x5A8F1, "list40"}, {0x558D4, "delete"}});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x106B98, [this](uint32_t at, uint32_t position) {
      Log("params +" + Hex(at - self) + " " + Hex(position - self));
      return at;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t properties) {
          Log("object +" + Hex(o - self) + " " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
              Hex(properties));
          // The marker stands for the base class's table, which the walker's constructor must
          // replace before it builds its members. The base's 0x10 must survive too: the mask
          // logged later is 8210, so 0x8200 is added to it.
          memory::Store32(o, 0x0B1EC700);
          Game(o).stateMaskLow = 0x10;
          Game(o).stateMaskHigh = 4;
          return o;
        });
  }
  uint32_t self = 0;
};

TEST_F(WalkerObjectMembersTest, ConstructionFollowsTheLayout) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xD7C12, self, 0x1C4A18u, 1.5f,
                                                                                         -2.5f, 3.0f, 0x7700u)),
            self);
  // The object travels in ecx and the other five arguments on the stack. A thiscall routine pops
  // its own arguments, so esp must be back where it began.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "object +0 1C4A18 1.5 -2.5 3 7700", "motion +58 1C2A64", "part +84 1C2A64", "params +1B0 38",
                       "goal +1D8 1C2A64", "render +238 1C2A64", "scripts +268 1C2A64", "owned +2B0 1C2A64",
                       "definition +0 1C2A64", "mask " + Hex(self) + " 8210 4", "list40 +0 1C2A64"}));
  EXPECT_EQ(memory::Load32(self + 112), kWalkerControllerVtable);
  EXPECT_EQ(memory::Load32(self + 680), kResetFlagMemberVtable);
  // The fill left 0xAC in this byte (684 is 0x2AC), so 0 proves that the constructor clears the
  // flag.
  EXPECT_EQ(memory::Load8(self + 684), 0);
}

TEST_F(WalkerObjectMembersTest, TeardownRunsTheLayoutBackwardsAndDeletesOnFlag) {
  const std::vector<std::string> teardown{"~owned +2B0 1C2A64", "~scripts +268 1C2A64", "~render +238 1C2A64",
                                          "~goal +1D8 1C2A64",  "~params +1B0 1C2A64",  "~part +84 1C2A64",
                                          "~motion +58 1C2A64", "~object +0 1C2A64"};
  memory::Store32(self, 0x0B1EC700);
  Call<Thiscall, void(uint32_t)>(0xD6B0F, self);
  EXPECT_EQ(calls, teardown);
  // With 0 the storage is kept; with 1 the delete follows the base teardown, and self is returned
  // either way. The marker is stored again each round so that the walker's table in the log must
  // come from the teardown itself.
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    memory::Store32(self, 0x0B1EC700);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD7CA3, self, flags)), self);
    std::vector<std::string> expected = teardown;
    if (flags) expected.push_back("delete +0 1C2A64");
    EXPECT_EQ(calls, expected);
  }
}

}  // namespace
}  // namespace world
