/*
 * Calls the variant routines by their guest addresses and checks the results in guest memory. The
 * fixture plants hero records, asset tables and the level string, and replaces two outside
 * routines with fakes, whose logs show which calls were made and with what. Expected names and
 * tuning sources are spelled out again here, so a change to the tables in the implementation must
 * be matched in this file. Within a test the steps often build on the bytes left by earlier ones,
 * so their order matters.
 */
#include "title/hero/hero_variants.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/state/hero_table.h"

namespace hero {
namespace {

using guest::Cdecl;

class HeroVariantsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Each hero gets its own table, and the name values carry the hero's number (0xA000 + h
    // current, 0xD000 + h default), so a read from the wrong hero or the wrong table shows in the
    // result.
    for (uint32_t h = 0; h < 15; ++h) {
      tables[h] = Alloc(16);
      PlantU32(0x1E35B8 + 4 * h, tables[h]);
      PlantU32(tables[h], 0xA000 + h);
      PlantU32(0x1E35F8 + 24 * h, 0xD000 + h);
      // 255 means nothing is pending; a 0 here would count as a pending pick of variant 0.
      Byte(h, 2) = 255;
    }
    // The routine parses from 0x2C44DA, one byte in, so it skips the letter and reads "01" as 1.
    // That is not 11, which keeps hero 3 on the ordinary path by default.
    PlantString(0x2C44D9, "L01");
    Fake<Cdecl, uint32_t(uint32_t)>(0x52CC1, [this](uint32_t name) {
      packQueries.push_back(name);
      return packLoaded;
    });
    // Logs "hero/level" and leaves the record alone, so a stats code must not change any variant
    // byte.
    Fake<Cdecl, void(int32_t, int32_t)>(0x71521, [this](int32_t h, int32_t l) {
      stats.push_back(std::to_string(h) + "/" + std::to_string(l));
    });
  }
  uint8_t& Byte(uint32_t hero, uint32_t offset) { return memory::Ref<uint8_t>(0x1DF638 + 120 * hero + offset); }
  // The record matters only for kind 3, the one kind that writes through it.
  uint32_t Select(uint32_t def, int32_t hero, int32_t kind, uint32_t record = 0) {
    return Call<Cdecl, uint32_t(uint32_t, int32_t, int32_t, uint32_t)>(kSelectHeroAssetNameAt, def, hero, kind, record);
  }
  uint32_t tables[15] = {};
  uint32_t packLoaded = 0;
  std::vector<uint32_t> packQueries;
  std::vector<std::string> stats;
};

TEST_F(HeroVariantsTest, RecordBytes) {
  Byte(2, 1) = 0xA3;
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kGetHeroVariantAt, 2)), 3);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kGetSelectedHeroVariantAt, 2)), 3);
  EXPECT_EQ((Call<Cdecl, uint8_t(int32_t, uint8_t)>(kSetPendingHeroVariantAt, 2, 1)), 1);
  EXPECT_EQ(Byte(2, 2), 1);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kGetSelectedHeroVariantAt, 2)), 1);
  // Only the low four bits of 0x1E are taken: 0xA3 keeps its high half 0xA0 and gains 0x0E, giving
  // 0xAE.
  EXPECT_EQ((Call<Cdecl, uint8_t(int32_t, uint8_t)>(kSetHeroVariantAt, 2, 0x1E)), 0xAE);
  EXPECT_EQ(Byte(2, 1), 0xAE);
  // The pick of 1 made above is still pending, so 0xAE becomes 0xA1 and the pending byte returns
  // to 255.
  Call<Cdecl, void(int32_t)>(kApplyPendingHeroRecordByteAt, 2);
  EXPECT_EQ(Byte(2, 1), 0xA1);
  EXPECT_EQ(Byte(2, 2), 255);
  Call<Cdecl, void(int32_t)>(kApplyPendingHeroRecordByteAt, 2);  // nothing pending
  EXPECT_EQ(Byte(2, 1), 0xA1);
}

TEST_F(HeroVariantsTest, AvailabilityAndUnlocks) {
  // 0xA0 is bits 5 and 7, and variant v uses bit v + 4. The low 2 is the current variant, which is
  // not available here: the two halves are independent.
  Byte(4, 1) = 0xA2;  // variants 1 and 3
  const bool expected[] = {true, true, false, true, false, false, false, false, false, false, false, false,
                           false, false, false, false};
  for (uint8_t v = 0; v < 16; ++v) {
    EXPECT_EQ((Call<Cdecl, bool(int32_t, uint8_t)>(kIsHeroVariantAvailableAt, 4, v)), expected[v]) << int(v);
  }
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kCountAvailableHeroVariantsAt, 4)), 3);
  // Variant 0 counts as available without any bit, so the count never drops below 1.
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kCountAvailableHeroVariantsAt, 5)), 1);
  // 0 needs no bit, 1 is already set, and 4 and 9 would need bits 8 and 13, outside the byte.
  for (uint8_t v : {0, 1, 4, 9}) Call<Cdecl, void(int32_t, uint8_t)>(kUnlockHeroVariantAt, 4, v);
  EXPECT_EQ(Byte(4, 1), 0xA2);
  Call<Cdecl, void(int32_t, uint8_t)>(kUnlockHeroVariantAt, 4, 2);
  EXPECT_EQ(Byte(4, 1), 0xE2);
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kCountAvailableHeroVariantsAt, 4)), 4);
}

TEST_F(HeroVariantsTest, UnlockCodes) {
  struct Case {
    int32_t code;
    uint32_t hero;
    uint8_t bits;  // variant bits that appear, or 0 for the stats action
  };
  std::vector<Case> cases;
  // Codes 1 to 7 set bit 5 for heroes 0 to 6, codes 8 to 14 set bit 6, code 15 sets bit 7 for hero
  // 0 alone, and 16 to 23 level heroes 7 to 14.
  for (int32_t h = 0; h < 7; ++h) cases.push_back({1 + h, uint32_t(h), 0x20});
  for (int32_t h = 0; h < 7; ++h) cases.push_back({8 + h, uint32_t(h), 0x40});
  cases.push_back({15, 0, 0x80});
  for (int32_t h = 7; h < 15; ++h) cases.push_back({16 + (h - 7), uint32_t(h), 0});
  for (const Case& k : cases) {
    // Starts every case with no availability bits, since bits set by an earlier code would
    // otherwise remain.
    for (uint32_t h = 0; h < 15; ++h) Byte(h, 1) = 0x03;
    stats.clear();
    // A nonzero start value proves that flag 0 is stored even though it triggers no action.
    PlantU8(0x437358 + uint32_t(k.code - 1), 9);
    Call<Cdecl, void(int32_t, uint8_t)>(kApplyUnlockCodeAt, k.code, 0);
    EXPECT_EQ(memory::Load8(0x437358 + uint32_t(k.code - 1)), 0) << k.code;
    for (uint32_t h = 0; h < 15; ++h) EXPECT_EQ(Byte(h, 1), 0x03) << k.code;
    Call<Cdecl, void(int32_t, uint8_t)>(kApplyUnlockCodeAt, k.code, 2);
    EXPECT_EQ(memory::Load8(0x437358 + uint32_t(k.code - 1)), 2) << k.code;
    for (uint32_t h = 0; h < 15; ++h) EXPECT_EQ(Byte(h, 1), h == k.hero ? 0x03 | k.bits : 0x03) << k.code;
    EXPECT_EQ(stats, k.bits ? std::vector<std::string>{} : std::vector<std::string>{std::to_string(k.hero) + "/5"});
  }
  stats.clear();
  // Codes 0 and 24 would land on the bytes just before and after the 23 flags, which are checked
  // below.
  for (int32_t code : {0, 24, -1}) Call<Cdecl, void(int32_t, uint8_t)>(kApplyUnlockCodeAt, code, 1);
  EXPECT_EQ(memory::Load8(0x437358 - 1), 0);
  EXPECT_EQ(memory::Load8(0x437358 + 23), 0);
  EXPECT_TRUE(stats.empty());
}

TEST_F(HeroVariantsTest, AssetNames) {
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kGetHeroDefaultAssetNameAt, 9)), 0xD009u);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kGetHeroAssetNameAt, 9)), 0xA009u);
  Call<Cdecl, void(uint32_t, int32_t)>(kSetHeroAssetNameAt, 0x5151, 9);
  EXPECT_EQ(memory::Load32(tables[9]), 0x5151u);
  EXPECT_EQ(memory::Load32(tables[8]), 0xA008u);
}

TEST_F(HeroVariantsTest, NamesByHeroKindAndVariant) {
  constexpr uint32_t kD = 0;  // the caller's default
  const uint32_t names[7][3][3] = {
      {{0x1BBFEC, 0x1BBFE0, 0x1BBFD0}, {0x1BBFC0, 0x1BBFB0, 0x1BBFA0}, {0x1BBF90, 0x1BBF80, 0x1BBF70}},
      {{0x1BC048, 0x1BC03C, 0x1BC03C}, {0x1BC02C, 0x1BC01C, 0x1BC01C}, {0x1BC00C, 0x1BBFFC, 0x1BBFFC}},
      {{0x1BC0A8, 0x1BC098, 0x1BC098}, {0x1BC088, 0x1BC078, 0x1BC078}, {0x1BC068, 0x1BC058, 0x1BC058}},
      {{0x1BC108, 0x1BC0FC, 0x1BC0FC}, {0x1BC0EC, 0x1BC0DC, 0x1BC0DC}, {0x1BC0CC, 0x1BC0BC, 0x1BC0BC}},
      {{0x1BC168, 0x1BC158, 0x1BC158}, {0x1BC148, 0x1BC138, 0x1BC138}, {0x1BC128, 0x1BC118, 0x1BC118}},
      {{0x1BC1B8, 0x1BC1C8, 0x1BC1B8}, {0x1BC198, 0x1BC1A8, 0x1BC198}, {0x1BC178, 0x1BC188, 0x1BC178}},
      {{0x1BC228, 0x1BC21C, 0x1BC21C}, {0x1BC20C, 0x1BC1FC, kD}, {0x1BC1EC, 0x1BC1DC, 0x1BC1DC}},
  };
  for (int32_t h = 0; h < 7; ++h) {
    // 15 stands for any variant past 2: it shares the last column with 3.
    for (uint8_t v : {1, 2, 3, 15}) {
      Byte(uint32_t(h), 1) = uint8_t(0xE0 | v);
      const int32_t column = v == 1 ? 0 : v == 2 ? 1 : 2;
      for (int32_t kind = 0; kind < 3; ++kind) {
        // Kind 0 overwrites the current asset name, so it is reset to show that kinds 1 and 2
        // leave it alone.
        PlantU32(tables[h], 0xA000);
        const uint32_t want = names[h][kind][column] ? names[h][kind][column] : 0x4444u;
        EXPECT_EQ(Select(0x4444, h, kind), want) << h << " " << int(v) << " " << kind;
        EXPECT_EQ(memory::Load32(tables[h]), kind == 0 ? want : 0xA000u);
      }
    }
    // Variant 0 keeps the default; kind 0 without one takes the hero's default name.
    Byte(uint32_t(h), 1) = 0xE0;
    EXPECT_EQ(Select(0x4444, h, 1), 0x4444u);
    EXPECT_EQ(Select(0, h, 0), 0xD000u + uint32_t(h));
    EXPECT_EQ(memory::Load32(tables[h]), 0xD000u + uint32_t(h));
    // The fallback to the hero's default name is for kind 0 only; other kinds return the 0 they
    // were given.
    EXPECT_EQ(Select(0, h, 2), 0u);
  }
  Byte(9, 1) = 0x21;  // heroes past 6 have no variant names
  EXPECT_EQ(Select(0, 9, 0), 0xD009u);
  EXPECT_EQ(Select(0x4444, 9, 1), 0x4444u);
}

TEST_F(HeroVariantsTest, TuningFloatsByHeroAndVariant) {
  struct W {
    uint32_t offset, source;
  };
  constexpr uint32_t P = 0x1B4A34;
  const W writes[7][3][2] = {
      {{{56, 0x1B4A24}, {40, P}}, {{40, 0x1BBF6C}, {32, 0x1BBF68}}, {{36, 0x1B5910}, {56, 0x1B5970}}},
      {{{56, 0x1B4F1C}, {60, 0x1B4F10}}, {{40, 0x1BC0B8}, {60, 0x1B4F10}}, {{40, 0x1BC0B8}, {60, 0x1B4F10}}},
      {{{60, 0x1B49C0}, {40, P}}, {{44, 0x1BC054}, {28, 0x1B8484}}, {{44, 0x1BC054}, {28, 0x1B8484}}},
      {{{36, 0x1B671C}, {40, P}}, {{28, 0x1BC0B8}, {36, 0x1B49D0}}, {{28, 0x1BC0B8}, {36, 0x1B49D0}}},
      {{{28, 0x1BC114}, {40, P}}, {{44, 0x1B59A0}, {28, 0x1BBD90}}, {{44, 0x1B59A0}, {28, 0x1BBD90}}},
      {{{60, 0x1B4F1C}, {32, P}}, {{32, 0x1B671C}, {36, P}}, {{60, 0x1B4F1C}, {32, P}}},
      {{{36, 0x1BC1D8}, {40, P}}, {{60, 0x1B4A04}, {32, P}}, {{60, 0x1B4A04}, {32, P}}},
  };
  for (const auto& hero : writes) {
    for (const auto& variant : hero) {
      // The low 16 bits of the address serve as the value: they differ between the sources and are
      // exact as a float, so each result identifies its source.
      for (const W& w : variant) PlantF32(w.source, float(w.source & 0xFFFF));
    }
  }
  for (int32_t h = 0; h < 7; ++h) {
    for (uint8_t v : {1, 2, 3}) {
      Byte(uint32_t(h), 1) = v;
      const uint32_t record = Alloc(64);
      // No planted source is negative, so -1 marks the floats that must stay untouched.
      for (uint32_t o = 0; o < 64; o += 4) PlantF32(record + o, -1.0f);
      EXPECT_EQ(Select(0x4444, h, 3, record), 0x4444u);
      for (uint32_t o = 0; o < 64; o += 4) {
        float want = -1.0f;
        for (const W& w : writes[h][v - 1]) {
          if (w.offset == o) want = float(w.source & 0xFFFF);
        }
        EXPECT_EQ(memory::LoadF32(record + o), want) << h << " " << int(v) << " +" << o;
      }
      EXPECT_EQ(memory::Load32(tables[h]), 0xA000u + uint32_t(h));
    }
  }
}

TEST_F(HeroVariantsTest, HeroThreeSpecialModel) {
  // With variant 1 current, falling through to the ordinary path gives a name distinct from the
  // special model's.
  Byte(3, 1) = 0x21;
  PlantString(0x2C44D9, "L11");
  const uint32_t record = Alloc(64);
  EXPECT_EQ(Select(0x4444, 3, 0), 0x1B4AB8u);
  EXPECT_EQ(memory::Load32(tables[3]), 0x1B4AB8u);
  EXPECT_EQ(Select(0x4444, 3, 1), 0x1BC238u);
  EXPECT_EQ(Select(0x4444, 3, 2), 0x1BC248u);
  EXPECT_EQ(Select(0x4444, 3, 3, record), 0u);
  // The special model returns before the tuning writes; offset 36 is the first one variant 1 of
  // hero 3 would use.
  EXPECT_EQ(memory::Load32(record + 36), 0u);
  // A level of 11 settles the condition before the pack lookup is reached.
  EXPECT_TRUE(packQueries.empty());
  PlantString(0x2C44D9, "L12");
  EXPECT_EQ(Select(0x4444, 3, 1), 0x1BC0ECu);  // variant 1's name
  EXPECT_EQ(packQueries, (std::vector<uint32_t>{0x1B4AB8}));
  // The level still reads 12, so the loaded pack alone now selects the special model.
  packLoaded = 0x7000;
  EXPECT_EQ(Select(0x4444, 3, 2), 0x1BC248u);
  Byte(2, 1) = 1;
  EXPECT_EQ(Select(0x4444, 2, 2), 0x1BC068u);  // another hero never asks
  // Two queries in total, one for each hero 3 call since the level became 12.
  EXPECT_EQ(packQueries.size(), 2u);
}

}  // namespace
}  // namespace hero
