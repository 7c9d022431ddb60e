#include "title/frontend/swf_definition_records.h"

#include <string>
#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_bitmap.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_static_text.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/swf_testing.h"
#include "title/frontend/swf_values.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using swf_testing::SwfWriter;

std::string DefNum(float v) {
  char b[32];
  snprintf(b, sizeof b, "%g", double(v));
  return b;
}

class SwfDefinitionRecordsTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfEditTextConstructAt, [this](uint32_t self, uint16_t id) {
      calls.push_back("field " + std::to_string(id));
      memory::Ref<SwfEditText>(self).base.kind = kSwfEditText;
      return self;
    });
    Fake<Thiscall, void(uint32_t, float, float, float, float)>(kSwfEditTextSetBoundsAt,
                                                               [this](uint32_t, float a, float b, float c2, float d) {
                                                                 calls.push_back("bounds " + DefNum(a) + " " + DefNum(b) + " " +
                                                                                 DefNum(c2) + " " + DefNum(d));
                                                               });
    Fake<Thiscall, void(uint32_t, uint16_t)>(kSwfEditTextSetFontHeightAt,
                                             [this](uint32_t, uint16_t h) { calls.push_back("height " + std::to_string(h)); });
    Fake<Thiscall, void(uint32_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSwfEditTextSetLayoutAt, [this](uint32_t, uint8_t a, uint32_t l, uint32_t r, uint32_t i, uint32_t g) {
          calls.push_back("layout " + std::to_string(a) + " " + std::to_string(l) + " " + std::to_string(r) + " " +
                          std::to_string(i) + " " + std::to_string(g));
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetVariableNameAt,
                                             [this](uint32_t, uint32_t n) { calls.push_back("name " + Text(n)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt,
                                             [this](uint32_t, uint32_t t) { calls.push_back("initial " + Text(t)); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(
        kSwfSetVariableAt, [this](uint32_t tl, uint32_t n, uint32_t v, uint8_t u) {
          calls.push_back("variable " + std::to_string(tl == timeline) + " " + Text(n) + "=" +
                          (v == kSwfDefaultText ? std::string("<default>") : Text(v)) + " " + std::to_string(u));
        });
    Fake<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfBitmapConstructAt, [this](uint32_t self, uint16_t id) {
      calls.push_back("bitmap " + std::to_string(id));
      return self;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfBitmapSetTextureAt, [this](uint32_t, uint32_t r, uint32_t n) {
      calls.push_back("texture +" + std::to_string(r - data) + " " + std::to_string(n));
    });
  }
  uint32_t Movie(const SwfWriter& w) {
    const uint32_t movie = Reader(w.bytes());
    SwfMovie& m = memory::Ref<SwfMovie>(movie);
    m.currentTimeline = timeline;
    m.tagEnd = uint32_t(w.bytes().size());
    data = m.data;
    return movie;
  }
  uint32_t timeline = 0x7100;
  uint32_t data = 0;
  std::vector<std::string> calls;
};

TEST_F(SwfDefinitionRecordsTest, AnEditTextReadsItsOptionalPartsInOrder) {
  SwfWriter w;
  w.U16(9).Bits(5, 5).Bits(5, 2).Bits(5, 4).Bits(5, 1).Bits(5, 3).Align();  // bounds 0.1 0.2 0.05 0.15
  w.U16(0x2087).U16(3).U16(420).U8(1).U8(2).U8(3).U8(0x80).U16(12);
  w.U8(2).U16(4).U16(5).U16(6).U16(7).Text("score").Text("0120");
  SwfLoader::inSprite = 1;
  SwfLoader::spriteFramesLoaded = 6;
  SwfLoader::rootFramesLoaded = 2;
  const uint32_t movie = Movie(w);
  Call<Cdecl, void(uint32_t)>(kSwfDefineEditTextAt, movie);
  const std::vector<std::string> expected = {"field 9", "bounds 0.1 0.2 0.05 0.15", "height 420", "layout 2 4 5 6 7",
                                             "name score", "variable 1 score=<default> 0", "initial 0120",
                                             "variable 1 score=0120 0"};
  EXPECT_EQ(calls, expected);
  const uint32_t field = memory::Ref<SwfMovie>(movie).definingCharacter;
  ASSERT_NE(field, 0u);
  const SwfEditText& f = memory::Ref<SwfEditText>(field);
  EXPECT_EQ(f.flags, 0x2087u);
  EXPECT_EQ(f.textColor, 0x80010203u);
  EXPECT_EQ(f.currentColor, 0x80010203u);
  EXPECT_EQ(f.reserved, 12);
  EXPECT_EQ(f.base.definedAtFrame, 6);
  EXPECT_EQ(memory::Ref<SwfCharacterNode>(memory::Ref<SwfMovie>(movie).characters).character, field);
}

TEST_F(SwfDefinitionRecordsTest, AnEditTextWithNoFlagsReadsOnlyItsNameAndAnEmptyNameBindsNothing) {
  for (const char* name : {"hp", ""}) {
    calls.clear();
    SwfWriter w;
    w.U16(4).Bits(5, 0).Align().U16(0).Text(name).U8(0x55);
    const uint32_t movie = Movie(w);
    Call<Cdecl, void(uint32_t)>(kSwfDefineEditTextAt, movie);
    std::vector<std::string> expected = {"field 4", "bounds 0 0 0 0"};
    if (*name) expected.insert(expected.end(), {"name hp", "variable 1 hp=<default> 0"});
    EXPECT_EQ(calls, expected) << name;
    EXPECT_EQ(memory::Ref<SwfEditText>(memory::Ref<SwfMovie>(movie).definingCharacter).base.definedAtFrame, 0);
  }
  failA = 1;  // no memory for the field: the record is skipped
  calls.clear();
  SwfWriter w;
  w.U16(4).Bits(5, 0).Align().U16(0).Text("hp");
  Call<Cdecl, void(uint32_t)>(kSwfDefineEditTextAt, Movie(w));
  EXPECT_TRUE(calls.empty());
}

TEST_F(SwfDefinitionRecordsTest, ABitmapSkipsItsNameAndPreparesTheRestInPlace) {
  SwfWriter w;
  w.U16(0x21).U8(5).Text("logo").U32(0xABCD).U32(0x1234);  // a name of 5 bytes, then 8 bytes of texture
  const uint32_t movie = Movie(w);
  Call<Cdecl, void(uint32_t)>(kSwfDefineBitmapAt, movie);
  EXPECT_EQ(calls, (std::vector<std::string>{"bitmap 33", "texture +8 8"}));
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).position, 16u);
  EXPECT_NE(memory::Ref<SwfMovie>(movie).characters, 0u);

  // A name longer than the record makes nothing and ends at the record's end.
  calls.clear();
  SwfWriter s;
  s.U16(0x22).U8(40).U8(1).U8(2);
  const uint32_t shortMovie = Movie(s);
  Call<Cdecl, void(uint32_t)>(kSwfDefineBitmapAt, shortMovie);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Ref<SwfMovie>(shortMovie).characters, 0u);
  EXPECT_EQ(memory::Ref<SwfMovie>(shortMovie).position, 5u);
}

TEST_F(SwfDefinitionRecordsTest, StaticTextRecordsReadTheirStylesAndGlyphsInOrder) {
  PlantF32(kSwfUnit.kAddress, 1.0f);
  SwfWriter w;
  w.U16(0x44).Bits(5, 0).Align();                                   // bounds
  w.Bits(1, 1).Bits(5, 19).Bits(19, 0x20000).Bits(19, 0x10000).Bits(1, 0).Bits(5, 0).Align();  // scale 2, 1
  w.U8(6).U8(5);                                                    // glyph and advance bits
  // A style record with every part: font 9, colour, x -20, y 40, height 300, two glyphs.
  w.U8(0x8F).U16(9).U8(0x10).U8(0x20).U8(0x30).U8(0x40).U16(0xFFEC).U16(40).U16(300).U8(2);
  w.Bits(6, 33).Bits(5, 8).Bits(6, 0).Bits(5, 0x1F).Align();
  // A glyph-only record of three glyphs.
  w.U8(0x03).Bits(6, 1).Bits(5, 2).Bits(6, 2).Bits(5, 2).Bits(6, 3).Bits(5, 2).Align();
  w.U8(0);
  const uint32_t movie = Movie(w);
  Call<Cdecl, void(uint32_t, uint8_t)>(kSwfDefineTextAt, movie, 1);
  const uint32_t text = memory::Ref<SwfMovie>(movie).definingCharacter;
  ASSERT_NE(text, 0u);
  const SwfStaticText& t = memory::Ref<SwfStaticText>(text);
  EXPECT_EQ(t.base.kind, kSwfStaticText);
  EXPECT_EQ(t.base.id, 0x44);
  EXPECT_EQ(t.textMatrix.a, 2.0f);
  EXPECT_EQ(t.textMatrix.d, 1.0f);
  const uint32_t first = t.records;
  ASSERT_NE(first, 0u);
  const SwfTextRecord a = memory::Ref<SwfTextRecord>(first);
  EXPECT_EQ(a.flags, 0x8F);
  EXPECT_EQ(a.color, 0x40102030u);
  EXPECT_EQ(a.xOffset, -1.0f);
  EXPECT_EQ(a.yOffset, 2.0f);
  EXPECT_EQ(a.height, 15.0f);
  ASSERT_EQ(a.glyphCount, 2);
  EXPECT_EQ(memory::Load32(a.glyphs), 33u);
  EXPECT_EQ(memory::Load<float>(a.glyphs + 4), 0.4f);
  EXPECT_EQ(memory::Load32(a.glyphs + 8), 33u);  // the character slot, from the text's AddRecord
  EXPECT_EQ(memory::Load<float>(a.glyphs + 16), -0.05f);
  ASSERT_NE(a.next, 0u);
  const SwfTextRecord b = memory::Ref<SwfTextRecord>(a.next);
  EXPECT_EQ(b.flags, 0);
  EXPECT_EQ(b.glyphCount, 3);
  EXPECT_EQ(b.color, 0xFF000000u);
  EXPECT_EQ(b.height, 15.0f);  // the last font height
  EXPECT_EQ(memory::Load32(b.glyphs + 24), 3u);
  EXPECT_EQ(b.next, 0u);

  // A text whose first record byte is 0 has no records.
  SwfWriter e;
  e.U16(0x45).Bits(5, 0).Align().Bits(1, 0).Bits(1, 0).Bits(5, 0).Align().U8(6).U8(5).U8(0);
  const uint32_t empty = Movie(e);
  Call<Cdecl, void(uint32_t, uint8_t)>(kSwfDefineTextAt, empty, 0);
  EXPECT_EQ(memory::Ref<SwfStaticText>(memory::Ref<SwfMovie>(empty).definingCharacter).records, 0u);
}

}  // namespace
}  // namespace frontend
