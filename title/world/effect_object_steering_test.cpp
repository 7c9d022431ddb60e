/*
 * Checks the homing and section-attachment routines by calling them at their guest addresses in a
 * small made-up world. Each fixture plants the float constants the routines load, puts fakes in
 * place of the functions they call, and builds the guest objects by hand. The fakes write what
 * they were asked into a shared call log, and the tests read that log together with the vectors
 * and records left in guest memory. A test sets `velocity`, `found`, `limit` or `usable` before
 * the call, because the fakes read them only when they run.
 */
#include "title/world/effect_object_steering.h"

#include <cmath>

#include "title/core/object_queries.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// One effect object at (1, 1, 1). The course comes from `velocity` and the steered result lands in
// `set`, which starts at -9 in each component so that a missing write cannot pass for a computed
// one.
class EffectObjectSteeringTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The routines load these floats by image address, so they have to be in place before a call.
    // With the object at 1, the box expected below, -9 to 11, corresponds to a reach of 10 each
    // way.
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4A54, 10.0f);
    PlantF32(0x1B5210, 50.0f);
    PlantF32(0x1B4FB4, 0.5f);
    PlantF32(0x1B7B58, 1000.0f);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      // Copied rather than referenced, so the result stays right when `v` and `out` are the same
      // address. A zero vector would divide by zero here, so the tests use courses and pulls that
      // do not cancel out.
      math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
      return out;
    });
    // Length in the x-y plane only; z is ignored. From (1, 1, 1) to a candidate at (1, 3, 1) this
    // gives 2.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(a.x) * a.x + double(a.y) * a.y);
    });
    self = Alloc(208);
    AdoptObject(self);
    Place(self, 1, 1, 1);
    // The record is reached in two hops: the word at +88 leads to the kind, and the kind's word at
    // +8 leads to the record. The 4 and 0.5 in it are the speed and the steering weight behind the
    // expected numbers below.
    const uint32_t kind = Alloc(16), record = Alloc(16);
    memory::Store32(self + 88, kind);
    memory::Store32(kind + 8, record);
    memory::Ref<EffectBehaviourRecord>(record) = {4.0f, 0.25f, 0x99u, 0.5f};
    rec = record;
    // The velocity interface is a second table at +96, so its methods receive self + 96 as their
    // object. Slot 4 sets the velocity and is also given the effect itself; slot 5 returns the
    // course through an out address.
    memory::Store32(self + 96, MakeVtable({0, 0, 0, 0,
                                           Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                               [this](uint32_t m, uint32_t o, uint32_t v) {
                                                 EXPECT_EQ(m, self + 96);
                                                 EXPECT_EQ(o, self);
                                                 set = memory::Ref<math::Vec3f>(v);
                                                 Log("setVelocity");
                                               }),
                                           Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t, uint32_t out) {
                                             memory::Ref<math::Vec3f>(out) = velocity;
                                             return out;
                                           })}));
    // Logs the exclude mask as it stands during the query, which is the only moment the temporary
    // mask can be seen. The capacity is logged but not enforced, so `found` has to stay short
    // enough for the caller's buffer, including the closing zero.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float a, float b, float cc, float d, float e, float f, uint32_t out, int32_t capacity) {
          Log("query " + Num(a) + " " + Num(b) + " " + Num(cc) + " " + Num(d) + " " + Num(e) + " " + Num(f) + " " +
              std::to_string(capacity) + " mask " + Hex(memory::Load32(core::kQueryExcludeMask)) + " " +
              Hex(memory::Load32(core::kQueryExcludeMask + 4)));
          for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return uint32_t(found.size());
        });
  }
  // A candidate at (x, y, z) of height 0 whose slot 42 answers `accepts` (and records the
  // object asking).
  uint32_t Candidate(float x, float y, float z, bool accepts) {
    const uint32_t o = MakeObject().address;
    Place(o, x, y, z);
    // With no height the aim point is the position itself. At z = 1, level with the effect, the
    // pull then has no vertical part.
    Obj(o).height = 0;
    // The shared table is copied and only slot 42 replaced, so each candidate can give its own
    // answer while other objects keep the common table.
    std::vector<uint32_t> slots(44, 0);
    for (uint32_t i = 0; i < 44; ++i) slots[i] = memory::Load32(objectTable + 4 * i);
    slots[42] = Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this, accepts, o](uint32_t, uint32_t asking) {
      EXPECT_EQ(asking, self);
      Log("filter " + Hex(o));
      return accepts ? 1u : 0u;
    });
    const uint32_t t = Alloc(4 * 44);
    for (uint32_t i = 0; i < 44; ++i) memory::Store32(t + 4 * i, slots[i]);
    memory::Store32(o, t);
    return o;
  }
  // A target of 0 asks for the search; another value is taken as the target itself.
  void Steer(uint32_t target) { Call<Thiscall, void(uint32_t, uint32_t)>(0xE6563, self, target); }
  uint32_t self = 0, rec = 0;
  math::Vec3f velocity{2.0f, 2.0f, 0.0f}, set{-9.0f, -9.0f, -9.0f};
  std::vector<uint32_t> found;
};

TEST_F(EffectObjectSteeringTest, AGivenTargetIsSteeredTowardsWhateverTheAngle) {
  const uint32_t target = MakeObject().address;
  Place(target, 1.0f, -5.0f, 0.0f);
  Obj(target).height = 2.0f;  // aim 1 up: (1, -5, 1), straight behind the course (0, 1, 0)
  velocity = {0.0f, 1.0f, 0.0f};
  Steer(target);
  // (0, 1, 0) + (0, -1, 0) x 0.5, normalised, x 4.
  EXPECT_NEAR(set.x, 0.0f, 1e-6);
  EXPECT_NEAR(set.y, 4.0f, 1e-6);
  // A given target bypasses the search, and with it the angle test that a searched one must pass.
  EXPECT_EQ(Count("query"), 0);
  velocity = {1.0f, 0.0f, 0.0f};
  Steer(target);
  // (1, -0.5, 0) normalised x 4.
  EXPECT_NEAR(set.x, 4.0f / std::sqrt(1.25f), 1e-5);
  EXPECT_NEAR(set.y, -2.0f / std::sqrt(1.25f), 1e-5);
}

TEST_F(EffectObjectSteeringTest, TheSearchTakesTheFirstNearestAcceptingCandidate) {
  // Odd values that the search has to put back. The log shows 4200 and 20 during the query, so the
  // mask is replaced and not merged: merging would show 4211 and 22.
  memory::Store32(core::kQueryExcludeMask, 0x11);
  memory::Store32(core::kQueryExcludeMask + 4, 0x22);
  const uint32_t refusing = Candidate(1, 2, 1, false);
  const uint32_t first = Candidate(1, 3, 1, true);   // planar 2, ahead
  const uint32_t second = Candidate(1, -1, 1, true);  // planar 2, behind
  const uint32_t far = Candidate(9, 9, 1, true);
  found = {refusing, first, second, far};
  Steer(0);
  EXPECT_EQ(Matching("query"), std::vector<std::string>{"query -9 -9 -9 11 11 11 48 mask 4200 20"});
  EXPECT_EQ(memory::Load32(core::kQueryExcludeMask), 0x11u);
  EXPECT_EQ(memory::Load32(core::kQueryExcludeMask + 4), 0x22u);
  // All four are asked, so the scan does not stop at the first one that accepts.
  EXPECT_EQ(Count("filter"), 4);
  // Towards `first`: (2, 2, 0) + (0, 0.5, 0), normalised, x 4.
  const float n = std::sqrt(4.0f + 6.25f);
  // The course is not normalised before the pull is added, so a faster object turns less. Here (2,
  // 2.5, 0) has length 3.20, giving about (2.50, 3.12). Choosing `second` would add (0, -0.5, 0)
  // instead and give (3.2, 2.4).
  EXPECT_NEAR(set.x, 8.0f / n, 1e-5);
  EXPECT_NEAR(set.y, 10.0f / n, 1e-5);
}

TEST_F(EffectObjectSteeringTest, SearchedTargetsOutsideTheConeOrNoneAreNotSteeredTowards) {
  found = {Candidate(1, 3, 1, true)};  // at 90 degrees to the course
  velocity = {2.0f, 0.0f, 0.0f};
  Steer(0);
  EXPECT_EQ(Count("setVelocity"), 0);
  found = {Candidate(1, 3, 1, false)};
  Steer(0);
  EXPECT_EQ(Count("setVelocity"), 0);
  found = {Candidate(1, -3, 1, true)};  // straight behind counts
  velocity = {0.0f, 2.0f, 0.0f};
  Steer(0);
  // The log is not cleared between the steps, so a count of 1 also shows that the first two set
  // nothing. The pull gives (0, 2, 0) + (0, -0.5, 0), which normalises to (0, 1, 0) and scales to
  // 4.
  EXPECT_EQ(Count("setVelocity"), 1);
  EXPECT_NEAR(set.y, 4.0f, 1e-6);
}

TEST_F(EffectObjectSteeringTest, LinkedWordOwnedForwardingAndRenderPart) {
  Call<Thiscall, void(uint32_t, uint32_t)>(0xE654F, self, 0x1111u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xE654F, self, 0x2222u);
  EXPECT_EQ(memory::Ref<EffectBehaviourRecord>(rec).linked, 0x2222u);
  // The neighbouring float at +12 must survive the write at +8.
  EXPECT_EQ(memory::Ref<EffectBehaviourRecord>(rec).steering, 0.5f);
  memory::Store32(self + 168, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0,
                                          Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t w) {
                                            Log("owned " + Hex(m) + " " + Hex(w));
                                          })}));
  // Slot 25 is the only one filled in this replacement table, so the forwarding may call nothing
  // else through it. The whole log is compared, which fixes the order: the owned object at +168
  // gets the word first, then the effect's own slot 25 is called with 1 and 0.
  std::vector<uint32_t> slots(30, 0);
  slots[25] = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t o, uint32_t a, uint32_t b) {
    Log("contact " + Hex(o) + " " + Hex(a) + " " + Hex(b));
  });
  const uint32_t t = Alloc(4 * 30);
  for (uint32_t i = 0; i < 30; ++i) memory::Store32(t + 4 * i, slots[i]);
  memory::Store32(self, t);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xE652E, self, 0x3333u);
  EXPECT_EQ(calls, (std::vector<std::string>{"owned " + Hex(self + 168) + " 3333", "contact " + Hex(self) + " 1 0"}));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xE63C4, self)), self + 120);
}

// An object with a model of five sections, where section i is faked to lie at (i, 0, 0). The
// nearest section to a point on the x axis can then be read off directly.
class NearestModelSectionTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PlantF32(0x1B7B58, 1000.0f);
    object = MakeObject().address;
    Place(object, 10, 20, 30);
    Obj(object).heading = 0x1234;
    Obj(object).scale = 1.5f;
    PartOf(object).model = 0x7000;
    // A 64-bit mask that the callee takes as two words: low 3, high 5. The log prints it high
    // first, as 5:3.
    PartOf(object).groupMasks[1] = 0x500000003ull;
    Mem(poseObject).animation = 0x4444;
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t m) {
      EXPECT_EQ(m, 0x7000u);
      return limit;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x55FD7, [this](uint32_t m, uint32_t lo, uint32_t hi) {
      Log("bits " + Hex(m) + " " + Hex(hi) + ":" + Hex(lo));
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x55FB8, [this](uint32_t, uint32_t i) { return uint8_t(usable[i]); });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t m, uint32_t pose, float x, float y, float z, int32_t h, int32_t i, uint32_t out,
                        uint32_t second, uint32_t zero, float scale) {
          Log("section " + Hex(m) + " " + Hex(pose) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(h)) +
              " " + std::to_string(i) + " " + Hex(zero) + " " + Num(scale));
          EXPECT_NE(second, 0u);
          // The object's position is logged but not added, so query points are measured from the
          // origin and not from (10, 20, 30).
          memory::Ref<math::Vec3f>(out) = {float(i), 0.0f, 0.0f};
        });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x11343, [](uint32_t a, uint32_t b) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(a);
      const math::Vec3f& q = memory::Ref<math::Vec3f>(b);
      return std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y) + double(p.z - q.z) * (p.z - q.z));
    });
  }
  int32_t Nearest(float x) { return Call<Cdecl, int32_t(uint32_t, float, float, float)>(0xE63F5, object, x, 0.0f, 0.0f); }
  uint32_t object = 0;
  int32_t limit = 5;
  // Indexed by section number without a bounds check, so `limit` must not exceed 8.
  bool usable[8] = {true, true, true, true, true, false, false, false};
};

TEST_F(NearestModelSectionTest, TheNearestUsableSectionWins) {
  // Section 3 is 0.25 away and section 4 is 0.75 away.
  EXPECT_EQ(Nearest(3.25f), 3);
  EXPECT_EQ(Matching("bits"), std::vector<std::string>{"bits 7000 5:3"});
  EXPECT_EQ(Matching("section")[4], "section 7000 4444 10 20 30 1234 4 0 1.5");
  EXPECT_EQ(Nearest(100.0f), 4);  // the last section
  usable[4] = false;
  EXPECT_EQ(Nearest(100.0f), 3);
  // Two sections equally near: the first stays.
  EXPECT_EQ(Nearest(1.5f), 1);
}

// Zero is both a valid section and the answer for failure, so a caller cannot tell the two apart
// from the result alone.
TEST_F(NearestModelSectionTest, ZeroWhenSectionZeroIsNearestOrNothingQualifies) {
  EXPECT_EQ(Nearest(-2.0f), 0);
  for (bool& u : usable) u = false;
  usable[2] = true;
  EXPECT_EQ(Nearest(2.0f), 2);
  // The planted float is the starting best distance, and a section must beat it. Section 2 is 48
  // away from 50, which does not beat 0.5.
  PlantF32(0x1B7B58, 0.5f);
  EXPECT_EQ(Nearest(50.0f), 0);  // nothing nearer than the starting best
  PlantF32(0x1B7B58, 1000.0f);
  limit = 0;
  EXPECT_EQ(Nearest(2.0f), 0);
  limit = 5;
  PartOf(object).model = 0;
  // Emptied so that the next check sees only the call with model 0, which must return before the
  // mask or section functions are reached.
  calls.clear();
  EXPECT_EQ(Nearest(2.0f), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, float, float, float)>(0xE63F5, 0u, 1.0f, 2.0f, 3.0f)), 0);
}

TEST_F(NearestModelSectionTest, SectionAttachmentStartsWithIdentityAndNoSection) {
  const uint32_t r = Alloc(52);
  // Filled with a non-zero pattern so that a field the constructor leaves unwritten would show up
  // in the checks below.
  memory::FillGuest(r, 0xCD, 52);
  Fake<Cdecl, uint32_t(uint32_t)>(0x36CC4, [this](uint32_t m) {
    // Reads the first and last matrix words before writing them, which shows that the block was
    // already cleared when the identity was requested.
    Log("identity " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 32)));
    // Elements 0, 4 and 8 are the diagonal of a 3x3 matrix.
    for (uint32_t i = 0; i < 9; ++i) memory::StoreF32(m + 4 * i, i % 4 == 0 ? 1.0f : 0.0f);
    return m;
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xE63C8, r)), r);
  EXPECT_EQ(calls, std::vector<std::string>{"identity 0 0"});  // cleared first
  const SectionAttachment& s = memory::Ref<SectionAttachment>(r);
  EXPECT_EQ(s.model, 0u);
  EXPECT_EQ(s.word4, 0u);
  EXPECT_EQ(s.orientation[0], 1.0f);
  EXPECT_EQ(s.orientation[1], 0.0f);
  // -1 marks no section, since 0 is a real one.
  EXPECT_EQ(s.section, -1);
  EXPECT_EQ(s.extent, 0.0f);
}

}  // namespace
}  // namespace world
