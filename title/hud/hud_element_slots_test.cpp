// The base element's common slots that stand in: the type name answers the record's empty name,
// the tests answer 0, the text setter stores the text as the base's own setter does, and the
// notices leave the record as it was. Each logs its first run. The five kinds' tables hold
// their own operations where the program knows them and the base's routines and stand-ins in
// every other common slot; the kinds' own slots that stand in do nothing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/contracts.h"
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
    testing_guest::PlantDeclaredEntries(kBaseTable);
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

// The common slots as the base holds them (0: a stand-in, bound without an entry).
const std::map<uint32_t, uint32_t> kCommonSlots = {
    {0, 0x4ECE0}, {2, 0}, {3, 0}, {4, 0}, {5, 0x4CDD5}, {6, 0x4D8D9}, {7, 0x4CE4E}, {8, 0x4CEE8},
    {11, 0},      {13, 0x4D02C}, {14, 0}, {15, 0x4CE5B}, {16, 0}, {17, 0}};

struct KindTable {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> own;  // the kind's slots over and beside the common ones
};

const KindTable kKindTables[] = {
    {"message box", 0x1B98AC,
     {{1, 0x4E30E}, {6, 0x4D9AF}, {9, 0x50154}, {10, 0x4E540}, {19, 0x4E307}, {20, 0x4E314}, {21, 0}}},
    {"button hint", 0x1B983C,
     {{1, 0x4E279}, {9, 0x500BF}, {10, 0x4FC6C}, {18, 0}, {19, 0x4E27F}, {20, 0}, {21, 0x4E286}}},
    {"prompt", 0x1B963C, {{0, 0x4E1FF}, {1, 0x4DD27}, {6, 0x4D645}, {9, 0x4FA78}, {10, 0x4F4A3}, {18, 0}, {20, 0}}},
    {"objective tracker", 0x1B97EC, {{0, 0x4F487}, {1, 0x4DEC5}, {9, 0x4E15E}, {10, 0x4DEE9}}},
    {"timer", 0x1B990C, {{1, 0x4ECDA}, {9, 0x4ECFD}, {10, 0x501E4}}},
};

TEST_F(HudElementSlotsTest, EachKindsTableHoldsItsOwnOperationsAndTheBasesElsewhere) {
  for (const KindTable& k : kKindTables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> expected = kCommonSlots;
    for (const auto& [slot, entry] : k.own) expected[slot] = entry;
    EXPECT_EQ(testing_guest::DeclaredSlots(k.table), expected);
  }
}

// Through each kind's table, the common slots with no routine of their own run the base's
// stand-ins: the tests answer 0 and the notices change nothing; the base's text setter brings a
// text to the display text; each pops what its callers push.
TEST_F(HudElementSlotsTest, AKindsStandInCommonSlotsAnswerAsTheBasesDo) {
  const std::u16string text = u"Go!";
  const uint32_t wide = Alloc(16);
  for (size_t i = 0; i <= text.size(); ++i) memory::Store16(wide + 2 * uint32_t(i), i < text.size() ? text[i] : 0);
  const std::vector<std::string> standIns = {
      "HudElementReplacesStandIn",   "HudElementKeepsStyleStandIn", "HudElementRemovalTestStandIn",
      "HudElementPrepareDrawStandIn", "HudElementActivateStandIn",  "HudElementFocusMovedStandIn",
      "HudElementFocusGainedStandIn"};
  for (const KindTable& k : kKindTables) {
    SCOPED_TRACE(k.name);
    guest::ForgetStandInsReached();
    std::map<std::string, size_t> before;
    for (const std::string& name : standIns) before[name] = StandInLines(name);
    testing_guest::PlantDeclaredEntries(k.table);
    dispatch::PlantVirtuals(k.table);
    Mark();
    memory::Store32(element, k.table);
    auto slot = [&k](uint32_t n) { return memory::Load32(k.table + 4 * n); };
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(slot(2), element)), 0u);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(slot(3), element, 4)), 0u);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(slot(4), element, 0x2C4B78u)), 0u);
    Call<Thiscall, void(uint32_t)>(slot(11), element);
    Call<Thiscall, void(uint32_t, uint32_t)>(slot(14), element, 1u);
    Call<Thiscall, void(uint32_t, uint32_t)>(slot(16), element, element);
    Call<Thiscall, void(uint32_t)>(slot(17), element);
    ExpectUnchanged(4, kRecordBytes, "tests and notices");
    Call<Thiscall, void(uint32_t, uint32_t)>(slot(8), element, wide);
    for (size_t i = 0; i <= text.size(); ++i)
      EXPECT_EQ(memory::Load16(element + kTextAt + 2 * uint32_t(i)), i < text.size() ? text[i] : 0) << i;
    ExpectUnchanged(4, kTextAt, "before the text");
    EXPECT_EQ(c.esp, esp);
    for (const std::string& name : standIns) EXPECT_EQ(StandInLines(name), before[name] + 1) << name;
  }
}

// The message box as its factory makes it: its text key's text reaches the box through its
// table's text setter.
TEST_F(HudElementSlotsTest, AMessageBoxTakesItsKeysTextThroughItsTable) {
  testing_guest::PlantDeclaredEntries(0x1B98AC);
  dispatch::PlantVirtuals(0x1B98AC);
  std::vector<uint32_t> looked;
  const std::u16string text = u"Press";
  const uint32_t wide = Alloc(16);
  for (size_t i = 0; i <= text.size(); ++i) memory::Store16(wide + 2 * uint32_t(i), i < text.size() ? text[i] : 0);
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0x72D08, [&](uint32_t key) {
    looked.push_back(key);
    return wide;
  });
  const uint32_t box = Alloc(1988);
  memory::FillGuest(box, 0x5A, 1988);
  memory::Store32(box, 0x1B98AC);
  const uint32_t key = AllocString("msg01");
  Call<Thiscall, void(uint32_t, uint32_t)>(0x4CEA8, box, key);
  EXPECT_EQ(looked, std::vector<uint32_t>{key});
  for (size_t i = 0; i <= text.size(); ++i)
    EXPECT_EQ(memory::Load16(box + kTextAt + 2 * uint32_t(i)), i < text.size() ? text[i] : 0) << i;
  EXPECT_EQ(memory::Load16(box + kTextAt + 2 * 512), 0u);
}

// The kinds' own slots that stand in leave the record, pop their arguments and log.
TEST_F(HudElementSlotsTest, AKindsOwnStandInSlotsDoNothing) {
  struct Own {
    uint32_t table, slot, arguments;
    const char* standIn;
  };
  const Own kOwn[] = {
      {0x1B98AC, 21, 0, "MessageBoxSlot21StandIn"}, {0x1B983C, 18, 1, "ButtonHintSlot18StandIn"},
      {0x1B983C, 20, 0, "ButtonHintSlot20StandIn"}, {0x1B963C, 18, 2, "PromptSlot18StandIn"},
      {0x1B963C, 20, 0, "PromptSlot20StandIn"},
  };
  const uint32_t text = Alloc(32);
  for (const Own& o : kOwn) {
    SCOPED_TRACE(o.standIn);
    dispatch::PlantVirtuals(o.table);
    memory::Store32(element, o.table);
    const uint32_t at = memory::Load32(o.table + 4 * o.slot), esp = c.esp;
    for (int run = 0; run < 2; ++run) {
      if (o.arguments == 0) Call<Thiscall, void(uint32_t)>(at, element);
      if (o.arguments == 1) Call<Thiscall, void(uint32_t, uint32_t)>(at, element, text);
      if (o.arguments == 2) Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(at, element, 1u, 0u);
      EXPECT_EQ(c.esp, esp);
    }
    EXPECT_EQ(StandInLines(o.standIn), 1u);
    ExpectUnchanged(4, kRecordBytes, o.standIn);
    EXPECT_EQ(memory::Load32(element), o.table);
  }
}

}  // namespace
}  // namespace hud
