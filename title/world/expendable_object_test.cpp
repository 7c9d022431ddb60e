/*
 * Runs the expendable object's routines at their guest addresses and checks the guest memory and
 * the order of calls they leave behind. The fixture plants the constants and a virtual table, and
 * replaces the routines outside the class with fakes that write to a shared call log. Build
 * constructs an object on dirty memory, Hit sends it a damage record, and Current reads its points
 * straight from memory. Tests clear the log after building when only the later calls matter.
 */
#include "title/world/expendable_object.h"

#include "title/world/object_frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class ExpendableObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The routines read these two constants from guest memory, so they must be planted before a
    // test constructs or updates an object.
    PlantF32(0x1B4A58, 45.0f);
    PlantF32(0x1B3D70, 1.0f);
    // The first 46 slots are copied from the fixture's object table, so slots not replaced below
    // keep their usual stubs. The copy has to come first, or it would undo the entry for slot 40.
    for (uint32_t i = 0; i < 46; ++i) PlantU32(kExpendableObjectVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    PlantU32(kExpendableObjectVtable + 4 * 40, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 88; }));
    // The value pair as these tests read it: +4 current, +8 maximum.
    PlantU32(kValuePairVtable + 4 * 7, Stub<Thiscall, double(uint32_t)>([](uint32_t v) { return memory::LoadF32(v + 8); }));
    // Setters log as well as store, which lets a test see their order; the getters stay silent, so
    // reading the points twice adds nothing to the log.
    PlantU32(kValuePairVtable + 4 * 8, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t v, float f) {
      memory::StoreF32(v + 8, f);
      Log("points.max " + Num(f));
    }));
    PlantU32(kValuePairVtable + 4 * 9, Stub<Thiscall, double(uint32_t)>([](uint32_t v) { return memory::LoadF32(v + 4); }));
    PlantU32(kValuePairVtable + 4 * 10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t v, float f) {
      memory::StoreF32(v + 4, f);
      Log("points.current " + Num(f));
    }));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          return self;
        });
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) { Log("definition " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t, uint32_t v) { Log("short68 " + std::to_string(v)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  }
  uint32_t Build() {
    const uint32_t self = Alloc(112);
    // Filling with 0xCD makes a field that the constructor skips show up as junk and not as a
    // plausible zero. The block is 12 bytes longer than the 100-byte object.
    memory::FillGuest(self, 0xCD, 112);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xD91F8, self, 0x5000u, 1.0f,
                                                                                            2.0f, 3.0f, 0x6000u)),
              self);
    TrackObject(self);
    return self;
  }
  void Hit(uint32_t self, float amount) {
    const uint32_t r = Alloc(36);
    // Offset 8 of the record is the strength, the only field TakeHit reads.
    memory::StoreF32(r + 8, amount);
    Call<Thiscall, void(uint32_t, uint32_t)>(0xD92FE, self, r);
  }
  // The pair starts at 88 and its current value lies 4 bytes in, hence 92; the maximum follows at
  // 96.
  float Current(uint32_t self) { return memory::LoadF32(self + 92); }
};

TEST_F(ExpendableObjectTest, ConstructorSetsBothPointsThenTheDefinition) {
  const uint32_t self = Build();
  EXPECT_EQ(memory::Load32(self), kExpendableObjectVtable);
  EXPECT_EQ(memory::Load32(self + 88), kValuePairVtable);
  // The exact sequence matters: the base comes first, and both points are set before the
  // definition is applied.
  EXPECT_EQ(calls, (std::vector<std::string>{"base 5000 1 2 3 6000", "points.current 45", "points.max 45",
                                             "definition " + Hex(self), "short68 2"}));
  EXPECT_EQ(memory::LoadF32(self + 96), 45.0f);
}

TEST_F(ExpendableObjectTest, HitsTakeTheWholeNumberAndRetireByTheFloatAmount) {
  struct Case {
    float before, amount, after;
    bool retired;
  } cases[] = {{10.0f, 5.0f, 5.0f, true},  {10.0f, 4.0f, 6.0f, false}, {10.0f, 0.5f, 10.0f, false},
               {0.5f, 0.5f, 0.5f, true},   {0.75f, 0.5f, 0.75f, false}, {10.0f, 5.75f, 5.0f, true},
               {10.0f, -2.0f, 12.0f, false}};
  for (const Case& k : cases) {
    const uint32_t self = Build();
    // Written directly to memory, past the logging setter, to start each case from its own points
    // and not from 45.
    memory::StoreF32(self + 92, k.before);
    calls.clear();
    Hit(self, k.amount);
    EXPECT_EQ(Current(self), k.after) << k.before << " " << k.amount;
    EXPECT_EQ(Called("retire " + Hex(self)), k.retired) << k.before << " " << k.amount;
  }
}

TEST_F(ExpendableObjectTest, AfterDepletingAnyPositiveHitRetires) {
  const uint32_t self = Build();
  Call<Thiscall, void(uint32_t)>(0xD9285, self);
  EXPECT_EQ(Current(self), 0.0f);
  // Reaching zero is not enough by itself; the object retires only when the next hit runs the
  // test.
  EXPECT_FALSE(Called("retire " + Hex(self)));
  Hit(self, 0.25f);
  EXPECT_TRUE(Called("retire " + Hex(self)));
}

TEST_F(ExpendableObjectTest, UpdateRunsTheSharedFrameWithAStillStep) {
  const uint32_t self = Build();
  // The step lives in Update's stack frame, so its fields are copied into the log while the call
  // is still running.
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t step) {
    const MotionStep& s = memory::Ref<MotionStep>(step);
    Log("frame " + Hex(o) + " " + Hex(s.object) + " " + Num(s.scale) + " " + Num(s.displacement.x) + " " +
        Num(s.displacement.z) + " " + std::to_string(s.turn) + " " + Hex(s.flags));
    return uint8_t(0);
  });
  // Dirties the stack just below the current top, where Update will place its step. The zeros
  // expected in the log must therefore have been written and cannot be left over.
  memory::FillGuest(c.esp - 64, 0xCD, 64);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD92BF, self);
  EXPECT_EQ(calls, std::vector<std::string>{"frame " + Hex(self) + " " + Hex(self) + " 1 0 0 0 0"});
}

TEST_F(ExpendableObjectTest, AStrikeHitsNothingAndReleasesItsHandle) {
  const uint32_t self = Build();
  const uint32_t striker = MakeObject().address;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xD9392, self, 0x3u, striker);
  EXPECT_EQ(Count("hit"), 0);
  EXPECT_EQ(Current(self), 45.0f);
  // The striker's handle was released: no referrer is left on the striker.
  EXPECT_EQ(Game(striker).referrers, 0u);
}

TEST_F(ExpendableObjectTest, DeletingDestructor) {
  // The block is never constructed, so the table word that the fake base destructor checks must
  // have been stored by the deleting destructor first.
  const uint32_t self = Alloc(112);
  std::vector<uint32_t> log;
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) {
    EXPECT_EQ(memory::Load32(o), kExpendableObjectVtable);
    log.push_back(o);
  });
  // The added 1 marks an entry as a free. The expected list then reads: destroyed with flags 0,
  // destroyed with flags 1, freed.
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back(o + 1); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD929D, self, 0)), self);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD929D, self, 1);
  EXPECT_EQ(log, (std::vector<uint32_t>{self, self, self + 1}));
}

}  // namespace
}  // namespace world
