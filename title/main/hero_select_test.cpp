/*
 * These tests run the hero selection code at its guest addresses and judge it by the guest memory
 * it leaves behind. The fixture plants the hero names and a player count of two, then calls the
 * reset, so a test starts from empty picks. A test then runs the setup, adds or removes picks, and
 * calls a larger step such as commit, leave, enter, place or draw. Calls that leave the screen's
 * own code are replaced by fakes, which check their arguments or log them in order. Picks,
 * facings, steps, models and capes all share one slot index: side times four plus position.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

using guest::Cdecl;

// Guest entry points, called by address through Call. The calling convention and signature are
// given at each call, so a wrong one there is not caught by the compiler.
constexpr uint32_t kSetupAt = 0x1B090, kResetAt = 0x1B1B1, kCommitAt = 0x1B408, kPickCountAt = 0x1B479;
constexpr uint32_t kStageNameAt = 0x1B485, kAreaNumberAt = 0x1B493, kExcludedAt = 0x1B49F, kAddAt = 0x1B4BC;
constexpr uint32_t kRemoveAt = 0x1B577, kSaveAt = 0x1B6BD, kLoadAt = 0x1B6D4, kStageAt = 0x1B402;
// kHeroSelectRecord has the same address as kHeroStageRecord in hero_select.h, which is not
// included here, so the two must change together. kSteps and kFacings hold eight 16-bit values
// each, one per slot, and lie back to back: 0x2ADC20 + 16 = 0x2ADC30.
constexpr uint32_t kExcluded = 0x2ADCF4, kFacings = 0x2ADC30, kSteps = 0x2ADC20, kHeroSelectRecord = 0x2ADD58;

class HeroSelectTest : public testing_guest::GuestTest {
 protected:
  // Plants a table of fifteen pointers to the names Hero0 to Hero14, which the setup needs to turn
  // an excluded name into a hero number. The player count at 0x2C2F90 is two here; the one-player
  // test overwrites it. The reset runs last, after everything it might read is in place.
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t i = 0; i < 15; ++i) PlantU32(0x1E01D0 + 4 * i, AllocString("Hero" + std::to_string(i)));
    PlantString(0x1B4A8C, "start");
    PlantU32(0x2C2F90, 2);
    Call<Cdecl, void()>(kResetAt);
  }
  // Copies the lists into guest memory, since the guest code takes guest addresses, and passes a
  // null list as address 0. The total counts both sides together, so 4 allows two picks a side and
  // 8 allows four.
  void PrepareSelection(int32_t total, const char* area, const char* stages, const char* excluded) {
    Call<Cdecl, void(int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSetupAt, 7, total, area ? AllocString(area) : 0u, stages ? AllocString(stages) : 0u,
        excluded ? AllocString(excluded) : 0u, 0u);
  }
  // Reads up to the zero byte with no length limit, so the address must hold a terminated string.
  static std::string Text(uint32_t at) {
    std::string s;
    for (uint8_t ch; (ch = memory::Load8(at)) != 0; ++at) s += char(ch);
    return s;
  }
  void Add(int32_t side, int32_t hero) { Call<Cdecl, void(int32_t, int32_t)>(kAddAt, side, hero); }
  // Returns the hero taken off, or -1 when there was nothing to remove.
  int32_t Remove(int32_t side) { return Call<Cdecl, int32_t(int32_t)>(kRemoveAt, side); }
  // The count is also the position of the side's next free slot, so side * 4 + Count(side) is the
  // slot the next Add fills.
  int32_t Count(int32_t side) { return Call<Cdecl, int32_t(int32_t)>(kPickCountAt, side); }
};

TEST_F(HeroSelectTest, SetupSplitsItsListsAndKeepsNamesToTheirFields) {
  PrepareSelection(4, "a11x", "one,two,averyveryverylongname", "Nobody,Hero5");
  // "Nobody" matches no planted name, yet it still takes up an entry as -1, and Hero5 stays
  // second. The entries left over are -1 as well.
  EXPECT_EQ(int32_t(memory::Load32(kExcluded)), -1);
  EXPECT_EQ(int32_t(memory::Load32(kExcluded + 4)), 5);
  EXPECT_EQ(int32_t(memory::Load32(kExcluded + 8)), -1);
  EXPECT_EQ(int32_t(memory::Load32(kExcluded + 12)), -1);
  struct Case {
    int32_t hero;
    uint8_t excluded;
  } cases[] = {{5, 1}, {-1, 1}, {4, 0}, {0, 0}};
  // Hero -1 has to count as excluded, so that "no hero" can never pass as one that may be chosen.
  for (const Case& k : cases) EXPECT_EQ((Call<Cdecl, uint8_t(int32_t)>(kExcludedAt, k.hero)), k.excluded) << k.hero;
  const uint32_t first = Call<Cdecl, uint32_t()>(kStageNameAt);
  EXPECT_EQ(Text(first), "one");
  // Stage names lie 16 bytes apart: 15 characters and the closing zero. A longer name must be cut,
  // or it would run into the next entry.
  EXPECT_EQ(Text(first + 16), "two");
  EXPECT_EQ(Text(first + 32), "averyveryverylo");  // 15 characters
  // The number is read after the leading letter and stops at the first character that is not a
  // digit, so "a11x" gives 11.
  EXPECT_EQ((Call<Cdecl, int32_t()>(kAreaNumberAt)), 11);
  // No area: the level-name buffer; a name longer than the field is cut to 15 characters.
  PlantString(0x2C44D0, "x22");
  PrepareSelection(4, nullptr, nullptr, nullptr);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kAreaNumberAt)), 22);
  PrepareSelection(4, "x1234567890123456789", nullptr, nullptr);
  EXPECT_EQ(Text(0x2ADDBC), "x12345678901234");
}

TEST_F(HeroSelectTest, APickStartsTheSlotTurningTheShortWay) {
  PrepareSelection(8, "a1", nullptr, nullptr);
  struct Case {
    int32_t side;
    int16_t facing;
    int16_t step;
  } cases[] = {{0, 0x7000, 1757}, {0, -10500, 0}, {1, 0, -1400}, {1, 0x7000, 1057}};
  for (const Case& k : cases) {
    // The slot must be worked out before Add, because Add raises the count and the start facing
    // has to be in place when the step is computed.
    const uint32_t slot = uint32_t(k.side) * 4 + uint32_t(Count(k.side));
    PlantU16(kFacings + 2 * slot, uint16_t(k.facing));
    Add(k.side, 3);
    EXPECT_EQ(int16_t(memory::Load16(kSteps + 2 * slot)), k.step) << k.facing;
  }
}

TEST_F(HeroSelectTest, PicksAreAddedUpToHalfTheTotalAndRemovedLastFirst) {
  PrepareSelection(4, "a1", nullptr, nullptr);
  // Removing from an empty side returns -1 and must not take the count below zero, or the next
  // pick would land outside the side's slots.
  EXPECT_EQ(Remove(0), -1);
  Add(0, 7);
  Add(0, 8);
  Add(0, 9);  // the side is full
  EXPECT_EQ(Count(0), 2);
  EXPECT_EQ(Remove(0), 8);
  EXPECT_EQ(Remove(0), 7);
  EXPECT_EQ(Remove(0), -1);
  EXPECT_EQ(Remove(1), -1);
}

TEST_F(HeroSelectTest, OnePlayerFillsBothSidesAndStepsBackAcrossThem) {
  // Must come before the setup and the picks, since the fixture has already planted two players.
  PlantU32(0x2C2F90, 1);
  PrepareSelection(4, "a1", nullptr, nullptr);
  Add(0, 2);
  // Slot 4 is side 1's first slot. It gets a stray facing and step so the checks below can tell
  // that moving to side 1 resets both.
  PlantU16(kFacings + 2 * 4, 0x1234);
  PlantU16(kSteps + 2 * 4, 99);
  // With a total of 4 this second pick fills side 0, and that is what moves the lone player on to
  // side 1.
  Add(0, 4);
  EXPECT_EQ(memory::Load32(0x2ADCE0), 1u);  // now choosing for side 1
  EXPECT_EQ(memory::Load32(0x2ADCE4), 1u);
  EXPECT_EQ(int16_t(memory::Load16(kFacings + 2 * 4)), -21000);
  EXPECT_EQ(int16_t(memory::Load16(kSteps + 2 * 4)), 0);
  // Side 0 held 2 and then 4, so stepping back takes 4, its last pick, and leaves one.
  EXPECT_EQ(Remove(1), 4);  // side 1 has none: back to side 0
  EXPECT_EQ(memory::Load32(0x2ADCE0), 0u);
  EXPECT_EQ(Count(0), 1);
}

TEST_F(HeroSelectTest, StagesAreCommittedSavedAndLoaded) {
  PrepareSelection(8, "a1", nullptr, nullptr);
  // A stage takes 32 bytes, four words for side 0 and then four for side 1. Offset 32 is therefore
  // side 0's first pick in the second stage, and offset 48 is side 1's.
  EXPECT_EQ(memory::Load32(kHeroSelectRecord + 32), 5u);  // the reset's defaults
  EXPECT_EQ(memory::Load32(kHeroSelectRecord + 48), 6u);
  Add(0, 3);
  Add(1, 9);
  Call<Cdecl, void()>(kCommitAt);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kStageAt)), 1);
  EXPECT_EQ(memory::Load32(kHeroSelectRecord), 3u);
  EXPECT_EQ(memory::Load32(kHeroSelectRecord + 16), 9u);
  // Positions without a pick are stored as -1, because 0 is a valid hero number.
  EXPECT_EQ(int32_t(memory::Load32(kHeroSelectRecord + 4)), -1);
  EXPECT_EQ(Count(0), 0);
  const uint32_t saved = Alloc(96);
  // Save and load both return the number of bytes they handled, the full 96 of the record,
  // whatever the picks are.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kSaveAt, saved)), 96u);
  EXPECT_EQ(memory::Load32(saved + 16), 9u);
  // Loaded picks that name no hero become empty.
  const int32_t loaded[6] = {12, -1, 13, -2, 0x7FFFFFFF, 0};
  for (uint32_t i = 0; i < 6; ++i) PlantU32(saved + 4 * i, uint32_t(loaded[i]));
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kLoadAt, saved)), 96u);
  const int32_t expect[6] = {12, -1, -1, -1, -1, 0};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(int32_t(memory::Load32(kHeroSelectRecord + 4 * i)), expect[i]) << i;
}

// Leaving keeps the picks in the stage record, deletes the capes with their rest length
// restored, and asks for the area's level.
TEST_F(HeroSelectTest, LeaveStoresThePicksFreesTheCapesAndNamesTheLevel) {
  PrepareSelection(4, "a7", nullptr, nullptr);
  Add(0, 6);
  Add(1, 8);
  std::vector<std::string> calls;
  Fake<Cdecl, void(int32_t)>(0x7C656, [&](int32_t hero) { calls.push_back("pending " + std::to_string(hero)); });
  // The fakes capture this variable by reference, so it may be filled in after they are set up,
  // but it must hold the cape's address before the leave call runs.
  uint32_t cape = 0;
  // The cape's own spacing and root matrix.
  Fake<guest::Thiscall, void(uint32_t, float)>(0x1D78F, [&](uint32_t o, float v) {
    EXPECT_EQ(o, cape);
    calls.push_back("spacing " + std::to_string(int(v)));
  });
  Fake<guest::Thiscall, void(uint32_t)>(0x1D4AB, [&](uint32_t o) {
    EXPECT_EQ(o, cape);
    calls.push_back("root");
  });
  Fake<Cdecl, void(uint32_t)>(0x3A95E, [&](uint32_t h) { calls.push_back("unregister " + std::to_string(h)); });
  // Takes an address from inside the host callback range, where entries are 4 bytes apart, so the
  // fake deleter has a guest address that a vtable can hold.
  const uint32_t deleter = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 40);
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(deleter, [&](uint32_t self, uint32_t flag) {
    calls.push_back("delete " + std::to_string(flag));
    return self;
  });
  cape = Alloc(16);
  // The deleter is the vtable's second entry. The code under test reaches it through the object,
  // so the cape's first word must point at this table.
  PlantU32(cape, MakeVtable({0, deleter}));
  // Slot 5 is side 1's second slot. Its cape pointer, its rest length of 12 and its shown flag sit
  // in separate arrays under that same index.
  PlantU32(0x2ADB60 + 4 * 5, cape);
  PlantF32(0x2ADC00 + 4 * 5, 12.0f);
  PlantU8(0x2ADB58 + 5, 1);
  PlantU32(0x2ADBE0, 0x1234);
  Call<Cdecl, void()>(0x1B5D4);
  // The order matters: the spacing and root calls use the cape, so they must come before its
  // delete. Only side 0's pick, 6, is reported as pending, though side 1's 8 reaches the record
  // too. The address unregistered is the one that entering the screen registers.
  EXPECT_EQ(calls, (std::vector<std::string>{"pending 6", "spacing 12", "root", "delete 1",
                                             "unregister " + std::to_string(0x1B2D6)}));
  EXPECT_EQ(memory::Load32(kHeroSelectRecord), 6u);
  EXPECT_EQ(memory::Load32(kHeroSelectRecord + 16), 8u);
  EXPECT_EQ(int32_t(memory::Load32(kHeroSelectRecord + 4)), -1);
  EXPECT_EQ(memory::Load32(0x2ADB60 + 4 * 5), 0u);
  EXPECT_EQ(memory::Load8(0x2ADB58 + 5), 0);
  EXPECT_EQ(memory::Load32(0x2ADBE0), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x1B3F6)), 0u);
  // The area name is copied into the level-name buffer, the same one the setup reads when it is
  // given no area.
  EXPECT_EQ(Text(0x2C44D0), "a7");
  EXPECT_EQ(memory::Load8(0x1DEFC4), 1);
}

TEST_F(HeroSelectTest, TheStickTurnsTheCurrentSlotPastItsDeadZone) {
  PrepareSelection(4, "a1", nullptr, nullptr);
  PlantU8(0x2ADDB9, 1);
  // The dead zone is 0.25 and the turn rate 100 per call at full stick.
  PlantF32(0x1B49B8, 0.25f);
  PlantF32(0x1B4A94, 100.0f);
  int opened = 0;
  Fake<Cdecl, uint32_t()>(0x22025, [] { return 0u; });
  Fake<Cdecl, void(uint8_t)>(0x148C2C, [&](uint8_t kind) { opened += kind; });
  const uint32_t pads = Alloc(4 * 56);
  Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [pads](int32_t port) { return pads + 56 * uint32_t(port); });
  // Maps player 0 to port 3 and player 1 to port 2, so code that used the player number as the
  // port would read the wrong pad.
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED93, [](int32_t player) { return uint32_t(3 - player); });
  struct Case {
    float side0Stick, side1Stick;
    int16_t side0Facing, side1Facing;
  } cases[] = {{0.25f, -0.2f, -10500, -21000}, {0.5f, -0.75f, -10450, -21075}};
  for (const Case& k : cases) {
    // Both facings are planted again for each case because the turn adds to the value already
    // there.
    PlantU16(kFacings, uint16_t(-10500));
    PlantU16(kFacings + 8, uint16_t(-21000));
    PlantF32(pads + 56 * 3 + 32, k.side0Stick);  // player 0 plays on port 3
    PlantF32(pads + 56 * 2 + 32, k.side1Stick);
    Call<Cdecl, void()>(0x1B2D6);
    EXPECT_EQ(int16_t(memory::Load16(kFacings)), k.side0Facing);
    EXPECT_EQ(int16_t(memory::Load16(kFacings + 8)), k.side1Facing);
  }
  EXPECT_EQ(opened, 1);  // the front end is opened once
}

TEST_F(HeroSelectTest, EnterLoadsTheAvailableHeroesPacksAndRegistersItsCallback) {
  PrepareSelection(4, "a11", nullptr, "Hero4");
  PlantString(0x1B4AB8, "special");
  PlantU8(0x1DF638 + 120 * 7, 1);  // hero 7 is locked
  PlantString(0x1B4AA0, "heroselect");
  std::vector<std::string> loaded;
  std::vector<int32_t> pending;
  Fake<Cdecl, void(int32_t)>(0x7C656, [&](int32_t hero) { pending.push_back(hero); });
  // Builds each asset name from the hero number, so the load list below shows which heroes were
  // asked for.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x7C681, [this](uint32_t, uint32_t hero, uint32_t, uint32_t) {
    return AllocString("h" + std::to_string(hero));
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [&](uint32_t name) {
    loaded.push_back(Text(name));
    // Hands out 0x101, 0x102 and so on in load order, so a pack found in the hero table can be
    // traced back to its load.
    return 0x100u + uint32_t(loaded.size());
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
  std::vector<int32_t> turns;
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t axis, int32_t angle) {
    turns.push_back(axis), turns.push_back(angle);
    return m;
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x77EE3, [](uint32_t eye, uint32_t) { EXPECT_EQ(memory::LoadF32(eye), 0.0f); });
  Fake<Cdecl, void(uint32_t, uint8_t, uint32_t, uint32_t)>(0x220FC, [](uint32_t, uint8_t, uint32_t, uint32_t) {
    ADD_FAILURE() << "no modal screen was named";
  });
  std::vector<uint32_t> registered;
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x3A8CE, [&](uint32_t h, int32_t order, uint32_t name, uint32_t mask) {
    registered = {h, uint32_t(order), name, mask};
  });
  PlantU8(0x2AE0D0, 0x5A);  // the request byte
  PlantU8(0x2ADDB8, 1);     // the front end was opened for the screen before
  Call<Cdecl, void()>(0x1B6EB);
  EXPECT_EQ(memory::Load8(0x2AE0D0), 0u);
  EXPECT_EQ(memory::Load8(0x2ADDB8), 0u);
  // Hero 4 is reported as pending even though it is excluded; the exclusion only keeps its pack
  // from loading.
  EXPECT_EQ(pending, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  // Excluded hero 4 and locked hero 7 are passed over, and hero 3 is loaded under the planted name
  // "special" instead of h3. The list ends at 12, the highest hero a loaded record may name.
  EXPECT_EQ(loaded, (std::vector<std::string>{"h0", "h1", "h2", "special", "h5", "h6", "h8", "h9", "h10", "h11", "h12"}));
  // Packs are stored by hero number, not by load order. Hero 3 is the fourth load, hence 0x104 in
  // entry 3.
  EXPECT_EQ(memory::Load32(0x2ADCA0 + 4 * 3), 0x104u);
  EXPECT_EQ(turns, (std::vector<int32_t>{0, 0x4000, 2, 0}));
  EXPECT_EQ(registered, (std::vector<uint32_t>{0x1B2D6, 900, 0x1B4AA0, 1}));
  EXPECT_EQ(memory::Load8(0x2ADDB9), 1);
  EXPECT_EQ(memory::Load8(0x1DF4C0), 1);
  EXPECT_EQ(memory::Load32(0x2ADCE4), 1u);  // two players: sides 0 and 1
}

// Reopening steps back into the last committed stage with each side's last pick shown again.
TEST_F(HeroSelectTest, ReopeningTheLastStageRestoresItsPicksAndPlacesTheLastOnes) {
  PrepareSelection(4, "a1", nullptr, nullptr);
  Add(0, 3);
  Add(0, 4);
  Add(1, 8);
  Add(1, 9);
  Call<Cdecl, void()>(kCommitAt);
  std::vector<std::string> placed;
  Fake<Cdecl, void(int32_t, int32_t)>(0x1B810, [&](int32_t side, int32_t hero) {
    // Logs the count at the moment of placing. Reopening must take the last pick off first, so
    // that the count, 1 here, names the slot that pick belongs to; it goes back on afterwards.
    placed.push_back(std::to_string(side) + ":" + std::to_string(hero) + "@" + std::to_string(Count(side)));
  });
  const uint32_t out = Alloc(8);
  Call<Cdecl, void(uint32_t)>(0x1C180, out);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kStageAt)), 0);
  EXPECT_EQ(memory::Load32(out), 4u);
  EXPECT_EQ(memory::Load32(out + 4), 9u);
  EXPECT_EQ(placed, (std::vector<std::string>{"0:4@1", "1:9@1"}));
  EXPECT_EQ(Count(0), 2);
  EXPECT_EQ(Count(1), 2);
  // Placing is faked here, so these facings, for slots 1 and 5, are set by the reopening itself.
  EXPECT_EQ(int16_t(memory::Load16(kFacings + 2)), -10500);
  EXPECT_EQ(int16_t(memory::Load16(kFacings + 10)), -21000);
  EXPECT_EQ(memory::Load32(0x2ADD34), 3u);
  EXPECT_EQ(memory::Load32(0x2ADD34 + 16), 8u);
  // Only the last pick of each side is placed again, so slot 0 shows no hero although its pick, 3,
  // is back in the list.
  EXPECT_EQ(int32_t(memory::Load32(0x2ADC40)), -1);
  EXPECT_EQ(memory::Load32(0x2ADCE4), 2u);  // the player count, not minus one
  EXPECT_EQ(memory::Load32(0x2ADCE0), 1u);
}

// Placing a hero loads its body and animation by name, gives it a cape lengthened for the
// hero and settled by thirty model updates, and the second entry places the same way.
TEST_F(HeroSelectTest, PlacingAModelBuildsTheSlotAndSettlesItsCape) {
  PrepareSelection(8, "a1", nullptr, nullptr);
  PlantString(0x1B4B10, "_b");
  PlantString(0x1B4B0C, "_a");
  PlantString(0x1B4B00, "idle");
  PlantF32(0x1B4A34, 2.0f);
  PlantF32(0x1B4A04, 0.5f);
  PlantF32(0x1B4A24, 0.25f);
  PlantF32(0x1B4AC8, 1.5f);
  PlantF32(0x1B4B1C, 100.0f);
  PlantF32(0x1B4B18, 20.0f);
  PlantF32(0x1B4B20, 3.0f);
  PlantU32(0x2ADCA0 + 8, 0x5000);  // hero 2's pack
  const uint32_t asset = AllocString("capeman.pk");
  // Hero 2's asset name, asked as (0, hero, 0, 0).
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x7C681, [&](uint32_t a, uint32_t hero, uint32_t k, uint32_t w) {
    EXPECT_EQ(std::vector<uint32_t>({a, hero, k, w}), std::vector<uint32_t>({0, 2, 0, 0}));
    return asset;
  });
  std::vector<std::string> names;
  const uint32_t entry = Alloc(12);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [&](uint32_t pack, uint32_t name, uint32_t) {
    EXPECT_EQ(pack, 0x5000u);
    names.push_back(Text(name));
    // One entry is reused for every lookup and its second word changes each time, 0x7001, 0x7002,
    // then 0x7003. The caller has to read it before looking up the next name.
    PlantU32(entry + 4, 0x7000 + uint32_t(names.size()));
    return entry;
  });
  Fake<Cdecl, void(uint32_t, int32_t)>(0x1472D, [](uint32_t, int32_t n) { EXPECT_EQ(n, -1); });
  uint32_t pushed = 0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [&](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
    EXPECT_EQ(player, 0x2ADDD0u + 40 * 4);
    EXPECT_EQ(blend, 0.25f);
    EXPECT_EQ(flags, 4097u);
    pushed = clip;
    return 1u;
  });
  // The 64-bit result carries the requested kind in its low half, so the checks show both which
  // kind was asked for and that the halves are stored low word first.
  Fake<Cdecl, uint64_t(uint32_t, uint32_t)>(0x55E51, [](uint32_t, uint32_t kind) { return 0x1111222200000000ull | kind; });
  const uint32_t cape = Alloc(992);
  PlantF32(cape + 968, 10.0f);
  int created = 0;
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, int32_t)>(0x7CDBD, [&](uint32_t name, int32_t hero, uint32_t base, int32_t facing) {
    EXPECT_EQ(name, asset);
    EXPECT_EQ(hero, 2);
    EXPECT_EQ(memory::LoadF32(base), 100.0f);
    EXPECT_EQ(memory::LoadF32(base + 4), 20.0f);
    EXPECT_EQ(memory::LoadF32(base + 8), 3.0f);
    EXPECT_EQ(facing, -21000);
    ++created;
    return cape;
  });
  std::vector<float> spacing;
  Fake<guest::Thiscall, void(uint32_t, float)>(0x1D78F, [&](uint32_t o, float v) {
    EXPECT_EQ(o, cape);
    spacing.push_back(v);
  });
  Fake<guest::Thiscall, void(uint32_t)>(0x1D4AB, [&](uint32_t o) { EXPECT_EQ(o, cape); });
  int settles = 0;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t)>(
      0x7DED8, [&](uint32_t instance, uint32_t model, uint32_t, uint32_t, uint32_t, int32_t angle, float scale, uint32_t) {
        EXPECT_EQ(instance, cape);
        EXPECT_EQ(model, 0x7001u);
        EXPECT_EQ(angle, -21000);
        EXPECT_EQ(scale, 1.5f);
        ++settles;
      });
  PlantU16(kSteps + 8, 99);
  // Side 1 has no picks yet, so hero 2 goes into slot 4. That gives the offsets checked below: 8
  // in the 16-bit arrays, 16 in the word arrays, 32 in the 8-byte bounds and 160 in the 40-byte
  // players.
  Call<Cdecl, void(int32_t, int32_t)>(0x1B810, 1, 2);
  // The asset name loses its extension before a suffix is added: "capeman.pk" becomes "capeman_b"
  // for the body and "capeman_a" for the animation. "idle" is looked up as it stands, and its
  // result is the clip that gets pushed.
  EXPECT_EQ(names, (std::vector<std::string>{"capeman_b", "capeman_a", "idle"}));
  EXPECT_EQ(pushed, 0x7003u);
  EXPECT_EQ(memory::Load32(0x2ADBE0 + 16), 0x7001u);
  EXPECT_EQ(memory::Load32(0x2ADBC0 + 16), 0x7002u);
  EXPECT_EQ(memory::Load32(0x2ADC60 + 32), 0u);
  EXPECT_EQ(memory::Load32(0x2ADC60 + 36), 0x11112222u);
  EXPECT_EQ(memory::Load16(kSteps + 8), 0u);
  EXPECT_EQ(int16_t(memory::Load16(kFacings + 8)), -21000);
  EXPECT_EQ(memory::Load32(0x2ADB60 + 16), cape);
  // The cape's own length of 10 is kept before it is lengthened to 10 + 2 = 12. Leaving the screen
  // needs the kept value to put the length back.
  EXPECT_EQ(memory::LoadF32(0x2ADC00 + 16), 10.0f);
  EXPECT_EQ(spacing, (std::vector<float>{12.0f}));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(memory::LoadF32(cape + 928 + 4 * i), 0.5f) << i;
  EXPECT_EQ(settles, 30);
  EXPECT_EQ(memory::Load32(0x2ADC40 + 16), 2u);
  // The same hero again only stops the turn; the second entry reaches the same body.
  PlantU16(kSteps + 8, 99);
  // Lays out the cdecl arguments by hand, side at the stack pointer and hero above it, to reach
  // the second entry through the dispatcher. The caller takes the 8 bytes off again afterwards.
  c.esp -= 8;
  memory::Store32(c.esp, 1);
  memory::Store32(c.esp + 4, 2);
  dispatch::CallIndirect(c, 0x1C17B);
  c.esp += 8;
  EXPECT_EQ(memory::Load16(kSteps + 8), 0u);
  EXPECT_EQ(created, 1);
  // An excluded hero changes nothing.
  PlantU32(kExcluded, 7);
  Call<Cdecl, void(int32_t, int32_t)>(0x1B810, 1, 7);
  EXPECT_EQ(memory::Load32(0x2ADC40 + 16), 2u);
}

// Each side draws its slots from the current one down, moving along the row; a new cape is
// shown from the second frame, and turning slots step towards their side's facing.
TEST_F(HeroSelectTest, DrawingShowsTheSlotsInViewAndTurnsThem) {
  PrepareSelection(4, "a1", nullptr, nullptr);
  const float layout[][2] = {{0x1B4B24, 10}, {0x1B4B1C, -10}, {0x1B4B18, 20}, {0x1B4B20, 3}, {0x1B4B28, 1}, {0x1B4B2C, 2},
                             {0x1B4AC8, 1.5f}, {0x1B4990, 0.5f}, {0x1B4950, 0.25f}};
  // The addresses pass through float on their way here. That is exact only because they are below
  // 2^24; a higher address could be rounded to a wrong one.
  for (const auto& l : layout) PlantF32(uint32_t(l[0]), l[1]);
  PlantU32(0x2ADCE8, 1);
  PlantU32(0x2ADBE0, 0x9000);
  PlantU32(0x2ADBE0 + 16, 0x9100);
  PlantU32(0x2ADC60, 5);
  PlantU32(0x2ADC60 + 4, 6);
  const uint32_t cape = Alloc(992);
  PlantU32(0x2ADB60, cape);
  // With -200 a step from -10400 the slot would reach -10600 and overshoot -10500, so it must stop
  // on the facing and clear its step. Slot 4 is still far off and takes one whole step.
  PlantU16(kFacings, uint16_t(-10400));
  PlantU16(kSteps, uint16_t(-200));
  PlantU16(kFacings + 8, 0x7000);
  PlantU16(kSteps + 8, 1757);
  // Drawing needs the view byte at 0x1DF4C0. Entering the screen sets it and this one, but the
  // test skips that call and plants both.
  PlantU8(0x2ADDB9, 1);
  PlantU8(0x1DF4C0, 1);
  std::vector<std::string> calls;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [&](uint32_t s, uint32_t v) { calls.push_back("rs " + std::to_string(s) + "," + std::to_string(v)); });
  Fake<Cdecl, void(int32_t)>(0x14082E, [](int32_t n) { EXPECT_EQ(n, 1); });
  Fake<Cdecl, void(int32_t)>(0x1407A4, [](int32_t n) { EXPECT_EQ(n, 0); });
  Fake<Cdecl, void(float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x51670, [&](float x, float y, float z, uint32_t a0, uint32_t, uint32_t, uint32_t a3, uint32_t b0, uint32_t, uint32_t,
                   uint32_t b3, uint32_t kept) {
        EXPECT_EQ(x, 0.5f);
        EXPECT_EQ(y, 0.25f);
        EXPECT_EQ(z, 0.5f);
        EXPECT_EQ(a0, 80u);
        EXPECT_EQ(a3, 0u);
        EXPECT_EQ(b0, 28u);
        EXPECT_EQ(b3, 4u);
        EXPECT_EQ(kept, 128u);
      });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x169AA, [](uint32_t, uint32_t, uint32_t, uint32_t) {});
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, int32_t, float)>(
      0x38E4F, [](uint32_t out, float, float, float, int32_t, int32_t, int32_t, float scale) {
        EXPECT_EQ(scale, 1.5f);
        return out;
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t, float x, float y, float z, uint32_t word, uint32_t, uint32_t, uint32_t lo, uint32_t hi) {
        EXPECT_EQ(word, 6u);
        char text[96];
        std::snprintf(text, sizeof text, "draw %X at %g,%g,%g bounds %u,%u", model, x, y, z, lo, hi);
        calls.push_back(text);
        return 0u;
      });
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
      0x568E9, [](uint32_t, float, float, float, int32_t heading, uint32_t, int32_t k, uint32_t, float) {
        EXPECT_EQ(heading, -0x4000);
        EXPECT_EQ(k, 14);
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t)>(
      0x7DED8, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t) {});
  Fake<guest::Thiscall, void(uint32_t, uint32_t)>(0x1D474, [](uint32_t, uint32_t) {});
  int capeDraws = 0;
  Fake<guest::Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1D54E, [&](uint32_t self, uint32_t, uint32_t word) {
    EXPECT_EQ(self, cape);
    EXPECT_EQ(word, 6u);
    ++capeDraws;
  });
  Call<Cdecl, void()>(0x1BC3F);
  // Slot 0 is drawn at 12,21,5, which is 2, 1 and 2 away from the planted 10,20,3, while slot 4
  // stays at its own -10,20,3. Slot 4's bounds were never planted and read as 0,0.
  EXPECT_EQ(calls, (std::vector<std::string>{"rs 64,1", "rs 143,1", "rs 147,0", "draw 9000 at 12,21,5 bounds 5,6",
                                             "draw 9100 at -10,20,3 bounds 0,0"}));
  // The first frame only sets the slot's shown flag; the cape itself is drawn by the second call.
  EXPECT_EQ(capeDraws, 0);
  EXPECT_EQ(memory::Load8(0x2ADB58), 1u);
  EXPECT_EQ(int16_t(memory::Load16(kFacings)), -10500);
  EXPECT_EQ(memory::Load16(kSteps), 0u);
  EXPECT_EQ(memory::Load16(kFacings + 8), 0x7000u + 1757u);
  Call<Cdecl, void()>(0x1BC3F);
  EXPECT_EQ(capeDraws, 1);
  // Nothing is drawn while the view is off.
  PlantU8(0x1DF4C0, 0);
  // The log still holds the second frame's calls and must be emptied, or the check below would
  // fail on them.
  calls.clear();
  Call<Cdecl, void()>(0x1BC3F);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HeroSelectTest, TheSmallGettersReadTheirWords) {
  // The two neighbouring words get different values, so a getter that read the wrong one would be
  // noticed.
  PlantU32(0x1DD468, 0x35);
  PlantU32(0x1DD46C, 7);
  EXPECT_EQ((Call<Cdecl, int32_t()>(0x1B3FC)), 0x35);
  EXPECT_EQ((Call<Cdecl, int32_t()>(0x1B473)), 7);
}

}  // namespace
}  // namespace mainloop
