// The x87 control word of a guest thread and the rounding helpers that honour it.
#include "host/runtime/fpu.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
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
