#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kShapesAt = 0x5C0E7, kRectsAt = 0x5BFC0, kFullAt = 0x5D4D4, kGapAt = 0x5C205, kApplyAt = 0x5C291, kMoveAt = 0x5C83C;
constexpr uint32_t MoveSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x2A0 + n); }

// Objects whose members (render, attachment, animation) are the object itself: the render
// member keeps the stored ground height at +76, slot 8 reports "not attached".
class ObjectContactsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);
    PlantF32(kOverlapMargin.kAddress, 4.0f);      // M
    PlantF32(math::kThree.kAddress, 3.0f);        // K1
    PlantF32(kSupportStepHeight.kAddress, 20.0f); // K2
    PlantF32(math::kContactEps.kAddress, 0.01f);  // E
    PlantF32(kPushScale.kAddress, 0.5f);          // P
    PlantF32(math::kTwo.kAddress, 2.0f);          // S
    PlantF32(math::kHalf.kAddress, 0.5f);
    PlantF32(kMoveDisplacementScale.kAddress, 1.0f);
    PlantF32(kMoveBoxHalfHeight.kAddress, 100.0f);
    PlantF32(kLandingTolerance.kAddress, 1.0f);
    PlantF32(kNoSupport.kAddress, -1e6f);
    LevelFallOutHeight = -500.0f;
    std::vector<uint32_t> slots(40, 0);
    for (uint32_t n : {0u, 1u, 5u, 7u, 8u, 15u, 16u, 24u, 25u, 37u, 38u}) slots[n] = MoveSlot(n);
    vtable = Alloc(4 * 40, 4);
    for (uint32_t i = 0; i < 40; ++i) memory::Store32(vtable + 4 * i, slots[i]);
    Fake<Thiscall, void(uint32_t, uint32_t)>(MoveSlot(0), [this](uint32_t self, uint32_t p) {
      memory::Ref<Vec3f>(self + 56) = memory::Ref<Vec3f>(p);
      events.push_back(Name(self) + " to " + std::to_string(int(memory::LoadF32(p))) + "," +
                       std::to_string(int(memory::LoadF32(p + 8))));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(MoveSlot(1), [](uint32_t self) { return self + 56; });
    Fake<Thiscall, float(uint32_t)>(MoveSlot(5), [](uint32_t self) { return memory::LoadF32(self + 8); });
    Fake<Thiscall, float(uint32_t)>(MoveSlot(7), [](uint32_t self) { return memory::LoadF32(self + 12); });
    Fake<Thiscall, uint32_t(uint32_t)>(MoveSlot(8), [](uint32_t) { return 0u; });
    Fake<Thiscall, float(uint32_t)>(MoveSlot(15), [](uint32_t self) { return memory::LoadF32(self + 76); });
    Fake<Thiscall, void(uint32_t, float)>(MoveSlot(16), [](uint32_t self, float h) { memory::StoreF32(self + 76, h); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(MoveSlot(24), [](uint32_t, uint32_t) { return 0u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(MoveSlot(25), [this](uint32_t self, uint32_t code, uint32_t other) {
      events.push_back(Name(self) + " event " + std::to_string(code) + (other ? " " + Name(other) : ""));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(MoveSlot(37), [](uint32_t self) { return self; });
    Fake<Thiscall, uint32_t(uint32_t)>(MoveSlot(38), [](uint32_t self) { return self; });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x59CD8, [this](uint32_t p, float dx, float dy, float dz, float, uint32_t mode, uint32_t, uint32_t) {
          sweepModes.push_back(mode);
          Vec3f& v = memory::Ref<Vec3f>(p);
          v = {v.x + dx, v.y + dy, v.z + dz};
          return sweepBlocked;
        });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { events.push_back(Name(o) + " retired"); });
  }
  uint32_t Object(const std::string& name, Vec3f at, uint32_t low = 0x10000, uint32_t high = 2, float radius = 10,
                  float height = 50) {
    const uint32_t o = Alloc(88);
    GameObject& g = memory::Ref<GameObject>(o);
    g.vtable = vtable;
    g.name = AllocString(name);
    g.position = at;
    g.word8 = radius;
    g.objectHeight = height;
    g.stateMaskLow = low;
    g.stateMaskHigh = high;
    memory::StoreF32(o + 76, -1e6f);
    return o;
  }
  static std::string Name(uint32_t o) { return memory::ReadGuestCString(memory::Ref<GameObject>(o).name, 64); }
  uint32_t Vector(float x, float y, float z = 0) {
    const uint32_t v = Alloc(12);
    memory::Ref<Vec3f>(v) = {x, y, z};
    return v;
  }

  uint32_t Apply(uint32_t a, uint32_t b, uint32_t v, uint32_t support, uint32_t stand) {
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kApplyAt, a, b, v, support, stand);
  }

  uint32_t vtable = 0;
  uint32_t sweepBlocked = 0;
  std::vector<uint32_t> sweepModes;
  std::vector<std::string> events;
};

TEST_F(ObjectContactsTest, VerticalPreTestIsStrict) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x2BE1A, [](uint32_t rect, uint32_t, float, uint32_t, uint32_t) { return rect; });
  std::vector<uint32_t> outs;
  Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x391A7, [&](uint32_t, uint32_t, uint32_t out) {
    outs.push_back(out);
    return true;
  });
  struct Case { float az; uint8_t overlap; };
  // b spans 0..50; M = 4; a is 50 high.
  for (const Case& k : {Case{54, 1}, Case{54.5f, 0}, Case{-54, 1}, Case{-54.5f, 0}}) {
    outs.clear();
    const uint32_t a = Object("a", {0, 0, k.az}), b = Object("b", {0, 0, 0});
    const uint32_t out = Alloc(8);
    const uint8_t r = Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(kShapesAt, a, b, out);
    EXPECT_EQ(r, k.overlap) << k.az;
    // Only a pair the vertical test passes reaches the shapes' test, with the caller's output.
    EXPECT_EQ(outs, k.overlap ? std::vector<uint32_t>{out} : std::vector<uint32_t>{}) << k.az;
  }
}

// Two rectangles: b's is built first, then a's, and the test takes a's rectangle first.
TEST_F(ObjectContactsTest, RectanglesAreBuiltFromTheirOwnObjects) {
  struct Built {
    uint32_t rect;
    float x, y, radius;
    uint32_t halves, heading;
  };
  std::vector<Built> built;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x2BE1A, [&](uint32_t rect, uint32_t centre, float radius, uint32_t halves, uint32_t heading) {
        built.push_back({rect, memory::LoadF32(centre), memory::LoadF32(centre + 4), radius, halves, heading});
        return rect;
      });
  std::vector<uint32_t> tested;
  bool overlap = true;
  Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x39552, [&](uint32_t first, uint32_t second, uint32_t out) {
    tested = {first, second, out};
    return overlap;
  });
  const uint32_t a = Object("a", {3, 4, 5}, 0x12000, 2, 11), b = Object("b", {-6, 7, 8}, 0x12000, 2, 13);
  memory::Ref<GameObject>(a).rectAngle = 0x1234;
  memory::Ref<GameObject>(b).rectAngle = 0x5678;
  const uint32_t out = Alloc(8);
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(kRectsAt, a, b, out)), 1u);
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0].x, -6.0f);
  EXPECT_EQ(built[0].y, 7.0f);
  EXPECT_EQ(built[0].radius, 13.0f);
  EXPECT_EQ(built[0].halves, b + 24);
  EXPECT_EQ(built[0].heading, 0x5678u);
  EXPECT_EQ(built[1].x, 3.0f);
  EXPECT_EQ(built[1].y, 4.0f);
  EXPECT_EQ(built[1].radius, 11.0f);
  EXPECT_EQ(built[1].halves, a + 24);
  EXPECT_EQ(built[1].heading, 0x1234u);
  EXPECT_EQ(tested, (std::vector<uint32_t>{built[1].rect, built[0].rect, out}));
  overlap = false;
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(kRectsAt, a, b, out)), 0u);
  // Vertically apart (b spans 8..58, M = 4): no rectangle is built.
  built.clear();
  memory::Ref<GameObject>(a).position.z = 62.5f;
  overlap = true;
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(kRectsAt, a, b, out)), 0u);
  EXPECT_TRUE(built.empty());
}

TEST_F(ObjectContactsTest, FullTestLeavesOutObjectsOutOfTheIndexAndGapIsNeverNegative) {
  const uint32_t a = Object("a", {0, 0, 0}, 0x10200), b = Object("b", {5, 0, 0});
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kFullAt, a, b)), 0u);
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const Vec3f d = memory::Ref<Vec3f>(v);
    return std::sqrt(double(d.x * d.x + d.y * d.y + d.z * d.z));
  });
  const double overlapping = Call<Cdecl, double(uint32_t, uint32_t)>(kGapAt, a, b);
  EXPECT_EQ(overlapping, 0.0);
  const uint32_t far = Object("far", {30, 40, 0});
  const double gap = Call<Cdecl, double(uint32_t, uint32_t)>(kGapAt, a, far);
  EXPECT_EQ(gap, 30.0);  // 50 - (10 + 10)
}

TEST_F(ObjectContactsTest, StandablePairWithoutAPushSupportsOnlyWhenAskedToStand) {
  const uint32_t a = Object("a", {0, 0, 45}), b = Object("b", {0, 0, 0}, 0x10400);
  const uint32_t support = Alloc(4), zero = Vector(0, 0);
  memory::StoreF32(support, -1e6f);
  EXPECT_EQ(Apply(a, b, zero, support, 1u), 6u);
  EXPECT_EQ(memory::LoadF32(support), 50.0f);
  EXPECT_TRUE(events.empty());
  // Without the stand flag b is not pushable (high word lacks 1): a slides.
  EXPECT_EQ(Apply(a, b, zero, support, 0u), 2u);
  EXPECT_EQ(events, std::vector<std::string>{"a to 0,45"});
  // A real push on a standable pair whose top is within the step height supports.
  events.clear();
  EXPECT_EQ(Apply(a, b, Vector(1, 0), support, 0u), 6u);
  // a's base more than K2 above b's top: no contact at all.
  memory::Ref<GameObject>(a).position.z = 71;
  EXPECT_EQ(Apply(a, b, zero, support, 1u), 0u);
}

TEST_F(ObjectContactsTest, PushedObjectIsPutBackWhenItsMoveFailsOrItsFloorRisesTooFar) {
  struct Case {
    uint32_t moveResult;
    float floor;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {0, 1.5f, {"b moved", "b to -5,1"}},
      {0, 2.5f, {"b moved", "b to 0,0", "a to 10,0"}},
      {1, 0, {"b moved", "b to 0,0", "a to 10,0"}},
      {2, 0, {"b moved", "b to 0,0", "a to 10,0"}},
  };
  for (const Case& k : cases) {
    events.clear();
    const uint32_t a = Object("a", {0, 0, 0}), b = Object("b", {0, 0, 0}, 0x10000, 3);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kMoveAt, [&](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contactOut, uint32_t quiet) {
          events.push_back(Name(o) + " moved");
          // the displacement only: every further argument 0
          EXPECT_EQ((std::vector<uint32_t>{ignore, narrow, contactOut, quiet}), (std::vector<uint32_t>{0, 0, 0, 0}));
          EXPECT_EQ(memory::LoadF32(d + 4), 0.0f);
          EXPECT_EQ(memory::LoadF32(d + 8), 0.0f);
          Vec3f& p = memory::Ref<GameObject>(o).position;
          p.x += memory::LoadF32(d);
          return k.moveResult;
        });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x759E4, [&](uint32_t, float, float, float, float) { return double(k.floor); });
    const uint32_t support = Alloc(4);
    EXPECT_EQ(Apply(a, b, Vector(10, 0), support, 0u), 2u);
    EXPECT_EQ(events, k.expected) << k.moveResult << " " << k.floor;
  }
  // A pusher that does not push (0x800) and is never pushed (0x1000): nothing moves.
  const uint32_t a = Object("a", {0, 0, 0}, 0x11800), b = Object("b", {0, 0, 0}, 0x10000, 3);
  EXPECT_EQ(Apply(a, b, Vector(10, 0), Alloc(4), 0u), 0u);
}

class ObjectMovementTest : public ObjectContactsTest {
 protected:
  using MoveSig = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  void SetUp() override {
    ObjectContactsTest::SetUp();
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float, float, float, float, float, float, uint32_t out, int32_t capacity) {
          EXPECT_EQ(capacity, 64);
          queryMask = memory::Load64(kQueryExcludeMask);
          for (uint32_t o : nearby) memory::Store32((out += 4) - 4, o);
          memory::Store32(out, 0);
          return out;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x5C5F7, [this](uint32_t, uint32_t o, uint32_t) {
      events.push_back("push " + Name(o));
      return 2u;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x7571A, [this](uint32_t level, float x, float y, float z, float r) {
          floorAsked.push_back({level, x, y, z, r});
          return double(floor);
        });
  }
  uint32_t Move(uint32_t m, Vec3f d, uint32_t quiet, uint32_t narrow = 0, uint32_t out = 0) {
    return Call<Cdecl, MoveSig>(kMoveAt, m, Vector(d.x, d.y, d.z), 0u, narrow, out, quiet);
  }

  struct FloorAsk {
    uint32_t level;
    float x, y, z, radius;
    bool operator==(const FloorAsk&) const = default;
  };

  std::vector<uint32_t> nearby;
  uint64_t queryMask = 0;
  float floor = 0;
  std::vector<FloorAsk> floorAsked;
};

TEST_F(ObjectMovementTest, ContactsPushAndRaiseEventsOnBothUnlessQuiet) {
  const uint32_t m = Object("m", {0, 0, 0}), o = Object("o", {15, 0, 0});
  memory::StoreF32(m + 76, 0.0f);  // standing on its ground
  nearby = {m, o};
  const uint32_t out = Alloc(4);
  EXPECT_EQ(Move(m, {5, 0, 0}, 0, 1, out), 2u);
  EXPECT_EQ(events, (std::vector<std::string>{"m to 5,0", "push o", "o event 10 m", "m event 2 o"}));
  EXPECT_EQ(memory::Load32(out), o);
  EXPECT_EQ(queryMask, 0x1C00080200ull);  // the narrow pass leaves out sides 4, 8, 0x10 and 0x80000
  EXPECT_EQ(memory::Load64(kQueryExcludeMask), 0u);
  EXPECT_EQ(sweepModes, std::vector<uint32_t>{1});
  events.clear();
  sweepBlocked = 1;
  EXPECT_EQ(Move(m, {5, 0, 0}, 1), 3u);  // quiet: still swept and pushed, no events
  EXPECT_EQ(events, (std::vector<std::string>{"m to 10,0", "push o"}));
}

// The ground is probed at the mover's new position with the larger of half its radius and
// M; a height below the sentinel asks the simple probe the same way.
TEST_F(ObjectMovementTest, GroundIsProbedAtTheNewPositionWithTheProbeRadius) {
  const uint32_t level = Alloc(64);
  PlantU32(kCurrentLevel, level);
  struct Case {
    float radius, probe;
  };
  for (const Case& k : {Case{10, 5}, Case{6, 4}}) {  // 10 x 0.5 = 5; 6 x 0.5 = 3 gives way to M = 4
    floorAsked.clear();
    floor = 1.5f;
    const uint32_t m = Object("m", {3, 4, 6}, 0x10200, 2, k.radius);
    EXPECT_EQ(Move(m, {5, -2, 1}, 0), 0u);
    EXPECT_EQ(floorAsked, (std::vector<FloorAsk>{{level, 8, 2, 7, k.probe}})) << k.radius;
    EXPECT_EQ(memory::LoadF32(m + 76), 1.5f);
  }
  std::vector<FloorAsk> simpleAsked;
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(
      0x759E4, [&](uint32_t at, float x, float y, float z, float r) {
        simpleAsked.push_back({at, x, y, z, r});
        return 2.5;
      });
  floorAsked.clear();
  floor = -2e6f;
  const uint32_t m = Object("m", {3, 4, 6}, 0x10200, 2, 12);
  Move(m, {-1, 5, 2}, 0);
  EXPECT_EQ(floorAsked, (std::vector<FloorAsk>{{level, 2, 9, 8, 6}}));
  EXPECT_EQ(simpleAsked, floorAsked);
  EXPECT_EQ(memory::LoadF32(m + 76), 2.5f);
}

TEST_F(ObjectMovementTest, LandingAndFallingOut) {
  // A move too small to sweep still lands when it goes down.
  const uint32_t m = Object("m", {0, 0, 10});
  memory::StoreF32(m + 76, 9.5f);
  EXPECT_EQ(Move(m, {0, 0, -0.01f}, 0), 4u);
  EXPECT_EQ(events, (std::vector<std::string>{"m to 0,9", "m event 4"}));
  EXPECT_TRUE(sweepModes.empty());
  // Falling below the level's fall-out height retires the mover after the step, not before.
  events.clear();
  floor = -1e6f;
  const uint32_t faller = Object("f", {0, 0, -490}, 0x10000, 8);
  EXPECT_EQ(Move(faller, {0, 0, -20}, 0), 0u);
  EXPECT_EQ(sweepModes.back(), 3u | 0x8u);  // outside side 2, and airborne
  EXPECT_EQ(events, (std::vector<std::string>{"f to 0,-510", "f retired"}));
  events.clear();
  EXPECT_EQ(Move(faller, {0, 0, -20}, 1), 0u);
  EXPECT_EQ(events, std::vector<std::string>{"f to 0,-530"});  // quiet: never retired
}

// The contacts stage lies inside the movement step's frame: reaching its address from outside
// stops the guest with a trap that says so.
TEST_F(ObjectMovementTest, TheContactsStageIsNotEnteredFromOutside) {
  EXPECT_GUEST_TRAP(dispatch::CallIndirect(c, 0x5CB3C), "entered only from the step itself");
}

// The support step alone: with either object a support candidate (0x400) and neither early
// return (b.z + K1 above a's top; a.z - K2 above b's top), a gets support from b's top when it
// stands within K2 below it or is asked to stand; the push vector is not read.
TEST_F(ObjectContactsTest, SupportStepAloneHoldsTheTopWithinItsStepOrWhenStanding) {
  struct Case {
    float az;
    uint32_t bLow, stand;
    float before;
    uint32_t result;
    float after;
  };
  // b stands at 0, 50 high: its top is 50; a is 50 high. K1 = 3, K2 = 20.
  const Case cases[] = {
      {45, 0x10400, 0, 10, 6, 50},     // 5 below the top
      {31, 0x10400, 0, 10, 6, 50},     // 19 below
      {30, 0x10400, 0, 10, 0, 10},     // exactly K2 below: not within
      {30, 0x10400, 1, 10, 6, 50},     // asked to stand
      {45, 0x10400, 0, 60, 6, 60},     // the support already higher stays
      {-47, 0x10400, 1, 10, 6, 50},    // a's top at 3: not below b.z + K1
      {-47.5f, 0x10400, 1, 10, 0, 10}, // a's top below b.z + K1
      {70, 0x10400, 1, 10, 6, 50},     // a.z - K2 at the top
      {70.5f, 0x10400, 1, 10, 0, 10},  // a.z - K2 above the top
      {45, 0x10000, 1, 10, 0, 10},     // no support candidate
  };
  for (const Case& k : cases) {
    const uint32_t a = Object("a", {0, 0, k.az}), b = Object("b", {0, 0, 0}, k.bLow);
    const uint32_t support = Alloc(4);
    memory::StoreF32(support, k.before);
    const uint32_t v = Vector(9, 9);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x5C539, a, b, v, support,
                                                                                       k.stand)),
              k.result)
        << k.az << " " << k.stand;
    EXPECT_EQ(memory::LoadF32(support), k.after) << k.az;
    EXPECT_TRUE(events.empty());  // nothing moves
  }
}

}  // namespace
}  // namespace core
