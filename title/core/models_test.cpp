/*
 * Runs the model queries and draw-state setters at their guest addresses and checks what they
 * return or leave in guest memory. A test fills a ModelBuilder, Build turns it into a record in
 * guest memory, and Call enters the routine with raw addresses and numbers. Expected values are
 * worked out by hand from the builder's input. The section-bit routines share one bit set, and the
 * draw-state routines share globals, so the order of calls inside those tests matters: later
 * checks read what earlier calls left.
 */
#include "title/core/models.h"

#include "host/testing/guest_test.h"
#include "title/core/test_models.h"

namespace core {
namespace {

using math::Vec3f;
using testing_models::M43;
using testing_models::ModelBuilder;

// Entry addresses in the guest image. An address carries no type, so each Call has to spell out
// the signature itself, and it must agree with the prototype in models.h.
constexpr uint32_t kBoundsAt = 0x55D77;
constexpr uint32_t kPartMaskAt = 0x55E51;
constexpr uint32_t kHasVariantAt = 0x55EA9;
constexpr uint32_t kPartValueAt = 0x55D5F;
constexpr uint32_t kMatrixRecordAt = 0x55D3A;
constexpr uint32_t kSectionEndAt = 0x55F93;
constexpr uint32_t kSectionBitsAt = 0x55FD7;
constexpr uint32_t kTestBitAt = 0x55FB8;
constexpr uint32_t kSectionPointAt = 0x5635C;
constexpr uint32_t kSectionPlacedAt = 0x560FF;
constexpr uint32_t kModelsNodePointAt = 0x569E5;
constexpr uint32_t kNodePlacedAt = 0x56A71;
constexpr uint32_t kNodeScaledAt = 0x568E9;
constexpr uint32_t kNodeLocalAt = 0x56848;
constexpr uint32_t kFlagAt = 0x55EE5;
constexpr uint32_t kFlag2At = 0x55EED;
constexpr uint32_t kScaleAt = 0x55EF5;
constexpr uint32_t kModelsResetAt = 0x55F14;
constexpr uint32_t kLevelAt = 0x56B65;
constexpr uint32_t kLoadParamsAt = 0x55F81;
constexpr uint32_t kSetParamsAt = 0x56BCD;
constexpr uint32_t kQueueAt = 0x55F40;
constexpr uint32_t kShadowScaleAt = 0x56B83;

using PlacedSig = void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float);

// Fixture for the model tests: the math routines are installed first, then the two image constants
// the expected numbers depend on are planted.
class ModelsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_models::InstallMath(*this, &bones);
    // With 2 here, a draw scale of 1.5 must be stored as 3; DrawStateSetters relies on it.
    PlantF32(kModelDrawScaleFactor.kAddress, 2.0f);
    PlantF32(0x1B7B38, 1.0f / 16.0f);  // model units per coordinate step
  }
  // Each model gets its own block of 4096 bytes, so a builder's header, tables and points together
  // have to fit in that.
  uint32_t Build(const ModelBuilder& b) { return testing_models::BuildModel(Alloc(4096), b); }
  // Splits the 64-bit part mask into the two words the routine takes and returns its six outputs
  // as min x, y, z, then max x, y, z. They are read back as integers, not floats.
  std::array<int32_t, 6> Bounds(uint32_t model, uint64_t mask) {
    uint32_t out = Alloc(24);
    Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kBoundsAt, model, uint32_t(mask), uint32_t(mask >> 32), out, out + 4, out + 8, out + 12, out + 16, out + 20);
    std::array<int32_t, 6> r;
    for (int i = 0; i < 6; ++i) r[i] = int32_t(memory::Load32(out + 4 * i));
    return r;
  }
  // Bone indices the pose lookup was asked for, in call order. The expected values below show bone
  // k moving a point by 100 k along x: 200 for bone 2, 400 for bone 4.
  std::vector<int32_t> bones;
};

TEST_F(ModelsTest, BoundsOverTheSelectedParts) {
  ModelBuilder b;
  // Seven numbers per part: three minima, three maxima, then the value ModelPartValue returns.
  b.bounds = {{{-1, -2, -3, 1, 2, 3, 7}}, {{-10, 0, 0, 0, 0, 50, 8}}, {{5, 5, 5, 6, 6, 6, -9}}};
  uint32_t m = Build(b);
  // Behind the three records lies other data that the walk must not read as a fourth part.
  memory::Store16(m + 248 + 24 + 48, uint16_t(-30000));
  // With no part selected the starting limits come back untouched, min above max, so a caller can
  // recognise an empty box.
  EXPECT_EQ(Bounds(m, 0), (std::array<int32_t, 6>{100000, 100000, 100000, -100000, -100000, -100000}));
  // Each limit is taken separately: min x -10 and max z 50 come from part 1, min y and z from part
  // 0, max x and y from part 2. A fourth part would have pulled min x down to -30000.
  EXPECT_EQ(Bounds(m, ~0ull), (std::array<int32_t, 6>{-10, -2, -3, 6, 6, 50}));
  // Leaving out part 1 removes both -10 and 50.
  EXPECT_EQ(Bounds(m, 0b101), (std::array<int32_t, 6>{-1, -2, -3, 6, 6, 6}));
  // The negative value shows that the 16-bit field is sign-extended.
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, int32_t)>(kPartValueAt, m, 2)), -9);
  ModelBuilder none;
  // A model without parts yields the empty box even when all mask bits are set.
  none.parts = 0;
  EXPECT_EQ(Bounds(Build(none), ~0ull)[3], -100000);
}

TEST_F(ModelsTest, PartMasksFromTheHiddenMaskAndTheVariants) {
  ModelBuilder b;
  b.hidden = 0x6;
  b.flags = kModelVariants;
  // Pairs of show mask and hide mask. Variant 0 shows part 1 and hides part 0, variant 1 does the
  // reverse, and the all-zero record counts as no variant.
  b.variants = {{0x2, 0x1}, {0x1, 0x2}, {0, 0}};
  uint32_t m = Build(b);
  auto mask = [&](uint32_t v) { return Call<guest::Cdecl, uint64_t(uint32_t, uint32_t)>(kPartMaskAt, m, v); };
  EXPECT_EQ(mask(0), ~uint64_t(0x6));
  // Show bits are added before hide bits are removed: the low four bits go from 1001 to 1011 to
  // 1010.
  EXPECT_EQ(mask(1), (~uint64_t(0x6) | 0x2) & ~uint64_t(1));
  // Variants apply in rising order, so variant 1 starts from 1010, adds part 0 and removes part 1,
  // leaving 1001.
  EXPECT_EQ(mask(3) & 0x3, 0x1u);  // variant 1 wins over variant 0
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kHasVariantAt, m, 1)), 1u);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kHasVariantAt, m, 2)), 0u);
  // Model address 0 is a valid question and answers no.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kHasVariantAt, 0u, 0)), 0u);
  // Without the flag the table is ignored, although its records are still in place.
  Model(m).flags = 0;
  EXPECT_EQ(mask(1), ~uint64_t(0x6));
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kHasVariantAt, m, 1)), 0u);
}

TEST_F(ModelsTest, SectionBitsClearTheRunsOfDisabledSlots) {
  ModelBuilder b;
  b.points.resize(20);
  b.part1Points = 12;
  // Each run is a slot and its first point, and it lasts until the next run's start or the end of
  // the part: starts 0, 2, 5, 9 with 12 points give 2, 3, 4, 3. Slot 0xFF belongs to no matrix and
  // is never cleared.
  b.runs1 = {{0xFF, 0}, {3, 2}, {31, 5}, {4, 9}};  // lengths 2, 3, 4, 3
  // Starts count from the beginning of part 2, so 0 and 6 stand for points 12 and 18 of the
  // section.
  b.runs2 = {{3, 0}, {5, 6}};                      // lengths 6, 2
  uint32_t m = Build(b);
  // Rebuilds the shared bit set, then reads it back as one character per point, grouped by run in
  // the expected strings.
  auto bits = [&](uint32_t mask, uint32_t extra) {
    Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t)>(kSectionBitsAt, m, mask, extra);
    std::string s;
    for (uint32_t n = 0; n < 20; ++n) s += char('0' + Call<guest::Cdecl, uint8_t(uint32_t, uint32_t)>(kTestBitAt, m, n));
    return s;
  };
  EXPECT_EQ(bits(0xFFFFFFFF, 0), std::string(20, '1'));
  EXPECT_EQ(bits(0, 0), "11" "000" "0000" "000" "000000" "00");
  EXPECT_EQ(bits(0, 1), "11" "000" "1111" "000" "000000" "00");  // slot 31 runs stay with the extra word
  // Slot 3 has a run in both lists, and its one mask bit keeps both.
  EXPECT_EQ(bits(1u << 3, 0), "11" "111" "0000" "000" "111111" "00");
  // The last of the 128 words is still all ones after a call that cleared runs: the whole set is
  // filled first, not just the model's 20 points.
  EXPECT_EQ(memory::Load32(kSectionBits + 4 * 127), 0xFFFFFFFFu);
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t)>(kSectionEndAt, m)), 20);
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t)>(kSectionEndAt, 0u)), 0);
}

TEST_F(ModelsTest, SectionPointsAndTheirSizes) {
  ModelBuilder b;
  b.points = {{{2, 4, 6, 12}}, {{0, 0, 0, 13}}, {{10, 0, 0, 8}}};
  b.part1Points = 2;
  uint32_t m = Build(b);
  // The low bits name bone 5, yet bit 7 must win; the empty bones list below proves that no lookup
  // was made.
  Model(m).slots1[3] = 0x80 | 5;  // bit 7: no bone
  Model(m).slots2[2] = 4;
  uint32_t matrix = Alloc(48), out = Alloc(12), size = Alloc(4);
  M43 t = testing_models::Identity43();
  t[9] = 100;
  testing_models::Store43(matrix, t);
  Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(kSectionPointAt, m, out, 0, matrix,
                                                                                   size, 2.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 100.25f);  // 2 / 16 x 2 + 100
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 0.5f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, 0.75f);
  // The size takes the scale but not the 1/16 step: 12 x 2.
  EXPECT_EQ(memory::LoadF32(size), 24.0f);
  Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(kSectionPointAt, m, out, 3, matrix,
                                                                                   size, 2.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 100.0f);  // n = the end: the matrix's translation
  EXPECT_EQ(memory::LoadF32(size), 0.0f);

  // Placed with a pose: point 1 uses slot 3 of table 1, which has no bone.
  uint32_t outMatrix = Alloc(36);
  Call<guest::Cdecl, PlacedSig>(kSectionPlacedAt, m, 0x999u, 10.0f, 20.0f, 30.0f, 0x4000, 1, out, size, outMatrix,
                                1.0f);
  EXPECT_TRUE(bones.empty());
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 10.0f);
  EXPECT_EQ(memory::LoadF32(size), 13.0f);
  EXPECT_EQ(memory::LoadF32(outMatrix), 1.0f);  // heading 0x4000 turns by 0
  // Point 2 is in part 2: slot 2 of table 2, bone 4 (translation 400 on x).
  Call<guest::Cdecl, PlacedSig>(kSectionPlacedAt, m, 0x999u, 10.0f, 20.0f, 30.0f, 0x4000, 2, out, 0u, 0u, 1.0f);
  EXPECT_EQ(bones, (std::vector<int32_t>{4}));
  // With heading 0x4000 the model's x axis maps to -x: out.x = 10 - (400 + 10 / 16).
  EXPECT_NEAR(memory::Ref<Vec3f>(out).x, 10 - 400.625, 1e-3);
  EXPECT_NEAR(memory::Ref<Vec3f>(out).y, 20, 1e-3);
  // Out of range: zero vector, zero size, the identity.
  memory::FillGuest(outMatrix, 0, 36);
  Call<guest::Cdecl, PlacedSig>(kSectionPlacedAt, m, 0x999u, 10.0f, 20.0f, 30.0f, 0, 3, out, size, outMatrix, 1.0f);
  // Zero is the point in model space; the placement is still added, which leaves z at 30.
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, 30.0f);
  EXPECT_EQ(memory::LoadF32(size), 0.0f);
  // The matrix was cleared beforehand, so this 1 was written by the call. A turn for heading 0
  // would be a quarter and put 0 here, so the heading is not applied out of range.
  EXPECT_EQ(memory::LoadF32(outMatrix + 16), 1.0f);
}

TEST_F(ModelsTest, NodePointsDirectionsAndMatrices) {
  ModelBuilder b;
  M43 local = testing_models::Identity43();
  local[9] = 1;
  local[10] = 2;
  local[11] = 3;
  b.nodes = {{2, local}};
  uint32_t m = Build(b);
  uint32_t point = Alloc(12), dir = Alloc(12);
  Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(kModelsNodePointAt, m, 0x999u, 0, point, dir);
  EXPECT_EQ(memory::Ref<Vec3f>(point).x, 201.0f);  // the node's point moved by bone 2
  EXPECT_EQ(memory::Ref<Vec3f>(dir).y, 1.0f);      // row 1 of the node
  EXPECT_EQ(memory::Ref<Vec3f>(dir).x, 0.0f);
  Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(kModelsNodePointAt, m, 0u, 0, point, 0u);
  EXPECT_EQ(memory::Ref<Vec3f>(point).x, 1.0f);  // no pose: the identity

  // Placed with heading 0x4000 (turn 0 after the offset) and scale 2: (x - 2 p.x, y - 2 p.y, z + 2 p.z).
  using NodePlacedSig = void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float);
  Call<guest::Cdecl, NodePlacedSig>(kNodePlacedAt, m, 100.0f, 200.0f, 300.0f, 0x4000, 0u, 0, point, dir, 2.0f);
  EXPECT_NEAR(memory::Ref<Vec3f>(point).x, 98, 1e-4);
  EXPECT_NEAR(memory::Ref<Vec3f>(point).y, 196, 1e-4);
  EXPECT_NEAR(memory::Ref<Vec3f>(point).z, 306, 1e-4);
  // The direction is turned but neither scaled nor moved, so it keeps length 1 at scale 2.
  EXPECT_NEAR(memory::Ref<Vec3f>(dir).y, -1, 1e-6);
  // A node whose direction lies off the axes, placed with heading 0x6000 (an eighth of a turn
  // after the offset, c = s = 1/sqrt 2) under bone 3: the point (x + k (p.y s - p.x c),
  // y + k (-p.x s - p.y c), z + k p.z), the direction (d.y s - d.x c, -d.x s - d.y c, d.z)
  // without scale or translation.
  M43 slanted = testing_models::Identity43();
  slanted[3] = 2, slanted[4] = 3, slanted[5] = 4;     // the direction row
  slanted[9] = 5, slanted[10] = -6, slanted[11] = 7;  // the point
  ModelBuilder b2;
  // The slanted node sits at index 1, so the 52-byte step between nodes is tested as well.
  b2.nodes = {{1, local}, {3, slanted}};
  const uint32_t m2 = Build(b2);
  // Bit 0 of outs asks for the point, bit 1 for the direction. An output that is not asked for
  // gets address 0, and its buffer must keep the 0xCD fill.
  for (uint32_t outs : {0u, 1u, 2u, 3u}) {
    const uint32_t p2 = AllocFilled(12), d2 = AllocFilled(12);
    Call<guest::Cdecl, NodePlacedSig>(kNodePlacedAt, m2, 100.0f, 200.0f, 300.0f, 0x6000, 0x999u, 1,
                                      outs & 1 ? p2 : 0u, outs & 2 ? d2 : 0u, 2.0f);
    const double h = std::sqrt(0.5), px = 5 + 300;  // bone 3 moves the point by 300 along x
    if (outs & 1) {
      // In numbers: x = 100 - 622 h, about -339.8, and y = 200 - 598 h, about -222.9.
      EXPECT_NEAR(memory::Ref<Vec3f>(p2).x, 100 + 2 * (-6 * h - px * h), 1e-3);
      EXPECT_NEAR(memory::Ref<Vec3f>(p2).y, 200 + 2 * (-px * h + 6 * h), 1e-3);
      EXPECT_NEAR(memory::Ref<Vec3f>(p2).z, 300 + 2 * 7, 1e-4);
    } else {
      EXPECT_EQ(memory::Load32(p2), 0xCDCDCDCDu);
    }
    if (outs & 2) {
      EXPECT_NEAR(memory::Ref<Vec3f>(d2).x, 3 * h - 2 * h, 1e-5);
      EXPECT_NEAR(memory::Ref<Vec3f>(d2).y, -2 * h - 3 * h, 1e-5);
      EXPECT_NEAR(memory::Ref<Vec3f>(d2).z, 4, 1e-6);
    } else {
      EXPECT_EQ(memory::Load32(d2), 0xCDCDCDCDu);
    }
  }

  uint32_t out = Alloc(48);
  Call<guest::Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
      kNodeScaledAt, m, 10.0f, 0.0f, 0.0f, 0xC000, 0u, 0, out, 2.0f);
  // Axes scaled by 1/2 then by the placement's 2: a turn by 0xC000 + 0x4000 = 0 of unit axes.
  M43 r = testing_models::Load43(out);
  EXPECT_NEAR(r[0], 1, 1e-5);
  EXPECT_NEAR(r[4], 1, 1e-5);
  EXPECT_NEAR(r[9], 10 + 2, 1e-4);  // the node point scaled by 2, moved by x
  Call<guest::Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, float)>(kNodeLocalAt, m, 0u, 0, out, 3.0f);
  r = testing_models::Load43(out);
  // Unlike the placed matrix above, whose axes stay at length 1, the local one carries the scale
  // in its axes as well as in its point.
  EXPECT_EQ(r[0], 3.0f);
  EXPECT_EQ(r[9], 3.0f);
  EXPECT_EQ(r[11], 9.0f);
}

TEST_F(ModelsTest, DrawStateSetters) {
  // Levels are clamped to 0..127; 128 is the first value above the range.
  for (auto [in, stored] : std::vector<std::pair<int32_t, int32_t>>{{200, 127}, {-5, 0}, {64, 64}, {128, 127}}) {
    Call<guest::Cdecl, void(int32_t)>(kLevelAt, in);
    EXPECT_EQ(ModelDrawLevel.Get(), stored);
  }
  Call<guest::Cdecl, void()>(kFlagAt);
  Call<guest::Cdecl, void()>(kFlag2At);
  // Each setter writes 1 to its own byte of the word, so both flags together read 0x0101.
  EXPECT_EQ(ModelDrawFlagWord.Get(), 0x0101u);
  Call<guest::Cdecl, void(float)>(kScaleAt, 1.5f);
  EXPECT_EQ(ModelScaleBase.Get(), 3.0f);
  // Disturbs the state so that the reset has something to undo. The base scale of 3 must survive,
  // because the current scale is restored from it.
  ModelScaleCurrent = 9.0f;
  ShellPassCount = 2;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kModelsResetAt)), 0u);
  EXPECT_EQ(ModelDrawLevel.Get(), 0);
  EXPECT_EQ(ShellPassCount.Get(), 0);
  EXPECT_EQ(ModelDrawFlagWord.Get(), 0u);
  EXPECT_EQ(ShellRecords.Get(), kDefaultShellRecords);
  EXPECT_EQ(ModelScaleCurrent.Get(), 3.0f);
  // The default block is the image's three floats at 0x1DEB4C, after the two scales.
  PlantF32(0x1DEB4C, 5.0f);
  PlantF32(0x1DEB50, 6.0f);
  PlantF32(0x1DEB54, 7.0f);
  Call<guest::Cdecl, void()>(kLoadParamsAt);
  EXPECT_EQ(memory::LoadF32(kModelDrawParams), 5.0f);
  EXPECT_EQ(memory::LoadF32(kModelDrawParams + 4), 6.0f);
  EXPECT_EQ(memory::LoadF32(kModelDrawParams + 8), 7.0f);
  // The three values travel as raw words: small integers come back bit for bit, which a conversion
  // to float would spoil.
  Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t)>(kSetParamsAt, 1u, 2u, 3u);
  EXPECT_EQ(memory::Load32(kModelDrawParams + 8), 3u);

  Call<guest::Cdecl, void(float)>(kShadowScaleAt, 2.0f);  // 0.5: raised to 1
  EXPECT_EQ(ShadowScale.Get(), 1.0f);
  // The size follows the raised scale of 1, not the 0.5 before the limit.
  EXPECT_EQ(ShadowSize.Get(), 1.0f * kShadowSizeFactor());  // the scale times the size factor
  Call<guest::Cdecl, void(float)>(kShadowScaleAt, 8.0f);
  EXPECT_EQ(ShadowScale.Get(), 2.0f);
  EXPECT_EQ(ShadowScaleInverse.Get(), 0.5f);
  ModelBuilder with;
  with.points.resize(2);
  ModelBuilder without;
  uint32_t a = Build(with), bNoSection = Build(without);
  // A model without section points is dropped, and the count stays at 0.
  Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kQueueAt, bNoSection, 1u, 2u, 3u);
  EXPECT_EQ(ShadowQueueCount.Get(), 0);
  // The word comes before the masks in the arguments but after them in the queue entry.
  Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kQueueAt, a, 7u, 8u, 9u);
  ASSERT_EQ(ShadowQueueCount.Get(), 1);
  const ShadowQueueEntry& e = memory::Ref<ShadowQueueEntry>(kShadowQueue);
  EXPECT_EQ(e.maskLow, 8u);
  EXPECT_EQ(e.maskHigh, 9u);
  EXPECT_EQ(e.word, 7u);
  EXPECT_EQ(e.model, a);
  // Setting the shadow scale also empties the queue, so it has to come before the shadows are
  // queued.
  Call<guest::Cdecl, void(float)>(kShadowScaleAt, 8.0f);
  EXPECT_EQ(ShadowQueueCount.Get(), 0);

  ModelBuilder tables;
  tables.matrixTable = true;
  uint32_t t = Build(tables);
  // Record 2 lies 2 x 48 = 96 bytes into the table.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kMatrixRecordAt, t, 2)),
            t + 16 * Model(t).matrixTable + 96);
  // This model has no matrix table, and the answer is 0 rather than an address inside the record.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kMatrixRecordAt, a, 2)), 0u);
}

}  // namespace
}  // namespace core
