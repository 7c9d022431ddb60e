/*
 * Calls small guest routines at their addresses and compares the answer or the globals afterwards
 * with values planted beforehand. Globals that a routine must leave alone get distinct values, so
 * a stray store would show. No test relies on another, since each plants what its routine reads.
 */
#include "title/main/front_end_services.h"

#include <cstdint>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

using guest::Cdecl;

class FrontEndServicesTest : public testing_guest::GuestTest {};

TEST_F(FrontEndServicesTest, PresetByteIsReadAsItStands) {
  // 0xA5 tells a plain read from one that turns any nonzero value into 1.
  for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{0xA5}}) {
    GameSessionPresetByte = value;
    EXPECT_EQ((Call<Cdecl, uint8_t()>(kGetSessionPresetByteAt)), value);
  }
}

TEST_F(FrontEndServicesTest, ResetSetsEveryMarkerBitAndNothingBeside) {
  GameSaveMarker = 0x0123456789ABCDEFull;
  GameCancelStepByte = 0x3C;
  GameSessionPresetByte = 0x5A;
  Call<Cdecl, void()>(kGameResetSaveMarkerAt);
  EXPECT_EQ(uint64_t(GameSaveMarker), ~uint64_t{0});
  EXPECT_EQ(GameCancelStepByte, 0x3C);
  EXPECT_EQ(GameSessionPresetByte, 0x5A);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kGameFirstClearMarkerBitAt)), kSaveMarkerLimit);
}

// Bits counted from 1: bit 0 never decides, and the answer stops at 48.
TEST_F(FrontEndServicesTest, FirstClearBitFromOneUpToTheLimit) {
  auto bits = [](int first, int last) {  // bits first..last set
    uint64_t m = 0;
    // The one must be 64 bits wide: i reaches 63, and shifting an int that far is undefined.
    for (int i = first; i <= last; ++i) m |= uint64_t{1} << i;
    return m;
  };
  struct Case {
    uint64_t marker;
    int32_t expected;
  };
  const Case cases[] = {
      {0, 1},
      {1, 1},                                    // only bit 0
      {bits(2, 63), 1},                           // bit 1 clear
      {bits(1, 5), 6},
      {bits(0, 5), 6},
      {bits(1, 2) | bits(4, 63), 3},
      {bits(1, 46), 47},
      {bits(1, 46) | bits(48, 63), 47},
      {bits(1, 47), 48},
      {bits(1, 63), 48},
      {~uint64_t{0}, 48},
  };
  for (const Case& k : cases) {
    GameSaveMarker = k.marker;
    EXPECT_EQ((Call<Cdecl, int32_t()>(kGameFirstClearMarkerBitAt)), k.expected) << std::hex << k.marker;
    EXPECT_EQ(uint64_t(GameSaveMarker), k.marker);
  }
}

TEST_F(FrontEndServicesTest, CancelStepRaisesItsByte) {
  // Starting from 0x7E shows a plain store of 1: an increment would leave 0x7F, and so would
  // or-ing in bit 0.
  for (uint8_t before : {uint8_t{0}, uint8_t{0x7E}}) {
    GameCancelStepByte = before;
    GameSessionPresetByte = 0x11;
    Call<Cdecl, void()>(kGameCancelStepAt);
    EXPECT_EQ(GameCancelStepByte, 1);
    EXPECT_EQ(GameSessionPresetByte, 0x11);
  }
}

}  // namespace
}  // namespace mainloop
