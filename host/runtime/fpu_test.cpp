// The x87 control word of a guest thread and the rounding helpers that honour it.
#include "host/runtime/fpu.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>
#include <thread>

#include "host/runtime/dispatch.h"
#include "host/runtime/trap.h"
#include "host/testing/guest_test.h"

namespace {

using testing_guest::GuestTest;

constexpr uint16_t kSingle = 0x07F;  // the word after the title asks for 24 bits
constexpr uint16_t kDouble = 0x27F;  // the word a thread starts with
constexpr uint16_t kExtended = 0x37F;

// Every step goes through Round, as a translated routine does.
double SumOfThree(double a, double b, double c) { return fpu::Round(fpu::Round(a + b) + c); }
double ProductChain(double a, double b, double c) { return fpu::Round(fpu::Round(a * b) * c); }
double Quotient(double a, double b) { return fpu::Round(a / b); }

struct PrecisionCase {
  const char* what;
  std::function<double()> step;
  double at24;
  double at53;
};

using FpuTest = GuestTest;

TEST_F(FpuTest, StepsRoundToThePrecisionOfTheWord) {
  const double e24 = 0x1p-24, e12 = 0x1p-12;
  const PrecisionCase cases[] = {
      // 1 + 2^-24 is a tie at 24 bits and goes to the even 1.0, twice.
      {"sum of three terms", [=] { return SumOfThree(1.0, e24, e24); }, 1.0, 0x1.000002p0},
      // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: the last term is a tie at 24 bits.
      {"product chain", [=] { return ProductChain(1 + e12, 1 + e12, 1 + e12); }, 0x1.003002p0,
       0x1.003003001p0},
      {"division", [] { return Quotient(1.0, 3.0); }, 0x1.555556p-2, 0x1.5555555555555p-2},
      {"negative division", [] { return Quotient(-2.0, 3.0); }, -0x1.555556p-1,
       -0x1.5555555555555p-1},
  };
  for (const PrecisionCase& k : cases) {
    {
      fpu::ScopedControlWord single(kSingle);
      EXPECT_EQ(k.step(), k.at24) << k.what;
    }
    EXPECT_EQ(k.step(), k.at53) << k.what << " (the word a thread starts with)";
    fpu::ScopedControlWord extended(kExtended);
    EXPECT_EQ(k.step(), k.at53) << k.what << " (64 bits carry the host's 53)";
  }
}

TEST_F(FpuTest, TheWordIsTheRunningContextsWord) {
  EXPECT_EQ(fpu::ControlWord(), kDouble);
  {
    fpu::ScopedControlWord single(kSingle);
    EXPECT_EQ(c.fpuControl, kSingle);
    c.fpuControl = 0xC7F;
    EXPECT_EQ(fpu::ControlWord(), 0xC7F);
  }
  EXPECT_EQ(c.fpuControl, kDouble);
  EXPECT_EQ(fpu::SetControlWord(kSingle), kDouble);
  EXPECT_EQ(fpu::SetControlWord(kDouble), kSingle);
}

TEST_F(FpuTest, SingleRoundingFollowsTheRoundingControlAndKeepsTheExponentRange) {
  struct Case {
    uint16_t word;
    double v, rounded;
  } cases[] = {
      {0x07F, 1.0 / 3, 0x1.555556p-2},   // nearest
      {0x47F, 1.0 / 3, 0x1.555554p-2},   // down
      {0x47F, -1.0 / 3, -0x1.555556p-2},
      {0x87F, 1.0 / 3, 0x1.555556p-2},   // up
      {0x87F, -1.0 / 3, -0x1.555554p-2},
      {0xC7F, 1.0 / 3, 0x1.555554p-2},   // toward zero
      {0xC7F, -1.0 / 3, -0x1.555554p-2},
      {0x07F, 0x1.fffffffp0, 2.0},       // the carry reaches the exponent
      // Beyond a float's range the x87 keeps its own exponent: no overflow, no underflow.
      {0x07F, 0x1.0000031p+1000, 0x1.000004p+1000},
      {0x07F, 0x1.0000031p-1000, 0x1.000004p-1000},
      {0x07F, 0.0, 0.0},
      {0x07F, -INFINITY, -INFINITY},
  };
  for (const Case& k : cases) {
    fpu::ScopedControlWord word(k.word);
    EXPECT_EQ(fpu::Round(k.v), k.rounded) << std::hexfloat << k.v << " word " << k.word;
  }
  fpu::ScopedControlWord single(kSingle);
  EXPECT_TRUE(std::isnan(fpu::Round(NAN)));
}

TEST_F(FpuTest, IntegerConversions) {
  struct Case {
    uint16_t word;
    double v;
    int32_t stored;     // fistp
    int32_t truncated;  // the C runtime's conversion
  } cases[] = {
      {0x27F, 2.5, 2, 2},        {0x27F, 3.5, 4, 3},     {0x27F, -2.5, -2, -2},
      {0x27F, -2.7, -3, -2},     {0x27F, 0.49, 0, 0},    {0x47F, -2.5, -3, -2},
      {0x47F, 2.7, 2, 2},        {0x87F, 2.1, 3, 2},     {0x87F, -2.1, -2, -2},
      {0xC7F, -2.7, -2, -2},     {0x07F, 2.5, 2, 2},  // precision has no say in integers
      {0x27F, 2147483647.0, INT32_MAX, INT32_MAX},
      {0x27F, -2147483648.0, INT32_MIN, INT32_MIN},
      // Out of 32-bit range: fist stores the integer indefinite; the runtime's conversion
      // gives the low word of its 64-bit result.
      {0x27F, 3000000000.0, INT32_MIN, int32_t(0xB2D05E00u)},
      {0x27F, 1e20, INT32_MIN, 0},
      {0x27F, NAN, INT32_MIN, 0},
  };
  for (const Case& k : cases) {
    fpu::ScopedControlWord word(k.word);
    EXPECT_EQ(fpu::ToInt32(k.v), k.stored) << k.v << " word " << std::hex << k.word;
    EXPECT_EQ(fpu::Truncate(k.v), k.truncated) << k.v << " word " << std::hex << k.word;
  }
  EXPECT_EQ(fpu::ToInt64(3000000000.5), 3000000000);
  EXPECT_EQ(fpu::ToInt64(-0x1.0000000000001p51), -(int64_t(1) << 51));  // -(2^51 + 0.5)
  EXPECT_EQ(fpu::ToInt64(0x1p63), INT64_MIN);
  EXPECT_EQ(fpu::ToInt64(-0x1p63), INT64_MIN);
}

// The context forms translated routines use give, bit for bit, what the out-of-line rounding
// and conversions give, over many exponents, the edges of a float's range, subnormal doubles,
// ties, and every rounding mode and precision.
std::vector<double> RoundingProbes() {
  std::vector<double> v;
  const double flt_min = 0x1p-126, flt_max = double(std::numeric_limits<float>::max());
  const double ulp24 = 0x1p-23;
  // Edges of the float range and the exponent window of the fast path, with their neighbours.
  for (double edge : {flt_min, 0x1p-125, 0x1p-149, 0x1p-150, 0x1p127, 0x1p128, flt_max, 1.0, 2.0, 0x1p-1022,
                      0x1p-1074, std::numeric_limits<double>::max()}) {
    for (double scale : {1.0, 1.0 - 0x1p-53, 1.0 + 0x1p-52, 1.0 - ulp24 / 2, 1.0 + ulp24 / 2, 1.0 - ulp24 / 4,
                         1.0 + ulp24 * 0.75, 1.0 - 0x1p-25, 1.0 + 0x1p-24 + 0x1p-52}) {
      v.push_back(edge * scale);
      v.push_back(-edge * scale);
    }
    v.push_back(std::nextafter(edge, 0.0));
    v.push_back(std::nextafter(edge, INFINITY));
  }
  // Just below 2^-126, where a float's subnormal rounding and the x87's differ.
  v.push_back(0x1p-126 - 0x1p-150);
  v.push_back(0x1p-126 - 0x1p-151);
  v.push_back(-(0x1p-126 - 0x1p-150));
  // The largest float plus half its last place: a tie that carries past float's exponents.
  v.push_back(flt_max + 0x1p103);
  v.push_back(flt_max + 0x1p102);
  v.push_back(-(flt_max + 0x1p103));
  for (double special : {0.0, -0.0, double(INFINITY), -double(INFINITY), std::nan(""), -std::nan("1")}) v.push_back(special);
  std::mt19937_64 random(0x5EED);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::uniform_int_distribution<uint64_t> mantissa(0, (uint64_t(1) << 52) - 1);
  for (int i = 0; i < 200000; ++i) {
    // Random bits at a random exponent; every fourth a tie or a near-tie at 24 bits.
    uint64_t m = mantissa(random);
    if (i % 4 == 1) m = (m & ~((uint64_t(1) << 29) - 1)) | (uint64_t(1) << 28);
    if (i % 4 == 2) m = (m & ~((uint64_t(1) << 29) - 1)) | ((uint64_t(1) << 28) - 1);
    const double unit = std::bit_cast<double>((uint64_t(1023) << 52) | m);
    const double x = std::ldexp(unit, exponent(random));
    v.push_back(i & 8 ? -x : x);
  }
  // Integers and halves for the conversions, in and out of the 32- and 64-bit ranges.
  std::uniform_real_distribution<double> wide(-1e10, 1e10);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::round(wide(random) * 2) / 2;
    v.push_back(x);
    v.push_back(x / 1e3);
  }
  for (double x : {2147483647.5, 2147483646.5, -2147483648.5, -2147483647.5, 2147483648.0, -2147483649.0,
                   0x1p63, -0x1p63, 0x1p63 - 1024, -0x1p63 - 2048, 0.5, -0.5, 1.5, -1.5})
    v.push_back(x);
  return v;
}

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST_F(FpuTest, ContextFormsAgreeBitForBitWithTheOutOfLineRounding) {
  const std::vector<double> probes = RoundingProbes();
  int fastSingle = 0;
  for (uint16_t precision : {fpu::kPrecision24, fpu::kPrecision53, fpu::kPrecision64}) {
    for (uint16_t rounding : {fpu::kRoundNearest, fpu::kRoundDown, fpu::kRoundUp, fpu::kRoundTowardZero}) {
      X86Context context;
      context.fpuControl = uint16_t(0x7F | precision | rounding);
      fpu::ScopedControlWord word(context.fpuControl);
      int failures = 0;
      for (double v : probes) {
        const double expected = precision == fpu::kPrecision24 ? fpu::RoundTo24Bits(v, rounding) : v;
        const double rounded = fpu::Round(context, v);
        const bool same = SameBits(rounded, expected) || (std::isnan(rounded) && std::isnan(expected));
        if (precision == fpu::kPrecision24 && rounding == fpu::kRoundNearest && same && rounded != v) ++fastSingle;
        const int32_t i32 = fpu::ToInt32(context, v);
        const int64_t i64 = fpu::ToInt64(context, v);
        if ((!same || i32 != fpu::ToInt32(v) || i64 != fpu::ToInt64(v)) && ++failures <= 5)
          ADD_FAILURE() << std::hexfloat << v << " word " << std::hex << context.fpuControl << ": rounded "
                        << rounded << " (expected " << expected << "), fist " << std::dec << i32 << " / "
                        << fpu::ToInt32(v) << ", 64-bit " << i64 << " / " << fpu::ToInt64(v);
      }
      EXPECT_EQ(failures, 0) << "word " << std::hex << context.fpuControl;
    }
  }
  EXPECT_GT(fastSingle, 100000);  // the probes round at 24 bits, not only pass through
  // The truncating conversion against its definition: toward zero into 64 bits, the low word kept.
  for (double v : probes) {
    const double t = std::trunc(v);
    const int64_t wide = (t >= -0x1p63 && t < 0x1p63) ? int64_t(t) : INT64_MIN;
    ASSERT_EQ(fpu::Truncate(v), int32_t(uint32_t(uint64_t(wide)))) << std::hexfloat << v;
  }
}

// Two guest threads, each on its host thread with its own context: one asks for 24 bits,
// the other keeps computing at 53.
TEST_F(FpuTest, EachGuestThreadHasItsOwnPrecision) {
  // A plain flag: the MinGW library's std::latch can miss its wake-up under Wine.
  std::atomic<bool> changed{false};
  double single = 0, other = 0;
  uint16_t otherWord = 0, hostThreadWord = 0;
  std::thread first([&] {
    X86Context context;
    runtime::SetCurrentContext(&context);
    fpu::SetControlWord(kSingle);
    changed.store(true, std::memory_order_release);
    single = Quotient(1.0, 3.0);
    runtime::SetCurrentContext(nullptr);
  });
  std::thread second([&] {
    X86Context context;
    runtime::SetCurrentContext(&context);
    while (!changed.load(std::memory_order_acquire)) std::this_thread::yield();
    otherWord = fpu::ControlWord();
    other = Quotient(1.0, 3.0);
    runtime::SetCurrentContext(nullptr);
  });
  first.join();
  second.join();
  std::thread host([&] { hostThreadWord = fpu::ControlWord(); });
  host.join();
  EXPECT_EQ(single, 0x1.555556p-2);
  EXPECT_EQ(otherWord, kDouble);
  EXPECT_EQ(other, 0x1.5555555555555p-2);
  EXPECT_EQ(hostThreadWord, kDouble);  // a thread with no guest context starts at 0x27F
  EXPECT_EQ(c.fpuControl, kDouble);
}

// The host's way into guest code makes the context it runs the thread's.
TEST_F(FpuTest, CallGuestRunsAtTheContextsPrecision) {
  static const uint32_t probe = dispatch::RegisterHostCallback(
      [](X86Context& guest) {
        guest.eax = Quotient(1.0, 3.0) == 0x1.555556p-2;
        guest.esp += 4;
      },
      "fpu probe");
  X86Context other;
  other.esp = kStackTop - 0x10000;
  other.fpuControl = kSingle;
  EXPECT_EQ(dispatch::CallGuest(other, probe, {}), 1u);
  EXPECT_EQ(runtime::CurrentContext(), &c);
  EXPECT_EQ(fpu::ControlWord(), kDouble);
}

}  // namespace
