/*
 * Runs the save builder and loader against fakes of the section routines, the pack and script
 * calls and the heroes' virtual getters. Each fake section notes its entry address and its offset
 * from base, then returns a fixed size, so the layout and the order of calls can be compared as
 * one list. Building tests keep base at the save buffer; tests that check the loader's offsets
 * move it to the loaded copy first. The shared state is guest memory, which the tests fill before
 * a call and read back after it.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/model_drawing.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/platform/save_device.h"
#include "title/state/session.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kHeroPositionAt = dispatch::TitleEntry(11, 0x870);  // test-only virtual slots
constexpr uint32_t kHeroHeadingAt = dispatch::TitleEntry(11, 0x871);
constexpr uint32_t kRunEntryAt = dispatch::TitleEntry(11, 0x872);
constexpr uint32_t kViewObject = 0x0A7A5E00;  // a view object's address, handed through untouched
constexpr uint32_t kHeroMoveAt = dispatch::TitleEntry(11, 0x873);

class SaveDataTest : public testing_guest::GuestTest {
 protected:
  // A section writer or loader that reports its place and a size.
  void Section(uint32_t at, uint32_t size) {
    // base is read when the fake runs, not when it is installed, so a test can still change it
    // after SetUp.
    Fake<Cdecl, uint32_t(uint32_t)>(at, [this, at, size](uint32_t where) {
      order.push_back({at, where - base});
      return size;
    });
  }
  void SetUp() override {
    GuestTest::SetUp();
    base = kSaveBuffer;
    Fake<Cdecl, uint32_t()>(kGetPackedTimestampAt, [] { return (2005u << 20) + (3u << 16) + (7u << 11) + (14u << 6) + 5; });
    // Writes 19 bytes, 0xA0 to 0xB2, from record offset 20 to 38. Byte 39 stays outside, which the
    // first test checks.
    Fake<Cdecl, void(uint32_t)>(kCaptureSaveSettingsAt, [](uint32_t at) {
      for (uint32_t i = 0; i < 19; ++i) memory::Store8(at + i, uint8_t(0xA0 + i));
    });
    // Several sizes are not multiples of 4, so a missing round-up would shift the later offsets.
    // Writers and loaders of the same section report the same size.
    for (auto [at, size] : std::vector<std::pair<uint32_t, uint32_t>>{
             {kSaveTextEntrySectionAt, 132}, {kHeroTableSaveAt, 1823}, {kSaveMainLoopBlockAt, 8},
             {kSaveCoreSectionAt, 10}, {kSavePlayerPortsAt, 4}, {kSaveGameStateBlockAt, 96},
             {kSaveNamedValuesAt, 37}, {kLoadTextEntrySectionAt, 132}, {kHeroTableLoadAt, 1823},
             {kLoadMainLoopBlockAt, 8}, {kLoadCoreSectionAt, 10}, {kAssignPlayerPortsAt, 4},
             {kLoadGameStateBlockAt, 96}, {kLoadNamedValuesAt, 37}})
      Section(at, size);
    // The view section is the view object's own save record: the view comes in ecx.
    core::CurrentViewObject = kViewObject;
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSaveViewSectionAt, [this](uint32_t view, uint32_t where) {
      EXPECT_EQ(view, kViewObject);
      order.push_back({kSaveViewSectionAt, where - base});
      return 21u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kLoadViewSectionAt, [this](uint32_t view, uint32_t where) {
      EXPECT_EQ(view, kViewObject);
      order.push_back({kLoadViewSectionAt, where - base});
      return 21u;
    });
    Fake<Cdecl, int32_t(uint32_t, int32_t)>(0x5DC1B, [this](uint32_t where, int32_t size) {
      EXPECT_EQ(size, 35000);
      order.push_back({0x5DC1B, where - base});
      return 0;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x5BB9F, [this](uint32_t where, uint32_t filter) {
      EXPECT_EQ(filter, 0u);
      order.push_back({0x5BB9F, where - base});
      return 0;
    });
    // Ignores the format and puts a prefix before the name, which shows that the pack is loaded by
    // the formatted name and not by the raw level name.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kSprintfAddress, [](uint32_t out, uint32_t, uint32_t name) {
      const std::string s = "lv_" + memory::ReadGuestCString(name, 64);
      memory::WriteGuestCString(out, s, 80);
      return int32_t(s.size());
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      packs.push_back(memory::ReadGuestCString(name, 80));
      return 0x9000u;
    });
    // Finds every item asked for, so both optional script entries run.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t, uint32_t) { return 1u; });
    Fake<Cdecl, uint32_t()>(0x698E2, [] { return 0x8000u; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x697A1, [](uint32_t, uint32_t, uint32_t) { return 0u; });
    script = Alloc(8);
    memory::Store32(script, MakeVtableWith(41, kRunEntryAt));
    // The routine returns the address of a word that holds the script, not the script itself, so
    // the fake needs this extra step.
    const uint32_t slotWord = Alloc(4);
    memory::Store32(slotWord, script);
    Fake<Cdecl, uint32_t()>(0x50AAD, [slotWord] { return slotWord; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kRunEntryAt, [this](uint32_t, uint32_t entry) {
      entries.push_back(memory::ReadGuestCString(entry, 32));
    });
    // The active array plays the AI-driven flags; with both at 0 the loader skips the placement.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t p) { return p < 2 ? active[p] : 0u; });
  }
  uint32_t MakeVtableWith(uint32_t slot, uint32_t routine) {
    // The table ends right after the wanted entry: for slot 41 it has 42 words, 168 bytes, with
    // the routine at byte 164.
    const uint32_t table = Alloc(4 * (slot + 1));
    memory::Store32(table + 4 * slot, routine);
    return table;
  }
  // A hero whose table has the game object's layout: the move at slot 0, the position getter
  // at slot 1 and the heading getter at slot 3 (slot 2 holds nothing callable).
  uint32_t Hero(float x, float y, float z, uint16_t heading, uint8_t flag) {
    // Large enough to reach byte 978, which the builder reads directly from the hero.
    const uint32_t hero = Alloc(1024);
    const uint32_t table = Alloc(16);
    memory::Store32(table, kHeroMoveAt);
    memory::Store32(table + 4, kHeroPositionAt);
    memory::Store32(table + 12, kHeroHeadingAt);
    memory::Store32(hero, table);
    // These offsets are the test's own choice, since only the fake getters read them. The flag at
    // 978 must match the builder's offset.
    memory::StoreF32(hero + 0x40, x);
    memory::StoreF32(hero + 0x44, y);
    memory::StoreF32(hero + 0x48, z);
    memory::Store16(hero + 0x50, heading);
    memory::Store8(hero + 978, flag);
    return hero;
  }
  void FakeHeroes() {
    // Should the builder pick table slot 0 instead of the position getter, the hero lands in this
    // list and the test fails.
    Fake<Thiscall, void(uint32_t, uint32_t)>(kHeroMoveAt, [this](uint32_t hero, uint32_t) { moved.push_back(hero); });
    Fake<Thiscall, uint32_t(uint32_t)>(kHeroPositionAt, [](uint32_t hero) { return hero + 0x40; });
    Fake<Thiscall, uint16_t(uint32_t)>(kHeroHeadingAt, [](uint32_t hero) { return memory::Load16(hero + 0x50); });
  }
  uint32_t Slot(uint32_t k) { return kPlayerSlotBase + kPlayerSlotStride * k; }

  uint32_t base = 0, script = 0;
  uint32_t active[2] = {0, 0};
  std::vector<std::pair<uint32_t, uint32_t>> order;
  std::vector<std::string> packs, entries;
  std::vector<uint32_t> moved;  // heroes the save moved (it must move none)
};

TEST_F(SaveDataTest, TheProgressRecordAndTheSectionsLandInOrder) {
  FakeHeroes();
  memory::WriteGuestCString(state::kCurrentLevelName, "lvl_4", 9);
  memory::Store32(Slot(0), 3);
  // More than a byte, to show that the record's short form keeps only the low part, 0x0C, while
  // the full word goes into the slot copy.
  memory::Store32(Slot(1), 0x10C);
  memory::Store32(Slot(0) + 0x6C, Hero(1.0f, 2.0f, 3.0f, 0x4000, 1));
  // Old flag values in both slots prove that the builder clears them: player one ends with 1 in
  // the save, player two with 0, and both live slots with 0.
  memory::Store8(Slot(0) + 9, 0x77);
  memory::Store8(Slot(1) + 9, 0x77);
  memory::Store8(Slot(1) + 100, 0x42);
  SavedGameValueA = -1;
  SavedGameValueB = 0x102;
  ActivePlayers = ActivePlayerList{0, -1};  // one player, no second hero
  // With no current slot there is no mark to take over, so byte 15 is expected to be 0 although
  // the save itself is marked.
  TheSaveStatus().currentSlot = -1;
  Call<Cdecl, void(uint8_t)>(kBuildSaveDataAt, uint8_t(1));

  EXPECT_EQ(memory::ReadGuestCString(kSaveBuffer, 9), "lvl_4");
  EXPECT_EQ(memory::Load8(kSaveBuffer + 9), 3);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 10), 0x0C);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 11), 0xFF);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 12), 0x02);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 13), 0);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 14), 1);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 15), 0);
  EXPECT_EQ(memory::Load32(kSaveBuffer + 16), (2005u << 20) + (3u << 16) + (7u << 11) + (14u << 6) + 5);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 20), 0xA0);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 39), 0);  // the last settings byte is not written
  // Player one: position, heading and the slot copy with its flag byte set.
  // They come from the getters; the save moves no hero.
  EXPECT_EQ(memory::LoadF32(kSaveBuffer + 40), 1.0f);
  EXPECT_EQ(memory::LoadF32(kSaveBuffer + 44), 2.0f);
  EXPECT_EQ(memory::LoadF32(kSaveBuffer + 48), 3.0f);
  EXPECT_EQ(memory::Load16(kSaveBuffer + 52), 0x4000);
  EXPECT_TRUE(moved.empty());
  // A player entry is 16 bytes of position and heading followed by the slot copy. The first starts
  // at 40, so its copy is at 56; the second starts at 240, with its copy at 256.
  EXPECT_EQ(memory::Load8(kSaveBuffer + 56 + 9), 1);
  // Player two has no hero: zero position and heading, and still the slot copy.
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(memory::Load8(kSaveBuffer + 240 + i), 0) << i;
  EXPECT_EQ(memory::Load8(kSaveBuffer + 256 + 100), 0x42);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 256 + 9), 0);
  EXPECT_EQ(memory::Load8(Slot(0) + 9), 0);
  EXPECT_EQ(memory::Load8(Slot(1) + 9), 0);
  // Sections from 440, each at the next multiple of 4, then the objects at 16240.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {kSaveTextEntrySectionAt, 440}, {kHeroTableSaveAt, 572},   {kSaveMainLoopBlockAt, 2396},
      {kSaveViewSectionAt, 2404},     {kSaveCoreSectionAt, 2428}, {kSavePlayerPortsAt, 2440},
      {kSaveGameStateBlockAt, 2444},  {kSaveNamedValuesAt, 2540}, {0x5DC1B, 16240}};
  // Traced from 440: 132 bytes reach 572, 1823 reach 2395 and round to 2396, 8 reach 2404, 21
  // reach 2425 and round to 2428, 10 round to 2440, 4 reach 2444 and 96 reach 2540.
  EXPECT_EQ(order, expected);
  // The last named values take 37 bytes from 2540, so the unlock block starts at 2580; its mask
  // lies 2500 bytes in.
  EXPECT_EQ(memory::Load16(kSaveBuffer + 2580 + 2500), UnlockMask.Get());
}

TEST_F(SaveDataTest, TheStickyMarkStaysOnceSet) {
  SaveSlotAt(2).empty = 0;
  memory::WriteGuestCString(SaveSlotAddress(2), "lvl_2", 16);
  TheSaveStatus().currentSlot = 2;
  Call<Cdecl, void(uint8_t)>(kBuildSaveDataAt, uint8_t(1));
  EXPECT_EQ(memory::Load8(kSaveBuffer + 15), 1);
  EXPECT_EQ(SaveSlotAt(2).stickyMark, 1);
  // Saving again without the mark separates the two bytes: 14 follows this call, 15 follows the
  // slot.
  Call<Cdecl, void(uint8_t)>(kBuildSaveDataAt, uint8_t(0));
  EXPECT_EQ(memory::Load8(kSaveBuffer + 15), 1);
  EXPECT_EQ(memory::Load8(kSaveBuffer + 14), 0);
  // A damaged slot gives no sticky mark.
  memory::WriteGuestCString(SaveSlotAddress(2), "Damaged", 16);
  Call<Cdecl, void(uint8_t)>(kBuildSaveDataAt, uint8_t(1));
  // The slot's own mark is still 1 here, so the 0 can only come from the damaged name.
  EXPECT_EQ(memory::Load8(kSaveBuffer + 15), 0);
}

TEST_F(SaveDataTest, ApplyingRestoresTheGameStateAndThePlayers) {
  memory::FillGuest(kSaveBuffer, 0, kSaveDataSize);
  memory::WriteGuestCString(kSaveBuffer, "lvl_7", 9);
  memory::Store8(kSaveBuffer + 11, 0xFF);
  memory::Store8(kSaveBuffer + 12, 5);
  memory::StoreF32(kSaveBuffer + 40, 50.0f);
  memory::Store16(kSaveBuffer + 52, 0x1234);
  memory::Store32(kSaveBuffer + 56, 4);                 // player one's hero index
  memory::Store32(kSaveBuffer + 56 + 0x6C, 0xDEAD);     // a stale hero pointer
  memory::Store32(kSaveBuffer + 256, 200);              // player two names no hero there is
  memory::StoreF32(kSaveBuffer + 240, 52.0f);
  memory::Store16(kSaveBuffer + 2580 + 2500, 0x21);     // the unlock mask after the sections
  // The loader hands out addresses in its own copy of the block, so offsets are counted from
  // there.
  base = kLoadedSave;
  Call<Cdecl, void()>(kApplySaveWithLevelAt);
  // busy was 0 before the call, and that value must be back once the save is applied.
  EXPECT_EQ(TheSaveStatus().busy, 0);
  EXPECT_EQ(packs, (std::vector<std::string>{"lv_lvl_7"}));
  EXPECT_EQ(SavedGameValueA.Get(), -1);
  EXPECT_EQ(SavedGameValueB.Get(), 5);
  EXPECT_EQ(SaveApplyModeByte.Get(), 3);
  EXPECT_EQ(memory::LoadF32(kStartPositions), 50.0f);
  EXPECT_EQ(memory::Load16(kStartHeadings), 0x1234);
  EXPECT_EQ(memory::Load32(Slot(0)), 4u);
  EXPECT_EQ(memory::Load32(Slot(0) + 0x6C), 0u);
  // The block holds 0 at this place, so the 1.0 shows that the loader sets the scale itself after
  // copying the slot.
  EXPECT_EQ(memory::LoadF32(Slot(0) + 132), 1.0f);
  EXPECT_EQ(memory::Load32(Slot(1)), 0xFFFFFFFFu);
  EXPECT_TRUE(LogContains("hero 200"));
  EXPECT_EQ(UnlockMask.Get(), 0x21u);
  EXPECT_EQ(order.back(), (std::pair<uint32_t, uint32_t>{0x5BB9F, 16240}));
  // The first two entries run after the pack is loaded, the third only after the objects are back.
  EXPECT_EQ(entries, (std::vector<std::string>{"start", "main", "load"}));
}

// Without the level, the saved state still comes back (values, start places, players, the
// sections and the unlock mask), but no pack, script entry or saved objects are loaded.
TEST_F(SaveDataTest, ApplyingWithoutTheLevelRestoresEverythingButTheLevel) {
  memory::FillGuest(kSaveBuffer, 0, kSaveDataSize);
  memory::WriteGuestCString(kSaveBuffer, "lvl_7", 9);
  memory::Store8(kSaveBuffer + 11, 0xFE);
  memory::Store8(kSaveBuffer + 12, 6);
  memory::StoreF32(kSaveBuffer + 40, 50.0f);
  memory::StoreF32(kSaveBuffer + 240, 900.0f);  // far from player one: a placement would probe
  memory::Store16(kSaveBuffer + 52, 0x4321);
  memory::Store32(kSaveBuffer + 56, 3);
  memory::Store32(kSaveBuffer + 256, 2);
  memory::Store16(kSaveBuffer + 2580 + 2500, 0x42);
  // Fills the loaded copy with other bytes, so the name found there later must have come from the
  // save buffer.
  memory::FillGuest(kLoadedSave, 0x5A, 64);
  // Both players count as AI-driven and start 850 apart, so a loader that failed to return early
  // would reach the probe.
  active[0] = active[1] = 1;
  int probes = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float, uint32_t, float)>(
      kSegmentQueryObjectsAt, [&](uint32_t out, float, float, float, int32_t, float, uint32_t, float) {
        ++probes;
        return out;
      });
  TheSaveStatus().busy = 0;
  base = kLoadedSave;
  Call<Cdecl, void()>(kApplySaveWithoutLevelAt);
  EXPECT_EQ(memory::ReadGuestCString(kLoadedSave, 9), "lvl_7");
  EXPECT_TRUE(packs.empty());
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(TheSaveStatus().busy, 0);
  EXPECT_EQ(SavedGameValueA.Get(), -2);
  EXPECT_EQ(SavedGameValueB.Get(), 6);
  EXPECT_EQ(SaveApplyModeByte.Get(), 3);
  EXPECT_EQ(memory::LoadF32(kStartPositions), 50.0f);
  EXPECT_EQ(memory::LoadF32(kStartPositions + 12), 900.0f);
  EXPECT_EQ(memory::Load16(kStartHeadings), 0x4321);
  EXPECT_EQ(memory::Load32(Slot(0)), 3u);
  EXPECT_EQ(memory::Load32(Slot(1)), 2u);
  EXPECT_EQ(UnlockMask.Get(), 0x42u);
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(order.empty());
  for (const auto& step : order) EXPECT_NE(step.first, 0x5BB9Fu) << step.second;  // no saved objects
}

TEST_F(SaveDataTest, ASavedLevelNameThatIsNoPlainNameIsRefused) {
  for (const char* name : {"..\\x", "a/b", "c:", "123456789"}) {
    packs.clear();
    memory::FillGuest(kSaveBuffer, 0, 16);
    // Copies the name without a terminator. The zero fill ends the short ones, while the
    // nine-character one runs through the whole field and is refused for its length.
    memory::CopyToGuest(kSaveBuffer, name, std::string(name).size());
    // Any value the zero-filled block would not give works here: if the loader went past the name
    // check, this would turn to 0.
    SavedGameValueA = 9;
    Call<Cdecl, void(uint8_t)>(kLoadSaveDataAt, uint8_t(0));
    EXPECT_TRUE(packs.empty()) << name;
    EXPECT_EQ(SavedGameValueA.Get(), 9) << name;
  }
  EXPECT_TRUE(LogContains("no usable level"));
}

TEST_F(SaveDataTest, ASecondPlayerFarAwayIsPlacedNearTheFirst) {
  memory::FillGuest(kSaveBuffer, 0, kSaveDataSize);
  memory::WriteGuestCString(kSaveBuffer, "lvl_1", 9);
  memory::StoreF32(kSaveBuffer + 40, 30.0f);    // player one at x = 30
  memory::StoreF32(kSaveBuffer + 240, 0.0f);    // player two at the origin
  // Both flags are set and slot 0 is asked first, so it is player one that moves towards player
  // two.
  active[0] = 1;
  active[1] = 1;
  std::vector<float> probes;
  // Only x matters in this test: the difference is 30 - 0, so the fake returns a length of 30 and
  // leaves a direction of 1 in x.
  Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
    const float x = memory::LoadF32(v);
    memory::StoreF32(v, 1.0f);
    return double(x);
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float, uint32_t, float)>(
      kSegmentQueryObjectsAt,
      [&](uint32_t out, float x, float y, float z, int32_t tries, float radius, uint32_t hit, float zero) {
        EXPECT_EQ(tries, 200);
        EXPECT_EQ(radius, 24.0f);
        EXPECT_EQ(zero, 0.0f);
        probes.push_back(x);
        // Moves the found point half a unit off the probe, so the result shows whether the loader
        // took the returned point (2.5), the probe itself (2) or player two's place (0).
        memory::StoreF32(out, x + 0.5f);
        memory::StoreF32(out + 4, y);
        memory::StoreF32(out + 8, z);
        memory::Store8(hit, 1);
        return out;
      });
  Call<Cdecl, void(uint8_t)>(kLoadSaveDataAt, uint8_t(0));
  // The probe is B + d x 2 (the stand-in distance); the hit becomes player one's start.
  EXPECT_EQ(probes, (std::vector<float>{2.0f}));
  EXPECT_EQ(memory::LoadF32(kStartPositions), 2.5f);
}

}  // namespace
}  // namespace platform
