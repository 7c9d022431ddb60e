/*
 * Checks the order and the arguments with which queued drawing is replayed. The fixture puts fakes
 * at the addresses of the drawing, string and heap routines; the drawing fakes append a line of
 * text to `drawn`, so a test queues through guest calls, runs the layers and compares the lines.
 * SetUp ends with a reset, since records need list heads to link to. Other tests look straight at
 * record links, the pool count, the text arena and the mutex calls.
 */
#include "title/platform/draw_queue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/state/frame.h"

namespace platform {
namespace {

using guest::Cdecl;

// `blocks` holds the addresses given out by the fake allocator and `allocated` the sizes asked of
// it. Test data made with Alloc directly enters neither, so they cover the queue's own
// allocations.
class DrawQueueTest : public testing_guest::GuestTest {
 protected:
  std::vector<std::string> drawn;
  std::vector<uint32_t> blocks;
  void Draw(const std::string& s) { drawn.push_back(s); }
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, void(int32_t)>(0x14082E, [](int32_t) {});
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)>(
        kDrawImageRecordAt, [this](uint32_t o, int32_t x, int32_t y, int32_t z0, int32_t z1, uint32_t a, int32_t d) {
          // The two integers that replay sets to 0 are merged with a bitwise or, so the line shows
          // 0 only when both are 0.
          Draw("image " + S(o) + " " + S(x) + " " + S(y) + " " + S(z0 | z1) + " " + S(a) + " " + S(d));
        });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                     uint32_t, int32_t)>(kDrawClippedImageRecordAt,
                                         [this](uint32_t o, int32_t x, int32_t y, int32_t, int32_t, uint32_t a, int32_t l,
                                                int32_t t, int32_t r, int32_t b, uint32_t e, uint32_t f, int32_t d) {
                                           Draw("clipped " + S(o) + " " + S(x) + " " + S(y) + " " + S(a) + " " + S(l) +
                                                " " + S(t) + " " + S(r) + " " + S(b) + " " + S(e) + " " + S(f) + " " +
                                                S(d));
                                         });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, int32_t)>(
        kBeginTextBatchAt,
        [this](uint32_t f, int32_t, int32_t, uint32_t a, int32_t d) { Draw("begin " + S(f) + " " + S(a) + " " + S(d)); });
    Fake<Cdecl, void(uint32_t)>(kSetTextColourImmediateAt, [this](uint32_t a) { Draw("colour " + S(a)); });
    Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t)>(
        kSetTextClipAt, [this](int32_t l, int32_t t, int32_t r, int32_t b) {
          Draw("clip " + S(l) + " " + S(t) + " " + S(r) + " " + S(b));
        });
    Fake<Cdecl, void()>(kEndTextBatchAt, [this] { Draw("end"); });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(
        kDrawGlyphRunAt, [this](int32_t x, int32_t y, uint32_t text, int32_t n) {
          // The text is read as bytes, so a UTF-16 string stops at the zero high byte of its first
          // letter: hel shows as h.
          Draw("run " + S(x) + " " + S(y) + " " + memory::ReadGuestCString(text, 1) + " " + S(n));
        });
    Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)>(
        kDrawRectRecordAt, [this](int32_t l, int32_t t, int32_t r, int32_t b, int32_t, uint32_t a, int32_t d) {
          Draw("rect " + S(l) + " " + S(t) + " " + S(r) + " " + S(b) + " " + S(a) + " " + S(d));
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, uint32_t, uint32_t, int32_t)>(
        kDrawRotatedImageRecordAt,
        [this](uint32_t o, float x, float y, float angle, float scale, uint32_t a, uint32_t w, int32_t d) {
          Draw("rotated " + S(o) + " " + S(int(x)) + " " + S(int(y)) + " " + S(int(angle)) + " " + S(int(scale)) + " " +
               S(a) + " " + S(w) + " " + S(d));
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x3A29E, [](uint32_t t) {
      uint32_t n = 0;
      while (memory::Load16(t + 2 * n)) ++n;
      return n;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x3A221, [](uint32_t d, uint32_t s, int32_t n) {
      int32_t i = 0;
      // Copies at most n units and then writes a terminator, so the destination needs n + 1 units,
      // matching the 2 * n + 2 bytes that QueueText requests.
      for (; i < n && memory::Load16(s + 2 * i); ++i) memory::Store16(d + 2 * i, memory::Load16(s + 2 * i));
      memory::Store16(d + 2 * i, 0);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t) {
      allocated.push_back(size);
      blocks.push_back(Alloc(size));
      return blocks.back();
    });
    // Only blocks the queue allocated are freed.
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) {
      EXPECT_NE(std::find(blocks.begin(), blocks.end(), block), blocks.end()) << block;
      ++freed;
    });
    Fake<Cdecl, void(uint32_t)>(kSetCurrentFontAt, [](uint32_t) {});
    Reset();
  }
  static std::string S(int64_t v) { return std::to_string(v); }
  void Reset() { Call<Cdecl, void()>(kResetDrawQueueAt); }
  void Run(int32_t first = 0, int32_t last = 7) { Call<Cdecl, void(int32_t, int32_t)>(kRunDrawLayersAt, first, last); }
  uint32_t AllocCommand(int32_t layer, uint32_t after, uint32_t flags, uint32_t owner) {
    return Call<Cdecl, uint32_t(int32_t, uint32_t, uint32_t, uint32_t)>(0x14018E, layer, after, flags, owner);
  }
  // Queues a rectangle without an owner, told apart in the output by `left`.
  void Rect(int32_t left, int32_t layer) {
    Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t)>(kSetupScreenPassAt, left, 0, 1, 1, layer,
                                                                            0u);
  }
  void Image(uint32_t owner, int32_t x, int32_t layer, uint32_t grouped) {
    Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t)>(kQueueImageCommandAt, owner, x, 0, layer,
                                                                               grouped, 0u);
  }
  uint32_t WText(const std::u16string& s) {
    const uint32_t a = Alloc(2 * uint32_t(s.size()) + 2);
    for (size_t i = 0; i <= s.size(); ++i) memory::Store16(a + 2 * uint32_t(i), i < s.size() ? s[i] : 0);
    return a;
  }
  DrawCommandRecord& Record(uint32_t r) { return memory::Ref<DrawCommandRecord>(r); }
  std::vector<uint32_t> allocated;
  int freed = 0;
};

TEST_F(DrawQueueTest, GroupsWithoutOwnerReplayInReverseOrder) {
  // Each rectangle goes right behind its layer's head, so layer 3 holds 2 and then 1. Layer 2 runs
  // before it, which puts 3 first.
  Rect(1, 3);
  Rect(2, 3);
  Rect(3, 2);
  Run();
  EXPECT_EQ(drawn, (std::vector<std::string>{"rect 3 0 1 1 0 0", "rect 2 0 1 1 0 0", "rect 1 0 1 1 0 0"}));
}

TEST_F(DrawQueueTest, AnOwnersGroupedRecordsStayTogetherInQueueOrder) {
  const uint32_t owner = Alloc(64), other = Alloc(64);
  state::FrameCounter = 9;
  memory::Store32(owner + 32 + 4 * 1, 0x12345);  // a pointer of an earlier frame
  // The first image starts a group and the second lands in front of it. The third and fourth each
  // follow the owner's last record, giving 2, 1, 3, 4. The owner's stamp differs from frame 9 at
  // the first image, so the planted pointer is cleared and not followed.
  Image(owner, 1, 1, 0);
  Image(other, 2, 1, 0);
  Image(owner, 3, 1, 1);
  Image(owner, 4, 1, 1);
  Run();
  EXPECT_EQ(drawn, (std::vector<std::string>{"image " + S(other) + " 2 0 0 0 0", "image " + S(owner) + " 1 0 0 0 0",
                                             "image " + S(owner) + " 3 0 0 0 0", "image " + S(owner) + " 4 0 0 0 0"}));
  EXPECT_EQ(memory::Load32(owner + 20), 9u);
  // The front bit puts the owner's next record at the front, and it becomes the owner's last.
  drawn.clear();
  Image(owner, 5, 1, 0);
  // The four earlier images took records 8 to 11, so the fifth is 12.
  EXPECT_EQ(memory::Load32(owner + 32 + 4), DrawRecordAt(12));
  Run(1, 1);
  // Replay does not unlink records, so this run draws the earlier images again; only the first
  // line is checked.
  EXPECT_EQ(drawn.front(), "image " + S(owner) + " 5 0 0 0 0");
}

TEST_F(DrawQueueTest, InsertingBehindARecordMarksTheGroupAsContinued) {
  const uint32_t a = AllocCommand(0, 0, 0, 0);
  const uint32_t b = AllocCommand(0, a, 0, 0);
  EXPECT_EQ(Record(a).flags, kDrawContinuedBit);
  EXPECT_EQ(Record(b).flags, 0u);
  // The group is already a, b, so the record put between them must take the bit, while a keeps its
  // own.
  const uint32_t c2 = AllocCommand(0, a, 0, 0);
  EXPECT_EQ(Record(c2).flags, kDrawContinuedBit);
  EXPECT_EQ(Record(a).next, c2);
  EXPECT_EQ(Record(c2).next, b);
}

TEST_F(DrawQueueTest, TheThousandAndSixteenthCommandIsRefusedAndTheCountKeepsRising) {
  // The eight heads count as used, so 1015 calls bring the count to 1023. The next would make it
  // 1024 and is refused; two refusals leave 1025.
  for (int i = 0; i < 1015; ++i) ASSERT_NE(AllocCommand(0, 0, 0, 0), 0u) << i;
  EXPECT_EQ(AllocCommand(0, 0, 0, 0), 0u);
  EXPECT_EQ(AllocCommand(0, 0, 0, 0), 0u);
  EXPECT_EQ(int32_t(DrawRecordsUsed), 1025);
  // The adders write nothing when refused.
  const uint32_t chain = DrawChainRecord;
  // QueueText returns before it asks for memory or moves the chain, which the empty `allocated`
  // and the unchanged chain record show.
  Call<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(kQueueTextAt, 0, 0, WText(u"ab"), 5);
  Call<Cdecl, void(uint32_t)>(kSelectFontCommandAt, 7u);
  Call<Cdecl, void()>(0x140307);
  EXPECT_EQ(uint32_t(DrawChainRecord), chain);
  EXPECT_TRUE(allocated.empty());
  Reset();
  EXPECT_EQ(int32_t(DrawRecordsUsed), 8);
  EXPECT_EQ(AllocCommand(0, 0, 0, 0), DrawRecordAt(8));
}

TEST_F(DrawQueueTest, TextChainReplaysInOrderWithItsArguments) {
  const uint32_t font = Alloc(32), texture = Alloc(64);
  memory::Store32(font + 16, texture);
  Call<Cdecl, void(uint32_t)>(0x140254, 0x1FFu);  // the low byte, sign-extended
  EXPECT_EQ(memory::Load32(0x1DFF64), 0x1FFu);     // the image's drawing word
  Call<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(kSetTextCommandStyleAt, font, 6, 0u, 0xFF102030u);
  // The word changes after the opener is queued: the opener keeps depth -1, from the low byte
  // 0xFF, while the later rectangle gets 0.
  DrawDepthWrite = 0;
  Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t)>(0x1402C8, 1, 2, 3, 4);
  Call<Cdecl, void(uint32_t)>(kSelectFontCommandAt, 0x80u);
  // The limit of 3 cuts hello to hel, so the copy takes 2 * 3 + 2 = 8 bytes. Replay frees it
  // because no arena is set.
  Call<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(kQueueTextAt, 10, 20, WText(u"hello"), 3);
  Call<Cdecl, void()>(0x140307);
  Rect(9, 6);  // a later group goes in front of the chain
  Run();
  EXPECT_EQ(drawn, (std::vector<std::string>{"rect 9 0 1 1 0 0", "begin " + S(font) + " " + S(0xFF102030u) + " -1",
                                             "clip 1 2 3 4", "colour 128", "run 10 20 h 3", "end"}));
  EXPECT_EQ(allocated, std::vector<uint32_t>{8});
  EXPECT_EQ(freed, 1);
}

TEST_F(DrawQueueTest, TextGoesToTheArenaWhileItFits) {
  const uint32_t arena = Alloc(20);
  TextArenaBase = arena;
  // Capacity counts 16-bit units, so 20 bytes make 10.
  TextArenaCapacity = 10;
  TextArenaUsed = 5;
  // Two characters and a terminator move the count from 5 to 8; they land at bytes 10, 12 and 14
  // of the arena.
  Call<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(kQueueTextAt, 0, 0, WText(u"xy"), 1000000);
  EXPECT_EQ(uint32_t(TextArenaUsed), 8u);
  EXPECT_EQ(memory::Load16(arena + 10), u'x');
  EXPECT_EQ(memory::Load16(arena + 14), 0u);
  // 8 + 3 = 11 exceeds 10, so this text gets 2 * 2 + 2 = 6 bytes from the heap and the count
  // returns to 8.
  Call<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(kQueueTextAt, 0, 0, WText(u"ab"), 1000000);
  EXPECT_EQ(uint32_t(TextArenaUsed), 8u);
  EXPECT_EQ(allocated, std::vector<uint32_t>{6});
  Run();
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(uint32_t(TextArenaUsed), 0u);
}

TEST_F(DrawQueueTest, ImageRecordsCarryTheirPayload) {
  DrawDepthWrite = 1;
  const uint32_t owner = Alloc(64);
  // mirrorX is passed as 0x101 to show that just its low byte is kept: replay hands on 1.
  Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t,
                   uint32_t, uint32_t)>(kQueueImageRectCommandAt, owner, 5, 6, 2, 1u, 0x11u, 1, 2, 3, 4, 0x101u, 0u);
  // This image goes to layer 3 and the clipped one to layer 2, so the clipped one is drawn first.
  // 0x22 and 0x33 print as 34 and 51.
  Call<Cdecl, void(uint32_t, float, float, float, float, int32_t, uint32_t, uint32_t, uint32_t)>(
      kQueueImageTransformCommandAt, owner, 7.0f, 8.0f, 90.0f, 2.0f, 3, 0x22u, 0x33u, 1u);
  // Types 6 and above 9 are skipped.
  Record(AllocCommand(4, 0, 0, 0)).type = 6;
  Record(AllocCommand(4, 0, 0, 0)).type = 10;
  Run();
  EXPECT_EQ(drawn, (std::vector<std::string>{"clipped " + S(owner) + " 5 6 17 1 2 3 4 1 0 1",
                                             "rotated " + S(owner) + " 7 8 90 2 34 51 1"}));
}

// The drawing mutex is the one whose handle the loading display stores at 0x2AE0BC.
TEST_F(DrawQueueTest, TheDrawingMutexIsTheHandleInItsWord) {
  std::vector<std::string> calls;
  Fake<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(xapi::kWaitForSingleObject.kAddress,
                                                     [&](uint32_t handle, uint32_t ms) {
                                                       calls.push_back("wait " + S(handle) + " " + S(ms));
                                                       return 0u;
                                                     });
  Fake<guest::Stdcall, uint32_t(uint32_t)>(xapi::kReleaseMutex.kAddress, [&](uint32_t handle) {
    calls.push_back("release " + S(handle));
    return 1u;
  });
  // Both calls must pass the value stored here: 0x1234 prints as 4660, and the wait's unlimited
  // timeout 0xFFFFFFFF as 4294967295.
  PlantU32(0x2AE0BC, 0x1234);
  Call<Cdecl, uint32_t()>(0x14041B);
  Call<Cdecl, uint32_t()>(0x140429);
  EXPECT_EQ(calls, (std::vector<std::string>{"wait 4660 4294967295", "release 4660"}));
}

}  // namespace
}  // namespace platform
