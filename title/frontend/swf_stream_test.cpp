/*
 * Exercises the SWF readers and the movie's opening through their guest addresses, as guest code
 * would call them. Tests of single readers lay out a few bytes or bit fields, place a movie on
 * them with Reader and compare values and cursor state. Tests of opening build a whole file, run
 * Open on a freshly constructed movie and look at the answer, the root timeline and, for refused
 * movies, the log. The loader bounds and the overrun flag are globals, so some tests set or read
 * them directly between calls.
 */
#include "title/frontend/swf_stream.h"

#include <vector>

#include "title/core/packs.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Thiscall;
using swf_testing::SwfFile;
using swf_testing::SwfWriter;

class SwfStreamTest : public swf_testing::SwfTest {
 protected:
  uint8_t Open(uint32_t movie, const std::vector<uint8_t>& file) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kSwfMovieOpenAt, movie, 0x5A5A, Image(file));
  }
  // The memory is filled with 0xEE before the constructor runs, so a field it failed to clear
  // would hold garbage instead of a lucky zero.
  uint32_t NewMovie() {
    const uint32_t movie = Alloc(sizeof(SwfMovie));
    memory::FillGuest(movie, 0xEE, sizeof(SwfMovie));
    return Call<Thiscall, uint32_t(uint32_t)>(kSwfMovieConstructAt, movie);
  }
  uint32_t Bits(uint32_t movie, uint32_t n) { return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfReadBitsAt, movie, n); }
};

TEST_F(SwfStreamTest, HeaderDecidesWhetherTheMovieOpens) {
  struct Case {
    char first;
    int64_t length;
    // Lengths 20 and 21 sit on either side of the limit, since Open wants more than 20. The 21 is
    // also the file's true size, so its last record ends exactly at the bound and nothing
    // overruns.
    bool opens;
  } cases[] = {{'F', -1, true}, {'C', -1, false}, {'F', 20, false}, {'F', 21, true}};
  for (const Case& k : cases) {
    // The file is 21 bytes: a background-colour record, a show-frame and an end.
    std::vector<uint8_t> file = SwfFile(SwfWriter().Tag(9, {1, 2}).Tag(1, {}).Tag(0, {}).bytes(), 0x0C00, 1, k.length);
    file[0] = uint8_t(k.first);
    const uint32_t movie = NewMovie();
    EXPECT_EQ(Open(movie, file), k.opens ? 1 : 0) << k.first << " " << k.length;
    // Open lets go of the image whether or not it accepts the movie.
    EXPECT_EQ(memory::Ref<SwfMovie>(movie).data, 0u);
    EXPECT_EQ(memory::Ref<SwfMovie>(movie).rootTimeline != 0, k.opens);
  }
}

TEST_F(SwfStreamTest, FrameRateKeepsItsIntegerPartAndRejectsZero) {
  uint32_t movie = NewMovie();
  // The rate 0x0C80 is 12.5 frames a second in 8.8 form; only the 12 is kept, and the period
  // follows from it as 1000 / 12 = 83.
  ASSERT_EQ(Open(movie, SwfFile(SwfWriter().Tag(9, {1, 2, 3, 4}).Tag(0, {}).bytes(), 0x0C80, 7)), 1);
  const SwfMovie& m = memory::Ref<SwfMovie>(movie);
  EXPECT_EQ(m.frameRate, 12);
  EXPECT_EQ(m.frameCount, 7);
  EXPECT_EQ(m.framePeriod, 1000 / 12);
  const SwfSpriteInstance& root = memory::Ref<SwfSpriteInstance>(m.rootTimeline);
  EXPECT_EQ(root.frameCount, 7);
  EXPECT_EQ(root.framePeriod, 83u);
  EXPECT_EQ(root.movie, movie);
  EXPECT_EQ(m.currentTimeline, m.rootTimeline);

  movie = NewMovie();
  // 0x00FF is just below one frame a second, so its whole part is zero and Open refuses it before
  // making a root timeline.
  EXPECT_EQ(Open(movie, SwfFile(SwfWriter().Tag(9, {1, 2, 3, 4}).Tag(0, {}).bytes(), 0x00FF, 1)), 0);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).rootTimeline, 0u);
}

TEST_F(SwfStreamTest, RejectsAMovieWithoutItsRootTimeline) {
  const uint32_t movie = NewMovie();
  // Leaves Open without a usable root timeline, the one refusal in it that gives no reason text.
  failA = 1;
  EXPECT_EQ(Open(movie, SwfFile(SwfWriter().Tag(9, {1, 2, 3, 4}).Tag(0, {}).bytes())), 0);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).rootTimeline, 0u);
}

TEST_F(SwfStreamTest, NullImageChangesNothingElse) {
  const uint32_t movie = NewMovie();
  // Open zeroes the position when it finishes a parse, so the surviving 0x77 shows that a null
  // image returns before that cleanup.
  memory::Ref<SwfMovie>(movie).position = 0x77;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kSwfMovieOpenAt, movie, 0, 0)), 0);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).position, 0x77u);
}

TEST_F(SwfStreamTest, SignedBitsExtendTheirTopBit) {
  // The bits pack into 10000011 11000000, so the second field straddles the two bytes: three bits
  // come from the first and two from the next.
  const uint32_t movie = Reader(SwfWriter().Bits(5, 0b10000).Bits(5, 0b01111).Bits(6, 0).bytes());
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(kSwfReadSignedBitsAt, movie, 5)), -16);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(kSwfReadSignedBitsAt, movie, 5)), 15);
  // A zero-width read with six zero bits still buffered must give zero and not leak bits of the
  // earlier fields.
  EXPECT_EQ(Bits(movie, 0), 0u);
}

TEST_F(SwfStreamTest, AlignedReadersDropTheBitBufferRawOnesKeepIt) {
  // 0xB5 is 10110101, so a three-bit read takes 101 and leaves the position at the second byte for
  // both readers tried here.
  const std::vector<uint8_t> bytes = {0xB5, 0x34, 0x12, 0x56, 0x9A};
  uint32_t movie = Reader(bytes);
  EXPECT_EQ(Bits(movie, 3), 0b101u);
  // Aligning throws away the five leftover bits; 0x34 and 0x12 then combine low byte first.
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(kSwfReadU16At, movie)), 0x1234);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).bitCount, 0u);

  movie = Reader(bytes);
  EXPECT_EQ(Bits(movie, 3), 0b101u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kSwfReadRgbAt, movie)), 0xFF341256u);
  // The five bits left of the first byte are still there: 10101.
  EXPECT_EQ(Bits(movie, 5), 0b10101u);
}

TEST_F(SwfStreamTest, LongRecordHeaderForLength63) {
  // 0x003F is code 0 with the short length at 63, so the real length, 0x20, comes from the next
  // four bytes. The payload is supplied in full; otherwise tagEnd would be cut to the file length.
  const uint32_t movie = Reader(SwfWriter().U16(0x003F).U32(0x20).Raw(std::vector<uint8_t>(0x20, 1)).bytes());
  memory::Ref<SwfMovie>(movie).tagEnd = 0x99;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kSwfReadTagHeaderAt, movie)), 0u);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).tagLength, 0x20u);
  // The end counts from after the header: two bytes of code and length plus four of long length.
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).tagEnd, 6u + 0x20u);
}

TEST_F(SwfStreamTest, ColorTransformWithAddsOnly) {
  // The absent multipliers are filled from this guest constant, so it needs a known value.
  PlantF32(kSwfUnit.kAddress, 1.0f);
  // hasAdd 1, hasMult 0, 9 bits: adds 128, -64, 32.
  const uint32_t movie =
      Reader(SwfWriter().Bits(1, 1).Bits(1, 0).Bits(4, 9).Bits(9, 128).Bits(9, 0x1C0).Bits(9, 32).bytes());
  const uint32_t t = Alloc(sizeof(SwfColorTransform));
  // Bytes of 0x3F make each float about 0.75, which no expected value equals, so a term left
  // unwritten shows up.
  memory::FillGuest(t, 0x3F, sizeof(SwfColorTransform));
  Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfReadColorTransformAt, movie, t, 0);
  const SwfColorTransform& x = memory::Ref<SwfColorTransform>(t);
  EXPECT_EQ(x.mulRed, 1.0f);
  EXPECT_EQ(x.mulAlpha, 1.0f);
  EXPECT_EQ(x.addRed, 0.5f);
  // 0x1C0 is 448; in nine signed bits that is 448 - 512 = -64, and -64 / 256 = -0.25.
  EXPECT_EQ(x.addGreen, -0.25f);
  EXPECT_EQ(x.addBlue, 0.125f);
  EXPECT_EQ(x.addAlpha, 0.0f);
}

// With both flags the multiply terms come first although the add flag is read first; without
// alpha neither alpha term is read.
TEST_F(SwfStreamTest, ColorTransformWithBothTermsReadsTheMultipliersFirst) {
  PlantF32(kSwfUnit.kAddress, 1.0f);
  for (uint8_t withAlpha : {0, 1}) {
    SCOPED_TRACE(int(withAlpha));
    // hasAdd 1, hasMult 1, 10 bits: multipliers 128, -64, 384, 320, then adds 32, -128, 64, -32; a last 0x3FF.
    SwfWriter w;
    // Ten bits are needed because 384 does not fit nine signed ones, which end at 255. 0x3C0 is
    // 960 - 1024 = -64, giving -0.25, and 384 / 256 gives 1.5.
    w.Bits(1, 1).Bits(1, 1).Bits(4, 10).Bits(10, 128).Bits(10, 0x3C0).Bits(10, 384);
    if (withAlpha) w.Bits(10, 320);
    // 0x380 is 896 - 1024 = -128, which scales to -0.5. Were the adds read first, these values
    // would land in the multipliers.
    w.Bits(10, 32).Bits(10, 0x380).Bits(10, 64);
    if (withAlpha) w.Bits(10, 0x3E0);
    // Ten set bits mark the place right after the last term; a reader taking one term too many or
    // too few would not leave them next in line.
    w.Bits(10, 0x3FF);
    const uint32_t movie = Reader(w.bytes());
    const uint32_t t = Alloc(sizeof(SwfColorTransform));
    memory::FillGuest(t, 0x3F, sizeof(SwfColorTransform));
    Call<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfReadColorTransformAt, movie, t, withAlpha);
    const SwfColorTransform& x = memory::Ref<SwfColorTransform>(t);
    EXPECT_EQ(std::vector<float>({x.mulRed, x.mulGreen, x.mulBlue, x.mulAlpha}),
              std::vector<float>({0.5f, -0.25f, 1.5f, withAlpha ? 1.25f : 1.0f}));
    EXPECT_EQ(std::vector<float>({x.addRed, x.addGreen, x.addBlue, x.addAlpha}),
              std::vector<float>({0.125f, -0.5f, 0.25f, withAlpha ? -0.125f : 0.0f}));
    EXPECT_EQ(Bits(movie, 10), 0x3FFu);  // the reader stops after the terms it read
  }
}

TEST_F(SwfStreamTest, MatrixAndRectScaleTheirFields) {
  PlantF32(kSwfUnit.kAddress, 1.0f);
  // no scale, rotate with 18 bits: 0x8000 and -0x10000; translate 7 bits: 20, -40 twips.
  const uint32_t movie = Reader(SwfWriter()
                                    .Bits(1, 0)
                                    .Bits(1, 1)
                                    .Bits(5, 18)
                                    .Bits(18, 0x8000)
                                    .Bits(18, 0x30000)
                                    .Bits(5, 7)
                                    .Bits(7, 20)
                                    .Bits(7, 0x58)
                                    .bytes());
  const uint32_t m = Alloc(sizeof(SwfMatrix));
  // 0x8000 / 65536 is 0.5. 0x30000 in 18 signed bits is 196608 - 262144 = -65536, or -1.0. 0x58 in
  // seven bits is 88 - 128 = -40, which at 0.05 a unit is -2.
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfReadMatrixAt, movie, m);
  const SwfMatrix& x = memory::Ref<SwfMatrix>(m);
  EXPECT_EQ(x.a, 1.0f);
  EXPECT_EQ(x.d, 1.0f);
  EXPECT_EQ(x.b, 0.5f);
  EXPECT_EQ(x.c, -1.0f);
  // The translation is compared with a tolerance because 0.05 has no exact binary form; the terms
  // above scale by a power of two and match exactly.
  EXPECT_FLOAT_EQ(x.tx, 1.0f);
  EXPECT_FLOAT_EQ(x.ty, -2.0f);
}

TEST_F(SwfStreamTest, ReadsPastTheRecordGiveZerosAndPastTheFileRejectTheMovie) {
  const uint32_t movie = Reader({0x11, 0x22, 0x33, 0x44});
  // The limit splits the four bytes: two can be read and two lie beyond the record but still
  // inside the file.
  SwfLoader::readLimit = 2;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kSwfReadU32At, movie)), 0x2211u);
  EXPECT_EQ(SwfLoader::overrun, 0);
  // The read before moved the position to 4 although half of it was zeros, so even with the limit
  // lifted this one starts at the file's end and sets the flag.
  SwfLoader::readLimit = 4;
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(kSwfReadU16At, movie)), 0);
  EXPECT_EQ(SwfLoader::overrun, 1);

  // A record that claims more bytes than the file holds rejects the movie.
  Fake<Thiscall, void(uint32_t)>(kSwfInstanceClearAt, [](uint32_t) {});
  // Refusing after the parse goes through Delete, which clears and destructs the root timeline, so
  // these two routines are faked as empty.
  Fake<Thiscall, void(uint32_t)>(kSwfInstanceDestructAt, [](uint32_t) {});
  const uint32_t opened = NewMovie();
    // The first record's contents start at offset 15 and claim 10 bytes, so they would end at 25
    // while the header says 21.
    EXPECT_EQ(Open(opened, SwfFile(SwfWriter().Tag(9, std::vector<uint8_t>(10, 7)).Tag(0, {}).bytes(), 0x0C00, 1, 21)), 0);
  EXPECT_EQ(memory::Ref<SwfMovie>(opened).rootTimeline, 0u);
}

// A movie of the player's disc that the title refuses is named in the log with its pack and
// what is wrong with it, once: the title's answer stays the title's.
TEST_F(SwfStreamTest, ARefusedMovieIsNamedWithItsPackOnce) {
  Fake<Thiscall, void(uint32_t)>(kSwfInstanceClearAt, [](uint32_t) {});
  Fake<Thiscall, void(uint32_t)>(kSwfInstanceDestructAt, [](uint32_t) {});
  const std::vector<uint8_t> records = SwfWriter().Tag(9, {1, 2}).Tag(1, {}).Tag(0, {}).bytes();
  std::vector<uint8_t> compressed = SwfFile(records);
  compressed[0] = 'C';
  const struct {
    const char* item;
    std::vector<uint8_t> file;
    const char* says;
  } cases[] = {
      {"dmg_random.swf", {0x93, 0x1F, 0xC4, 0x07, 0x5B, 0xE2, 0x38, 0x6D, 0x11, 0xA0, 0x4C, 0x9E},
       "it does not begin as an uncompressed SWF movie (\"FWS\")"},
      {"dmg_compressed.swf", compressed, "it does not begin as an uncompressed SWF movie (\"FWS\")"},
      {"dmg_short.swf", SwfFile(records, 0x0C00, 1, 20), "its header gives a length of 20 bytes, too short for a movie"},
      {"dmg_rate.swf", SwfFile(records, 0x00FF, 1), "its frame rate is below one frame a second"},
      {"dmg_overrun.swf", SwfFile(SwfWriter().Tag(9, std::vector<uint8_t>(10, 7)).Tag(0, {}).bytes(), 0x0C00, 1, 21),
       "its records run past its end (21 bytes by its header)"},
  };
  // The first movie comes with the pack being read in, the others with a pack of the table.
  const uint32_t packBuffer = Alloc(0x400);
  core::PackCount = 0;
  // This entry covers a different block, so naming the right pack takes a real range check and not
  // just the first entry of the table.
  PlantString(core::kPackTable, "fe_other");
  core::PackTableEntry(0).data = Alloc(0x40);
  core::PackTableEntry(0).keptSize = 0x40;
  // Entries are 44 bytes apart, so this is the name of entry 1.
  PlantString(core::kPackTable + 44, "fe_menus");
  core::PackTableEntry(1).data = packBuffer;
  core::PackTableEntry(1).keptSize = 0x400;
  core::PackCount = 2;
  runtime::ForgetDamagedFiles();
  for (const auto& k : cases) {
    // Entry 1 of the table covers the buffer in this case too, so the expected fe_start also shows
    // that the pack being read in is asked first.
    const bool pending = &k == &cases[0];
    // The image sits 0x40 bytes into the pack, so comparing start addresses alone would not find
    // it.
    const uint32_t at = packBuffer + 0x40;
    PlantBytes(at, k.file);
    core::PendingPackBuffer = pending ? packBuffer : 0;
    core::PendingPackSize = pending ? 0x400 : 0;
    PlantString(core::kPendingPackName, pending ? "fe_start" : "");
    const uint32_t name = AllocString(k.item);
    // The second round uses a new movie object with the same names, since it is the pack and item
    // that decide whether a refusal was already reported. The answer must stay 0 both times.
    for (int round = 0; round < 2; ++round) {
      const uint32_t movie = NewMovie();
      EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kSwfMovieOpenAt, movie, name, at)), 0) << k.item;
    }
    const std::string line = std::string("error: front end: the movie ") + k.item + " of pack " +
                             (pending ? "fe_start" : "fe_menus") + " is refused: " + k.says + "\n";
    int found = 0;
    // Only the end of the log line is compared, so anything printed in front of the message does
    // not matter.
    for (const std::string& l : LogLines()) found += l.ends_with(line) ? 1 : 0;
    EXPECT_EQ(found, 1) << line;
  }
  // The first is what a later stop tells the player of.
  EXPECT_EQ(runtime::DamagedFiles(), "the movie dmg_random.swf of pack fe_start is refused");
  runtime::ForgetDamagedFiles();
  // A movie that opens is not named.
  const uint32_t name = AllocString("fine.swf");
  // The same records under a correct header open, which shows that the refusals above come from
  // the damage and not from the records.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kSwfMovieOpenAt, NewMovie(), name, Image(SwfFile(records)))), 1);
  for (const std::string& l : LogLines()) EXPECT_EQ(l.find("fine.swf"), std::string::npos) << l;
}

// Four bytes R, G, B, A give 0xAARRGGBB; the reader moves on by four.
TEST_F(SwfStreamTest, ReadRgbaTakesTheAlphaFromTheFourthByte) {
  // The fifth byte is there to stay unread; the position of 4 below confirms it.
  const uint32_t movie = Reader({0x12, 0x34, 0x56, 0x78, 0x9A});
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kSwfReadRgbaAt, movie)), 0x78123456u);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).position, 4u);
  // The stack pointer must be back at its start, since the call has to leave the guest stack
  // balanced.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace frontend
