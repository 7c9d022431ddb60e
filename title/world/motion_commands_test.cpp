/*
 * Checks the motion and link commands by calling each at its guest address and looking at what
 * reaches faked members. SetUp plants the scaling constants, fills the motion and link tables with
 * recording stubs and places two objects. Velocity writes go to sets, vectors to be normalised go
 * to normalized and link calls go to calls. A test that needs a held object calls Hold first and
 * sets active for its link, since the stubs answer from those two maps.
 */
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/world/object_commands.h"
#include "title/world/object_handles.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;

constexpr uint32_t kPushAt = 0xD2E80, kSurfaceDistanceAt = 0xD3525, kRelinkAt = 0xD3556, kGetLinkedAt = 0xD35B5,
                   kThrowAt = 0xD361D, kHeadingOffsetAt = 0xD37E3, kAbsHeadingOffsetAt = 0xD388A,
                   kElevationAt = 0xD391D, kCountCloserAt = 0xD39AC;

// One velocity write: the motion member it was made on, the object passed as owner and the vector.
struct SetVelocity {
  uint32_t member, owner;
  float x, y, z;
};

class MotionCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    FakeAngles();
    PlantF32(0x1B3D48, 0.5f);    // vertical share of a push
    PlantF32(0x1B47B0, 0.75f);   // lift of a throw without a target
    PlantF32(0x1B4990, 0.5f);    // aim height over the target's height
    PlantF32(0x1BD138, 40.0f);   // throw speed
    PlantF32(0x1BD134, 0.3f);    // heading offset unit
    PlantF32(0x1C1C40, 360.0f / 65536.0f);
    PlantF32(0x1B4A74, 10.0f);
    // Table entries are four bytes wide, so slot n sits at 4 * n. The slot numbers here must match
    // those the commands use.
    memory::Store32(motionTable + 4 * 4, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                             [this](uint32_t m, uint32_t owner, uint32_t v) {
                                               // The vector is copied during the call because the
                                               // commands build it in a stack frame that is gone
                                               // once they return.
                                               const math::Vec3f f = memory::Ref<math::Vec3f>(v);
                                               sets.push_back({m, owner, f.x, f.y, f.z});
                                             }));
    memory::Store32(linkTable + 4 * 2, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t l) { return Handle(l); }));
    memory::Store32(linkTable + 4 * 3, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                           [this](uint32_t l, uint32_t o, uint32_t t) {
                                             Log("link.attach " + Hex(l) + " " + Hex(o) + " " + Hex(t));
                                           }));
    memory::Store32(linkTable + 4 * 4, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t o) {
                      Log("link.release " + Hex(l) + " " + Hex(o));
                    }));
    // Active answers 0x5A instead of 1, so a command that compared the byte with 1 would fail. A
    // link without an entry reads as inactive.
    memory::Store32(linkTable + 4 * 6,
                    Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t l) { return uint8_t(active[l] ? 0x5A : 0); }));
    Fake<Cdecl, double(uint32_t)>(0x112FF, [this](uint32_t v) {
      math::Vec3f& f = memory::Ref<math::Vec3f>(v);
      // The vector is saved before it is scaled in place, so tests can check the raw direction
      // apart from the final velocity. The length must not be zero.
      normalized.push_back(f);
      const double n = std::sqrt(double(f.x) * f.x + double(f.y) * f.y + double(f.z) * f.z);
      f = {float(f.x / n), float(f.y / n), float(f.z / n)};
      return n;
    });
    object = Placed(3, 4, 1);
    other = Placed(-20, 6, 2);
  }
  // Each link gets one handle cell on first use and keeps it, so Hold and the command under test
  // see the same handle.
  uint32_t Handle(uint32_t link) {
    uint32_t& h = handles[link];
    if (h == 0) h = Alloc(4);
    return h;
  }
  uint32_t LinkHandleOf(uint32_t o) { return Handle(Obj(o).link); }
  // Stores through the guest's own handle routine, so the handle is in the form that the commands
  // read back.
  void Hold(uint32_t o, uint32_t held) {
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, LinkHandleOf(o), held);
  }

  std::vector<SetVelocity> sets;
  std::vector<math::Vec3f> normalized;
  std::map<uint32_t, uint32_t> handles;
  std::map<uint32_t, bool> active;
  uint32_t object = 0, other = 0;
};

TEST_F(MotionCommandsTest, PushAddsForwardSidewaysAndLiftToTheVelocity) {
  // 0x2AAA is about 60 degrees, where sine and cosine differ clearly and a swap of the two would
  // show.
  Obj(object).heading = 0x2AAA;
  const double h = 0x2AAA * 2 * M_PI / 65536.0, side = (0x2AAA - 0x4000) * 2 * M_PI / 65536.0;
  struct Case {
    int32_t f, g, u;
  };
  // Forward alone, sideways alone, then a mix with a negative part. In the last case the vertical
  // speed is 3.25 + 7 + 0.5 x (-6 + 4) = 9.25.
  for (const Case k : {Case{10, 0, 0}, Case{0, 10, 0}, Case{-6, 4, 7}}) {
    sets.clear();
    Mem(Obj(object).motion).velocity[0] = 1.5f;
    Mem(Obj(object).motion).velocity[1] = -2.5f;
    Mem(Obj(object).motion).velocity[2] = 3.25f;
    EXPECT_EQ(Command(kPushAt, object, k.f, k.g, k.u), 0u);
    ASSERT_EQ(sets.size(), 1u);
    // The write must go to the object's own motion member and name the object as owner.
    EXPECT_EQ(sets[0].member, Obj(object).motion);
    EXPECT_EQ(sets[0].owner, object);
    EXPECT_NEAR(sets[0].x, 1.5 + k.f * std::cos(h) + k.g * std::cos(side), 1e-5);
    EXPECT_NEAR(sets[0].y, -2.5 + k.f * std::sin(h) + k.g * std::sin(side), 1e-5);
    EXPECT_NEAR(sets[0].z, 3.25 + k.u + 0.5 * (k.f + k.g), 1e-5);
  }
  sets.clear();
  EXPECT_EQ(Command(kPushAt, 0, 10, 10, 10), 0u);
  EXPECT_TRUE(sets.empty());
}

TEST_F(MotionCommandsTest, SurfaceDistanceIsTheGapTruncatedTowardZero) {
  Place(object, 0, 0, 0);
  Obj(object).radius = 1.5f;
  Obj(other).radius = 2.25f;
  Place(other, 30, 40, 0);
  // The centres are 50 apart and the radii add up to 3.75, so the gap 46.25 is cut to 46.
  EXPECT_EQ(Command(kSurfaceDistanceAt, object, other), 46u);
  Place(other, 0.6f, 0, 0.8f);
  // At a distance of 1 the objects overlap by 2.75. Truncation toward zero gives -2, where
  // rounding down would give -3.
  EXPECT_EQ(int32_t(Command(kSurfaceDistanceAt, object, other)), -2);
  EXPECT_EQ(Command(kSurfaceDistanceAt, 0, other), 0u);
  EXPECT_EQ(Command(kSurfaceDistanceAt, object, 0), 0u);
}

TEST_F(MotionCommandsTest, RelinkAttachesTheHeldObjectOnlyWhenTheLinkIsInactive) {
  Hold(object, other);
  EXPECT_EQ(Command(kRelinkAt, object), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"link.attach " + Hex(Obj(object).link) + " " + Hex(object) + " " +
                                             Hex(other)}));
  calls.clear();
  // The handle still holds the other object, so the active link alone must stop the attach.
  active[Obj(object).link] = true;
  EXPECT_EQ(Command(kRelinkAt, object), 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Command(kRelinkAt, 0), 0u);
}

TEST_F(MotionCommandsTest, LinkedObjectNeedsAHeldObjectAndAnActiveLink) {
  active[Obj(object).link] = true;
  // The link is active already, which leaves the empty handle as the reason for 0.
  EXPECT_EQ(Command(kGetLinkedAt, object), 0u);  // empty handle
  Hold(object, other);
  EXPECT_EQ(Command(kGetLinkedAt, object), other);
  active[Obj(object).link] = false;
  EXPECT_EQ(Command(kGetLinkedAt, object), 0u);
  EXPECT_EQ(Command(kGetLinkedAt, 0), 0u);
}

TEST_F(MotionCommandsTest, ThrowWithoutATargetGoesAlongTheHeadingWithTheFixedLift) {
  // The link stays inactive here: a throw needs only a held object.
  Hold(object, other);
  Obj(object).heading = 0x4000;
  EXPECT_EQ(Command(kThrowAt, object), 1u);
  ASSERT_EQ(normalized.size(), 1u);
  EXPECT_NEAR(normalized[0].x, 0.0, 1e-6);
  EXPECT_NEAR(normalized[0].y, 1.0, 1e-6);
  EXPECT_EQ(normalized[0].z, 0.75f);
  ASSERT_EQ(sets.size(), 1u);
  // The velocity belongs to the held object's motion member, not to the thrower's.
  EXPECT_EQ(sets[0].member, Obj(other).motion);
  EXPECT_EQ(sets[0].owner, other);
  EXPECT_NEAR(sets[0].x, 0.0, 1e-4);
  EXPECT_NEAR(sets[0].y, 32.0, 1e-4);  // (0, 1, 0.75) / 1.25 x 40
  EXPECT_NEAR(sets[0].z, 24.0, 1e-4);
  EXPECT_EQ(calls, (std::vector<std::string>{"link.release " + Hex(Obj(object).link) + " " + Hex(object)}));
}

TEST_F(MotionCommandsTest, ThrowAimsAtTheTargetRaisedByItsHeight) {
  Hold(object, other);
  const uint32_t target = Placed(13, 24, 5);
  Obj(target).height = 4;
  SetTarget(target);
  EXPECT_EQ(Command(kThrowAt, object), 1u);
  ASSERT_EQ(normalized.size(), 1u);
  EXPECT_EQ(normalized[0].x, 10.0f);
  EXPECT_EQ(normalized[0].y, 20.0f);
  EXPECT_EQ(normalized[0].z, 6.0f);  // 5 + 0.5 x 4 - 1
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].owner, other);
  // 536 is 10² + 20² + 6², the squared length of the raw direction. Each component is then
  // multiplied by the speed 40, so 10 becomes 400 / n.
  const double n = std::sqrt(536.0);
  EXPECT_NEAR(sets[0].x, 400 / n, 1e-4);
  EXPECT_NEAR(sets[0].y, 800 / n, 1e-4);
  EXPECT_NEAR(sets[0].z, 240 / n, 1e-4);
  EXPECT_EQ(Count("link.release"), 1);
}

TEST_F(MotionCommandsTest, ThrowWithNothingHeldStillAnswersOne) {
  EXPECT_EQ(Command(kThrowAt, object), 1u);
  EXPECT_EQ(Command(kThrowAt, 0), 1u);
  EXPECT_TRUE(normalized.empty());
  EXPECT_TRUE(sets.empty());
  EXPECT_TRUE(calls.empty());
}

TEST_F(MotionCommandsTest, HeadingOffsetsWrapAndScale) {
  struct Case {
    uint16_t heading;
    float x, y;
    uint32_t offset, absolute;
  };
  // Targets along the axes give exact directions 0x4000 and -0x4000; one just left of
  // straight ahead gives direction 104.
  for (const Case k : {Case{0x1000, 3, 9, 15974, 3686}, Case{0x7000, 3, -1, 13516, 6144}, Case{0, 103, 4, 0, 0},
                       Case{0, 103, 5, 19629, 31}}) {
    Obj(object).heading = k.heading;
    // The height differs from the object's, which must not change either offset.
    Place(other, k.x, k.y, 8);
    EXPECT_EQ(Command(kHeadingOffsetAt, object, other), k.offset) << k.x << " " << k.y;
    EXPECT_EQ(Command(kAbsHeadingOffsetAt, object, other), k.absolute) << k.x << " " << k.y;
  }
  for (uint32_t at : {kHeadingOffsetAt, kAbsHeadingOffsetAt}) {
    EXPECT_EQ(Command(at, 0, other), 0u);
    EXPECT_EQ(Command(at, object, 0), 0u);
  }
}

TEST_F(MotionCommandsTest, ElevationAsksTheAngleOfTheRiseOverThePlanarDistance) {
  std::vector<std::string> asked;
  int32_t angle = 3072;
  // Replaces the angle routine with one that notes its arguments and gives a chosen answer, so the
  // inputs and the scaling are checked separately.
  Fake<Cdecl, int64_t(float, float)>(0x38BDE, [&](float y, float x) {
    asked.push_back(Num(y) + " " + Num(x));
    return int64_t(angle);
  });
  // The planar offset from (3, 4) is (30, 40), so the distance is 50. The viewpoint is 1 + 2 = 3
  // in the first call and 1 - 7 = -6 in the second, so the rises are 57 and 66.
  Place(other, 33, 44, 60);
  EXPECT_EQ(Command(kElevationAt, object, other, 2), 168u);  // 3072 x 360 / 65536 x 10 = 168.75
  angle = -3072;
  EXPECT_EQ(int32_t(Command(kElevationAt, object, other, -7)), -168);
  EXPECT_EQ(asked, (std::vector<std::string>{"57 50", "66 50"}));
  EXPECT_EQ(Command(kElevationAt, 0, other, 2), 0u);
  EXPECT_EQ(Command(kElevationAt, object, 0, 2), 0u);
  // Still two entries: a zero object is turned away before an angle is asked for.
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(MotionCommandsTest, CountsAlliesCloserToTheSecondObject) {
  Place(other, 40, 4, 1);
  Game(other).stateMaskHigh = 4;
  // The object is 37 from other. near is 2 away and counts; far is 40 away and does not. enemy is
  // only 1 away but on the other side, so it is left out as well.
  const uint32_t near = Placed(38, 4, 1), far = Placed(0, 4, 1), enemy = Placed(41, 4, 1, 4);
  candidates = {object, near, far, enemy};
  EXPECT_EQ(Command(kCountCloserAt, object, other), 1u);
  // The search box is centred on the second object at (40, 4, 1) and reaches 40 each way, lower
  // corner first.
  EXPECT_EQ(box, (std::vector<float>{0, -36, -39, 80, 44, 41}));
  EXPECT_EQ(Command(kCountCloserAt, 0, other), 0u);
  EXPECT_EQ(Command(kCountCloserAt, object, 0), 0u);
}

}  // namespace
}  // namespace world
