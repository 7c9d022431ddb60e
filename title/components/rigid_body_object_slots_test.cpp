// The pack model's and the preset rigid bodies' tables: the queries their code calls answer from
// the record (the position +56, the size value +8, the motion member +360, the render part
// +312; the surface kind 0), the move and the size setter go through the game object's own
// routines with what they are given, and each stand-in keeps the record as it is, pops what it
// is given and logs its first run once.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace components {
namespace {

using guest::Thiscall;

constexpr uint32_t kTestPackTable = 0x1C576C, kTestPresetTable = 0x1C591C, kTestPresetBTable = 0x1C59D4;
constexpr uint32_t kTestBodyBytes = 568;
constexpr uint32_t kTestMoveAt = 0x5D8CE, kTestSizeAt = 0x5A1CB;

class RigidBodyObjectSlotsTest : public testing_guest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    for (uint32_t t : {kTestPackTable, kTestPresetTable, kTestPresetBTable}) dispatch::PlantVirtuals(t);
  }
  // A body whose every byte after the table word is a marker, with the table given.
  uint32_t MarkedBody(uint32_t table) {
    const uint32_t body = Alloc(kTestBodyBytes);
    memory::Store32(body, table);
    for (uint32_t i = 4; i < kTestBodyBytes; ++i) memory::Store8(body + i, Marker(i));
    return body;
  }
  static uint8_t Marker(uint32_t i) { return uint8_t(i * 9 + 1); }
  // Every marker as planted, but for the size value when one was planted (+8).
  void ExpectMarked(uint32_t body, bool sizePlanted = false) {
    for (uint32_t i = 4; i < kTestBodyBytes; ++i)
      if (!sizePlanted || i < 8 || i >= 12) ASSERT_EQ(memory::Load8(body + i), Marker(i)) << i;
  }
  static uint32_t SlotAt(uint32_t table, uint32_t n) { return memory::Load32(table + 4 * n); }
};

TEST_F(RigidBodyObjectSlotsTest, TheMotionMemberIsThePackModelsMember) {
  std::string bound;
  for (const contracts::Binding& b : contracts::Bindings())
    if (b.address == 0 && b.vtable == kTestPresetTable && b.slot == 34) bound = b.name;
  EXPECT_EQ(bound, "BodyMotionMemberStandIn");
  const uint32_t body = MarkedBody(kTestPresetTable);
  for (int twice = 0; twice < 2; ++twice)
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(kTestPresetTable, 34), body)), body + 360);
  ExpectMarked(body);
  EXPECT_EQ(StandInLines("BodyMotionMemberStandIn"), 1u);
}

// Every slot the classes' code calls on these objects is declared on each of the three tables.
TEST_F(RigidBodyObjectSlotsTest, EachTableDeclaresTheSlotsItsCodeCalls) {
  for (uint32_t table : {kTestPackTable, kTestPresetTable, kTestPresetBTable}) {
    std::vector<uint32_t> declared;
    for (const contracts::ImageSlot& s : contracts::ImageSlots())
      if (s.vtable == table && s.declared) declared.push_back(s.slot);
    for (uint32_t slot : {0u, 1u, 4u, 5u, 13u, 20u, 34u, 38u})
      EXPECT_NE(std::find(declared.begin(), declared.end(), slot), declared.end())
          << std::hex << table << " slot " << std::dec << slot;
  }
}

TEST_F(RigidBodyObjectSlotsTest, TheQueriesAnswerFromTheRecord) {
  struct Case {
    uint32_t table, slot, offset;
  } const members[] = {
      {kTestPackTable, 1, 56},     {kTestPackTable, 34, 360},    {kTestPackTable, 38, 312},
      {kTestPresetTable, 1, 56},   {kTestPresetTable, 38, 312},  {kTestPresetBTable, 1, 56},
      {kTestPresetBTable, 34, 360}, {kTestPresetBTable, 38, 312},
  };
  const float sizes[] = {6.5f, -2.75f, 11.125f};
  const uint32_t tables[] = {kTestPackTable, kTestPresetTable, kTestPresetBTable};
  for (int twice = 0; twice < 2; ++twice) {
    for (const Case& k : members) {
      const uint32_t body = MarkedBody(k.table);
      const uint32_t esp = c.esp;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(SlotAt(k.table, k.slot), body)), body + k.offset)
          << std::hex << k.table << " slot " << std::dec << k.slot;
      EXPECT_EQ(c.esp, esp);
      ExpectMarked(body);
    }
    for (int i = 0; i < 3; ++i) {
      const uint32_t body = MarkedBody(tables[i]);
      memory::StoreF32(body + 8, sizes[i]);
      EXPECT_EQ((Call<Thiscall, double(uint32_t)>(SlotAt(tables[i], 5), body)), double(sizes[i])) << i;
      c.eax = 0xA5A5A5A5;
      EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(SlotAt(tables[i], 13), body)), 0) << "no surface kind " << i;
      EXPECT_EQ(memory::LoadF32(body + 8), sizes[i]);
      ExpectMarked(body, true);
    }
  }
  for (const char* name : {"core::SlotPosition<kPackModelTable>", "core::SlotPosition<kPresetBodyBTable>",
                           "PackMotionMemberStandIn<kPackModelTable>", "PackMotionMemberStandIn<kPresetBodyBTable>",
                           "PackRenderPartStandIn<kPresetBodyTable>", "core::SlotRadius<kPresetBodyTable>",
                           "PackSurfaceKindStandIn<kPackModelTable>", "PackSurfaceKindStandIn<kPresetBodyBTable>"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

// The move hands the game object's own move the point given; the size value's setter hands the
// base's indexed setter the float's bits. Both pop their one argument.
TEST_F(RigidBodyObjectSlotsTest, TheMoveAndTheSizeSetterGoThroughTheBaseRoutines) {
  std::vector<std::string> calls;
  uint32_t body = 0;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kTestMoveAt, [&](uint32_t self, uint32_t p) {
    calls.push_back("move " + std::to_string(self - body) + " " + std::to_string(memory::LoadF32(p)) + " " +
                    std::to_string(memory::LoadF32(p + 8)));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(kTestSizeAt, [&](uint32_t self, uint32_t v) {
    calls.push_back("size " + std::to_string(self - body) + " " + std::to_string(std::bit_cast<float>(v)));
  });
  const uint32_t to = Alloc(12);
  memory::StoreF32(to, 14.5f);
  memory::StoreF32(to + 4, -3.25f);
  memory::StoreF32(to + 8, 27.75f);
  for (uint32_t table : {kTestPackTable, kTestPresetTable, kTestPresetBTable}) {
    calls.clear();
    body = MarkedBody(table);
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t, uint32_t)>(SlotAt(table, 0), body, to);
    Call<Thiscall, void(uint32_t, float)>(SlotAt(table, 4), body, 1.625f);
    EXPECT_EQ(c.esp, esp) << std::hex << table;
    ExpectMarked(body);
    EXPECT_EQ(calls, (std::vector<std::string>{"move 0 14.500000 27.750000", "size 0 1.625000"})) << std::hex
                                                                                                   << table;
  }
  for (const char* name : {"core::SlotMoveTo<kPackModelTable>", "core::SlotSetRadius<kPresetBodyTable>",
                           "core::SlotSetRadius<kPresetBodyBTable>"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace components
