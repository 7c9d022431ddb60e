/*
 * Checks the scatter component's refusals, its sampling and its effect on the list's rate against
 * a fake owner, model and random generator. The index, offset and choice draws go through one
 * counter, so the total shows exactly which draws took place: 7 per sample, or 175 for a full
 * construction. Tests steer the fakes through the fixture's members and read the finished
 * component straight from guest memory.
 */
#include "title/components/model_scatter.h"

#include <vector>

#include "title/components/test_component_owner.h"
#include "title/components/test_image_classes.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kScatterTestRandomNextAt = 0xE7AED;
constexpr uint32_t kScatterTestFloatInRangeAt = 0x22E59;
constexpr uint32_t kScatterTestSectionEndAt = 0x55F93;
constexpr uint32_t kScatterTestDynamicCastAt = 0x162571;
constexpr uint32_t kScatterTestHeroType = 0x1DD738;
constexpr uint32_t kScatterTestPlayerSlots = 0x44A820;
constexpr uint32_t kScatterTestHeroPlayerIndex = 872;
constexpr uint32_t ScatterTestEntry(uint32_t k) { return dispatch::TitleEntry(21, 0xCD8 + k); }

// Fakes for the model, the generator and the component list, which read the members below when
// called, so a test can change them between attaches.
class ModelScatterTest : public testing_owner::ComponentOwnerTest {
 protected:
  void SetUp() override {
    ComponentOwnerTest::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kModelScatterVtable, kModelScatterType);
    // The image's offset bounds (x, y, z) and the list rate.
    PlantF32(kScatterOffsetMinX.kAddress, -0.75f);
    // The bounds differ per axis, so a swapped minimum, maximum or axis shows up in the recorded
    // ranges.
    PlantF32(kScatterOffsetMaxX.kAddress, 0.5f);
    PlantF32(kScatterOffsetMinY.kAddress, -1.5f);
    PlantF32(kScatterOffsetMaxY.kAddress, 1.25f);
    PlantF32(kScatterOffsetMinZ.kAddress, 0.125f);
    PlantF32(kScatterOffsetMaxZ.kAddress, 2.0f);
    PlantF32(kScatterListRate.kAddress, 0.5f);
    memory::Store32(renderVtable + 4, ScatterTestEntry(0));
    Fake<Thiscall, uint32_t(uint32_t)>(ScatterTestEntry(0), [this](uint32_t part) {
      EXPECT_EQ(part, render);
      return model;
    });
    Fake<Cdecl, int32_t(uint32_t)>(kScatterTestSectionEndAt, [this](uint32_t m) {
      EXPECT_EQ(m, model);
      return sectionEnd;
    });
    Fake<Cdecl, uint32_t()>(kScatterTestRandomNextAt, [this]() { return Next(); });
    // The ranged draw takes one value of the same generator.
    Fake<Cdecl, double(float, float)>(kScatterTestFloatInRangeAt, [this](float lo, float hi) {
      // Records the bounds, uses up one shared draw and answers the minimum plus 0.25, so an
      // offset can be predicted without depending on the value drawn.
      ranges.push_back({lo, hi});
      Next();
      return double(lo) + 0.25;
    });
    const uint32_t listTable = Alloc(4 * 16);
    memory::Store32(list, listTable);
    // Slot 12 of the list's table sets the rate; the values received are kept in order.
    memory::Store32(listTable + 4 * 12, ScatterTestEntry(1));
    Fake<Thiscall, void(uint32_t, float)>(ScatterTestEntry(1), [this](uint32_t l, float rate) {
      EXPECT_EQ(l, list);
      rates.push_back(rate);
    });
  }
  // Cycles through randoms by draw count and answers 0 when the list is empty.
  uint32_t Next() {
    ++draws;
    return randoms.empty() ? 0u : randoms[size_t(draws - 1) % randoms.size()];
  }
  bool Attach(float p1) {
    return Call<Cdecl, bool(uint32_t, float, float, float)>(kAttachModelScatterComponentAt, owner, p1, 2.0f, 3.0f);
  }

  uint32_t model = 0x5000;
  // The smallest end that the attach accepts; every index is then 0.
  int32_t sectionEnd = 1;
  int draws = 0;
  std::vector<uint32_t> randoms;
  std::vector<std::vector<float>> ranges;
  std::vector<float> rates;
};

TEST_F(ModelScatterTest, GuardsRefuseBeforeAnythingIsBuilt) {
  // Zero first parameter, no model and no section end are tried in turn, with the other conditions
  // valid so that a single guard explains each refusal.
  EXPECT_FALSE(Attach(0.0f));
  model = 0;
  EXPECT_FALSE(Attach(1.0f));
  model = 0x5000;
  sectionEnd = 0;
  EXPECT_FALSE(Attach(1.0f));
  // Counters still at zero prove the guards come before construction, which would draw numbers and
  // set the rate.
  EXPECT_EQ(draws, 0);
  EXPECT_TRUE(attached.empty());
  EXPECT_TRUE(rates.empty());
  sectionEnd = 1;
  EXPECT_TRUE(Attach(-0.0f));  // a sign bit is not "all bits clear"
  // The component from the line above is still attached, so this one is refused, and the draw
  // count stays at that of a single construction, 25 * 7.
  EXPECT_FALSE(Attach(1.0f));
  EXPECT_EQ(draws, 175);
}

TEST_F(ModelScatterTest, SamplesDrawSevenTimesEachAndTheChoicesSplitAtFifty) {
  // Per sample: index, three offsets, then the three choices. Remainders of 100 49, 50 and 51
  // on the choice draws of successive samples.
  randoms = {0x10007, 0, 0, 0, 49, 50, 51,    // A yes (49), B yes (50), C no (51)
             0x10007, 0, 0, 0, 50, 51, 49,    // A no, B no, C yes
             0x10007, 0, 0, 0, 100149, 150, 0x10000 + 350};  // low 16 bits: 34613 -> 13, 150 -> 50, 350 -> 50
  // With 5 the 16-bit mask is visible: the whole of 0x10007 is 65543, whose remainder is 3, while
  // the masked 7 gives 2.
  sectionEnd = 5;
  ASSERT_TRUE(Attach(1.0f));
  EXPECT_EQ(draws, 175);
  const ModelScatterComponent& s = memory::Ref<ModelScatterComponent>(attached.front());
  EXPECT_EQ(TypeOf(attached.front()), 0x1DDFACu);  // the image's type record of the class
  EXPECT_EQ(s.param1, 1.0f);
  EXPECT_EQ(s.param2, 2.0f);
  EXPECT_EQ(s.param3, 3.0f);
  // The 21 planted values cover three samples of seven draws, so the expected choices repeat every
  // three samples.
  const uint8_t a[3] = {1, 0, 1}, b[3] = {1, 0, 1}, cc[3] = {0, 1, 0};
  for (uint32_t k = 0; k < kScatterSamples; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(s.sampleIndex[k], 7 % 5);  // low 16 bits of 0x10007
    EXPECT_EQ(s.choiceA[k], a[k % 3]);
    EXPECT_EQ(s.choiceB[k], b[k % 3]);
    EXPECT_EQ(s.choiceC[k], cc[k % 3]);
    EXPECT_EQ(s.sampleOffset[k].x, float(double(kScatterOffsetMinX()) + 0.25));
    EXPECT_EQ(s.sampleOffset[k].y, float(double(kScatterOffsetMinY()) + 0.25));
    EXPECT_EQ(s.sampleOffset[k].z, float(double(kScatterOffsetMinZ()) + 0.25));
  }
  // Three ranged draws for each of 25 samples; the first three show the axis order x, y, z.
  ASSERT_EQ(ranges.size(), 75u);
  EXPECT_EQ(ranges[0], (std::vector<float>{kScatterOffsetMinX(), kScatterOffsetMaxX()}));
  EXPECT_EQ(ranges[1], (std::vector<float>{kScatterOffsetMinY(), kScatterOffsetMaxY()}));
  EXPECT_EQ(ranges[2], (std::vector<float>{kScatterOffsetMinZ(), kScatterOffsetMaxZ()}));
  // The list holds the component's rate while it lives and 1.0 after it.
  EXPECT_EQ(rates, std::vector<float>{kScatterListRate()});
  // Deletion must set the rate on the same list, which the fake verifies by address.
  Delete(attached.front());
  EXPECT_EQ(rates, (std::vector<float>{kScatterListRate(), 1.0f}));
  for (uint32_t slot : {38u, 41u}) EXPECT_EQ(AskedOf(slot), std::vector<uint32_t>{owner}) << slot;
}

TEST_F(ModelScatterTest, WithoutUsableNodesEverySampleStartsAtNodeZero) {
  const uint32_t at = AllocFilled(sizeof(ModelScatterComponent));
  // Filling the storage with a nonzero byte means an index of 0 must have been written by the
  // constructor.
  memory::FillGuest(at, 0xC7, sizeof(ModelScatterComponent));
  sectionEnd = 0;
  // Calls the constructor directly, because the attach entry refuses a section end of 0 and would
  // never get this far.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float)>(kModelScatterConstructAt, at, owner, 1.0f, 2.0f,
                                                                     3.0f);
  EXPECT_EQ(draws, 150);  // no node draw: three offsets and three choices each
  for (uint32_t k = 0; k < kScatterSamples; ++k) EXPECT_EQ(memory::Ref<ModelScatterComponent>(at).sampleIndex[k], 0) << k;
}

TEST_F(ModelScatterTest, HeroFourHoldingTheFixedClassIsRefused) {
  // This bit in the owner's low state word sends the attach into its hero check.
  memory::Store32(owner + 80, 0x100000);
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      kScatterTestDynamicCastAt, [this](uint32_t o, int32_t, uint32_t, uint32_t to, uint32_t) {
        EXPECT_EQ(o, owner);
        EXPECT_EQ(to, kScatterTestHeroType);
        // The cast answers the owner itself, so the player index is read from the owner's own
        // memory.
        return o;
      });
  // Captured by reference, so each case below can change what the hero holds.
  uint32_t held = 0x9000;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kHeroFindHeldObjectOfTypeAt, [&](uint32_t hero, uint32_t type) {
    EXPECT_EQ(hero, owner);
    EXPECT_EQ(type, kScatterHeldClassType);
    return held;
  });
  // Player 1 rather than 0, so the lookup must multiply by the slot size of 184 to reach the word
  // planted in the loop.
  memory::Store32(owner + kScatterTestHeroPlayerIndex, 1);
  struct Case {
    uint32_t heroIndex, held;
    bool attaches;
  };
  // Both conditions are needed for a refusal: hero 4 with nothing held attaches, and so does hero
  // 3 while holding the class.
  const Case cases[] = {{4, 0x9000, false}, {4, 0, true}, {3, 0x9000, true}};
  for (const Case& k : cases) {
    // Empties the owner so that a refusal comes from the hero check and not from a component
    // already there.
    attached.clear();
    memory::Store32(kScatterTestPlayerSlots + 184, k.heroIndex);
    held = k.held;
    EXPECT_EQ(Attach(1.0f), k.attaches) << k.heroIndex << " " << k.held;
  }
}

}  // namespace
}  // namespace components
