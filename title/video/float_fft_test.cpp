/*
 * Checks the FFT building blocks and the transforms made from them through their guest entry
 * points. The fixture plants the constants that the table builders read from the image and offers
 * helpers for float arrays, twiddle tables and the work area. The first tests pin table contents
 * and where writing stops; later ones feed unit values, whose transforms are known roots of unity,
 * and finish with round trips on a general signal. Where both control words are tried, 0x27F
 * selects 53-bit and 0x07F 24-bit x87 precision.
 */
#include "title/video/float_fft.h"

#include <cmath>
#include <complex>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/video/entries.h"
#include "title/video/float_transforms.h"

namespace video {
namespace {

using guest::Cdecl;

class FloatFftTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The addresses match the image constants declared beside the transforms; without these values
    // the table builders would work from whatever the test image holds there.
    PlantF32(0x1CDD90, float(M_PI / 4));
    PlantF64(0x1B8C68, 0.5);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49E0, 6.0f);
    PlantF32(0x1B4788, 3.0f);
    PlantF32(0x1B3D70, 1.0f);
  }
  uint32_t Floats(const std::vector<float>& v, uint32_t extra = 0) {
    uint32_t a = Alloc(4 * uint32_t(v.size() + extra));
    for (size_t i = 0; i < v.size(); ++i) memory::StoreF32(a + 4 * uint32_t(i), v[i]);
    return a;
  }
  float F(uint32_t a, uint32_t i) { return memory::LoadF32(a + 4 * i); }
  // A twiddle table of nw floats (planted guard words after the written part).
  uint32_t Twiddles(uint32_t nw, uint32_t work) {
    // The marker 77 survives wherever the builder does not write, which shows how much of the nw
    // floats it fills.
    uint32_t w = Floats(std::vector<float>(nw, 77.0f));
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kBuildTwiddleTableAt, nw, work, w);
    return w;
  }
  uint32_t Work() {
    uint32_t work = Alloc(4 * 40);
    // The 0x5C fill lets a test tell a word the routine left alone from one it set to zero.
    memory::FillGuest(work, 0x5C, 4 * 40);
    return work;
  }
};

TEST_F(FloatFftTest, TwiddleTablesHoldTheirSubTables) {
  uint32_t work = Work();
  uint32_t w = Twiddles(16, work);
  // Three sub-tables of 8, 4 and 2 floats lie end to end, so floats 14 and 15 must keep their
  // marker.
  const float expected[14] = {1,         0.7071068f, 0.5097956f, 0.6013449f, 0.9238795f, 0.3826835f, 0.3826834f,
                              0.9238796f, 1,         0.7071068f, 0.5411961f, 1.3065631f, 1,          0.7071068f};
  for (uint32_t i = 0; i < 14; ++i) EXPECT_NEAR(F(w, i), expected[i], 6e-8) << i;
  EXPECT_EQ(F(w, 14), 77.0f);
  EXPECT_EQ(F(w, 15), 77.0f);
  EXPECT_EQ(memory::Load32(work), 16u);
  EXPECT_EQ(memory::Load32(work + 4), 1u);

  uint32_t w8 = Twiddles(8, work);
  const float direct[6] = {1, 0.7071068f, 0.5411961f, 1.3065630f, 1, 0.7071068f};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_NEAR(F(w8, i), direct[i], 6e-8) << i;
  // The 4-float sub-table has the same mathematical value in both tables. In the larger one it is
  // 0.5 divided by a stored cosine, 0.3826834, and comes out slightly higher.
  EXPECT_LT(F(w8, 3), F(w, 11));  // computed directly rather than from a stored cosine
  EXPECT_EQ(F(w8, 6), 77.0f);

  uint32_t w4 = Twiddles(4, work);
  EXPECT_EQ(F(w4, 0), 1.0f);
  EXPECT_NEAR(F(w4, 1), 0.7071068f, 6e-8);
  EXPECT_EQ(F(w4, 2), 77.0f);
  // Two is too small for a table: nothing is written to w, but the length is still recorded.
  uint32_t w2 = Twiddles(2, work);
  EXPECT_EQ(F(w2, 0), 77.0f);
  EXPECT_EQ(memory::Load32(work), 2u);
}

TEST_F(FloatFftTest, CosineTableHalvesItsCosinesAndSines) {
  uint32_t work = Work();
  uint32_t table = Floats(std::vector<float>(9, 55.0f));
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kBuildCosineTableAt, 8u, work, table);
  // Entry 0 is cos(45 degrees) itself, the others are halved: entries 1 to 4 are cosines, and 5 to
  // 7 are sines written from the end backwards.
  const float expected[8] = {0.7071068f, 0.4903926f, 0.4619398f, 0.4157348f,
                             0.3535534f, 0.2777851f, 0.1913417f, 0.0975452f};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_NEAR(F(table, i), expected[i], 6e-8) << i;
  EXPECT_EQ(F(table, 8), 55.0f);
  EXPECT_EQ(memory::Load32(work + 4), 8u);
  // The first work word belongs to the twiddle table, and the cosine builder must leave it alone.
  EXPECT_EQ(memory::Load32(work), 0x5C5C5C5Cu);
  uint32_t one = Floats({55.0f});
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kBuildCosineTableAt, 1u, work, one);
  EXPECT_EQ(F(one, 0), 55.0f);
  EXPECT_EQ(memory::Load32(work + 4), 1u);
}

TEST_F(FloatFftTest, BitReversalOffsetsAndItsInverse) {
  struct Case {
    // The table grows by doubling until 8 * entries reaches the halved length: 2048 stops at 16
    // entries with a length of 128, and 4096 goes on to 32.
    uint32_t n, entries;
  } cases[] = {{4096, 32}, {2048, 16}, {64, 4}};
  for (const Case& k : cases) {
    std::vector<float> v(k.n);
    for (uint32_t i = 0; i < k.n; ++i) v[i] = float(i * 3 + 1);
    uint32_t a = Floats(v);
    uint32_t offsets = Alloc(4 * 40);
    memory::FillGuest(offsets, 0xEE, 4 * 40);
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kFftBitReverseAt, k.n, offsets, a);
    // The word after the last entry must keep its fill while the last entry must not, which pins
    // the table's length exactly.
    EXPECT_EQ(memory::Load32(offsets + 4 * k.entries), 0xEEEEEEEEu);
    EXPECT_NE(memory::Load32(offsets + 4 * (k.entries - 1)), 0xEEEEEEEEu);
    // Complex value 1 moves to the value whose index reverses its bits.
    EXPECT_EQ(F(a, 2 * (k.n / 4)), v[2]);
    // The permutation is made of swaps, so a second run undoes the first.
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kFftBitReverseAt, k.n, offsets, a);
    for (uint32_t i = 0; i < k.n; ++i) ASSERT_EQ(F(a, i), v[i]) << i;
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kFftBitReverseConjugateAt, k.n, offsets, a);
    // Value 0 does not move, so float 1 shows the negation alone. Running the routine twice
    // restores both signs and order.
    EXPECT_EQ(F(a, 1), -v[1]);
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kFftBitReverseConjugateAt, k.n, offsets, a);
    for (uint32_t i = 0; i < k.n; ++i) ASSERT_EQ(F(a, i), v[i]) << i;
  }
  uint32_t a = Floats(std::vector<float>(64, 1.0f));
  uint32_t offsets = Alloc(16);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kFftBitReverseAt, 64u, offsets, a);
  EXPECT_EQ(memory::Load32(offsets + 0), 0u);
  // Offsets count floats, not bytes or complex values: 32 is the middle of the 64 floats.
  EXPECT_EQ(memory::Load32(offsets + 4), 32u);
  EXPECT_EQ(memory::Load32(offsets + 8), 16u);
  EXPECT_EQ(memory::Load32(offsets + 12), 48u);
}

TEST_F(FloatFftTest, LeavesOfUnitValues) {
  uint32_t work = Work();
  uint32_t w = Twiddles(16, work);
  uint32_t b = Floats(std::vector<float>(16, 0.0f));
  // A unit at value 0 meets the exponent 0 in every sum, so all outputs are exactly 1 and no
  // tolerance is needed.
  memory::StoreF32(b, 1.0f);
  Call<Cdecl, void(uint32_t, uint32_t)>(kFftLeaf8AAt, b, w);
  for (uint32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(F(b, 2 * k), 1.0f);
    EXPECT_EQ(F(b, 2 * k + 1), 0.0f);
  }
  b = Floats(std::vector<float>(16, 0.0f));
  // Byte 8 is the real part of value 1, so output k becomes the root whose power is k with its
  // three bits reversed.
  memory::StoreF32(b + 8, 1.0f);
  Call<Cdecl, void(uint32_t, uint32_t)>(kFftLeaf8AAt, b, w);
  const uint32_t reversed[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (uint32_t k = 0; k < 8; ++k) {
    std::complex<double> e = std::polar(1.0, 2 * M_PI * reversed[k] / 8);
    EXPECT_NEAR(F(b, 2 * k), e.real(), 1e-7) << k;
    EXPECT_NEAR(F(b, 2 * k + 1), e.imag(), 1e-7) << k;
  }
  // Output 1 is power 4, taken from the exact constant -1 and not from a rounded cosine.
  EXPECT_EQ(F(b, 2), -1.0f);

  for (uint16_t word : {uint16_t(0x27F), uint16_t(0x07F)}) {
    c.fpuControl = word;
    uint32_t b16 = Floats(std::vector<float>(32, 0.0f));
    memory::StoreF32(b16 + 8, 1.0f);
    // Skips the 8-float sub-table: leaf A needs the 4-float one that starts at float 8.
    Call<Cdecl, void(uint32_t, uint32_t)>(kFftLeaf16AAt, b16, w + 4 * 8);
    // Exact at 53 bits; the 24-bit steps may leave one rounding of a float.
    const float slack = word == 0x27F ? 0.0f : 6e-8f;
    // Float 16 is the real part of output 8, and 8 reversed in four bits is 1, so this is the
    // first power of W_16, built from t1 and t2.
    EXPECT_NEAR(F(b16, 16), 0.92387956f, slack) << word;
    EXPECT_NEAR(F(b16, 17), 0.38268343f, slack) << word;
    if (word == 0x27F) EXPECT_NE(F(b16, 16), 0.92387950f);
  }
}

TEST_F(FloatFftTest, StagesWriteTheirTwiddles) {
  uint32_t work = Work();
  uint32_t w = Twiddles(64, work);
  const uint32_t n = 64, m = n / 8, l = n / 2;
  auto unitBlock = [&] {
    std::vector<float> v(n, 0.0f);
    // Ones in the first quarter and zeros elsewhere make the butterflies pass each value through,
    // so the outputs are the twiddle factors themselves.
    for (uint32_t p = 0; p < m; ++p) v[2 * p] = 1.0f;
    return Floats(v);
  };
  auto expectAt = [&](uint32_t b, uint32_t index, double angle) {
    EXPECT_NEAR(F(b, 2 * index), std::cos(angle), 1e-6) << index;
    EXPECT_NEAR(F(b, 2 * index + 1), std::sin(angle), 1e-6) << index;
  };
  uint32_t a = unitBlock();
  // Sub-tables lie at 64 - 2 * size. Stage A takes the one of n/4 = 16 floats at float 32; the
  // first stage takes 8 floats at 48, and stage B takes 32 floats at 0.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kFftStageAAt, n, a, w + 4 * (64 - n / 2));
  for (uint32_t p = 0; p < m; ++p) {
    // The lower two quarters carry no twiddle after this split, so just the upper two are checked.
    expectAt(a, p + 2 * m, 2 * M_PI * p / l);
    expectAt(a, p + 3 * m, 2 * M_PI * 3 * p / l);
  }
  a = unitBlock();
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kFftFirstStageAt, n, a, w + 4 * (64 - n / 4));
  for (uint32_t p = 0; p < m; ++p) {
    expectAt(a, p + 2 * m, 2 * M_PI * p / l);
    expectAt(a, p + 3 * m, 2 * M_PI * 3 * p / l);
  }
  a = unitBlock();
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kFftStageBAt, n, a, w + 4 * (64 - n));
  for (uint32_t p = 0; p < m; ++p) {
    // Stage B works on roots of twice the block length, hence 2 * l, and twiddles all four
    // quarters.
    expectAt(a, p, 2 * M_PI * p / (2 * l));
    expectAt(a, p + m, 2 * M_PI * p / (2 * l));
    expectAt(a, p + 2 * m, 2 * M_PI * 3 * p / (2 * l));
    expectAt(a, p + 3 * m, 2 * M_PI * 3 * p / (2 * l));
  }
}

// The complex transforms of a unit value at z[1]: W_N^k forward and W_N^-k inverse, at
// every size, both precisions.
TEST_F(FloatFftTest, ComplexTransformsOfAUnitValue) {
  for (uint16_t word : {uint16_t(0x27F), uint16_t(0x07F)}) {
    c.fpuControl = word;
    for (uint32_t n : {4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 1024u, 2048u, 4096u}) {
      for (bool inverse : {false, true}) {
        SCOPED_TRACE(testing::Message() << n << (inverse ? " inverse" : " forward") << " word " << word);
        uint32_t work = Work();
        // A quarter of n is enough twiddle floats, and 4 is the smallest size used here, which
        // still supplies cos(45 degrees).
        uint32_t w = Twiddles(std::max(4u, n / 4), work);
        std::vector<float> v(n, 0.0f);
        v[2] = 1.0f;
        uint32_t a = Floats(v);
        // The first two work words hold the table lengths, so the bit-reversal offsets start 8
        // bytes in; n = 4096 needs 32 of the 38 words left.
        Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
            inverse ? kComplexFftInverseAt : kComplexFftForwardAt, n, a, work + 8, std::max(4u, n / 4), w);
        const uint32_t count = n / 2;
        for (uint32_t k = 0; k < count; ++k) {
          double angle = 2 * M_PI * k / count * (inverse ? -1 : 1);
          ASSERT_NEAR(F(a, 2 * k), std::cos(angle), 2e-6) << k;
          ASSERT_NEAR(F(a, 2 * k + 1), std::sin(angle), 2e-6) << k;
        }
      }
    }
  }
}

TEST_F(FloatFftTest, RealTransformsOfUnitsAndTheirRoundTrips) {
  uint32_t work = Work();
  // Zero lengths say that no table exists yet, so the first transform has to build its own.
  memory::Store32(work, 0);
  // Room for the largest n used, 1024: 256 twiddle floats followed by 1024 cosine floats.
  uint32_t table = Alloc(4 * 1280);
  auto real = [&](uint32_t n, int32_t sign, uint32_t a) {
    Call<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kRealDftAt, n, sign, a, work, table);
  };
  auto cosine = [&](uint32_t n, int32_t sign, uint32_t a) {
    Call<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(kCosineTransformAt, n, sign, a, work, table);
  };
  uint32_t a = Floats({1, 0, 0, 0, 0, 0, 0, 0});
  real(8, -1, a);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_NEAR(F(a, i), 0.5f, 1e-7) << i;
  a = Floats({0, 1, 0, 0, 0, 0, 0, 0});
  real(8, -1, a);
  // A unit in slot 1 gives alternating signs: that slot holds the real value at half the sampling
  // rate, packed beside R[0].
  for (uint32_t i = 0; i < 8; ++i) EXPECT_NEAR(F(a, i), i % 2 ? -0.5f : 0.5f, 1e-7) << i;

  for (uint16_t word : {uint16_t(0x27F), uint16_t(0x07F)}) {
    c.fpuControl = word;
    for (uint32_t n : {8u, 64u, 512u, 1024u}) {
      SCOPED_TRACE(testing::Message() << n << " word " << word);
      std::vector<float> v(n);
      for (uint32_t i = 0; i < n; ++i) v[i] = float(std::sin(0.37 * i + 0.2) + 0.25 * std::cos(1.3 * i));
      a = Floats(v);
      real(n, 1, a);
      // The forward packing: a[0] = R[0], the sum of the inputs.
      double sum = 0;
      for (float x : v) sum += x;
      EXPECT_NEAR(F(a, 0), sum, 1e-3);
      real(n, -1, a);
      // Forward then inverse scales by n / 2, so the tolerance grows with n as well.
      for (uint32_t i = 0; i < n; ++i) ASSERT_NEAR(F(a, i), v[i] * (n / 2.0), 2e-3 * n / 64) << i;

      std::vector<float> unit(n, 0.0f);
      unit[0] = 1.0f;
      a = Floats(unit);
      cosine(n, 1, a);
      // A unit at index 0 has cosine 1 at each output, whatever n is.
      for (uint32_t i = 0; i < n; ++i) ASSERT_NEAR(F(a, i), 1.0f, 1e-5) << i;
      a = Floats(v);
      cosine(n, -1, a);
      // The first coefficient has to be halved between the two directions; without it the round
      // trip would not return the input times n / 2.
      memory::StoreF32(a, F(a, 0) * 0.5f);
      cosine(n, 1, a);
      for (uint32_t i = 0; i < n; ++i) ASSERT_NEAR(F(a, i), v[i] * (n / 2.0), 2e-3 * n / 64) << i;
    }
  }
  // The tables were built for the largest n; a smaller n rebuilds nothing.
  EXPECT_EQ(memory::Load32(work), 256u);
  EXPECT_EQ(memory::Load32(work + 4), 1024u);
  // Plants a wrong first entry as a marker: a rebuild would overwrite it with 1. The data is all
  // zero, since the table is what matters here.
  memory::StoreF32(table, 9.0f);
  a = Floats(std::vector<float>(64, 0.0f));
  real(64, 1, a);
  EXPECT_EQ(F(table, 0), 9.0f);
}

}  // namespace
}  // namespace video
