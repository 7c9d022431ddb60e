/*
 * Runs the music request, fade and ambient routines at their guest addresses, with the routines
 * around them replaced by fakes, and checks what reaches the queue, the volume call and guest
 * memory. A test builds a track table, points bank or list at it, makes the call and then reads
 * queued or log. Random choices are predicted by a second copy of the generator, which has to
 * start from the same seed and be drawn from in the same order as the code under test. The ambient
 * tests intercept the request itself, so they see names and flags instead of queued streams.
 */
#include "title/audio/music_requests.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/audio/entries.h"
#include "title/audio/music_engine.h"
#include "title/state/session.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// Holds just the columns the tests vary; Table gives wordB and loopOffset fixed values and leaves
// wordA unset.
struct TrackRow {
  const char* name;
  int32_t length;
  uint32_t start;
  int16_t locale;
};

// Sets the area to a1 and the locale to 9, which is why the tests expect the pack a1_music and the
// file a1.xmu, and why entries of locale 0 or 9 are accepted. The fakes read the members when they
// are called, so a test can change bank, list or status between calls.
class MusicRequestsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    memory::WriteGuestCString(state::kCurrentLevelName, "a1", 9);
    state::LanguageIndex = 9;
    // With bank at 0 the pack itself is reported absent. Otherwise the handle only has to be
    // nonzero, since the item fake is given the pack's name and not this value.
    Fake<Cdecl, uint32_t(uint32_t)>(0x52CC1, [this](uint32_t name) {
      return memory::ReadGuestCString(name, 64) == "a1_music" && bank ? 0x7000u : 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(memory::ReadGuestCString(pack, 64), "a1_music");
      EXPECT_EQ(memory::ReadGuestCString(item, 64), "tracks");
      EXPECT_EQ(load, 1u);
      return bank;
    });
    // The music list's record as the image's static initialisation builds it.
    memory::WriteGuestCString(0x1B514C, "music", 6);
    memory::WriteGuestCString(0x1BAA40, "musiclist", 10);
    // The fake below follows the pointers at +4 and +8 of this record, so these stores must agree
    // with the names it expects.
    memory::Store32(0x436808, 0xFFFFFFFFu);
    memory::Store32(0x43680C, 0x1B514C);
    memory::Store32(0x436810, 0x1BAA40);
    Fake<guest::Thiscall, uint32_t(uint32_t)>(0x539FA, [this](uint32_t record) {
      EXPECT_EQ(record, 0x436808u);
      EXPECT_EQ(memory::ReadGuestCString(memory::Load32(record + 4), 16), "music");
      EXPECT_EQ(memory::ReadGuestCString(memory::Load32(record + 8), 16), "musiclist");
      return list;
    });
    using EnqueueSig = void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t);
    // The sixth argument is left unnamed and unrecorded, so no test checks it.
    Fake<Stdcall, EnqueueSig>(0x6CCE4, [this](uint32_t channel, uint32_t file, uint32_t flags, uint32_t start,
                                              int32_t length, uint32_t, uint32_t wordB, uint32_t loop) {
      queued.push_back({channel, memory::ReadGuestCString(file, 80), flags, start, length, wordB, loop});
    });
    // Logs channel 2's volume, the third float of the array, as it stands when the call arrives. A
    // routine that stored the volume only after this call would log the old value.
    Fake<Cdecl, void()>(kApplyMusicVolumesAt, [this]() {
      log.push_back("volumes " + std::to_string(memory::LoadF32(kMusicChannelVolume + 8)));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(kMusicChannelStatusAt, [this](uint32_t ch) { return status[ch]; });
    Fake<Cdecl, uint32_t(uint32_t)>(kMusicChannelQueuedFlagsAt, [this](uint32_t ch) { return queuedFlags[ch]; });
  }
  // Builds a track table in guest memory and returns its address. One entry more than the rows is
  // allocated and never written: it is the end marker, so its name has to read as empty. Names
  // must fit in 60 bytes with their terminator, as strcpy does not check.
  uint32_t Table(std::initializer_list<TrackRow> rows) {
    uint32_t table = Alloc(80 * uint32_t(rows.size() + 1));
    uint32_t i = 0;
    for (const TrackRow& r : rows) {
      MusicTrackEntry& e = memory::Ref<MusicTrackEntry>(table + 80 * i++);
      std::strcpy(e.name, r.name);
      e.length = r.length;
      e.start = r.start;
      e.locale = r.locale;
      // A negative value shows that the 16-bit field is sign-extended on its way to the queue,
      // where it is expected as 0xFFFFFFFE.
      e.wordB = -2;
      e.loopOffset = 5;
    }
    return table;
  }
  // Steps the test's copy of the generator, whose guest state lies at 0x2AFA28, and returns the
  // high half, 0 to 65535. The multiplication wraps at 32 bits as part of the sequence. One call
  // too many or too few puts every later prediction out of step.
  uint32_t NextRandom() {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  }
  struct Queued {
    uint32_t channel;
    std::string file;
    uint32_t flags, start;
    int32_t length;
    uint32_t wordB, loop;
  };
  // bank and list are guest addresses of tables, with 0 for one that is not there.
  uint32_t bank = 0, list = 0, state = 0;
  uint32_t status[3] = {}, queuedFlags[3] = {};
  std::vector<Queued> queued;
  std::vector<std::string> log;
};

// The result is the entry's guest address, so the third row is expected at bank + 160. Names match
// whole: battles does not find battle.
TEST_F(MusicRequestsTest, TheLookupGivesTheChosenEntryOrNone) {
  bank = Table({{"intro", 10, 0x50, 0}, {"battle", 100, 0x100, 0}, {"battle", 100, 0x200, 9}, {"boss", 20, 0x300, 4}});
  auto lookup = [this](const char* name) { return Call<Stdcall, uint32_t(uint32_t)>(0x6B718, AllocString(name)); };
  EXPECT_EQ(lookup("intro"), bank);
  EXPECT_EQ(lookup("battle"), bank + 2 * 80);  // the locale's entry over the common one
  EXPECT_EQ(lookup("battles"), 0u);
  EXPECT_EQ(lookup("boss"), 0u);  // another locale's only
  bank = 0;
  EXPECT_EQ(lookup("intro"), 0u);  // no bank loaded
}

TEST_F(MusicRequestsTest, TheBankPrefersTheLocaleThenTheCommonEntry) {
  struct Case {
    int16_t first, second;
    uint32_t chosenStart;  // 0: nothing
  };
  // With locale 9 in force, {0, 9} and {9, 0} both choose the 9, so the order of the rows does not
  // matter. {0, 3} and {3, 0} fall back to the 0, and {3, 4} leaves nothing to play.
  for (Case k : {Case{0, 9, 0x200}, Case{9, 0, 0x100}, Case{0, 3, 0x100}, Case{3, 0, 0x200}, Case{3, 4, 0}}) {
    bank = Table({{"intro", 10, 0x50, 0}, {"battle", 100, 0x100, k.first}, {"battle", 100, 0x200, k.second}});
    queued.clear();
    Call<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x6D77C, 1u, AllocString("battle"), 0x10u);
    if (k.chosenStart == 0) {
      EXPECT_TRUE(queued.empty());
      continue;
    }
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].start, k.chosenStart) << k.first << " " << k.second;
    EXPECT_EQ(queued[0].channel, 1u);
    EXPECT_EQ(queued[0].file, "a1.xmu");
    EXPECT_EQ(queued[0].flags, 0x10u);
    EXPECT_EQ(queued[0].length, 100);
    EXPECT_EQ(queued[0].wordB, 0xFFFFFFFEu);
    EXPECT_EQ(queued[0].loop, 5u);
  }
  // A zero-length entry, an unknown name and an unloaded bank queue nothing.
  queued.clear();
  bank = Table({{"silence", 0, 0x100, 0}});
  Call<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x6D77C, 1u, AllocString("silence"), 0u);
  Call<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x6D77C, 1u, AllocString("other"), 0u);
  bank = 0;
  Call<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x6D77C, 1u, AllocString("silence"), 0u);
  EXPECT_TRUE(queued.empty());
}

// Of the four calls two queue a track: index 0, although its length is 0, and index 1. Index 2 is
// the end marker and -1 is out of range.
TEST_F(MusicRequestsTest, ABankEntryByIndex) {
  bank = Table({{"a", 0, 0x10, 0}, {"b", 5, 0x20, 0}});
  using Sig = void(uint32_t, int32_t, uint32_t);
  Call<Cdecl, Sig>(kPlayMusicByIndexAt, 0u, 0, 1u);  // no length test here
  Call<Cdecl, Sig>(kPlayMusicByIndexAt, 0u, 2, 1u);  // the end marker lies before it
  Call<Cdecl, Sig>(kPlayMusicByIndexAt, 0u, -1, 1u);
  Call<Cdecl, Sig>(kPlayMusicByIndexAt, 2u, 1, 3u);
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].start, 0x10u);
  EXPECT_EQ(queued[1].start, 0x20u);
  EXPECT_EQ(queued[1].channel, 2u);
  EXPECT_EQ(queued[1].file, "a1.xmu");
}

// The list differs from the bank: its first theme belongs to locale 3, and the search stops there
// and plays nothing, although a theme for every locale follows. menu is found because its locale
// is 9.
TEST_F(MusicRequestsTest, TheMusicListTakesTheFirstEntryOfAName) {
  list = Table({{"theme", 10, 0x10, 3}, {"theme", 10, 0x20, 0}, {"menu", 10, 0x30, 9}});
  using Sig = void(uint32_t, uint32_t, uint32_t);
  Call<Cdecl, Sig>(0x6D6EE, 1u, AllocString("theme"), 36u);
  EXPECT_TRUE(queued.empty());
  Call<Cdecl, Sig>(0x6D6EE, 1u, AllocString("calm"), 36u);  // not in the list
  EXPECT_TRUE(queued.empty());
  Call<Cdecl, Sig>(0x6D6EE, 1u, AllocString("menu"), 36u);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].file, "music.xmu");
  EXPECT_EQ(queued[0].start, 0x30u);
  EXPECT_EQ(queued[0].flags, 36u);
}

// The draw is taken modulo the number of entries whose names start with the prefix, here four.
// calm is not counted, but the zero-length fight3 is, so a draw of 2 uses up a random number and
// queues nothing.
TEST_F(MusicRequestsTest, ARandomTrackOfAPrefix) {
  list = Table({{"fight1", 10, 0x10, 0}, {"calm", 10, 0x20, 0}, {"fight2", 10, 0x30, 0},
                {"fight3", 0, 0x40, 0}, {"fight4", 10, 0x50, 0}});
  using Sig = void(uint32_t, uint32_t, uint32_t);
  memory::Store32(0x2AFA28, 1234);
  Call<Cdecl, Sig>(0x6D89B, 1u, AllocString("quiet"), 36u);
  EXPECT_EQ(memory::Load32(0x2AFA28), 1234u);  // no match draws nothing
  const uint32_t matching[4] = {0x10, 0x30, 0x40, 0x50};
  state = 1234;
  for (int i = 0; i < 8; ++i) {
    queued.clear();
    // Predicted before the call, because the call advances the guest's generator by one step,
    // which the next check compares with state.
    uint32_t r = NextRandom() % 4;
    Call<Cdecl, Sig>(0x6D89B, 1u, AllocString("fight"), 36u);
    EXPECT_EQ(memory::Load32(0x2AFA28), state);
    if (matching[r] == 0x40) {
      EXPECT_TRUE(queued.empty());  // a zero-length entry is not queued
    } else {
      ASSERT_EQ(queued.size(), 1u);
      EXPECT_EQ(queued[0].start, matching[r]);
    }
  }
}

// The request adds 0x20 to the caller's flags, so 3 becomes 35, and the volume is applied before
// the track is requested. The volume is setting times fade level: 0.5 x 0.5 = 0.25, later 0.5 x
// 1.0 = 0.5.
TEST_F(MusicRequestsTest, Channel2FollowsTheSettingAndTheFade) {
  std::vector<uint32_t> requests;
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x6D77C, [&](uint32_t ch, uint32_t name, uint32_t flags) {
    log.push_back("request " + std::to_string(ch) + " " + memory::ReadGuestCString(name, 16) + " " +
                  std::to_string(flags));
  });
  MusicVolumeSetting = 0.5f;
  MusicFadeLevel = 0.5f;
  Call<Cdecl, void(uint32_t, uint32_t)>(0x6DB84, AllocString("boss"), 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"volumes 0.250000", "request 2 boss 35"}));
  log.clear();
  Call<Cdecl, void()>(0x6CCBA);
  EXPECT_TRUE(log.empty());
  // While channel 2's status is 0 the refresh applies nothing; this nonzero status lets the second
  // call through.
  status[2] = 0x21;
  MusicFadeLevel = 1.0f;
  Call<Cdecl, void()>(0x6CCBA);
  EXPECT_EQ(log, std::vector<std::string>{"volumes 0.500000"});
}

// Ducking by 0.75 sets the target to 1 - 0.75 = 0.25 and leaves the level to the frame step. The
// refresh is faked to count how often the step reports a changed level.
TEST_F(MusicRequestsTest, DuckingSetsTheTargetAndTheLevelFollowsIt) {
  int refreshes = 0;
  Fake<Cdecl, void()>(0x6CCBA, [&]() { ++refreshes; });
  MusicFadeLevel = 1.0f;
  Call<Cdecl, void(float)>(0x6AEBA, 0.75f);
  EXPECT_EQ(MusicFadeTarget.Get(), 0.25f);
  float target = 0.25f, level = 1.0f;
  for (int frame = 0; frame < 40; ++frame) {
    // The target recovers before the level moves, so the first frame aims at 0.25 + 1/60, about
    // 0.267, while the level drops from 1.0 to 0.95. They meet after about 12 frames, and from
    // then on the clamp keeps the level on the rising target. Sums are made in double and narrowed
    // once, to agree with the routine's results.
    target = std::min(1.0f, float(double(target) + double(kMusicFrameTime())));
    if (level > target)
      level = std::max(float(double(level) - double(kMusicFadeRate())), target);
    else if (level < target)
      level = std::min(float(double(level) + double(kMusicFadeRate())), target);
    Call<Cdecl, void()>(kMusicFadeStepAt);
    EXPECT_FLOAT_EQ(MusicFadeTarget.Get(), target) << frame;
    EXPECT_FLOAT_EQ(MusicFadeLevel.Get(), level) << frame;
  }
  EXPECT_GT(refreshes, 0);
  // Settled: no change, no refresh.
  for (int frame = 0; frame < 100; ++frame) Call<Cdecl, void()>(kMusicFadeStepAt);
  refreshes = 0;
  Call<Cdecl, void()>(kMusicFadeStepAt);
  EXPECT_EQ(MusicFadeLevel.Get(), 1.0f);
  EXPECT_EQ(refreshes, 0);
  // The silenced area outside locale 9.
  memory::WriteGuestCString(state::kCurrentLevelName, "silent", 9);
  // In locale 9 the area name changes nothing. In locale 3 the level falls from 1.0 to 0.0 in a
  // single step, not at the fade rate, with one refresh.
  Call<Cdecl, void()>(kMusicFadeStepAt);
  EXPECT_EQ(MusicFadeLevel.Get(), 1.0f);
  state::LanguageIndex = 3;
  Call<Cdecl, void()>(kMusicFadeStepAt);
  EXPECT_EQ(MusicFadeLevel.Get(), 0.0f);
  EXPECT_EQ(refreshes, 1);
}

// Replaces the bank request with a recorder that insists on channel 2 and flags 0x80, so these
// tests need no track table. The base SetUp supplies the volume and channel status fakes.
class AmbientMusicTest : public MusicRequestsTest {
 protected:
  void SetUp() override {
    MusicRequestsTest::SetUp();
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x6D77C, [this](uint32_t ch, uint32_t name, uint32_t flags) {
      EXPECT_EQ(ch, 2u);
      EXPECT_EQ(flags, 0x80u);
      played.push_back(memory::ReadGuestCString(name, 64));
    });
    // The fixed 0.5 is the gain factor in the expected volume; the spread passed in is kept for
    // checking.
    Fake<Cdecl, double(uint32_t, int32_t)>(0x14F85, [this](uint32_t, int32_t spread) {
      spreads.push_back(spread);
      return 0.5;
    });
  }
  void Parse(const std::string& text) {
    Call<Cdecl, void(uint32_t)>(0x6B21F, AllocString(text.c_str()));
  }
  // The countdown the set's waits give for a draw of the shared generator.
  int32_t Countdown(int32_t shortest, int32_t longest) {
    // Draws once, so calls must follow the order in which the code sets its countdowns. Waits of
    // 10 and 20 with a draw of 32768 give (5 + 10) x 60 = 900 frames.
    return int32_t((double(NextRandom()) * (longest - shortest) / 65536.0 + shortest) * 60.0);
  }
  void Update() { Call<Cdecl, void()>(kUpdateAmbientMusicAt); }
  std::vector<std::string> played;
  std::vector<int32_t> spreads;
};

// A lone number can give a set its waits, so 5 means 5 to 5. In the second set the number before
// the names becomes firstValue and the one after them spread. Names are stored in lower case, and
// the name after the bad line is not added.
TEST_F(AmbientMusicTest, SetsAreParsedWithTheirWaitsValuesAndNames) {
  memory::Store32(0x2AFA28, 77);
  state = 77;
  Parse("; ambient music\r\n\r\n[soon-late]\r\n5\r\nname=wind\r\n[10-20]\r\n3\r\nName=Forest\r\nname=cave\r\n7\r\n;skip\r\n"
        "bad line\nname=orphan\n");
  ASSERT_EQ(AmbientMusicSetCount.Get(), 2u);
  const AmbientMusicSet& a = memory::Ref<AmbientMusicSet>(kAmbientMusicSets);
  EXPECT_EQ(a.shortestWait, 5);
  EXPECT_EQ(a.longestWait, 5);
  // The result is 300 whatever is drawn, but the draw still has to be made: the second set's
  // countdown comes from the next number.
  EXPECT_EQ(a.countdown, Countdown(5, 5));
  EXPECT_EQ(a.countdown, 300);
  EXPECT_EQ(a.nameCount, 1u);
  EXPECT_STREQ(a.names[0].name, "wind");
  const AmbientMusicSet& b = memory::Ref<AmbientMusicSet>(kAmbientMusicSets + sizeof(AmbientMusicSet));
  EXPECT_EQ(b.shortestWait, 10);
  EXPECT_EQ(b.longestWait, 20);
  EXPECT_EQ(b.countdown, Countdown(10, 20));
  EXPECT_GE(b.countdown, 600);
  EXPECT_LT(b.countdown, 1200);
  EXPECT_EQ(b.firstValue, 3);
  EXPECT_EQ(b.spread, 7);
  EXPECT_EQ(b.nameCount, 2u);
  EXPECT_STREQ(b.names[0].name, "forest");
  EXPECT_STREQ(b.names[1].name, "cave");
  // No text: no sets.
  Call<Cdecl, void(uint32_t)>(0x6B21F, 0u);
  EXPECT_EQ(AmbientMusicSetCount.Get(), 0u);
}

// Of 21 names the first set keeps 16, the x name and n0 to n14. Of 21 sets 16 are kept, ending
// with s14.
TEST_F(AmbientMusicTest, LongLinesManyNamesAndManySetsAreBounded) {
  std::string text = "[1-2]\nname=" + std::string(300, 'x') + "\n";
  for (int i = 0; i < 20; ++i) text += "name=n" + std::to_string(i) + "\n";
  for (int i = 0; i < 20; ++i) text += "[3-4]\nname=s" + std::to_string(i) + "\n";
  Parse(text);
  EXPECT_EQ(AmbientMusicSetCount.Get(), 16u);
  const AmbientMusicSet& a = memory::Ref<AmbientMusicSet>(kAmbientMusicSets);
  EXPECT_EQ(a.nameCount, 16u);
  // 39 characters and the terminator fill the 40-byte name; one more would spill into played,
  // which the next check expects to be 0.
  EXPECT_EQ(std::string(a.names[0].name), std::string(39, 'x'));
  EXPECT_EQ(a.names[0].played, 0u);
  EXPECT_STREQ(a.names[15].name, "n14");
  const AmbientMusicSet& last = memory::Ref<AmbientMusicSet>(kAmbientMusicSets + 15 * sizeof(AmbientMusicSet));
  EXPECT_STREQ(last.names[0].name, "s14");
}

// Waits of 1 to 2 seconds give 60 to 119 frames. The updates that count down play nothing, and the
// one after them fires.
TEST_F(AmbientMusicTest, ASetFiresWhenItsCountdownRunsOutAndPlaysEachNameOnceARound) {
  memory::Store32(0x2AFA28, 5);
  state = 5;
  // Below the cap of 1, so the final volume is 0.8 x 0.5 = 0.4.
  MusicVolumeSetting = 0.8f;
  Parse("[1-2]\n4\nname=a\nname=b\nname=c\n");
  int32_t countdown = Countdown(1, 2);
  ASSERT_EQ(memory::Ref<AmbientMusicSet>(kAmbientMusicSets).countdown, countdown);
  // It fires on the update that finds the countdown at 0 or below.
  for (int32_t i = 0; i < countdown; ++i) Update();
  EXPECT_TRUE(played.empty());
  std::vector<std::string> expected;
  std::vector<bool> done(3, false);
  const char* names[3] = {"a", "b", "c"};
  for (int round = 0; round < 3; ++round) {
    // The new countdown is drawn before the name is picked; swapping these two draws would spoil
    // both predictions.
    countdown = Countdown(1, 2);
    uint32_t unplayed = 0;
    for (bool d : done) unplayed += d ? 0 : 1;
    // The draw counts unplayed names only. With a already played, r = 1 passes over b and picks c.
    uint32_t r = NextRandom() % unplayed;
    for (uint32_t k = 0; k < 3; ++k) {
      if (done[k]) continue;
      if (r-- == 0) {
        expected.push_back(names[k]);
        done[k] = true;
        break;
      }
    }
    Update();
    EXPECT_EQ(played, expected) << round;
    EXPECT_EQ(memory::Ref<AmbientMusicSet>(kAmbientMusicSets).countdown, countdown);
    // Runs the new countdown down to 0, so that the first update of the next round fires.
    for (int32_t i = 0; i < countdown; ++i) Update();
  }
  // Each name played once; the round then starts again without the one just played.
  std::vector<std::string> sorted = played;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "c"}));
  const AmbientMusicSet& set = memory::Ref<AmbientMusicSet>(kAmbientMusicSets);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(set.names[k].played, names[k] == played.back() ? 1u : 0u) << k;
  EXPECT_EQ(spreads, (std::vector<int32_t>{0, 0, 0}));  // no line after the names set the spread
  // The factor: min(1, setting x scale) x gain x scale.
  EXPECT_EQ(log.back(), "volumes 0.400000");
}

// A set that is already due must wait while channel 1 is active or a non-ambient track is queued
// on channel 2. Its countdown stays at 0 and is not lowered further, and it fires once neither
// holds.
TEST_F(AmbientMusicTest, ForegroundMusicSuspendsTheCountdowns) {
  Parse("1\nname=a\n");
  memory::Ref<AmbientMusicSet>(kAmbientMusicSets).countdown = 0;
  status[1] = 0x21;
  Update();
  queuedFlags[2] = 0x20;
  status[1] = 0;
  Update();
  EXPECT_EQ(memory::Ref<AmbientMusicSet>(kAmbientMusicSets).countdown, 0);
  // 0x80 is the flag the ambient requests themselves carry, so it does not hold the sets back as
  // 0x20 did.
  queuedFlags[2] = 0x80;
  Update();
  EXPECT_EQ(played, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace audio
