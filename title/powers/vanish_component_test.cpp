/*
 * Drives the vanish component through its guest entry addresses, with the target, its motion
 * member and the stat table played by fakes that record each call. Attach creates a component on
 * the current target, Step runs one update on it, and the tests then read the component's fields
 * and the recorded values, tints, stopped sounds and retired objects. The clock moves only when a
 * test moves GameTick, so updates and elapsed time can be varied apart.
 */
#include "title/powers/vanish_component.h"

#include <cmath>
#include <vector>

#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

class VanishTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    state::GameTick = 2000;
    // These constants are powers of two, so the expected values come out exact in float and can be
    // compared with EXPECT_EQ. They are the test's own numbers: a quarter second a tick, four
    // updates a second, full growth after two seconds, and a strength halved at each fading
    // update.
    PlantF32(0x1B479C, 0.25f);
    PlantF32(0x1B4948, 4.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1BBD90, 0.5f);
    PlantF32(0x1B4790, 2.0f);
    // Deleting a component goes through slot 20 of its table, which must therefore lead to the
    // deleting destructor.
    PlantU32(kVanishVtable + 4 * 20, 0x988CC);
    // The fixture's find matches by table address, so without this entry a second attach would not
    // see the first component.
    typeOfVtable[kVanishVtable] = kVanishTypeId;
    table = Alloc(80);
    Fake<Thiscall, float(uint32_t, int32_t)>(0x934A4, [this](uint32_t t, int32_t level) {
      // The leading 13 or 14 tells the two stat readers apart in the record, which lets a test
      // check their order as well as their arguments.
      statCalls.push_back({13, t, uint32_t(level)});
      return strength;
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x934CC, [this](uint32_t t, int32_t level) {
      statCalls.push_back({14, t, uint32_t(level)});
      return seconds;
    });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    target = MakeObject(5.0f, 6.0f, 7.0f);
    // Slot 14 records the value; slot 34 gives the motion member, whose slot 5 gives the velocity.
    memory::Store32(objectTable + 4 * 14, PowerTestEntry(50));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(50), [this](uint32_t o, float v) {
      // Checked against the target at the time of the call, so a test that makes another object
      // must assign it to target before attaching.
      EXPECT_EQ(o, target);
      values.push_back(v);
    });
    motion = Alloc(32);
    memory::Store32(motion, MakeVtable({0, 0, 0, 0, 0, PowerTestEntry(51)}));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(51), [](uint32_t m) { return m + 8; });
    memory::Store32(objectTable + 4 * 34, PowerTestEntry(52));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(52), [this](uint32_t) { return motion; });
    // The fixture's part table has 13 slots, so slot 10 is there to be filled. These tints join
    // the same list as those of the fixture's slot 12.
    memory::Store32(partTable + 4 * 10, PowerTestEntry(53));
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(53), [this](uint32_t p, uint32_t colour) {
      tints.push_back({p, colour});
    });
  }
  uint8_t Attach(int32_t level = 3) {
    return Call<Cdecl, uint8_t(uint32_t, int32_t, uint32_t)>(0x9A7EF, target, level, table);
  }
  // The newest component on the current target. The list must not be empty, so a test that lets
  // the component end keeps its address beforehand.
  uint32_t Comp() { return Attached(target).back(); }
  VanishComponent& V() { return memory::Ref<VanishComponent>(Comp()); }
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t)>(0x988E8, at); }
  // The z of 9 would add 81 to the squared speed if it were counted, so the still flag would fail
  // the tests if z were used.
  void Velocity(float x, float y) { memory::Ref<Vec3f>(motion + 8) = {x, y, 9.0f}; }

  uint32_t target = 0, table = 0, motion = 0;
  float strength = 8.0f, seconds = 20.0f;
  std::vector<std::vector<uint32_t>> statCalls;
  std::vector<int32_t> stopped;
  std::vector<uint32_t> retired;
  std::vector<float> values;
};

TEST_F(VanishTest, AttachBuildsOnceAndASecondAttachDoesNothing) {
  ASSERT_EQ(Attach(4), 1);
  const uint32_t first = Comp();
  EXPECT_EQ(V().vtable, kVanishVtable);
  EXPECT_EQ(V().level, 4);
  EXPECT_EQ(V().strength, 8.0f);
  EXPECT_EQ(V().remaining, 80);  // 20 seconds x 4
  EXPECT_EQ(V().sound, -1);
  EXPECT_EQ(V().still, 1);
  EXPECT_EQ(V().lastTick, 2000u);
  EXPECT_EQ(values, std::vector<float>{0.0f});  // the first growth step runs before the strength is known
  EXPECT_EQ(statCalls, (std::vector<std::vector<uint32_t>>{{13, table, 4}, {14, table, 4}}));

  EXPECT_EQ(Attach(2), 0);
  EXPECT_EQ(Attached(target), std::vector<uint32_t>{first});
  // Still one allocation: the second attach gave up before asking for memory.
  EXPECT_EQ(allocated.size(), 1u);

  // A full list: the component is built, refused and then freed. Its destruction passes the sound
  // handle on even though it is -1.
  refuseAdds = true;
  target = MakeObject();
  EXPECT_EQ(Attach(1), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>{addAttempts.back()});
  EXPECT_EQ(stopped, std::vector<int32_t>{-1});
}

TEST_F(VanishTest, TheValueGrowsToTheStrengthThenFadesOverTheLastSixtyUpdates) {
  seconds = 16.0f;  // 64 updates
  ASSERT_EQ(Attach(), 1);
  const uint32_t comp = Comp();
  // Drops the 0 sent during construction, so values[i] belongs to update i + 1.
  values.clear();
  for (int i = 0; i < 64; ++i) {
    state::GameTick = state::GameTick + 1;
    ASSERT_EQ(Step(comp), 1) << i;
  }
  // elapsed after n updates is n / 4 seconds, growth n / 8 up to 1.
  EXPECT_EQ(values[0], 1.0f);
  // Four ticks make 1 second, growth 0.5, and 0.5 x 8 = 4.
  EXPECT_EQ(values[3], 4.0f);
  EXPECT_EQ(values[4], 5.0f);
  // From 59 left before an update on, the strength halves after the value is sent.
  EXPECT_EQ(values[5], 6.0f);
  // The sixth update began with 59 left and cut the strength from 8 to 4 after sending its 6.
  EXPECT_EQ(values[6], 3.5f);  // 7/8 x 4
  EXPECT_EQ(values[7], 2.0f);  // 1 x 2
  for (float v : values) EXPECT_LE(v, 8.0f);
  EXPECT_TRUE(retired.empty());
  EXPECT_EQ(tints.size(), 64u);
  EXPECT_EQ(tints.back().colour, 0x78000000u);
  EXPECT_EQ(tints.back().part, memory::Load32(target + power_testing::kObjRenderPart));

  // The 64 updates brought the count to 0; this one takes it to -1, which retires the target.
  state::GameTick = state::GameTick + 1;
  EXPECT_EQ(Step(comp), 0);
  EXPECT_EQ(retired, std::vector<uint32_t>{target});
  EXPECT_EQ(freed, std::vector<uint32_t>{comp});
  EXPECT_TRUE(Attached(target).empty());
}

// The count starts at 0, so the first decrement already makes it negative.
TEST_F(VanishTest, ZeroSecondsRetiresAtTheFirstUpdate) {
  seconds = 0.0f;
  ASSERT_EQ(Attach(), 1);
  const uint32_t comp = Comp();
  EXPECT_EQ(Step(comp), 0);
  EXPECT_EQ(retired, std::vector<uint32_t>{target});
  EXPECT_EQ(freed, std::vector<uint32_t>{comp});
}

TEST_F(VanishTest, AGoneTargetEndsTheComponentWithoutRetiringIt) {
  for (int gone = 0; gone < 2; ++gone) {
    const uint32_t o = MakeObject();
    target = o;
    ASSERT_EQ(Attach(), 1);
    const uint32_t comp = Comp();
    // One pass clears the owner handle at +8, the other sets the gone bit in the object's state,
    // so each half of the condition is met alone.
    if (gone) memory::Store32(comp + 8, 0);
    else memory::Store32(o + power_testing::kObjStateLow, 0x800000);
    EXPECT_EQ(Step(comp), 0);
    EXPECT_TRUE(retired.empty());
    EXPECT_EQ(freed.back(), comp);
    // No tint shows that the update stopped before its living part.
    EXPECT_TRUE(tints.empty());
  }
}

TEST_F(VanishTest, TheStillFlagFollowsTheSpeedAndMovingStopsTheSound) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t comp = Comp();
  V().sound = 0x55;
  Velocity(1.0f, 1.0f);  // 2: not above
  Step(comp);
  EXPECT_EQ(V().still, 1);
  EXPECT_TRUE(stopped.empty());
  // 1 + 1.5625 = 2.5625, above the threshold of 2.
  Velocity(1.0f, 1.25f);
  Step(comp);
  EXPECT_EQ(V().still, 0);
  EXPECT_EQ(stopped, std::vector<int32_t>{0x55});
  Velocity(-1.0f, 1.0f);  // 2: not below
  Step(comp);
  EXPECT_EQ(V().still, 0);
  // 1 + 0.25 = 1.25, below it. Coming to rest sets the flag again but stops no sound, so the count
  // of stops stays at one.
  Velocity(1.0f, 0.5f);
  Step(comp);
  EXPECT_EQ(V().still, 1);
  EXPECT_EQ(stopped.size(), 1u);
}

}  // namespace
}  // namespace powers
