// The members' tables. The render part's model query answers the record it keeps at +16. Of a
// hold's two members, the attachment member's handle query answers the handle
// the record keeps at +4, and the notices of a hold taken and ended change nothing in the record;
// the holding member's handle query answers +4, its active test the byte at +8, its hand node
// the model's first node. The render part's colour, flag and floor queries answer what a member
// just built holds and its setters keep nothing; the route member's point test and point query
// answer from its current entry and its step without a target changes nothing. Each logs its
// first run.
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
constexpr uint32_t kMemberHTable = 0x1BA0F8;
constexpr uint32_t kOriginSettingsTable = 0x1C78CC;
constexpr uint32_t kScriptRefPairTable = 0x1C7B50;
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


class MemberASlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kMemberATable);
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

TEST_F(MemberASlotsTest, TheFlagAndShadowQueriesAnswerABuiltMember) {
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(14), part)), 0u);
  EXPECT_EQ(StandInLines("MemberAFlagsStandIn"), 1u);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(17), part)), 0.0);
  EXPECT_EQ(StandInLines("MemberAShadowSizeStandIn"), 1u);
}

// Colour A is the word +32 and colour B the word +28: each setter writes its own word only, and
// each query answers what its setter was given.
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
  for (const char* name : {"MemberAColourAStandIn", "MemberASetColourAStandIn", "MemberAColourBStandIn",
                           "MemberASetColourBStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

TEST_F(MemberASlotsTest, TheFlagAndShadowSettersKeepNothing) {
  const auto before = Record();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(13), part, 0x000000A5);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(StandInLines("MemberASetFlagsStandIn"), 1u);
  Call<Thiscall, void(uint32_t, float)>(SlotAt(18), part, 3.75f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(StandInLines("MemberASetShadowSizeStandIn"), 1u);
}

class MemberHSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kMemberHTable);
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
      {3, -1, 0, -1.0f, -1.0f},      {16, 0, 0, -1.0f, -1.0f},    {255, 0, 0, -1.0f, -1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.index));
    memory::Store8(route + 136, k.index);
    if (k.index < 16) memory::Store32(route + 8 + 8 * k.index, uint32_t(k.x));
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(SlotAt(2), route)), k.has);
    const uint32_t out = Alloc(16);
    for (uint32_t i = 0; i < 16; ++i) memory::Store8(out + i, 0x77);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SlotAt(4), route, out)), out);
    EXPECT_EQ(memory::LoadF32(out), k.px);
    EXPECT_EQ(memory::LoadF32(out + 4), k.py);
    EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);
    EXPECT_EQ(memory::Load32(out + 12), 0x77777777u);
  }
  EXPECT_EQ(StandInLines("MemberHHasPointStandIn"), 1u);
  EXPECT_EQ(StandInLines("MemberHPointStandIn"), 1u);
}

TEST_F(MemberHSlotsTest, TheStepWithoutATargetChangesNothing) {
  memory::Store8(route + 136, 4);
  const auto before = Record();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(SlotAt(1), route);
  Call<Thiscall, void(uint32_t)>(SlotAt(1), route);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(StandInLines("MemberHStepStandIn"), 1u);
}


class OriginSettingsSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kOriginSettingsTable);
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

// The value and the lead speed answer 0.0 (no point is led); the step and the setters keep
// nothing of what they are handed.
TEST_F(OriginSettingsSlotsTest, TheQueriesAnswerNothingAndTheSettersKeepNothing) {
  const auto before = Record();
  const uint32_t esp = c.esp;
  const uint32_t record = Alloc(28), point = Alloc(12);
  memory::StoreF32(point, 11.0f);
  memory::StoreF32(point + 4, 22.0f);
  memory::StoreF32(point + 8, 33.0f);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(1), origin, record);
  Call<Thiscall, void(uint32_t, float)>(SlotAt(2), origin, 7.5f);
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(10), origin, point);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(5), origin)), 0.0);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(17), origin)), 0.0);
  EXPECT_EQ(c.esp, esp);
  for (const char* name : {"OriginStepStandIn", "OriginSetValueStandIn", "OriginValueStandIn", "OriginSetPointStandIn",
                           "OriginLeadSpeedStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}


// The script member's script word is the record's +4, which a script can be written through;
// the notice before drawing and the broadcast keep nothing, and the two forwarded events run no
// hook.
using ScriptRefPairSlotsTest = testing_guest::StandInTest;

TEST_F(ScriptRefPairSlotsTest, TheScriptMembersSlotsStandInFromItsRecord) {
  dispatch::PlantVirtuals(kScriptRefPairTable);
  const uint32_t pair = Alloc(64);
  memory::Store32(pair, kScriptRefPairTable);
  for (uint32_t i = 4; i < 64; ++i) memory::Store8(pair + i, uint8_t(0x21 + i));
  const auto slotAt = [](uint32_t n) { return memory::Load32(kScriptRefPairTable + 4 * n); };
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slotAt(1), pair)), pair + 4);
  std::array<uint8_t, 64> before{};
  for (uint32_t i = 0; i < 64; ++i) before[i] = memory::Load8(pair + i);
  const uint32_t object = Alloc(88), record = Alloc(16);
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(slotAt(3), pair, object);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(slotAt(6), pair, object, record);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(slotAt(8), pair, object, 0x1234)), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(slotAt(10), pair, object, 0x5678)), 0u);
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(memory::Load8(pair + i), before[i]) << i;
  for (const char* name : {"ScriptPairScriptWordStandIn", "ScriptPairBeforeDrawStandIn", "ScriptPairBroadcastStandIn",
                           "ScriptPairEventAStandIn", "ScriptPairEventBStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace members
