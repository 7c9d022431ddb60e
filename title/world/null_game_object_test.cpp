#include "title/world/null_game_object.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"

#include "title/world/spawn_hooks.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

class NullGameObjectTest : public WorldTest {};

// The constructor runs the base default constructor with one word and then installs its
// table; an empty handle then reads as an object whose virtual calls land in that table.
TEST_F(NullGameObjectTest, ConstructedObjectAnswersEmptyHandles) {
  std::vector<std::pair<uint32_t, uint32_t>> base;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5D76B, [&](uint32_t self, uint32_t word) {
    base.emplace_back(self, word);
    memory::Store32(self, 0x1B9F3C);
    return self;
  });
  int slot3 = 0;
  const uint32_t heading = Stub<Thiscall, uint16_t(uint32_t)>([&](uint32_t self) {
    EXPECT_EQ(self, 0x44F340u);
    ++slot3;
    return uint16_t(0x1357);
  });
  PlantU32(0x1C3D7C + 4 * 3, heading);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xE1B43, 0x44F340u)), 0x44F340u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(base, (std::vector<std::pair<uint32_t, uint32_t>>{{0x44F340u, 0u}}));
  EXPECT_EQ(memory::Load32(0x44F340), 0x1C3D7Cu);

  const uint32_t handle = Alloc(4);
  const uint32_t object = Call<Cdecl, uint32_t(uint32_t)>(0xCE880, handle);
  EXPECT_EQ(WorldSlot<uint16_t(uint32_t)>(c, object, 3), 0x1357);
  EXPECT_EQ(slot3, 1);
}

TEST_F(NullGameObjectTest, DestructorsRestoreTheTableAndRunTheBase) {
  std::vector<uint32_t> destroyed, deleted;
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t self) {
    EXPECT_EQ(memory::Load32(self), 0x1C3D7Cu);
    destroyed.push_back(self);
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t at) { deleted.push_back(at); });
  const uint32_t o = Alloc(88);
  memory::Store32(o, 0xABCDEF0);
  Call<Thiscall, void(uint32_t)>(0xE1B57, o);
  EXPECT_EQ(destroyed, std::vector<uint32_t>{o});
  for (uint32_t flags : {0u, 1u, 3u}) {
    memory::Store32(o, 0xABCDEF0);
    deleted.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE1D40, o, flags)), o);
    EXPECT_EQ(deleted.size(), size_t(flags & 1));
    EXPECT_EQ(c.esp, kStackTop);
  }
  EXPECT_EQ(destroyed.size(), 4u);
}

// Every accessor answers its own null member whatever object it is called on.
TEST_F(NullGameObjectTest, AccessorsAnswerTheirMemberForAnyObject) {
  const std::pair<uint32_t, uint32_t> table[] = {
      {0xE1B68, 0x1E5714}, {0xE1B6E, 0x1E5718}, {0xE1B74, 0x1E571C}, {0xE1B7A, 0x1E5720}, {0xE1B80, 0x1E5724},
      {0xE1B86, 0x1E5728}, {0xE1B8C, 0x1E572C}, {0xE1B62, 0x1E5730}, {0xE1B17, 0x1E5738}, {0xE1B1D, 0x1E573C},
      {0xE1B0C, 0x1E5740}, {0xE1B23, 0x1E5744}, {0xE1B29, 0x1E5748}, {0xE5B2F, 0x1E5730}};
  for (auto [entry, member] : table)
    for (uint32_t self : {0x44F340u, 0x2000000u, 0u})
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(entry, self)), member) << std::hex << entry;
}

TEST_F(NullGameObjectTest, DefaultOperationsAnswerTheirValues) {
  PlantF32(0x1B4944, 2.5f);
  PlantF32(0x1B3D70, 1.25f);
  PlantF32(0x1B7AD0, 3.75f);
  PlantF32(0x1B7F00, 4.5f);
  PlantF32(0x1B49E0, 5.25f);
  PlantF32(0x1B7EFC, 6.125f);
  PlantF32(0x1B3D48, 7.5f);
  PlantF32(0x1DE2A4, -2.0f);  // the gravity default is their product, -1.5 (their sum is -1.25)
  PlantF32(0x1BD248, 0.75f);
  const std::pair<uint32_t, double> floats[] = {{0xE1A96, 2.5},  {0xE1A9D, -1.5},  {0xE1AD7, 3.75}, {0xE1AE3, 4.5},
                                                {0xE1AF0, 5.25}, {0xE1AF7, 6.125}, {0xE1B35, 7.5},  {0xE1B3C, 1.25}};
  for (auto [entry, value] : floats) EXPECT_EQ((Call<Thiscall, double(uint32_t)>(entry, 0x44F340u)), value);
  EXPECT_EQ((Call<Thiscall, double(uint32_t, uint32_t)>(0xE1AB0, 0x44F340u, 99u)), 1.25);
  EXPECT_EQ(c.esp, kStackTop);
  const std::pair<uint32_t, uint32_t> words[] = {{0xE1AAA, 0x44F9D0}, {0xE1AD1, 0x2ADB2C}, {0xE1ADE, 0x4000},
                                                 {0xE1AEA, 0x44F9B0}, {0xE1AFE, 100},      {0xE1B01, 2},
                                                 {0xE1B06, 0x44F9D4}, {0xE1B2F, 0x44F9E8}};
  for (auto [entry, value] : words) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(entry, 0x44F340u)), value);
}

TEST_F(NullGameObjectTest, ZeroVectorsWriteExactlyThreeWords) {
  const uint32_t out = Alloc(16);
  for (uint32_t i = 0; i < 4; ++i) memory::Store32(out + 4 * i, 0x11111111u * (i + 1));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE1B92, 0u, out)), out);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Load32(out + 12), 0x44444444u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(memory::Load32(out + 4 * i), 0u);
  for (uint32_t i = 0; i < 3; ++i) memory::Store32(out + 4 * i, 0x55555555u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xE1AB9, 0u, out, 7u)), out);
  EXPECT_EQ(c.esp, kStackTop);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(memory::Load32(out + 4 * i), 0u);
  EXPECT_EQ(memory::Load32(out + 12), 0x44444444u);
}

// 0xE1B12 writes ax only; DoNothing leaves every register.
TEST_F(NullGameObjectTest, ShortZeroAndDoNothingKeepRegisters) {
  c.eax = 0x12345678;
  c.edx = 0x9ABCDEF0;
  c.ebx = 0x0F0F0F0F;
  c.esi = 0x13579BDF;
  c.edi = 0x2468ACE0;
  c.ebp = 0x11223344;
  const uint32_t ecx = 0x44F340;
  Call<Thiscall, uint16_t(uint32_t)>(0xE1B12, ecx);
  EXPECT_EQ(c.eax, 0x12340000u);
  EXPECT_EQ(c.edx, 0x9ABCDEF0u);
  EXPECT_EQ(c.ecx, ecx);
  c.eax = 0x12345678;
  c.ecx = 0x55667788;
  Call<Cdecl, void(uint32_t)>(0xE1B16, 77u);  // the caller's view: one word it removes itself
  EXPECT_EQ(c.eax, 0x12345678u);
  EXPECT_EQ(c.ecx, 0x55667788u);
  EXPECT_EQ(c.edx, 0x9ABCDEF0u);
  EXPECT_EQ(c.ebx, 0x0F0F0F0Fu);
  EXPECT_EQ(c.esi, 0x13579BDFu);
  EXPECT_EQ(c.edi, 0x2468ACE0u);
  EXPECT_EQ(c.ebp, 0x11223344u);
  EXPECT_EQ(c.esp, kStackTop);
}

// Each stateless member class restores its own table word and frees only with bit 0.
TEST_F(NullGameObjectTest, StatelessDeletingDestructors) {
  const std::pair<uint32_t, uint32_t> table[] = {
      {0xE1BAA, 0x1C39F0}, {0xE1BC7, 0x1C3A18}, {0xE1BE4, 0x1C3A50}, {0xE1C01, 0x1C3A84}, {0xE1C1E, 0x1C3AC4},
      {0xE1C3B, 0x1C3AFC}, {0xE1C58, 0x1C3B5C}, {0xE1C75, 0x1C3BAC}, {0xE1C92, 0x1C3BF0}, {0xE1CAF, 0x1C3C24},
      {0xE1CCC, 0x1C3C60}, {0xE1CE9, 0x1C3C9C}, {0xE1D06, 0x1C3CF4}, {0xE1D23, 0x1C3D3C}};
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t at) { freed.push_back(at); });
  const uint32_t m = Alloc(4);
  for (auto [entry, vtable] : table) {
    for (uint32_t flags : {2u, 1u}) {
      memory::Store32(m, 0xDEADBEEF);
      freed.clear();
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(entry, m, flags)), m);
      EXPECT_EQ(memory::Load32(m), vtable) << std::hex << entry;
      EXPECT_EQ(freed, flags & 1 ? std::vector<uint32_t>{m} : std::vector<uint32_t>{});
    }
  }
}

// Without a table of its own from the disc, every slot the base's callers call lands in a
// stand-in that answers from the null object's record as the base does, or does nothing; each
// logs its first run only, and nothing of the record changes.
TEST_F(NullGameObjectTest, EverySlotTheBasesCallersCallLandsAndAnswersFromTheRecord) {
  guest::ForgetStandInsReached();
  dispatch::PlantVirtuals(0x1C3D7C);
  testing_guest::PlantDeclaredEntries(0x1C3D7C);
  const uint32_t o = 0x44F340;
  memory::Store32(o, 0x1C3D7C);
  for (uint32_t i = 4; i < 88; ++i) memory::Store8(o + i, uint8_t(0x31 + i));
  memory::Store16(o + 4, 0x2468);
  memory::StoreF32(o + 8, 2.5f);
  memory::StoreF32(o + 12, 3.75f);
  memory::StoreF32(o + 20, 1.25f);
  std::vector<uint8_t> before(88);
  for (uint32_t i = 0; i < 88; ++i) before[i] = memory::Load8(o + i);

  EXPECT_EQ(WorldSlot<uint32_t(uint32_t)>(c, o, 1), o + 56);
  EXPECT_EQ(WorldSlot<uint16_t(uint32_t)>(c, o, 3), 0x2468);
  EXPECT_EQ(WorldSlot<double(uint32_t)>(c, o, 5), 2.5);
  EXPECT_EQ(WorldSlot<double(uint32_t)>(c, o, 7), 3.75);
  EXPECT_EQ(WorldSlot<double(uint32_t)>(c, o, 15), 1.25);
  EXPECT_EQ(WorldSlot<uint32_t(uint32_t)>(c, o, 19), 0u);
  EXPECT_EQ((WorldSlot<uint32_t(uint32_t, uint32_t)>(c, o, 24, 0x5151u)), 0u);
  EXPECT_EQ((WorldSlot<uint32_t(uint32_t, uint32_t)>(c, o, 42, 0x5151u)), 0u);
  for (uint32_t member : {34u, 36u, 37u, 39u, 40u, 41u, 43u})
    EXPECT_EQ(WorldSlot<uint32_t(uint32_t)>(c, o, member), 0u) << member;
  // Its animation member is its service member, the static null member GetGlobalService answers.
  EXPECT_EQ(WorldSlot<uint32_t(uint32_t)>(c, o, 35), 0x1E5730u);
  // Its render part is the empty one: of the render part's class, with no model and no colour.
  const uint32_t part = WorldSlot<uint32_t(uint32_t)>(c, o, 38);
  ASSERT_EQ(part, core::EmptyRenderPart.kAddress);
  EXPECT_EQ(memory::Load32(part), 0x1B9FF4u);
  for (uint32_t at = 4; at < 48; at += 4) EXPECT_EQ(memory::Load32(part + at), 0u) << at;
  WorldSlot<void(uint32_t)>(c, o, 21);
  WorldSlot<void(uint32_t)>(c, o, 22);
  WorldSlot<void(uint32_t)>(c, o, 23);
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, o, 25, 7u, 0x5151u);
  WorldSlot<void(uint32_t, uint32_t)>(c, o, 29, 0x5151u);
  WorldSlot<void(uint32_t)>(c, o, 23);
  EXPECT_EQ(c.esp, kStackTop);
  std::vector<uint8_t> after(88);
  for (uint32_t i = 0; i < 88; ++i) after[i] = memory::Load8(o + i);
  EXPECT_EQ(after, before);
  const auto lines = LogLines();
  for (const char* name : {"core::SlotPosition<kNull>", "core::SlotDraw<kNull>", "core::SlotEmptyRenderMember<kNull>"})
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(std::string("title: ") + name + " (") != std::string::npos; }),
              1)
        << name;
}

// Whatever slot the base game object's table declares, the null object's declares too, with the
// same contract: a call that lands on the base lands on the null object.
TEST_F(NullGameObjectTest, TheNullObjectsTableHasEverySlotOfTheBases) {
  std::map<uint32_t, contracts::Contract> base, null;
  for (const contracts::ImageSlot& s : contracts::ImageSlots()) {
    if (s.vtable == 0x1B9F3C) base[s.slot] = s.contract;
    if (s.vtable == 0x1C3D7C) null[s.slot] = s.contract;
  }
  ASSERT_GT(base.size(), 30u);
  for (const auto& [slot, contract] : base) {
    auto it = null.find(slot);
    ASSERT_NE(it, null.end()) << "slot " << slot;
    EXPECT_EQ(contracts::Describe(it->second), contracts::Describe(contract)) << "slot " << slot;
  }
}

}  // namespace
}  // namespace world
