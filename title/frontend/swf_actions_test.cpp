/*
 * Runs the decoder and the record methods through their bound addresses on short byte streams and
 * prepared records. Each Decode goes on from where the last one stopped, so the expectations
 * follow the order of the bytes. The texts, lengths, read position and links are checked, and the
 * fixture's freed list shows what the destructor released.
 */
#include "title/frontend/swf_actions.h"

#include <algorithm>
#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;

class SwfActionsTest : public swf_testing::SwfTest {
 protected:
  uint32_t Decode(uint32_t movie) { return Call<Cdecl, uint32_t(uint32_t)>(kSwfDecodeActionsAt, movie); }
  const SwfAction& Action(uint32_t a) { return memory::Ref<SwfAction>(a); }
};

TEST_F(SwfActionsTest, DecodesPayloadsAndLengths) {
  const uint32_t movie = Reader({0x96, 0x03, 0x00, 0x00, 'x', 0x00,            // push "x"
                                 0x96, 0x02, 0x00, 0x00, 0x00,                 // push ""
                                 0x96, 0x05, 0x00, 0x02, 1, 2, 3, 4,           // push of type 2
                                 0x99, 0x02, 0x00, 0xF0, 0xFF,                 // jump -16
                                 0x88, 0x0A, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,  // 0x88, 10 bytes
                                 0x07, 0x00});
  uint32_t a = Decode(movie);
  EXPECT_EQ(Action(a).code, 0x96);
  EXPECT_EQ(Action(a).encodedLength, 6);
  EXPECT_EQ(Text(Action(a).pushValue), "x");
  a = Decode(movie);
  // An empty text is stored as null, not as a pointer to an empty string.
  EXPECT_EQ(Action(a).pushValue, 0u);
  a = Decode(movie);
  EXPECT_EQ(Action(a).pushValue, 0u);
  // The three pushes take 6, 5 and 8 bytes, so the unread payload of type 2 was skipped in full.
  EXPECT_EQ(memory::Ref<SwfMovie>(movie).position, 19u);
  a = Decode(movie);
  EXPECT_EQ(Action(a).branchOffset, -16);
  a = Decode(movie);
  EXPECT_EQ(Action(a).code, 0x88);
  // An unhandled code still gets its length: 10 payload bytes plus 3.
  EXPECT_EQ(Action(a).encodedLength, 13);
  a = Decode(movie);
  EXPECT_EQ(Action(a).code, 7);
  EXPECT_EQ(Action(a).encodedLength, 1);
  EXPECT_EQ(Decode(movie), 0u);
}

TEST_F(SwfActionsTest, GetUrlWithEmptyTargetAndAListWithoutItsEnd) {
  // The payload of 4 holds both strings: "ur" with its closing zero, then the lone zero of an
  // empty target.
  const uint32_t movie = Reader({0x83, 0x04, 0x00, 'u', 'r', 0x00, 0x00, 0x04, 0x05});
  const uint32_t a = Decode(movie);
  EXPECT_EQ(Text(Action(a).url), "ur");
  EXPECT_EQ(Action(a).target, 0u);
  // The list lacks its closing 0: the decoder stops at the bound.
  EXPECT_EQ(Action(Decode(movie)).code, 4);
  EXPECT_EQ(Action(Decode(movie)).code, 5);
  EXPECT_EQ(Decode(movie), 0u);
}

TEST_F(SwfActionsTest, CopyDuplicatesTextsAndDropsLinks) {
  const uint32_t source = AllocFilled(sizeof(SwfAction));
  Call<guest::Thiscall, uint32_t(uint32_t)>(kSwfActionConstructAt, source);
  Call<guest::Thiscall, void(uint32_t, uint32_t)>(kSwfActionSetLabelAt, source, AllocString("menu"));
  memory::Ref<SwfAction>(source).code = 0x8C;
  // This link names no real record; the copy must drop it without following it.
  memory::Ref<SwfAction>(source).next = 0x4444;
  const uint32_t copy = Alloc(sizeof(SwfAction));
  Call<guest::Thiscall, void(uint32_t, uint32_t)>(kSwfActionCopyFromAt, copy, source);
  EXPECT_EQ(Action(copy).code, 0x8C);
  EXPECT_EQ(Text(Action(copy).label), "menu");
  // Different pointers prove a real duplicate, so each record can free its own text.
  EXPECT_NE(Action(copy).label, Action(source).label);
  EXPECT_EQ(Action(copy).next, 0u);
}

// The destructor drops both links and frees the four texts, leaving them null; nothing else of
// the record changes.
TEST_F(SwfActionsTest, TheDestructorFreesItsTextsAndDropsItsLinks) {
  const uint32_t a = Alloc(sizeof(SwfAction));
  // Each word holds a base plus its own offset, so an untouched field can be told by its value,
  // such as skipCount at 0x18.
  for (uint32_t i = 0; i < sizeof(SwfAction); i += 4) memory::Store32(a + i, 0xAC000000u + i);
  SwfAction& r = memory::Ref<SwfAction>(a);
  // Four distinct values let the freed list show that no text was missed or freed twice.
  r.url = 0x7101, r.target = 0x7202, r.pushValue = 0x7303, r.label = 0x7404;
  Call<guest::Thiscall, void(uint32_t)>(kSwfActionDestructAt, a);
  std::vector<uint32_t> texts = freed;
  // Sorting keeps the order of the frees out of the check.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<uint32_t>{0x7101, 0x7202, 0x7303, 0x7404}));
  EXPECT_EQ((std::vector<uint32_t>{r.url, r.target, r.pushValue, r.label, r.prev, r.next}),
            (std::vector<uint32_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.code, int32_t(0xAC000000u));
  EXPECT_EQ(r.skipCount, int32_t(0xAC000018u));
}

}  // namespace
}  // namespace frontend
