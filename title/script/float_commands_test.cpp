/*
 * Runs the float commands and the fixed string through their guest entry points, against a small
 * script image built for each test. The float fixture owns the module, its data cells and one
 * reusable argument block; tests write operands or script text there, call a routine by address
 * and check the returned bits and the module's error field. The string fixture extends it to reuse
 * the same module and text writer. Some tests set the FPU control word first, because log and
 * angle results pass through FPU rounding.
 */
#include "title/script/float_commands.h"

#include <bit>
#include <cmath>
#include <string>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/script/fixed_string.h"
#include "title/script/script_image_test_support.h"
#include "title/script/script_machine.h"

namespace script {
namespace {

using guest::Cdecl;
using namespace testing_script;

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

class FloatCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ScriptImageSpec s;
    s.code = {HALT, 0};
    // 80 cells leave room for the longest text the float tests write, 60 characters and a closing
    // zero cell.
    s.data = std::vector<uint32_t>(80, 0);
    img = BuildScriptImage(*this, s);
    module = InitScriptModule(*this, img);
    args = Alloc(16);
  }
  // The first word, 8, is the byte size of the two arguments after it. One-argument commands get
  // the same block with b left at 0.
  int32_t Command(uint32_t at, uint32_t a, uint32_t b = 0) {
    memory::Store32(args, 8);
    memory::Store32(args + 4, a);
    memory::Store32(args + 8, b);
    return Call<Cdecl, int32_t(uint32_t, uint32_t)>(at, module, args);
  }
  float FloatCommand(uint32_t at, float a, float b) { return std::bit_cast<float>(Command(at, Bits(a), Bits(b))); }
  // Writes an unpacked script string at data address 0.
  void ScriptText(const std::string& text) {
    // The loop runs one step past the text to write its zero cell, which also cuts off any longer
    // text from an earlier call.
    for (size_t i = 0; i <= text.size(); ++i)
      memory::Store32(img.data + 4 * uint32_t(i), i < text.size() ? uint32_t(uint8_t(text[i])) : 0);
  }
  ScriptModule& M() { return memory::Ref<ScriptModule>(module); }
  ScriptImage img;
  uint32_t module = 0, args = 0;
};

TEST_F(FloatCommandsTest, RoundingMethods) {
  struct Case {
    float a;
    int32_t method, result;
  } cases[] = {{-2.5f, 0, -2}, {-2.5f, 3, -2}, {-2.5f, 1, -3}, {-2.5f, 2, -2}, {2.5f, 0, 3},
               {2.7f, 3, 2}, {3e9f, 1, INT32_MIN}};
  // The methods differ on -2.5: floor gives -3, while ceiling, truncation and round-half-up give
  // -2. 3e9 does not fit in 32 bits and comes back as INT32_MIN.
  for (const Case& k : cases) EXPECT_EQ(Command(kFloatRoundAt, Bits(k.a), uint32_t(k.method)), k.result) << k.a;
}

TEST_F(FloatCommandsTest, LogarithmsAndTheirDomain) {
  fpu::ScopedControlWord word(0x7F);  // 24-bit, as the main thread runs
  EXPECT_EQ(FloatCommand(kFloatLogAt, 100.0f, 10.0f), 2.0f);
  EXPECT_EQ(FloatCommand(kFloatLogAt, 8.0f, 2.0f), 3.0f);
  for (float bad : {0.0f, -1.0f}) {
    // The commands set the error but do not clear it, so it is reset before each check; otherwise
    // an earlier failure could satisfy the next one.
    M().error = 0;
    EXPECT_EQ(Command(kFloatLogAt, Bits(bad), Bits(2.0f)), 0);
    EXPECT_EQ(M().error, kScriptDomain);
  }
  M().error = 0;
  EXPECT_EQ(Command(kFloatSqrtAt, Bits(-1.0f)), 0);
  EXPECT_EQ(M().error, kScriptDomain);
  M().error = 0;
  EXPECT_EQ(FloatCommand(kFloatSqrtAt, 16.0f, 0.0f), 4.0f);
  EXPECT_EQ(FloatCommand(kFloatSqrtAt, 0.0f, 0.0f), 0.0f);  // only a negative operand is an error
  EXPECT_EQ(M().error, 0);
}

TEST_F(FloatCommandsTest, ArithmeticComparisonAndAngles) {
  EXPECT_EQ(FloatCommand(kFloatMulAt, 1.5f, -4.0f), -6.0f);
  EXPECT_EQ(FloatCommand(kFloatDivAt, 1.0f, 4.0f), 0.25f);
  // Division by zero follows IEEE rules and yields infinity.
  EXPECT_TRUE(std::isinf(FloatCommand(kFloatDivAt, 1.0f, 0.0f)));
  EXPECT_EQ(FloatCommand(kFloatAddAt, 1.5f, 2.0f), 3.5f);
  EXPECT_EQ(FloatCommand(kFloatSubAt, 1.5f, 2.0f), -0.5f);
  // The fraction is measured from the floor: -1.25 - (-2) = 0.75, not -0.25.
  EXPECT_EQ(FloatCommand(kFloatFractAt, -1.25f, 0.0f), 0.75f);
  EXPECT_EQ(FloatCommand(kFloatAbsAt, -3.0f, 0.0f), 3.0f);
  EXPECT_EQ(FloatCommand(kFloatPowerAt, 2.0f, 10.0f), 1024.0f);
  EXPECT_EQ(std::bit_cast<float>(Command(kFloatFromIntAt, uint32_t(-7))), -7.0f);
  // NaN is neither equal nor greater, so it falls through to -1.
  EXPECT_EQ(Command(kFloatCompareAt, Bits(NAN), Bits(1.0f)), -1);
  EXPECT_EQ(Command(kFloatCompareAt, Bits(2.0f), Bits(1.0f)), 1);
  EXPECT_EQ(Command(kFloatCompareAt, Bits(1.0f), Bits(1.0f)), 0);
  fpu::ScopedControlWord word(0x7F);
  EXPECT_EQ(std::bit_cast<float>(Command(kFloatSinAt, Bits(90.0f), 1)), 1.0f);
  // Mode 0 takes 90 as radians, so the same operand gives a different sine than in degrees.
  EXPECT_EQ(std::bit_cast<float>(Command(kFloatSinAt, Bits(90.0f), 0)), float(std::sin(90.0)));
}

// Cosine and tangent take their angle in radians, degrees or grades as sine does.
TEST_F(FloatCommandsTest, CosineAndTangentOfEachAngleUnit) {
  fpu::ScopedControlWord word(0x7F);
  struct Case {
    uint32_t at;
    float angle;
    int32_t mode;
    double expected;
  } cases[] = {
      {kFloatCosAt, 60.0f, 1, 0.5},
      {kFloatCosAt, 0.75f, 0, std::cos(0.75)},
      {kFloatCosAt, 200.0f, 2, -1.0},
      {kFloatTanAt, 45.0f, 1, 1.0},
      {kFloatTanAt, 0.5f, 0, std::tan(0.5)},
      {kFloatTanAt, 150.0f, 2, -1.0},
  };
  // The tolerance is needed because the converted angle is narrowed to a float before the function
  // is applied, so 60 degrees need not give exactly 0.5.
  for (const Case& k : cases)
    EXPECT_NEAR(std::bit_cast<float>(Command(k.at, Bits(k.angle), uint32_t(k.mode))), k.expected, 1e-6)
        << k.angle << " " << k.mode;
}

TEST_F(FloatCommandsTest, TextsOfOneToFiftyNineCharactersAreRead) {
  ScriptText("1.5");
  EXPECT_EQ(std::bit_cast<float>(Command(kFloatFromTextAt, 0)), 1.5f);
  // One character over the limit gives 0 and not the value of the first 59 digits.
  ScriptText(std::string(60, '1'));
  EXPECT_EQ(std::bit_cast<float>(Command(kFloatFromTextAt, 0)), 0.0f);
  ScriptText("");
  EXPECT_EQ(std::bit_cast<float>(Command(kFloatFromTextAt, 0)), 0.0f);
  // hea is the first address of the free gap between heap and stack, where no text may start.
  EXPECT_EQ(std::bit_cast<float>(Command(kFloatFromTextAt, uint32_t(M().hea))), 0.0f);
}

TEST_F(FloatCommandsTest, RegisteringBindsFloatImportsAndReportsTheRest) {
  ScriptImageSpec s;
  s.code = {HALT, 0};
  s.natives = {"floatmul", "floatabs", "other"};
  ScriptImage other = BuildScriptImage(*this, s);
  const uint32_t m = Alloc(sizeof(ScriptModule));
  Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptModuleInitAt, m, other.image);
  // "other" is not a float command, so the call reports kScriptNotFound, yet the two names it does
  // know are bound.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(kRegisterFloatCommandsAt, m)), kScriptNotFound);
  EXPECT_EQ(memory::Load32(other.natives), kFloatMulAt);
  // Native records are 24 bytes apart, with the handler address in the first word; the unmatched
  // third one stays 0.
  EXPECT_EQ(memory::Load32(other.natives + 24), kFloatAbsAt);
  EXPECT_EQ(memory::Load32(other.natives + 48), 0u);
}

class FixedStringTest : public FloatCommandsTest {
 protected:
  std::string Build(uint32_t mod, uint32_t value) {
    const uint32_t self = AllocFilled(256);
    // The filler makes leftover bytes visible: a constructor that failed to clear the buffer would
    // return a text with 'z' in it.
    memory::FillGuest(self, 'z', 256);
    EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kFixedString256CtorAt, self, mod, value)),
              self);
    EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kFixedString256CStrAt, self)), self);
    // The read limit exceeds the 256-byte buffer, so a missing terminator is not hidden by it.
    return memory::ReadGuestCString(self, 300);
  }
};

TEST_F(FixedStringTest, ScriptTextsOfAtMost255CharactersAreTakenWhole) {
  // Data holds 80 cells; give the script a longer heap of unpacked text.
  ScriptImageSpec s;
  s.code = {HALT, 0};
  // 300 cells hold the 256-character text with its zero cell, which the default 80 could not.
  s.data = std::vector<uint32_t>(300, 0);
  img = BuildScriptImage(*this, s);
  module = InitScriptModule(*this, img);
  for (size_t n : {255u, 256u}) {
    ScriptText(std::string(n, 'q'));
    // 255 characters fill the buffer up to its terminator; with 256 the result is empty, not
    // shortened.
    EXPECT_EQ(Build(module, 0).size(), n == 255 ? 255u : 0u);
  }
  // Packed text is accepted too.
  const uint32_t text = AllocString("packed");
  Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t, int32_t)>(kScriptSetStringAt, img.data, text, 1, 0);
  EXPECT_EQ(Build(module, 0), "packed");
  EXPECT_EQ(Build(module, uint32_t(M().hea)), "");  // inside the free gap
  // With a null module the value is a guest pointer, and a long text is cut to 255 instead of
  // dropped.
  EXPECT_EQ(Build(0, AllocString(std::string(300, 'w'))), std::string(255, 'w'));
}

TEST_F(FixedStringTest, AppendNeverCutsTheText) {
  const uint32_t self = AllocFilled(256);
  struct Case {
    size_t extra, length;
  } cases[] = {{10, 250}, {5, 255}};
  // 250 + 10 passes 255, so the string stays at 250; 250 + 5 fits exactly.
  for (const Case& k : cases) {
    Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kFixedString256CtorAt, self, 0,
                                                                   AllocString(std::string(250, 'a')));
    Call<guest::Thiscall, void(uint32_t, uint32_t)>(kFixedString256AppendAt, self, AllocString(std::string(k.extra, 'b')));
    EXPECT_EQ(memory::ReadGuestCString(self, 300).size(), k.length);
  }
}

}  // namespace
}  // namespace script
