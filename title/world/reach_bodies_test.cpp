/*
 * Exercises the reach tests and the approach point through their guest addresses, in a small fake
 * world with one character, one owner and one interaction body. The fixture plants the image
 * constants and replaces the helper routines with fakes that log their arguments, so a test can
 * check both the answer and the calls behind it. Segment casts don't trace any geometry: each
 * takes the next scripted fraction and hit from a queue. Tests must therefore fill that queue in
 * the order in which the code casts, before they make the call.
 */
#include "title/world/reach_bodies.h"

#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "title/math/test_math.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class ReachBodiesTest : public WorldTest {
 protected:
  // The base SetUp runs first because the planting, the fakes and the objects below all rely on
  // the world it prepares.
  void SetUp() override {
    WorldTest::SetUp();
    testing_math::PlantMathConstants(*this);
    FakeAngles();
    FakeStateMask();
    PlantF32(0x1B4994, 1.5f);   // smallest radius
    PlantF32(0x1B7F50, 0.75f);  // raise of reach casts
    PlantF32(0x1B3E48, 0.5f);   // raise of approach casts
    PlantF32(0x1B671C, 0.9f);   // approach cast float
    PlantF32(0x1B3D48, 0.25f);  // vertical factor
    // An arbitrary marker for the floor list; it comes back as the first word of each logged cast.
    PlantU32(0x2AFD54, 0x7E7E);
    // ControllerParams: slot 11 a point, 13 the body radius, 15 the reach distance.
    const uint32_t table = memory::Load32(params);
    // Writes into the slot table that the params object already uses. The lambdas read the
    // fixture's members at call time, so a test may change bodyRadius or reach after SetUp.
    memory::Store32(table + 4 * 11, S<uint32_t(uint32_t)>([this](uint32_t p) {
                      EXPECT_EQ(p, params);
                      return paramsPoint;
                    }));
    memory::Store32(table + 4 * 13, S<double(uint32_t)>([this](uint32_t p) {
                      EXPECT_EQ(p, params);
                      return double(bodyRadius);
                    }));
    memory::Store32(table + 4 * 15, S<double(uint32_t)>([this](uint32_t p) {
                      EXPECT_EQ(p, params);
                      return double(reach);
                    }));
    paramsPoint = Alloc(12);
    // Leaves z out, as a planar distance must; tests put points at heights such as 40 to show that
    // height plays no part.
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A597, [](uint32_t a, uint32_t b) {
      const Vec3f& p = memory::Ref<Vec3f>(a);
      const Vec3f& q = memory::Ref<Vec3f>(b);
      return double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x2BE1A, [this](uint32_t self, uint32_t centre, float extra, uint32_t half, uint32_t angle) {
          // Remembers the rectangle's address, so the sweep fake can log whether it was given the
          // same one.
          rect = self;
          Log("rect " + Num(memory::LoadF32(centre)) + " " + Num(memory::LoadF32(centre + 4)) + " " + Num(extra) + " " +
              Num(memory::LoadF32(half)) + " " + Num(memory::LoadF32(half + 4)) + " " + Hex(angle));
          return self;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x391A7, [this](uint32_t circle, uint32_t rect, uint32_t out) {
      Log("sweep " + Num(memory::LoadF32(circle)) + " " + Num(memory::LoadF32(circle + 4)) + " " +
          Num(memory::LoadF32(circle + 8)) + (rect == this->rect ? " rect " : " elsewhere ") + Hex(out));
      return touching;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x8F5D3, [this](uint32_t object, uint32_t handle) {
      Log("refers " + Hex(object));
      return object == HandleTargetOf(handle);
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t,
                       uint32_t, uint32_t, uint32_t)>(
        0x7B025, [this](uint32_t level, float x, float y, float z, float dx, float dy, float dz, float f,
                        uint32_t ignore, uint32_t hit, uint32_t o1, int32_t o2, uint32_t o3, uint32_t o4, uint32_t o5) {
          // The last five arguments are logged as one run of digits: 00101 for a sight cast, 31100
          // for an approach cast.
          Log("cast " + Hex(level) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(dx) + " " + Num(dy) + " " +
              Num(dz) + " " + Num(f) + " " + Hex(ignore) + " " + std::to_string(o1) + std::to_string(o2) +
              std::to_string(o3) + std::to_string(o4) + std::to_string(o5));
          // An empty queue answers -1 with no object, which counts as a clear line, so tests that
          // don't care about casts needn't script any.
          const auto [fraction, object] = casts.empty() ? std::pair<double, uint32_t>{-1.0, 0} : casts.front();
          if (!casts.empty()) casts.pop_front();
          memory::Store32(hit, object);
          return fraction;
        });
    a = MakeObject().address;
    owner = MakeObject().address;
    Place(a, 0.0f, 0.0f, 0.0f);
    Obj(a).radius = 1.0f;
    Obj(a).height = 2.0f;
    Place(owner, 4.0f, 0.0f, 1.0f);
    Obj(owner).radius = 1.0f;
    Obj(owner).height = 3.0f;
    point = Alloc(12);
    ownerHandle = Alloc(4);
    // Binds the handle through the guest routine, so that looking up the body's owner finds this
    // object.
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, ownerHandle, owner);
    body = Alloc(16);
    // Captures a pointer to the member, not its value, so a shape or handle changed later in a
    // test is what the slot returns.
    const auto answer = [this](auto v) {
      return [this, v](uint32_t b) {
        EXPECT_EQ(b, body);
        return *v;
      };
    };
    // The body's first word is its slot table; only the four slots the code reads are filled.
    memory::Store32(body, SlotTable({{3, S<uint8_t(uint32_t)>([this](uint32_t b) {
                                        EXPECT_EQ(b, body);
                                        return uint8_t(active);
                                      })},
                                     {5, S<uint32_t(uint32_t)>(answer(&ownerHandle))},
                                     {7, S<uint32_t(uint32_t)>(answer(&point))},
                                     {15, S<uint8_t(uint32_t)>(answer(&shape))}}));
  }
  // Follows the handle word to its node and reads the object at offset 12; an empty handle gives
  // 0.
  static uint32_t HandleTargetOf(uint32_t handle) {
    const uint32_t node = memory::Load32(handle);
    return node ? memory::Load32(node + 12) : 0;
  }
  void SetPoint(float x, float y, float z) { memory::Ref<Vec3f>(point) = {x, y, z}; }
  bool CanReach() { return Call<Cdecl, bool(uint32_t, uint32_t)>(0xCED74, a, body); }
  bool Overlap() { return Call<Cdecl, bool(uint32_t, uint32_t)>(0xCE894, a, body); }
  // Also checks that the routine returns the out address it was given.
  Vec3f Approach(uint32_t mover, uint32_t target) {
    const uint32_t out = Alloc(12);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0xCEDF7, out, mover, target)), out);
    return memory::Ref<Vec3f>(out);
  }

  uint32_t a = 0, owner = 0, point = 0, ownerHandle = 0, body = 0, paramsPoint = 0, rect = 0;
  bool active = true, touching = true;
  uint8_t shape = kBodyAroundOwner;
  float bodyRadius = 0.5f, reach = 2.0f;
  std::deque<std::pair<double, uint32_t>> casts;
};

TEST_F(ReachBodiesTest, AnInactiveBodyIsNeverReachable) {
  active = false;
  SetPoint(0.0f, 0.0f, 0.0f);
  // Shape 5 matches no case of the code; the other three do. The empty log afterwards shows that
  // no cast, rectangle or sweep ran for an inactive body.
  for (uint8_t s : {uint8_t(1), uint8_t(2), uint8_t(8), uint8_t(5)}) {
    shape = s;
    EXPECT_FALSE(CanReach()) << int(s);
    EXPECT_FALSE(Overlap()) << int(s);
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(ReachBodiesTest, ShapeEightReachesByThePlanarPointTestAlone) {
  shape = kBodyInSightNear;
  // r = the larger of a's radius 1 and the smallest radius 1.5.
  SetPoint(1.5f, 0.0f, 40.0f);  // exactly 1.5 away in the plane
  EXPECT_TRUE(CanReach());
  // Squared distance 2.2501 against 2.25, so just outside.
  SetPoint(1.5f, 0.01f, 0.0f);
  EXPECT_FALSE(CanReach());
  EXPECT_TRUE(calls.empty());
  // The overlap test itself uses the line of sight for the same body.
  casts = {{0.5, 0}};
  // The owner is 4 away and the limit is 4.5, so the cast does run; blocked at 0.5 with no object,
  // it answers false.
  EXPECT_FALSE(Overlap());
  EXPECT_EQ(Count("cast"), 1);
}

// The owner spans heights 1 to 4 and the character is 2 tall. Standing at 4 or at -1 makes the
// ranges touch, and 0.01 further parts them. In the plane, x = 1.5 is exactly 2.5 away and fails
// the strict comparison, while x = 1.6 gives 5.76 and passes.
TEST_F(ReachBodiesTest, TheOwnersCylinderCountsTouchingTopsAndBottoms) {
  SetPoint(4.0f, 0.0f, 1.0f);  // the owner's own position
  // Planar reach: (1 + 0.5 + 1)^2 = 6.25 must exceed the squared distance.
  struct Case {
    float ax, az;
    bool reached;
  } cases[] = {
      {2.0f, 0.0f, true},  {1.5f, 0.0f, false},   {1.6f, 0.0f, true}, {2.0f, 4.0f, true}, {2.0f, 4.01f, false},
      {2.0f, -1.0f, true}, {2.0f, -1.01f, false}, {2.0f, 2.0f, true}, {2.0f, 1.5f, true}};  // the last inside the owner
  for (const Case& k : cases) {
    Place(a, k.ax, 0.0f, k.az);
    EXPECT_EQ(Overlap(), k.reached) << k.ax << " " << k.az;
    EXPECT_EQ(CanReach(), k.reached) << k.ax << " " << k.az;
  }
  EXPECT_EQ(Count("cast"), 0);
}

// Both heights are 1, so the whole unit step lies in the plane and the circle moves from x = 1 to
// x = 2.
TEST_F(ReachBodiesTest, ARectangularOwnerIsSweptWithACircleOneStepTowardThePoint) {
  SetPoint(4.0f, 0.0f, 1.0f);
  Game(owner).stateMaskLow |= 0x2000;
  Game(owner).rectHalfSize[0] = 2.5f;
  Game(owner).rectHalfSize[1] = 0.75f;
  Obj(owner).heading = 0x1234;
  Place(a, 1.0f, 0.0f, 1.0f);
  EXPECT_TRUE(Overlap());
  touching = false;
  EXPECT_FALSE(Overlap());
  // Two entries each, because Overlap ran twice: the rectangle is built and swept whatever the
  // sweep then answers.
  EXPECT_EQ(Matching("rect"), (std::vector<std::string>(2, "rect 4 0 1 2.5 0.75 1234")));
  EXPECT_EQ(Matching("sweep"), (std::vector<std::string>(2, "sweep 2 0 1 rect 0")));
}

// The point differs from the owner's position (4, 0, 1), which selects the point test. The limit
// is the larger of the character's radius and bodyRadius: 2 at first, then 1.
TEST_F(ReachBodiesTest, APointBodyIsReachedWithinTheLargerRadius) {
  SetPoint(2.0f, 0.0f, 9.0f);
  bodyRadius = 2.0f;  // larger than a's radius 1
  EXPECT_TRUE(Overlap());
  SetPoint(2.01f, 0.0f, 9.0f);
  EXPECT_FALSE(Overlap());
  bodyRadius = 0.5f;
  SetPoint(1.0f, 0.0f, 0.0f);
  EXPECT_TRUE(Overlap());
  SetPoint(1.0f, 0.01f, 0.0f);
  EXPECT_FALSE(Overlap());
}

// A fraction of 1 is clear even with an object reported, 0.999 is not, and 0 with no object is
// blocked. Starting at height 2 makes the raise and the downward move visible in the logged cast:
// 2.75 and -1.
TEST_F(ReachBodiesTest, LineOfSightBlockedByTheOwnerCountsAndByOthersDoesNot) {
  shape = kBodyInSight;
  Place(a, 0.0f, 0.0f, 2.0f);
  const uint32_t other = MakeObject().address;
  struct Case {
    double fraction;
    uint32_t hit;
    bool reached;
  } cases[] = {{-0.5, 0, true}, {1.0, other, true}, {0.999, other, false}, {0.25, owner, true}, {0.0, 0, false}};
  for (const Case& k : cases) {
    casts = {{k.fraction, k.hit}};
    EXPECT_EQ(CanReach(), k.reached) << k.fraction;
  }
  // From a's position raised along the way to the owner, ignoring a.
  EXPECT_EQ(Matching("cast")[0], "cast 7E7E 0 0 2.75 4 0 -1 1 " + Hex(a) + " 00101");
  // An empty owner handle (read as the null object): blocked is never the owner.
  AdoptObject(core::kNullGameObject);
  // The position has to be valid even for an empty handle, because the code reads it before
  // looking at the handle word.
  Place(core::kNullGameObject, 4.0f, 0.0f, 1.0f);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, ownerHandle, 0);
  // Drops the entries of the loop above, so the count below covers just the last call.
  calls.clear();
  casts = {{0.25, 0}};
  EXPECT_FALSE(CanReach());
  EXPECT_EQ(Count("refers"), 0);
}

TEST_F(ReachBodiesTest, LineOfSightNeedsTheReachDistanceInThePlane) {
  shape = kBodyInSight;
  // W = max(1, 1.5) + 1 + 2 = 4.5 from a to the owner.
  Place(a, -0.5f, 0.0f, 0.0f);
  EXPECT_TRUE(CanReach());
  Place(a, -0.51f, 0.0f, 0.0f);
  EXPECT_FALSE(CanReach());
  // Just one cast for two calls: the second, 4.51 away, is refused before it would cast.
  EXPECT_EQ(Count("cast"), 1);
}

// Reuses the reach fixture with a as the mover and the body's owner as the target, 6 apart along
// x, so that most expected values can be worked out by hand.
class ApproachPointTest : public ReachBodiesTest {
 protected:
  void SetUp() override {
    ReachBodiesTest::SetUp();
    mover = a;
    target = owner;
    Place(mover, 10.0f, 0.0f, 1.0f);  // along +x from the target at (4, 0, 1)
    reach = 3.0f;
  }
  uint32_t mover = 0, target = 0;
};

TEST_F(ApproachPointTest, NothingBetweenGivesTheReachTowardTheMover) {
  // A value of 1 is just a flag here for reporting the mover itself as the hit.
  for (uint32_t hit : {0u, 1u}) {
    casts = {{hit ? 0.5 : 1.0, hit ? mover : 0u}};  // meeting the mover itself is clear too
    const Vec3f p = Approach(mover, target);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 1.5f);
  }
  EXPECT_EQ(Matching("cast")[0], "cast 7E7E 4 0 1.5 3 0 0 0.9 " + Hex(mover) + " 31100");
}

// The reach of 3 plays no part: the two radii of 1 give the distance.
TEST_F(ApproachPointTest, BlockedWithoutAnObjectStandsBesideTheTarget) {
  casts = {{0.5, 0}};
  const Vec3f p = Approach(mover, target);
  // (cos 0, sin 0, 0.25) x (1 + 1) from the target.
  EXPECT_EQ(p.x, 6.0f);
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
  EXPECT_EQ(p.z, 1.5f);
}

// Moving the mover to 1 unit from the target makes 4.5 fail against the squared distance of 1, so
// the code shortens the line instead of going round.
TEST_F(ApproachPointTest, BlockedFartherThanTheMoverStopsOneUnitShort) {
  const uint32_t crate = MakeObject().address;
  Place(mover, 5.0f, 0.0f, 1.0f);  // dist2 = 1; f v v = 0.5 x 9 is not below it
  casts = {{0.5, crate}};
  const Vec3f p = Approach(mover, target);
  EXPECT_EQ(p.x, 4.5f);  // 4 + 0.5 x 3 - 1
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
  EXPECT_EQ(p.z, 1.5f);
}

TEST_F(ApproachPointTest, ADetourAroundTheBlockerOrTheMoversOwnPlace) {
  const uint32_t crate = MakeObject().address;
  Place(crate, 6.0f, 0.0f, 1.0f);
  Obj(crate).radius = 1.0f;
  // The params point lies to the left (aP = 0x4000 above aH = 0): the side is aD + 0x4000.
  memory::Ref<Vec3f>(paramsPoint) = {4.0f, 5.0f, 0.0f};
  // The first entry blocks the direct line, the second clears the detour.
  casts = {{0.5, crate}, {1.0, 0}};
  const Vec3f p = Approach(mover, target);
  // W = (6, 0, 1) + (0, 1, 0.25) x 2 = (6, 2, 1.5); D2 = (2, 2, 0.5) normalised x 3.
  const double n = std::sqrt(8.25);
  const double dx = 2 / n * 3, dz = 0.5 / n * 3;
  const double c45 = std::cos(std::atan2(2.0, 2.0)), s45 = std::sin(std::atan2(2.0, 2.0));
  // The sum of the second start, 2 out from the target at 45 degrees, and the detour direction at
  // reach length.
  EXPECT_NEAR(p.x, 4 + c45 * 2 + dx, 1e-3);
  EXPECT_NEAR(p.y, 0 + s45 * 2 + dx, 1e-3);
  EXPECT_NEAR(p.z, 1 + 0.25 * 2 + 0.5 + dz, 1e-3);
  ASSERT_EQ(Count("cast"), 2);
  // Both blocked: the mover's own place.
  casts = {{0.5, crate}, {0.5, crate}};
  const Vec3f q = Approach(mover, target);
  // The plain position, without the cast raise: z is 1 and not 1.5.
  EXPECT_EQ(q.x, 10.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 1.0f);
}

TEST_F(ApproachPointTest, APointToTheRightTurnsTheDetourTheOtherWay) {
  const uint32_t crate = MakeObject().address;
  Place(crate, 6.0f, 1.0f, 1.0f);
  Obj(crate).radius = 1.0f;
  // aP = -0x4000 is below aH (about 0x12E4): the side is aP - 0x4000, back toward the target.
  memory::Ref<Vec3f>(paramsPoint) = {4.0f, -5.0f, 0.0f};
  // A negative fraction has to count as clear for the second cast as it does for the first.
  casts = {{0.5, crate}, {-1.0, 0}};
  const Vec3f p = Approach(mover, target);
  // W = (6, 1, 1) + (-1, 0, 0.25) x 2 = (4, 1, 1.5); D2 = (0, 1, 0.5) / |.| x 3 at a quarter turn;
  // S2 = (4, 0, 1) + (0, 1, 0.25) x 2, raised: (4, 2, 2).
  const double n = std::sqrt(1.25);
  EXPECT_NEAR(p.x, 4.0, 1e-3);
  EXPECT_NEAR(p.y, 2.0 + 3.0 / n, 1e-3);
  EXPECT_NEAR(p.z, 2.0 + 1.5 / n, 1e-3);
}

}  // namespace
}  // namespace world
