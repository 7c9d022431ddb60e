// The members' tables. The render part's model query answers the record it keeps at +16. Of a
// hold's two members, the attachment member's handle query answers the handle
// the record keeps at +4, and the notices of a hold taken and ended and the strike record change
// nothing in the record;
// the holding member's handle query answers +4, its active test the byte at +8, its hand node
// the model's first node. The render part's colour, flag and floor queries answer what a member
// just built holds and its setters keep nothing; the route member's point test and point query
// answer from its current entry and its step without a target changes nothing. Each logs its
// first run.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kMemberDTable = 0x1C7A34;
constexpr uint32_t kMemberETable = 0x1B9EFC;
constexpr uint32_t kMemberATable = 0x1B9FF4;
constexpr uint32_t kMemberHTable = 0x1BA0F8;
constexpr uint32_t kOriginSettingsTable = 0x1C78CC;
constexpr uint32_t kScriptRefPairTable = 0x1C7B50;
constexpr uint32_t kMemberBTable = 0x1BA08C;
constexpr uint32_t kComponentListTable = 0x1BA04C;
constexpr uint32_t kRecordBytes = 12, kHolderBytes = 136;

// The entry a table's slot declares (0: none, or no such slot declared), and the word a disc's
// table holds there written into the planted table, so that a call through it reaches the routine.
uint32_t DeclaredEntry(uint32_t table, uint32_t slot) {
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    if (s.vtable == table && s.slot == slot && s.declared) return s.entry;
  return 0;
}
void PlantDeclared(uint32_t table, uint32_t slot) { memory::Store32(table + 4 * slot, DeclaredEntry(table, slot)); }
// A table as a disc lays it out: each slot the entry its declaration names, the others the
// program's own routines for them.
void PlantTable(uint32_t table) {
  testing_guest::PlantDeclaredEntries(table);
  dispatch::PlantVirtuals(table);
}

class MemberDSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    PlantTable(kMemberDTable);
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
  EXPECT_EQ(memory::Load32(member + 4), 0x00ABCDEFu);
}

class MemberESlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    PlantTable(kMemberETable);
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
  EXPECT_EQ(StandInLines("MemberEActiveStandIn"), 1u);
  EXPECT_EQ(StandInLines("MemberEHandNodeStandIn"), 1u);
}

// The held object's offset is the translation of its transform relative to the hand node (the
// last row of the matrix at +76): slot 13 copies it out and answers the buffer, slot 12 writes
// a new one there; nothing else of the member changes.
TEST_F(MemberESlotsTest, TheHeldOffsetIsTheRelativeTransformsTranslation) {
  memory::StoreF32(member + 112, 1.5f);
  memory::StoreF32(member + 116, -2.25f);
  memory::StoreF32(member + 120, 0.75f);
  const uint32_t out = Alloc(16);
  memory::FillGuest(out, 0x77, 16);
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotAt(13), member, out)), out);
  EXPECT_EQ(memory::LoadF32(out), 1.5f);
  EXPECT_EQ(memory::LoadF32(out + 4), -2.25f);
  EXPECT_EQ(memory::LoadF32(out + 8), 0.75f);
  EXPECT_EQ(memory::Load32(out + 12), 0x77777777u);
  // The carry code raises it and writes it back.
  Call<Thiscall, void(uint32_t, float, float, float)>(SlotAt(12), member, 1.5f, -2.25f, 4.0f);
  Call<Thiscall, void(uint32_t, float, float, float)>(SlotAt(12), member, 1.5f, -2.25f, 4.5f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotAt(13), member, out)), out);
  EXPECT_EQ(memory::LoadF32(out + 8), 4.5f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::LoadF32(member + 112), 1.5f);
  EXPECT_EQ(memory::LoadF32(member + 116), -2.25f);
  EXPECT_EQ(memory::LoadF32(member + 120), 4.5f);
  EXPECT_EQ(memory::Load32(member + 4), 0x00FEDCBAu);
  for (uint32_t i = 12; i < kHolderBytes; ++i)
    if (i < 112 || i >= 124) ASSERT_EQ(memory::Load8(member + i), uint8_t(i)) << i;
  EXPECT_EQ(StandInLines("MemberESetOffsetStandIn"), 1u);
  EXPECT_EQ(StandInLines("MemberEOffsetStandIn"), 1u);
}

TEST_F(MemberESlotsTest, TheRenderPartsModelQueryAnswersItsModelRecord) {
  PlantTable(kMemberATable);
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
// the member's word +20, the floor height its float +40.
TEST_F(MemberESlotsTest, TheRenderPartKeepsItsItemsAndFloorHeightWhereItsQueriesReadThem) {
  PlantTable(kMemberATable);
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
}


class MemberASlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    PlantTable(kMemberATable);
    part = Alloc(48);
    memory::Store32(part + 0, kMemberATable);
    for (uint32_t i = 4; i < 48; ++i) memory::Store8(part + i, uint8_t(0x40 + i));
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kMemberATable + 4 * n); }
  std::array<uint8_t, 48> Record() const {
    std::array<uint8_t, 48> bytes{};
    for (uint32_t i = 0; i < 48; ++i) bytes[i] = memory::Load8(part + i);
    return bytes;
  }

  uint32_t part = 0;
};

// The flag byte is the member's +36 (a built member's 0; its setter takes the low byte of its
// word and its query changes only the low byte of the result), the blob-shadow size its float +44
// (1.0 when built).
TEST_F(MemberASlotsTest, TheFlagByteAndTheShadowSizeAreTheMembersOwn) {
  PlantF32(0x1B3D70, 1.0f);
  Call<Thiscall, uint32_t(uint32_t)>(0x1084DF, part);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(14), part)), 0u);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(17), part)), 1.0);
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(13), part, 0x12345AA5u);
  Call<Thiscall, void(uint32_t, float)>(SlotAt(18), part, 3.75f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load8(part + 36), 0xA5);
  EXPECT_EQ(memory::Load8(part + 37), 0x65) << "the alignment after the byte stays";
  EXPECT_EQ(memory::LoadF32(part + 44), 3.75f);
  c.eax = 0x77777777;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(14), part)), 0x777777A5u);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(17), part)), 3.75);
}

// Colour A is the word +32 and colour B the word +28: each setter writes its own word only, and
// each query answers what its setter was given; colour B logs its first run.
TEST_F(MemberASlotsTest, TheColoursAreKeptInTheirOwnWords) {
  auto expected = Record();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(10), part, 0x11223344);
  for (uint32_t i = 0; i < 4; ++i) expected[32 + i] = uint8_t(0x11223344u >> (8 * i));
  EXPECT_EQ(Record(), expected);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(12), part, 0x55667788);
  for (uint32_t i = 0; i < 4; ++i) expected[28 + i] = uint8_t(0x55667788u >> (8 * i));
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(9), part)), 0x11223344u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(11), part)), 0x55667788u);
  for (const char* name : {"MemberAColourBStandIn", "MemberASetColourBStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

// The reset an owner runs on its members and the mask setter are the member's own routines: the
// reset clears +8 to +36 and +40, sets +44 to 1.0 and keeps the table word; the setter clears
// the variant bits (+24) and stores the two words at +8 and +12.
TEST_F(MemberASlotsTest, TheResetAndTheMaskSetterAreTheMembersOwn) {
  EXPECT_EQ(DeclaredEntry(kMemberATable, 0), 0x105141u);
  EXPECT_EQ(DeclaredEntry(kMemberATable, 6), 0x1051B1u);
  PlantDeclared(kMemberATable, 0);
  PlantDeclared(kMemberATable, 6);
  PlantDeclared(kMemberATable, 5);
  PlantF32(0x1B3D70, 1.0f);
  auto expected = Record();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotAt(6), part, 0x8421C3E5, 0x0F1E2D3C);
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 0; i < 4; ++i) {
    expected[8 + i] = uint8_t(0x8421C3E5u >> (8 * i));
    expected[12 + i] = uint8_t(0x0F1E2D3Cu >> (8 * i));
    expected[24 + i] = 0;
  }
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ((Call<Thiscall, uint64_t(uint32_t)>(SlotAt(5), part)), 0x0F1E2D3C8421C3E5ull);
  Call<Thiscall, void(uint32_t)>(SlotAt(0), part);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(part), kMemberATable);
  EXPECT_EQ(memory::LoadF32(part + 44), 1.0f);
  for (uint32_t i = 8; i < 37; ++i) EXPECT_EQ(memory::Load8(part + i), 0) << i;
  EXPECT_EQ(memory::LoadF32(part + 40), 0.0f);
  EXPECT_EQ(memory::Load32(part + 4), 0x47464544u);
}

// When an owner resets its members it calls slot 0 of each without arguments: the motion
// member's and the component list's are their own resets. The motion member returns to its
// built values (no motion, the fall product, no flags) and the list's factor to 1.0; neither
// touches its table word, nor the list its components.
TEST_F(MemberASlotsTest, TheMotionMembersAndTheComponentListsResetsAreTheirOwn) {
  constexpr uint32_t kMotionTable = 0x1BA08C, kListTable = 0x1BA04C;
  PlantTable(kMotionTable);
  PlantTable(kListTable);
  EXPECT_EQ(DeclaredEntry(kMotionTable, 0), 0x1039BFu);
  EXPECT_EQ(DeclaredEntry(kListTable, 0), 0x10529Bu);
  PlantDeclared(kMotionTable, 0);
  PlantDeclared(kListTable, 0);
  PlantF32(0x1DE2A4, -9.5f);
  PlantF32(0x1BD248, 0.25f);
  PlantF32(0x1B3D70, 1.0f);
  const uint32_t motion = Alloc(24), list = Alloc(12);
  memory::FillGuest(motion, 0x3D, 24);
  memory::Store32(motion, kMotionTable);
  memory::FillGuest(list, 0x5E, 12);
  memory::Store32(list, kListTable);
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(memory::Load32(kMotionTable), motion);
  Call<Thiscall, void(uint32_t)>(memory::Load32(kListTable), list);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(motion), kMotionTable);
  for (uint32_t at = 4; at < 16; at += 4) EXPECT_EQ(memory::LoadF32(motion + at), 0.0f) << at;
  EXPECT_EQ(memory::LoadF32(motion + 16), -2.375f);
  EXPECT_EQ(memory::Load8(motion + 20), 0u);
  EXPECT_EQ(memory::Load32(list), kListTable);
  EXPECT_EQ(memory::Load32(list + 4), 0x5E5E5E5Eu);
  EXPECT_EQ(memory::LoadF32(list + 8), 1.0f);
}

// An owner's step hands its step record to the motion member's slot 1, the member's own step.
TEST_F(MemberASlotsTest, TheMotionMembersStepSlotIsItsOwnStep) {
  constexpr uint32_t kMotionTable = 0x1BA08C;
  EXPECT_EQ(DeclaredEntry(kMotionTable, 1), 0x1039FFu);
  PlantDeclared(kMotionTable, 1);
  const uint32_t motion = Alloc(24), record = Alloc(32);
  std::vector<uint32_t> seen;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x1039FF, [&](uint32_t self, uint32_t r) {
    seen = {self - motion, r - record};
    return uint8_t(1);
  });
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(memory::Load32(kMotionTable + 4), motion, record)), 1u);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 0}));
}

class MemberHSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    PlantTable(kMemberHTable);
    route = Alloc(152);
    memory::Store32(route + 0, kMemberHTable);
    memory::Store32(route + 4, 0x00C0FFEE);
    for (uint32_t k = 0; k < 16; ++k) {
      memory::Store32(route + 8 + 8 * k, 100 + 10 * k);
      memory::Store32(route + 12 + 8 * k, 300 + 7 * k);
    }
    memory::Store8(route + 137, 0x21);
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kMemberHTable + 4 * n); }
  std::array<uint8_t, 152> Record() const {
    std::array<uint8_t, 152> bytes{};
    for (uint32_t i = 0; i < 152; ++i) bytes[i] = memory::Load8(route + i);
    return bytes;
  }

  uint32_t route = 0;
};

TEST_F(MemberHSlotsTest, ThePointTestAndQueryReadTheCurrentEntry) {
  struct Case {
    uint8_t index;
    int32_t x;  // planted over entry [index] when it is one of the sixteen
    uint8_t has;
    float px, py;
  } const cases[] = {
      {0, 100, 1, 100.0f, 300.0f},   {5, 150, 1, 150.0f, 335.0f}, {15, 250, 1, 250.0f, 405.0f},
      {3, -1, 0, -1.0f, 321.0f},     {16, 0, 0, -1.0f, -1.0f},    {255, 0, 0, -1.0f, -1.0f},
  };
  PlantF32(0x1B47FC, -1.0f);
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.index));
    memory::Store8(route + 136, k.index);
    if (k.index < 16) memory::Store32(route + 8 + 8 * k.index, uint32_t(k.x));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(2), route)), k.has);
    const uint32_t out = Alloc(16);
    for (uint32_t i = 0; i < 16; ++i) memory::Store8(out + i, 0x77);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotAt(4), route, out)), out);
    EXPECT_EQ(memory::LoadF32(out), k.px);
    EXPECT_EQ(memory::LoadF32(out + 4), k.py);
    EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);
    EXPECT_EQ(memory::Load32(out + 12), 0x77777777u);
  }
}

// The step without a target clears the member's entries: the index goes back to 0 and the first
// two entries read as empty (-1); the other entries, the owner and the cool-down stay.
TEST_F(MemberHSlotsTest, TheStepWithoutATargetClearsTheEntries) {
  memory::Store8(route + 136, 4);
  auto expected = Record();
  expected[136] = 0;
  for (uint32_t i = 8; i < 24; ++i) expected[i] = 0xFF;
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(SlotAt(1), route);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(Record(), expected);
}

class OriginSettingsSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    PlantTable(kOriginSettingsTable);
    origin = Alloc(32);
    memory::Store32(origin + 0, kOriginSettingsTable);
    for (uint32_t i = 4; i < 32; ++i) memory::Store8(origin + i, uint8_t(0x61 + i));
  }
  static uint32_t SlotAt(uint32_t n) { return memory::Load32(kOriginSettingsTable + 4 * n); }
  std::array<uint8_t, 32> Record() const {
    std::array<uint8_t, 32> bytes{};
    for (uint32_t i = 0; i < 32; ++i) bytes[i] = memory::Load8(origin + i);
    return bytes;
  }

  uint32_t origin = 0;
};

// The near range is set from the search range through slots 2 and 5 (the +4 and +6 values, whole
// units), the origin point is written through slot 10 where slot 11 answers it, and the lead speed
// (slot 17) is the +28 fraction: 0.0 while the byte is 0, so no point is led. The step keeps
// nothing of what it is handed and logs its first run.
TEST_F(OriginSettingsSlotsTest, TheValuePairTheOriginAndTheLeadSpeedAreTheMembersOwn) {
  memory::StoreF32(0x1B4994, 0.5f);
  memory::Store16(origin + 6, 480);
  memory::Store8(origin + 28, 0);
  auto expected = Record();
  const uint32_t esp = c.esp;
  const uint32_t record = Alloc(28), point = Alloc(12);
  memory::StoreF32(point, 11.0f);
  memory::StoreF32(point + 4, 22.0f);
  memory::StoreF32(point + 8, 33.0f);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(1), origin, record);
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(5), origin)), 480.0);
  Call<Thiscall, void(uint32_t, float)>(SlotAt(2), origin, 480.75f);
  expected[4] = uint8_t(480 & 0xFF), expected[5] = uint8_t(480 >> 8);
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(3), origin)), 480.0);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(10), origin, point);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(11), origin)), origin + 12);
  EXPECT_EQ(memory::LoadF32(origin + 12), 11.0f);
  EXPECT_EQ(memory::LoadF32(origin + 16), 22.0f);
  EXPECT_EQ(memory::LoadF32(origin + 20), 33.0f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(17), origin)), 0.0);
  memory::Store8(origin + 28, 9);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(17), origin)), 4.5);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(StandInLines("OriginStepStandIn"), 1u);
}

// The render part's explicit mask setter (slot 6) is its own routine, beside the mask getter.
TEST(MemberATableTest, TheMaskSlotsAreTheMembersOwnRoutines) {
  const std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(kMemberATable);
  ASSERT_TRUE(entries.count(5) && entries.count(6));
  EXPECT_EQ(entries.at(5), 0x1051AAu);
  EXPECT_EQ(entries.at(6), 0x1051B1u);
}

// The motion member's step (slot 1) is its own step routine; the strike record it is handed
// through slot 3 changes nothing in the record, pops its word and logs once.
TEST(MemberBTableTest, TheStepSlotIsTheMembersStep) {
  const std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(kMemberBTable);
  ASSERT_TRUE(entries.count(1) && entries.count(3));
  EXPECT_EQ(entries.at(1), 0x1039FFu);
  EXPECT_EQ(entries.at(3), 0u);
}

using MemberBSlotsTest = testing_guest::StandInTest;

TEST_F(MemberBSlotsTest, TheStrikeRecordChangesNothing) {
  PlantTable(kMemberBTable);
  const uint32_t member = Alloc(24), record = Alloc(20);
  memory::Store32(member, kMemberBTable);
  for (uint32_t i = 4; i < 24; ++i) memory::Store8(member + i, uint8_t(0x31 + 3 * i));
  for (uint32_t i = 0; i < 20; ++i) memory::Store8(record + i, uint8_t(0x90 + i));
  const uint32_t slot3 = memory::Load32(kMemberBTable + 4 * 3), esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(slot3, member, record);
  Call<Thiscall, void(uint32_t, uint32_t)>(slot3, member, record);
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 4; i < 24; ++i) ASSERT_EQ(memory::Load8(member + i), uint8_t(0x31 + 3 * i)) << i;
  for (uint32_t i = 0; i < 20; ++i) ASSERT_EQ(memory::Load8(record + i), uint8_t(0x90 + i)) << i;
  EXPECT_EQ(StandInLines("MemberBStrikeStandIn"), 1u);
}

// The component list's hit record or forwarded word (slot 8), its hit walk (slot 9), its contact
// walk (slot 10) and the switch-off (slot 11) hand nothing on: the list, its components and the
// record stay as they were. The hit record answers the record it was handed, the hit a hit
// handler goes on to apply.
using ComponentListSlotsTest = testing_guest::StandInTest;

TEST_F(ComponentListSlotsTest, TheHitRecordTheWalksAndTheSwitchOffHandNothingOn) {
  PlantTable(kComponentListTable);
  const uint32_t list = Alloc(12), component = Alloc(32), record = Alloc(20);
  memory::Store32(list, kComponentListTable);
  memory::Store32(list + 4, component);
  memory::Store32(list + 8, 0x3F400000);
  for (uint32_t i = 0; i < 32; ++i) memory::Store8(component + i, uint8_t(0x51 + i));
  for (uint32_t i = 0; i < 20; ++i) memory::Store8(record + i, uint8_t(0xA1 + i));
  struct Case {
    uint32_t slot;
    uint32_t argument;
    const char* name;
    bool answers;  // the record handed, in eax
  } const cases[] = {{8, 0x2468ACE0, "ComponentListForwardStandIn", true},
                     {8, record, "ComponentListForwardStandIn", true},
                     {9, record, "ComponentListHitStandIn", false},
                     {10, record, "ComponentListContactStandIn", false}};
  const uint32_t esp = c.esp;
  for (const Case& k : cases) {
    const uint32_t at = memory::Load32(kComponentListTable + 4 * k.slot);
    for (int run = 0; run < 2; ++run) {
      c.eax = 0x5A5A5A5A;
      Call<Thiscall, void(uint32_t, uint32_t)>(at, list, k.argument);
      EXPECT_EQ(c.eax, k.answers ? k.argument : 0x5A5A5A5Au) << "slot " << k.slot;
    }
    EXPECT_EQ(c.esp, esp) << "slot " << k.slot;
    EXPECT_EQ(memory::Load32(list + 4), component) << "slot " << k.slot;
    EXPECT_EQ(memory::Load32(list + 8), 0x3F400000u) << "slot " << k.slot;
    for (uint32_t i = 0; i < 32; ++i) ASSERT_EQ(memory::Load8(component + i), uint8_t(0x51 + i)) << k.slot;
    for (uint32_t i = 0; i < 20; ++i) ASSERT_EQ(memory::Load8(record + i), uint8_t(0xA1 + i)) << k.slot;
    EXPECT_EQ(StandInLines(k.name), 1u) << "slot " << k.slot;
  }
  const uint32_t slot11 = memory::Load32(kComponentListTable + 4 * 11);
  Call<Thiscall, void(uint32_t)>(slot11, list);
  Call<Thiscall, void(uint32_t)>(slot11, list);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(list + 4), component);
  EXPECT_EQ(memory::Load32(list + 8), 0x3F400000u);
  for (uint32_t i = 0; i < 32; ++i) ASSERT_EQ(memory::Load8(component + i), uint8_t(0x51 + i)) << i;
  EXPECT_EQ(StandInLines("ComponentListSwitchOffStandIn"), 1u);
}

// As the parameter block the definitions fill, the member is set through an even slot and read
// back through the next odd one: each setter keeps its own field only (a 16-bit value truncated,
// an angle's low word, a fraction scaled by the image's two factors), and the getter reads it back.
TEST_F(OriginSettingsSlotsTest, EachParameterIsSetAndReadBackThroughItsPair) {
  memory::StoreF32(0x1B4994, 0.5f);  // a fraction byte read as a float
  memory::StoreF32(0x1B59B0, 2.0f);  // a float written as a fraction byte
  memory::StoreF32(0x1B49E0, 0.625f);
  const uint32_t esp = c.esp;
  auto expected = Record();
  const auto setFloat = [&](uint32_t slot, float v) { Call<Thiscall, void(uint32_t, float)>(SlotAt(slot), origin, v); };
  const auto setWord = [&](uint32_t slot, uint32_t v) {
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(slot), origin, v);
  };
  const auto getFloat = [&](uint32_t slot) { return Call<Thiscall, double(uint32_t)>(SlotAt(slot), origin); };

  memory::Store16(origin + 4, 72);
  expected[4] = 72, expected[5] = 0;
  EXPECT_EQ(getFloat(3), 72.0);  // the near range a built member holds
  setFloat(4, 70000.0f);         // the search range: 70000 & 0xffff
  expected[6] = uint8_t(70000 & 0xFF), expected[7] = uint8_t((70000 >> 8) & 0xFF);
  EXPECT_EQ(Record(), expected);
  setWord(6, 0x12342AAA);  // half the view angle: the low word
  expected[8] = 0xAA, expected[9] = 0x2A;
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(7), origin)), 0x2AAAu);
  setFloat(8, 300.75f);  // the wander radius, read back by the bound slot 9
  expected[10] = uint8_t(300), expected[11] = uint8_t(300 >> 8);
  EXPECT_EQ(Record(), expected);
  setFloat(12, 7.5f);  // body radius: byte 15
  expected[24] = 15;
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ(getFloat(13), 7.5);
  setFloat(12, 0.0f);  // a zero byte reads as the default
  expected[24] = 0;
  EXPECT_EQ(getFloat(13), 0.625);
  setFloat(14, 40.0f);  // reach distance: byte 80
  expected[25] = 80;
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ(getFloat(15), 40.0);
  setFloat(16, 3.0f);
  expected[28] = 6;
  EXPECT_EQ(Record(), expected);
  setWord(18, 0x0000C355);
  expected[26] = 0x55;
  EXPECT_EQ(Record(), expected);
  setWord(20, 0x00000143);  // the percentage: its low byte
  expected[27] = 0x43;
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(21), origin)) & 0xFF, 0x43u);
  EXPECT_EQ(c.esp, esp);
}

// The script member's script word is the record's +4, which a script can be written through; it
// logs its first run.
using ScriptRefPairSlotsTest = testing_guest::StandInTest;

TEST_F(ScriptRefPairSlotsTest, TheScriptWordIsTheRecordsWordAtFour) {
  PlantTable(kScriptRefPairTable);
  const uint32_t pair = Alloc(64);
  memory::Store32(pair, kScriptRefPairTable);
  for (uint32_t i = 4; i < 64; ++i) memory::Store8(pair + i, uint8_t(0x21 + i));
  const uint32_t slot1 = memory::Load32(kScriptRefPairTable + 4);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot1, pair)), pair + 4);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot1, pair)), pair + 4);
  for (uint32_t i = 4; i < 64; ++i) ASSERT_EQ(memory::Load8(pair + i), uint8_t(0x21 + i)) << i;
  EXPECT_EQ(StandInLines("ScriptPairScriptWordStandIn"), 1u);
}

}  // namespace
}  // namespace members
