/*
 * Drives the player stats routines through their guest entry addresses against record 1, with the
 * text database, the bonus lookup and the rank lookup replaced by fakes. The fixture plants the
 * key words and float operands the routines load, and a test fills the maps `ints`, `floats` and
 * `bonuses` with the answers the fakes give. Caching is shown by changing a map after a first call
 * and asking again: an old answer came from the record, a new one from the database. Results are
 * read back from guest memory by byte offset, so the checks hold the record's layout as well as
 * its numbers. Tests that depend on empty caches call Reset() first, since SetUp itself does not
 * run the recompute.
 */
#include "title/hero/player_stats.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using Keys = std::tuple<uint32_t, uint32_t, uint32_t>;

// Key words planted in the name tables: hero 3 at level 6 with rank byte 2.
constexpr int32_t kStatsTestHero = 3;
// These are compared as plain values in the lookup fakes and are not read through, so they need
// only differ from one another. In the tests kKeyB leads a lookup triple while kKeyA ends one,
// which is why both are planted for the same hero.
constexpr uint32_t kKeyA = 0x0A1000, kKeyB = 0x0B1000, kLevelKey = 0x0C1000, kRankKey = 0x0D1000, kRank5Key = 0x0D5000;

// Binds record 1 to player slot 1 and keeps the fakes' answers in maps keyed by the exact argument
// triple. A routine that passes its arguments in another order finds nothing and falls back to the
// fake's default answer.
class PlayerStatsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    self = PlayerStatsAddress(1);
    // The key tables hold one 4-byte word per hero, so hero 3's word lies 12 bytes in. The level
    // comes from byte 3 of a 120-byte hero record, and then picks word 6 of the level key table.
    PlantU32(0x1E020C + 4 * kStatsTestHero, kKeyA);
    PlantU32(0x1E3818 + 4 * kStatsTestHero, kKeyB);
    PlantU8(0x1DF638 + 120 * kStatsTestHero + 3, 6);
    PlantU32(0x1E02C0 + 4 * 6, kLevelKey);
    PlantU32(0x1E3958 + 4 * 2, kRankKey);
    PlantU32(0x1E3958 + 4 * 5, kRank5Key);
    // The routines load their float operands from guest memory, so the worked numbers below depend
    // on these: 30 enters the duration, 1/65536 turns a 16-bit draw into a fraction, and 2 and
    // 0.75 enter the launch vector.
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B47F8, 0.01f);
    PlantF32(0x1B4954, 1.0f / 65536.0f);
    PlantF32(0x1B4948, 30.0f);
    PlantF32(0x1B58D8, 2.0f);
    PlantF32(0x1B4950, 0.75f);
    PlantF32(0x1B3D70, 1.0f);
    PlayerSlot& slot = PlayerSlotOf(1);
    slot.heroIndex = kStatsTestHero;
    // The two factors differ so that a result tells which one was added to the rank multiplier:
    // kinds 0 and 1 are expected to add 0.25, kinds 2 and 3 to add 0.5.
    slot.rankFactorA = 0.25f;
    slot.rankFactorB = 0.5f;
    slot.powers[0].id = 4, slot.powers[2].id = 9;  // two equipped powers
    slot.hero = heroObject = Alloc(2048);
    PlantU32(heroObject, MakeVtable({0, 0x0F7101}));
    // An integer that was not planted answers -1, not 0, and 0 is what marks an integer cache as
    // empty. The arguments are logged before the search, so `intCalls` counts failed lookups too.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t a, uint32_t b, uint32_t k) {
      intCalls.push_back({a, b, k});
      auto it = ints.find({a, b, k});
      return it == ints.end() ? -1 : it->second;
    });
    // Absent floats and bonuses answer 0, so a test without bonuses needs no set-up for them.
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x45340, [this](uint32_t a, uint32_t b, uint32_t k) {
      auto it = floats.find({a, b, k});
      return it == floats.end() ? 0.0 : double(it->second);
    });
    Fake<Cdecl, float(int32_t, int32_t, int32_t, uint32_t)>(0x711AE, [this](int32_t h, int32_t sub, int32_t pair, uint32_t name) {
      EXPECT_EQ(h, kStatsTestHero);
      auto it = bonuses.find({uint32_t(sub), uint32_t(pair), name});
      return it == bonuses.end() ? 0.0f : it->second;
    });
    // Any sub-record but 2 answers rank 7, for which no key is planted, so a routine that asks
    // with the wrong index misses the planted values.
    Fake<Cdecl, uint8_t(uint32_t, int32_t)>(0x70BD5, [](uint32_t slotAddress, int32_t sub) {
      EXPECT_EQ(slotAddress, PlayerSlotAddress(1));
      return uint8_t(sub == 2 ? 2 : 7);  // the rank byte of sub-record n = 2
    });
    // Slot 1 answers the address of an object's position. Here that is 8 bytes into the object,
    // which is where the launch test plants its coordinates.
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7101, [](uint32_t o) { return o + 8; });
    memory::Store32(self + 1448, PlayerSlotAddress(1));
    // A nonzero duration counts as computed. Reset() still replaces it, because the recompute
    // works the duration out again.
    memory::Store16(self + 1444, 1);  // not recomputed by the fixture
  }
  // Empties the computed numbers but not the value lists, which have their own reset entry.
  void Reset() { Call<Thiscall, int32_t(uint32_t)>(kPlayerStatsRecomputeAt, self); }
  int32_t LevelInt(int32_t k, int32_t c) {
    // The answer is a signed 16-bit value, so the cast drops whatever the upper half of the
    // register holds.
    return int16_t(Call<Thiscall, int32_t(uint32_t, int32_t, int32_t)>(kPlayerStatsGetLevelIntStatAt, self, k, c));
  }

  uint32_t self = 0, heroObject = 0;
  std::map<Keys, int32_t> ints;
  std::map<Keys, float> floats;
  std::map<Keys, float> bonuses;
  std::vector<Keys> intCalls;
};

// The 54 bytes from +1394 end just before the owner at +1448, so the garbage covers the caches and
// their padding but leaves the record bound. The padding must keep its 0x11, which shows that the
// reset writes field by field.
TEST_F(PlayerStatsTest, ResetMarksEverythingUncomputedAndComputesTheDuration) {
  PlantBytes(self + 1394, std::vector<uint8_t>(54, 0x11));
  ints[{kKeyB, 0x1BBEE0, kRankKey}] = 7;
  bonuses[{2, 3, 0x1BB780}] = 1.5f;
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kPlayerStatsRecomputeAt, self)), 255);  // (1.5 + 7) x 30
  for (int k = 0; k < 8; ++k) EXPECT_EQ(memory::Load16(self + 1394 + 2 * k), 0u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(memory::LoadF32(self + 1412 + 4 * k), -1.0f);
  // The mask keeps the three launch counts and drops the padding byte at +1431, which shares their
  // word.
  EXPECT_EQ(memory::Load32(self + 1428) & 0xFFFFFF, 0u);
  EXPECT_EQ(memory::Load8(self + 1431), 0x11);  // left alone
  for (uint32_t at : {1432u, 1436u, 1440u}) EXPECT_EQ(memory::LoadF32(self + at), -1.0f);
  EXPECT_EQ(memory::Load16(self + 1410), 0x1111u);
  EXPECT_EQ(int16_t(memory::Load16(self + 1444)), 255);

  // The duration is put back to 0 so that the getter has to compute it: 7 x 60 = 420. With the 255
  // still stored it would have answered that.
  bonuses.clear();  // without a bonus: seconds of 60 steps
  memory::Store16(self + 1444, 0);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kGetPlayerDurationStatAt, 1)), 420);

  // An unbound record answers 0 before any lookup, since hero and rank are both reached through
  // the owner.
  memory::Store32(self + 1448, 0);
  intCalls.clear();
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kPlayerStatsRecomputeAt, self)), 0);
  EXPECT_TRUE(intCalls.empty());
}

TEST_F(PlayerStatsTest, LevelIntStatIsCachedWithoutItsBonusAndZeroIsReadAgain) {
  Reset();
  ints[{0x1BBE44, kLevelKey, kKeyA}] = 10;  // kind 2
  floats[{0x1BBE18, kRankKey, kKeyA}] = 1.5f;
  // 10 x (1.5 + 0.5) + 0.5 = 20.5 -> 20
  EXPECT_EQ(LevelInt(2, 5), 20);
  // Slot 5 of the eight values lies at +1394 + 2 x 5. The kind is not part of the cache position,
  // so a slot has to be asked with the same kind until the caches are cleared.
  EXPECT_EQ(int16_t(memory::Load16(self + 1394 + 10)), 20);
  ints[{0x1BBE44, kLevelKey, kKeyA}] = 99;
  EXPECT_EQ(LevelInt(2, 5), 20);  // cached

  bonuses[{2, 2, 0x1BBE00}] = 0.25f;
  bonuses[{2, 4, 0x1BBDE8}] = 0.125f;
  bonuses[{2, 6, 0x1BBDD0}] = 0.125f;
  // The earlier calls already stored a bonus fraction of 0, so it must be marked uncomputed or the
  // new bonuses would go unseen. The three then add up to 0.25 + 0.125 + 0.125 = 0.5.
  memory::StoreF32(self + 1436, -1.0f);
  EXPECT_EQ(LevelInt(2, 5), 30);  // 20 + (0.5 x 20 + 0.5)
  // The stored value stays 20 although 30 was answered. Storing the raised value would apply the
  // bonus again on the next call.
  EXPECT_EQ(int16_t(memory::Load16(self + 1394 + 10)), 20);
  EXPECT_EQ(memory::LoadF32(self + 1436), 0.5f);

  // kind 0 takes the owner's first rank factor; a result of 0 is read from the database again
  ints[{0x1BBE6C, kLevelKey, kKeyA}] = -1;
  floats[{0x1BBE18, kRankKey, kKeyA}] = 0.0f;
  // A stored 0 is a valid fraction, as only values below 0 mean uncomputed, so this switches the
  // bonus off without a lookup.
  memory::StoreF32(self + 1436, 0.0f);
  intCalls.clear();
  EXPECT_EQ(LevelInt(0, 0), 0);  // -1 x 0.25 + 0.5 = 0.25 -> 0
  EXPECT_EQ(LevelInt(0, 0), 0);
  // Two calls give two lookups, because a computed 0 looks the same as an empty cache.
  EXPECT_EQ(intCalls.size(), 2u);
}

// The in/out float is a request as well as a result: -1 means the caller wants no rank stat and
// gets -1 back, while 0 is overwritten with 6.5. The integer is written in both cases, and 0x7777
// is planted before each call so that a skipped write would show.
TEST_F(PlayerStatsTest, LevelStatsReplaceTheRankOnlyAboveTheMarker) {
  Reset();
  ints[{0x1BBE58, kLevelKey, kKeyA}] = 4;
  floats[{0x1BBE18, kRankKey, kKeyA}] = 1.75f;
  floats[{kKeyB, 0x1BBE80, kRankKey}] = 6.5f;
  memory::StoreF32(self + 1436, 0.0f);
  const uint32_t out = Alloc(4), f = Alloc(4);
  for (float in : {-1.0f, 0.0f}) {
    PlantU16(out, 0x7777);
    PlantF32(f, in);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(kPlayerStatsGetLevelStatsAt, self, out, f, 1, 3);
    EXPECT_EQ(memory::Load16(out), 8u);  // 4 x (1.75 + 0.25) + 0.5
    EXPECT_EQ(memory::LoadF32(f), in == -1.0f ? -1.0f : 6.5f);
  }
}

// Both kinds read the name at 0x1BBE9C, but each has its own float in the record. After the
// database changes from 3 to 4, kind 2 still answers its stored 3 while kind 3, asked for the
// first time, answers 4.
TEST_F(PlayerStatsTest, RankStatsOfKindsTwoAndThreeShareANameButNotACache) {
  Reset();
  floats[{kKeyB, 0x1BBE9C, kRankKey}] = 3.0f;
  floats[{kKeyB, 0x1BBE90, kRankKey}] = 1.0f;
  EXPECT_EQ((Call<Thiscall, double(uint32_t, int32_t)>(kPlayerStatsGetRankStatAt, self, 2)), 3.0);
  floats[{kKeyB, 0x1BBE9C, kRankKey}] = 4.0f;
  EXPECT_EQ((Call<Thiscall, double(uint32_t, int32_t)>(kPlayerStatsGetRankStatAt, self, 2)), 3.0);
  EXPECT_EQ((Call<Thiscall, double(uint32_t, int32_t)>(kPlayerStatsGetRankStatAt, self, 3)), 4.0);
  EXPECT_EQ((Call<Thiscall, double(uint32_t, int32_t)>(kPlayerStatsGetRankStatAt, self, 0)), 1.0);
}

TEST_F(PlayerStatsTest, RollChanceStepsTheGeneratorEvenWhenCached) {
  Reset();
  floats[{kKeyB, 0x1BB7B4, kRankKey}] = 0.25f;
  // The stored chance is the rank's 0.25 plus the bonus 0.25, so 0.5 is what the draw is compared
  // with.
  bonuses[{2, 5, 0x1BB79C}] = 0.25f;
  PlantU32(0x2AFA28, 1);
  // 1 -> 1 x 1664525 + 1013904223 = 1015568748: draw 0x3C88 / 65536 = 0.236 < 0.5
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kPlayerStatsRollChanceAt, self)), 1u);
  EXPECT_EQ(memory::Load32(0x2AFA28), 1015568748u);
  EXPECT_EQ(memory::LoadF32(self + 1432), 0.5f);
  // With the floats gone, a chance computed afresh would be 0.25 from the bonus alone, so the 0.5
  // has to come from the record. The multiplication wraps at 32 bits: seed 0x1234 steps to
  // 180656131, whose upper half 2756 is below 0x8000, so this roll wins too.
  floats.clear();
  PlantU32(0x2AFA28, 0x1234);
  const uint32_t next = 0x1234u * 1664525u + 1013904223u;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kPlayerStatsRollChanceAt, self)), (next >> 16) < 0x8000 ? 1u : 0u);
  EXPECT_EQ(memory::Load32(0x2AFA28), next);
  memory::StoreF32(self + 1432, 0.0f);
  // The comparison is strict, so even a draw of 0 loses against a chance of 0.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kPlayerStatsRollChanceAt, self)), 0u);  // chance 0 never wins
}

TEST_F(PlayerStatsTest, LaunchVectorScalesTheDirectionAndLiftsKindsZeroAndOne) {
  Reset();
  intCalls.clear();
  const uint32_t out = Alloc(12);
  // The output starts at 9 so that the zeros below must have been written. Without a target the
  // routine answers a zero vector and returns before it looks up or stores a launch count.
  PlantF32(out, 9.0f), PlantF32(out + 4, 9.0f), PlantF32(out + 8, 9.0f);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t)>(kPlayerStatsComputeLaunchVectorAt, self, out, 0, 0);
  EXPECT_EQ(memory::LoadF32(out), 0.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), 0.0f);
  EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);
  EXPECT_EQ(memory::Load8(self + 1428), 0u);
  EXPECT_TRUE(intCalls.empty());

  const uint32_t target = Alloc(64);
  PlantU32(target, MakeVtable({0, 0x0F7101}));
  // The hero stands at (1, 2, 3) and the target at (4, 6, 3), so the difference is (3, 4) with
  // length 5, and the normaliser fake turns it into (0.6, 0.8) in place.
  PlantF32(heroObject + 8, 1.0f), PlantF32(heroObject + 12, 2.0f), PlantF32(heroObject + 16, 3.0f);
  PlantF32(target + 8, 4.0f), PlantF32(target + 12, 6.0f), PlantF32(target + 16, 3.0f);
  uint32_t normalised = 0;
  Fake<Cdecl, double(uint32_t)>(0x112FF, [&](uint32_t v) {
    normalised = v;
    EXPECT_EQ(memory::LoadF32(v), 3.0f);
    EXPECT_EQ(memory::LoadF32(v + 4), 4.0f);
    memory::StoreF32(v, 0.6f), memory::StoreF32(v + 4, 0.8f);
    return 5.0;
  });
  ints[{kKeyB, 0x1BBEBC, kRankKey}] = 4;  // kind 2
  ints[{kKeyB, 0x1BBED4, kRankKey}] = 2;  // kind 0
  bonuses[{2, 2, 0x1BBEA8}] = 0.5f;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t)>(kPlayerStatsComputeLaunchVectorAt, self, out, target, 2);
  EXPECT_NE(normalised, 0u);
  EXPECT_EQ(int8_t(memory::Load8(self + 1430)), 6);  // 4 + 4 x 0.5
  EXPECT_EQ(memory::LoadF32(self + 1440), 0.5f);
  // P = 6 x 2 = 12; d + d x P
  EXPECT_FLOAT_EQ(memory::LoadF32(out), 0.6f * 13);
  EXPECT_FLOAT_EQ(memory::LoadF32(out + 4), 0.8f * 13);
  EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);

  // Kind 0 has its own count: 3 x 2 = 6 gives a factor of 1 + 6 = 7, and the same 6 x 0.75 = 4.5
  // becomes the upward part, which stayed 0 for kind 2.
  PlantU8(heroObject + 978, 1);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t)>(kPlayerStatsComputeLaunchVectorAt, self, out, target, 0);
  EXPECT_EQ(int8_t(memory::Load8(self + 1428)), 3);  // 2 + 2 x 0.5
  EXPECT_FLOAT_EQ(memory::LoadF32(out), 0.6f * 7);
  EXPECT_EQ(memory::LoadF32(out + 8), 6.0f * 0.75f);
}

// The table name is the prefix joined to the hero's asset name, the row is the stat's key and the
// column a fixed word. Stat 40 belongs to entry 40 - 25 = 15, so its values start at byte 16 x 15
// = 240 and its count is at +1312 + 15.
TEST_F(PlayerStatsTest, ValueListsLoadFromTheHeroesKeysAndRetryWhenMissing) {
  PlantString(0x1BAD5C, "frm_");
  const uint32_t asset = AllocString("ModelC");
  PlantU32(0x1E0020 + 4 * 40, 0x0E4000);
  PlantString(0x1BBDB8, "col");
  Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [&](int32_t h) {
    EXPECT_EQ(h, kStatsTestHero);
    return asset;
  });
  std::vector<uint32_t> keys;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [&](uint32_t record, uint32_t key) {
    keys.push_back(key);
    PlantU32(record, key);
    return record;
  });
  const uint32_t db = Alloc(16);
  bool present = false;
  PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F7314}));
  Fake<Cdecl, uint32_t()>(0x1C90F, [&] { return db; });
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x0F7314, [&](uint32_t, uint32_t t, uint32_t k, uint32_t r) {
    EXPECT_EQ(memory::ReadGuestCString(memory::Load32(t), 32), "frm_ModelC");
    EXPECT_EQ(memory::Load32(k), 0x0E4000u);
    EXPECT_EQ(memory::Load32(r), 0x1BBDB8u);
    return uint8_t(present);
  });
  const uint32_t text = AllocString("x5,9,14");
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [&](uint32_t t, uint32_t k, uint32_t r) {
    EXPECT_EQ(memory::ReadGuestCString(t, 32), "frm_ModelC");
    EXPECT_EQ(k, 0x0E4000u);
    EXPECT_EQ(r, 0x1BBDB8u);
    return text;
  });
  int parses = 0;
  // The parser writes straight into the record's entry, and the caller's buffer is filled from
  // there. Its answer is the number of values, which becomes the entry's count.
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x85915, [&](uint32_t frames, uint32_t t) {
    ++parses;
    EXPECT_EQ(frames, self + 16 * 15);
    EXPECT_EQ(t, text);
    PlantU16(frames, 5), PlantU16(frames + 2, 9), PlantU16(frames + 4, 14);
    return uint8_t(3);
  });
  Call<Thiscall, void(uint32_t)>(kPlayerStatsResetValueListsAt, self);
  EXPECT_EQ(memory::Load16(self), 0xFFFFu);
  EXPECT_EQ(memory::Load16(self + 16 * 81), 0xFFFFu);

  const uint32_t out = Alloc(16);
  PlantBytes(out, std::vector<uint8_t>(16, 0x55));
  // The count is in the low byte of the answer, hence the mask. A list the database lacks answers
  // 0 and leaves both the entry and the caller's buffer as they were, so the next call can ask
  // again.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPlayerStatsGetValueListAt, self, out, 40)) & 0xFF, 0u);
  EXPECT_EQ(memory::Load16(self + 16 * 15), 0xFFFFu);
  EXPECT_EQ(memory::Load16(out), 0x5555u);

  present = true;  // missing lists are asked again
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPlayerStatsGetValueListAt, self, out, 40)) & 0xFF, 3u);
  EXPECT_EQ(memory::Load8(self + 1312 + 15), 3u);
  EXPECT_EQ(memory::Load16(out), 5u);
  EXPECT_EQ(memory::Load16(out + 4), 14u);
  // Three values were loaded, so the fourth place in the caller's buffer keeps its fill.
  EXPECT_EQ(memory::Load16(out + 6), 0x5555u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPlayerStatsGetValueListAt, self, out, 40)) & 0xFF, 3u);
  EXPECT_EQ(parses, 1);

  // hero 1 with the component of type 0x1DE5C0 takes the fixed suffix
  PlantString(0x1BBDC4, "Alt");
  // The asset name fake insists on hero 3, so it would fail the test if it were asked here.
  PlayerSlotOf(1).heroIndex = 1;
  const uint32_t list = Alloc(16);
  // The hero's slot 41 answers its component list, and the list's slot 2 answers nonzero for a
  // type it holds.
  PlantU32(heroObject, MakeVtable(std::initializer_list<uint32_t>{0, 0x0F7101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F7141}));
  PlantU32(list, MakeVtable({0, 0, 0x0F7202}));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7141, [&](uint32_t o) {
    EXPECT_EQ(o, heroObject);
    return list;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0F7202, [&](uint32_t l, uint32_t type) {
    EXPECT_EQ(l, list);
    return type == 0x1DE5C0u ? 1u : 0u;
  });
  std::string seen;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x0F7314, [&](uint32_t, uint32_t t, uint32_t, uint32_t) {
    seen = memory::ReadGuestCString(memory::Load32(t), 32);
    return uint8_t(0);
  });
  // Stat 41 is asked because stat 40 is already loaded and would be answered without a database
  // call. The presence fake answers 0, which ends the lookup before the text fake, whose checks
  // expect the other table name.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPlayerStatsGetValueListAt, self, out, 41);
  EXPECT_EQ(seen, "frm_Alt");
}

TEST_F(PlayerStatsTest, GlobalStatsAndLevelStatForDisplay) {
  ints[{0x1BBEF0, 0x1BBF00, 0x1BBF08}] = 12;
  // The 0 is planted on purpose: an absent name would answer -1, which is not the empty mark,
  // whereas a loaded 0 is asked for again on each of the two calls below.
  ints[{0x1BBEF0, 0x1BBF00, 0x1BBF60}] = 0;
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kGetGlobalIntStatAt, 7)) & 0xFFFF, 12);
  EXPECT_EQ(memory::Load16(0x449C58 + 14), 12u);
  ints[{0x1BBEF0, 0x1BBF00, 0x1BBF08}] = 13;
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kGetGlobalIntStatAt, 7)) & 0xFFFF, 12);
  intCalls.clear();
  Call<Cdecl, int32_t(int32_t)>(kGetGlobalIntStatAt, 0);
  Call<Cdecl, int32_t(int32_t)>(kGetGlobalIntStatAt, 0);
  EXPECT_EQ(intCalls.size(), 2u);

  floats[{0x1BBE30, kLevelKey, kKeyA}] = 8.0f;
  floats[{0x1BBE18, kRank5Key, kKeyA}] = 1.5f;
  // Sub-record 4 and rank 5 are the call's own arguments; the rank fake would have answered 7 for
  // that sub-record. The second call gives 16 after 20, so this number is worked out anew and not
  // kept in the record.
  bonuses[{4, 2, 0x1BBE00}] = 0.25f;
  // 8 x (1.5 + 0.5) x (0.25 + 1)
  EXPECT_EQ((Call<Thiscall, double(uint32_t, int32_t, uint32_t, int32_t, int32_t)>(kPlayerStatsComputeLevelStatAt, self, 3,
                                                                                   0xCCCC, 4, 5)),
            20.0);
  bonuses.clear();
  EXPECT_EQ((Call<Thiscall, double(uint32_t, int32_t, uint32_t, int32_t, int32_t)>(kPlayerStatsComputeLevelStatAt, self, 3,
                                                                                   0xCCCC, 4, 5)),
            16.0);
}

TEST_F(PlayerStatsTest, AttachBindsTheSlotAndClearKeepsOtherCaches) {
  memory::Store32(self + 1448, 0);
  // The fill stops just before the owner, which was set to 0 above, so the bound slot seen
  // afterwards was written by the attach call.
  PlantBytes(self, std::vector<uint8_t>(1448, 0x22));
  Call<Cdecl, void(int32_t)>(kAttachPlayerStatsAt, 1);
  EXPECT_EQ(memory::Load32(self + 1448), PlayerSlotAddress(1));
  EXPECT_EQ(memory::Load16(self + 16 * 3), 0xFFFFu);
  EXPECT_EQ(memory::Load8(self + 1312 + 3), 0u);
  EXPECT_EQ(memory::Load16(self + 1394), 0u);
  memory::Store16(self + 1394 + 14, 5);
  memory::StoreF32(self + 1412, 2.0f);
  // This empties the eight level integers alone: the last of them returns to 0 while the rank stat
  // planted beside them stays at 2.
  Call<Cdecl, void(int32_t)>(kClearPlayerIntStatsAt, 1);
  EXPECT_EQ(memory::Load16(self + 1394 + 14), 0u);
  EXPECT_EQ(memory::LoadF32(self + 1412), 2.0f);

  const uint32_t other = PlayerStatsAddress(0);
  // The owner is garbage and not a slot address, so the constructor has to unbind the record
  // without following it.
  PlantU32(other + 1448, 0x1234);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kPlayerStatsConstructAt, other)), other);
  EXPECT_EQ(memory::Load32(other + 1448), 0u);
  EXPECT_EQ(memory::LoadF32(other + 1432), -1.0f);
  EXPECT_EQ(memory::Load16(other + 16 * 81), 0xFFFFu);
}

// The front end's recompute goes to record i: its caches are emptied and the duration is
// answered from the equipment; the other record is left alone.
TEST_F(PlayerStatsTest, RecomputeByPlayerReachesThatRecordOnly) {
  const uint32_t other = PlayerStatsAddress(0);
  // The two records get different fills, so a recompute that reached the wrong record would show
  // in either one.
  PlantBytes(self + 1394, std::vector<uint8_t>(54, 0x11));
  PlantBytes(other + 1394, std::vector<uint8_t>(54, 0x33));
  ints[{kKeyB, 0x1BBEE0, kRankKey}] = 7;
  bonuses[{2, 3, 0x1BB780}] = 1.5f;
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kRecomputePlayerStatsAt, 1)), 255);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(memory::Load16(self + 1394 + 2 * k), 0u);
  EXPECT_EQ(memory::LoadF32(self + 1432), -1.0f);
  EXPECT_EQ(int16_t(memory::Load16(self + 1444)), 255);
  // The loop covers the other record from its level integers up to the byte before its owner.
  for (uint32_t i = 0; i < 54; ++i) ASSERT_EQ(memory::Load8(other + 1394 + i), 0x33) << i;
  // The stack pointer is back at the top, so the entry and the calls it made left the stack
  // balanced.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace hero
