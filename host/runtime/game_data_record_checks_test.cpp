// Records of the game's data taken from the image only in their own shape: one that holds it is
// found, one that does not keeps its stand-in and is named with what is wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/locators/locator_testing.h"

namespace game_data_record_checks_test {

using namespace locator_testing::large_image;
using guest::ElementSource;
using locator_testing::Asm;
using locator_testing::Table;
using ::testing::HasSubstr;

// Records of a shape of their own (a tag, then a count below 16): one that holds it, two that do not
// (the count, the tag); a fourth the table gives. (A needed one's line, with what goes without it,
// is the compiled code's test's: a needed value here would stand in, and be named, in every test of
// this program.)
struct Tagged {
  uint32_t tag, count;
};
std::string TaggedShape(const std::vector<uint8_t>& bytes) {
  Tagged t;
  std::memcpy(&t, bytes.data(), sizeof t);
  if (t.tag != 0x7A66ED00) return "its tag is " + std::to_string(t.tag);
  return t.count < 16 ? "" : "its count " + std::to_string(t.count) + " is 16 or more";
}
constexpr uint32_t kShaped = kCode + 0xC00;
constexpr uint32_t kGoodRecord = kReadOnly + 0xA00, kBadRecord = kReadOnly + 0xA10, kWorseRecord = kReadOnly + 0xA20;
GUEST_STAND_IN_VALUE(Tagged, kRlGood, kBlock, 0x500, (Tagged{0x7A66ED00, 1}));
GUEST_LOCATE(kRlGood, 0, guest::CallArgument(kShaped, kFinder, 1, 2).Of(1));
GUEST_RECORD_CHECK(kRlGood, TaggedShape, "a tagged record");
GUEST_STAND_IN_VALUE(Tagged, kRlBadCount, kBlock, 0x510, (Tagged{0x7A66ED00, 2}));
GUEST_LOCATE(kRlBadCount, 0, guest::CallArgument(kShaped, kFinder, 1, 1).Of(1));
GUEST_RECORD_CHECK(kRlBadCount, TaggedShape, "a tagged record");
GUEST_STAND_IN_VALUE(Tagged, kRlBadTag, kBlock, 0x520, (Tagged{0x7A66ED00, 3}));
GUEST_LOCATE(kRlBadTag, 0, guest::CallArgument(kShaped, kFinder, 1, 0).Of(1));
GUEST_RECORD_CHECK(kRlBadTag, TaggedShape, "a tagged record");
GUEST_STAND_IN_VALUE(Tagged, kRlTabled, kBlock, 0x530, (Tagged{0x7A66ED00, 4}));
GUEST_RECORD_CHECK(kRlTabled, TaggedShape, "a tagged record");

class GameDataRecordChecksTest : public locator_testing::LocatorTest {
 protected:
  void PlantShaped() {
    // The finder's arguments: the worse record, the bad one, the good one.
    Plant(Asm(kShaped).Push(kGoodRecord).Push(kBadRecord).Push(kWorseRecord).Call(kFinder).Raw({0xC3}));
    Plant(Asm(kFinder).Raw({0xC3}));
    PlantU32(kGoodRecord, 0x7A66ED00);
    PlantU32(kGoodRecord + 4, 15);
    PlantU32(kBadRecord, 0x7A66ED00);
    PlantU32(kBadRecord + 4, 16);
    PlantU32(kWorseRecord, 0x11);
    PlantU32(kWorseRecord + 4, 3);
  }
};

// A record taken from the image only in its own shape: one that holds it is found; one that does not
// keeps its stand-in and is named in the log, and a table entry naming it is refused.
TEST_F(GameDataRecordChecksTest, ARecordIsTakenOnlyInItsOwnShape) {
  PlantShaped();
  guest::GameDataEntry tabled;
  tabled.key = "kRlTabled";
  tabled.form = guest::GameDataEntry::Form::kAddress;
  tabled.address = kBadRecord;
  tabled.file = "config/test.toml";
  guest::ResolveGameData(Image(), {tabled});
  EXPECT_EQ(Source(guest::AddressOf(kRlGood)), ElementSource::kLocated);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlGood) + 4), 15u);
  for (uint32_t storage : {uint32_t(guest::AddressOf(kRlBadCount)), uint32_t(guest::AddressOf(kRlBadTag)),
                           uint32_t(guest::AddressOf(kRlTabled))})
    EXPECT_EQ(Source(storage), ElementSource::kStandIn);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlBadCount) + 4), 2u);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlBadTag) + 4), 3u);
  EXPECT_EQ(memory::Load32(guest::AddressOf(kRlTabled) + 4), 4u);
  EXPECT_TRUE(
      LogContains("error: game data: kRlBadCount, found by its locator in routine 06000C00, is refused: the "
                  "record at 06100A10 is not a tagged record: its count 16 is 16 or more; the stand-in stays"));
  EXPECT_TRUE(
      LogContains("error: game data: kRlBadTag, found by its locator in routine 06000C00, is refused: the "
                  "record at 06100A20 is not a tagged record: its tag is 17; the stand-in stays"));
  EXPECT_TRUE(
      LogContains("error: game data: config/test.toml [game_data] kRlTabled: the record at 06100A10 is not a "
                  "tagged record: its count 16 is 16 or more; the stand-in a record of 8 bytes stays"));
  for (const std::string& line : LogLines())
    EXPECT_EQ(line.find("kRlBadCount read from the image"), std::string::npos) << line;
}

}  // namespace game_data_record_checks_test
