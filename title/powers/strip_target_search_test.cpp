/*
 * Both routines run through their guest addresses while the callees they reach are replaced by
 * fakes that check arguments and record results. The strip tests put objects in `found`, call
 * `Find`, and judge the object returned and the boxes asked for. The sprite tests call `Queue` and
 * read one row in `sprites` for each sprite. Fakes and planted constants are set up before each
 * test, and the fakes read the fixture's members when called, so a test can change its inputs just
 * before the call.
 */
#include "title/powers/strip_target_search.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "title/math/vector.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

// An object qualifies through A, B or C. `kNever` overrides them: an object holding it is passed
// over even if it also holds a target class.
constexpr uint32_t kTargetA = 0x1E3878, kTargetB = 0x1E3BB8, kTargetC = 0x1E37E4, kNever = 0x1E3BD8;

class StripSearchTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4950, 0.25f);
    PlantF32(0x1B49E0, 2.0f);
    // Marker values for the two global mask words. The box fake expects the search's own mask
    // while the query runs, and the box test expects these back afterwards, so the routine has to
    // save and restore them.
    memory::Store32(0x3189B0, 0x11);
    memory::Store32(0x3189B4, 0x22);
    // Normalises the vector in place as well as copying it to `out`. There is no guard for length
    // zero, which would give NaN, so the directions passed to `Find` must not be zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / l, d.y / l, d.z / l};
      memory::Ref<Vec3f>(out) = d;
      return out;
    });
    // Stands in for the box query. It hands back `found` whatever the box or mask, so rejecting an
    // unsuitable object is left to the search routine. The list ends with a 0 word inside the
    // capacity: with a cap of 75 the loop stops at n = 74, leaving the last slot for the 0.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t cap) {
          boxes.push_back({x0, y0, z0, x1, y1, z1});
          EXPECT_EQ(memory::Load32(0x3189B0), 0x00820200u);
          EXPECT_EQ(memory::Load32(0x3189B4), 0x24u);
          EXPECT_EQ(cap, 75);
          uint32_t n = 0;
          for (uint32_t o : found) {
            if (n + 1 >= uint32_t(cap)) break;
            memory::Store32(out + 4 * n++, o);
          }
          memory::Store32(out + 4 * n, 0);
          return n;
        });
    // Answers a class cast with the object itself or 0, from the set registered in `classes`. An
    // object that was not registered gets an empty set and so matches nothing.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t, uint32_t from, uint32_t to, uint32_t) {
          EXPECT_EQ(from, 0x1DCEC4u);
          return classes[o].count(to) ? o : 0u;
        });
    // The searcher has a target class and lies at distance 0, so a search that failed to skip it
    // would pick it.
    searcher = Obj(0.0f, 0.0f, {kTargetA}, 1.0f);
  }
  uint32_t Obj(float x, float y, std::set<uint32_t> cls = {kTargetA}, float radius = 1.0f, uint32_t low = 0,
               uint32_t high = 0) {
    const uint32_t o = MakeObject(x, y, 0.0f);
    memory::StoreF32(o + power_testing::kObjRadius, radius);
    memory::Store32(o + power_testing::kObjStateLow, low);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    classes[o] = cls;
    return o;
  }
  // Copies both vectors to new guest memory on each call, because the normalising fake overwrites
  // the direction it is given.
  uint32_t Find(Vec3f origin, Vec3f direction, float width, float length, uint8_t mode) {
    const uint32_t p = Alloc(12), d = Alloc(12);
    memory::Ref<Vec3f>(p) = origin;
    memory::Ref<Vec3f>(d) = direction;
    return Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, uint32_t)>(0x9BE43, searcher, p, d, width,
                                                                                        length, mode);
  }

  uint32_t searcher = 0;
  std::vector<uint32_t> found;
  std::map<uint32_t, std::set<uint32_t>> classes;
  std::vector<std::vector<float>> boxes;
};

TEST_F(StripSearchTest, TheBoxIsOrderedWhicheverWayTheStripPoints) {
  // Mode 1 along +x from (10, 20, 5): width 4, length 30.
  Find({10.0f, 20.0f, 5.0f}, {2.0f, 0.0f, 0.0f}, 4.0f, 30.0f, 1);
  // Along -x and -y: the corners come out reversed, the box does not.
  Find({10.0f, 20.0f, 5.0f}, {-1.0f, 0.0f, 0.0f}, 4.0f, 30.0f, 1);
  // The direction normalises to (0, -1, 0). In y the box runs from 20 - 15 = 5 to 20 + 15 = 35; in
  // x from 10 - 2 = 8 to 10 - 1 = 9.
  Find({10.0f, 20.0f, 5.0f}, {0.0f, -3.0f, 0.0f}, 4.0f, 30.0f, 0);
  // An assertion that stops the test, since the lines below index `boxes`.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], (std::vector<float>{10.0f, 18.0f, 5.0f, 40.0f, 22.0f, 5.0f}));
  EXPECT_EQ(boxes[1], (std::vector<float>{-20.0f, 18.0f, 5.0f, 10.0f, 22.0f, 5.0f}));
  // Centred: g = 15 along -y; sides t = (-1, 0, 0) x 1 and x 2.
  EXPECT_EQ(boxes[2], (std::vector<float>{8.0f, 5.0f, 5.0f, 9.0f, 35.0f, 5.0f}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0x11u);
  EXPECT_EQ(memory::Load32(0x3189B4), 0x22u);
}

TEST_F(StripSearchTest, NearestOfTheTargetClassesWithinReach) {
  const uint32_t far = Obj(5.0f, 0.0f, {kTargetA});        // reach 2 x 2 = 4
  const uint32_t nearB = Obj(3.0f, 0.0f, {kTargetB});
  const uint32_t sameC = Obj(0.0f, 3.0f, {kTargetC});      // same distance, later: loses
  // At distance 1 it would beat `nearB` at 3 if `kNever` did not rule it out.
  const uint32_t closerNever = Obj(1.0f, 0.0f, {kNever, kTargetA});
  const uint32_t noClass = Obj(1.0f, 1.0f, {});
  // This object and the next two lie closer than `nearB` and have a target class, so each is
  // excluded by its state bit alone: 0x800000 and 0x200 in the low word, 0x8 in the high word.
  const uint32_t gone = Obj(0.5f, 0.0f, {kTargetA}, 1.0f, 0x800000);
  const uint32_t hidden = Obj(0.5f, 0.0f, {kTargetA}, 1.0f, 0x200);
  const uint32_t skipHigh = Obj(0.5f, 0.0f, {kTargetA}, 1.0f, 0, 0x8);
  found = {searcher, far, nearB, sameC, closerNever, noClass, gone, hidden, skipHigh};
  EXPECT_EQ(Find({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f, 10.0f, 0), nearB);
  // Distance 5 exceeds the reach of 4, so the answer is 0 even with no rival.
  found = {far};
  EXPECT_EQ(Find({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f, 10.0f, 0), 0u);
}

TEST_F(StripSearchTest, PriorityObjectReturnedAtOnceButNeverTheSearcherOrOneBehind) {
  // Bit 0x10 of the high word marks a priority object. The searcher carries it too and comes first
  // in the list, so it must be skipped before the bit is tested.
  memory::Store32(searcher + power_testing::kObjStateHigh, 0x10);
  const uint32_t near = Obj(1.0f, 0.0f, {kTargetA});
  const uint32_t behind = Obj(-1.0f, 0.0f, {}, 1.0f, 0, 0x10);
  // No target class and far beyond reach, yet it wins over `near`, which is an ordinary valid
  // target earlier in the list. The priority bit bypasses both the class and the distance test.
  const uint32_t priority = Obj(50.0f, 0.0f, {}, 1.0f, 0, 0x10);
  found = {searcher, near, behind, priority};
  EXPECT_EQ(Find({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f, 100.0f, 1), priority);
  // Centred strips take objects on either side.
  EXPECT_EQ(Find({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f, 100.0f, 0), behind);
  // Level with the origin still counts in mode 1.
  const uint32_t level = Obj(0.0f, 1.0f, {kTargetC});
  found = {searcher, level};
  EXPECT_EQ(Find({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f, 100.0f, 1), level);
}

TEST_F(StripSearchTest, OnlyTheFirstSeventyFourObjectsAreConsidered) {
  // These lie within reach at 3.5 and have a target class, so bit 0x100000 is what rules them out.
  for (int i = 0; i < 74; ++i) found.push_back(Obj(3.5f, 0.0f, {kTargetA}, 1.0f, 0x100000));
  // Fully eligible, but 75th in the list: its slot goes to the terminating 0, and the search
  // returns 0.
  const uint32_t last = Obj(1.0f, 0.0f, {kTargetA});
  found.push_back(last);
  EXPECT_EQ(Find({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f, 10.0f, 0), 0u);
}

class SectionSpritesTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B8528, 0.75f);
    memory::Store32(0x2C2FD8, 0x5917);
    state::GameTick = 300;
    // Gives the section count for model word 0x5150 only; another argument yields 0 and no
    // sprites.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t m) { return m == 0x5150 ? sections : 0; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x9B536, [this](uint32_t out) {
      ++draws;
      memory::Ref<Vec3f>(out) = {1.0f, -2.0f, 4.0f};
      return out;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      ++draws;
      return 0.5f;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [](uint32_t, uint32_t player, float, float, float, int32_t, int32_t i, uint32_t p, uint32_t,
                    uint32_t, float) {
          EXPECT_EQ(player, 0xA9u);
          memory::Ref<Vec3f>(p) = {10.0f * float(i), 1.0f, 2.0f};
        });
    // Every argument is kept as a float so a row can be compared whole. The integers here are
    // small enough to convert exactly, such as 300 x 64 = 19200.
    Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x606D9, [this](float x, float y, float z, float a, float size, uint32_t r, uint32_t g,
                                                uint32_t b, uint32_t alpha, uint32_t word, uint32_t w1, uint32_t w2) {
      sprites.push_back({x, y, z, a, size, float(r), float(g), float(b), float(alpha), float(word), float(w1),
                         float(w2)});
    });
    object = MakeObject();
    const uint32_t model = Alloc(8), posed = Alloc(8);
    // The player is reached in two virtual steps: slot 7 of the object's behaviour gives `posed`,
    // and slot 10 of that gives 0xA9, which the section fake expects.
    memory::Store32(model, MakeVtable({0, 0, 0, 0, 0, 0, 0, PowerTestEntry(90)}));
    memory::Store32(posed, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(91)}));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(90), [model, posed](uint32_t o) {
      EXPECT_EQ(o, model);
      return posed;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(91), [posed](uint32_t o) {
      EXPECT_EQ(o, posed);
      return 0xA9u;
    });
    memory::Store32(object + power_testing::kObjBehaviour, model);
    memory::Store32(objectTable + 4 * 15, PowerTestEntry(92));
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(92), [this](uint32_t o) {
      EXPECT_EQ(memory::Load32(o), objectTable) << "a candidate's own slot";
      return 1.0f;
    });
  }
  // The colour packs red in the lowest byte: 0xDE302010 splits into red 0x10, green 0x20, blue
  // 0x30 and alpha 0xDE.
  void Queue(int32_t mode, uint32_t jitter, uint32_t offset) {
    Call<Cdecl, void(uint32_t, int32_t, uint32_t, float, uint32_t, uint32_t)>(0x9C349, object, mode, 0xDE302010u,
                                                                              6.0f, jitter, offset);
  }
  uint32_t object = 0;
  int32_t sections = 2;
  int draws = 0;
  std::vector<std::vector<float>> sprites;
};

TEST_F(SectionSpritesTest, ModeZeroSitsOnTheSectionsModeOneMovesAllByOneVector) {
  Queue(0, 0, 0);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[1], (std::vector<float>{10.0f, 1.0f, 2.0f, 0.75f, 6.0f, 0x10, 0x20, 0x30, 0xDE, 0x5917,
                                            300.0f * 64, 7}));
  sprites.clear();
  const uint32_t jitter = Alloc(8), offset = Alloc(12);
  memory::StoreF32(jitter, 1.0f);
  memory::StoreF32(jitter + 4, 2.0f);  // x (0.5 x 2 + 1) = x 2
  memory::Ref<Vec3f>(offset) = {100.0f, 200.0f, 300.0f};
  // The random vector (1, -2, 4) scaled by 2 is (2, -4, 8). Section 0 at (0, 1, 2) plus the offset
  // gives 0 + 100 + 2 = 102, 1 + 200 - 4 = 197 and 2 + 300 + 8 = 310. Section 1 differs only by
  // its own 10 in x, which shows the push is shared.
  Queue(1, jitter, offset);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0][0], 102.0f);
  EXPECT_EQ(sprites[0][1], 197.0f);
  EXPECT_EQ(sprites[0][2], 310.0f);
  EXPECT_EQ(sprites[1][0], 112.0f);
  EXPECT_EQ(sprites[1][2], 310.0f);
}

TEST_F(SectionSpritesTest, NoModelStillDrawsTheRandomVector) {
  // With no sections, one vector and one scalar are still drawn. Moving the draws into the section
  // loop would change how far the random sequence advances.
  sections = 0;
  const uint32_t jitter = Alloc(8);
  Queue(1, jitter, 0);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(draws, 2);
}

}  // namespace
}  // namespace powers
