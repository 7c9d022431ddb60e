/*
 * Exercises resetting the player's options, taking and restoring their snapshot, keeping them in
 * the progress block, the music volume and the glyph lookup, by calling the routines at their
 * guest addresses. SetUp gives the tabled options distinct words and fills the default copies and
 * button mappings with patterns, so a missed, swapped or surplus write shows up. The faked music
 * calls append to `calls`, which lets the tests check their arguments and their order.
 */
#include "title/session/option_settings.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;

// Every live option with a planted value, its default and its default copy.
struct OptionWordCase {
  uint32_t live, copy, fresh;
};
constexpr uint32_t kOptionsTestDefaultVolumeBits = 0x3F400000;  // 0.75
// GameplayScaleOption is absent because the reset leaves it alone; SetUp plants it separately. The
// first three defaults are float bits, the rest plain words.
constexpr OptionWordCase kOptionsTestWords[] = {
    {0x1DF47C, 0x314D24, kOptionsTestDefaultVolumeBits}, {0x1DF480, 0x314D20, kOptionsTestDefaultVolumeBits},
    {0x1DE284, 0x314D1C, kOptionsTestDefaultVolumeBits}, {0x1DF484, 0x314D2C, 1},
    {0x1DEFD0, 0x314D30, 1},                             {0x2AE2D4, 0x314D38, 1},
    {0x2AE2E0, 0x314D3C, 0x6D},                          {0x2AFD4C, 0x314D40, 0},
    {0x2C2EF0, 0x314D48, 1},                             {0x2C2EEC, 0x314D4C, 0},
};

class OptionSettingsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B8A40, 0.75f);
    PlantU32(0x2C3038, 0x6D);
    // The words count up from 0x41000000 in table order, so MusicVolumeOption reads as 8.0 and
    // SecondMusicVolumeOption holds 0x41000001.
    uint32_t v = 0x41000000;
    for (const OptionWordCase& w : kOptionsTestWords) {
      PlantU32(w.live, v++);
      PlantU32(w.copy, 0xC0C0C0C0);
    }
    PlantU32(0x314D18, 0xC0C0C0C0);
    PlantU32(0x1E0018, 0x40490FDB);
    // The top bit is set, so widening this byte shows whether its sign is extended.
    PlantU8(0x46A3AD, 0xF3);
    memory::FillGuest(0x314D50, 0xEE, 72);
    // Notes the second volume's bits at the moment of the call, which proves that the setting was
    // stored before the refresh.
    Fake<Cdecl, void()>(0x6CCBA, [this] { calls.push_back("refresh " + std::to_string(memory::Load32(0x1DF480))); });
    Fake<Cdecl, void(int32_t, float)>(0x6C1ED, [this](int32_t channel, float volume) {
      calls.push_back("channel " + std::to_string(channel) + " " + std::to_string(volume));
    });
  }
  std::vector<uint32_t> Mapping(uint32_t player) {
    std::vector<uint32_t> m;
    for (uint32_t i = 0; i < 9; ++i) m.push_back(memory::Load32(0x314D50 + 36 * player + 4 * i));
    return m;
  }
  // Spelled out here and not taken from the header, so an accidental change to the defaults there
  // fails a test.
  const std::vector<uint32_t> kDefaultMapping{0x8, 0x2, 0x4, 0x1, 0x10, 0x20, 0x800, 0x4000, 0x400};
  const std::vector<uint32_t> kUntouchedMapping = std::vector<uint32_t>(9, 0xEEEEEEEE);
  std::vector<std::string> calls;
};

TEST_F(OptionSettingsTest, ResettingEverythingWritesEveryDefaultAndBothMappings) {
  Call<Cdecl, void(int32_t)>(0x459D5, -1);
  EXPECT_EQ(c.esp, kStackTop);
  for (const OptionWordCase& w : kOptionsTestWords) {
    EXPECT_EQ(memory::Load32(w.live), w.fresh) << std::hex << w.live;
    EXPECT_EQ(memory::Load32(w.copy), w.fresh) << std::hex << w.copy;
  }
  EXPECT_EQ(memory::Load32(0x314D18), 0u);
  EXPECT_EQ(memory::Load32(0x1E0018), 0x40490FDBu);  // not an option the reset touches
  // One refresh, with the default of 0.75 already in place, and no call for channels 0 and 1.
  EXPECT_EQ(calls, (std::vector<std::string>{"refresh " + std::to_string(kOptionsTestDefaultVolumeBits)}));
  EXPECT_EQ(Mapping(0), kDefaultMapping);
  EXPECT_EQ(Mapping(1), kDefaultMapping);
}

TEST_F(OptionSettingsTest, ResettingOnePlayerRewritesOnlyThatMapping) {
  Call<Cdecl, void(int32_t)>(0x459D5, 1);
  EXPECT_EQ(Mapping(0), kUntouchedMapping);
  EXPECT_EQ(Mapping(1), kDefaultMapping);
  Call<Cdecl, void(int32_t)>(0x459D5, 0);
  EXPECT_EQ(Mapping(0), kDefaultMapping);
  // Repeats SetUp's counting: each option must still hold its planted word after both
  // single-player resets.
  uint32_t v = 0x41000000;
  for (const OptionWordCase& w : kOptionsTestWords) {
    EXPECT_EQ(memory::Load32(w.live), v++);
    EXPECT_EQ(memory::Load32(w.copy), 0xC0C0C0C0u);
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(OptionSettingsTest, TheMappingGateAboveOneKeepsTheMappings) {
  // 2 is the smallest gate value that keeps the mappings, and 1 the largest that lets them be
  // rewritten. The options are reset even at 2, as the vibration word shows.
  PlantU8(0x1DE784, 2);
  Call<Cdecl, void(int32_t)>(0x459D5, -1);
  EXPECT_EQ(Mapping(0), kUntouchedMapping);
  EXPECT_EQ(Mapping(1), kUntouchedMapping);
  EXPECT_EQ(memory::Load32(0x1DEFD0), 1u);
  PlantU8(0x1DE784, 1);
  Call<Cdecl, void(int32_t)>(0x459D5, 0);
  EXPECT_EQ(Mapping(0), kDefaultMapping);
}

TEST_F(OptionSettingsTest, TheSnapshotTakesEveryOptionAndRestoresThemUnchanged) {
  memory::FillGuest(0x2C2C14, 0xAB, 0x84);
  Call<Cdecl, void()>(0x45AF8);
  const uint32_t fields[][2] = {{0x00, 0x1DE284}, {0x04, 0x1DF480}, {0x08, 0x1DF47C}, {0x0C, 0x1E0018},
                                {0x10, 0x1DF484}, {0x14, 0x1DEFD0}, {0x1C, 0x2AE2D4}, {0x20, 0x2AE2E0},
                                {0x24, 0x2AFD4C}, {0x2C, 0x2C2EF0}, {0x30, 0x2C2EEC}};
  for (const auto& f : fields) EXPECT_EQ(memory::Load32(0x2C2C14 + f[0]), memory::Load32(f[1])) << f[0];
  EXPECT_EQ(memory::Load32(0x2C2C14 + 0x80), 0xFFFFFFF3u);
  // The record's gaps keep the fill. 0x34 and 0x7C are the first and last words of the 0x4C-byte
  // gap that ends at 0x80.
  for (uint32_t unwritten : {0x18u, 0x28u, 0x34u, 0x7Cu}) EXPECT_EQ(memory::Load32(0x2C2C14 + unwritten), 0xABABABABu);
  std::vector<uint32_t> before;
  for (const auto& f : fields) before.push_back(memory::Load32(f[1]));
  Call<Cdecl, void()>(0x48ABC);
  for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(memory::Load32(fields[i][1]), before[i]);
  EXPECT_EQ(memory::Load8(0x46A3AD), 0xF3);
  // Channel 2 is refreshed first, then channels 1 and 0 get 0x41000000, which is 8.0 as a float.
  EXPECT_EQ(calls, (std::vector<std::string>{"refresh " + std::to_string(0x41000001), "channel 1 8.000000",
                                             "channel 0 8.000000"}));
}

TEST_F(OptionSettingsTest, RestoringPutsTheSnapshotBack) {
  // Every other field of the snapshot holds a word of its own, which its option takes.
  const uint32_t fields[][2] = {{0x00, 0x1DE284}, {0x04, 0x1DF480}, {0x0C, 0x1E0018}, {0x10, 0x1DF484},
                                {0x1C, 0x2AE2D4}, {0x20, 0x2AE2E0}, {0x24, 0x2AFD4C}, {0x2C, 0x2C2EF0},
                                {0x30, 0x2C2EEC}};
  // The words run 0x5100, 0x5103, 0x5106 and so on, all different, so two swapped fields cannot
  // pass.
  for (uint32_t k = 0; k < std::size(fields); ++k) PlantU32(0x2C2C14 + fields[k][0], 0x5100 + 3 * k);
  PlantF32(0x2C2C14 + 0x08, 0.5f);
  PlantU32(0x2C2C14 + 0x14, 0);
  PlantU32(0x2C2C14 + 0x80, 0x12345607);
  Call<Cdecl, void()>(0x48ABC);
  for (uint32_t k = 0; k < std::size(fields); ++k) EXPECT_EQ(memory::Load32(fields[k][1]), 0x5100 + 3 * k) << fields[k][0];
  EXPECT_EQ(memory::LoadF32(0x1DF47C), 0.5f);
  EXPECT_EQ(memory::Load32(0x1DEFD0), 0u);
  EXPECT_EQ(memory::Load8(0x46A3AD), 0x07);
  EXPECT_EQ(calls.back(), "channel 0 0.500000");
}

TEST_F(OptionSettingsTest, TheProgressBlockKeepsTheOptionsAndSignExtendsItsBytes) {
  // Bits above the low byte must be lost in the block: 0x1FE leaves 0xFE and 0x101 leaves 0x01.
  PlantU32(0x2AE2E0, 0x1FE);
  PlantU32(0x1DEFD0, 0x101);
  const uint32_t block = Alloc(24);
  memory::FillGuest(block, 0x5A, 24);
  Call<Cdecl, void(uint32_t)>(0x4704B, block);
  EXPECT_EQ(memory::Load32(block), memory::Load32(0x1DE284));
  EXPECT_EQ(memory::Load32(block + 4), memory::Load32(0x1DF480));
  EXPECT_EQ(memory::Load32(block + 8), memory::Load32(0x1DF47C));
  EXPECT_EQ(memory::Load32(block + 12), 0x40490FDBu);
  EXPECT_EQ(memory::Load8(block + 16), 0xFE);
  EXPECT_EQ(memory::Load8(block + 17), 0x01);
  EXPECT_EQ(memory::Load8(block + 18), 0xF3);
  // The block is 19 bytes long, so the byte after it must keep its fill.
  EXPECT_EQ(memory::Load8(block + 19), 0x5A);
  const uint32_t saved = Alloc(24);
  memory::Store32(saved, 0x3F000000);
  memory::Store32(saved + 4, 0x3E800000);
  memory::Store32(saved + 8, 0x3E000000);
  memory::Store32(saved + 12, 0x40000000);
  // This byte and the next have the top bit set and come back as 0xFFFFFF80 and 0xFFFFFFFE.
  memory::Store8(saved + 16, 0x80);
  memory::Store8(saved + 17, 0xFE);
  memory::Store8(saved + 18, 0x44);
  Call<Cdecl, void(uint32_t)>(0x4709E, saved);
  EXPECT_EQ(memory::LoadF32(0x1DE284), 0.5f);
  EXPECT_EQ(memory::LoadF32(0x1DF480), 0.25f);
  EXPECT_EQ(memory::LoadF32(0x1DF47C), 0.125f);
  EXPECT_EQ(memory::LoadF32(0x1E0018), 2.0f);
  EXPECT_EQ(memory::Load32(0x2AE2E0), 0xFFFFFF80u);
  EXPECT_EQ(memory::Load32(0x1DEFD0), 0xFFFFFFFEu);
  EXPECT_EQ(memory::Load8(0x46A3AD), 0x44);
  // Neither writing nor reading the block makes a music call.
  EXPECT_TRUE(calls.empty());
}

TEST_F(OptionSettingsTest, TheMusicVolumeGoesToBothChannels) {
  Call<Cdecl, void(float)>(0x46FD9, 0.375f);
  EXPECT_EQ(memory::LoadF32(0x1DF47C), 0.375f);
  EXPECT_EQ(calls, (std::vector<std::string>{"channel 1 0.375000", "channel 0 0.375000"}));
  // 0.375 is exact in binary, so the float widens to the same double and can be compared for
  // equality.
  EXPECT_EQ((Call<Cdecl, double()>(0x46FD2)), 0.375);
}

TEST_F(OptionSettingsTest, ResettingThePresentationTakesASnapshot) {
  std::vector<int32_t> gamma;
  int stops = 0;
  std::vector<uint32_t> tables;
  Fake<Cdecl, void(int32_t)>(0x3A06C, [&](int32_t level) { gamma.push_back(level); });
  Fake<Cdecl, void()>(0x6CA36, [&] { ++stops; });
  Fake<Cdecl, void(uint32_t)>(0x6E8F9, [&](uint32_t flag) { tables.push_back(flag); });
  // 0x44 is neither 0 nor 1, so a skipped write cannot pass for the expected value.
  for (uint32_t b : {0x1DFFBCu, 0x1DEFC4u}) PlantU8(b, 0x44);
  PlantU32(0x2C44FC, 0x44);
  Call<Cdecl, void()>(0x46D1F);
  EXPECT_EQ(gamma, (std::vector<int32_t>{4}));
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(memory::Load8(0x1DFFBC), 0);
  EXPECT_EQ(memory::Load8(0x1DEFC4), 0);
  EXPECT_EQ(memory::Load8(0x2C4AA0), 1);
  EXPECT_EQ(memory::Load8(0x2C3034), 1);
  EXPECT_EQ(memory::Load32(0x2C44FC), 1u);
  // 0x14 is the vibration field. That option is fifth in the table, so SetUp planted it as
  // 0x41000004.
  EXPECT_EQ(memory::Load32(0x2C2C14 + 0x14), 0x41000004u);  // the snapshot was taken
  EXPECT_TRUE(tables.empty());
  // The text tables are requested only while this byte is nonzero, which is why the first call
  // left the list empty.
  PlantU8(0x2C2EFC, 1);
  Call<Cdecl, void()>(0x46D1F);
  EXPECT_EQ(tables, (std::vector<uint32_t>{1}));
}

TEST_F(OptionSettingsTest, EachGlyphBitHasItsCodeAndEverythingElseNone) {
  // The last six rows are masks without a glyph: zero, two bits at once, single bits above 0x800,
  // and all bits set.
  const std::pair<uint32_t, int32_t> table[] = {{0x1, 125},  {0x2, 123},   {0x4, 124},   {0x8, 126},
                                                {0x10, 133}, {0x20, 134},  {0x40, 127},  {0x80, 128},
                                                {0x100, 129}, {0x200, 130}, {0x400, 131}, {0x800, 132},
                                                {0, -1},     {0x30, -1},   {0x1000, -1}, {0x4000, -1},
                                                {0x80000000u, -1}, {0xFFFFFFFFu, -1}};
  for (const auto& [mask, code] : table) EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x46508, mask)), code) << mask;
}

}  // namespace
}  // namespace session
