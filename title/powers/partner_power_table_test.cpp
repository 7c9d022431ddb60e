/*
 * Checks three routines called by guest address: the builder that copies weights from a tuning
 * database into the partner table, the scorer that turns a power's row and a situation record into
 * an integer, and the lookup of a single tuning value. Fakes answer for the database, the
 * descriptor's virtual calls and the stat reads, and record keys or levels that the tests compare
 * afterwards. The scoring tests write rows and situation fields straight into guest memory, so
 * they do not depend on the builder having run.
 */
#include "title/powers/power_classes.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// The table has one block of 672 bytes per slot: six rows of 112 bytes, each an id, a zero word
// and 26 floats (8 + 4 x 26 = 112). The slot records lie 184 bytes apart.
constexpr uint32_t kPartnerTable = 0x417098, kPartnerSlot1 = 0x44A820 + 184;

// Starts from a situation with large distances, a late clock and no target, so a test has to
// switch on the conditions whose weights it wants to see. Mode 2 is already set, which is why w4
// counts by default.
class PartnerPowerTableTest : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantF32(0x1B4994, 2.0f);
    PlantF32(0x1BA900, 10.0f);
    PlantF32(0x1BA904, 0.5f);
    PlantF32(0x1BA908, 0.25f);
    PlantF32(0x1B49E8, 100.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B3D48, 0.0f);
    db = Alloc(8);
    // Positions matter: the fakes land at index 14 (is there a value), 17 (find a row) and 24
    // (name column j), the slots through which the code under test calls.
    memory::Store32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(60), 0, 0,
                                    PowerTestEntry(61), 0, 0, 0, 0, 0, 0, PowerTestEntry(62)}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    // A key record is two words, the key and a zero, so the fakes below load the first word to get
    // the key back.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
      memory::Store32(record, key);
      memory::Store32(record + 4, 0);
      return record;
    });
    // Columns are named by the tokens 0xC000 + j, from which the later fakes recover j by
    // subtraction.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(62), [](uint32_t, uint32_t key, uint32_t j) {
      EXPECT_EQ(memory::Load32(key), 0x1BA940u);
      return 0xC000 + j;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        PowerTestEntry(60), [this](uint32_t, uint32_t a, uint32_t b, uint32_t t) {
          const uint32_t table = memory::Load32(a), row = memory::Load32(b), column = memory::Load32(t);
          hasKeys.push_back({table, row, column});
          // The database holds the kind table's field and, in the partner table, every column
          // but each third one; keys in any other order name nothing.
          if (table == 0x1B4CC8u) return uint32_t(column == 0x1BA938u);
          // A column below 0xC000 wraps to a huge unsigned number and fails the < 26 test. Columns
          // 0, 3, ... 24 are absent, which leaves 17 of the 26.
          return uint32_t(table == 0x1BA940u && memory::Load8(row) != 0 && column - 0xC000u < 26u &&
                          (column - 0xC000u) % 3 != 0);
        });
    // The kind table's row of the target's name.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(61), [this](uint32_t self, uint32_t table,
                                                                                   uint32_t row) {
      EXPECT_EQ(self, db);
      EXPECT_EQ(memory::Load32(table), 0x1B4CC8u);
      EXPECT_EQ(memory::Load32(row), memory::Load32(target + 44));
      return kindRow;
    });
    Fake<Cdecl, float(uint32_t, uint32_t, uint32_t)>(0x45340, [this](uint32_t table, uint32_t row, uint32_t column) {
      EXPECT_EQ(table, 0x1BA940u);
      floatKeys.push_back({table, row, column});
      // Makes a value tell its column and row: column 4 of a row whose name byte is 3 reads 4 +
      // 3/256. Such sums are exact in a float, so the tests can compare with equality.
      return float(column - 0xC000) + float(memory::Load8(row)) / 256.0f;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t table, uint32_t row, uint32_t column) {
      EXPECT_EQ(table, 0x1B4CC8u);
      EXPECT_EQ(row, memory::Load32(target + 44));
      EXPECT_EQ(column, 0x1BA938u);
      return kindInt;
    });
    Fake<Cdecl, int32_t(int32_t)>(0x7F267, [this](int32_t slot) {
      EXPECT_EQ(slot, 1);
      return mode;
    });
    // The descriptor: table slots 3 (cost), 6 (target) and 8.
    memory::Store32(descriptor, MakeVtable({0, 0, 0, PowerTestEntry(63), 0, 0, PowerTestEntry(64), 0,
                                            PowerTestEntry(65)}));
    // The descriptor's id, which PlantRow repeats in the table row and in the equipped entry so
    // that the scorer can match both.
    memory::Store32(descriptor + 772, 21);
    Fake<Thiscall, float(uint32_t, int32_t, int32_t)>(PowerTestEntry(63), [this](uint32_t, int32_t level, int32_t s) {
      EXPECT_EQ(s, 1);
      costLevels.push_back(level);
      return cost;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(64), [this](uint32_t, uint32_t h) {
      EXPECT_EQ(h, hero);
      return target;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(PowerTestEntry(65), [this](uint32_t self, uint32_t h) {
      EXPECT_EQ(self, descriptor);
      EXPECT_EQ(h, hero);
      return uint8_t(1);
    });
    SetStat(0x69B92, 5.0f);  // radius 10
    // With the maximum on the next line this gives the energy share: (50 - cost) / 100, thus 0.5
    // while cost is 0.
    memory::StoreF32(kPartnerSlot1 + 0x44, 50.0f);
    memory::StoreF32(kPartnerSlot1 + 0x48, 100.0f);
    situation = Alloc(192);
    memory::Store32(situation + 180, hero);
    memory::StoreF32(situation + 56, 1000.0f);
    memory::StoreF32(situation + 68, 1000.0f);
    memory::StoreF32(situation + 72, 1000.0f);
    // Later than the recent window of 100 ticks, so w19 stays out unless a test turns the clock
    // back.
    state::GameTick = 500;
  }
  // Row k of slot 1 for the descriptor's id with weights w0..w25 (zero unless given).
  uint32_t PlantRow(uint32_t k, uint32_t level, const std::map<uint32_t, float>& weights) {
    // The 672 skips slot 0's block. Keep k below 5: the id and level pairs start at +0x8C, and a
    // sixth would run past the record's 184 bytes.
    const uint32_t row = kPartnerTable + 672 + 112 * k;
    memory::Store32(row, 21);
    for (const auto& [j, v] : weights) memory::StoreF32(row + 8 + 4 * j, v);
    memory::Store32(kPartnerSlot1 + 0x8C + 8 * k, 21);
    memory::Store32(kPartnerSlot1 + 0x90 + 8 * k, level);
    return row;
  }
  void List(const std::vector<uint32_t>& objects) {
    // The count at +80 governs the object words from +84; a shorter list leaves old words behind
    // it.
    memory::Store32(situation + 80, uint32_t(objects.size()));
    for (size_t k = 0; k < objects.size(); ++k) memory::Store32(situation + 84 + 4 * uint32_t(k), objects[k]);
  }
  int32_t Score() { return Call<Thiscall, int32_t(uint32_t, uint32_t)>(0x6A095, descriptor, situation); }

  uint32_t db = 0, situation = 0, target = 0, kindRow = 0;
  int32_t mode = 2, kindInt = 0;
  float cost = 0.0f;
  // Calls are kept in order, so comparing whole vectors checks the sequence as well as the keys.
  std::vector<std::vector<uint32_t>> hasKeys, floatKeys;
  std::vector<int32_t> costLevels;
};

TEST_F(PartnerPowerTableTest, BuildingFillsOneRowPerEquippedPowerAndClearsTheRest) {
  // Both blocks get a pattern first, so a row that was not written shows as 0x5A5A5A5A instead of
  // passing for a cleared one.
  memory::FillGuest(kPartnerTable, 0x5A, 2 * 672);
  // Includes an empty entry (0) and one power twice (3), which must give two full rows.
  const uint32_t ids[5] = {3, 0, 79, 7, 3};
  for (uint32_t k = 0; k < 5; ++k) memory::Store32(kPartnerSlot1 + 0x8C + 8 * k, ids[k]);
  std::map<uint32_t, uint32_t> rowNames;
  for (uint32_t id : {3u, 7u, 79u}) {
    const uint32_t d = Alloc(872);
    // The row name begins with the id as a byte, which the float fake reads back to tell rows
    // apart.
    memory::Store8(d + 262, uint8_t(id));
    PlantU32(0x1DF2F8 + 4 * id, d);
    rowNames[id] = d + 262;
  }
  Call<Cdecl, void(uint32_t)>(0x6A563, hero);
  EXPECT_EQ(memory::Load32(kPartnerTable), 0x5A5A5A5Au);  // the other slot's block is left alone
  for (uint32_t k = 0; k < 6; ++k) {
    const uint32_t row = kPartnerTable + 672 + 112 * k;
    EXPECT_EQ(memory::Load32(row), k < 5 ? ids[k] : 0u) << k;
    EXPECT_EQ(memory::Load32(row + 4), 0u) << k;
    for (uint32_t j = 0; j < 26; ++j) {
      // Row 0 has id 3: column 0 is absent and stays 0, column 1 holds 1 + 3/256. Row 5 has no
      // equipped entry and must be zero throughout.
      const float expected =
          k < 5 && ids[k] && j % 3 != 0 ? float(j) + float(ids[k]) / 256.0f : 0.0f;
      EXPECT_EQ(memory::LoadF32(row + 8 + 4 * j), expected) << k << " " << j;
    }
  }
  // Every weight of every equipped row is asked for by (table, row name, column), and read by
  // the same keys when the database has it.
  std::vector<std::vector<uint32_t>> asked, read;
  for (uint32_t k = 0; k < 5; ++k) {
    // Empty entries cause no database calls, so four rows give 4 x 26 = 104 questions and 4 x 17 =
    // 68 reads.
    if (!ids[k]) continue;
    for (uint32_t j = 0; j < 26; ++j) {
      asked.push_back({0x1BA940, rowNames[ids[k]], 0xC000 + j});
      if (j % 3 != 0) read.push_back(asked.back());
    }
  }
  EXPECT_EQ(hasKeys, asked);
  EXPECT_EQ(floatKeys, read);
}

TEST_F(PartnerPowerTableTest, APowerNotEquippedScoresZeroWeightsAndTheRoundingOffset) {
  // No row carries id 21 here, so the weights count as zero and the cost and stat reads get level
  // 0.
  EXPECT_EQ(Score(), 0);
  EXPECT_EQ(costLevels, std::vector<int32_t>{0});
  EXPECT_EQ(statLevels, std::vector<int32_t>{0});
}

TEST_F(PartnerPowerTableTest, ObjectsInRangeCountUpToFiveAndTheRadiusItselfIsOut) {
  PlantRow(2, 3, {{0, 1.0f}, {4, 2.0f}, {10, 100.0f}});
  std::vector<uint32_t> objects;
  for (int k = 0; k < 7; ++k) objects.push_back(MakeObject(10.0f + float(k), 20.0f, 30.0f));
  objects.push_back(0);
  objects.push_back(MakeObject(20.0f, 20.0f, 30.0f));  // exactly on the radius
  List(objects);
  EXPECT_EQ(Score(), 503);  // 1 + 2 + 5 x 100, rounded
  EXPECT_EQ(statLevels, std::vector<int32_t>{3});
  EXPECT_EQ(costLevels, std::vector<int32_t>{3});
  // The first list already reaches the cap of five, so it takes this shorter one to show that the
  // object on the radius is left out: 1 + 2 + 2 x 100.
  List({objects[0], objects[1], objects[8]});
  EXPECT_EQ(Score(), 203);
}

TEST_F(PartnerPowerTableTest, SituationTestsAddTheirWeights) {
  const uint32_t row = PlantRow(0, 2, {});
  // Weight j is 2^j, so a sum names exactly the weights in it.
  for (uint32_t j = 0; j < 26; ++j) memory::StoreF32(row + 8 + 4 * j, float(1u << j));
  state::GameTick = 50;
  // Mode 2 adds w4; the listed count 0 below w5 adds w6; w13, w15 and w16 (and w17 with the
  // match) follow their comparisons; w19 while the clock is young; w24 through the flag and slot 8.
  memory::Store8(descriptor + 864, 1);
  memory::StoreF32(situation + 56, 0.0f);
  memory::StoreF32(situation + 68, 0.0f);
  memory::StoreF32(situation + 72, 0.0f);
  target = MakeObject();
  memory::Store32(situation + 172, target);
  const uint32_t behaviour = Alloc(8), sub = Alloc(8);
  memory::Store32(behaviour, MakeVtable({0, 0, 0, 0, 0, 0, PowerTestEntry(66)}));
  memory::Store32(sub, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(67)}));
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(66), [behaviour, sub](uint32_t o) {
    EXPECT_EQ(o, behaviour);
    return sub;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(67), [sub](uint32_t o) {
    EXPECT_EQ(o, sub);
    return 2u;
  });
  memory::Store32(target + power_testing::kObjBehaviour, behaviour);
  const uint32_t values = Alloc(8);
  memory::Store32(values, MakeVtable({0, 0, 0, 0, 0, 0, 0, PowerTestEntry(68), 0, PowerTestEntry(69)}));
  Fake<Thiscall, float(uint32_t)>(PowerTestEntry(68), [values](uint32_t o) {
    EXPECT_EQ(o, values);
    return 100.0f;
  });
  Fake<Thiscall, float(uint32_t)>(PowerTestEntry(69), [values](uint32_t o) {
    EXPECT_EQ(o, values);
    return 80.0f;
  });
  memory::Store32(target + power_testing::kObjSlot40, values);
  kindRow = 1;
  kindInt = 1;
  // The bits run from 0 to 24, one more than a float's 24 bits of precision, so the sum is made in
  // double. It comes to 23060561, well inside int32_t.
  const double w = [] {
    double s = 0;
    for (uint32_t j : {0u, 4u, 6u, 13u, 15u, 16u, 17u, 18u, 14u, 20u, 22u, 19u, 24u}) s += double(1u << j);
    return s;
  }();
  EXPECT_EQ(Score(), int32_t(w));
  // A target distance exactly at the near distance is not near: no w16, nor w17 with the match.
  memory::StoreF32(situation + 72, memory::LoadF32(0x1BA900));
  EXPECT_EQ(Score(), int32_t(w - double(1u << 16) - double(1u << 17)));
  // Each distance returns to 0 before the next case, so a single condition separates that case
  // from the full sum.
  memory::StoreF32(situation + 72, 0.0f);
  // And for w13: +56 exactly at w12 x the radius scale (4096 x 2).
  memory::StoreF32(situation + 56, 8192.0f);
  EXPECT_EQ(Score(), int32_t(w - double(1u << 13)));
  memory::StoreF32(situation + 56, 0.0f);
  // The same for w15 and its own distance (+68).
  memory::StoreF32(situation + 68, memory::LoadF32(0x1BA900));
  EXPECT_EQ(Score(), int32_t(w - double(1u << 15)));
  memory::StoreF32(situation + 68, 0.0f);
  // The clock at the end of the recent window (100) drops w19 already.
  state::GameTick = 100;
  EXPECT_EQ(Score(), int32_t(w - double(1u << 19)));
  // Past it as well; the energy share below the image value adds w25.
  state::GameTick = 150;
  cost = 30.0f;  // (50 - 30) / 100 = 0.2
  EXPECT_EQ(Score(), int32_t(w - double(1u << 19) + double(1u << 25)));
}

TEST_F(PartnerPowerTableTest, TheTuningValueSearchesBothSlots) {
  // Replaces the zero from SetUp, so that the fallback can be told from an empty weight.
  PlantF32(0x1B3D48, -1.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(0x69ECF, descriptor)), -1.5f);
  // The match is by id and not by position: row 4 is found although the rows before it are empty.
  const uint32_t row = PlantRow(4, 1, {{1, 6.25f}});
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(0x69ECF, descriptor)), 6.25f);
  // Slot 1 still holds its row with 6.25, so reading 2.5 shows that slot 0 is searched first.
  // Offset 12 is weight 1: 8 + 4 x 1.
  memory::Store32(kPartnerTable + 112 * 3, 21);
  memory::StoreF32(kPartnerTable + 112 * 3 + 12, 2.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(0x69ECF, descriptor)), 2.5f);
  (void)row;
}

}  // namespace
}  // namespace powers
