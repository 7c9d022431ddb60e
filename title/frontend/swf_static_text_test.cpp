#include "title/frontend/swf_static_text.h"

#include <string>
#include <vector>

#include "host/gpu/d3d8_entries.h"
#include "title/frontend/display_draw.h"
#include "title/frontend/draw_state.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

std::string StHex(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%X", v);
  return b;
}

class SwfStaticTextTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    for (uint32_t k = 0; k < 3; ++k) PlantU32(0x2C3004 + 4 * k, 0xF0A0 + k);  // the three fonts
    Fake<Cdecl, int32_t(float)>(0x68AD9, [](float v) { return int32_t(v * 2); });
    Fake<Cdecl, int32_t(float)>(0x68B97, [](float v) { return int32_t(v * 3); });
    Fake<Cdecl, void(uint32_t)>(kSwfClipMaskBuildAt, [this](uint32_t e) { calls.push_back("mask " + StHex(e)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt,
                                                        [this](uint32_t t, uint32_t colour, uint8_t f) {
                                                          const uint32_t v = colour ? memory::Load32(colour) : 0;
                                                          calls.push_back("colour " + StHex(t) + " " + StHex(v) + " " + std::to_string(f));
                                                          return v;
                                                        });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, [this](uint32_t font, int32_t layer, uint32_t w, int32_t q) {
      calls.push_back("style " + StHex(font) + " " + std::to_string(layer) + " " + StHex(w) + " " + std::to_string(q));
    });
    Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t)>(0x1402C8, [this](int32_t l, int32_t t, int32_t r, int32_t b) {
      calls.push_back("clip " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b));
    });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3E449, [this](int32_t x, int32_t y, uint32_t t, int32_t n) {
      calls.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + memory::ReadGuestCString(t, 64) + " " +
                      std::to_string(n));
    });
    Fake<Cdecl, void()>(0x140307, [this] { calls.push_back("queue"); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState144At, [this](uint32_t v) { calls.push_back("rs144 " + std::to_string(v)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState145At, [this](uint32_t v) { calls.push_back("rs145 " + StHex(v)); });
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
        d3d::kWriteRegisterImageAt, [this](uint32_t m, uint32_t v) { calls.push_back("reg " + StHex(m) + "=" + StHex(v)); });
    text = Alloc(sizeof(SwfStaticText));
    memory::FillGuest(text, 0x5E, sizeof(SwfStaticText));
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfStaticTextConstructAt, text, 0x19);
  }
  uint32_t Record(int32_t flags, float height, uint32_t colour, float x, float y, std::vector<int32_t> glyphs) {
    const uint32_t r = Alloc(sizeof(SwfTextRecord));
    const uint32_t g = Alloc(12 * uint32_t(glyphs.size()) + 12);
    memory::FillGuest(g, 0x4C, 12 * uint32_t(glyphs.size()) + 12);
    for (size_t k = 0; k < glyphs.size(); ++k) memory::Store32(g + 12 * uint32_t(k), uint32_t(glyphs[k]));
    memory::Ref<SwfTextRecord>(r) = {g, int32_t(glyphs.size()), flags, height, colour, x, y, 0x5E5E5E5E};
    Call<Thiscall, void(uint32_t, uint32_t)>(kSwfStaticTextAddRecordAt, text, r);
    return r;
  }
  SwfStaticText& T() { return memory::Ref<SwfStaticText>(text); }
  uint32_t text = 0;
  std::vector<std::string> calls;
};

TEST_F(SwfStaticTextTest, RecordsTakeTheLastFontHeightAndTurnGlyphsIntoCharacters) {
  EXPECT_EQ(T().base.kind, kSwfStaticText);
  EXPECT_EQ(T().textColorWord, 0x80808080u);
  EXPECT_EQ(T().textMatrix.a, 1.0f);
  EXPECT_EQ(T().records, 0u);
  const uint32_t a = Record(0x88, 12.0f, 0, 0, 0, {33, 0, 46});
  const uint32_t b = Record(0x84, 99.0f, 0, 0, 0, {34});
  const uint32_t c2 = Record(0x88, 21.0f, 0, 0, 0, {35});
  const uint32_t d = Record(0x00, 7.0f, 0, 0, 0, {36});
  EXPECT_EQ(T().records, a);
  EXPECT_EQ(memory::Ref<SwfTextRecord>(a).next, b);
  EXPECT_EQ(memory::Ref<SwfTextRecord>(c2).next, d);
  EXPECT_EQ(memory::Ref<SwfTextRecord>(d).next, 0u);
  EXPECT_EQ(memory::Ref<SwfTextRecord>(b).height, 12.0f);   // from the first record
  EXPECT_EQ(memory::Ref<SwfTextRecord>(d).height, 21.0f);   // from the third
  EXPECT_EQ(memory::Ref<SwfTextRecord>(c2).height, 21.0f);  // its own
  const uint32_t s = Call<Thiscall, uint32_t(uint32_t)>(kSwfStaticTextRecordTextAt, a);
  EXPECT_EQ(memory::ReadGuestCString(s, 16), "A N");
  // A record longer than the shared buffer is cut to it.
  const uint32_t longRecord = Record(0x88, 12.0f, 0, 0, 0, std::vector<int32_t>(400, 33));
  const uint32_t t = Call<Thiscall, uint32_t(uint32_t)>(kSwfStaticTextRecordTextAt, longRecord);
  EXPECT_EQ(memory::ReadGuestCString(t, 1024).size(), kSwfStaticTextBufferBytes - 1);
}

TEST_F(SwfStaticTextTest, EachRecordDrawsAtItsPlaceWithTheLastColourAndItsHeightStep) {
  Record(0x8F, 12.0f, 0xFF204060u, 10.0f, 20.0f, {33});  // style: colour, x, y, font
  Record(0x01, 0.0f, 0, 0, 0, {34});                    // glyphs only: same colour, height 12
  Record(0x8C, 30.0f, 0x80FEFEFEu, 0, 0, {35});         // a new colour; x back to 0, y kept
  const uint32_t matrix = Alloc(sizeof(SwfMatrix));
  memory::Ref<SwfMatrix>(matrix) = {1, 0, 0, 1, 5, 7};
  SwfMaskCount = 2;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(text, kSwfSlotDraw), text, 0xE0,
                                                             matrix, 0);
  const std::vector<std::string> expected = {
      "mask E0", "rs144 1", "reg 4036C=1", "reg 40364=202", "reg 40368=0", "reg 40378=1E00", "rs145 1E00",
      "colour 0 FF204060 1", "style F0A0 5 7F302010 128", "text 30 81 A 1", "queue",
      "style F0A0 5 7F302010 128", "text 10 81 B 1", "queue",
      "colour 0 80FEFEFE 1", "style F0A2 5 407F7F7F 128", "text 10 87 C 1", "queue",
      "rs144 0"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(T().textColorWord, 0x407F7F7Fu);
}

TEST_F(SwfStaticTextTest, TheHeightPicksTheFontStep) {
  const uint32_t matrix = Alloc(sizeof(SwfMatrix));
  memory::Ref<SwfMatrix>(matrix) = {1, 0, 0, 1, 0, 0};
  struct Case {
    float height;
    std::string font;
  } cases[] = {{15.0f, "F0A0"}, {15.5f, "F0A1"}, {18.0f, "F0A1"}, {18.5f, "F0A2"}};
  for (const Case& k : cases) {
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfStaticTextConstructAt, text, 0x19);
    Record(0x88, k.height, 0, 0, 0, {33});
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfStaticTextDrawTextAt, text, matrix, 0);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].substr(0, 10), "style " + k.font) << k.height;
  }
}

TEST_F(SwfStaticTextTest, AClipRectangleOffTheScreenHidesTheTextAndOnScreenItClips) {
  Record(0x88, 12.0f, 0, 0, 0, {33});
  const uint32_t matrix = Alloc(sizeof(SwfMatrix));
  memory::Ref<SwfMatrix>(matrix) = {1, 0, 0, 1, 0, 0};
  T().base.hasClipRect = 1;
  for (int i = 0; i < 4; ++i) T().base.clipRect[i] = 10.0f * float(i + 1);
  T().base.clipRect[1] = 700.0f;  // 1400 pixels: beyond the 1280 of the screen
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfStaticTextDrawTextAt, text, matrix, 0);
  EXPECT_TRUE(calls.empty());
  T().base.clipRect[1] = 20.0f;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfStaticTextDrawTextAt, text, matrix, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"style F0A0 5 80808080 128", "clip 20 90 40 120", "text 0 0 A 1", "queue"}));
}

TEST_F(SwfStaticTextTest, DeletingFreesGlyphTablesAndRecords) {
  const uint32_t a = Record(0x88, 12.0f, 0, 0, 0, {33});
  const uint32_t glyphs = memory::Ref<SwfTextRecord>(a).glyphs;
  freed.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SwfCharacterSlotAddress(text, kSwfSlotDelete), text, 1);
  EXPECT_EQ(freed, (std::vector<uint32_t>{glyphs, a, text}));
  EXPECT_EQ(T().records, 0u);
}

}  // namespace
}  // namespace frontend
