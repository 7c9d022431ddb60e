/*
 * Fills a StateBlock and the inputs by hand, runs FillDrawConstants and compares single floats of
 * the result. The first test runs three fills on one block and one result, so values left from an
 * earlier fill would show. The second sets up stage 1 alone and checks that stage 0 stays zero.
 */
#include "host/gpu/draw_constants.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gpu {
namespace {

// The inverse of AsFloat: states that hold floats must be stored as bit patterns, not as converted
// integers.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

TEST(FillDrawConstantsTest, SurfaceFogAndColours) {
  StateBlock s;
  s.render_states[kRsFogEnable] = 1;
  s.render_states[kRsFogTableMode] = 3;
  s.render_states[kRsFogStart] = Bits(10.0f);
  s.render_states[kRsFogEnd] = Bits(20.0f);
  s.render_states[kRsFogDensity] = Bits(0.5f);
  s.render_states[kRsFogColor] = 0x80FF0000;  // A, R, G, B bytes
  s.render_states[kRsTextureFactor] = 0xFF0000FF;
  s.render_states[kRsSpecularEnable] = 1;
  s.SetRegister(kMethodAlphaTestEnable, 1);
  s.SetRegister(kMethodAlphaFunc, 0x204);
  s.SetRegister(kMethodAlphaRef, 0x80);
  s.SetRegister(0x0A64, 0xFF00FF00);  // stage 1, first constant
  s.SetRegister(kMethodFinalFactor1, 0xFFFFFFFF);
  DrawConstantInputs in;
  in.target_width = 320, in.target_height = 240;
  in.depth_scale = 65535.0f;
  in.points = true, in.pixels_per_console_pixel = 2;
  in.extension = {1, 2, 3, 0};
  DrawConstants dc;
  FillDrawConstants(s, in, dc);
  EXPECT_EQ(dc.surf[0], 320.0f);
  EXPECT_FLOAT_EQ(dc.surf[2], 1.0f / 65535.0f);
  EXPECT_EQ(dc.surf[3], 2.0f);
  EXPECT_EQ(dc.fogp[0], 10.0f);
  EXPECT_EQ(dc.fogp[2], 0.5f);
  EXPECT_EQ(dc.fogp[3], 3.0f);
  EXPECT_EQ(dc.fogcolor[0], 1.0f);
  // Alpha is the top byte of the word but the last float: 0x80 is 128, hence 128/255.
  EXPECT_FLOAT_EQ(dc.fogcolor[3], 128.0f / 255.0f);
  // 0x80 arrives as 128, not divided by 255.
  EXPECT_EQ(dc.misc[0], 128.0f);
  EXPECT_EQ(dc.misc[1], 4.0f);
  EXPECT_EQ(dc.misc[2], 7.0f);  // word 156 outside 0x200..0x207
  EXPECT_EQ(dc.misc[3], 1.0f);
  // Stage 1's first factor lands in pc[2 * 1], and 0xFF00FF00 has full green at index 1.
  EXPECT_EQ(dc.pc[2][1], 1.0f);
  EXPECT_EQ(dc.pc[17][0], 1.0f);
  EXPECT_EQ(dc.tfactor[2], 1.0f);
  EXPECT_EQ(dc.ext[1], 2.0f);
  // A vertex program with table mode 0 fogs from its own output: (1, 0, 0, 3).
  s.render_states[kRsFogTableMode] = 0;
  in.program = true;
  FillDrawConstants(s, in, dc);
  // fogp[3] is 3 in the earlier fill too, so the change from 10 to 1 here is what shows the
  // program's case was taken.
  EXPECT_EQ(dc.fogp[0], 1.0f);
  EXPECT_EQ(dc.fogp[3], 3.0f);
  // Fog off: all zero; alpha test off: function 7.
  s.render_states[kRsFogEnable] = 0;
  // The function register still holds 0x204, so the 7 expected below comes from the disabled test
  // alone.
  s.SetRegister(kMethodAlphaTestEnable, 0);
  FillDrawConstants(s, in, dc);
  EXPECT_EQ(dc.fogp[3], 0.0f);
  EXPECT_EQ(dc.misc[1], 7.0f);
}

TEST(FillDrawConstantsTest, StageSizesSpreadAndBumpMatrix) {
  StateBlock s;
  // Four different values, so that a swap of the 01 and 10 elements would be caught.
  s.texture_stages[1][kTssBumpEnvMat00] = Bits(1.0f);
  s.texture_stages[1][kTssBumpEnvMat01] = Bits(2.0f);
  s.texture_stages[1][kTssBumpEnvMat11] = Bits(4.0f);
  s.texture_stages[1][kTssBumpEnvMat10] = Bits(3.0f);
  s.texture_stages[1][kTssBumpEnvLScale] = Bits(5.0f);
  DrawConstantInputs in;
  in.stages[1] = {true, 256, 128, 2.0f, true, 2.0f};
  DrawConstants dc;
  FillDrawConstants(s, in, dc);
  EXPECT_EQ(dc.texsize[1][0], 256.0f);
  // 256 console texels at scale 2 are 512 host texels.
  EXPECT_FLOAT_EQ(dc.texsize[1][2], -0.5f / 512.0f);
  EXPECT_EQ(dc.spread[1][2], 3.0f);  // ceil(1.5 x 2)
  EXPECT_FLOAT_EQ(dc.spread[1][0], 3.0f / (2.0f * 3.0f * 256.0f));
  EXPECT_EQ(dc.bumpmat[1][0], 1.0f);
  EXPECT_EQ(dc.bumpmat[1][1], 2.0f);
  EXPECT_EQ(dc.bumpmat[1][2], 3.0f);
  EXPECT_EQ(dc.bumpmat[1][3], 4.0f);
  EXPECT_EQ(dc.bumplum[1][0], 5.0f);
  EXPECT_EQ(dc.texsize[0][0], 0.0f);  // no texture on stage 0
}

}  // namespace
}  // namespace gpu
