/*
 * Checks the tag loop by writing small movie files byte by byte, opening them through the guest
 * entries and inspecting the structures left in guest memory. OpenMovie runs the whole parse, so
 * each test only builds records, opens them and reads the timeline it returns. The cases cover
 * optional fields, nesting, skipped records and a failed allocation.
 */
#include "title/frontend/swf_tags.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Thiscall;
using swf_testing::SwfFile;
using swf_testing::SwfWriter;

class SwfTagsTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
  }
  // Builds a file around the records, constructs a movie and opens it, which parses every record
  // before returning. The movie's address stays in the member for later checks; the result is the
  // root timeline. `frames` is the count declared in the header and sizes the root's frame table.
  uint32_t OpenMovie(const std::vector<uint8_t>& records, uint16_t frames = 2) {
    movie = Alloc(sizeof(SwfMovie));
    Call<Thiscall, uint32_t(uint32_t)>(kSwfMovieConstructAt, movie);
    const uint32_t ok = Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(
        kSwfMovieOpenAt, movie, 0, Image(SwfFile(records, 0x0C00, frames)));
    EXPECT_EQ(ok, 1u);
    return memory::Ref<SwfMovie>(movie).rootTimeline;
  }
  uint32_t FirstCommand(uint32_t timeline, uint32_t frame) {
    // Frame entries are 8 bytes apart, so frame 1 starts 8 bytes into the table.
    return memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(timeline).frames + 8 * frame).firstCommand;
  }
  const SwfFrameCommand& Command(uint32_t at) { return memory::Ref<SwfFrameCommand>(at); }
  uint32_t movie = 0;
};

TEST_F(SwfTagsTest, PlaceObjectFlagsTellWhetherAColorTransformFollows) {
  // Matrix: no scale, no rotate, 0-bit translation (one byte).
  const std::vector<uint8_t> plain = SwfWriter().U16(0).U16(3).Bits(7, 0).bytes();
  // After the matrix come the add flag 0, the multiply flag 1, a field width of 9 and three 9-bit
  // factors for red, green and blue.
  const std::vector<uint8_t> tinted = SwfWriter().Raw(plain).Bits(1, 0).Bits(1, 1).Bits(4, 9).Bits(9, 128).Bits(9, 64).Bits(9, 32).bytes();
  // Code 9 has no case, so its one-byte body must be stepped over for the end record to be found.
  const uint32_t root =
      OpenMovie(SwfWriter().Tag(4, plain).Tag(1, {}).Tag(4, tinted).Tag(1, {}).Tag(9, {0}).Tag(0, {}).bytes());
  const SwfFrameCommand& a = Command(FirstCommand(root, 0));
  EXPECT_EQ(a.kind, kSwfPlaceObject);
  EXPECT_EQ(a.flags, 6);
  EXPECT_EQ(a.depth, 3);
  EXPECT_EQ(a.colorTransform.mulRed, 1.0f);
  EXPECT_EQ(a.colorTransform.addRed, 0.0f);
  const SwfFrameCommand& b = Command(FirstCommand(root, 1));
  // The 6 of the plain record plus 8 for the color transform found by length.
  EXPECT_EQ(b.flags, 14);
  // Factors are fixed point with 256 as one: 128 gives 0.5, 64 gives 0.25 and 32 gives 0.125.
  EXPECT_EQ(b.colorTransform.mulRed, 0.5f);
  EXPECT_EQ(b.colorTransform.mulGreen, 0.25f);
  EXPECT_EQ(b.colorTransform.mulBlue, 0.125f);
  // The older place record carries no alpha, so the identity value remains.
  EXPECT_EQ(b.colorTransform.mulAlpha, 1.0f);
  // The end rewinds the root.
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(root).currentFrame, 0);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(root).framesLoaded, 2);
}

TEST_F(SwfTagsTest, PlaceObject2ReadsTheClipDepthBeforeTheNameAndMarksTheMask) {
  // A one-frame sprite of id 7 defines the character the record places.
  const std::vector<uint8_t> sprite = SwfWriter().U16(7).U16(1).Tag(1, {}).Tag(0, {}).bytes();
  // 0x62 is character 0x02, name 0x20 and clip depth 0x40. The order on file is flags, depth 5, id
  // 7, clip depth, name. Reading the name first would swallow the bytes 02 01 into the text, so
  // the checks below would fail.
  const std::vector<uint8_t> place = SwfWriter().U8(0x62).U16(5).U16(7).U16(0x0102).Text("Menu").bytes();
  const uint32_t root = OpenMovie(SwfWriter().Tag(39, sprite).Tag(26, place).Tag(0, {}).bytes());
  const SwfFrameCommand& cmd = Command(FirstCommand(root, 0));
  EXPECT_EQ(cmd.kind, kSwfPlaceObject2);
  EXPECT_EQ(cmd.flags, 0x62);
  EXPECT_EQ(cmd.depth, 5);
  EXPECT_EQ(cmd.clipDepth, 0x0102);
  EXPECT_EQ(Text(cmd.name), "Menu");
  ASSERT_NE(cmd.character, 0u);
  EXPECT_EQ(memory::Ref<SwfCharacter>(cmd.character).id, 7);
  EXPECT_EQ(memory::Ref<SwfCharacter>(cmd.character).isClipLayer, 1);
  // Both show that the nested loop handed control back to the root.
  EXPECT_EQ(SwfLoader::inSprite, 0);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).currentTimeline, root);
}

TEST_F(SwfTagsTest, EmptySpriteAndUnknownCodesAreSkippedWithTheirRecords) {
  // A 0-frame sprite whose body holds a show-frame and a place; then a record of code 60.
  const std::vector<uint8_t> sprite =
      SwfWriter().U16(8).U16(0).Tag(1, {}).Tag(28, SwfWriter().U16(1).bytes()).Tag(0, {}).bytes();
  const uint32_t root = OpenMovie(
      SwfWriter().Tag(39, sprite).Tag(60, {0x00, 0x00}).Tag(28, SwfWriter().U16(4).bytes()).Tag(0, {}).bytes());
  // A sprite of no frames is dropped before it becomes a character.
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).characters, 0u);
  // The show-frame inside the dropped sprite must not count for the root.
  EXPECT_EQ(SwfLoader::rootFramesLoaded, 0);
  const SwfFrameCommand& cmd = Command(FirstCommand(root, 0));
  EXPECT_EQ(cmd.kind, kSwfRemoveObject2);
  // Depth 4 comes from the root's own record; depth 1 would mean the sprite's body had been run as
  // root records.
  EXPECT_EQ(cmd.depth, 4);
  EXPECT_EQ(cmd.next, 0u);
}

TEST_F(SwfTagsTest, SyntheticMovieParsesIntoCharactersFramesAndActions) {
  // Sprite 3 of two frames with a label and an action list; the root places it and stops.
  const std::vector<uint8_t> sprite = SwfWriter()
                                          .U16(3)
                                          .U16(2)
                                          .Tag(43, SwfWriter().Text("intro").bytes())
                                          .Tag(1, {})
                                          .Tag(12, {0x07, 0x00})
                                          .Tag(1, {})
                                          .Tag(0, {})
                                          .bytes();
  const std::vector<uint8_t> place = SwfWriter().U8(0x02).U16(1).U16(3).bytes();
  const uint32_t root =
      OpenMovie(SwfWriter().Tag(39, sprite).Tag(26, place).Tag(12, {0x06, 0x00}).Tag(1, {}).Tag(0, {}).bytes(), 1);
  const uint32_t node = memory::Ref<SwfMovie>(movie).characters;
  ASSERT_NE(node, 0u);
  const uint32_t ch = memory::Ref<SwfCharacterNode>(node).character;
  EXPECT_EQ(memory::Ref<SwfCharacter>(ch).kind, kSwfSprite);
  const uint32_t inner = memory::Ref<SwfSprite>(ch).instance;
  const SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(inner);
  EXPECT_EQ(s.frameCount, 2);
  EXPECT_EQ(s.framesLoaded, 2);
  EXPECT_EQ(s.movie, movie);
  EXPECT_EQ(Text(memory::Ref<SwfFrame>(s.frames).label), "intro");
  // The action record follows the sprite's first show-frame, so it lands in frame 1.
  const SwfFrameCommand& act = Command(FirstCommand(inner, 1));
  EXPECT_EQ(act.kind, kSwfActions);
  EXPECT_EQ(memory::Ref<SwfAction>(act.actions).code, 7);
  // Commands of one frame are linked in file order: the placement first, then the actions.
  const SwfFrameCommand& place0 = Command(FirstCommand(root, 0));
  EXPECT_EQ(place0.character, ch);
  EXPECT_EQ(Command(place0.next).kind, kSwfActions);
  EXPECT_EQ(memory::Ref<SwfAction>(Command(place0.next).actions).code, 6);
  // The sprite's two show-frames go to the sprite counter, leaving one for the root.
  EXPECT_EQ(SwfLoader::rootFramesLoaded, 1);
}

TEST_F(SwfTagsTest, JpegTablesKeepACopyOfTheLastRecordWhileTheMovieIsRead) {
  // The root's frame table is the first text-tag allocation; the first tables' copy fails.
  failB = 2;
  OpenMovie(SwfWriter().Tag(8, {0x11, 0x22, 0x33}).Tag(8, {0x44, 0x55, 0x66, 0x77}).Tag(8, {0x88, 0x99}).Tag(0, {}).bytes());
  // Sizes asked for, the failed one included: 2 frames of 8 bytes, then the three record bodies.
  EXPECT_EQ(allocatedB, (std::vector<uint32_t>{16, 3, 4, 2}));
  // The second copy is freed by the third record, the third when the parse ends.
  ASSERT_GE(freed.size(), 2u);
  // The fake free only notes the address, so the contents can still be read afterwards.
  const uint32_t second = freed[freed.size() - 2], third = freed.back();
  EXPECT_EQ(memory::Load32(second), 0x77665544u);
  EXPECT_EQ(memory::Load16(third), 0x9988u);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).jpegTables, 0u);
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).jpegTablesLength, 0u);
}

}  // namespace
}  // namespace frontend
