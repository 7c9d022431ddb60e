/*
 * Drives the countdown update through its guest entry, with the movie, session and audio calls
 * replaced by fakes. The fakes answer from the fixture's fields and append each started track to
 * one list, so a test sets the fields, steps a chosen frame number and compares the list. The
 * channel fakes also check that flags are asked of channel 2 and status of channel 0.
 */
#include "title/script/music_countdown.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace script {
namespace {

using guest::Cdecl;

// The movie, session and audio engine faked with their contracts; a music bank of 80-byte
// entries ended by an empty name.
class MusicCountdownTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, uint32_t()>(0x13FDAA, [this] { return movie; });
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<Cdecl, uint32_t(int32_t)>(kMusicChannelFlagsAt, [this](int32_t ch) {
      EXPECT_EQ(ch, 2);
      return channel2Flags;
    });
    Fake<Cdecl, uint32_t(int32_t)>(kMusicChannelStatusAt, [this](int32_t ch) {
      EXPECT_EQ(ch, 0);
      return channel0Status;
    });
    Fake<Cdecl, uint32_t()>(0x6AF56, [this] { return bank; });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x6DB84, [this](uint32_t entry, int32_t flags) {
      started.push_back("cue " + memory::ReadGuestCString(entry, 80) + " " + std::to_string(flags));
    });
    Fake<Cdecl, void(int32_t, int32_t, int32_t)>(kPlayMusicBankEntryAt, [this](int32_t ch, int32_t i, int32_t f) {
      started.push_back("theme " + std::to_string(ch) + " " + std::to_string(i) + " " + std::to_string(f));
    });
  }
  void Bank(const std::vector<std::string>& names) {
    // One entry more than the names, for the empty name that ends the walk.
    bank = Alloc(80 * uint32_t(names.size() + 1));
    for (size_t i = 0; i < names.size(); ++i) memory::WriteGuestCString(bank + 80 * uint32_t(i), names[i], 80);
  }
  void Step(uint32_t frame) {
    // The update reads the frame counter from guest memory and does not advance it, so each step
    // plants its own.
    PlantU32(0x1DE29C, frame);
    Call<Cdecl, void()>(kUpdateMusicCountdownAt);
  }
  // Bank names are built from the fragments as guest memory holds them, so the tests do not depend
  // on their text.
  std::string Cue() { return memory::ReadGuestCString(kMusicCueFragment, 32); }
  std::string Theme() { return memory::ReadGuestCString(kMusicThemeFragment, 32); }
  // Channel 0 starts out busy, which keeps the theme search quiet until a test clears the status.
  uint32_t movie = 0, channel2Flags = 0, channel0Status = 1, bank = 0;
  uint8_t inGame = 0;
  std::vector<std::string> started;
};

TEST_F(MusicCountdownTest, CountdownFiresOnceAndStartsEveryCueInBankOrder) {
  Bank({"a" + Cue(), "plain", "b" + Cue() + "x"});
  Call<Cdecl, void(int32_t)>(kSetFrameCountdownAt, 2);
  Call<Cdecl, void(int32_t)>(kSetFrameCountdownParamAt, 77);
  EXPECT_EQ(MusicCountdownParam, 77);
  // 0x21 contains the held bit 0x20, while 0x01 below does not, so only the second lets the count
  // move.
  channel2Flags = 0x21;  // a cue still playing holds the countdown
  Step(1);
  EXPECT_EQ(MusicCountdown, 2);
  channel2Flags = 0x01;
  Step(2);
  EXPECT_EQ(MusicCountdown, 1);
  EXPECT_TRUE(started.empty());
  Step(3);
  EXPECT_EQ(MusicCountdown, -1);
  EXPECT_EQ(started, (std::vector<std::string>{"cue a" + Cue() + " 35", "cue b" + Cue() + "x 35"}));
  // The count runs on to -2 and, being past zero, starts nothing more.
  Step(4);
  EXPECT_EQ(MusicCountdown, -2);
  EXPECT_EQ(started.size(), 2u);
}

TEST_F(MusicCountdownTest, NothingMovesDuringAMovieOrASession) {
  Bank({"x" + Cue()});
  MusicCountdown = 1;
  channel0Status = 0;
  inGame = 1;
  // With a count of 1, a step that got past the guards would reach zero and start the cue; the
  // session and the movie are each tried alone.
  Step(16);
  movie = 1;
  inGame = 0;
  Step(32);
  EXPECT_EQ(MusicCountdown, 1);
  EXPECT_TRUE(started.empty());
}

TEST_F(MusicCountdownTest, ThemeRestartsOnlyOnSixteenthFramesWhileChannelZeroIsIdle) {
  Bank({"intro", "menu" + Theme(), "other" + Theme()});
  MusicCountdown = 1000;
  channel0Status = 1;
  Step(16);
  EXPECT_TRUE(started.empty());
  channel0Status = 0;
  Step(17);
  EXPECT_TRUE(started.empty());
  Step(32);
  // Entries 1 and 2 both match, and only the first is started: channel 0, index 1, flags 3.
  EXPECT_EQ(started, std::vector<std::string>{"theme 0 1 3"});
  // A bank without a theme and then a null bank must both leave the list at its one entry.
  Bank({"intro", "quiet"});
  Step(48);
  bank = 0;
  Step(64);
  EXPECT_EQ(started.size(), 1u);
}

}  // namespace
}  // namespace script
