/*
 * Pins the exact text the texture stage functions return, so a changed space or parenthesis fails
 * even where the HLSL would mean the same. The first test walks the source codes with and without
 * modifiers; the second runs a table of operations through both channels and then checks cases
 * that need other arguments or another stage number.
 */
#include "host/shaders/texture_stages.h"

#include <gtest/gtest.h>

namespace gpu {
namespace {

TEST(StageArgument, SourcesAndModifiers) {
  // Indexed by source code, with stage 1 naming t1. A code that gains a source of its own in
  // StageArgument needs its entry changed here.
  const char* sources[16] = {"v0",  "cur", "t1",  "tfactor", "v1",  "tmp", "cur", "cur",
                             "cur", "cur", "cur", "cur",     "cur", "cur", "cur", "cur"};
  for (uint32_t s = 0; s < 16; ++s) {
    std::string x = sources[s];
    EXPECT_EQ(StageArgument(s, 1, false), "(" + x + ").rgb") << s;
    EXPECT_EQ(StageArgument(s, 1, true), "(" + x + ").a") << s;
    EXPECT_EQ(StageArgument(s | 0x10, 1, false), "((1 - " + x + ")).rgb") << s;
    EXPECT_EQ(StageArgument(s | 0x20, 1, true), "((" + x + ").aaaa).a") << s;
  }
  // 0x32 is source 2 with both modifier bits: t1, then .aaaa, then the complement around it. The
  // loop sets one modifier at a time, so only this line pins their order.
  EXPECT_EQ(StageArgument(0x32, 1, false), "((1 - (t1).aaaa)).rgb");
  EXPECT_EQ(StageArgument(0x02, 3, false), "(t3).rgb");
}

TEST(StageOperation, ColourAndAlphaExpressions) {
  // Three different registers make swapped arguments visible in the text.
  const std::string a1 = "(t2).rgb", a2 = "(v0).rgb", a0 = "(cur).rgb";
  const std::string b1 = "(t2).a", b2 = "(v0).a", b0 = "(cur).a";
  struct Case {
    uint32_t op;
    const char* color;
    const char* alpha;
  };
  // Rows 0, 1, 17, 25, 26 and the largest 32-bit value reach the default branch and expect the
  // current register.
  const Case cases[] = {
      {0, "cur.rgb", "cur.a"},
      {1, "cur.rgb", "cur.a"},
      {2, "(t2).rgb", "(t2).a"},
      {3, "(v0).rgb", "(v0).a"},
      {4, "(t2).rgb * (v0).rgb", "(t2).a * (v0).a"},
      {5, "(t2).rgb * (v0).rgb * 2", "(t2).a * (v0).a * 2"},
      {6, "(t2).rgb * (v0).rgb * 4", "(t2).a * (v0).a * 4"},
      {7, "(t2).rgb + (v0).rgb", "(t2).a + (v0).a"},
      {8, "(t2).rgb + (v0).rgb - 0.5", "(t2).a + (v0).a - 0.5"},
      {9, "((t2).rgb + (v0).rgb - 0.5) * 2", "((t2).a + (v0).a - 0.5) * 2"},
      {10, "(t2).rgb - (v0).rgb", "(t2).a - (v0).a"},
      {11, "(t2).rgb + (v0).rgb * (1 - (t2).rgb)", "(t2).a + (v0).a * (1 - (t2).a)"},
      {12, "lerp((v0).rgb, (t2).rgb, v0.a)", "lerp((v0).a, (t2).a, v0.a)"},
      {13, "lerp((v0).rgb, (t2).rgb, cur.a)", "lerp((v0).a, (t2).a, cur.a)"},
      {14, "lerp((v0).rgb, (t2).rgb, t2.a)", "lerp((v0).a, (t2).a, t2.a)"},
      {15, "lerp((v0).rgb, (t2).rgb, tfactor.a)", "lerp((v0).a, (t2).a, tfactor.a)"},
      {16, "(t2).rgb + (v0).rgb * (1 - t2.a)", "(t2).a + (v0).a * (1 - t2.a)"},
      {17, "cur.rgb", "cur.a"},
      {18, "(t2).rgb + (v0).rgb * (t2).a", "(t2).a"},
      {19, "(t2).rgb * (v0).rgb + (t2).a", "(t2).a"},
      {20, "(t2).rgb + (v0).rgb * (1 - (t2).a)", "(t2).a"},
      {21, "(1 - (t2).rgb) * (v0).rgb + (t2).a", "(t2).a"},
      {22, "saturate(dot(((t2).rgb - 0.5) * 2, ((v0).rgb - 0.5) * 2))",
       "saturate((((t2).a - 0.5) * 2) * (((v0).a - 0.5) * 2))"},
      {23, "(cur).rgb + (t2).rgb * (v0).rgb", "(cur).a + (t2).a * (v0).a"},
      {24, "lerp((v0).rgb, (t2).rgb, (cur).rgb)", "lerp((v0).a, (t2).a, (cur).a)"},
      {25, "cur.rgb", "cur.a"},
      {26, "cur.rgb", "cur.a"},
      {0xFFFFFFFF, "cur.rgb", "cur.a"},
  };
  // Stage 2 is passed for each row, which is where t2.a in rows 14 and 16 comes from.
  for (const Case& c : cases) {
    EXPECT_EQ(EmitStageOperation(c.op, a1, a2, a0, 2, false), c.color) << c.op;
    EXPECT_EQ(EmitStageOperation(c.op, b1, b2, b0, 2, true), c.alpha) << c.op;
  }
  // The alpha of argument 1 keeps its modifiers.
  EXPECT_EQ(EmitStageOperation(18, "((1 - (t0).aaaa)).rgb", a2, a0, 0, false),
            "((1 - (t0).aaaa)).rgb + (v0).rgb * ((1 - (t0).aaaa)).a");
  // Blends by texture alpha use the stage's own result.
  EXPECT_EQ(EmitStageOperation(14, a1, a2, a0, 3, false), "lerp((v0).rgb, (t2).rgb, t3.a)");
}

}  // namespace
}  // namespace gpu
