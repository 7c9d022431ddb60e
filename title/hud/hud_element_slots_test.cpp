// The base element's undescribed common slots: the type name answers the record's empty name,
// the tests answer 0, the text setter stores the text as the base's own setter does, and the
// notices leave the record as it was. Each logs its first run.
#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace hud {
namespace {

using guest::Thiscall;

constexpr uint32_t kBaseTable = 0x1B95BC;
constexpr uint32_t kRecordBytes = 0x648;
constexpr uint32_t kEmptyNameAt = 0x110;  // the zero byte after the text key
constexpr uint32_t kTextAt = 0x112;

class HudElementSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kBaseTable);
    element = Alloc(kRecordBytes);
    memory::Store32(element, kBaseTable);
    Mark();
  }
  void Mark() {
    for (uint32_t i = 4; i < kRecordBytes; ++i) memory::Store8(element + i, Marker(i));
    memory::Store8(element + kEmptyNameAt, 0);
  }
  static uint8_t Marker(uint32_t i) { return uint8_t(i * 7 + 3) | 1; }
  void ExpectUnchanged(uint32_t from, uint32_t to, const std::string& what) const {
    for (uint32_t i = from; i < to; ++i)
      if (i != kEmptyNameAt) ASSERT_EQ(memory::Load8(element + i), Marker(i)) << what << " +" << std::hex << i;
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kBaseTable + 4 * n); }

  uint32_t element = 0;
};

TEST_F(HudElementSlotsTest, TheTypeNameIsTheRecordsEmptyName) {
  for (int run = 0; run < 2; ++run) {
    const uint32_t name = Call<Thiscall, uint32_t(uint32_t)>(SlotAt(1), element);
    EXPECT_EQ(name, element + kEmptyNameAt);
    EXPECT_EQ(memory::Load8(name), 0u);
  }
  EXPECT_EQ(StandInLines("HudElementTypeNameStandIn"), 1u);
  ExpectUnchanged(4, kRecordBytes, "type name");
}

TEST_F(HudElementSlotsTest, TheReplacementKeepingAndRemovalTestsAnswerNo) {
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(2), element)), 0u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(SlotAt(3), element, 5)), 0u);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(SlotAt(4), element, 0x2C4B78u)), 0u);
  EXPECT_EQ(StandInLines("HudElementReplacesStandIn"), 1u);
  EXPECT_EQ(StandInLines("HudElementKeepsStyleStandIn"), 1u);
  EXPECT_EQ(StandInLines("HudElementRemovalTestStandIn"), 1u);
  ExpectUnchanged(4, kRecordBytes, "tests");
}

TEST_F(HudElementSlotsTest, TheTextSetterStoresTheText) {
  const std::u16string text = u"Ready";
  const uint32_t wide = Alloc(64);
  for (size_t i = 0; i <= text.size(); ++i) memory::Store16(wide + 2 * uint32_t(i), i < text.size() ? text[i] : 0);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(8), element, wide);
  for (size_t i = 0; i <= text.size(); ++i)
    EXPECT_EQ(memory::Load16(element + kTextAt + 2 * uint32_t(i)), i < text.size() ? text[i] : 0) << i;
  EXPECT_EQ(memory::Load16(element + kTextAt + 2 * 512), 0u);  // the closing unit
  ExpectUnchanged(4, kTextAt, "before the text");
  ExpectUnchanged(kTextAt + 2 * 513, kRecordBytes, "after the text");
  EXPECT_EQ(StandInLines("HudElementSetTextStandIn"), 1u);
}

TEST_F(HudElementSlotsTest, TheNoticesLeaveTheRecord) {
  const uint32_t other = Alloc(kRecordBytes);
  Call<Thiscall, void(uint32_t)>(SlotAt(9), element);
  Call<Thiscall, void(uint32_t)>(SlotAt(10), element);
  Call<Thiscall, void(uint32_t)>(SlotAt(11), element);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(14), element, 1u);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(16), element, other);
  Call<Thiscall, void(uint32_t)>(SlotAt(17), element);
  for (const char* name : {"HudElementUpdateStandIn", "HudElementDrawStandIn", "HudElementPrepareDrawStandIn",
                           "HudElementActivateStandIn", "HudElementFocusMovedStandIn",
                           "HudElementFocusGainedStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
  ExpectUnchanged(4, kRecordBytes, "notices");
  EXPECT_EQ(memory::Load32(element), kBaseTable);
}

}  // namespace
}  // namespace hud
