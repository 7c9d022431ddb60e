/*
 * Calls the template routines at their guest addresses and compares the memory and registers they
 * leave with values worked out here from planted factors. The fixture plants the factors and
 * lifetimes, then fills one template with a byte pattern, so a field that a routine leaves alone
 * can be told from one it writes. Most tests construct that template from a TemplateValues, change
 * a field or two and check the result through ExpectBlock or directly. The slot tests also fill
 * the parameter slots with a second pattern, which shows whether a block was copied.
 */
#include "title/effects/particle_templates.h"

#include <cstring>

#include "host/testing/guest_test.h"
#include "title/effects/test_particles.h"

namespace effects::templates_test {
namespace {

using guest::Reg;
using testing_particles::TemplateValues;

// These match the addresses the routines are bound to, so each call also exercises the binding's
// registers and stack handling.
constexpr uint32_t kInitAt = 0x5FF4E;
constexpr uint32_t kInitDefaultAt = 0x601B3;
constexpr uint32_t kReinitAt = 0x60126;
constexpr uint32_t kAcquireAt = 0x5FE62;

// Factors planted for the tests: distinct, exact in a float.
constexpr float kColour = 2.0f, kRate = 0.25f, kQuadRate = 0.5f, kSize = 3.0f, kQuadSize = 5.0f;
// A factor of one and a half gives fractional products for odd alphas, which the truncation case
// needs.
constexpr float kGravityFactor = 7.0f, kStreakAlpha = 1.5f;
// Powers of two have exact inverses in a float, so the expected rates can be compared for equality
// without a tolerance.
constexpr int32_t kLifetimes[4] = {8, 16, 32, 64};
constexpr uint8_t kFill = 0xAB;

class ParticleTemplatesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B496C, kColour);
    PlantF32(0x1B4964, kRate);
    PlantF32(0x1BA41C, kQuadRate);
    PlantF32(0x1B5904, kSize);
    PlantF32(0x1B5924, kQuadSize);
    PlantF32(0x1B47A4, kGravityFactor);
    PlantF32(0x1B49FC, kStreakAlpha);
    PlantF32(0x1B3D70, 1.0f);
    for (int i = 0; i < 4; ++i) PlantU32(kLifetimeTable + 4 * uint32_t(i), uint32_t(kLifetimes[i]));
    def = Alloc(sizeof(DrawableDef));
    memory::FillGuest(def, kFill, sizeof(DrawableDef));
  }
  DrawableDef& D() { return memory::Ref<DrawableDef>(def); }
  // Builds the word a field holds if nothing wrote it. It is compared as an integer, not as a
  // float.
  uint32_t Filled() const {
    uint32_t w;
    std::memset(&w, kFill, 4);
    return w;
  }
  // Here the end alpha follows the end blue, unlike in Init, where it comes second.
  void Reinit(const TemplateValues& v) {
    Call<guest::Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float,
                            float, float, int32_t, int32_t, int32_t, uint32_t)>(
        kReinitAt, def, v.r0, v.g0, v.b0, v.a0, v.r1, v.g1, v.b1, v.a1, v.size0, v.size1, v.gravity, v.lifetimeClass,
        v.kind, v.texture, v.expiry);
  }
  // The block these values are given for, and a clamped kind and class.
  void ExpectBlock(const TemplateValues& v, int32_t kind, int32_t lifetimeClass) {
    const float inverse = 1.0f / float(kLifetimes[lifetimeClass]);
    const float size = kind == 3 ? kQuadSize : kSize, rate = kind == 3 ? kQuadRate : kRate;
    EXPECT_EQ(D().gravity, v.gravity * kGravityFactor);
    EXPECT_EQ(D().startSize, v.size0 * size);
    // For kind 2 the size rate is not written, so there is nothing to compare.
    if (kind != 2) EXPECT_EQ(D().sizeRate, (v.size1 * size - v.size0 * size) * inverse * rate);
    const int32_t start[4] = {v.r0, v.g0, v.b0, v.a0}, end[4] = {v.r1, v.g1, v.b1, v.a1};
    // Kind 2 stops after blue, because its alphas are scaled and limited first; the streak test
    // checks them separately.
    for (int i = 0; i < (kind == 2 ? 3 : 4); ++i) {
      EXPECT_EQ(D().startColour[i], float(start[i]) * kColour) << i;
      EXPECT_EQ(D().colourRate[i], float(end[i] - start[i]) * inverse * rate * kColour) << i;
    }
    EXPECT_EQ(D().owner, def);
  }
  uint32_t def = 0;
};

TEST_F(ParticleTemplatesTest, ConstructionClampsKindClassAndTextureIntoTheBinIndex) {
  struct Case {
    int32_t kind, lifetimeClass, texture;
    int32_t wantKind, wantClass;
    uint32_t wantBin;
  };
  // Each row gives the raw kind, class and texture, then the expected results. Texture 12 is
  // limited to 9, so {1, 2, 12} gives 9 * 16 + 1 * 4 + 2 = 150; {2, 1, 5} is in range and gives 80
  // + 8 + 1 = 89.
  const Case cases[] = {
      {7, 5, 16, 3, 3, 159}, {-1, -1, -1, 0, 0, 0}, {3, 3, 9, 3, 3, 159}, {4, 4, 10, 3, 3, 159},
      {0, 0, 0, 0, 0, 0},    {2, 1, 5, 2, 1, 89},   {1, 2, 3, 1, 2, 54},
      {1, 2, 12, 1, 2, 150}, {1, 2, 16, 1, 2, 150}, {0, 0, 2, 0, 0, 32},
  };
  for (const Case& k : cases) {
    // Refilled for each case, or values left by the previous one could hide a field that was not
    // written.
    memory::FillGuest(def, kFill, sizeof(DrawableDef));
    TemplateValues v;
    v.kind = k.kind, v.lifetimeClass = k.lifetimeClass, v.texture = k.texture, v.expiry = 0x4321;
    testing_particles::Construct(*this, def, v);
    EXPECT_EQ(c.esp, kStackTop);  // the constructor pops its fifteen words
    EXPECT_EQ(c.eax, def);
    EXPECT_EQ(D().kind, k.wantKind) << k.kind;
    EXPECT_EQ(D().lifetimeClass, k.wantClass) << k.lifetimeClass;
    EXPECT_EQ(D().binIndex, k.wantBin) << k.texture;
    EXPECT_EQ(D().slot, -1);
    EXPECT_EQ(D().liveCount, 0);
    EXPECT_EQ(D().expiry, 0x4321u);
    ExpectBlock(v, k.wantKind, k.wantClass);
    // Parameter words 0, 1, 4 and 5 are carried, not written.
    EXPECT_EQ(D().parameter0, Filled());
    EXPECT_EQ(D().parameter1, Filled());
    EXPECT_EQ(D().parameter4, Filled());
    EXPECT_EQ(D().parameter5, Filled());
  }
}

TEST_F(ParticleTemplatesTest, TheDefaultTemplateIsKindOneClassThreeTextureOne) {
  c.ecx = def;
  Call<guest::Thiscall, void(uint32_t)>(kInitDefaultAt, def);
  // Texture 1, kind 1 and class 3: 16 + 4 + 3 = 23, or 0x17.
  EXPECT_EQ(D().binIndex, 0x17u);
  EXPECT_EQ(D().kind, 1);
  EXPECT_EQ(D().lifetimeClass, 3);
  EXPECT_EQ(D().slot, -1);
  EXPECT_EQ(D().liveCount, 0);
  EXPECT_EQ(D().expiry, 0u);
  EXPECT_EQ(D().startSize, 1.0f * kSize);
  EXPECT_EQ(D().sizeRate, 0.0f);
  EXPECT_EQ(D().gravity, 0.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(D().startColour[i], 0.0f);
    EXPECT_EQ(D().colourRate[i], 0.0f);
  }
}

TEST_F(ParticleTemplatesTest, AnAllZeroTemplateTakesBinZeroAndZeroValues) {
  TemplateValues v;
  v = {0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0};
  testing_particles::Construct(*this, def, v);
  EXPECT_EQ(D().binIndex, 0u);
  EXPECT_EQ(D().gravity, 0.0f);
  EXPECT_EQ(D().sizeRate, 0.0f);
  ExpectBlock(v, 0, 0);
}

// Init takes the template in eax and the end alpha in ecx, and leaves its fourteen stack
// words to the caller; the slot and the live count are not touched.
TEST_F(ParticleTemplatesTest, InitTakesTemplateInEaxAndEndAlphaInEcx) {
  // Values that Construct and InitDefault do not set, so finding them afterwards shows that Init
  // left both fields alone.
  D().slot = 7;
  D().liveCount = 9;
  TemplateValues v;
  v.a1 = 200;
  c.eax = def;
  c.ecx = uint32_t(v.a1);
  const uint32_t result = Call<guest::Regs<Reg::Eax, Reg::Ecx>,
                               uint32_t(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, float, float, float, int32_t, int32_t, int32_t, uint32_t)>(
      kInitAt, def, v.a1, v.r0, v.g0, v.b0, v.a0, v.r1, v.g1, v.b1, v.size0, v.size1, v.gravity, v.lifetimeClass, v.kind,
      v.texture, v.expiry);
  EXPECT_EQ(result, def);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(D().slot, 7);
  EXPECT_EQ(D().liveCount, 9);
  ExpectBlock(v, 1, 1);
}

TEST_F(ParticleTemplatesTest, StreakAlphasAreScaledTruncatedAndLimited) {
  struct Case {
    int32_t alpha, kind;
    float stored;
  };
  const Case cases[] = {
      {300, 2, 255 * kColour},   // 450 limited to 255
      {-5, 2, 0.0f},             // -7.5 limited to 0
      {100, 2, 150 * kColour},   // within range: 100 * 1.5
      {171, 2, 255 * kColour},   // 256.5 truncates to 256, then 255
      {0x7FFFFFFF, 2, 0.0f},     // too large for the conversion: counts as negative
      {300, 1, 300 * kColour},   // other kinds keep the integer
  };
  for (const Case& k : cases) {
    memory::FillGuest(def, kFill, sizeof(DrawableDef));
    TemplateValues v;
    // An end alpha of 0 makes the expected rate simply the negated start alpha spread over the
    // lifetime.
    v.kind = k.kind, v.a0 = k.alpha, v.a1 = 0;
    testing_particles::Construct(*this, def, v);
    EXPECT_EQ(D().startColour[3], k.stored) << k.alpha << " kind " << k.kind;
    const float inverse = 1.0f / float(kLifetimes[v.lifetimeClass]);
    // Dividing the stored value by the colour factor recovers the limited alpha, for example 510 /
    // 2 = 255. The plain rate factor fits every row, since only kind 3 uses the other one.
    EXPECT_EQ(D().colourRate[3], (0.0f - k.stored / kColour) * inverse * kRate * kColour) << k.alpha;
  }
}

TEST_F(ParticleTemplatesTest, AStreakTemplateKeepsItsSizeRateWord) {
  TemplateValues v;
  v.kind = 2;
  testing_particles::Construct(*this, def, v);
  EXPECT_EQ(memory::Load32(def + offsetof(DrawableDef, sizeRate)), Filled());
  // A second run over zeroed memory leaves zero, so the word depends on what was there before and
  // not on the sizes.
  memory::FillGuest(def, 0, sizeof(DrawableDef));
  testing_particles::Construct(*this, def, v);
  EXPECT_EQ(D().sizeRate, 0.0f);
}

TEST_F(ParticleTemplatesTest, ReFillingAFormerKindZeroTemplateAsKindTwoKeepsItsSizeRate) {
  TemplateValues v;
  v.kind = 0;
  testing_particles::Construct(*this, def, v);
  const float inverse = 1.0f / float(kLifetimes[v.lifetimeClass]);
  const float sizeRate = (v.size1 * kSize - v.size0 * kSize) * inverse * kRate;
  // Stops the test here if the first rate is wrong, since the later comparison relies on it.
  ASSERT_EQ(D().sizeRate, sizeRate);
  v.kind = 2;
  // The end size is set along with the new kind, yet the rate expected below is still the one from
  // the earlier size.
  v.size1 = 40.0f;
  Reinit(v);
  EXPECT_EQ(D().kind, 2);
  EXPECT_EQ(D().sizeRate, sizeRate);
}

TEST_F(ParticleTemplatesTest, ReinitCopiesIntoTheSlotOnlyWhenSomethingChanged) {
  TemplateValues v;
  testing_particles::Construct(*this, def, v);
  // Written straight into the template; Reinit looks only at this field and not at the in-use
  // table.
  D().slot = 4;
  D().liveCount = 12;
  // Word 0 of the block still holds the 0xAB fill, so a copy would visibly replace this pattern
  // even though Init does not write that word.
  memory::FillGuest(ParameterSlotAt(4), 0xCD, kParameterBlockSize);
  Reinit(v);
  EXPECT_EQ(memory::Load32(ParameterSlotAt(4)), 0xCDCDCDCDu);  // same values: nothing copied
  EXPECT_EQ(c.esp, kStackTop);

  // One changed colour is enough to have the whole 64-byte block copied, which the comparison
  // below checks.
  v.r0 = 99;
  Reinit(v);
  EXPECT_EQ(D().slot, 4);
  EXPECT_EQ(D().liveCount, 12);
  EXPECT_EQ(D().startColour[0], 99 * kColour);
  uint8_t block[64], slot[64];
  memory::CopyFromGuest(block, def + kParameterBlockOffset, 64);
  memory::CopyFromGuest(slot, ParameterSlotAt(4), 64);
  EXPECT_EQ(std::memcmp(block, slot, 64), 0);

  // A template without a slot copies nowhere.
  D().slot = -1;
  for (int32_t s = 0; s < kParameterSlotCount; ++s) memory::FillGuest(ParameterSlotAt(s), 0xCD, 64);
  v.g0 = 77;
  Reinit(v);
  EXPECT_EQ(D().startColour[1], 77 * kColour);
  // Byte 32 of a slot is the start red (56 - 24), a word that Init writes.
  for (int32_t s = 0; s < kParameterSlotCount; ++s) EXPECT_EQ(memory::Load32(ParameterSlotAt(s) + 32), 0xCDCDCDCDu) << s;
}

TEST_F(ParticleTemplatesTest, AcquireTakesTheFirstFreeSlotOrNone) {
  struct Case {
    int32_t held;  // slots 0..held-1 are held
    uint32_t result;
    int32_t slot;
  };
  // The rows cover an empty table, a partly held one, the last slot and a full table.
  const Case cases[] = {{0, 1, 0}, {3, 1, 3}, {15, 1, 15}, {16, 0, -1}};
  for (const Case& k : cases) {
    testing_particles::FreeAllSlots();
    for (int32_t s = 0; s < k.held; ++s) memory::Store32(SlotInUseAt(s), 1);
    for (int32_t s = 0; s < kParameterSlotCount; ++s) memory::FillGuest(ParameterSlotAt(s), 0xCD, 64);
    TemplateValues v;
    testing_particles::Construct(*this, def, v);
    c.ecx = def;
    EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kAcquireAt, def)), k.result) << k.held;
    // When no slot is free, the template keeps the -1 that construction gave it.
    EXPECT_EQ(D().slot, k.slot);
    if (k.slot < 0) {
      for (int32_t s = 0; s < kParameterSlotCount; ++s) EXPECT_EQ(memory::Load32(ParameterSlotAt(s)), 0xCDCDCDCDu);
      continue;
    }
    EXPECT_EQ(SlotInUse(k.slot), 1);
    EXPECT_EQ(SlotOwner(k.slot), def);
    // Byte 28 of a slot is startSize, at offset 52 in the template less the 24 bytes before the
    // block.
    EXPECT_EQ(memory::LoadF32(ParameterSlotAt(k.slot) + 28), D().startSize);
    // The next slot must still be free, which shows that only one was taken; slot 15 has no
    // successor to check.
    if (k.slot + 1 < kParameterSlotCount) EXPECT_EQ(SlotInUse(k.slot + 1), -1);
  }
}

}  // namespace
}  // namespace effects::templates_test
