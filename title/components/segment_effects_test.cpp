/*
 * Drives the segment-effect manager through its guest entry points, with the engine functions
 * around it replaced by fakes that record what they receive. A test obtains the manager, queues
 * segments, delayed calls, messages or a countdown, then runs Update once per simulated frame.
 * Results are read in two places: the manager's own fields in guest memory, and the fixture's
 * vectors filled by the fakes. Tests that loop over cases get the same manager back each time, so
 * a case has to leave its slots empty and clear the recordings it compares.
 */
#include "title/components/segment_effects.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kGetManagerAt = 0xEED94;
constexpr uint32_t kAddSegmentAt = 0x2C04D;
constexpr uint32_t kAddSecondaryAt = 0xEEDBD;
constexpr uint32_t kIsExpiredAt = 0xEEF62;
constexpr uint32_t kStopCountdownAt = 0xEEF6E;
// Update is reached through the object's table instead of by address: slot 22 lies 4 * 22 = 88
// bytes into it.
constexpr uint32_t kManagerUpdateSlot = 22;
// Two entries that the fixture itself fills with fakes: the target of delayed calls, and a virtual
// method of the lookup object that receives the countdown's values.
constexpr uint32_t kTestCallbackAt = dispatch::TitleEntry(14, 0xAF0);
constexpr uint32_t kTestSetTextParamAt = dispatch::TitleEntry(14, 0xAF1);

// What the manager asked for when it created a trail pair. The two float parameters between the
// band count and the colour are not kept.
struct TrailPairCall {
  math::Vec3f a, b;
  int32_t width, bands;
  uint32_t colour;
};

class SegmentEffectsTest : public testing_guest::GuestTest {
 protected:
  // Two allocator pairs are kept apart. The manager's storage comes from the allocation that
  // failNew can make return 0 and goes back through the "delete" step; its entries come from the
  // second one, whose releases land in freed.
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return failNew ? 0u : AllocFilled(size); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { managerSteps.push_back("delete " + Who(block)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) { return AllocFilled(size); });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { freed.push_back(block); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [](uint32_t self, uint32_t, float, float, float, uint32_t) { return self; });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t self) { managerSteps.push_back("base gone " + Who(self)); });
    // The object's 64-bit state mask is split into a low word at offset 80 and a high word at 84.
    // This pair of fakes reads and writes it whole, so bit 0x20 of the high word is bit 37 of the
    // mask.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t self) {
      return uint64_t(memory::Load32(self + 84)) << 32 | memory::Load32(self + 80);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t self, uint32_t low, uint32_t high) {
      memory::Store32(self + 80, low);
      memory::Store32(self + 84, high);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { managerSteps.push_back("listed " + Who(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A9AB, [this](uint32_t o) { managerSteps.push_back("unlisted " + Who(o)); });
    // Handles hold their target directly here.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) { memory::Store32(h, 0); return h; });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [](uint32_t h) { memory::Store32(h, 0); });
    // The returned number is the vector's size after the push, so the first pair is 1 and 0 is
    // never handed out as a pair.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [this](float ax, float ay, float az, float bx, float by, float bz, int32_t width, int32_t bands,
                        float, float, uint32_t colour) {
          pairs.push_back({{ax, ay, az}, {bx, by, bz}, width, bands, colour});
          return uint32_t(pairs.size());
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, int32_t, int32_t)>(
        0x5F22E, [this](uint32_t pair, float, float, float, float, float, float, int32_t, int32_t) {
          moves.push_back(pair);
        });
    // The HUD: element n is a zeroed record whose key word is n.
    hudList = Alloc(36);
    // The manager finds the HUD list through this global. The 36-byte block is long enough to hold
    // the suppress byte at 0x1C that one test sets.
    PlantU32(0x2C4B78, hudList);
    // The key word is stored before the text is pushed, so an element with key n has its text at
    // hud[n - 1]. The block must reach past 0x530, since the byte at 0x520, the float at 0x528 and
    // the key are all used.
    auto element = [this](uint32_t keyA, uint32_t keyB, int32_t number) {
      uint32_t e = Alloc(0x648);
      memory::Store32(e + 0x530, uint32_t(hud.size() + 1));
      hud.push_back((keyA ? memory::ReadGuestCString(keyA, 256) + "|" : std::string()) +
                    memory::ReadGuestCString(keyB, 256) + "|" + std::to_string(number));
      return e;
    };
    // The maker with one key passes 0 for keyA, which leaves that part out: "KeyB|7" here against
    // "KeyA|KeyB|1" from the makers with two.
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [element](uint32_t key, int32_t n) { return element(0, key, n); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x50657, element);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5060A, element);
    Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [](uint32_t e, float v) { memory::StoreF32(e + 0x528, v); });
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t, int32_t f) { fades.push_back(f); return f; });
    // The countdown element's text key and colour: each with the element and what it is handed.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, [this](uint32_t e, uint32_t key) {
      textKeys.push_back({e, key});
      ++textKeySets;
    });
    Fake<Thiscall, void(uint32_t, int32_t, int32_t, int32_t)>(0x4DCC1, [this](uint32_t e, int32_t r, int32_t g,
                                                                              int32_t b) {
      colours.push_back({e, uint32_t(r), uint32_t(g), uint32_t(b)});
    });
    // Removal is recorded by the element's key word, not by its address.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4EF37, [this](uint32_t list, uint32_t key) {
      EXPECT_EQ(list, hudList);
      removed.push_back(key);
    });
    // The countdown's values: FormatWideText's format and number, as "format:number".
    Fake<Cdecl, void(uint32_t, uint32_t, double)>(0x3A7DC, [](uint32_t out, uint32_t format, double v) {
      memory::WriteGuestCString(out, memory::ReadGuestCString(format, 16) + ":" + std::to_string(int(v)), 64);
    });
    uint32_t lookup = Alloc(8);
    // The method sits at index 5 of the table, byte offset 20, where the code under test looks for
    // it.
    memory::Store32(lookup, MakeVtable({0, 0, 0, 0, 0, kTestSetTextParamAt}));
    Fake<Cdecl, uint32_t()>(0x113CA, [lookup] { return lookup; });
    // Index 0 receives the minutes and index 1 the seconds; a later update overwrites the earlier
    // text.
    Fake<Thiscall, uint8_t(uint32_t, int32_t, uint32_t)>(kTestSetTextParamAt, [this](uint32_t, int32_t i, uint32_t t) {
      values[i] = memory::ReadGuestCString(t, 64);
      return uint8_t(1);
    });
    // The position is copied during the call, so later checks do not depend on the guest memory
    // behind the pointer.
    Fake<Cdecl, void(uint32_t, float)>(kTestCallbackAt, [this](uint32_t position, float param) {
      calls.push_back({memory::Ref<math::Vec3f>(position), param});
    });
  }

  uint32_t Manager() { return Call<Cdecl, uint32_t()>(kGetManagerAt); }
  void Update(uint32_t m) {
    Call<Thiscall, void(uint32_t)>(memory::Load32(memory::Load32(m) + 4 * kManagerUpdateSlot), m);
  }
  // Both points are fixed, (1, 2, 3) and (4, 5, 6), so a test can tell an offset added by a target
  // from the points themselves.
  void AddSegment(uint32_t m, int32_t lifetime, uint32_t target = 0) {
    auto a = New<math::Vec3f>(), b = New<math::Vec3f>();
    *a = {1, 2, 3};
    *b = {4, 5, 6};
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t,
                        uint32_t)>(kAddSegmentAt, m, a.address, b.address, lifetime, 150, 1.0f, 2.0f, 255, 100, 120,
                                   target);
  }
  // A delayed call as the effects' AddSlotEntry leaves it.
  void AddDelayedCall(uint32_t m, uint32_t slot, int32_t delay, math::Vec3f at, uint32_t object = 0) {
    // The entry goes straight into the table, so the count has to be raised by hand to match. The
    // chosen slot must be empty: an entry already there would be lost while the count still
    // included it.
    Ptr<SlotEntry> e = Alloc(sizeof(SlotEntry));
    *e = {kTestCallbackAt, delay, 0.5f, at, object};
    memory::Store32(m + offsetof(SegmentEffectManager, slotEntries) + 4 * slot, e.address);
    memory::Store32(m + offsetof(SegmentEffectManager, slotEntryCount),
                    memory::Load32(m + offsetof(SegmentEffectManager, slotEntryCount)) + 1);
  }
  void AddSecondary(uint32_t m, int32_t delay, int32_t kind) {
    Call<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        kAddSecondaryAt, m, delay, AllocString("KeyA"), AllocString("KeyB"), kind, 0xFFFFFFFFu);
  }
  SegmentEffectManager& View(uint32_t m) { return memory::Ref<SegmentEffectManager>(m); }
  static std::string Who(uint32_t o) { return std::to_string(o); }

  struct Callback {
    math::Vec3f at;
    float param;
  };
  bool failNew = false;
  uint32_t hudList = 0;
  std::vector<uint32_t> freed, moves, removed;
  std::vector<TrailPairCall> pairs;
  std::vector<std::string> hud;
  std::vector<int32_t> fades;
  std::vector<Callback> calls;
  std::string values[2];
  int textKeySets = 0;
  std::vector<std::string> managerSteps;
  std::vector<std::pair<uint32_t, uint32_t>> textKeys;
  std::vector<std::vector<uint32_t>> colours;
};

TEST_F(SegmentEffectsTest, TheManagerIsMadeOnceOutOfTheWorldIndexAndUpdated) {
  uint32_t m = Manager();
  ASSERT_NE(m, 0u);
  EXPECT_EQ(Manager(), m);
  EXPECT_EQ(managerSteps, std::vector<std::string>{"listed " + Who(m)});  // once, on construction
  EXPECT_EQ(View(m).base.stateMaskLow & 0x200u, 0x200u);
  EXPECT_EQ(View(m).base.stateMaskHigh & 0x20u, 0x20u);
  EXPECT_EQ(View(m).slotEntryCount + View(m).segmentCount + View(m).secondaryCount, 0);
}

// Two failed attempts yield one log line. The operations are then called with 0 as the manager,
// which they must accept: nothing is drawn and the countdown reads as not expired.
TEST_F(SegmentEffectsTest, AFailedAllocationGivesNoManagerAndLogsOnceAndItsOperationsDoNothing) {
  failNew = true;
  EXPECT_EQ(Manager(), 0u);
  EXPECT_EQ(Manager(), 0u);
  EXPECT_EQ(LogLines().size(), 1u);
  AddSegment(0, 5);
  AddSecondary(0, 1, 0);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kIsExpiredAt, 0u)), 0);
  Call<Thiscall, void(uint32_t)>(kStopCountdownAt, 0u);
  EXPECT_TRUE(pairs.empty());
  failNew = false;
  EXPECT_NE(Manager(), 0u);  // the next use tries again
}

// The eighth segment gets lifetime 0 and the others 100, so one Update empties slot 7 alone. The
// count falls to 59, and the next segment takes that gap and brings it back to 60. The refused
// 61st creates no trail pair either, hence 60 pairs.
TEST_F(SegmentEffectsTest, The61stSegmentIsDroppedAndAFreedSlotIsReused) {
  uint32_t m = Manager();
  for (int i = 0; i < 60; ++i) AddSegment(m, i == 7 ? 0 : 100);
  EXPECT_EQ(View(m).segmentCount, 60);
  AddSegment(m, 100);
  EXPECT_EQ(View(m).segmentCount, 60);
  EXPECT_EQ(pairs.size(), 60u);
  Update(m);  // slot 7's lifetime 0 ends now
  EXPECT_EQ(View(m).segments[7], 0u);
  AddSegment(m, 100);
  EXPECT_NE(View(m).segments[7], 0u);
  EXPECT_EQ(View(m).segmentCount, 60);
}

// The update that ends a segment still moves it: lifetime 0 gives one move and lifetime 3 gives
// four. Six updates outlast the longest case, so a segment that kept moving would show up as extra
// moves.
TEST_F(SegmentEffectsTest, ASegmentOfLifetimeLIsMovedLPlusOneTimes) {
  uint32_t m = Manager();
  for (int32_t lifetime : {0, 1, 3}) {
    moves.clear();
    AddSegment(m, lifetime);
    for (int i = 0; i < 6; ++i) Update(m);
    EXPECT_EQ(moves.size(), size_t(lifetime + 1)) << lifetime;
    EXPECT_EQ(View(m).segmentCount, 0);
  }
}

TEST_F(SegmentEffectsTest, SegmentEffectsAreBlueWithAlpha200AndEightBands) {
  uint32_t m = Manager();
  auto a = New<math::Vec3f>(), b = New<math::Vec3f>();
  Call<Cdecl, void(uint32_t, uint32_t, int32_t)>(kAddSegmentEffectAt, a.address, b.address, 30);
  ASSERT_EQ(pairs.size(), 1u);
  // The colour is packed as alpha, red, green, blue from the top byte down: C8 is 200, 78 is 120,
  // 64 is 100 and FF is 255.
  EXPECT_EQ(pairs[0].colour, 0xC87864FFu);  // red 120, green 100, blue 255
  EXPECT_EQ(pairs[0].width, 200);
  EXPECT_EQ(pairs[0].bands, 8);
  EXPECT_EQ(memory::Load32(View(m).segments[0] + offsetof(SegmentEntry, lifetime)), 30u);
}

// The target's position comes from slot 1 of its table, which here returns the address of the
// vector at offset 56. With x = 10, the points' x values 1 and 4 become 11 and 14, while z stays 6
// because the target's z is 0.
TEST_F(SegmentEffectsTest, ASegmentWithATargetStartsAtTheTargetsOffsetPosition) {
  uint32_t m = Manager();
  uint32_t target = Alloc(88);
  memory::StoreF32(target + 56, 10.0f);
  memory::Store32(target, MakeVtable({0, dispatch::TitleEntry(14, 0xAF2)}));
  Fake<Thiscall, uint32_t(uint32_t)>(dispatch::TitleEntry(14, 0xAF2), [](uint32_t o) { return o + 56; });
  AddSegment(m, 1, target);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].a.x, 11.0f);
  EXPECT_EQ(pairs[0].b.x, 14.0f);
  EXPECT_EQ(pairs[0].b.z, 6.0f);
}

// The delay is counted down before it is tested: 2 becomes 1 on the first update and 0 on the
// second, which fires. Delays of 1, 0 and -5 all fire on the first update. The limit of 10 updates
// ends the loop if a call never comes.
TEST_F(SegmentEffectsTest, DelayedCallsFireWhenTheirDelayDropsBelowOne) {
  struct Case {
    int32_t delay;
    size_t updatesBeforeCall;
  } cases[] = {{1, 1}, {0, 1}, {-5, 1}, {2, 2}, {4, 4}};
  for (const Case& k : cases) {
    uint32_t m = Manager();
    calls.clear();
    AddDelayedCall(m, 3, k.delay, {1, 2, 3});
    size_t updates = 0;
    while (calls.empty() && updates < 10) {
      Update(m);
      ++updates;
    }
    EXPECT_EQ(updates, k.updatesBeforeCall) << k.delay;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param, 0.5f);
    EXPECT_EQ(calls[0].at.z, 3.0f);
    EXPECT_EQ(View(m).slotEntries[3], 0u);
    EXPECT_EQ(View(m).slotEntryCount, 0);
  }
}

// State bits 0x100 and 0x800000 each keep the object's position out, leaving the stored x of 1.
// Bit 0x10 does not, so the result is 10 + 1 = 11, as with no bits set.
TEST_F(SegmentEffectsTest, ADelayedCallAddsItsObjectsPositionUnlessTheObjectIsLockedOrRemoved) {
  struct Case {
    uint32_t mask;
    float x;
  } cases[] = {{0, 11.0f}, {0x100, 1.0f}, {0x800000, 1.0f}, {0x10, 11.0f}};
  uint32_t position = dispatch::TitleEntry(14, 0xAF3);
  Fake<Thiscall, uint32_t(uint32_t)>(position, [](uint32_t o) { return o + 56; });
  for (const Case& k : cases) {
    uint32_t m = Manager();
    uint32_t object = Alloc(88);
    memory::Store32(object, MakeVtable({0, position}));
    memory::StoreF32(object + 56, 10.0f);
    memory::Store32(object + 80, k.mask);
    calls.clear();
    AddDelayedCall(m, 0, 1, {1, 0, 0}, object);
    Update(m);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at.x, k.x) << std::hex << k.mask;
  }
}

// The kind selects both the maker and the number passed to it: 0 gives 7, 1 gives 1, 3 gives 2 and
// 4 gives 5. Kinds 5 and -1 show nothing and start no fade, yet their entry is still released when
// the delay runs out.
TEST_F(SegmentEffectsTest, TimedMessagesShowByKindAfterTheirDelay) {
  struct Case {
    int32_t kind;
    std::string shown;  // empty: nothing
  } cases[] = {{0, "KeyB|7"}, {1, "KeyA|KeyB|1"}, {3, "KeyA|KeyB|2"}, {4, "KeyB|5"}, {5, ""}, {-1, ""}};
  for (const Case& k : cases) {
    uint32_t m = Manager();
    hud.clear();
    fades.clear();
    AddSecondary(m, 2, k.kind);
    EXPECT_EQ(View(m).secondaryCount, 1);
    Update(m);
    EXPECT_TRUE(hud.empty());
    Update(m);
    EXPECT_EQ(hud.empty() ? std::string() : hud[0], k.shown) << k.kind;
    EXPECT_EQ(fades, k.shown.empty() ? std::vector<int32_t>{} : std::vector<int32_t>{30});
    EXPECT_EQ(View(m).secondaryCount, 0);
    EXPECT_EQ(View(m).secondaries[0], 0u);
  }
}

// The suppress byte is tested when a message is added, so the count stays 0 without any update.
// With the byte cleared, the eleventh message finds all ten slots taken and is dropped.
TEST_F(SegmentEffectsTest, TheSuppressByteAndAFullTableKeepMessagesOut) {
  uint32_t m = Manager();
  memory::Store8(hudList + 0x1C, 1);
  AddSecondary(m, 1, 0);
  EXPECT_EQ(View(m).secondaryCount, 0);
  memory::Store8(hudList + 0x1C, 0);
  for (int i = 0; i < 11; ++i) AddSecondary(m, 5, 0);
  EXPECT_EQ(View(m).secondaryCount, 10);
}

// The 400 characters are cut to 255 plus the terminator, filling the 256-byte field exactly.
// messageKind follows directly at offset 520, so its intact value of 1 shows that the copy did not
// run over.
TEST_F(SegmentEffectsTest, ALongTextKeyIsCutToItsField) {
  uint32_t m = Manager();
  Call<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      kAddSecondaryAt, m, 1, AllocString(std::string(400, 'a')), AllocString("B"), 1, 0u);
  uint32_t entry = View(m).secondaries[0];
  EXPECT_EQ(memory::ReadGuestCString(entry + offsetof(SecondaryEntry, keyA), 300).size(), 255u);
  EXPECT_EQ(memory::Load32(entry + offsetof(SecondaryEntry, messageKind)), 1u);
}

// Sixty updates leave the seconds alone and the 61st takes one off. From 1:00 the minute is
// borrowed, giving 0:59; from 0:00 the same borrow gives minutes -1 and seconds 59, and the
// negative minutes mean expired. On expiry Update itself removes the HUD element and zeroes the
// pointer.
TEST_F(SegmentEffectsTest, TheCountdownShowsEachSecondFor61UpdatesAndExpiresBelowZero) {
  struct Case {
    int16_t minutes, seconds;
    int16_t minutesAfter, secondsAfter;
    bool expired;
  } cases[] = {{0, 0, -1, 59, true}, {1, 5, 1, 4, false}, {1, 0, 0, 59, false}};
  for (const Case& k : cases) {
    uint32_t m = Manager();
    removed.clear();
    Call<Thiscall, void(uint32_t, int16_t, int16_t)>(kStartCountdownAt, m, k.minutes, k.seconds);
    const uint32_t element = View(m).countdownElement;
    ASSERT_NE(element, 0u);
    EXPECT_EQ(memory::Load8(element + 0x520), 1);
    EXPECT_EQ(colours.back(), (std::vector<uint32_t>{element, 128, 128, 64}));
    // Cleared after the start so that the count below covers just the key set by the updates.
    textKeys.clear();
    for (int i = 0; i < 60; ++i) Update(m);
    EXPECT_EQ(View(m).countdownSeconds, k.seconds);
    Update(m);
    EXPECT_EQ(View(m).countdownMinutes, k.minutesAfter);
    EXPECT_EQ(View(m).countdownSeconds, k.secondsAfter);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kIsExpiredAt, m)), k.expired ? 1 : 0);
    EXPECT_EQ(View(m).countdownElement == 0, k.expired);
    EXPECT_EQ(removed.size(), k.expired ? 1u : 0u);
    if (!k.expired) {
      // The text key set again on the element, to the key it was made with first.
      ASSERT_EQ(textKeys.size(), 1u);
      EXPECT_EQ(textKeys[0].first, element);
      const std::string made = hud.at(memory::Load32(element + 0x530) - 1);
      EXPECT_EQ(made.rfind(memory::ReadGuestCString(textKeys[0].second, 64) + "|", 0), 0u) << made;
      EXPECT_EQ(values[0], "%.0f:" + std::to_string(k.minutesAfter));
      // The leading zero comes from the choice of format, not from padding: 4 seconds uses "0%.0f"
      // and 59 uses "%.0f".
      EXPECT_EQ(values[1], (k.secondsAfter < 10 ? "0%.0f:" : "%.0f:") + std::to_string(k.secondsAfter));
      // Stopping a running countdown removes its element once and zeroes the pointer, which also
      // leaves the manager ready for the next case.
      Call<Thiscall, void(uint32_t)>(kStopCountdownAt, m);
      EXPECT_EQ(View(m).countdownElement, 0u);
      EXPECT_EQ(removed.size(), 1u);
    }
  }
}

// Slot 20 is the deleting destructor, and flag 1 makes it release the storage as well. The three
// frees are one delayed call, one segment and one message. The global pointer has to return to 0,
// or the next use would be handed the deleted manager. The fake delete just records the block, so
// the new manager gets a different address.
TEST_F(SegmentEffectsTest, DeletingTheManagerFreesItsEntriesUncalledAndTheNextUseBuildsANewOne) {
  uint32_t m = Manager();
  AddDelayedCall(m, 0, 5, {});
  AddSegment(m, 10);
  AddSecondary(m, 5, 0);
  managerSteps.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(memory::Load32(m) + 4 * 20), m, 1u);
  // Out of the list, then the base, then the storage.
  EXPECT_EQ(managerSteps, (std::vector<std::string>{"unlisted " + Who(m), "base gone " + Who(m), "delete " + Who(m)}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(freed.size(), 3u);
  EXPECT_EQ(SegmentEffectManagerPointer.Get(), 0u);
  EXPECT_NE(Manager(), m);
}

// The float and the status word start non-zero so that their clearing can be seen. The callback
// returns 1 and sets the timer to 120.
TEST_F(SegmentEffectsTest, TheNoticeCallbackRestartsTheNoticeTimer) {
  uint32_t element = Alloc(0x648);
  memory::StoreF32(element + 0x528, 3.0f);
  NoticeStatusWordA = 7u;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kNoticeDialogItemCallbackAt, element)), 1u);
  EXPECT_EQ(memory::LoadF32(element + 0x528), 0.0f);
  EXPECT_EQ(NoticeStatusWordA.Get(), 0u);
  EXPECT_EQ(NoticeTimer.Get(), 120);
}

}  // namespace
}  // namespace components
