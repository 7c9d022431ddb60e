#include "title/frontend/swf_shape_records.h"

#include <string>
#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_morph_shape.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_shape.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/swf_testing.h"
#include "title/script/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using swf_testing::SwfTestEntry;
using swf_testing::SwfWriter;

uint32_t Signed(int32_t v, uint32_t bits) { return uint32_t(v) & ((1u << bits) - 1); }

class SwfShapeRecordsTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    Fake<Cdecl, float(float)>(script::kScreenWidthScaledAt, [](float v) { return v; });
    Fake<Cdecl, float(float)>(0x68CB4, [](float v) { return v; });
    // A character whose building slots record what they are given.
    const uint32_t table = Alloc(4 * kSwfSlotCount);
    for (uint32_t s = 0; s < kSwfSlotCount; ++s) memory::Store32(table + 4 * s, SwfTestEntry(s));
    recorder = Alloc(sizeof(SwfShape));
    PlantU32(recorder, table);
    Fake<Thiscall, void(uint32_t)>(SwfTestEntry(1), [this](uint32_t o) {
      EXPECT_EQ(o, recorder);
      calls.push_back("part");
    });
    for (uint32_t s : {2u, 3u, 4u, 5u})
      Fake<Thiscall, void(uint32_t, float, float)>(SwfTestEntry(s), [this, s](uint32_t, float x, float y) {
        calls.push_back(std::to_string(s) + "(" + Num(x) + "," + Num(y) + ")");
      });
    for (uint32_t s : {7u, 8u, 9u, 10u, 11u})
      Fake<Thiscall, void(uint32_t, int32_t)>(SwfTestEntry(s), [this, s](uint32_t, int32_t v) {
        calls.push_back(std::to_string(s) + "(" + std::to_string(v) + ")");
      });
    Fake<Thiscall, void(uint32_t, uint32_t)>(SwfTestEntry(12), [this](uint32_t, uint32_t colour) {
      calls.push_back("colour " + Hex(colour));
    });
    Fake<Thiscall, void(uint32_t, int32_t, int32_t, uint32_t)>(
        SwfTestEntry(13), [this](uint32_t, int32_t i, int32_t w, uint32_t colour) {
          calls.push_back("line " + std::to_string(i) + " " + std::to_string(w) + " " + Hex(colour));
        });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SwfTestEntry(14), [this](uint32_t, uint32_t bitmap, uint32_t m) {
      const SwfMatrix& mm = memory::Ref<SwfMatrix>(m);
      calls.push_back("bitmap " + Hex(bitmap) + " " + Num(mm.a) + " " + Num(mm.d) + " " + Num(mm.tx));
    });
    Fake<Thiscall, void(uint32_t)>(SwfTestEntry(15), [this](uint32_t o) {
      EXPECT_EQ(o, recorder);
      calls.push_back("fill change");
    });
    Fake<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfFindCharacterAt, [this](uint32_t, uint16_t id) {
      calls.push_back("find " + std::to_string(id));
      return id == 7 ? 0xB17A7u : 0u;
    });
  }
  static std::string Num(float v) {
    char b[32];
    snprintf(b, sizeof b, "%g", double(v));
    return b;
  }
  static std::string Hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%08X", v);
    return b;
  }
  uint32_t Defining(const SwfWriter& w) {
    const uint32_t movie = Reader(w.bytes());
    memory::Ref<SwfMovie>(movie).definingCharacter = recorder;
    return movie;
  }
  // Records until the end record, from pen (0, 0).
  void Records(uint32_t movie, uint8_t withAlpha = 0) {
    const uint32_t x = Alloc(4), y = Alloc(4);
    for (int n = 0; n < 100; ++n)
      if (Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfReadShapeRecordAt, movie, x, y, withAlpha)) return;
    ADD_FAILURE() << "no end record";
  }

  uint32_t recorder = 0;
  std::vector<std::string> calls;
};

TEST_F(SwfShapeRecordsTest, AnExtendedCountReadsTwoHundredFiftySixFillStyles) {
  SwfWriter w;
  w.U8(0xFF).U16(0x0100);
  for (int i = 0; i < 256; ++i) w.U8(0).U8(uint8_t(i)).U8(0x22).U8(0x33);
  w.U8(0);
  Call<Cdecl, void(uint32_t, uint8_t)>(kSwfReadStylesAt, Defining(w), 0);
  ASSERT_EQ(calls.size(), 2u + 256 + 1);
  EXPECT_EQ(calls[0], "part");
  EXPECT_EQ(calls[1], "7(256)");
  EXPECT_EQ(calls[2], "colour FF002233");
  EXPECT_EQ(calls[257], "colour FFFF2233");
  EXPECT_EQ(calls[258], "8(0)");
}

TEST_F(SwfShapeRecordsTest, GradientsGiveNothingBitmapsOnlyWhenFoundAndLinesConvertTheirColours) {
  SwfWriter w;
  w.U8(5);
  // A linear gradient: identity-free matrix, two records (ratio, RGBA).
  w.U8(0x10).Bits(1, 0).Bits(1, 0).Bits(5, 0).Align().U8(2).U8(0).U8(1).U8(2).U8(3).U8(4).U8(255).U8(5).U8(6).U8(7).U8(8);
  // A clipped bitmap found (id 7): scale 2.0 and 1.0 in 16.16, translation 40 twips.
  w.U8(0x41).U16(7).Bits(1, 1).Bits(5, 19).Bits(19, 0x20000).Bits(19, 0x10000).Bits(1, 0).Bits(5, 8).Bits(8, 40).Bits(8, 0).Align();
  // A bitmap with no character (id 9) and one with id 0xFFFF.
  w.U8(0x40).U16(9).Bits(1, 0).Bits(1, 0).Bits(5, 0).Align();
  w.U8(0x40).U16(0xFFFF).Bits(1, 0).Bits(1, 0).Bits(5, 0).Align();
  // A solid fill with alpha.
  w.U8(0x00).U8(0x11).U8(0x22).U8(0x33).U8(0x80);
  // Two line styles.
  w.U8(2).U16(40).U8(1).U8(2).U8(3).U8(0x7F).U16(39).U8(4).U8(5).U8(6).U8(0xFF);
  SwfLoader::bitmapFillSeen = 1;  // cleared at the start
  Call<Cdecl, void(uint32_t, uint8_t)>(kSwfReadStylesAt, Defining(w), 1);
  const std::vector<std::string> expected = {
      "part", "7(5)", "find 7", "bitmap 000B17A7 0.1 0.05 2", "find 9", "colour 80112233",
      "8(2)", "line 1 40 7F010203", "line 2 39 FF040506"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(SwfLoader::bitmapFillSeen, 1);
}

TEST_F(SwfShapeRecordsTest, EdgesMovesAndStyleChangesReachTheBuilderInFileOrder) {
  SwfWriter w;
  // Move to (100, -40) with fill style 0 = 1 and line style 2 (fill bits 2, line bits 2).
  w.Bits(1, 0).Bits(5, 0x01 | 0x02 | 0x08).Bits(5, 8).Bits(8, 100).Bits(8, Signed(-40, 8)).Bits(2, 1).Bits(2, 2);
  // A general straight edge (+20, +60).
  w.Bits(1, 1).Bits(1, 1).Bits(4, 5).Bits(1, 1).Bits(7, 20).Bits(7, 60);
  // A vertical edge whose bit field is 0: 2-bit delta -2.
  w.Bits(1, 1).Bits(1, 1).Bits(4, 0).Bits(1, 0).Bits(1, 1).Bits(2, Signed(-2, 2));
  // A horizontal edge of -4.
  w.Bits(1, 1).Bits(1, 1).Bits(4, 2).Bits(1, 0).Bits(1, 0).Bits(4, Signed(-4, 4));
  // A curve: control (+10, +10), anchor (+10, -10).
  w.Bits(1, 1).Bits(1, 0).Bits(4, 3).Bits(5, 10).Bits(5, 10).Bits(5, 10).Bits(5, Signed(-10, 5));
  // Fill style 1 = 3, then the end record.
  w.Bits(1, 0).Bits(5, 0x04).Bits(2, 3).Bits(6, 0);
  const uint32_t movie = Defining(w);
  memory::Ref<SwfMovie>(movie).fillBits = 2;
  memory::Ref<SwfMovie>(movie).lineBits = 2;
  Records(movie);
  const std::vector<std::string> expected = {"2(5,-2)",   "9(1)",        "11(2)",       "3(6,1)",  "3(6,0.9)",
                                             "3(5.8,0.9)", "4(6.3,1.4)", "5(6.8,0.9)", "10(3)"};
  EXPECT_EQ(calls, expected);
}

TEST_F(SwfShapeRecordsTest, AMoveToTheOriginSilencesStyleChangesUntilAMoveElsewhere) {
  SwfWriter w;
  w.Bits(1, 0).Bits(5, 0x01 | 0x02 | 0x04 | 0x08).Bits(5, 1).Bits(1, 0).Bits(1, 0).Bits(1, 1).Bits(1, 1).Bits(1, 1);
  w.Bits(1, 0).Bits(5, 0x02).Bits(1, 1);                                // still silenced
  w.Bits(1, 0).Bits(5, 0x01 | 0x02).Bits(5, 3).Bits(3, 0).Bits(3, 1).Bits(1, 1);  // a move elsewhere
  w.Bits(6, 0);
  const uint32_t movie = Defining(w);
  memory::Ref<SwfMovie>(movie).fillBits = 1;
  memory::Ref<SwfMovie>(movie).lineBits = 1;
  Records(movie);
  EXPECT_EQ(calls, (std::vector<std::string>{"2(0,0.05)", "9(1)"}));
  EXPECT_EQ(SwfLoader::movedToOrigin, 0);
}

TEST_F(SwfShapeRecordsTest, AfterABitmapFillOnlyFillStyleZeroChangesAreSent) {
  SwfWriter w;
  w.Bits(1, 0).Bits(5, 0x02 | 0x04).Bits(2, 2).Bits(2, 1).Bits(6, 0);
  const uint32_t movie = Defining(w);
  memory::Ref<SwfMovie>(movie).fillBits = 2;
  SwfLoader::bitmapFillSeen = 1;
  Records(movie);
  EXPECT_EQ(calls, (std::vector<std::string>{"9(2)"}));
  EXPECT_EQ(SwfLoader::bitmapFillSeen, 0);  // the end record clears it
}

TEST_F(SwfShapeRecordsTest, NewStylesInTheRecordsStartAPartAndReadNewIndexWidths) {
  SwfWriter w;
  w.Bits(1, 0).Bits(5, 0x10).Align().U8(1).U8(0).U8(9).U8(8).U8(7).U8(0).Bits(4, 3).Bits(4, 1);
  w.Bits(1, 0).Bits(5, 0x02).Bits(3, 5).Bits(6, 0);
  const uint32_t movie = Defining(w);
  SwfLoader::movedToOrigin = 1;
  Records(movie);
  EXPECT_EQ(calls, (std::vector<std::string>{"part", "7(1)", "colour FF090807", "8(0)", "9(5)"}));
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).fillBits, 3u);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).lineBits, 1u);
}

TEST_F(SwfShapeRecordsTest, AShapeOfOnlyAnEndRecordHasOnePartAndNoPaths) {
  SwfWriter w;
  w.U16(0x2A).Bits(5, 2).Bits(2, 1).Bits(2, Signed(-1, 2)).Bits(2, 0).Bits(2, 1).Align();  // bounds
  w.U8(0).U8(0).U8(0x00).Bits(6, 0).Align();
  const uint32_t movie = Reader(w.bytes());
  Call<Cdecl, void(uint32_t, uint8_t)>(kSwfDefineShapeAt, movie, 0);
  const uint32_t shape = memory::Ref<SwfMovie>(movie).definingCharacter;
  ASSERT_NE(shape, 0u);
  const SwfShape& s = memory::Ref<SwfShape>(shape);
  EXPECT_EQ(s.base.vtable, SwfShapeOps::Vtable());
  EXPECT_EQ(s.base.id, 0x2A);
  EXPECT_EQ(s.bounds[0], 0.05f);
  EXPECT_EQ(s.bounds[1], -0.05f);
  EXPECT_EQ(s.bounds[3], 0.05f);
  ASSERT_NE(s.parts, 0u);
  EXPECT_EQ(s.parts, s.lastPart);
  EXPECT_EQ(memory::Ref<SwfShapePart>(s.parts).paths, 0u);
  const uint32_t node = memory::Ref<SwfMovie>(movie).characters;
  ASSERT_NE(node, 0u);
  EXPECT_EQ(memory::Ref<SwfCharacterNode>(node).character, shape);

  failA = 1;  // no memory for the shape: the record is skipped
  const uint32_t again = Reader(w.bytes());
  Call<Cdecl, void(uint32_t, uint8_t)>(kSwfDefineShapeAt, again, 0);
  EXPECT_EQ(memory::Ref<SwfMovie>(again).characters, 0u);
  EXPECT_EQ(memory::Ref<SwfMovie>(again).definingCharacter, 0u);
}

// A morph shape: one solid fill and one line; the start edges move, change the fill (which
// drops the next line while the shape has a line), move again and draw; the end edges
// follow when the offset points at them.
std::vector<uint8_t> MorphRecord(bool rightOffset, uint32_t lineStart = 0xFF0000FF) {
  SwfWriter start;
  start.Bits(4, 1).Bits(4, 1);                                            // fill and line bits
  start.Bits(1, 0).Bits(5, 0x01 | 0x02 | 0x08).Bits(5, 5).Bits(5, 4).Bits(5, 4).Bits(1, 1).Bits(1, 1);
  start.Bits(1, 1).Bits(1, 1).Bits(4, 3).Bits(1, 1).Bits(5, 8).Bits(5, 0);  // dropped
  start.Bits(1, 0).Bits(5, 0x01).Bits(5, 5).Bits(5, 2).Bits(5, 2);
  start.Bits(1, 1).Bits(1, 1).Bits(4, 3).Bits(1, 1).Bits(5, 0).Bits(5, 8);
  start.Bits(6, 0).Align();
  SwfWriter end;
  end.Bits(4, 1).Bits(4, 1);
  end.Bits(1, 0).Bits(5, 0x01 | 0x02 | 0x08).Bits(5, 6).Bits(6, 12).Bits(6, 12).Bits(1, 1).Bits(1, 1);
  end.Bits(1, 1).Bits(1, 1).Bits(4, 3).Bits(1, 1).Bits(5, 8).Bits(5, 0);
  end.Bits(6, 0).Align();

  SwfWriter styles;
  styles.U8(1).U8(0).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8);  // solid: start, end RGBA
  styles.U8(1).U16(20).U16(40).U32(lineStart).U32(0xFF00FF00u);         // line
  SwfWriter w;
  w.U16(0x33).Bits(5, 0).Align().Bits(5, 0).Align();
  const uint32_t offset = uint32_t(styles.bytes().size() + start.bytes().size()) + (rightOffset ? 0 : 1);
  w.U32(offset).Raw(styles.bytes()).Raw(start.bytes()).Raw(end.bytes());
  return w.bytes();
}

TEST_F(SwfShapeRecordsTest, AMorphShapeBuildsBothShapesWithoutLineStyles) {
  const uint32_t movie = Reader(MorphRecord(true));
  Call<Cdecl, void(uint32_t)>(kSwfDefineMorphShapeAt, movie);
  const uint32_t morph = memory::Ref<SwfMovie>(movie).definingCharacter;
  ASSERT_NE(morph, 0u);
  const SwfMorphShape& m = memory::Ref<SwfMorphShape>(morph);
  EXPECT_EQ(m.base.kind, kSwfMorphShape);
  EXPECT_EQ(m.base.id, 0x33);
  EXPECT_EQ(m.hasFill, 1);
  EXPECT_EQ(m.hasLine, 1);
  EXPECT_EQ(m.fillColorStart, 0x04010203u);
  EXPECT_EQ(m.fillColorEnd, 0x08050607u);
  EXPECT_EQ(m.lineColorEnd, 0xFF00FF00u);
  EXPECT_EQ(m.builderTarget, morph + kSwfMorphEndShape);
  // The start shape: the first path lost its edge to the fill change; the second has two
  // points. Fill and line selections were never sent to either shape.
  const SwfShape& s = m.startShape;
  ASSERT_NE(s.parts, 0u);
  const uint32_t newest = memory::Ref<SwfShapePart>(s.parts).paths;
  ASSERT_NE(newest, 0u);
  EXPECT_EQ(memory::Ref<SwfPath>(newest).pointCount, 2);
  const uint32_t oldest = memory::Ref<SwfPath>(newest).next;
  ASSERT_NE(oldest, 0u);
  EXPECT_EQ(memory::Ref<SwfPath>(oldest).pointCount, 1);
  EXPECT_EQ(s.styleFlags, 0);
  EXPECT_EQ(s.fillStyle0, 0);
  // The end shape got its move and edge, and no style either.
  const SwfShape& e = m.endShape;
  ASSERT_NE(e.parts, 0u);
  const uint32_t path = memory::Ref<SwfShapePart>(e.parts).paths;
  ASSERT_NE(path, 0u);
  EXPECT_EQ(memory::Ref<SwfPath>(path).pointCount, 2);
  EXPECT_EQ(memory::Ref<SwfPoint>(memory::Ref<SwfPath>(path).firstPoint).x, 0.6f);
  EXPECT_EQ(e.styleFlags, 0);
  EXPECT_EQ(SwfLoader::morphShape, 0);
  EXPECT_EQ(SwfLoader::morphEndShape, 0);
}

TEST_F(SwfShapeRecordsTest, AMorphShapeWhoseOffsetMissesKeepsOnlyItsStartEdges) {
  const uint32_t movie = Reader(MorphRecord(false));
  Call<Cdecl, void(uint32_t)>(kSwfDefineMorphShapeAt, movie);
  const SwfMorphShape& m = memory::Ref<SwfMorphShape>(memory::Ref<SwfMovie>(movie).definingCharacter);
  EXPECT_NE(m.startShape.parts, 0u);
  EXPECT_EQ(m.endShape.parts, 0u);
  EXPECT_EQ(m.builderTarget, memory::Ref<SwfMovie>(movie).definingCharacter + kSwfMorphStartShape);
  // The next shape of the movie is read as a plain shape again.
  EXPECT_EQ(SwfLoader::morphShape, 0);
}

TEST_F(SwfShapeRecordsTest, ALineWithNoColoursSwitchesTheOutlineOffAndKeepsEveryEdge) {
  const uint32_t movie = Reader(MorphRecord(true, 0));
  // Both line colours 0: lineEnd is not 0 here, so only a pair of zeros switches it off.
  Call<Cdecl, void(uint32_t)>(kSwfDefineMorphShapeAt, movie);
  const uint32_t morph = memory::Ref<SwfMovie>(movie).definingCharacter;
  EXPECT_EQ(memory::Ref<SwfMorphShape>(morph).hasLine, 1);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMorphSetLineColorsAt, morph, 0, 0);
  EXPECT_EQ(memory::Ref<SwfMorphShape>(morph).hasLine, 0);
  // Without a line a fill change drops nothing.
  Call<Thiscall, void(uint32_t)>(SwfCharacterSlotAddress(morph, kSwfShapeSlotFillChange), morph);
  EXPECT_EQ(memory::Ref<SwfMorphShape>(morph).skipEdges, 0);
}

}  // namespace
}  // namespace frontend
