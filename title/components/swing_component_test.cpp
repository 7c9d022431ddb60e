/*
 * Runs the swing's update through its entry, with fakes for the node points, the kind object, the
 * arc test, the hero cast and the kind check. The fakes write to one shared call log and mostly to
 * a vector of their own, so a test can check both the order of the calls and their arguments.
 * Swing builds a component and Step runs one update of it for the object x. Tests that need a
 * single firing set the counter to one below the period first.
 */
#include "title/components/swing_component.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using owner_effects_testing::FxTestEntry;
using owner_effects_testing::OwnerEffectsTest;

constexpr uint32_t kSwingTestKindDraw = 320, kSwingTestKindHit = 321;

struct SwingArcTest {
  uint32_t object;
  Vec3f origin;
  float minimum, maximum;
  int32_t heading, halfArc;
};
struct SwingHit {
  uint32_t swinger, object, word, byte;
};

class SwingComponentTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    // Tick 30 is divisible by 15, so by default only the countdown can hold back a short-period
    // sweep.
    PlantU32(0x2AFD58, 30);
    x = MakeObject("x");
    Obj(x).position = {100, 200, 300};
    Obj(x).heading = 0x2000;
    Obj(x).height = 10.0;
    kind = Alloc(16);
    // Only slots 2 and 5 are filled, the two that the update calls on its kind object.
    memory::Store32(kind, MakeVtable({0, 0, FxTestEntry(kSwingTestKindDraw), 0, 0, FxTestEntry(kSwingTestKindHit)}));
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(FxTestEntry(kSwingTestKindDraw), [this](uint32_t k, uint32_t a,
                                                                                             uint32_t b) {
      calls.push_back("segment");
      EXPECT_EQ(k, kind);
      segments.push_back({memory::Ref<Vec3f>(a), memory::Ref<Vec3f>(b)});
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        FxTestEntry(kSwingTestKindHit), [this](uint32_t k, uint32_t s, uint32_t o, uint32_t w, uint32_t b) {
          calls.push_back("hit");
          EXPECT_EQ(k, kind);
          swept.push_back({s, o, w, b});
        });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t n, uint32_t a,
                                                                           uint32_t b) {
      calls.push_back("points");
      EXPECT_EQ(o, x);
      // Both vectors must arrive zeroed; the OR covers the first two floats of one and the first
      // float of the other.
      EXPECT_EQ(memory::Load64(a) | memory::Load32(b), 0u);
      // The node number becomes the x coordinate, so each recorded segment can be traced to the
      // node it came from.
      memory::Ref<Vec3f>(a) = {float(n), 1, 2};
      memory::Ref<Vec3f>(b) = {float(n), -1, -2};
    });
    FakeObjectQuery();
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, float, float, int32_t, int32_t)>(
        0xCE777, [this](uint32_t o, uint32_t origin, float lo, float hi, int32_t heading, int32_t half) {
          calls.push_back("arc");
          arcTests.push_back({o, memory::Ref<Vec3f>(origin), lo, hi, heading, half});
          // The answer depends on the object's radius and not on geometry: a test puts an object
          // inside the arc by giving it a radius above zero.
          return uint8_t(Obj(o).radius > 0 ? 1 : 0);
        });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t, uint32_t from, uint32_t to, uint32_t) {
          calls.push_back("cast");
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(to, 0x1DD738u);
          // The cast succeeds only for the object a test names in hero; with hero at 0 every cast
          // fails.
          return o == hero ? o : 0u;
        });
    Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [this](int32_t code) {
      calls.push_back("kind");
      codes.push_back(code);
      return code == 5 || code == 7 || code == 8 ? 1u : 0u;
    });
  }
  // Takes at most three nodes. The range of 6 and the arc of 90 are the values behind the box and
  // half-arc numbers expected in the tests.
  uint32_t Swing(int32_t period, int32_t countdown, std::initializer_list<int32_t> nodes) {
    const uint32_t s = NewComponent(kSwingComponentVtable, sizeof(SwingComponent));
    SwingComponent& r = memory::Ref<SwingComponent>(s);
    r.kindObject = kind, r.mode = 1, r.range = 6.0f, r.arc = 90, r.period = period, r.counter = 0;
    r.countdown = countdown;
    int i = 0;
    for (int32_t n : nodes) r.nodes[i++] = n;
    return s;
  }
  // The first word of the record names the object being updated. The result is the update's own:
  // false means that the swing deleted itself.
  bool Step(uint32_t s) {
    const uint32_t record = Alloc(32);
    memory::Store32(record, x);
    return Update(0x2676F, s, record);
  }
  uint32_t x = 0, kind = 0, hero = 0;
  std::vector<std::pair<Vec3f, Vec3f>> segments;
  std::vector<SwingHit> swept;
  std::vector<SwingArcTest> arcTests;
  std::vector<int32_t> codes;
};

TEST_F(SwingComponentTest, TheSwingFiresEveryPeriodFeedingTheSegmentsOfItsNodesSkippingNegativeOnes) {
  const uint32_t s = Swing(12, 5, {3, -1, 7});
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(Step(s));
  // Before the period is full the update makes no logged call at all, not even for the heading.
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(Step(s));
  ASSERT_EQ(segments.size(), 2u);
  ExpectVec(segments[0].first, {3, 1, 2});
  ExpectVec(segments[0].second, {3, -1, -2});
  ExpectVec(segments[1].first, {7, 1, 2});
  EXPECT_EQ(memory::Ref<SwingComponent>(s).counter, 0);
  // The countdown counts firings and not updates: twelve steps took it from 5 to 4.
  EXPECT_EQ(memory::Ref<SwingComponent>(s).countdown, 4);
  // The heading is read before the nodes are handed over; position and height are read only
  // afterwards, once the sweep is due.
  EXPECT_EQ(Calls({"x.", "points", "segment", "query"}),
            (std::vector<std::string>{"x.3", "points", "segment", "points", "segment", "x.1", "x.7", "query"}));
  // With every node at -1 the sweep still runs.
  calls.clear(), segments.clear();
  // Period 11 is the shortest that sweeps at every firing, so the countdown of 5 does not hold it
  // back.
  const uint32_t none = Swing(11, 5, {-1, -1, -1});
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(Step(none));
  EXPECT_TRUE(segments.empty());
  EXPECT_EQ(Calls({"query"}).size(), 1u);
}

TEST_F(SwingComponentTest, AShortPeriodSweepsOnlyOnceTheCountdownHasPassedAndOnTicksDivisibleByFifteen) {
  struct Case {
    int32_t period, countdown, tick;
    bool sweeps;
  };
  // Period 11 sweeps in spite of countdown 9 and tick 31. At period 10 the countdown is lowered
  // before the test, so 0 passes and 1 does not, and tick 31 blocks the sweep. Tick 0 counts as
  // divisible.
  const Case cases[] = {{11, 9, 31, true}, {10, 0, 30, true}, {10, 1, 30, false}, {10, 0, 31, false},
                        {10, -4, 45, true}, {1, 0, 0, true}};
  for (const Case& k : cases) {
    calls.clear();
    PlantU32(0x2AFD58, uint32_t(k.tick));
    const uint32_t s = Swing(k.period, k.countdown, {-1, -1, -1});
    // One below the period, so the single Step that follows fires.
    memory::Ref<SwingComponent>(s).counter = k.period - 1;
    EXPECT_TRUE(Step(s));
    EXPECT_EQ(Calls({"query"}).size(), k.sweeps ? 1u : 0u) << k.period << " " << k.countdown << " " << k.tick;
  }
}

TEST_F(SwingComponentTest, TheSweepHitsWhatIsInTheArcInFrontWithTheOwnKindExcluded) {
  // With every high bit set, just the bits 0x1A carry over from x; joined with the fixed 0x24 they
  // give the 0x3E expected at the query.
  Obj(x).mask = uint64_t(0xFFFFFFFF) << 32;
  // A distinctive value, so that a mask left changed after the query shows up.
  memory::Store64(core::kQueryExcludeMask, 0x0102030405060708ull);
  const uint32_t inside = MakeObject("in"), outside = MakeObject("out"), also = MakeObject("also");
  Obj(inside).radius = 1.0, Obj(outside).radius = 0.0, Obj(also).radius = 2.0;
  found = {inside, outside, also};
  const uint32_t s = Swing(11, 0, {-1, -1, -1});
  memory::Ref<SwingComponent>(s).counter = 10;
  EXPECT_TRUE(Step(s));
  // The origin: x's position raised by half its height.
  EXPECT_EQ(box, (std::vector<float>{94, 194, 299, 106, 206, 311}));
  EXPECT_EQ(capacity, 48);
  EXPECT_EQ(maskAtQuery, uint64_t(0x3E) << 32 | 0x4200);
  EXPECT_EQ(memory::Load64(core::kQueryExcludeMask), 0x0102030405060708ull);
  ASSERT_EQ(arcTests.size(), 3u);
  for (const SwingArcTest& t : arcTests) {
    ExpectVec(t.origin, {100, 200, 305});
    EXPECT_EQ(t.minimum, 0.0f);
    EXPECT_EQ(t.maximum, 6.0f);
    // Only the low 16 bits are compared, so bits above them do not matter here.
    EXPECT_EQ(uint16_t(t.heading), 0x2000);
    EXPECT_EQ(t.halfArc, 8190);
  }
  // The object of radius 0 is dropped, and the other two keep the order in which the query gave
  // them.
  ASSERT_EQ(swept.size(), 2u);
  EXPECT_EQ(swept[0].swinger, x);
  EXPECT_EQ(swept[0].object, inside);
  EXPECT_EQ(swept[1].object, also);
  // The hit receives two separate scratch addresses, neither of them null.
  EXPECT_NE(swept[0].word, 0u);
  EXPECT_NE(swept[0].byte, 0u);
  EXPECT_NE(swept[0].word, swept[0].byte);
  // The swinging object comes from the record, so the update never has to resolve a handle.
  EXPECT_EQ(handleGets, 0);
}

TEST_F(SwingComponentTest, AnArcOf360GivesAHalfArcOf32760) {
  const uint32_t y = MakeObject("y");
  Obj(y).radius = 1.0;
  found = {y};
  const uint32_t s = Swing(11, 0, {-1, -1, -1});
  memory::Ref<SwingComponent>(s).arc = 360;
  memory::Ref<SwingComponent>(s).counter = 10;
  EXPECT_TRUE(Step(s));
  ASSERT_EQ(arcTests.size(), 1u);
  // 360 times 182 is 65520, and half of that is 32760, which still fits a signed 16-bit angle.
  EXPECT_EQ(arcTests[0].halfArc, 32760);
}

TEST_F(SwingComponentTest, AHeroOfKindsFiveSevenOrEightCarryingTheStopperEndsTheSwing) {
  struct Case {
    uint64_t mask;
    bool isHero;
    uint32_t code, carries;
    bool stops;
  };
  // One case stops for kind 7 and one for kind 5. Each of the others breaks a single condition:
  // the kind is 6, the stopper is absent, the cast fails, or the mask 0xEFFFFF lacks just the bit
  // 0x100000.
  const Case cases[] = {{0x100000, true, 7, 0xC0, true},  {0x100000, true, 6, 0xC0, false},
                        {0x100000, true, 8, 0, false},    {0x100000, false, 7, 0xC0, false},
                        {0xEFFFFF, true, 7, 0xC0, false}, {0x100000, true, 5, 0xC0, true}};
  for (const Case& k : cases) {
    calls.clear(), swept.clear(), deleted.clear(), args.clear(), codes.clear();
    const uint32_t y = MakeObject("y"), after = MakeObject("after");
    Obj(y).radius = 1.0, Obj(after).radius = 1.0;
    Obj(y).mask = k.mask;
    // What the object's component list answers when asked for the stopper; 0 means that it carries
    // none.
    Obj(Obj(y).list).found = k.carries;
    hero = k.isHero ? y : 0;
    // Index 1 leads to the record 184 bytes in, so the kind that is read has to be the case's code
    // and not the 7 in the first record.
    memory::Store32(y + 0x368, 1);
    PlantU32(0x44A820 + 184, k.code);
    PlantU32(0x44A820, 7);  // the record a missing hero would read
    // The second object shows that a stop ends the whole sweep: neither object is hit then, while
    // both are hit otherwise.
    found = {y, after};
    const uint32_t s = Swing(11, 0, {-1, -1, -1});
    memory::Ref<SwingComponent>(s).counter = 10;
    EXPECT_EQ(Step(s), !k.stops) << k.code;
    EXPECT_EQ(deleted, k.stops ? std::vector<uint32_t>{s} : std::vector<uint32_t>{});
    EXPECT_EQ(swept.size(), k.stops ? 0u : 2u);
    // The kind is looked up only after the mask and the cast have passed, so in the other cases no
    // code may be recorded.
    if (k.isHero && (k.mask & 0x100000))
      EXPECT_EQ(codes, std::vector<int32_t>{int32_t(k.code)});
    else
      EXPECT_TRUE(codes.empty());
    // The component list is asked only for a hero of a stopping kind, and then once, for the
    // stopper's type.
    if (k.isHero && (k.mask & 0x100000) && (k.code == 5 || k.code == 7 || k.code == 8))
      EXPECT_EQ(Words("y:list.2"), std::vector<uint32_t>{0x1DD714});
  }
}

}  // namespace
}  // namespace components
