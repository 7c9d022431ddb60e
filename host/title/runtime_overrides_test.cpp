/*
 * Calls the library overrides at their guest addresses, as translated code would, and checks the
 * stack pointer and x87 top as well as the results. The launch test puts a counting body behind
 * the override to see which launches reach the title's own routine.
 */
#include "host/title/runtime_overrides.h"

#include <cmath>

#include "host/shell/files.h"
#include "host/title/adaptation_test.h"

namespace xapi {
namespace {

class RuntimeOverridesTest : public title_test::AdaptationTest {
 protected:
  // Calls an x87 override with x in ST(0), as the title's code does.
  double OnTop(uint32_t address, double x) {
    c.FpuPush(123.0);  // something below, left alone
    c.FpuPush(x);
    const uint32_t esp = c.esp, top = c.fpuTop;
    c.esp -= 4;
    // The override drops this slot by adding 4 to esp and does not read it, so the value has no
    // effect.
    memory::Store32(c.esp, 0xFFFFFFF0);
    dispatch::FindFunction(address)(c);
    EXPECT_EQ(c.esp, esp) << std::hex << address;  // only the return address popped
    EXPECT_EQ(c.fpuTop, top) << std::hex << address;
    EXPECT_EQ(c.St(1), 123.0);
    double r = c.FpuPop();
    c.FpuPop();
    return r;
  }
};

TEST_F(RuntimeOverridesTest, TranscendentalsOnTheX87Stack) {
  struct Case {
    uint32_t address;
    double x, result;
  } cases[] = {{0x1633c9, 0.5, std::sin(0.5)},  {0x163319, 0.5, std::cos(0.5)},   {0x164185, 0.5, std::tan(0.5)},
               {0x162de1, 0.5, std::acos(0.5)}, {0x162dc4, -0.25, std::acos(-0.25)}, {0x161ce9, 4.0, 2.0},
               {0x164063, 8.0, std::log(8.0)},  {0x16427b, 1000.0, 3.0}};
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(OnTop(k.address, k.x), k.result) << std::hex << k.address;
  EXPECT_TRUE(std::isnan(OnTop(0x161ce9, -1.0)));
}

// The root of 1/9 is close to 1/3, which a float cannot hold exactly, so a result rounded to
// single precision would differ from the double.
TEST_F(RuntimeOverridesTest, SinglePrecisionControlWordKeepsDoublePrecision) {
  c.fpuControl = 0x007F;  // precision control: single
  const double third = OnTop(0x161ce9, 1.0 / 9.0);
  EXPECT_EQ(third, std::sqrt(1.0 / 9.0));
  EXPECT_NE(third, double(float(third)));
}

TEST_F(RuntimeOverridesTest, PowReadsItsOperandsFromTheStack) {
  c.FpuPush(99.0);
  const uint32_t top = c.fpuTop;
  // Room for two doubles, x = 2 and y = 10. The return address pushed below moves them to esp+4
  // and esp+12, where Pow reads them; 1024 then replaces the 99 in ST(0).
  c.esp -= 16;
  memory::StoreF64(c.esp, 2.0);
  memory::StoreF64(c.esp + 8, 10.0);
  const uint32_t esp = c.esp;
  c.esp -= 4;
  memory::Store32(c.esp, 0xFFFFFFF0);
  dispatch::FindFunction(0x16269c)(c);
  EXPECT_EQ(c.esp, esp);  // the caller removes the operands
  EXPECT_EQ(c.fpuTop, top);
  EXPECT_EQ(c.St(0), 1024.0);
}

TEST_F(RuntimeOverridesTest, UnboundShapesComputeTheirFunctions) {
  c.FpuPush(0.5);
  c.esp -= 4;
  // Called directly, as no guest address is bound to it. Atan then works on the result left in
  // ST(0).
  Asin(c);
  EXPECT_DOUBLE_EQ(c.St(0), std::asin(0.5));
  c.esp -= 4;
  Atan(c);
  EXPECT_DOUBLE_EQ(c.St(0), std::atan(std::asin(0.5)));
  for (uint32_t unbound : {0x1633c9u - 1, 0x161ce0u}) EXPECT_EQ(dispatch::FunctionName(unbound), nullptr);
}

TEST_F(RuntimeOverridesTest, UtilityDriveIsOneLinkToPartitionFive) {
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t)>(0x158776, 0u)), 1u);
  // The format flag changes nothing, and making the link again still succeeds.
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t)>(0x158776, 1u)), 1u);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(files::LinkTarget("\\??\\Z:"), "\\DEVICE\\HARDDISK0\\PARTITION5");  // names are kept upper-cased
  files::DeleteSymbolicLink("\\??\\Z:");
}

TEST_F(RuntimeOverridesTest, LaunchesOnlyImagesThisProgramRuns) {
  int launches = 0;
  // Pops the return address and both arguments itself, since the override returns without touching
  // esp after running it.
  Body(0x15759d, [&](X86Context& c) {
    ++launches;
    c.eax = 0;
    c.esp += 12;
  });
  auto launch = [&](const std::string& path) {
    return Call<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(0x15759d, AllocString(path), 0u);
  };
  const uint32_t esp = c.esp;
  EXPECT_EQ(launch("\\Device\\CdRom0\\default.xbe"), 0u);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(launch("D:\\dashboard.xbe"), 2u);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(c.esp, esp);
  EXPECT_TRUE(LogContains("xapi: launch of D:\\dashboard.xbe refused, it is not recompiled"));
}

}  // namespace
}  // namespace xapi
