/*
 * Calls the draw-state routines through their guest addresses and checks what they send to the
 * renderer. The fixture replaces the screen conversions, constant uploads, program selection and
 * stream binding with fakes that append their arguments to lists. A test plants its input in guest
 * memory, makes the call and compares those lists with the expected registers and words. The lists
 * keep growing within a test, so a test that makes several calls either clears them or expects the
 * accumulated record.
 */
#include "title/frontend/draw_state.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/state/frame.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// The floats are copied out of guest memory during the call, so reuse of that memory afterwards
// cannot change what was recorded.
struct ConstantsCall {
  uint32_t reg;
  std::vector<float> words;
};

class DrawStateTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    // The screen conversions scale by 2 across and 3 down, and record what they convert.
    Fake<Cdecl, float(float)>(script::kScreenWidthScaledAt, [this](float v) {
      widthArgs.push_back(v);
      return 2.0f * v;
    });
    Fake<Cdecl, float(float)>(0x68CB4, [this](float v) {
      heightArgs.push_back(v);
      return 3.0f * v;
    });
    info = Alloc(sizeof(platform::DisplayInfoRecord));
    platform::DisplayInfoRecord& d = memory::Ref<platform::DisplayInfoRecord>(info);
    d.width = 640;
    // The odd height makes the rounding visible: 481 / 2 must give 240, where a floating-point
    // halving would give 240.5.
    d.height = 481;
    d.xFactor = 1;
    d.yFactor = 1;
    Fake<Cdecl, uint32_t()>(0x140182, [this] { return info; });
    // The third argument counts single floats here, so a load of two registers arrives as 8.
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D690, [this](uint32_t reg, uint32_t data, uint32_t words) {
      ConstantsCall call{reg, {}};
      for (uint32_t i = 0; i < words; ++i) call.words.push_back(memory::LoadF32(data + 4 * i));
      vertexConstants.push_back(call);
    });
    // This entry counts whole registers of four floats, hence the factor 4: a count of 2 records 8
    // words.
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x181F50, [this](uint32_t reg, uint32_t data, uint32_t count) {
      ConstantsCall call{reg, {}};
      for (uint32_t i = 0; i < 4 * count; ++i) call.words.push_back(memory::LoadF32(data + 4 * i));
      pixelConstants.push_back(call);
    });
    Fake<Cdecl, void(int32_t)>(0x1407A4, [this](int32_t program) { programs.push_back(program); });
    // Takes its arguments in ecx and edx and loads exactly one register. It shares the list with
    // the other vertex upload, so a test sees both kinds in call order.
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
        0x17D4A0, [this](uint32_t reg, uint32_t data) {
          ConstantsCall call{reg, {}};
          for (uint32_t i = 0; i < 4; ++i) call.words.push_back(memory::LoadF32(data + 4 * i));
          vertexConstants.push_back(call);
        });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [this](uint32_t stream, uint32_t buffer, uint32_t stride) {
      streams.push_back({stream, buffer, stride});
    });
    // The fourth words of registers 96 and 97 keep what the block holds.
    PlantF32(kSwfDrawMatrixConstants + 12, 7.5f);
    // Byte 28 is word 7, the last of the second register. The two planted values are distinct and
    // non-zero, so an overwrite or a swap would show in the comparison.
    PlantF32(kSwfDrawMatrixConstants + 28, -6.5f);
  }
  // Gives a fresh guest copy per call, because the routine under test writes the scaleAdds flag
  // back into the record it is handed.
  uint32_t Transform(const SwfColorTransform& t) {
    const uint32_t at = Alloc(sizeof(SwfColorTransform));
    memory::Ref<SwfColorTransform>(at) = t;
    return at;
  }
  uint32_t info = 0;
  std::vector<float> widthArgs, heightArgs;
  std::vector<ConstantsCall> vertexConstants, pixelConstants;
  std::vector<int32_t> programs;
  std::vector<std::vector<uint32_t>> streams;
};

TEST_F(DrawStateTest, DrawMatrixLoadsRegisters96And97AndACentredCopy) {
  const uint32_t m = Alloc(sizeof(SwfMatrix));
  memory::Ref<SwfMatrix>(m) = {1.5f, 0.25f, -0.5f, 2.5f, 10.0f, 20.0f};
  // The offsets pass through the same fake conversions as the translation, so they carry the
  // factors 2 and 3 as well.
  const float wideOffset = 2.0f * kSwfWideScreenOffset(), downOffset = 3.0f * kSwfVerticalOffset();
  struct Case {
    uint8_t wide;
    float x96, x97, cx, cy;
  } cases[] = {
      // Centring: 640 / 2 = 320 across, 481 / 2 = 240 down (toward zero).
      {1, 20.0f + wideOffset, 60.0f, 20.0f - 320 + wideOffset, 60.0f - 240},
      {0, 20.0f, 60.0f + downOffset, 20.0f - 320, 60.0f - 240 + downOffset},
  };
  // The recorders are emptied for each mode; otherwise the second pass would also see the first
  // pass's calls.
  for (const Case& k : cases) {
    state::FrontEndWideScreen = k.wide;
    vertexConstants.clear();
    widthArgs.clear();
    heightArgs.clear();
    Call<Cdecl, void(uint32_t)>(kSetDrawMatrixAt, m);
    ASSERT_EQ(vertexConstants.size(), 1u);
    EXPECT_EQ(vertexConstants[0].reg, 96u);
    // The matrix is regrouped by output axis: 1.5, -0.5 and the x translation, then 0.25, 2.5 and
    // the y translation. The translation 10, 20 becomes 20, 60 through the fakes, before the
    // offset of the mode is added.
    EXPECT_EQ(vertexConstants[0].words, (std::vector<float>{1.5f, -0.5f, k.x96, 7.5f, 0.25f, 2.5f, k.x97, -6.5f}));
    const float* d = &memory::Ref<float>(kSwfDrawMatrix);
    // The copy in memory is six packed floats without the fourth words, and its translation has
    // half the screen size taken off.
    EXPECT_EQ((std::vector<float>(d, d + 6)), (std::vector<float>{1.5f, -0.5f, 0.25f, 2.5f, k.cx, k.cy}));
    // The offset of the mode goes to the screen conversion of its axis, once for each copy.
    if (k.wide) {
      EXPECT_EQ(widthArgs, (std::vector<float>{10.0f, kSwfWideScreenOffset(), kSwfWideScreenOffset()}));
      EXPECT_EQ(heightArgs, (std::vector<float>{20.0f}));
    } else {
      EXPECT_EQ(widthArgs, (std::vector<float>{10.0f}));
      EXPECT_EQ(heightArgs, (std::vector<float>{20.0f, kSwfVerticalOffset(), kSwfVerticalOffset()}));
    }
  }
}

TEST_F(DrawStateTest, WithoutATransformTheIdentityPairIsLoadedAndGreyReturned) {
  const uint32_t colour = Alloc(4);
  // A colour that differs from grey proves that it is ignored when there is no transform.
  PlantU32(colour, 0x11223344u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt, 0, colour, 1)),
            0x80808080u);
  ASSERT_EQ(pixelConstants.size(), 1u);
  EXPECT_EQ(pixelConstants[0].reg, 0u);
  const SwfFloat4Pair identity = kSwfIdentityPixelConstants();
  EXPECT_EQ(pixelConstants[0].words, std::vector<float>(identity.v, identity.v + 8));
  // Without a transform no program is selected, so whichever one was current stays current.
  EXPECT_TRUE(programs.empty());
  EXPECT_TRUE(vertexConstants.empty());
}

TEST_F(DrawStateTest, ATransformLoadsMultipliersAndBiasedAddsThenPicksTheProgram) {
  const float bias = kSwfAddBiasScale();
  // Multipliers r 0.5, g 2, b 1, a 0.25; adds r 0.25, g -0.5, b 0, a 0.75.
  const SwfColorTransform t = {0.5f, 2.0f, 1.0f, 0.25f, 0.25f, -0.5f, 0.0f, 0.75f, 0, {}};
  // An add is uploaded as (add + 1) x bias, which is why -0.5 becomes 0.5 x bias and 0 becomes 1 x
  // bias.
  const std::vector<float> expected = {0.5f, 2.0f, 1.0f, 0.25f, 1.25f * bias, 0.5f * bias, 1.0f * bias, 1.75f * bias};

  // No colour: program 12 and the transform applied to grey 128 in every channel, its adds
  // scaled by 256 now that the flag is set (never alpha's): a 128 x 0.25 + 0.75 = 32,
  // r 64 + 64 = 128, g 256 - 128 = 128, b 128.
  const uint32_t plain = Transform(t);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt, plain, 0, 1)),
            0x20808080u);
  EXPECT_EQ(memory::Ref<SwfColorTransform>(plain).scaleAdds, 1);
  ASSERT_EQ(pixelConstants.size(), 1u);
  EXPECT_EQ(pixelConstants[0].reg, 0u);
  EXPECT_EQ(pixelConstants[0].words, expected);
  EXPECT_EQ(programs, (std::vector<int32_t>{12}));
  EXPECT_TRUE(vertexConstants.empty());

  // A colour: program 11, register 99 from the colour as given and register 100 the multipliers.
  const uint32_t withColour = Transform(t);
  // Starts at 1 so that the 0 read back below proves the routine stores its third argument in the
  // flag.
  memory::Ref<SwfColorTransform>(withColour).scaleAdds = 1;
  const uint32_t colour = Alloc(4);
  PlantU32(colour, 0xC8FF3366u);  // a 200, r 255, g 51, b 102
  // a 200 x 0.25 + 0.75 = 50, r 127.75 -> 127, g 102 - 0.5 = 101, b 102.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt, withColour, colour, 0)),
            0x327F6566u);
  EXPECT_EQ(memory::Ref<SwfColorTransform>(withColour).scaleAdds, 0);
  // The 12 is left over from the first call; the second call added the 11.
  EXPECT_EQ(programs, (std::vector<int32_t>{12, 11}));
  ASSERT_EQ(vertexConstants.size(), 1u);
  EXPECT_EQ(vertexConstants[0].reg, 99u);
  const float s = kSwfColorByteScale();
  // One upload of eight words fills both registers. The colour goes out as r, g, b, a, although
  // alpha is the top byte of the packed value.
  EXPECT_EQ(vertexConstants[0].words, (std::vector<float>{255 * s, 51 * s, 102 * s, 200 * s, 0.5f, 2.0f, 1.0f, 0.25f}));
}

TEST_F(DrawStateTest, PlainProgramLoadsRegister98) {
  Call<Cdecl, void()>(kSelectPlainVertexProgramAt);
  EXPECT_EQ(programs, (std::vector<int32_t>{12}));
  ASSERT_EQ(vertexConstants.size(), 1u);
  EXPECT_EQ(vertexConstants[0].reg, 98u);
  // The expected words come from the title's own table, so the test checks which table is loaded
  // and where, not its numbers.
  const SwfFloat4 table = kSwfPlainProgramConstant();
  EXPECT_EQ(vertexConstants[0].words, std::vector<float>(table.v, table.v + 4));
}

TEST_F(DrawStateTest, AnUnchangedStreamPairIsSkipped) {
  // Calls 2 and 5 repeat the pair before them and are dropped. Call 3 changes just the stride and
  // call 4 just the buffer, so a difference in either one must bind again.
  for (auto [buffer, stride] : {std::pair{0x5000u, 20u}, {0x5000u, 20u}, {0x5000u, 24u}, {0x6000u, 24u}, {0x6000u, 24u}})
    Call<Cdecl, void(uint32_t, uint32_t)>(kSetStreamSourceCachedAt, buffer, stride);
  EXPECT_EQ(streams, (std::vector<std::vector<uint32_t>>{{0, 0x5000, 20}, {0, 0x5000, 24}, {0, 0x6000, 24}}));
}

}  // namespace
}  // namespace frontend
