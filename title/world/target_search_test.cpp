/*
 * Checks the three target routines through their guest addresses: the masks for a set of sides and
 * relations, the choice among candidates, and the conditions for taking an object. The fixture
 * places the searching object at the origin and plants its ranges and half view angle, which the
 * tests then change between searches. Candidates come from a list that the faked box query hands
 * over in the given order, so ties can be tested by swapping two entries.
 */
#include "title/world/target_search.h"

#include "title/world/test_spatial.h"

namespace world {
namespace {

using guest::Cdecl;
using world_testing::Hex;
using world_testing::SpatialTest;

class TargetSearchTest : public SpatialTest {
 protected:
  void SetUp() override {
    SpatialTest::SetUp();
    FakeTextDatabase();
    Key(0x1BD304, "take");
    Key(0x1C1B5C, "locked");
    self = Placed(0, 0, 0, 2);
    paramFloat[5] = 20;  // search range
    paramFloat[3] = 4;   // near range
    paramAngle = 0x2000;
  }
  std::pair<uint32_t, uint32_t> Masks(uint32_t object, uint8_t relation, uint8_t flags) {
    const uint32_t required = Alloc(8), excluded = Alloc(8);
    // Both buffers start as 0xAB bytes, so a word the routine fails to write shows up in the
    // comparisons.
    memory::FillGuest(required, 0xAB, 8);
    memory::FillGuest(excluded, 0xAB, 8);
    Call<Cdecl, void(uint32_t, uint8_t, uint8_t, uint32_t, uint32_t)>(0xCDBDC, object, relation, flags, required,
                                                                     excluded);
    EXPECT_EQ(memory::Load32(required + 4), 0u);
    EXPECT_EQ(memory::Load32(excluded), relation ? 0x40800200u : 0x40000000u);
    return {memory::Load32(required), memory::Load32(excluded + 4)};
  }
  // The default exclusion 0x99 is an arbitrary mark that lets a test see the mask reach the query.
  uint32_t Find(uint8_t flags, uint64_t required = 0, uint64_t excluded = 0x99) {
    return Call<Cdecl, uint32_t(uint32_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0xD0282, self, flags, uint32_t(required), uint32_t(required >> 32), uint32_t(excluded),
        uint32_t(excluded >> 32));
  }
  bool Takeable(uint32_t o, uint32_t holder) {
    return Call<Cdecl, bool(uint32_t, uint32_t)>(0xCF3A5, o, holder);
  }
  uint32_t self = 0;
};

// The side table whole: sides 2, 4 and the others, relations 0 to 5.
TEST_F(TargetSearchTest, MasksBySideAndRelation) {
  struct Case {
    uint32_t side;
    uint8_t relation;
    uint32_t high;
  } cases[] = {
      {2, 0, 0},    {4, 0, 0},     {8, 0, 0},      {2, 1, 0x22},   {2, 2, 0x20 + 28}, {2, 3, 0x20},  {2, 4, 0x20 + 28},
      {4, 1, 0x20 + 14}, {4, 2, 0x20 + 22}, {4, 3, 0x20 + 26}, {4, 4, 0x20 + 28}, {8, 1, 0x20 + 14},
      {8, 2, 0x20 + 22}, {0x10, 1, 0x20 + 0x16}, {0x10, 2, 0x20 + 0x0E}, {0, 1, 0x26},     {0, 2, 0x20 + 0x1E},
      {0x18, 1, 0x20 + 0x1E}, {8, 3, 0x20 + 26}, {0x10, 4, 0x20 + 28}, {8, 5, 0x20},   {2, 5, 0x20},
  };
  for (const Case& k : cases) {
    // The extra 0x100 lies outside the side bits and must not affect the result.
    Game(self).stateMaskHigh = k.side | 0x100;
    EXPECT_EQ(Masks(self, k.relation, 0), (std::pair<uint32_t, uint32_t>{0, k.high}))
        << k.side << " " << int(k.relation);
  }
  Game(self).stateMaskHigh = 4;
  // Relation 0 leaves the exclusions at their base even for side 4, and the stray flag bit 1 adds
  // nothing to the required mask.
  EXPECT_EQ(Masks(self, 0, kTargetTakeable | 1), (std::pair<uint32_t, uint32_t>{0x80000000u, 0}));
}

TEST_F(TargetSearchTest, NearestInViewWithNearRangeAndEqualDistances) {
  const uint32_t behindNear = Placed(-3, 0, 0);  // inside the near range (9 - 1 < 16): any angle
  const uint32_t ahead = Placed(10, 0, 0);        // straight along x
  const uint32_t later = Placed(10, 0, 0);
  const uint32_t earlier = Placed(0, 10, 0);
  for (uint32_t o : {behindNear, ahead, later, earlier}) Obj(o).radius = 1;
  // A value unlike the one passed in, to show that the search restores the global afterwards.
  memory::Store64(core::kQueryExcludeMask, 0x42ull);

  // Facing 0x2000 away from x, the one ahead is exactly at the half view angle.
  Obj(self).heading = 0x2000;
  candidates = {self, ahead};
  EXPECT_EQ(Find(0), ahead);
  EXPECT_EQ(queryMask, 0x99u);
  EXPECT_EQ(box, (std::vector<float>{-20, -20, -20, 20, 20, 20}));
  EXPECT_EQ(queryCapacity, 192);
  EXPECT_EQ(memory::Load64(core::kQueryExcludeMask), 0x42ull);
  // One unit less than the offset of 0x2000 puts the same object out of view.
  paramAngle = 0x1FFF;
  EXPECT_EQ(Find(0), 0u);
  // 0xE000 is 0x2000 on the other side of x, so the wrapped difference has the same size.
  Obj(self).heading = 0xE000;
  paramAngle = 0x2000;
  EXPECT_EQ(Find(0), ahead);

  Obj(self).heading = 0x8000;  // facing away from everything but the near one
  candidates = {ahead, behindNear};
  EXPECT_EQ(Find(0), behindNear);
  // Heading 0x2000 lies midway between the x and y directions, so both candidates are equally far
  // off and equally distant; the last in the list wins either way round.
  Obj(self).heading = 0x2000;
  candidates = {earlier, later};
  EXPECT_EQ(Find(0), later);
  candidates = {later, earlier};
  EXPECT_EQ(Find(0), earlier);
  paramFloat[5] = 9.9f;  // 99 - 1 is beyond 9.9 squared
  // The distance value is 10 x 10 - 1 = 99 and 9.9 squared is about 98, so neither qualifies
  // although the faked query still lists them.
  EXPECT_EQ(Find(0), 0u);
}

TEST_F(TargetSearchTest, RequiredBitsAndTakeableCandidates) {
  const uint32_t plain = Placed(5, 0, 0);
  const uint32_t marked = Placed(6, 0, 0);
  Game(marked).stateMaskLow |= 0x80000000u;
  Mem(Obj(marked).attachment).attachmentFlags = 4;
  // No wrapped difference exceeds 0x8000, so the view angle rejects nothing in this test.
  paramAngle = 0x8000;
  candidates = {plain, marked};
  // The plain object is nearer, at 5 against 6, and loses only because it lacks the required bit.
  EXPECT_EQ(Find(0, 0x80000000u), marked);
  // Bit 40 lies in the high word and neither object has it, which shows that both halves are
  // compared.
  EXPECT_EQ(Find(0, 0x80000000u | (uint64_t(1) << 40)), 0u);
  EXPECT_EQ(Find(0), plain);
  EXPECT_EQ(Find(kTargetTakeable), marked);
  SetCell(0x1BD304, Game(marked).name, 0x1C1B5C, "1");
  EXPECT_EQ(Find(kTargetTakeable), 0u);
  EXPECT_EQ(Find(0, 0x80000000u), marked);       // without the flag the table is not asked
}

TEST_F(TargetSearchTest, TakeableByHolderAndTable) {
  const uint32_t o = Placed(1, 1, 1);
  const uint32_t holder = Placed(2, 2, 2), other = Placed(3, 3, 3);
  // The conditions are met one at a time from here: first the state bit, then the attachment flag.
  EXPECT_FALSE(Takeable(o, holder));
  Game(o).stateMaskLow |= 0x80000000u;
  EXPECT_FALSE(Takeable(o, holder));
  Mem(Obj(o).attachment).attachmentFlags = 4;
  EXPECT_TRUE(Takeable(o, 0));
  // Stores the holder in the handle at offset 4 of the attachment, which the routine then finds as
  // the parent.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, Obj(o).attachment + 4, holder);
  EXPECT_TRUE(Takeable(o, holder));
  EXPECT_FALSE(Takeable(o, other));
  EXPECT_FALSE(Takeable(o, 0));
  // A row whose cell is zero still allows taking; the 2 below shows that any nonzero value, not
  // just 1, refuses.
  SetCell(0x1BD304, Game(o).name, 0x1C1B5C, "0");
  EXPECT_TRUE(Takeable(o, holder));
  SetCell(0x1BD304, Game(o).name, 0x1C1B5C, "2");
  EXPECT_FALSE(Takeable(o, holder));
}

}  // namespace
}  // namespace world
