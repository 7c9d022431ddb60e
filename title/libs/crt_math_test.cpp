// The C runtime's arithmetic through its guest entries: x87 results, the compiler's 64-bit
// helpers and the control word.
#include "title/libs/crt_math.h"

#include <cmath>
#include <numbers>
#include <thread>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/libs/test_routines.h"

namespace crt {
namespace {

class MathTest : public testing_guest::GuestTest {
 protected:
  // Calls a routine that takes its operand on the x87 stack.
  void CallX87(uint32_t address, double operand) {
    c.FpuPush(operand);
    dispatch::CallIndirect(c, address);
  }
};

TEST_F(MathTest, DoublesInAndOnTheX87Stack) {
  EXPECT_EQ(libs::kFloor(c, -2.5), -3.0);
  EXPECT_EQ(libs::kCeil(c, -2.5), -2.0);
  EXPECT_EQ(libs::kCeil(c, 2.0000001), 3.0);
  EXPECT_EQ(kFabs(c, -0.75), 0.75);
  EXPECT_DOUBLE_EQ(libs::kAtan2(c, 1.0, -1.0), 3 * std::numbers::pi / 4);  // y first
  EXPECT_DOUBLE_EQ(libs::kAtan2(c, -0.0, -1.0), -std::numbers::pi);
  EXPECT_EQ(libs::kAbs(c, -5), 5);
  EXPECT_EQ(libs::kAbs(c, INT32_MIN), INT32_MIN);
  EXPECT_EQ(Fmod(7.5, 2.0), 1.5);
  EXPECT_EQ(c.fpuTop, 0u);  // each result was taken off the x87 stack again
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MathTest, X87EntriesReplaceTheirOperand) {
  c.fpuControl = 0x07F;  // single precision must not shorten these results
  CallX87(libs::kSqrtX87Address, 2.0);
  EXPECT_EQ(c.St(0), std::sqrt(2.0));
  EXPECT_EQ(c.fpuTop, 7u);  // the operand's register, not a new one
  EXPECT_EQ(c.esp, kStackTop);
  c.FpuPop();
  CallX87(libs::kSqrtX87Address, -1.0);
  EXPECT_TRUE(std::isnan(c.FpuPop()));
  CallX87(libs::kTanX87Address, 0.5);
  EXPECT_EQ(c.FpuPop(), std::tan(0.5));
  InstallRaw(testing_libs::TestRoutine(0x0), PowX87);
  c.FpuPush(2.0);
  CallX87(testing_libs::TestRoutine(0x0), 10.0);
  EXPECT_EQ(c.FpuPop(), 1024.0);
  EXPECT_EQ(c.fpuTop, 0u);
}

TEST_F(MathTest, FloatToIntegerTruncatesTowardZero) {
  struct Case {
    double value;
    uint64_t result;
  } cases[] = {
      {2.9, 2}, {-2.9, uint64_t(-2)}, {0.5, 0}, {4294967296.5, 0x100000000ull},
      {1e20, 0x8000000000000000ull}, {NAN, 0x8000000000000000ull},
  };
  for (const Case& k : cases) {
    CallX87(libs::kFloatToInt64Address, k.value);
    EXPECT_EQ((uint64_t(c.edx) << 32) | c.eax, k.result) << k.value;
    EXPECT_EQ(c.fpuTop, 0u) << k.value;  // popped
  }
}

TEST_F(MathTest, SixtyFourBitShiftsAndArithmetic) {
  InstallRaw(testing_libs::TestRoutine(0x0), Int64ShiftLeft);
  struct Case {
    uint64_t value;
    uint32_t count;
    uint64_t right, left;
  } cases[] = {
      {0x8000000000000010ull, 4, 0xF800000000000001ull, 0x0000000000000100ull},
      {0x8000000000000000ull, 36, 0xFFFFFFFFF8000000ull, 0},
      {0x4000000000000000ull, 36, 0x0000000004000000ull, 0},
      {0x8000000000000000ull, 64, 0xFFFFFFFFFFFFFFFFull, 0},
      {0x0000000100000001ull, 32, 1, 0x0000000100000000ull},
  };
  for (const Case& k : cases) {
    for (auto [address, expected] : {std::pair{libs::kInt64ShiftRightAddress, k.right}, std::pair{testing_libs::TestRoutine(0x0), k.left}}) {
      c.eax = uint32_t(k.value), c.edx = uint32_t(k.value >> 32), c.ecx = 0xAB00 | k.count;
      dispatch::CallIndirect(c, address);
      EXPECT_EQ((uint64_t(c.edx) << 32) | c.eax, expected) << k.count;
      EXPECT_EQ(c.esp, kStackTop);
    }
  }
  EXPECT_EQ(Int64Multiply(0xFFFFFFFFull, 0x100000001ull), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(UInt64Divide(c, 733333333ull * 5, 733333333ull), 5u);
  EXPECT_GUEST_TRAP(UInt64Divide(c, 1, 0), "divide error");
}

TEST_F(MathTest, ControlWordInThePortableEncoding) {
  EXPECT_EQ(PortableFromX87Control(0x27F), 0x9001Fu);  // all masked, 53 bits, nearest
  // Each call returns the word it found.
  EXPECT_EQ(SetFloatControlWord(c, 0x20000, 0x30000), 0x9001Fu);
  EXPECT_EQ(c.fpuControl, 0x07F);  // 24-bit precision
  EXPECT_EQ(fpu::ControlWord(), 0x07F);
  EXPECT_EQ(SetFloatControlWord(c, 0x300, 0x300), 0xA001Fu);
  EXPECT_EQ(c.fpuControl, 0xC7F);  // and rounding toward zero
  EXPECT_EQ(SetFloatControlWord(c, 0, 0), 0xA031Fu);  // a query changes nothing
  EXPECT_EQ(c.fpuControl, 0xC7F);
  EXPECT_EQ(X87ControlFromPortable(0x9001F), 0x27F);
}

// The title's start-up call through its guest entry: from then on the thread's x87 steps
// round to single precision, and another thread's word is untouched.
TEST_F(MathTest, TheStartUpCallMakesTheThreadsStepsSingle) {
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(libs::kSetFloatControlWordAt,
                                                              0x20000u, 0x30000u)),
            0x9001Fu);
  EXPECT_EQ(fpu::Round(c, 1.0 / 3), 0x1.555556p-2);
  uint16_t elsewhere = 0;
  std::thread([&] { elsewhere = fpu::ControlWord(); }).join();
  EXPECT_EQ(elsewhere, 0x27F);
}

}  // namespace
}  // namespace crt
