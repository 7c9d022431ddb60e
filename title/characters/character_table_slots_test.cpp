// The characters' tables in the image: the position, the heading and the parts stand in from the
// character's record (the position at +56, the heading word at +4, the parts at +88), the
// radius, height and scale from +8, +12 and +20 (the fourth character's radius setter goes
// through the base's indexed setter, its height setter writes +12 alone), the characters' heading
// setters go through the base's indexed setter, and the first's, the sixth character's and its
// marker's move goes through the base's own move with the three floats given. Each stand-in logs
// its first run once. The tables name the classes' own routines at the slots where they are
// known.
#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace characters {
namespace {

using guest::Thiscall;

constexpr uint32_t kTestCharacterBytes = 1536;
// The tests put a recording Fake at this entry, the base's move, so they see what slot 0 hands on
// while the record itself stays untouched.
constexpr uint32_t kTestSetPositionAt = 0x5D8CE;
constexpr uint32_t kTestSetIndexedShort4At = 0x5A186;

class CharacterTableSlotsTest : public testing_guest::StandInTest {
 protected:
  // A character of the given table, its bytes a marker pattern.
  uint32_t Character(uint32_t table) {
    // The tests call Character before their first SlotAt on a table, so the planting done here
    // comes ahead of the slot reads.
    dispatch::PlantVirtuals(table);
    const uint32_t object = Alloc(kTestCharacterBytes);
    // The fill starts at 4 because the first four bytes take the table address below. Byte 4 holds
    // 31 and byte 5 holds 38, and the pattern repeats only after 256 bytes, so a stray write of a
    // different value shows up in the later scans.
    for (uint32_t i = 4; i < kTestCharacterBytes; ++i) memory::Store8(object + i, uint8_t(i * 7 + 3));
    memory::Store32(object, table);
    return object;
  }
  // Table entries are four bytes wide, so slot 35 is read from table + 140.
  static uint32_t SlotAt(uint32_t table, uint32_t n) { return memory::Load32(table + 4 * n); }
};

TEST_F(CharacterTableSlotsTest, PositionHeadingAndPartsAnswerFromTheRecord) {
  struct Case {
    uint32_t table;
    const char* position;
    const char* heading;
    const char* parts;  // nullptr: the class's own accessor
  } const cases[] = {
      {0x1C7F2C, "core::SlotPosition<kAttachedTable>", "core::SlotHeading<kAttachedTable>",
       "CharacterTableParts<kAttachedTable>"},
      {0x1C8004, "core::SlotPosition<kPosedTable>", "core::SlotHeading<kPosedTable>",
       "CharacterTableParts<kPosedTable>"},
      {0x1C823C, "core::SlotPosition<kN1Table>", "core::SlotHeading<kN1Table>", nullptr},
      {0x1C8A4C, "core::SlotPosition<kN4Table>", "core::SlotHeading<kN4Table>", "CharacterTableParts<kN4Table>"},
      {0x1C9004, "core::SlotPosition<kN6Table>", "core::SlotHeading<kN6Table>", "CharacterTableParts<kN6Table>"},
      {0x1C85C4, "core::SlotPosition<kN2Table>", "core::SlotHeading<kN2Table>", "CharacterTableParts<kN2Table>"},
      {0x1C87D4, "core::SlotPosition<kN3Table>", "core::SlotHeading<kN3Table>", nullptr},
      {0x1C8C5C, "core::SlotPosition<kN5Table>", "core::SlotHeading<kN5Table>", "CharacterTableParts<kN5Table>"},
  };
  for (const Case& k : cases) {
    const uint32_t object = Character(k.table);
    // The heading varies with the low byte of the table address: 0x1C7F2C gives 0xB3C1 + 0x2C =
    // 0xB3ED. The top bit is set, so the value also shows that the slot answers an unsigned 16-bit
    // word.
    memory::Store16(object + 4, uint16_t(0xB3C1 + (k.table & 0xFF)));
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(k.table, 1), object)), object + 56) << std::hex << k.table;
      EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(SlotAt(k.table, 3), object)), uint16_t(0xB3C1 + (k.table & 0xFF)))
          << std::hex << k.table;
      // A null name marks a class with its own parts accessor, whose answer this test does not
      // check.
      if (k.parts)
        EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(k.table, 35), object)), object + 88)
            << std::hex << k.table;
    }
    EXPECT_EQ(StandInLines(k.position), 1u) << k.position;
    EXPECT_EQ(StandInLines(k.heading), 1u) << k.heading;
    if (k.parts) EXPECT_EQ(StandInLines(k.parts), 1u) << k.parts;
    // The accessors must only read. The scan starts at 6 because bytes 4 and 5 now hold the test
    // heading instead of the pattern.
    for (uint32_t i = 6; i < kTestCharacterBytes; ++i)
      ASSERT_EQ(memory::Load8(object + i), uint8_t(i * 7 + 3)) << std::hex << k.table << " byte " << std::dec << i;
  }
}

TEST_F(CharacterTableSlotsTest, TheFourthCharactersRadiusAndHeightAreTheBaseFields) {
  const uint32_t table = 0x1C8A4C;
  const uint32_t object = Character(table);
  memory::StoreF32(object + 8, 2.75f);
  memory::StoreF32(object + 12, -6.5f);
  // The getters return double from a float field. Values such as 2.75 and -6.5 are exact in
  // binary, so plain equality is enough and no tolerance is needed.
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(table, 5), object)), 2.75);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(table, 7), object)), -6.5);
  EXPECT_EQ(StandInLines("core::SlotRadius<kN4Table>"), 1u);
  EXPECT_EQ(StandInLines("core::SlotHeight<kN4Table>"), 1u);
}

TEST_F(CharacterTableSlotsTest, HeightAndScaleAreTheBaseFields) {
  // Slot and offset go together: slot 7 must read the float at +12 and slot 15 the float at +20. A
  // different value in each row keeps an answer left over from an earlier row from passing.
  struct Case {
    uint32_t table, slot, offset;
    float value;
    const char* name;
  } const cases[] = {
      {0x1C85C4, 15, 20, 1.25f, "core::SlotScale<kN2Table>"},
      {0x1C85C4, 7, 12, 7.75f, "core::SlotHeight<kN2Table>"},
      {0x1C8C5C, 7, 12, -6.5f, "core::SlotHeight<kN5Table>"},
      {0x1C7F2C, 7, 12, -4.25f, "core::SlotHeight<kAttachedTable>"},
      {0x1C8C5C, 15, 20, 3.75f, "core::SlotScale<kN5Table>"},
  };
  for (const Case& k : cases) {
    const uint32_t object = Character(k.table);
    memory::StoreF32(object + k.offset, k.value);
    for (int twice = 0; twice < 2; ++twice)
      EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(k.table, k.slot), object)), double(k.value)) << k.name;
    EXPECT_EQ(StandInLines(k.name), 1u) << k.name;
  }
}

TEST_F(CharacterTableSlotsTest, TheSixthCharactersAndItsMarkersMoveIsTheBasesMove) {
  struct Case {
    uint32_t table;
    const char* name;
  } const cases[] = {{0x1C9004, "core::SlotMoveTo<kN6Table>"}, {0x1C91A4, "core::SlotMoveTo<kMarkerTable>"}};
  for (const Case& k : cases) {
    const uint32_t object = Character(k.table);
    std::vector<std::string> calls;
    // The fake writes self as its distance from the object, so a leading 0 means the object came
    // through unchanged, wherever Alloc placed it. The three floats are read through the pointer
    // while the call runs and print with six decimals.
    Fake<Thiscall, void(uint32_t, uint32_t)>(kTestSetPositionAt, [&](uint32_t self, uint32_t p) {
      calls.push_back(std::to_string(self - object) + " " + std::to_string(memory::LoadF32(p)) + " " +
                      std::to_string(memory::LoadF32(p + 4)) + " " + std::to_string(memory::LoadF32(p + 8)));
    });
    const uint32_t point = Alloc(12);
    memory::StoreF32(point, 4.5f);
    memory::StoreF32(point + 4, -8.25f);
    memory::StoreF32(point + 8, 19.0f);
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(k.table, 0), object, point);
    // Two calls must give two forwarded moves but one log line, so logging once must not stop the
    // forwarding.
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(k.table, 0), object, point);
    EXPECT_EQ(calls, (std::vector<std::string>(2, "0 4.500000 -8.250000 19.000000"))) << k.name;
    EXPECT_EQ(StandInLines(k.name), 1u) << k.name;
  }
}

TEST_F(CharacterTableSlotsTest, TheFourthCharactersRadiusAndHeightSettersKeepWhatIsGivenBack) {
  const uint32_t table = 0x1C8A4C;
  const uint32_t object = Character(table);
  std::vector<std::string> indexed;
  // The indexed setter takes its value as a raw 32-bit word. Casting the bits back to float shows
  // that 36.5 was passed on as a float pattern and not converted to the integer 36.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [&](uint32_t self, uint32_t value) {
    indexed.push_back(std::to_string(self - object) + " " + std::to_string(std::bit_cast<float>(value)));
  });
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, float)>(SlotAt(table, 4), object, 36.5f);
  EXPECT_EQ(indexed, std::vector<std::string>{"0 36.500000"});
  Call<Thiscall, void(uint32_t, float)>(SlotAt(table, 6), object, 142.25f);
  Call<Thiscall, void(uint32_t, float)>(SlotAt(table, 6), object, 142.25f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::LoadF32(object + 12), 142.25f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(table, 7), object)), 142.25);
  // Only the four bytes of the height at +12 may differ. The radius at +8 still holds the pattern
  // because the setter that would store it is faked here.
  for (uint32_t i = 4; i < kTestCharacterBytes; ++i)
    if (i < 12 || i >= 16) ASSERT_EQ(memory::Load8(object + i), uint8_t(i * 7 + 3)) << i;
  EXPECT_EQ(StandInLines("core::SlotSetRadius<kN4Table>"), 1u);
  EXPECT_EQ(StandInLines("NpcType04SetHeightStandIn"), 1u);
  // Slot 17 answers zero here although the record is full of pattern bytes, so the result cannot
  // have come from a field that was read.
  for (int twice = 0; twice < 2; ++twice) EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(table, 17), object)), 0.0);
  EXPECT_EQ(StandInLines("NpcType04AheadStandIn"), 1u);
}

// The first, fourth and sixth characters' heading setters go through the base's indexed setter with the
// heading; the first's move is the base's own move.
// The attached model's drawing asks for an offset ahead that no field holds: none, whatever the
// record holds.
TEST_F(CharacterTableSlotsTest, TheAttachedModelCharactersOffsetAheadIsNone) {
  const uint32_t object = Character(0x1C7F2C);
  for (int twice = 0; twice < 2; ++twice)
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(0x1C7F2C, 17), object)), 0.0);
  EXPECT_EQ(StandInLines("AttachedModelCharacterAheadStandIn"), 1u);
  // The scan confirms that answering zero leaves the record alone as well.
  for (uint32_t i = 4; i < kTestCharacterBytes; ++i) ASSERT_EQ(memory::Load8(object + i), uint8_t(i * 7 + 3)) << i;
}

TEST_F(CharacterTableSlotsTest, TheFirstCharactersMoveIsTheBasesMove) {
  const uint32_t table = 0x1C823C;
  const uint32_t object = Character(table);
  std::vector<std::string> calls;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kTestSetPositionAt, [&](uint32_t self, uint32_t p) {
    calls.push_back(std::to_string(self - object) + " " + std::to_string(memory::LoadF32(p)) + " " +
                    std::to_string(memory::LoadF32(p + 4)) + " " + std::to_string(memory::LoadF32(p + 8)));
  });
  const uint32_t point = Alloc(12);
  memory::StoreF32(point, -14.5f);
  memory::StoreF32(point + 4, 3.25f);
  memory::StoreF32(point + 8, 7.0f);
  // A single call is enough here, since the expected list has exactly one entry and the log count
  // is checked for the first run.
  Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(table, 0), object, point);
  EXPECT_EQ(calls, (std::vector<std::string>{"0 -14.500000 3.250000 7.000000"}));
  EXPECT_EQ(StandInLines("core::SlotMoveTo<kN1Table>"), 1u);
}

TEST_F(CharacterTableSlotsTest, TheCharactersHeadingGoesThroughTheIndexedSetter) {
  struct Case {
    uint32_t table;
    const char* name;
  } const cases[] = {{0x1C823C, "world::WorldTableSetHeading<kN1Table>"},
                     {0x1C8A4C, "world::WorldTableSetHeading<kN4Table>"},
                     {0x1C9004, "world::WorldTableSetHeading<kN6Table>"}};
  for (const Case& k : cases) {
    const uint32_t object = Character(k.table);
    std::vector<std::string> calls;
    // The fake takes the heading as an unsigned 32-bit word, which exposes how it was widened.
    // -0x4000 must arrive as 4294950912, that is 2^32 - 16384, so it is sign-extended; a heading
    // cut to 16 bits would arrive as 49152.
    Fake<Thiscall, void(uint32_t, uint32_t)>(kTestSetIndexedShort4At, [&](uint32_t self, uint32_t value) {
      calls.push_back(std::to_string(self - object) + " " + std::to_string(value));
    });
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t, int32_t)>(SlotAt(k.table, 2), object, -0x4000);  // the home heading
    Call<Thiscall, void(uint32_t, int32_t)>(SlotAt(k.table, 2), object, 0x7FFF);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(calls, (std::vector<std::string>{"0 4294950912", "0 32767"})) << k.name;
    for (uint32_t i = 4; i < kTestCharacterBytes; ++i)
      ASSERT_EQ(memory::Load8(object + i), uint8_t(i * 7 + 3)) << k.name << " " << i;
    EXPECT_EQ(StandInLines(k.name), 1u) << k.name;
  }
}

TEST_F(CharacterTableSlotsTest, TheClassesOwnRoutinesAreNamedAtTheirSlots) {
  // The character base's member accessors, which every character's table holds.
  const std::map<uint32_t, uint32_t> base = {{34, 0x10891A}, {36, 0x108921}, {37, 0x108928}, {38, 0x108936},
                                             {39, 0x10892F}, {40, 0x10893D}, {41, 0x108944}};
  // Map insert skips keys that are already present, so an entry listed by the class wins over the
  // base accessor for the same slot. The argument is taken by value, which leaves the shared base
  // map unchanged.
  const auto withBase = [&](std::map<uint32_t, uint32_t> own) {
    own.insert(base.begin(), base.end());
    return own;
  };
  // Tables listed without withBase are expected to hold none of the base's member accessors unless
  // they name them: NpcType06Spawn has routines of its own at 35, 38 and 40. An entry of 0x108A5F
  // at slot 29 is the base's hit handler, kept by a class that does not override it.
  struct Table {
    const char* name;
    uint32_t table;
    std::map<uint32_t, uint32_t> entries;  // slot, entry (0: a stand-in)
  } const tables[] = {
      {"AttachedModelCharacter",
       0x1C7F2C,
       withBase({{1, 0},
                 {3, 0},
                 {7, 0},
                 {17, 0},
                 {35, 0},
                 {20, 0x10A52C},
                 {22, 0x10A548},
                 {23, 0x10A4AD},
                 {29, 0x108A5F}})},
      {"NpcType02", 0x1C85C4, withBase({{1, 0}, {3, 0}, {7, 0}, {15, 0}, {35, 0}, {20, 0x1153EC}, {29, 0x110D17}})},
      {"NpcType03", 0x1C87D4, withBase({{1, 0}, {3, 0}, {20, 0x117DFE}, {22, 0x117FDA}, {29, 0x1166F5}})},
      {"NpcType05",
       0x1C8C5C,
       withBase({{1, 0}, {3, 0}, {7, 0}, {15, 0}, {35, 0}, {20, 0x11D077}, {22, 0x11FEDC}, {29, 0x11C8BB}})},
      {"NpcType02Prop", 0x1C84AC, {{20, 0x114808}, {23, 0x1112ED}, {29, 0x11514B}}},
      {"NpcType06Marker", 0x1C91A4, {{0, 0}, {20, 0x1238A2}, {22, 0x121371}, {23, 0x121113}}},
      {"NpcType06Spawn",
       0x1C90BC,
       {{20, 0x122B10},
        {22, 0x122B2C},
        {23, 0x120BD3},
        {29, 0x1237CD},
        {35, 0x120BBE},
        {38, 0x120BC5},
        {40, 0x120BCC},
        {42, 0x120F87}}},
  };
  for (const Table& k : tables) {
    SCOPED_TRACE(k.name);
    // The whole maps are compared, so a slot declared but not listed above fails just as a missing
    // one does. Whoever binds another slot of these tables has to add it to the list too.
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

}  // namespace
}  // namespace characters
