/*
 * Drives the ground ring through its guest entry points, with the routines it calls replaced by
 * fakes that record their arguments. A test attaches a ring with Attach, moves state::GameTick by
 * hand and runs one update with Step. It then reads the recorded particles, sounds and ripple
 * calls. Randomness comes from a queue that each test fills, so the number and order of draws in
 * Update matter to the expected results.
 */
#include <deque>

#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;

struct EmitCall {
  uint32_t def;
  Vec3f at, velocity;
  float extra;
};
struct DebrisCall {
  uint32_t item;
  float x, y, z, volume;
};
struct BoxCall {
  uint32_t level;
  float x, y, z, a, b;
};

// The tick starts at 300, so a ring attached straight after SetUp has startTick 300 and its
// elapsed time is GameTick - 300.
class GroundRingTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    state::GameTick = 300;
    // Plants the current level's value, which the sphere and ripple fakes should receive as their
    // first argument.
    PlantU32(0x2AFD54, 0x1E7E);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4984, 2.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4A68, 3.0f);
    PlantF32(0x1B4B2C, 9.0f);
    PlantF32(0x1B83D0, 0.625f);
    PlantF32(0x1B4994, 4.0f);
    PlantF32(0x1B80A4, 20.0f);
    PlantF32(0x1B83D4, 30.0f);
    // The deleting destructor goes into vtable slot 20, so that a deletion made through the vtable
    // reaches the real routine.
    PlantU32(kGroundRingVtable + 4 * 20, 0x97244);
    // Linear replacements for cosine, here, and sine, below. They give exact floats: angle 0
    // yields (0, 1) and 0x8000 yields (0.5, 0.5), so directions are not unit length and x grows
    // with the angle.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return double(a) / 65536.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return 1.0 - double(a) / 65536.0; });
    // With the queue empty the draw is 0x10001, whose low seven bits are 1, so a point throws no
    // extras by default.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      if (randoms.empty()) return 0x10001u;
      const uint32_t r = randoms.front();
      randoms.pop_front();
      return r;
    });
    // The vectors are copied during the call because their guest stack frame is gone once it
    // returns.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float extra) {
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), extra});
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t)>(
        0x77BA4, [this](uint32_t level, float x, float y, float z, float radius, uint32_t result) {
          EXPECT_EQ(level, 0x1E7Eu);
          EXPECT_EQ(radius, 9.0f);
          EXPECT_NE(result, 0u);
          sphereAt = {x, y, z};
          return touches;
        });
    // Returns the name plus one, so a test can tell a looked-up item from the bare name.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t mode) {
      EXPECT_EQ(pack, 0x1B47DCu);
      EXPECT_EQ(mode, 1u);
      return item + 1;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          debris.push_back({item, x, y, z, volume});
          return 0;
        });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float, float)>(
        0x77C62, [this](uint32_t level, float x, float y, float z, float a, float b) {
          boxes.push_back({level, x, y, z, a, b});
          return 0;
        });
    owner = MakeObject();
    centre = Alloc(12);
    memory::Ref<Vec3f>(centre) = {100.0f, 200.0f, 50.0f};
  }
  uint8_t Attach(float growth, int32_t duration, uint8_t extra, uint16_t start, uint16_t end, int32_t factor) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t, float, uint32_t, int32_t, uint8_t, uint16_t, uint16_t, int32_t)>(
        0x971D9, owner, centre, growth, 0xDEF0, duration, extra, start, end, factor);
  }
  // The ring attached last, which matters where an earlier one is still on the owner.
  uint32_t Ring() { return Attached(owner).back(); }
  // Update ignores its second argument, so 0xCCCC is arbitrary.
  uint8_t Step() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x97266, Ring(), 0xCCCC); }

  uint32_t owner = 0, centre = 0, touches = 1;
  Vec3f sphereAt{};
  std::deque<uint32_t> randoms;
  std::vector<EmitCall> emits;
  std::vector<DebrisCall> debris;
  std::vector<BoxCall> boxes;
};

TEST_F(GroundRingTest, AttachCopiesTheArgumentsAndAsksWhetherTheCentreTouchesTheLevel) {
  EXPECT_EQ(Attach(1.5f, 20, 1, 0x100, 0xFFFE, 4), 1);
  EXPECT_EQ(allocated, std::vector<uint32_t>{56});
  const GroundRingComponent& r = memory::Ref<GroundRingComponent>(Ring());
  EXPECT_EQ(r.vtable, kGroundRingVtable);
  EXPECT_EQ(r.owner, owner);
  EXPECT_EQ(r.centre.x, 100.0f);
  EXPECT_EQ(r.centre.y, 200.0f);
  EXPECT_EQ(r.centre.z, 50.0f);
  EXPECT_EQ(r.growth, 1.5f);
  EXPECT_EQ(r.particle, 0xDEF0u);
  EXPECT_EQ(r.touchesLevel, 1);
  EXPECT_EQ(r.extra, 1);
  EXPECT_EQ(r.duration, 20);
  EXPECT_EQ(r.startTick, 300u);
  EXPECT_EQ(r.lastDebris, 0u);
  EXPECT_EQ(r.startAngle, 0x100);
  EXPECT_EQ(r.endAngle, 0xFFFE);
  EXPECT_EQ(r.stepFactor, 4);
  EXPECT_EQ(sphereAt.y, 200.0f);
  touches = 0;
  EXPECT_EQ(Attach(1.5f, 20, 0, 0, 0xFFFE, 4), 1);
  EXPECT_EQ(Attached(owner).size(), 2u);
  EXPECT_EQ(memory::Ref<GroundRingComponent>(Ring()).touchesLevel, 0);
  // A refused add must return 0 and free exactly the object that was offered.
  refuseAdds = true;
  EXPECT_EQ(Attach(1.5f, 20, 0, 0, 0xFFFE, 4), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>{addAttempts.back()});
  failAllocations = true;
  EXPECT_EQ(Attach(1.5f, 20, 0, 0, 0xFFFE, 4), 0);
  // Two accepted adds and one refused make three; the failed allocation must not reach the add at
  // all.
  EXPECT_EQ(addAttempts.size(), 3u);
}

TEST_F(GroundRingTest, PointsLieOnTheEasedRadiusAndSpreadByTheStep) {
  // growth 1, half the time gone: radius 2 x (1 - 0.25) = 1.5; n = 3.5 truncated, so the step
  // is (0xC000 / 3) x 1 x 2 = 0x8000.
  ASSERT_EQ(Attach(1.0f, 10, 0, 0, 0xC000, 1), 1);
  state::GameTick = 305;
  EXPECT_EQ(Step(), 1);
  ASSERT_EQ(emits.size(), 2u);
  EXPECT_EQ(emits[0].def, 0xDEF0u);
  EXPECT_EQ(emits[0].at.x, 100.0f);
  EXPECT_EQ(emits[0].at.y, 201.5f);
  EXPECT_EQ(emits[0].at.z, 50.0f);
  EXPECT_EQ(emits[0].velocity.x, 0.0f);
  EXPECT_EQ(emits[0].velocity.y, 1.0f);
  EXPECT_EQ(emits[0].velocity.z, 0.0f);
  EXPECT_EQ(emits[0].extra, 0.0f);
  // The second point is at angle 0x8000, where both replacements give 0.5: 100 + 1.5 * 0.5 =
  // 100.75.
  EXPECT_EQ(emits[1].at.x, 100.75f);
  EXPECT_EQ(emits[1].at.y, 200.75f);
  EXPECT_EQ(emits[1].velocity.x, 0.5f);
  EXPECT_EQ(Attached(owner).size(), 1u);
  state::GameTick = 310;
  emits.clear();
  Step();  // the full radius 2: n = 4, step 0xC000 / 4 x 2 = 0x6000
  // Angles 0 and 0x6000 are drawn. The next, 0xC000, equals the end and is left out.
  EXPECT_EQ(emits.size(), 2u);
  EXPECT_EQ(emits[0].at.y, 202.0f);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(destroyedBases.size(), 1u);
}

TEST_F(GroundRingTest, EdgeArcsAndDurations) {
  // A step factor of 0 spaces the points 100 apart.
  ASSERT_EQ(Attach(1.0f, 10, 0, 50, 350, 0), 1);
  Step();
  // The points are at 50, 150 and 250; 350 is the exclusive end.
  ASSERT_EQ(emits.size(), 3u);
  EXPECT_EQ(emits[0].velocity.x, float(50 / 65536.0));
  EXPECT_EQ(emits[2].velocity.x, float(250 / 65536.0));
  // An arc whose end is not above its start emits nothing and still ends on time.
  Attached(owner).clear();
  emits.clear();
  ASSERT_EQ(Attach(1.0f, 3, 0, 400, 400, 2), 1);
  // Two of three ticks have passed, so the ring must still be attached; at 303 it must go.
  state::GameTick = 302;
  Step();
  EXPECT_EQ(Attached(owner).size(), 1u);
  state::GameTick = 303;
  Step();
  EXPECT_TRUE(emits.empty());
  EXPECT_TRUE(Attached(owner).empty());
  // A duration of 0 ends at the first update.
  ASSERT_EQ(Attach(1.0f, 0, 0, 0, 0xFFFE, 4), 1);
  Step();
  EXPECT_TRUE(Attached(owner).empty());
}

TEST_F(GroundRingTest, OnePointInAHundredAndTwentyEightThrowsExtrasAndDebrisAtMostEverySixTicks) {
  // An arc of 300 with the minimum step of 100 gives three points for each update, at 0, 100 and
  // 200.
  ASSERT_EQ(Attach(1.0f, 100, 1, 0, 300, 0), 1);
  state::GameTick = 310;
  // 0x80 has its low seven bits clear, so point 0 is chosen, and 0x100 is even, which picks sound
  // B. Point 2 draws no sound number because no tick has passed since the first sound.
  randoms = {0x80, 0x100, 0x05, 0x00};  // point 0 extra (sound B), point 1 plain, point 2 extra (too soon)
  Step();
  // Three ordinary particles plus extras at points 0 and 2. Each extra directly follows its
  // point's ordinary particle.
  ASSERT_EQ(emits.size(), 5u);
  EXPECT_EQ(emits[1].def, 0x44B890u);
  EXPECT_EQ(emits[1].at.x, emits[0].at.x);
  EXPECT_EQ(emits[1].velocity.x, 0.0f);
  EXPECT_EQ(emits[1].velocity.y, 3.0f);
  EXPECT_EQ(emits[3].def, 0xDEF0u);
  EXPECT_EQ(emits[4].def, 0x44B890u);
  ASSERT_EQ(debris.size(), 1u);
  EXPECT_EQ(debris[0].item, 0x1BD5AC + 1u);
  EXPECT_EQ(debris[0].x, emits[0].at.x);
  EXPECT_EQ(debris[0].volume, 0.625f);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].level, 0x1E7Eu);
  // The ripple is placed below the point: 50 - 4 = 46.
  EXPECT_EQ(boxes[0].z, 46.0f);
  EXPECT_EQ(boxes[0].a, 20.0f);
  EXPECT_EQ(boxes[0].b, 30.0f);
  EXPECT_EQ(memory::Ref<GroundRingComponent>(Ring()).lastDebris, 310u);
  // Exactly six ticks after the sound at 310, the first tick at which another is allowed. The odd
  // second draw picks sound A.
  state::GameTick = 316;
  randoms = {0x00, 0x01};
  Step();
  ASSERT_EQ(debris.size(), 2u);
  EXPECT_EQ(debris[1].item, 0x1BD594 + 1u);
  // Without level contact an extra never sounds.
  touches = 0;
  ASSERT_EQ(Attach(1.0f, 100, 0, 0, 300, 0), 1);
  emits.clear();
  // Each point is chosen, yet with extra 0 and no level contact only the three ordinary particles
  // appear.
  randoms = {0x00, 0x00, 0x00};
  state::GameTick = 400;
  Step();
  EXPECT_EQ(emits.size(), 3u);
  EXPECT_EQ(debris.size(), 2u);
}

}  // namespace
}  // namespace powers
