// The hero's table: the member slots answer the members its constructors build (the carry
// holder is its holding member, +1896), the query
// slots the game object's fields, and the destructor slot runs the hero's own destructor before
// the block goes back when asked; the point slot is the hero's walk of its attached objects.
#include <string>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace hero {
namespace {

using guest::Thiscall;

constexpr uint32_t kHeroTable = 0x1BA2BC;
constexpr uint32_t kHeroSlotsFreeAt = 0x558D4;

class HeroSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    dispatch::PlantVirtuals(kHeroTable);
    object = Alloc(2048);
    memory::Store16(object + 4, 0x4321);
    memory::StoreF32(object + 8, 6.5f);
    memory::StoreF32(object + 12, 9.25f);
    Fake<guest::Cdecl, void(uint32_t)>(kHeroSlotsFreeAt, [this](uint32_t a) { calls.push_back("free " + Offset(a)); });
  }
  std::string Offset(uint32_t a) const { return std::to_string(a - object); }
  static uint32_t HeroSlotAt(uint32_t table, uint32_t n) { return memory::Load32(table + 4 * n); }

  uint32_t object = 0;
  std::vector<std::string> calls;
};

TEST_F(HeroSlotsTest, MembersAndQueriesAnswerFromTheRecord) {
  struct Case {
    uint32_t table, slot, offset;
  } const cases[] = {
      {kHeroTable, 1, 56},  {kHeroTable, 34, 844}, {kHeroTable, 35, 664}, {kHeroTable, 36, 1896},
      {kHeroTable, 38, 616}, {kHeroTable, 40, 88},  {kHeroTable, 41, 832},
  };
  for (const Case& k : cases)
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(HeroSlotAt(k.table, k.slot), object)), object + k.offset)
        << std::hex << k.table << " slot " << std::dec << k.slot;
  for (uint32_t table : {kHeroTable}) {
    EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(HeroSlotAt(table, 3), object)), 0x4321u);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(HeroSlotAt(table, 5), object)), 6.5);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(HeroSlotAt(table, 7), object)), 9.25);
  }
  // The scale is the record's (+20); the hero reaches nothing ahead of it.
  memory::StoreF32(object + 20, 1.625f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(HeroSlotAt(kHeroTable, 15), object)), 1.625);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(HeroSlotAt(kHeroTable, 17), object)), 0.0);
  c.eax = 0xA5A5A5A5;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(HeroSlotAt(kHeroTable, 19), object)), 0u) << "no blocker bits";
  const uint32_t record = Alloc(16);
  memory::FillGuest(record, 0x5A, 16);
  c.eax = 0xA5A5A5A5;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(HeroSlotAt(kHeroTable, 27), object, record)), 0u)
      << "no state of its own in the saved record";
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(memory::Load8(record + i), 0x5A) << i;
  EXPECT_TRUE(calls.empty());
}

// The raised point the hero's update hands on every frame reaches the hero's walk of its attached
// objects (the running powers' update) with the three floats as given, the stack as it was.
TEST_F(HeroSlotsTest, ThePointSlotIsTheWalkOfTheAttachedObjects) {
  uint32_t declared = 0;
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    if (s.vtable == kHeroTable && s.slot == 58 && s.declared) declared = s.entry;
  EXPECT_EQ(declared, 0x7E744u);
  memory::Store32(kHeroTable + 4 * 58, declared);
  Fake<Thiscall, void(uint32_t, float, float, float)>(0x7E744, [&](uint32_t self, float x, float y, float z) {
    calls.push_back("place " + Offset(self) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(z));
  });
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, float, float, float)>(HeroSlotAt(kHeroTable, 58), object, 1.5f, -2.25f, 7.75f);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls, (std::vector<std::string>{"place 0 1.500000 -2.250000 7.750000"}));
}

// The mode request a power hands the hero's slot 48 changes nothing of the hero and pops its
// word; the stand-in logs its first run once.
TEST_F(HeroSlotsTest, TheOneWordSlotKeepsTheHero) {
  for (uint32_t i = 4; i < 2048; ++i) memory::Store8(object + i, uint8_t(i * 3 + 1));
  const uint32_t esp = c.esp;
  for (uint32_t mode : {10u, 0x2Bu})
    Call<Thiscall, void(uint32_t, uint32_t)>(HeroSlotAt(kHeroTable, 48), object, mode);
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 4; i < 2048; ++i) ASSERT_EQ(memory::Load8(object + i), uint8_t(i * 3 + 1)) << i;
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(StandInLines("HeroWordStandIn"), 1u);
}

// The height setter stores what the height query then answers (+12) and the scale setter the
// scale (+20); the notice sent to every object in a box around a point changes nothing of the
// hero. Each pops its arguments and logs once.
TEST_F(HeroSlotsTest, TheHeightAndScaleSettersKeepTheirFieldsAndTheAreaNoticeNothing) {
  for (uint32_t i = 4; i < 2048; ++i) memory::Store8(object + i, uint8_t(i * 5 + 3));
  const uint32_t other = Alloc(88);
  memory::FillGuest(other, 0x6B, 88);
  const uint32_t esp = c.esp;
  for (float height : {4.75f, -1.5f}) {
    Call<Thiscall, void(uint32_t, float)>(HeroSlotAt(kHeroTable, 6), object, height);
    EXPECT_EQ(memory::LoadF32(object + 12), height);
    EXPECT_EQ((Call<Thiscall, double(uint32_t)>(HeroSlotAt(kHeroTable, 7), object)), double(height));
  }
  for (float scale : {1.375f, 0.625f}) {
    Call<Thiscall, void(uint32_t, float)>(HeroSlotAt(kHeroTable, 14), object, scale);
    EXPECT_EQ(memory::LoadF32(object + 20), scale);
  }
  EXPECT_EQ(memory::LoadF32(object + 12), -1.5f);
  for (int twice = 0; twice < 2; ++twice)
    Call<Thiscall, void(uint32_t, uint32_t, float, float, float, float, uint32_t)>(
        HeroSlotAt(kHeroTable, 30), object, 0x71u, 4.5f, -6.0f, 7.5f, 8.25f, other);
  EXPECT_EQ(c.esp, esp);
  for (uint32_t i = 4; i < 2048; ++i)
    if (i < 12 || (i >= 16 && i < 20) || i >= 24) ASSERT_EQ(memory::Load8(object + i), uint8_t(i * 5 + 3)) << i;
  for (uint32_t i = 0; i < 88; ++i) ASSERT_EQ(memory::Load8(other + i), 0x6B) << i;
  EXPECT_TRUE(calls.empty());
  for (const char* name : {"core::SlotSetHeight<kOwnTable>", "core::SlotSetScale<kOwnTable>",
                           "core::SlotAreaNotice<kOwnTable>"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

TEST_F(HeroSlotsTest, TheDestructorSlotRunsTheHerosOwnDestructor) {
  Fake<Thiscall, void(uint32_t)>(0x7F5CA, [&](uint32_t self) { calls.push_back("hero " + Offset(self)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(HeroSlotAt(kHeroTable, 20), object, 1u)), object);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(HeroSlotAt(kHeroTable, 20), object, 0u)), object);
  EXPECT_EQ(calls, (std::vector<std::string>{"hero 0", "free 0", "hero 0"}));
}

// A damage record aimed at the hero reaches the hero's own damage routine through the slot the
// damage code delivers every record through, with the record as its one argument.
TEST_F(HeroSlotsTest, TheDamageSlotIsTheHerosOwnDamageRoutine) {
  uint32_t declared = 0;
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    if (s.vtable == kHeroTable && s.slot == 29 && s.declared) declared = s.entry;
  EXPECT_EQ(declared, 0x81509u);
  memory::Store32(kHeroTable + 4 * 29, declared);
  const uint32_t record = Alloc(20);
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x81509, [&](uint32_t self, uint32_t r) {
    calls.push_back("damage " + Offset(self) + " " + std::to_string(r - record));
  });
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(HeroSlotAt(kHeroTable, 29), object, record);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls, (std::vector<std::string>{"damage 0 0"}));
}

// The heading and radius setters go through the game object's indexed setters with what they are
// given (the heading's low 16 bits); the turn towards a point keeps the heading and pops its
// four arguments. Each logs once.
TEST_F(HeroSlotsTest, SettersGoThroughTheIndexedSettersAndTheTurnKeepsTheHeading) {
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t self, uint32_t v) {
    calls.push_back("short4 " + Offset(self) + " " + std::to_string(v));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [this](uint32_t self, uint32_t v) {
    calls.push_back("word8 " + Offset(self) + " " + std::to_string(v));
  });
  const uint32_t esp = c.esp;
  for (int run = 0; run < 2; ++run) {
    Call<Thiscall, void(uint32_t, uint32_t)>(HeroSlotAt(kHeroTable, 2), object, 0x7FFF9ABCu);
    Call<Thiscall, void(uint32_t, float)>(HeroSlotAt(kHeroTable, 4), object, 2.5f);
    Call<Thiscall, void(uint32_t, uint32_t, float, float, float)>(HeroSlotAt(kHeroTable, 47), object, 0u, 11.0f,
                                                                   -4.5f, 2.0f);
    EXPECT_EQ(c.esp, esp);
  }
  EXPECT_EQ(memory::Load16(object + 4), 0x4321u);
  EXPECT_EQ(calls, (std::vector<std::string>{"short4 0 39612", "word8 0 1075838976", "short4 0 39612",
                                             "word8 0 1075838976"}));
  for (const char* name : {"core::SlotSetHeading<kOwnTable>", "core::SlotSetRadius<kOwnTable>", "HeroTurnTowardsStandIn"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace hero
