/*
 * Runs the component's draw and area hit through their guest addresses and checks which services
 * they call, in what order and with what arguments. SetUp plants the constants and puts fakes in
 * place of the services; the fakes append a name to calls or store their arguments. Falling then
 * builds a component whose render member points to the fake slot table, and a test calls Draw or
 * HitArea and compares the logs. Falling has to come first, because the member fakes compare the
 * address they are given with the one it stored.
 */
#include "title/components/falling_model_component.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using owner_effects_testing::FxTestEntry;
using owner_effects_testing::kMember;
using owner_effects_testing::OwnerEffectsTest;

// The arguments of one model draw in call order; low and high are the two halves of the 64-bit
// value that the member's slot 5 returns.
struct FallingDrawn {
  uint32_t model, second;
  Vec3f at;
  uint32_t mode, matrix, pose, low, high;
};
struct FallingLit {
  float x, y, z, size, strength;
  uint32_t flag;
};
// One push. The call passes d as a guest address, so the fake copies the vector out while the call
// is running.
struct FallingMove {
  uint32_t object;
  Vec3f d;
  float third;
  uint32_t flag, contact, quiet;
};
struct FallingHit {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t flags, sixth, amountOut, resultOut, impulse;
};

class FallingModelComponentTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    PlantFloats({{0x1B58E8, 0.5f}, {0x1B4FE8, 3.0f}, {0x1B4948, 2.0f}});
    PlantU32(0x2AFD58, 3);
    // One word for each slot index from 0 to 15, so slot 15, the highest one faked below, still
    // lies inside the table.
    const uint32_t table = Alloc(4 * 16);
    for (uint32_t i = 0; i < 16; ++i) memory::Store32(table + 4 * i, FxTestEntry(kMember + i));
    memberTable = table;
    // The component's own render member: each of its slots logs itself, marked when asked of
    // another object.
    auto asked = [this](uint32_t m, const char* slot) {
      // member is read when the slot is called, not when the fake is made, so it holds the address
      // Falling stored. Another address adds a suffix, and the comparison of calls then fails.
      calls.push_back(std::string("member.") + slot + (m == member ? "" : " of another"));
    };
    ObjectSlot<uint64_t(uint32_t)>(kMember, 5, [asked](uint32_t m) {
      return asked(m, "5"), uint64_t(0x0F0E) << 32 | 0x0D0C;
    });
    ObjectSlot<uint32_t(uint32_t)>(kMember, 3, [asked](uint32_t m) { return asked(m, "3"), 0x3333u; });
    ObjectSlot<uint32_t(uint32_t)>(kMember, 1, [asked](uint32_t m) { return asked(m, "1"), 0x1111u; });
    ObjectSlot<double(uint32_t)>(kMember, 15, [asked](uint32_t m) { return asked(m, "15"), 1.25; });
    // The matrix address is kept here, and the scale and rotate fakes require the same one, so all
    // the steps must act on a single matrix. Its first word must still be zero on entry.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x3769C, [this](uint32_t m, float x, float y, float z) {
      calls.push_back("translation");
      EXPECT_EQ(memory::Load32(m), 0u);
      matrixAt = m;
      ExpectVec({x, y, z}, {4, 5, 6});
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x3707C, [this](uint32_t m, float s) {
      calls.push_back("scale");
      EXPECT_EQ(m, matrixAt);
      EXPECT_EQ(s, 1.75f);
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t axis, int32_t angle) {
      calls.push_back("rotate");
      EXPECT_EQ(m, matrixAt);
      rotations.push_back({axis, angle});
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m,
                        uint32_t pose, uint32_t low, uint32_t high) {
          calls.push_back("draw");
          drawn.push_back({model, second, {x, y, z}, mode, m, pose, low, high});
          return 0u;
        });
    Fake<Cdecl, void(float, float, float, float, float, uint32_t)>(
        0x57D0C, [this](float x, float y, float z, float size, float strength, uint32_t flag) {
          calls.push_back("lit");
          lit.push_back({x, y, z, size, strength, flag});
        });
    // The area hit's services.
    FakeObjectQuery();
    // The eight bytes at out must be zero before the call. An x below 50 in the first circle
    // counts as touching: 10 writes (0.5, -1) and returns 1, while 60 returns 0 and leaves the
    // zeros.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(0x3943F, [this](uint32_t a, uint32_t b, uint32_t out) {
      calls.push_back("distance");
      circles.push_back({memory::Ref<Vec3f>(a), memory::Ref<Vec3f>(b)});
      EXPECT_EQ(memory::Load64(out), 0u);
      const bool touch = memory::Ref<Vec3f>(a).x < 50.0f;
      if (touch) memory::StoreF32(out, 0.5f), memory::StoreF32(out + 4, -1.0f);
      return uint8_t(touch ? 1 : 0);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, float third, uint32_t flag, uint32_t contact, uint32_t quiet) {
          calls.push_back("move");
          moves.push_back({o, memory::Ref<Vec3f>(d), third, flag, contact, quiet});
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t f, uint32_t s6, uint32_t s7, uint32_t s8,
                        uint32_t s9) {
          calls.push_back("damage");
          hits.push_back({t, a, lo, hi, f, s6, s7, s8, s9});
          return 1u;
        });
  }
  // Builds a component at (4, 5, 6). The member's first word is its slot table pointer, so
  // memberTable goes to +0x10, and that address is what the slot fakes expect to be handed.
  uint32_t Falling(int32_t delay, uint8_t resting) {
    const uint32_t f = NewComponent(kFallingModelComponentVtable, sizeof(FallingModelComponent));
    FallingModelComponent& r = memory::Ref<FallingModelComponent>(f);
    memory::Store32(f + 0x10, memberTable);
    member = f + 0x10;
    r.position = {4, 5, 6}, r.fallOrAngle = 1234.9f, r.scale = 1.75f, r.strength = 5, r.delay = delay;
    r.resting = resting;
    return f;
  }
  // The callee takes its four stack arguments off itself, so the guest stack pointer must be back
  // at the top after the call.
  void HitArea(uint32_t f, float radius, float lo, float hi, int32_t flags) {
    Call<Thiscall, void(uint32_t, float, float, float, int32_t)>(0x24E37, f, radius, lo, hi, flags);
    EXPECT_EQ(c.esp, kStackTop);
  }
  uint32_t memberTable = 0, matrixAt = 0, member = 0;
  std::vector<std::pair<int32_t, int32_t>> rotations;
  std::vector<FallingDrawn> drawn;
  std::vector<FallingLit> lit;
  std::vector<std::pair<Vec3f, Vec3f>> circles;
  std::vector<FallingMove> moves;
  std::vector<FallingHit> hits;
};

// The return comes before the first matrix step, so the log stays empty and not even the render
// member is asked. A delay of 0, as in the tests below, draws.
TEST_F(FallingModelComponentTest, APositiveDelayHidesTheModelCompletely) {
  for (const int32_t delay : {1, 7}) {
    const uint32_t f = Falling(delay, 0);
    Draw(0x24CBE, f);
    EXPECT_TRUE(calls.empty()) << delay;
  }
}

TEST_F(FallingModelComponentTest, ARestingModelIsTurnedByItsFixedAngleAndDrawnOnce) {
  const uint32_t f = Falling(0, 1);
  Draw(0x24CBE, f);
  EXPECT_EQ(calls, (std::vector<std::string>{"translation", "scale", "rotate", "member.5", "member.3", "member.1",
                                             "draw"}));
  // The angle 1234.9 is cut to 1234 and not rounded to 1235, and it turns the model about axis 2
  // alone.
  EXPECT_EQ(rotations, (std::vector<std::pair<int32_t, int32_t>>{{2, 1234}}));
  ASSERT_EQ(drawn.size(), 1u);
  const FallingDrawn& d = drawn[0];
  EXPECT_EQ(d.model, 0x1111u);
  EXPECT_EQ(d.second, 0x3333u);
  ExpectVec(d.at, {4, 5, 6});
  EXPECT_EQ(d.mode, 1u);
  EXPECT_EQ(d.matrix, matrixAt);
  EXPECT_EQ(d.pose, 0u);
  EXPECT_EQ(d.low, 0x0D0Cu);
  EXPECT_EQ(d.high, 0x0F0Eu);
  EXPECT_TRUE(lit.empty());
}

TEST_F(FallingModelComponentTest, AFallingModelSpinsWithTheClockAndGetsALitSecondPass) {
  const uint32_t f = Falling(0, 0);
  Draw(0x24CBE, f);
  // Slot 15 is asked twice, once before the model is drawn and once for the lit pass, which comes
  // last.
  EXPECT_EQ(calls, (std::vector<std::string>{"translation", "scale", "rotate", "rotate", "rotate", "member.15",
                                             "member.5", "member.3", "member.1", "draw", "member.15", "lit"}));
  // With 3 planted at 0x2AFD58 the angles are 3 times 500, 1000 and 1500. The 1234.9 in
  // fallOrAngle takes no part in the rotation while the model falls.
  EXPECT_EQ(rotations, (std::vector<std::pair<int32_t, int32_t>>{{0, 1500}, {1, 3000}, {2, 4500}}));
  ASSERT_EQ(drawn.size(), 1u);
  ExpectVec(drawn[0].at, {4, 5, 6});
  ASSERT_EQ(lit.size(), 1u);
  // At (x, y, the member's height), size the height again, strength 0.5 * 5 * 3.
  ExpectVec({lit[0].x, lit[0].y, lit[0].z}, {4, 5, 1.25f});
  EXPECT_EQ(lit[0].size, 1.25f);
  EXPECT_EQ(lit[0].strength, 7.5f);
  EXPECT_EQ(lit[0].flag, 1u);
}

TEST_F(FallingModelComponentTest, TheAreaHitWithFlagsMinusOnePushesWhatTouchesItsCircleAndNeverDamages) {
  Obj(owner).mask = uint64_t(0xFFFFFFFF) << 32;
  // The hit changes this global mask for its query and must put the planted value back afterwards,
  // which is checked after the call.
  memory::Store64(core::kQueryExcludeMask, 0x1111222233334444ull);
  const uint32_t touching = MakeObject("near"), apart = MakeObject("far");
  Obj(touching).position = {10, 0, 0}, Obj(touching).radius = 1.5;
  Obj(apart).position = {60, 0, 0}, Obj(apart).radius = 2.5;
  Obj(owner).position = {4, 5, 6};
  Obj(owner).radius = 0.5;
  // The owner is among the results to show that a push does not pass it over, unlike damage in the
  // next test.
  found = {touching, apart, owner};
  const uint32_t f = Falling(0, 0);
  HitArea(f, 8.0f, 1.0f, 2.0f, -1);
  // The box is the centre (4, 5, 6) less and plus the radius 8 on each axis, lowest corner first.
  EXPECT_EQ(box, (std::vector<float>{-4, -3, -2, 12, 13, 14}));
  EXPECT_EQ(capacity, 32);
  EXPECT_EQ(maskAtQuery, uint64_t(0x3E) << 32 | 0x800200);
  EXPECT_EQ(memory::Load64(core::kQueryExcludeMask), 0x1111222233334444ull);
  ASSERT_EQ(circles.size(), 3u);
  // A circle travels in a vector as x, y and radius: the object at (10, 0) with radius 1.5,
  // against the area at (4, 5) with radius 8.
  ExpectVec(circles[0].first, {10, 0, 1.5f});
  ExpectVec(circles[0].second, {4, 5, 8});
  ExpectVec(circles[1].first, {60, 0, 2.5f});
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].object, touching);
  // Twice the (0.5, -1) that the distance fake wrote, with no movement in z.
  ExpectVec(moves[0].d, {1, -2, 0});
  EXPECT_EQ(moves[0].third, 0.0f);
  EXPECT_EQ(moves[0].flag | moves[0].contact | moves[0].quiet, 0u);
  // The owner's x of 4 is below the fake's limit of 50, so it is pushed as well. The object at 60
  // is tested but stays put, hence three circles and two moves.
  EXPECT_EQ(moves[1].object, owner);
  EXPECT_TRUE(hits.empty());
}

TEST_F(FallingModelComponentTest, TheAreaHitWithOtherFlagsDamagesAllButTheOwnerAndMovesNothing) {
  Obj(owner).mask = uint64_t(0x00000005) << 32;  // high bits 0x1 and 0x4 are not the owner's kind bits
  const uint32_t a = MakeObject("a"), b = MakeObject("b");
  // The owner stands between the other two, so passing over it must not end the loop before b is
  // reached.
  found = {a, owner, b};
  const uint32_t f = Falling(0, 0);
  HitArea(f, 3.0f, 1.5f, 4.5f, 0x40000020);
  EXPECT_EQ(maskAtQuery, uint64_t(0x24) << 32 | 0x800200);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].target, a);
  EXPECT_EQ(hits[1].target, b);
  for (const FallingHit& h : hits) {
    EXPECT_EQ(h.attacker, owner);
    EXPECT_EQ(h.minimum, 1.5f);
    EXPECT_EQ(h.maximum, 4.5f);
    EXPECT_EQ(h.flags, 0x40000020u);
    // Joined with OR, the four trailing arguments give zero only if each of them is zero.
    EXPECT_EQ(h.sixth | h.amountOut | h.resultOut | h.impulse, 0u);
  }
  EXPECT_TRUE(moves.empty());
  EXPECT_TRUE(circles.empty());
}

}  // namespace
}  // namespace components
