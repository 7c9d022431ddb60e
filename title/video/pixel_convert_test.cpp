/*
 * Calls conversion routines by guest address and checks rules that several of them share: chroma
 * moves with column parity, split runs join up, zero counts change nothing, and loop heads cannot
 * be entered. PointState puts the shared row pointers back to their starting places, so a test
 * calls it before a run whose movement it measures from there. Take captures both destinations and
 * the pointers, which lets two runs be compared as a whole.
 */
#include "title/video/pixel_convert.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/video/test_pixel_convert.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;

class PixelConvertTest : public video_testing::PixelConvertFixture {
 protected:
  void SetUp() override {
    PixelConvertFixture::SetUp();
    PlantTables();
  }
  struct Snapshot {
    std::vector<uint8_t> dest0, dest1;
    State state;
  };
  Snapshot Take() { return {Bytes(dest0, kDestBytes), Bytes(dest1, kDestBytes), ReadState()}; }
  void Row(uint32_t at, uint32_t x, uint32_t count) { Call<Cdecl, void(uint32_t, uint32_t)>(at, x, count); }
};

// One-row colour members of every table group.
const uint32_t kConvertColourRows[] = {
    0x1A4A80,  // ConvertYuv32
    0x1A5990,  // ConvertYuvAlpha32X2Y2
    0x1A6FB0,  // ConvertYuv16
    0x1A6850,  // ConvertYuv16Y2
    0x1A8360,  // ConvertYuvAlpha4444
    0x1A9180,  // ConvertYuvAlpha1555X2
    0x1A97B0,  // ConvertYuvAlpha1555
};

TEST_F(PixelConvertTest, TheColumnParityMovesTheChroma) {
  for (uint32_t at : kConvertColourRows) {
    // The last value is odd with its top bit set, so it shows that bit 0 alone decides: x 4 moves
    // the chroma by 0, x 5 and x 0x80000001 by 1.
    for (uint32_t x : {4u, 5u, 0x80000001u}) {
      PointState();
      Row(at, x, 1);
      const uint32_t moved = x & 1;
      EXPECT_EQ(ChromaU, chromaU + moved) << std::hex << at << " " << x;
      EXPECT_EQ(ChromaV, chromaV + moved) << std::hex << at << " " << x;
      EXPECT_EQ(LumaRow0, luma0 + 1) << std::hex << at;
    }
  }
}

TEST_F(PixelConvertTest, ARunSplitInTwoCallsEqualsOneCall) {
  const uint32_t members[] = {0x1A6EE0, 0x1A4A80, 0x1A5D30, 0x1A6C70, 0x1A7AF0, 0x1A8F10, 0x1A97B0};
  for (uint32_t at : members) {
    PointState();
    memory::FillGuest(dest0, kFill, kDestBytes);
    Row(at, 0, 8);
    Snapshot whole = Take();
    PointState();
    memory::FillGuest(dest0, kFill, kDestBytes);
    Row(at, 0, 3);
    // The second call has to start at column 3 to keep the parity: columns 0 to 2 move the chroma
    // once and 3 to 7 three times, 4 in all as in the whole run.
    Row(at, 3, 5);
    Snapshot split = Take();
    EXPECT_EQ(split.dest0, whole.dest0) << std::hex << at;
    EXPECT_EQ(split.state, whole.state) << std::hex << at;
  }
  // The state is repointed for each member, so this looks at the last one in the list only.
  EXPECT_EQ(ChromaU, chromaU + 4);
}

TEST_F(PixelConvertTest, ZeroCountsLeaveEverythingAlone) {
  // The state is not repointed between the calls below, so drift from one of them still shows in
  // the final comparison.
  const Snapshot before = Take();
  for (uint32_t at : kConvertColourRows) {
    Row(at, 1, 0);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // Two-row members: count 0 converts nothing and answers x where they answer.
  const uint32_t pairs[] = {0x1A4B40, 0x1A5A90, 0x1A6F30, 0x1A7080, 0x1A82A0, 0x1A94F0, 0x1A9700, 0x1A98A0};
  for (uint32_t at : pairs) {
    // A stale eax could pass for an answer, so it is given a value other than the expected 0x1234.
    c.eax = 0x5A5A5A5A;
    uint32_t answer = Call<Cdecl, uint32_t(uint32_t, uint32_t)>(at, 0u, 0x1234u);
    if (at != 0x1A7080 && at != 0x1A94F0 && at != 0x1A98A0) EXPECT_EQ(answer, 0x1234u) << std::hex << at;
    EXPECT_EQ(c.esp, kStackTop);
  }
  // Lane members: n = 0 returns at once with n popped.
  const uint32_t lanes[] = {0x1A4C30, 0x1A5F40, 0x1AB7A0, 0x1ABA19, 0x1ABD40, 0x1AB5E0, 0x1A7190,
                            0x1A73D2, 0x1A85A0, 0x1A87F6, 0x1A9A00, 0x1A9C55, 0x1AAE80, 0x1AB0E0,
                            0x1AB3E0, 0x1AAD40, 0x1AB4E4, 0x1AAA50, 0x1AAB40, 0x1AABE0, 0x1AACA0};
  for (uint32_t at : lanes) {
    Call<Stdcall, void(uint32_t)>(at, 0u);
    EXPECT_EQ(c.esp, kStackTop) << std::hex << at;
  }
  const Snapshot after = Take();
  EXPECT_EQ(after.dest0, before.dest0);
  EXPECT_EQ(after.dest1, before.dest1);
  EXPECT_EQ(after.state, before.state);
}

TEST_F(PixelConvertTest, LoopHeadsAreNotEntries) {
  for (uint32_t at : {0x1A96ADu, 0x1A97C8u, 0x1AA557u, 0x1A408Au, 0x1A9016u}) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", at);
    // The inner parentheses keep the commas of the template arguments from splitting the macro
    // argument.
    EXPECT_GUEST_TRAP((Call<Cdecl, void(uint32_t, uint32_t)>(at, 0u, 1u)), text);
  }
}

}  // namespace
}  // namespace video
