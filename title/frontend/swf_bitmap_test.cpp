/*
 * Puts fakes in place of the texture, shader and drawing calls, most of which add a line of text
 * to calls, so that a whole draw can be compared as a list of strings, order included. SetUp
 * builds one bitmap through its bound constructor, and the tests then give it a texture, draw it
 * and delete it. The tests clear calls between steps to look at one step alone.
 */
#include "title/frontend/swf_bitmap.h"

#include <string>
#include <vector>

#include "title/frontend/draw_state.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_testing.h"
#include "title/script/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

// The %g format drops trailing zeros, so 10.0f reads "10" in the expected lines.
std::string N(float v) {
  char b[32];
  snprintf(b, sizeof b, "%g", double(v));
  return b;
}
// Upper-case hex without a prefix; a null argument reads "0".
std::string H(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%X", v);
  return b;
}

class SwfBitmapTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    // The two scales differ, 2 for the width and 3 for the height, so swapping them would show:
    // 100 x 50 becomes 200 x 150.
    Fake<Cdecl, float(float)>(script::kScreenWidthScaledAt, [](float v) { return v * 2; });
    Fake<Cdecl, float(float)>(0x68CB4, [](float v) { return v * 3; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x73EE3, [this](uint32_t r) {
      calls.push_back("prepare " + H(r));
      // Offset 8 is the header's data word. Writing it here lets a test tell whether the header
      // was copied before or after the preparation.
      memory::Store32(r + 8, 0xD47A00);  // prepared: the data word now names the texture
      return 0u;
    });
    Fake<Cdecl, void(uint32_t)>(0x73DB4, [this](uint32_t r) { calls.push_back("release " + H(r)); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [this](uint32_t s, uint32_t t, uint32_t p) {
      calls.push_back("texture " + H(s) + " " + H(t) + " " + H(p));
    });
    Fake<Cdecl, void(int32_t)>(0x14082E, [this](int32_t m) { calls.push_back("shader " + std::to_string(m)); });
    Fake<Cdecl, int32_t(int32_t)>(0x140435, [this](int32_t n) {
      calls.push_back("round " + std::to_string(n));
      // Gives the smallest power of two that is not below n: 100 becomes 128 and 50 becomes 64.
      int32_t p = 1;
      while (p < n) p *= 2;
      return p;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt,
                                                        [this](uint32_t t, uint32_t col, uint8_t f) {
                                                          calls.push_back("constants " + H(t) + " " + H(col) + " " + H(f));
                                                          return 0u;
                                                        });
    Fake<Cdecl, void(int32_t)>(0x1407A4, [this](int32_t p) { calls.push_back("program " + std::to_string(p)); });
    Fake<Cdecl, void()>(0x1408DF, [this] { calls.push_back("device"); });
    Fake<Stdcall, void(uint32_t)>(0x17D170, [this](uint32_t p) { calls.push_back("begin " + std::to_string(p)); });
    Fake<Stdcall, void()>(0x17D1B0, [this] { calls.push_back("end"); });
    Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, [this](uint32_t r, float x, float y, float z, float w) {
      calls.push_back("v4 " + std::to_string(r) + " " + N(x) + " " + N(y) + " " + N(z) + " " + N(w));
    });
    Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [this](uint32_t r, float x, float y) {
      calls.push_back("v2 " + std::to_string(r) + " " + N(x) + " " + N(y));
    });
    bitmap = Alloc(sizeof(SwfBitmap));
    // The storage starts out dirty, so a field the constructor forgets would not read as zero.
    memory::FillGuest(bitmap, 0x6B, sizeof(SwfBitmap));
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfBitmapConstructAt, bitmap, 0x77);
  }
  SwfBitmap& B() { return memory::Ref<SwfBitmap>(bitmap); }
  // A texture record of width 100 and height 50, its palette word 0x9A1.
  uint32_t Record() {
    const uint32_t r = Alloc(80);
    // The fill makes copied bytes recognisable, and the record is 16 bytes longer than the 64-byte
    // header that is taken from it.
    memory::FillGuest(r, 0x31, 80);
    memory::Store16(r, 100);
    memory::Store16(r + 2, 50);
    memory::Store32(r + 16, 0x9A1);
    return r;
  }
  uint32_t bitmap = 0;
  std::vector<std::string> calls;
};

TEST_F(SwfBitmapTest, ConstructionAndTheTextureItTakes) {
  EXPECT_EQ(B().base.kind, kSwfBitmap);
  EXPECT_EQ(B().base.id, 0x77);
  EXPECT_EQ(B().base.vtable, SwfBitmapOps::Vtable());
  EXPECT_EQ(B().base.hasClipRect, 0);
  EXPECT_EQ(B().screenWidth, 0.0f);
  EXPECT_EQ(B().recordLength, 0u);
  for (uint32_t i = 0; i < kSwfTextureHeaderBytes; ++i) ASSERT_EQ(B().texture[i], 0) << i;

  const uint32_t r = Record();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfBitmapSetTextureAt, bitmap, r, 4096);
  // The scale fakes log nothing, so the preparation is the single line expected.
  EXPECT_EQ(calls, std::vector<std::string>{"prepare " + H(r)});
  EXPECT_EQ(B().recordLength, 4096u);
  EXPECT_EQ(B().screenWidth, 200.0f);
  EXPECT_EQ(B().screenHeight, 150.0f);
  EXPECT_EQ(memory::Load32(bitmap + 48 + 8), 0xD47A00u);  // copied after the preparation
  EXPECT_EQ(memory::Load32(bitmap + 48 + 16), 0x9A1u);
  // Byte 63 is the last of the header, so the copy reached its end.
  EXPECT_EQ(memory::Load8(bitmap + 48 + 63), 0x31);
  // The low byte of the width comes first in memory, hence 100.
  EXPECT_EQ(B().texture[0], 100);
}

TEST_F(SwfBitmapTest, TheTextureIsReleasedOnceAndTheDeleteFreesTheBitmap) {
  Call<Thiscall, void(uint32_t)>(kSwfBitmapReleaseTextureAt, bitmap);  // no data: nothing
  EXPECT_TRUE(calls.empty());
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfBitmapSetTextureAt, bitmap, Record(), 64);
  // Drops the line of the preparation, leaving only what the delete does.
  calls.clear();
  // Going through the slot checks the table entry as well as the destructor; the flag 1 asks for
  // the bitmap's memory to be freed.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SwfCharacterSlotAddress(bitmap, kSwfSlotDelete), bitmap, 1);
  // The release is given the header copy inside the bitmap, at offset 48, not the record it was
  // copied from.
  EXPECT_EQ(calls, std::vector<std::string>{"release " + H(bitmap + 48)});
  for (uint32_t i = 0; i < kSwfTextureHeaderBytes; ++i) ASSERT_EQ(B().texture[i], 0) << i;
  // Only the bitmap is freed; the record's memory is not the bitmap's to free.
  EXPECT_EQ(freed, std::vector<uint32_t>{bitmap});
  calls.clear();
  // The cleared data word makes this second release do nothing.
  Call<Thiscall, void(uint32_t)>(kSwfBitmapReleaseTextureAt, bitmap);
  EXPECT_TRUE(calls.empty());
}

TEST_F(SwfBitmapTest, AQuadOfTheScreenSizeThroughTheDrawMatrix) {
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfBitmapSetTextureAt, bitmap, Record(), 64);
  // All six values differ, so an exchange of two terms would move a corner. For (200, 150), x is
  // 100 - 150 + 10 = -40 and y is 50 + 300 + 20 = 370.
  memory::Ref<SwfMatrix>(kSwfDrawMatrix) = {0.5f, 0.25f, -1.0f, 2.0f, 10.0f, 20.0f};
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfBitmapDrawAt, bitmap, 0);
  // Screen size 200 x 150; texture extents 128 x 64. Corner (x, y) goes to
  // (0.5x - y + 10, 0.25x + 2y + 20).
  const std::vector<std::string> expected = {
      "texture 0 D47A00 9A1", "shader 10", "round 100", "round 50", "constants 0 0 0", "program 2", "device",
      "begin 8", "v4 2 256 256 256 1",
      "v2 1 0 0", "v4 0 10 20 0 1",
      "v2 1 128 0", "v4 0 110 70 0 1",
      "v2 1 128 64", "v4 0 -40 370 0 1",
      "v2 1 0 64", "v4 0 -140 320 0 1",
      "end", "shader 11"};
  // Comparing the full list also fixes the order: the texture and program are set before begin,
  // and shader 11 follows end.
  EXPECT_EQ(calls, expected);

  const uint32_t transform = Alloc(sizeof(SwfColorTransform));
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfBitmapDrawAt, bitmap, transform);
  // Guards the index 4 used below; the constants line comes after the texture, the shader and two
  // roundings.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[1], "shader 12");
  EXPECT_EQ(calls[4], "constants " + H(transform) + " 0 0");
}

}  // namespace
}  // namespace frontend
