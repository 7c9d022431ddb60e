/*
 * Runs hand-written definition records through the definition routines and checks what they build
 * in guest memory. A test packs the bytes with SwfWriter, Movie gives them a movie with its end
 * and timeline set, and the routine is called at its address. For edit texts and bitmaps the
 * constructors and setters are replaced by fakes that log into calls, so order and arguments are
 * compared as strings. Static texts and buttons are read back from the structs the routines leave
 * behind, found through definingCharacter or the head of the character list, where the newest
 * character sits.
 */
#include "title/frontend/swf_definition_records.h"

#include <string>
#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_bitmap.h"
#include "title/frontend/swf_button.h"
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

// Six significant digits hide the float's error, so 0.1f logs as "0.1" and the expected strings
// can be written by hand.
std::string DefNum(float v) {
  char b[32];
  snprintf(b, sizeof b, "%g", double(v));
  return b;
}

// The fakes and the test bodies share calls, timeline and data. A test that compares the log for
// more than one record clears calls before the next one.
class SwfDefinitionRecordsTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfEditTextConstructAt, [this](uint32_t self, uint16_t id) {
      calls.push_back("field " + std::to_string(id));
      // The fake sets the kind but not the id, so the id can be checked only through the log.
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
    // The text is read while the call runs, so the log stays right even if the caller's buffer is
    // reused or freed afterwards.
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetVariableNameAt,
                                             [this](uint32_t, uint32_t n) { calls.push_back("name " + Text(n)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSwfEditTextSetInitialTextAt,
                                             [this](uint32_t, uint32_t t) { calls.push_back("initial " + Text(t)); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(
        kSwfSetVariableAt, [this](uint32_t tl, uint32_t n, uint32_t v, uint8_t u) {
          // Logs 1 when the variable goes to the movie's own timeline and 0 otherwise. The default
          // text is recognised by its address, which keeps it apart from a text of the same
          // content read from the record.
          calls.push_back("variable " + std::to_string(tl == timeline) + " " + Text(n) + "=" +
                          (v == kSwfDefaultText ? std::string("<default>") : Text(v)) + " " + std::to_string(u));
        });
    Fake<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfBitmapConstructAt, [this](uint32_t self, uint16_t id) {
      calls.push_back("bitmap " + std::to_string(id));
      return self;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfBitmapSetTextureAt, [this](uint32_t, uint32_t r, uint32_t n) {
      // Logged as an offset from the movie's data, so the expected string doesn't depend on where
      // the bytes were placed.
      calls.push_back("texture +" + std::to_string(r - data) + " " + std::to_string(n));
    });
  }
  // Must run before the record's routine: it sets the record's end, and also the data address that
  // the texture fake subtracts.
  uint32_t Movie(const SwfWriter& w) {
    const uint32_t movie = Reader(w.bytes());
    SwfMovie& m = memory::Ref<SwfMovie>(movie);
    m.currentTimeline = timeline;
    // The end is an offset from the start of the data, like position, so the whole written buffer
    // counts as one record.
    m.tagEnd = uint32_t(w.bytes().size());
    data = m.data;
    return movie;
  }
  uint32_t timeline = 0x7100;
  uint32_t data = 0;
  std::vector<std::string> calls;
};

// Every optional part that is logged here is switched on by the flags word 0x2087. The log proves
// the reading order, since a part read too early would shift all the values behind it.
TEST_F(SwfDefinitionRecordsTest, AnEditTextReadsItsOptionalPartsInOrder) {
  SwfWriter w;
  // Five bits hold each bound, counted in twentieths of a unit: 2 x 0.05 = 0.1 and 4 x 0.05 = 0.2.
  w.U16(9).Bits(5, 5).Bits(5, 2).Bits(5, 4).Bits(5, 1).Bits(5, 3).Align();  // bounds 0.1 0.2 0.05 0.15
  // After the flags come the font id, the height 420, four colour bytes with alpha last, and the
  // 12 that ends up in reserved.
  w.U16(0x2087).U16(3).U16(420).U8(1).U8(2).U8(3).U8(0x80).U16(12);
  w.U8(2).U16(4).U16(5).U16(6).U16(7).Text("score").Text("0120");
  // The two frame counts differ on purpose: inside a sprite definedAtFrame must be the sprite's 6,
  // not the root's 2.
  SwfLoader::inSprite = 1;
  SwfLoader::spriteFramesLoaded = 6;
  SwfLoader::rootFramesLoaded = 2;
  const uint32_t movie = Movie(w);
  Call<Cdecl, void(uint32_t)>(kSwfDefineEditTextAt, movie);
  // The variable is bound twice. It gets the default text as soon as the name is known, then the
  // initial text once that has been read, so the later value wins.
  const std::vector<std::string> expected = {"field 9", "bounds 0.1 0.2 0.05 0.15", "height 420", "layout 2 4 5 6 7",
                                             "name score", "variable 1 score=<default> 0", "initial 0120",
                                             "variable 1 score=0120 0"};
  EXPECT_EQ(calls, expected);
  const uint32_t field = memory::Ref<SwfMovie>(movie).definingCharacter;
  ASSERT_NE(field, 0u);
  const SwfEditText& f = memory::Ref<SwfEditText>(field);
  EXPECT_EQ(f.flags, 0x2087u);
  // The file's bytes 01 02 03 80 are red, green, blue and alpha; the field keeps alpha in the top
  // byte.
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
    // The byte 0x55 after the name belongs to no part that flags 0 asks for, so it must not show
    // up in the log as an initial text.
    w.U16(4).Bits(5, 0).Align().U16(0).Text(name).U8(0x55);
    const uint32_t movie = Movie(w);
    Call<Cdecl, void(uint32_t)>(kSwfDefineEditTextAt, movie);
    std::vector<std::string> expected = {"field 4", "bounds 0 0 0 0"};
    // The empty name leaves neither a name call nor a variable call in the log.
    if (*name) expected.insert(expected.end(), {"name hp", "variable 1 hp=<default> 0"});
    EXPECT_EQ(calls, expected) << name;
    EXPECT_EQ(memory::Ref<SwfEditText>(memory::Ref<SwfMovie>(movie).definingCharacter).base.definedAtFrame, 0);
  }
  // failA counts allocations up to the one that fails, so 1 hits the field itself and not even its
  // constructor is called.
  failA = 1;  // no memory for the field: the record is skipped
  calls.clear();
  SwfWriter w;
  w.U16(4).Bits(5, 0).Align().U16(0).Text("hp");
  Call<Cdecl, void(uint32_t)>(kSwfDefineEditTextAt, Movie(w));
  EXPECT_TRUE(calls.empty());
}

TEST_F(SwfDefinitionRecordsTest, ABitmapSkipsItsNameAndPreparesTheRestInPlace) {
  SwfWriter w;
  // The id takes 2 bytes, the length 1 and the name 5 with its terminator, so the texture starts
  // at offset 8 and its 8 bytes end at 16.
  w.U16(0x21).U8(5).Text("logo").U32(0xABCD).U32(0x1234);  // a name of 5 bytes, then 8 bytes of texture
  const uint32_t movie = Movie(w);
  Call<Cdecl, void(uint32_t)>(kSwfDefineBitmapAt, movie);
  EXPECT_EQ(calls, (std::vector<std::string>{"bitmap 33", "texture +8 8"}));
  // The position must land on the record's end, although the texture was handed over in place and
  // not read byte by byte.
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).position, 16u);
  EXPECT_NE(memory::Ref<SwfMovie>(movie).characters, 0u);

  // A name longer than the record makes nothing and ends at the record's end.
  calls.clear();
  SwfWriter s;
  // The name claims 40 bytes but only 2 follow. The position has to stop at 5, the record's
  // length, and not run on to 43.
  s.U16(0x22).U8(40).U8(1).U8(2);
  const uint32_t shortMovie = Movie(s);
  Call<Cdecl, void(uint32_t)>(kSwfDefineBitmapAt, shortMovie);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Ref<SwfMovie>(shortMovie).characters, 0u);
  EXPECT_EQ(memory::Ref<SwfMovie>(shortMovie).position, 5u);
}

TEST_F(SwfDefinitionRecordsTest, StaticTextRecordsReadTheirStylesAndGlyphsInOrder) {
  // With the unit at 1, the offsets, advances and translations below come out as plain twentieths.
  PlantF32(kSwfUnit.kAddress, 1.0f);
  SwfWriter w;
  w.U16(0x44).Bits(5, 0).Align();                                   // bounds
  // Scale terms are 16.16 fixed point, so 0x20000 is 2.0. They need 19 signed bits here: in 18
  // bits the top bit of 0x20000 would be read as a sign.
  w.Bits(1, 1).Bits(5, 19).Bits(19, 0x20000).Bits(19, 0x10000).Bits(1, 0).Bits(5, 0).Align();  // scale 2, 1
  w.U8(6).U8(5);                                                    // glyph and advance bits
  // A style record with every part: font 9, colour, x -20, y 40, height 300, two glyphs.
  w.U8(0x8F).U16(9).U8(0x10).U8(0x20).U8(0x30).U8(0x40).U16(0xFFEC).U16(40).U16(300).U8(2);
  // Each glyph is a 6-bit index and a signed 5-bit advance. The advance 8 gives 0.4, and 0x1F is
  // -1, which gives -0.05.
  w.Bits(6, 33).Bits(5, 8).Bits(6, 0).Bits(5, 0x1F).Align();
  // A glyph-only record of three glyphs.
  w.U8(0x03).Bits(6, 1).Bits(5, 2).Bits(6, 2).Bits(5, 2).Bits(6, 3).Bits(5, 2).Align();
  // A zero byte where a record would start ends the list.
  w.U8(0);
  const uint32_t movie = Movie(w);
  // The 1 is withAlpha, which makes the style's colour four bytes long; with three, every value
  // after the colour would shift by a byte.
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
  // The y offset 40 is 40 x 0.05 = 2, the x offset 0xFFEC is -20 and so -1, and the height 300
  // becomes 15.
  EXPECT_EQ(a.yOffset, 2.0f);
  EXPECT_EQ(a.height, 15.0f);
  ASSERT_EQ(a.glyphCount, 2);
  EXPECT_EQ(memory::Load32(a.glyphs), 33u);
  EXPECT_EQ(memory::Load<float>(a.glyphs + 4), 0.4f);
  EXPECT_EQ(memory::Load32(a.glyphs + 8), 33u);  // the character slot, from the text's AddRecord
  // A glyph entry is 12 bytes: index, advance, character slot. Offset 16 is therefore the second
  // glyph's advance.
  EXPECT_EQ(memory::Load<float>(a.glyphs + 16), -0.05f);
  ASSERT_NE(a.next, 0u);
  const SwfTextRecord b = memory::Ref<SwfTextRecord>(a.next);
  EXPECT_EQ(b.flags, 0);
  EXPECT_EQ(b.glyphCount, 3);
  // The colour isn't carried over from the styled record: a glyph-only record gets opaque black.
  // The height below is carried over.
  EXPECT_EQ(b.color, 0xFF000000u);
  EXPECT_EQ(b.height, 15.0f);  // the last font height
  // Offset 24 is the third entry's index, which shows that glyphs after the second are stored too.
  EXPECT_EQ(memory::Load32(b.glyphs + 24), 3u);
  EXPECT_EQ(b.next, 0u);

  // A text whose first record byte is 0 has no records.
  SwfWriter e;
  e.U16(0x45).Bits(5, 0).Align().Bits(1, 0).Bits(1, 0).Bits(5, 0).Align().U8(6).U8(5).U8(0);
  const uint32_t empty = Movie(e);
  Call<Cdecl, void(uint32_t, uint8_t)>(kSwfDefineTextAt, empty, 0);
  EXPECT_EQ(memory::Ref<SwfStaticText>(memory::Ref<SwfMovie>(empty).definingCharacter).records, 0u);
}

// A character of the given kind and id at the head of the movie's character list.
uint32_t DefPlantCharacter(swf_testing::SwfTest& t, uint32_t movie, int32_t kind, uint16_t id) {
  // Only the common character part is filled in, because kind and id are what the tests look
  // characters up by.
  const uint32_t ch = t.Alloc(sizeof(SwfCharacter));
  memory::Ref<SwfCharacter>(ch).kind = kind;
  memory::Ref<SwfCharacter>(ch).id = id;
  const uint32_t node = t.Alloc(sizeof(SwfCharacterNode));
  // The old head becomes the new node's next before the movie points at the node, so characters
  // planted earlier stay reachable.
  memory::Ref<SwfCharacterNode>(node) = {ch, memory::Ref<SwfMovie>(movie).characters};
  memory::Ref<SwfMovie>(movie).characters = node;
  return ch;
}

// The codes of an action list.
std::vector<int32_t> DefActionCodes(uint32_t first) {
  // A list that starts at 0 gives an empty vector, and the order is the order in which the actions
  // would be met.
  std::vector<int32_t> out;
  for (uint32_t a = first; a != 0; a = memory::Ref<SwfAction>(a).next) out.push_back(memory::Ref<SwfAction>(a).code);
  return out;
}

// A matrix of the file that only translates, by (x, y) twips in 8 bits each.
SwfWriter& DefTranslate(SwfWriter& w, int32_t x, int32_t y) {
  // No scale and no rotation, then a width of 8 bits. The values are signed, so x and y must lie
  // in -128 to 127; 20 twips read back as 1.
  return w.Bits(1, 0).Bits(1, 0).Bits(5, 8).Bits(8, uint32_t(x) & 0xFF).Bits(8, uint32_t(y) & 0xFF).Align();
}

// A colour transform of the file with multipliers only, 10 bits each.
SwfWriter& DefMultiply(SwfWriter& w, std::vector<uint32_t> terms) {
  // The two leading bits say that there are no added terms but that there are multipliers. Ten
  // signed bits are needed for 256, since nine would end at 255. The caller passes three terms or
  // four, depending on whether the reader expects alpha.
  w.Bits(1, 0).Bits(1, 1).Bits(4, 10);
  for (uint32_t v : terms) w.Bits(10, v);
  return w.Align();
}

TEST_F(SwfDefinitionRecordsTest, AButtonReadsItsRecordsInOrderThenItsPlainActions) {
  PlantF32(kSwfUnit.kAddress, 1.0f);
  SwfWriter w;
  w.U16(0x31);
  w.U8(0x05).U16(7).U16(3);
  DefTranslate(w, 20, 40);
  // Id 99 is planted nowhere. The record must be kept with a null character, since dropping it
  // would lose its depth and state flags.
  w.U8(0x08).U16(99).U16(4);
  DefTranslate(w, 0, 0);
  w.U8(0);
  w.U8(0x07).U8(0x06).U8(0);  // Stop, Play, end
  const uint32_t movie = Movie(w);
  const uint32_t child = DefPlantCharacter(*this, movie, kSwfShape, 7);
  // A marker value: a button definition has to leave definingCharacter alone, so the button is
  // taken from the list head instead.
  memory::Ref<SwfMovie>(movie).definingCharacter = 0xDEF0;
  Call<Cdecl, void(uint32_t)>(kSwfDefineButtonAt, movie);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).position, uint32_t(w.bytes().size()));
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).definingCharacter, 0xDEF0u);
  const uint32_t button = memory::Ref<SwfCharacterNode>(memory::Ref<SwfMovie>(movie).characters).character;
  const SwfButton& b = memory::Ref<SwfButton>(button);
  EXPECT_EQ(b.base.kind, kSwfButton);
  EXPECT_EQ(b.base.id, 0x31);
  EXPECT_EQ(b.interactive, 1);
  ASSERT_NE(b.records, 0u);
  const SwfButtonRecord r1 = memory::Ref<SwfButtonRecord>(b.records);
  EXPECT_EQ(r1.stateFlags, 0x05u);
  EXPECT_EQ(r1.character, child);
  EXPECT_EQ(r1.depth, 3);
  EXPECT_EQ(r1.matrix.a, 1.0f);
  EXPECT_EQ(r1.matrix.tx, 1.0f);
  EXPECT_EQ(r1.matrix.ty, 2.0f);
  EXPECT_EQ(r1.colorTransform, 0u);
  ASSERT_NE(r1.next, 0u);
  const SwfButtonRecord r2 = memory::Ref<SwfButtonRecord>(r1.next);
  EXPECT_EQ(r2.stateFlags, 0x08u);
  EXPECT_EQ(r2.character, 0u);  // id 99 names nothing
  EXPECT_EQ(r2.depth, 4);
  EXPECT_EQ(r2.next, 0u);
  // This form has no conditions, so its actions stay in pendingActions in file order.
  EXPECT_EQ(DefActionCodes(b.pendingActions), (std::vector<int32_t>{0x07, 0x06}));
  EXPECT_EQ(b.conditions, 0u);
}

TEST_F(SwfDefinitionRecordsTest, ASecondFormButtonReadsTransformsAndConditionsInSequence) {
  PlantF32(kSwfUnit.kAddress, 1.0f);
  const float scale = kSwfColorTransformScale();
  SwfWriter w;
  // The conditions start 17 bytes after the offset field, not 9, so the expectations below hold
  // only if the reader carries on from where the records ended and uses the offset as a yes or no.
  w.U16(0x32).U8(0x01).U16(9);  // flags, action offset
  w.U8(0x02).U16(7).U16(1);
  DefTranslate(w, 0, 0);
  DefMultiply(w, {256, 128, 64, 32});
  w.U8(0);
  // A size other than 0 says another condition follows; the next block's 0 makes it the last.
  w.U16(6).U16(0x0008).U8(0x07).U8(0);  // more follows
  w.U16(0).U16(0x1E00).U8(0x06).U8(0x07).U8(0);
  w.U8(0xEE);  // not the button's
  const uint32_t movie = Movie(w);
  DefPlantCharacter(*this, movie, kSwfShape, 7);
  Call<Cdecl, void(uint32_t)>(kSwfDefineButton2At, movie);
  // The position stops before the 0xEE, so reading ends with the last action list and not at the
  // record's end.
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).position, uint32_t(w.bytes().size()) - 1);
  const uint32_t button = memory::Ref<SwfCharacterNode>(memory::Ref<SwfMovie>(movie).characters).character;
  const SwfButton& b = memory::Ref<SwfButton>(button);
  EXPECT_EQ(b.base.kind, kSwfButton);
  const SwfButtonRecord r = memory::Ref<SwfButtonRecord>(b.records);
  ASSERT_NE(r.colorTransform, 0u);
  const SwfColorTransform& t = memory::Ref<SwfColorTransform>(r.colorTransform);
  EXPECT_EQ(t.mulRed, 256 * scale);
  EXPECT_EQ(t.mulGreen, 128 * scale);
  EXPECT_EQ(t.mulBlue, 64 * scale);
  EXPECT_EQ(t.mulAlpha, 32 * scale);
  EXPECT_EQ(t.addRed, 0.0f);
  // Condition records newest first, each with its own actions.
  ASSERT_NE(b.conditions, 0u);
  const SwfButtonCondition c1 = memory::Ref<SwfButtonCondition>(b.conditions);
  // New conditions go to the front, so the one read last, 0x1E00, is met first.
  EXPECT_EQ(c1.condition, 0x1E00u);
  EXPECT_EQ(DefActionCodes(c1.actions), (std::vector<int32_t>{0x06, 0x07}));
  ASSERT_NE(c1.next, 0u);
  const SwfButtonCondition c2 = memory::Ref<SwfButtonCondition>(c1.next);
  EXPECT_EQ(c2.condition, 0x0008u);
  EXPECT_EQ(DefActionCodes(c2.actions), (std::vector<int32_t>{0x07}));
  EXPECT_EQ(c2.next, 0u);
  // The actions were handed to their conditions; any left here would be counted twice.
  EXPECT_EQ(b.pendingActions, 0u);

  // An action offset of 0: records only, nothing after them is read.
  SwfWriter z;
  z.U16(0x33).U8(0).U16(0).U8(0x01).U16(7).U16(1);
  DefTranslate(z, 0, 0);
  DefMultiply(z, {256, 256, 256, 256});
  z.U8(0).U16(0).U16(0x0008).U8(0x07).U8(0);
  const uint32_t plain = Movie(z);
  Call<Cdecl, void(uint32_t)>(kSwfDefineButton2At, plain);
  const uint32_t second = memory::Ref<SwfCharacterNode>(memory::Ref<SwfMovie>(plain).characters).character;
  EXPECT_EQ(memory::Ref<SwfButton>(second).conditions, 0u);
  EXPECT_EQ(memory::Ref<SwfButton>(second).pendingActions, 0u);
  // The six bytes left over are the condition block: size 2, condition 2, one action and its end.
  EXPECT_EQ(memory::Ref<SwfMovie>(plain).position, uint32_t(z.bytes().size()) - 6);
}

TEST_F(SwfDefinitionRecordsTest, AButtonTransformRecordGivesEachRecordItsTransformByPosition) {
  PlantF32(kSwfUnit.kAddress, 1.0f);
  const float scale = kSwfColorTransformScale();
  SwfWriter w;
  w.U16(0x34);
  // Three terms without alpha. For k = 2 they are 32, 64 and 128, so a transform given to the
  // wrong record shows up as a wrong value.
  for (uint32_t k = 1; k <= 3; ++k) DefMultiply(w, {k * 16, k * 32, k * 64});
  const uint32_t movie = Movie(w);
  const uint32_t button = DefPlantCharacter(*this, movie, kSwfButton, 0x34);
  std::vector<uint32_t> records;
  for (int k = 0; k < 3; ++k) {
    const uint32_t r = Alloc(sizeof(SwfButtonRecord));
    // Marker values that tell an untouched record from one that got a new transform.
    memory::Ref<SwfButtonRecord>(r).colorTransform = 0xBAD0 + uint32_t(k);
    if (!records.empty()) memory::Ref<SwfButtonRecord>(records.back()).next = r;
    records.push_back(r);
  }
  memory::Ref<SwfButton>(button).records = records[0];
  Call<Cdecl, void(uint32_t)>(kSwfDefineButtonCxformAt, movie);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).position, uint32_t(w.bytes().size()));
  for (uint32_t k = 1; k <= 3; ++k) {
    const uint32_t at = memory::Ref<SwfButtonRecord>(records[k - 1]).colorTransform;
    ASSERT_TRUE(at < 0xBAD0u || at > 0xBAD2u) << at;
    const SwfColorTransform& t = memory::Ref<SwfColorTransform>(at);
    EXPECT_EQ(t.mulRed, float(k * 16) * scale);
    EXPECT_EQ(t.mulGreen, float(k * 32) * scale);
    EXPECT_EQ(t.mulBlue, float(k * 64) * scale);
    // Alpha isn't in this record, so it must be 1 and leave opacity unchanged.
    EXPECT_EQ(t.mulAlpha, 1.0f);
  }

  // An id that names no button skips the record.
  for (const int32_t kind : {-1, int32_t(kSwfShape)}) {
    // Covers both an id that isn't there and an id that names a shape. Position 2 shows that only
    // the id was read.
    SwfWriter s;
    s.U16(0x35);
    DefMultiply(s, {1, 2, 3});
    const uint32_t other = Movie(s);
    if (kind >= 0) DefPlantCharacter(*this, other, kind, 0x35);
    Call<Cdecl, void(uint32_t)>(kSwfDefineButtonCxformAt, other);
    EXPECT_EQ(memory::Ref<SwfMovie>(other).position, 2u);
  }
}

TEST_F(SwfDefinitionRecordsTest, AButtonThatCannotBeMadeIsSkippedAndAFailedRecordEndsTheList) {
  SwfWriter w;
  w.U16(0x36).U8(0x01).U16(7).U16(1);
  DefTranslate(w, 0, 0);
  w.U8(0);
  const uint32_t movie = Movie(w);
  // The button's own allocation fails, so nothing may be added to the character list.
  failA = 1;
  Call<Cdecl, void(uint32_t)>(kSwfDefineButtonAt, movie);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).characters, 0u);

  const uint32_t again = Movie(w);
  failA = 2;  // the button is made, its first record is not
  Call<Cdecl, void(uint32_t)>(kSwfDefineButtonAt, again);
  const uint32_t button = memory::Ref<SwfCharacterNode>(memory::Ref<SwfMovie>(again).characters).character;
  // The button stays in the list with no records, so a failed record costs the list but not the
  // character.
  EXPECT_EQ(memory::Ref<SwfButton>(button).records, 0u);
}

}  // namespace
}  // namespace frontend
