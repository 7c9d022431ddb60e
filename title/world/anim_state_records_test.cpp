/*
 * Runs the walker records' routines through their guest addresses, against hand-built vtables and
 * faked callees. The base fixture builds a record, an animated part, an owner and a three-entry
 * animation directory; stubs write each call to a log, which the tests compare to check both
 * arguments and order. A second fixture adds a walker with the chain of members that leads to its
 * goal point, and measures how one floor-following step changes a preset displacement. The
 * remaining tests cover the shared script key, the target point and the two deleting destructors.
 */
#include "title/world/anim_state_records.h"

#include <map>

#include "title/core/lighting.h"
#include "title/core/object_system.h"
#include "title/script/entries.h"
#include "title/script/script_manager.h"
#include "title/world/script_ref_records.h"
#include "title/world/object_frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// An arbitrary nonzero value: the faked lookup logs it but does not read memory there.
constexpr uint32_t kAnimTestDirectory = 0x6600;

class AnimStateRecordsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PlantString(0x1C2A14, "stand");
    PlantString(0x1BCA64, "move");
    PlantString(0x1BCEB8, "idle-move");
    // The record's table: slot 5 is PlayAnimation itself, slots 6 and 7 are recorded.
    PlantU32(kAnimStateRecordVtable + 4 * 5, 0xD6843);
    for (uint32_t k : {6u, 7u})
      PlantU32(kAnimStateRecordVtable + 4 * k,
               Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this, k](uint32_t r, uint32_t o, uint32_t v) {
                 Log("record.slot" + std::to_string(k) + " " + Hex(r) + " " + Hex(o) + " " + std::to_string(v));
               }));
    part = Alloc(16);
    // Slot 2 is the one the record uses to play, so it alone gets a recorder.
    memory::Store32(part, MakeVtable({0, 0,
                                      Stub<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
                                          [this](uint32_t p, uint32_t a, uint32_t b, uint32_t d) {
                                            Log("part.play " + Hex(p) + " " + Hex(a) + " " + Hex(b) + " " + Hex(d));
                                          })}));
    owner = MakeObject().address;
    ownerScript = Obj(owner).script;
    // Slot 12 of the owner's script hands out the directory. It reads the fixture's field at call
    // time, so a test can set directory to 0 later and see the effect.
    memory::Store32(ownerScript, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Giving(&directory, &ownerScript)}));
    // Stands in for the directory lookup: names absent from the map give 0, as a missing entry
    // would.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t d, uint32_t name, uint32_t) {
      Log("find " + Hex(d) + " " + memory::ReadGuestCString(name, 16));
      auto it = entries.find(memory::ReadGuestCString(name, 16));
      return it == entries.end() ? 0u : it->second;
    });
    for (const char* n : {"stand", "move", "idle-move"}) {
      const uint32_t e = Alloc(12);
      // The size is read before the insertion below, so the data words differ: 0xA000 for stand,
      // 0xA001 for move and 0xA002 for idle-move.
      memory::Store32(e + 4, 0xA000 + uint32_t(entries.size()));
      entries[n] = e;
    }
    record = Alloc(16);
    // The filler makes a field that the constructor failed to write show up as 0xCDCDCDCD.
    memory::FillGuest(record, 0xCD, 16);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD7538, record, part)), record);
  }
  // A getter handing out *v, asked of *of.
  uint32_t Giving(const uint32_t* v, const uint32_t* of) {
    // Both pointers are followed when the stub runs, and the check on self proves that the getter
    // was called on the expected object.
    return Stub<Thiscall, uint32_t(uint32_t)>([v, of](uint32_t self) {
      EXPECT_EQ(self, *of);
      return *v;
    });
  }
  AnimStateRecord& R() { return memory::Ref<AnimStateRecord>(record); }
  // Only the low byte of the result is compared.
  uint32_t Play(int32_t n) { return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0xD6843, record, owner, n) & 0xFF; }
  uint32_t part = 0, owner = 0, ownerScript = 0, record = 0, directory = kAnimTestDirectory;
  std::map<std::string, uint32_t> entries;
};

TEST_F(AnimStateRecordsTest, ConstructionAndReset) {
  EXPECT_EQ(R().vtable, kAnimStateRecordVtable);
  EXPECT_EQ(R().animatedPart, part);
  EXPECT_EQ(R().flags, 1u);
  EXPECT_EQ(R().current, 0);
  // 0x402 has a bit outside the exclusive group and 18 is a final number, so the reset must
  // overwrite both fields outright to pass.
  R().flags = 0x402;
  R().current = 18;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xD6835, record, 0x77u);
  EXPECT_EQ(R().flags, 1u);
  EXPECT_EQ(R().current, 0);
}

TEST_F(AnimStateRecordsTest, PlayAnimationNamesEachNumber) {
  // Number 2 appears twice because the walk flag picks its name. 0 and 8 are accepted without a
  // lookup, while 9 and 20 return 0 and still clear current.
  struct Case {
    int32_t number;
    uint32_t flags;
    const char* name;  // nullptr: nothing looked up
    uint32_t result;
    int32_t current;
  } cases[] = {{0, 1, nullptr, 1, 0},        {1, 1, "stand", 1, 1},   {2, 2, "move", 1, 2},
               {2, 1, "idle-move", 1, 2},    {3, 1, "move", 1, 3},    {4, 1, "move", 1, 4},
               {5, 1, "move", 1, 5},         {6, 1, "move", 1, 6},    {7, 1, "move", 1, 7},
               {8, 1, nullptr, 1, 0},        {9, 1, nullptr, 0, 0},   {20, 1, nullptr, 0, 0}};
  for (const Case& k : cases) {
    // 12 is neither final nor among the requested numbers, so no case is refused early, and an
    // expected 0 must have been written by the call.
    R().current = 12;
    R().flags = k.flags;
    calls.clear();
    EXPECT_EQ(Play(k.number), k.result) << k.number;
    EXPECT_EQ(R().current, k.current) << k.number;
    std::vector<std::string> want;
    if (k.name) {
      want.push_back("find " + Hex(kAnimTestDirectory) + " " + k.name);
      // The part receives the word stored at +4 of the entry, not the entry's address.
      want.push_back("part.play " + Hex(part) + " 0 " + Hex(memory::Load32(entries[k.name] + 4)) + " 1");
    }
    // The log is compared in order, so slot 6 has to come after the part starts playing.
    if (k.number == 7) want.push_back("record.slot6 " + Hex(record) + " " + Hex(owner) + " 2");
    if (k.number == 8) want.push_back("record.slot7 " + Hex(record) + " " + Hex(owner) + " 2");
    EXPECT_EQ(calls, want) << k.number;
  }
}

TEST_F(AnimStateRecordsTest, PlayAnimationRefusals) {
  R().current = 3;
  EXPECT_EQ(Play(3), 0u);
  R().current = 1;
  EXPECT_EQ(Play(1), 0u);
  for (int32_t final : {18, 19}) {
    R().current = final;
    // 0 and 8 are included because the final check precedes even the numbers that need no lookup.
    for (int32_t n : {0, 1, 8}) EXPECT_EQ(Play(n), 0u);
    EXPECT_EQ(R().current, final);
  }
  // Refused requests do not get as far as the lookup, which would have left a "find" line.
  EXPECT_TRUE(calls.empty());
  R().current = 4;
  directory = 0;
  EXPECT_EQ(Play(1), 0u);
  // Without a directory the old number stays, in contrast to the missing entries below, which
  // clear it.
  EXPECT_EQ(R().current, 4);
  directory = kAnimTestDirectory;
  // An entry that is missing, or one without data, ends the animation but is accepted.
  memory::Store32(entries["stand"] + 4, 0);
  EXPECT_EQ(Play(1), 1u);
  EXPECT_EQ(R().current, 0);
  entries.erase("move");
  // The previous call left 0, so a nonzero number is needed to see this one being cleared.
  R().current = 4;
  EXPECT_EQ(Play(3), 1u);
  EXPECT_EQ(R().current, 0);
  EXPECT_EQ(Count("part.play"), 0);
}

TEST_F(AnimStateRecordsTest, SetFlagsActsOnTheFirstFlagPresent) {
  // In the fourth case 0xA with a request of 0x41 gives 0x9: 0x1 is tried before 0x40, replaces
  // the walk flag and keeps 0x8. The locked cases show 0x1 and 0x200 being dropped, while the walk
  // flag and the held flag 0x20 still get through.
  struct Case {
    uint32_t before, request, after;
    bool locked;
  } cases[] = {{0x41, 0x10 | 0x2, 0x51, false},   {0x41, 0x400000 | 0x2, 0x400041, false},
               {0x401, 0x2, 0x402, false},        {0x8 | 0x2, 0x1 | 0x40, 0x9, false},
               {0x2, 0x4, 0x4, false},            {0x2, 0x200, 0x200, false},
               {0x2, 0x40, 0x40, false},          {0x2, 0x1, 0x2, true},
               {0x2, 0x200, 0x2, true},           {0x1, 0x2, 0x2, true},
               {0x1, 0x20, 0x21, true}};
  for (const Case& k : cases) {
    // 0xFB sets the whole byte except bit 2, so the unlocked cases also show that the other level
    // bits do not block a change.
    core::LevelSpotFlags = k.locked ? 0x4 : 0xFB;
    R().flags = k.before;
    R().current = 5;
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xD6919, record, owner, k.request) & 0xFF), 1u);
    EXPECT_EQ(R().flags, k.after) << Hex(k.request);
    if (k.request & 0x38) {
      // A held flag restarts the standing animation from no animation.
      EXPECT_EQ(R().current, 1) << Hex(k.request);
      EXPECT_EQ(Count("part.play"), 1);
    } else {
      EXPECT_EQ(R().current, 5);
    }
  }
}

TEST_F(AnimStateRecordsTest, ClearFlagsNeverLeavesZero) {
  // A request of 0x41 leaves 0x40 alone because it contains 0x1. A request of 0x240 on 0x60 resets
  // the group and keeps the held flag, giving 0x21. Words that would end as 0 become 1, even for
  // an empty request.
  struct Case {
    uint32_t before, request, after;
  } cases[] = {{0x2, 0x2, 0x1},           {0x4 | 0x8, 0x4, 0x9},     {0x40, 0x41, 0x40},
               {0x200 | 0x10, 0x10, 0x200}, {0x8, 0x8, 0x1},          {0x400000, 0x400000, 0x1},
               {0x20 | 0x40, 0x240, 0x21}, {0x0, 0x0, 0x1}};
  for (const Case& k : cases) {
    R().flags = k.before;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xD69E4, record, owner, k.request);
    EXPECT_EQ(R().flags, k.after) << Hex(k.before) << " " << Hex(k.request);
  }
}

TEST_F(AnimStateRecordsTest, QueriesOfFlagsAndNumbers) {
  // 0x400000 is outside the held flags, so the record still counts as settled.
  R().flags = 0x400042;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6A3C, record)), 0x400042u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6A40, record) & 0xFF), 1u);
  for (uint32_t f : {0x8u, 0x10u, 0x20u}) {
    R().flags = 0x2 | f;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6A40, record) & 0xFF), 0u);
  }
  // The range runs past both ends of 0..8 and 19..20, so an error of one at a boundary would show.
  for (int32_t n = -1; n <= 22; ++n) {
    R().current = n;
    const uint32_t want = (n >= 0 && n <= 8) || n == 19 || n == 20 ? 1 : 0;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6A4B, record) & 0xFF), want) << n;
  }
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xD6A8B, record, 0x1234u, 0x5678u);
  EXPECT_EQ(calls, std::vector<std::string>{"part.play " + Hex(part) + " 0 1234 5678"});
}

class AnimFollowFloorTest : public AnimStateRecordsTest {
 protected:
  void SetUp() override {
    AnimStateRecordsTest::SetUp();
    // These values and the heights used below are exact in binary, which lets the tests compare
    // floats for equality.
    PlantF32(0x1B4A24, 0.5f);
    PlantF32(0x1B4A74, 0.125f);
    core::LevelSpotLift = 2.0f;
    core::LevelSpotFlags = 0;
    core::FloorObjectWord = 0x4321;
    // The height is a constant 10 wherever the walker stands, so only its z decides the outcome;
    // the log keeps the arguments for checking.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t level, float x, float y, float z,
                                                                             float r) {
      Log("floor " + Hex(level) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r));
      return 10.0;
    });
    walker = MakeObject().address;
    Place(walker, 1, 2, 12.0f);
    Obj(walker).radius = 0.75f;
    goalObject = Alloc(16);
    goalPoint = Alloc(12);
    // Offset 8 is the point's z. 30 is far enough from the floor's 10 to tell which height was
    // used.
    memory::StoreF32(goalPoint + 8, 30.0f);
    // Slot 7 gives the goal point and slot 11 the ground byte, which is read at call time so that
    // a test can change it.
    memory::Store32(goalObject, MakeVtable({0, 0, 0, 0, 0, 0, 0, Giving(&goalPoint, &goalObject), 0, 0, 0,
                                            Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t g) {
                                              EXPECT_EQ(g, goalObject);
                                              return ground;
                                            })}));
    goalMember = Alloc(16);
    memory::Store32(goalMember, MakeVtable({0, 0, 0, 0, 0, Giving(&goalObject, &goalMember)}));
    controller = Alloc(16);
    // The chain runs from the walker's memberE through slot 8 to goalMember, then through slot 5
    // to goalObject. Each getter checks its receiver, so a wrong hop fails.
    memory::Store32(controller, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, Giving(&goalMember, &controller)}));
    Obj(walker).memberE = controller;
    step = Alloc(28);
    memory::Ref<MotionStep>(step).object = walker;
    R().flags = 0x2;
  }
  // The displacement starts at 1, so a result of 1 means no correction, 0.875 one step down and
  // 1.125 one step up.
  float StepZ(float z, int32_t current = 1) {
    Place(walker, 1, 2, z);
    R().current = current;
    memory::Ref<MotionStep>(step).displacement.z = 1.0f;
    Call<Thiscall, void(uint32_t, uint32_t)>(0xD7572, record, step);
    return memory::Ref<MotionStep>(step).displacement.z;
  }
  uint32_t walker = 0, goalObject = 0, goalPoint = 0, goalMember = 0, controller = 0, step = 0;
  // An ordinary ground value: masked with 0xFE it stays 0x30, so the floor height is used.
  uint8_t ground = 0x30;
};

// Ground 10 lifted by 2: the band is 11.5 .. 12.5.
TEST_F(AnimFollowFloorTest, OneStepOutsideTheBandNoneInside) {
  EXPECT_EQ(StepZ(12.75f), 0.875f);
  // Exactly on the upper edge, and next on the lower one, nothing changes.
  EXPECT_EQ(StepZ(12.5f), 1.0f);
  EXPECT_EQ(StepZ(11.5f), 1.0f);
  EXPECT_EQ(StepZ(11.25f), 1.125f);
  EXPECT_EQ(Matching("floor")[0], "floor 4321 1 2 12.75 0.75");
  // Animation 8 is not lifted: its band is 9.5 .. 10.5.
  EXPECT_EQ(StepZ(11.0f, 8), 0.875f);
}

TEST_F(AnimFollowFloorTest, SpecialGroundTakesTheGoalPointsHeight) {
  ground = 0x40;
  EXPECT_EQ(StepZ(31.75f), 1.0f);  // 30 + 2 with the band
  EXPECT_EQ(StepZ(32.75f), 0.875f);
  ground = 0x41;
  // Bit 0 is masked off, so 0x41 behaves like 0x40.
  EXPECT_EQ(StepZ(32.75f), 0.875f);
  ground = 0x42;
  // 12 sits inside the floor's own band; had the goal's height been used, the result would be
  // 1.125.
  EXPECT_EQ(StepZ(12.0f), 1.0f);
}

TEST_F(AnimFollowFloorTest, WithoutWalkFlagOrWithTheLevelBitNothingMoves) {
  R().flags = 0x1;
  EXPECT_EQ(StepZ(40.0f), 1.0f);
  core::LevelSpotFlags = 4;
  EXPECT_EQ(StepZ(40.0f), 1.0f);
  // The level bit turned 0x1 into the walk flag without touching the displacement.
  EXPECT_EQ(R().flags, 0x2u);
  R().flags = 0x402;
  EXPECT_EQ(StepZ(40.0f), 1.0f);
  // The walk flag was already there, so the word is kept whole, including the bit outside the
  // group.
  EXPECT_EQ(R().flags, 0x402u);
  EXPECT_EQ(Count("floor"), 0);
}

TEST_F(AnimStateRecordsTest, ScriptKeyIsOneSharedRecordWithTheCurrentNumber) {
  std::vector<uint32_t> exits;
  Fake<Cdecl, int32_t(int32_t)>(0x162DAF, [&](int32_t f) {
    exits.push_back(uint32_t(f));
    return 0;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(script::kScriptRefCtorAt, [](uint32_t r) {
    // The fake writes recognisable fields, so the checks below can trace them from the empty
    // reference into the shared record.
    memory::Store32(r, script::kScriptRefVtable);
    memory::Store32(r + 4, 0);
    memory::Store32(r + 8, 0x7FFFFFFF);
    return r;
  });
  // Logging the table found at destruction tells the two temporaries apart.
  Fake<Thiscall, void(uint32_t)>(script::kScriptRefDtorAt, [this](uint32_t r) { Log("ref.dtor " + Hex(memory::Load32(r))); });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(script::kScriptRefAssignAt, [](uint32_t r, uint32_t o) {
    memory::Store32(r + 4, memory::Load32(o + 4));
    memory::Store32(r + 8, memory::Load32(o + 8));
    return r;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x22AF6, [](uint32_t r, uint32_t s, uint32_t mode) {
    memory::Store32(r, kScriptRefWithByteVtable);
    memory::Store32(r + 4, memory::Load32(s + 4));
    memory::Store32(r + 8, memory::Load32(s + 8));
    memory::Store32(r + 12, 0);
    memory::Store8(r + 16, uint8_t(mode));
    return r;
  });
  R().current = 7;
  const uint32_t a = Call<Thiscall, uint32_t(uint32_t)>(0xD76CD, record);
  EXPECT_EQ(a, kAnimStateScriptKey);
  EXPECT_EQ(memory::Load8(a + 16), 7u);
  EXPECT_EQ(memory::Load32(a + 8), 0x7FFFFFFFu);
  EXPECT_EQ(memory::Load32(a), kScriptRefWithByteVtable);
  EXPECT_EQ(exits, std::vector<uint32_t>{0x17CADE});
  // The keyed temporary goes first, still with its own table, then the empty one it was copied
  // from. The shared record is not destroyed here.
  EXPECT_EQ(calls, (std::vector<std::string>{"ref.dtor " + Hex(kScriptRefWithByteVtable),
                                             "ref.dtor " + Hex(script::kScriptRefVtable)}));
  R().current = 18;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD76CD, record)), a);
  // The second call rewrites the same record, so the address from the first call now reads 18, and
  // the exit handler is not registered again.
  EXPECT_EQ(memory::Load8(a + 16), 18u);
  EXPECT_EQ(exits.size(), 1u);
}

TEST_F(AnimStateRecordsTest, TargetPointHoldsOnePointOrTheSentinel) {
  PlantF32(kTargetPointSentinel, -5000.0f);
  const uint32_t t = Alloc(16);
  memory::FillGuest(t, 0xCD, 16);
  Call<Thiscall, void(uint32_t)>(0xD67D6, t);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(memory::LoadF32(t + 4 + 4 * k), -5000.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6802, t) & 0xFF), 0u);
  memory::StoreF32(t + 8, 1.0f);  // only the first float is looked at
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6802, t) & 0xFF), 0u);
  // The opposite mix: x is real and y is the sentinel, and the point counts as set.
  memory::StoreF32(t + 4, 1.0f);
  memory::StoreF32(t + 8, -5000.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6802, t) & 0xFF), 1u);
  const uint32_t o = Alloc(16), p = Alloc(12);
  memory::Ref<math::Vec3f>(p) = {3.0f, 4.0f, 5.0f};
  memory::Store32(o, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, Stub<Thiscall, uint32_t(uint32_t)>([o, p](uint32_t self) {
                                   EXPECT_EQ(self, o);
                                   return p;
                                 })}));
  // 0x11 and 0x22 fill the two ignored parameters.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD681B, t, 0x11u, o, 0x22u);
  EXPECT_EQ(memory::Ref<TargetPoint>(t).point.z, 5.0f);
  EXPECT_EQ(memory::Ref<TargetPoint>(t).point.x, 3.0f);
}

TEST_F(AnimStateRecordsTest, DeletingDestructorsFreeUncountedOnBitZero) {
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { freed.push_back(b); });
  for (auto [at, table] : {std::pair{0xD7555u, kAnimStateRecordVtable}, {0xD751Bu, kTargetPointVtable}}) {
    const uint32_t r = Alloc(16);
    // A made-up table value, so the check below proves that the destructor wrote the class's own
    // table.
    memory::Store32(r, 0x1234);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(at, r, 0)), r);
    EXPECT_EQ(memory::Load32(r), table);
    // With bit 0 clear the memory is kept, so the same block can be passed again with 1 and freed
    // once.
    EXPECT_TRUE(freed.empty());
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(at, r, 1);
    EXPECT_EQ(freed, std::vector<uint32_t>{r});
    freed.clear();
  }
}

}  // namespace
}  // namespace world
