// The members' tables. The render part's model query answers the record it keeps at +16. Of a
// hold's two members, the attachment member's handle query answers the handle
// the record keeps at +4, and the notices of a hold taken and ended change nothing in the record;
// the holding member's handle query answers +4, its active test the byte at +8, its hand node
// the model's first node. Each logs its first run.
#include <array>
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kMemberDTable = 0x1C7A34;
constexpr uint32_t kMemberETable = 0x1B9EFC;
constexpr uint32_t kMemberATable = 0x1B9FF4;
constexpr uint32_t kRecordBytes = 12, kHolderBytes = 136;

class MemberDSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kMemberDTable);
    member = Alloc(kRecordBytes);
    memory::Store32(member + 0, kMemberDTable);
    memory::Store32(member + 4, 0x00ABCDEF);
    memory::Store8(member + 8, 0x11);
    memory::Store8(member + 9, 0x22);
    memory::Store8(member + 10, 0x33);
    memory::Store8(member + 11, 0x44);
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kMemberDTable + 4 * n); }
  std::array<uint8_t, kRecordBytes> Record() const {
    std::array<uint8_t, kRecordBytes> bytes{};
    for (uint32_t i = 0; i < kRecordBytes; ++i) bytes[i] = memory::Load8(member + i);
    return bytes;
  }

  uint32_t member = 0;
};

TEST_F(MemberDSlotsTest, TheHandleQueryAnswersTheHandleAtFour) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(5), member)), member + 4);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(5), member)), member + 4);
  EXPECT_EQ(StandInLines("MemberDHolderHandleStandIn"), 1u);
}

TEST_F(MemberDSlotsTest, TheHoldNoticesChangeNothing) {
  const uint32_t owner = Alloc(88);
  const auto before = Record();
  struct Case {
    uint32_t slot;
    const char* name;
  } const cases[] = {{6, "MemberDHoldTakenStandIn"}, {7, "MemberDHoldReleasedStandIn"}};
  for (const Case& k : cases) {
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(k.slot), member, owner);
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(k.slot), member, owner);
    EXPECT_EQ(Record(), before) << "slot " << k.slot;
    EXPECT_EQ(StandInLines(k.name), 1u) << "slot " << k.slot;
  }
}

class MemberESlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kMemberETable);
    member = Alloc(kHolderBytes);
    memory::Store32(member + 0, kMemberETable);
    memory::Store32(member + 4, 0x00FEDCBA);
    for (uint32_t i = 12; i < kHolderBytes; ++i) memory::Store8(member + i, uint8_t(i));
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kMemberETable + 4 * n); }

  uint32_t member = 0;
};

TEST_F(MemberESlotsTest, TheQueriesAnswerFromTheRecord) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(2), member)), member + 4);
  struct Case {
    uint8_t activeByte, answer;
  } const cases[] = {{0, 0}, {1, 1}, {0x80, 1}};
  for (const Case& k : cases) {
    memory::Store8(member + 8, k.activeByte);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(6), member)), k.answer) << int(k.activeByte);
  }
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(7), member)), 0u);
  EXPECT_EQ(memory::Load32(member + 4), 0x00FEDCBAu);
  for (uint32_t i = 12; i < kHolderBytes; ++i) ASSERT_EQ(memory::Load8(member + i), uint8_t(i)) << i;
  EXPECT_EQ(StandInLines("MemberEHeldHandleStandIn"), 1u);
  EXPECT_EQ(StandInLines("MemberEActiveStandIn"), 1u);
  EXPECT_EQ(StandInLines("MemberEHandNodeStandIn"), 1u);
}

TEST_F(MemberESlotsTest, TheRenderPartsModelQueryAnswersItsModelRecord) {
  dispatch::PlantVirtuals(kMemberATable);
  const uint32_t part = Alloc(48);
  memory::Store32(part + 0, kMemberATable);
  memory::Store32(part + 12, 0x00112233);
  memory::Store32(part + 20, 0x00445566);
  const uint32_t modelSlot = memory::Load32(kMemberATable + 4);
  for (uint32_t model : {0x00A0B0C0u, 0u}) {
    memory::Store32(part + 16, model);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(modelSlot, part)), model);
  }
  EXPECT_EQ(StandInLines("MemberAModelStandIn"), 1u);
}

// The first item's setter is the member's model setter: the model query then answers the item,
// and the mask is the model's plain one (the complement of its word at +64). The second item is
// kept whole where its query reads it, the floor height in the float +40; each logs once.
TEST_F(MemberESlotsTest, TheRenderPartKeepsItsItemsAndFloorHeightWhereItsQueriesReadThem) {
  dispatch::PlantVirtuals(kMemberATable);
  const uint32_t part = Alloc(48), model = Alloc(256);
  memory::Store32(part + 0, kMemberATable);
  memory::Store32(part + 24, 0x00000004);
  memory::Store32(model + 64, 0x00FF00FF);
  memory::Store32(model + 68, 0x0F0F0F0F);
  const auto slot = [](uint32_t n) { return memory::Load32(kMemberATable + 4 * n); };
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(2), part, model);
  EXPECT_EQ(memory::Load32(part + 16), model);
  EXPECT_EQ(memory::Load32(part + 8), 0xFF00FF00u);
  EXPECT_EQ(memory::Load32(part + 12), 0xF0F0F0F0u);
  EXPECT_EQ(memory::Load32(part + 24), 4u) << "the variant bits stay";
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(1), part)), model);
  Call<Thiscall, void(uint32_t, uint32_t)>(slot(4), part, 0x00D0E0F0u);
  EXPECT_EQ(memory::Load32(part + 20), 0x00D0E0F0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot(3), part)), 0x00D0E0F0u);
  EXPECT_EQ(memory::Load32(part + 16), model) << "the second item leaves the model";
  Call<Thiscall, void(uint32_t, float)>(slot(16), part, 12.75f);
  EXPECT_EQ(memory::LoadF32(part + 40), 12.75f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(15), part)), 12.75);
  Call<Thiscall, void(uint32_t, float)>(slot(16), part, -3.5f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(slot(15), part)), -3.5);
  for (const char* name : {"MemberAFirstItemStandIn", "MemberASecondItemStandIn", "MemberASetSecondItemStandIn",
                           "MemberAFloorStandIn", "MemberASetFloorStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace members
